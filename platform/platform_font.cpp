// Bitmap fonts: the ".fon" format, registration of every font file of a
// folder, selection by option string with best fit, and text output
// horizontally or turned to read upwards.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_fon.h"
#include "platform/platform_internal.h"

// ===========================================================================
// The file format
// ===========================================================================
namespace {
constexpr uint8_t kFonMagic[4] = {'K', 'X', 'F', '1'};
// The size of a file without its name and glyph rows, 10 bytes. Checking for this much first makes
// the name length at offset 4 readable.
constexpr size_t kFonFixedBytes = 4 + 2 + 2 + 2;

// Assembled byte by byte, because the fields after the name may sit at odd addresses and the
// format is little-endian whatever the host.
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void writeU16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
}  // namespace

// A 7-letter name with 9x16 cells gives 10 + 7 + 256 * 16 * 2 = 8209 bytes, as a width of 9 needs
// two bytes a row.
size_t fonFileSize(int nameLength, int width, int height) {
  return kFonFixedBytes + static_cast<size_t>(nameLength) +
         static_cast<size_t>(kFonGlyphs) * height * fonRowBytes(width);
}

// Fields are stored in face while the checks still run, so after false its contents are partly
// overwritten and must not be used.
bool fonDecode(const uint8_t* data, size_t size, FonFace& face) {
  if (data == nullptr || size < kFonFixedBytes || std::memcmp(data, kFonMagic, 4) != 0) return false;
  const int nameLength = readU16(data + 4);
  // The fixed bytes include the four of width and height behind the name, so this test also covers
  // reading those two fields.
  if (nameLength < 1 || nameLength > kFonNameMax || size < kFonFixedBytes + nameLength) return false;
  const uint8_t* p = data + 6;
  // Besides keeping names printable, this rules out zero bytes, so the strlen in fonEncode finds
  // the same length again.
  for (int i = 0; i < nameLength; ++i)
    if (p[i] < 32 || p[i] > 126) return false;
  std::memcpy(face.name, p, static_cast<size_t>(nameLength));
  face.name[nameLength] = '\0';
  p += nameLength;
  face.width = readU16(p);
  face.height = readU16(p + 2);
  p += 4;
  if (face.width < 1 || face.width > kFonMaxWidth || face.height < 1 || face.height > kFonMaxHeight) return false;
  // The exact match is what bounds the copy loop below, which advances p without looking at size.
  if (size != fonFileSize(nameLength, face.width, face.height)) return false;
  const int rowBytes = fonRowBytes(face.width);
  // Drawing reads both bytes of a row whatever the width, so the second byte of a narrow font has
  // to be zero rather than left over from an earlier load.
  std::memset(face.rows, 0, sizeof face.rows);
  for (int c = 0; c < kFonGlyphs; ++c)
    for (int r = 0; r < face.height; ++r)
      for (int b = 0; b < rowBytes; ++b) face.rows[c][r][b] = *p++;
  return true;
}

// Needs a terminated name. Limits and capacity are checked before the first byte is written, so a
// return of 0 leaves out untouched.
size_t fonEncode(const FonFace& face, uint8_t* out, size_t capacity) {
  const int nameLength = static_cast<int>(std::strlen(face.name));
  if (nameLength < 1 || nameLength > kFonNameMax || face.width < 1 || face.width > kFonMaxWidth ||
      face.height < 1 || face.height > kFonMaxHeight)
    return 0;
  const size_t size = fonFileSize(nameLength, face.width, face.height);
  if (size > capacity) return 0;
  uint8_t* p = out;
  std::memcpy(p, kFonMagic, 4);
  writeU16(p + 4, nameLength);
  p += 6;
  std::memcpy(p, face.name, static_cast<size_t>(nameLength));
  p += nameLength;
  writeU16(p, face.width);
  writeU16(p + 2, face.height);
  p += 4;
  const int rowBytes = fonRowBytes(face.width);
  for (int c = 0; c < kFonGlyphs; ++c)
    for (int r = 0; r < face.height; ++r)
      for (int b = 0; b < rowBytes; ++b) *p++ = face.rows[c][r][b];
  return size;
}

