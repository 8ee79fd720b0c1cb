// The ".fon" bitmap font format, shared by the font loader and the build-time
// generator tools/fontgen.
//
// Layout (little-endian):
//   4 bytes   magic "KXF1"
//   uint16    length n of the typeface name (1..31), then n bytes of name
//   uint16    cell width in pixels (1..16)
//   uint16    cell height in pixels (1..32)
//   256 glyphs, character code order, each `height` rows of ceil(width/8)
//   bytes, bit 7 of the first byte = leftmost pixel
// A file is accepted only when its size is exactly what the header implies.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kFonNameMax = 31;
constexpr int kFonMaxWidth = 16;
constexpr int kFonMaxHeight = 32;
constexpr int kFonGlyphs = 256;

struct FonFace {
  char name[kFonNameMax + 1];
  int width;
  int height;
  uint8_t rows[kFonGlyphs][kFonMaxHeight][2];  // [glyph][row][byte]
};

inline int fonRowBytes(int width) { return (width + 7) / 8; }
size_t fonFileSize(int nameLength, int width, int height);             // bytes of a file with these fields
bool fonDecode(const uint8_t* data, size_t size, FonFace& face);       // false for anything malformed
size_t fonEncode(const FonFace& face, uint8_t* out, size_t capacity);  // bytes written, 0 when it does not fit
