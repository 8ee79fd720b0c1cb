// PNG output of indexed, RGB and icon pictures (libpng; the browser build has
// none and writes no picture files).
#include <png.h>
#include <zlib.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/platform_internal.h"

using kxplat::gScreen;

// ===========================================================================
// PNG files (libpng reports errors by longjmp: no C++ objects live here)
// ===========================================================================
namespace {

// The pictures are flat areas of at most 16 colours: palette images are
// written with 4 bits a pixel, no row filter and zlib's run-length strategy,
// which packs them about as small as the default and several times faster.
template <typename RowFill>
bool writePngFile(const char* path, int width, int height, int colorType, int channels, RowFill fill) {
  if (path == nullptr || width <= 0 || height <= 0) return false;
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  thread_local png_byte row[kxplat::kMaxWidth * 2 * 3 * 4];  // screenshots are written by several threads at once
  if (png == nullptr || info == nullptr || static_cast<size_t>(width) * channels > sizeof row) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(path);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(path);
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, 1);
  const bool palette = colorType == PNG_COLOR_TYPE_PALETTE;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), palette ? 4 : 8,
               colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_strategy(png, Z_RLE);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
      const uint32_t rgb = grPaletteRgb(i);
      palette[i].red = static_cast<png_byte>(rgb >> 16);
      palette[i].green = static_cast<png_byte>(rgb >> 8);
      palette[i].blue = static_cast<png_byte>(rgb);
    }
    png_set_PLTE(png, info, palette, 16);
  }
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    fill(y, row);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace

bool kxplat::writeIndexedPng(const char* path, const uint8_t* pixels, int width, int height) {
  return writePngFile(path, width, height, PNG_COLOR_TYPE_PALETTE, 1, [&](int y, png_byte* row) {
    const uint8_t* in = pixels + static_cast<size_t>(y) * width;
    for (int x = 0; x + 1 < width; x += 2) row[x / 2] = static_cast<png_byte>(((in[x] & 15) << 4) | (in[x + 1] & 15));
    if (width % 2 != 0) row[width / 2] = static_cast<png_byte>((in[width - 1] & 15) << 4);
  });
}

bool kxplat::writeRgbPng(const char* path, const uint32_t* pixels, int width, int height) {
  return writePngFile(path, width, height, PNG_COLOR_TYPE_RGB, 3, [&](int y, png_byte* row) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      row[3 * x] = static_cast<png_byte>(p >> 16);
      row[3 * x + 1] = static_cast<png_byte>(p >> 8);
      row[3 * x + 2] = static_cast<png_byte>(p);
    }
  });
}

bool writeIconPng(const char* path, int left, int top, int side, int size, int clearColor) {
  if (size <= 0 || side < size || side % size != 0 || left < 0 || top < 0 || left + side > gScreen.width ||
      top + side > gScreen.height)
    return false;
  const int block = side / size;
  const int count = block * block;
  // Each icon pixel is the average of a block of screen pixels; clearColor
  // counts as transparent, so edges fade into whatever lies behind the icon.
  return writePngFile(path, size, size, PNG_COLOR_TYPE_RGBA, 4, [&](int y, png_byte* row) {
    for (int x = 0; x < size; ++x) {
      long red = 0, green = 0, blue = 0, opaque = 0;
      for (int by = 0; by < block; ++by) {
        const uint8_t* pixels = gScreen.pixels + (top + y * block + by) * gScreen.width + left + x * block;
        for (int bx = 0; bx < block; ++bx) {
          const int colour = pixels[bx] & 15;
          if (colour == clearColor) continue;
          const uint32_t rgb = grPaletteRgb(colour);
          red += (rgb >> 16) & 0xFF;
          green += (rgb >> 8) & 0xFF;
          blue += rgb & 0xFF;
          ++opaque;
        }
      }
      const long divisor = opaque > 0 ? opaque : 1;
      row[4 * x] = static_cast<png_byte>(red / divisor);
      row[4 * x + 1] = static_cast<png_byte>(green / divisor);
      row[4 * x + 2] = static_cast<png_byte>(blue / divisor);
      row[4 * x + 3] = static_cast<png_byte>(opaque * 255 / count);
    }
  });
}