// ===========================================================================
// Registration and selection
// ===========================================================================
namespace {

constexpr int kMaxFonts = 32;
constexpr int kMaxListed = 256;
// The largest well-formed file: 10 + 31 + 256 * 32 * 2 = 16425 bytes.
constexpr size_t kMaxFonFile = kFonFixedBytes + kFonNameMax + size_t(kFonGlyphs) * kFonMaxHeight * 2;
// Metrics reported while no font is selected, so that layout code can run
// before the fonts are registered; such text draws nothing.
constexpr int kFallbackWidth = 8;
constexpr int kFallbackHeight = 10;
// Measuring and drawing both stop at this many characters, so they agree on an overlong string.
constexpr size_t kMaxTextLength = 1024;

// The first gFontCount entries are valid. gCurrent is an index among them, or -1 while nothing is
// selected.
FonFace gFonts[kMaxFonts];
int gFontCount = 0;
int gCurrent = -1;
bool gVertical = false;

// The glyph rows of a registered font pre-rendered for the framebuffer: for
// each glyph, row and group of eight columns, the byte mask of its pixels
// (0xFF where the glyph sets one, column 0 in the lowest address). Made when
// the font is first drawn with; empty until then.
struct GlyphMasks {
  int words = 0;                 // masks per row: 1 for a cell up to 8 wide, else 2
  std::vector<uint64_t> mask;    // [(glyph * height + row) * words + word]
  uint8_t first[kFonGlyphs];     // the glyph's rows with ink: first..last-1 (none: 0..0)
  uint8_t last[kFonGlyphs];
};
GlyphMasks gMasks[kMaxFonts];

bool loadFont(const char* path, FonFace& face) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  // The one spare byte exposes an oversized file: it reads as more than kMaxFonFile and is
  // refused. The buffer is shared by all calls, so loads must not overlap.
  static uint8_t data[kMaxFonFile + 1];
  const size_t n = std::fread(data, 1, sizeof data, f);
  std::fclose(f);
  return n <= kMaxFonFile && fonDecode(data, n, face);
}

// Compares without regard to case. A shorter name differs at its terminator, so neither string is
// read past its end; the casts keep negative char values out of tolower.
bool sameName(const char* a, const char* b) {
  for (size_t i = 0; i <= kFonNameMax; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
    if (a[i] == '\0') return true;
  }
  return false;
}

// -1 marks a size or number that was not asked for, and an empty typeface matches every font.
struct FontRequest {
  char typeface[kFonNameMax + 1] = "";
  int height = -1;
  int width = -1;
  int number = -1;
  bool bestFit = false;
};

// Leaves p at the first character that is not a digit. Six digits count and the rest are skipped,
// so h1234567 gives 123456 and cannot overflow; a letter without digits gives 0.
int readNumber(const char*& p) {
  int v = 0;
  for (int digits = 0; std::isdigit(static_cast<unsigned char>(*p)) && digits < 6; ++digits) v = v * 10 + (*p++ - '0');
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  return v;
}

// "t'courier'h10 w10 b": t'name' typeface, hN height, wN width, nN the N-th
// registered font, b best fit; f, p, r, v (fixed, proportional, raster,
// vector) are accepted and have nothing to choose here.
bool parseRequest(const char* text, FontRequest& req) {
  const char* p = text;
  // The guard counts options, not characters: a whole quoted name takes one pass.
  for (int guard = 0; *p != '\0' && guard < 256; ++guard) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*p++)));
    switch (c) {
      case 't': {
        if (*p != '\'') return false;
        ++p;
        size_t n = 0;
        while (*p != '\0' && *p != '\'') {
          // Characters beyond the 31st are dropped but still consumed, so the closing quote is
          // found.
          if (n < kFonNameMax) req.typeface[n++] = *p;
          ++p;
        }
        req.typeface[n] = '\0';
        if (*p != '\'') return false;
        ++p;
        break;
      }
      case 'h': req.height = readNumber(p); break;
      case 'w': req.width = readNumber(p); break;
      case 'n': req.number = readNumber(p); break;
      case 'b': req.bestFit = true; break;
      case 'f': case 'p': case 'r': case 'v': case ' ': case ',': break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

int grRegisterFonts(const char* directory) {
  static char names[kMaxListed][100];
  if (directory == nullptr) directory = "";
  const int listed = listDirectory(directory, "*.fon", names, kMaxListed);
  // A steady order, whatever order the folder lists its files in.
  std::qsort(names, static_cast<size_t>(listed), sizeof names[0],
             [](const void* a, const void* b) { return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)); });
  int registered = 0;
  for (int i = 0; i < listed && gFontCount < kMaxFonts; ++i) {
    char path[512];
    const size_t dirLength = std::strlen(directory);
    const char* sep = (dirLength == 0 || directory[dirLength - 1] == '/') ? "" : "/";
    if (std::snprintf(path, sizeof path, "%s%s%s", directory, sep, names[i]) >= static_cast<int>(sizeof path)) continue;
    if (loadFont(path, gFonts[gFontCount])) {  // a damaged file is skipped
      gMasks[gFontCount] = GlyphMasks{};
      ++gFontCount;
      ++registered;
    }
  }
  return registered;
}

void grUnregisterFonts() {
  for (int i = 0; i < gFontCount; ++i) gMasks[i] = GlyphMasks{};
  gFontCount = 0;
  gCurrent = -1;
}

// On false the previous selection stays in force.
bool grSelectFont(const char* optionString) {
  FontRequest req;
  if (gFontCount == 0 || optionString == nullptr || !parseRequest(optionString, req)) return false;
  // A number overrides name and size. Counting starts at 1, so n0 acts as if no number were given.
  if (req.number >= 1) {
    if (req.number > gFontCount) return false;
    gCurrent = req.number - 1;
    return true;
  }
  // An unknown typeface fails without best fit; with it, the name is ignored and all fonts
  // compete.
  bool anyNamed = false;
  for (int i = 0; i < gFontCount; ++i)
    if (req.typeface[0] == '\0' || sameName(gFonts[i].name, req.typeface)) anyNamed = true;
  if (!anyNamed && !req.bestFit) return false;
  int chosen = -1;
  long bestScore = 0;
  for (int i = 0; i < gFontCount; ++i) {
    const FonFace& f = gFonts[i];
    const bool named = req.typeface[0] == '\0' || sameName(f.name, req.typeface);
    if (anyNamed && !named) continue;
    const long dh = req.height < 0 ? 0 : std::labs(long(f.height) - req.height);
    const long dw = req.width < 0 ? 0 : std::labs(long(f.width) - req.width);
    // Without best fit each size given must match exactly. With no size given every candidate
    // passes, and the smallest score picks the smallest cell.
    if (!req.bestFit && (dh != 0 || dw != 0)) continue;
    // nearest height first, then nearest width; ties keep the smaller cell
    const long score = (dh * 64 + dw) * 4096 + f.height * 64 + f.width;
    // The cell size adds at most 32 * 64 + 16 = 2064, less than the 4096 of one pixel of distance,
    // so it only breaks ties. For "h10 w10 b" a font 8 wide and 8 high scores 130 * 4096 + 520 =
    // 533000, one 9 wide and 12 high 129 * 4096 + 777 = 529161, and the second wins. Equal scores
    // keep the font registered first.
    if (chosen < 0 || score < bestScore) {
      chosen = i;
      bestScore = score;
    }
  }
  if (chosen < 0) return false;
  gCurrent = chosen;
  return true;
}

int grCharWidth() { return gCurrent < 0 ? kFallbackWidth : gFonts[gCurrent].width; }
int grCharHeight() { return gCurrent < 0 ? kFallbackHeight : gFonts[gCurrent].height; }

// The extent along the writing direction, so for vertical text it is the height taken up.
int grTextWidth(const char* text) {
  if (text == nullptr) return 0;
  return static_cast<int>(strnlen(text, kMaxTextLength)) * grCharWidth();
}

void grSetTextDirection(bool vertical) { gVertical = vertical; }

// ===========================================================================
// Text output
// ===========================================================================
namespace {

// Eight glyph bits (column 0 in the top bit) as eight byte masks, column 0
// in the lowest address.
uint64_t byteMask(unsigned bits) { return kxplat::kSpreadBits.of[bits & 0xFF] * 0xFF; }

// Eight pixels at p take `fill` where the mask has its bytes set (a mask
// of 0 writes them back unchanged: cheaper than a test in the rows with ink).
void blend8(uint8_t* p, uint64_t mask, uint64_t fill) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  v = (v & ~mask) | (fill & mask);
  std::memcpy(p, &v, sizeof v);
}

// The pixels of one glyph row inside the cell (column 0 in the top bit).
uint16_t rowBits(const FonFace& f, int glyph, int row) {
  const uint16_t inCell = static_cast<uint16_t>(0xFFFFu << (kFonMaxWidth - f.width));  // columns 0..width-1
  return static_cast<uint16_t>(((f.rows[glyph][row][0] << 8) | f.rows[glyph][row][1]) & inCell);
}

const GlyphMasks& masksOf(int font) {
  GlyphMasks& m = gMasks[font];
  if (!m.mask.empty()) return m;
  const FonFace& f = gFonts[font];
  m.words = f.width > 8 ? 2 : 1;
  m.mask.resize(static_cast<size_t>(kFonGlyphs) * f.height * m.words);
  uint64_t* out = m.mask.data();
  for (int c = 0; c < kFonGlyphs; ++c) {
    int first = f.height, last = 0;
    for (int row = 0; row < f.height; ++row) {
      const uint16_t bits = rowBits(f, c, row);
      *out++ = byteMask(bits >> 8);
      if (m.words == 2) *out++ = byteMask(bits);
      if (bits != 0) {
        first = std::min(first, row);
        last = row + 1;
      }
    }
    m.first[c] = static_cast<uint8_t>(last == 0 ? 0 : first);
    m.last[c] = static_cast<uint8_t>(last);
  }
  return m;
}

// A cell that reaches the framebuffer's last eight bytes: the rows that
// still hold eight bytes from their masks, the rest a pixel at a time.
void drawCellAtTheEnd(const FonFace& f, const GlyphMasks& m, uint8_t* cell, int c, uint8_t pixel, uint64_t fill) {
  const long stride = kxplat::gScreen.width;
  uint8_t* const end = kxplat::gScreen.pixels + sizeof kxplat::gScreen.pixels;
  for (int row = 0; row < f.height; ++row, cell += stride) {
    uint16_t bits = rowBits(f, c, row);
    if (bits == 0) continue;
    if (end - cell >= 8 * m.words) {
      blend8(cell, byteMask(bits >> 8), fill);
      if (m.words == 2) blend8(cell + 8, byteMask(bits), fill);
      continue;
    }
    while (bits != 0) {  // the last pixels of the framebuffer: one set bit at a time
      const int col = std::countl_zero(bits);
      cell[col] = pixel;
      bits = static_cast<uint16_t>(bits & ~(0x8000u >> col));
    }
  }
}

// Two cells of eight pixels side by side as one 16-byte value (the
// compiler's vector type: one register where the machine has them, two
// words elsewhere), so that a pair of glyphs is blended in one step.
typedef uint64_t PairOfCells __attribute__((vector_size(16)));

// Horizontal text whose cells lie inside the clip rectangle, from `cell`
// on: every glyph's rows written straight into the framebuffer from the
// pre-rendered masks, eight pixels at a time, or sixteen for two glyphs of
// a font eight pixels wide (the pixels beside a narrow cell are read and
// written back unchanged); only the rows with ink are touched.
void drawCellsInside(const FonFace& f, const GlyphMasks& m, uint8_t* cell, const char* text, size_t length,
                     uint8_t pixel) {
  const uint64_t fill = pixel * 0x0101010101010101ull;
  const long stride = kxplat::gScreen.width;
  const long rowWords = static_cast<long>(f.height) * m.words;
  uint8_t* const end = kxplat::gScreen.pixels + sizeof kxplat::gScreen.pixels;
  size_t i = 0;
  if (f.width == 8) {
    const PairOfCells fills = {fill, fill};
    for (; i + 1 < length && end - (cell + (f.height - 1) * stride) >= 16; i += 2, cell += 16) {
      const int a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(text[i + 1]);
      const uint64_t* left = m.mask.data() + a * rowWords;
      const uint64_t* right = m.mask.data() + b * rowWords;
      // the rows with ink of either (a glyph's masks are 0 outside its own)
      const int first = std::min(m.first[a], m.first[b]), last = std::max(m.last[a], m.last[b]);
      uint8_t* p = cell + first * stride;
      for (int row = first; row < last; ++row, p += stride) {
        const PairOfCells mask = {left[row], right[row]};
        PairOfCells v;
        std::memcpy(&v, p, sizeof v);
        v = (v & ~mask) | (fills & mask);
        std::memcpy(p, &v, sizeof v);
      }
    }
  }
  for (; i < length; ++i, cell += f.width) {
    const int c = static_cast<unsigned char>(text[i]);
    const uint64_t* masks = m.mask.data() + c * rowWords;
    uint8_t* p = cell;
    if (end - (p + (f.height - 1) * stride) >= 8 * m.words) {  // the whole cell away from the framebuffer's end
      const int first = m.first[c], last = m.last[c];
      p += first * stride;
      if (m.words == 1) {
        for (int row = first; row < last; ++row, p += stride) blend8(p, masks[row], fill);
      } else {
        masks += 2 * first;
        for (int row = first; row < last; ++row, p += stride, masks += 2) {
          blend8(p, masks[0], fill);
          blend8(p + 8, masks[1], fill);
        }
      }
      continue;
    }
    drawCellAtTheEnd(f, m, p, c, pixel, fill);
  }
}

uint8_t* cellAt(long long x, long long y) { return kxplat::gScreen.pixels + y * kxplat::gScreen.width + x; }

}  // namespace

// Text is clipped a cell at a time: a cell inside the clip rectangle is
// written from its masks, one wholly outside is only looked at for ink (the
// status says whether ink was cut), and only a cell across the rectangle's
// edge is drawn pixel by pixel.
void grOutText(int x, int y, const char* text) {
  kxplat::opBegin();
  if (text != nullptr && gCurrent >= 0) {
    const FonFace& f = gFonts[gCurrent];
    const GlyphMasks& m = masksOf(gCurrent);
    const int color = grColor();
    const uint8_t pixel = static_cast<uint8_t>(color & 15);
    const size_t length = strnlen(text, kMaxTextLength);
    const long long right = static_cast<long long>(x) + static_cast<long long>(length) * f.width - 1;
    if (!gVertical && kxplat::opInsideClip(x, y, right, static_cast<long long>(y) + f.height - 1)) {
      drawCellsInside(f, m, cellAt(x, y), text, length, pixel);
      kxplat::opEnd();
      return;
    }
    for (size_t i = 0; i < length; ++i) {
      const int c = static_cast<unsigned char>(text[i]);
      const auto& glyph = f.rows[c];
      const long long along = static_cast<long long>(i) * f.width;
      const long long cellX = gVertical ? x : static_cast<long long>(x) + along;
      const long long cellY = gVertical ? static_cast<long long>(y) - along - (f.width - 1) : y;
      const int cellW = gVertical ? f.height : f.width, cellH = gVertical ? f.width : f.height;
      if (kxplat::opOutsideClip(cellX, cellY, cellX + cellW - 1, cellY + cellH - 1)) {
        if (m.last[c] != 0) kxplat::opClipped();  // the glyph has ink
        continue;
      }
      if (!gVertical && kxplat::opInsideClip(cellX, cellY, cellX + cellW - 1, cellY + cellH - 1)) {
        drawCellsInside(f, m, cellAt(cellX, cellY), text + i, 1, pixel);
        continue;
      }
      for (int row = 0; row < f.height; ++row)
        for (int col = 0; col < f.width; ++col) {
          if (!((glyph[row][col / 8] >> (7 - (col % 8))) & 1)) continue;
          if (gVertical)
            kxplat::opPlot(static_cast<long long>(x) + row, static_cast<long long>(y) - along - col, color);
          else
            kxplat::opPlot(static_cast<long long>(x) + along + col, static_cast<long long>(y) + row, color);
        }
    }
  }
  kxplat::opEnd();
}
