// kx_fontgen: turns a console font (PSF1 or PSF2, gzip-compressed, as the
// Debian consolefonts ship them) into one of our ".fon" files.
//
//   kx_fontgen SOURCE.psf.gz OUT.fon TYPEFACE CELL_HEIGHT
//
// Character codes 32..126 and 160..255 get the glyph the font's Unicode
// table gives for the same code point (Latin-1); the other codes stay blank.
// A cell taller than the source glyphs is padded evenly above and below.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/platform_fon.h"

namespace {

// The program runs as one pass: inflate the source into memory, parse its header and code table
// into a Psf, copy the chosen bitmaps into a FonFace, then encode that and write it out. The Psf
// only points into the inflated buffer, so that buffer has to stay alive and unresized until the
// bitmaps are copied. Malformed input ends the run with a message before the output file is
// opened.
constexpr size_t kMaxSource = 1 << 22;

struct Psf {
  int glyphCount = 0;
  int width = 0;
  int height = 0;
  int bytesPerGlyph = 0;
  const uint8_t* glyphs = nullptr;
  // Index of the glyph for each character code, or -1 where the font has none.
  int codeToGlyph[kFonGlyphs];
};

// Reads little-endian. The top byte is cast before its shift because a promoted int would run into
// the sign bit from 0x80 up.
uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// Succeeds only if gzread ended on 0, the end of the data. A read error leaves n negative and
// hitting the size limit leaves it positive, so both are refused.
bool readGzip(const char* path, std::vector<uint8_t>& out) {
  gzFile f = gzopen(path, "rb");
  if (f == nullptr) return false;
  uint8_t chunk[16384];
  int n = 0;
  while ((n = gzread(f, chunk, sizeof chunk)) > 0 && out.size() < kMaxSource) out.insert(out.end(), chunk, chunk + n);
  gzclose(f);
  return n == 0 && !out.empty();
}

// The first glyph to claim a code keeps it. The range test also bounds the index, since code
// points come straight from the font.
void mapCode(Psf& psf, uint32_t codePoint, int glyph) {
  const bool wanted = (codePoint >= 32 && codePoint <= 126) || (codePoint >= 160 && codePoint <= 255);
  if (wanted && psf.codeToGlyph[codePoint] < 0) psf.codeToGlyph[codePoint] = glyph;
}

// PSF2 Unicode table: per glyph UTF-8 code points, 0xFE starts a sequence
// (skipped), 0xFF ends the glyph's entry.
void readUtf8Table(Psf& psf, const uint8_t* p, const uint8_t* end) {
  for (int glyph = 0; glyph < psf.glyphCount && p < end; ++glyph) {
    bool inSequence = false;
    while (p < end && *p != 0xFF) {
      if (*p == 0xFE) {
        inSequence = true;
        ++p;
        continue;
      }
      uint32_t cp = *p;
      // The lead byte gives the number of continuation bytes, each adding six bits. For example C3
      // A9 has one: 0x03 << 6 | 0x29 = 0xE9, code 233.
      int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
      cp &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
      ++p;
      for (; extra > 0 && p < end; --extra) cp = (cp << 6) | (*p++ & 0x3F);
      if (!inSequence) mapCode(psf, cp, glyph);
    }
    ++p;
  }
}

// PSF1 Unicode table: per glyph uint16 code points, 0xFFFE starts a
// sequence, 0xFFFF ends the entry.
void readUcs2Table(Psf& psf, const uint8_t* p, const uint8_t* end) {
  for (int glyph = 0; glyph < psf.glyphCount && p + 1 < end; ++glyph) {
    bool inSequence = false;
    for (; p + 1 < end; p += 2) {
      const uint32_t cp = p[0] | (p[1] << 8);
      if (cp == 0xFFFF) break;
      if (cp == 0xFFFE) inSequence = true;
      else if (!inSequence) mapCode(psf, cp, glyph);
    }
    // Steps over the 0xFFFF on which the inner loop stopped, to the next glyph's entry.
    p += 2;
  }
}

bool parsePsf(const std::vector<uint8_t>& data, Psf& psf) {
  for (int& g : psf.codeToGlyph) g = -1;
  const uint8_t* d = data.data();
  const uint8_t* end = d + data.size();
  bool hasTable = false;
  size_t headerSize = 0;
  bool utf8 = false;
  if (data.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    psf.glyphCount = (d[2] & 0x01) ? 512 : 256;
    hasTable = (d[2] & 0x06) != 0;
    psf.width = 8;
    psf.height = d[3];
    // At a fixed width of 8 each row is one byte, so the height is also the glyph size.
    psf.bytesPerGlyph = d[3];
    headerSize = 4;
  } else if (data.size() >= 32 && u32(d) == 0x864AB572u) {
    headerSize = u32(d + 8);
    hasTable = (u32(d + 12) & 1) != 0;
    psf.glyphCount = static_cast<int>(u32(d + 16));
    psf.bytesPerGlyph = static_cast<int>(u32(d + 20));
    psf.height = static_cast<int>(u32(d + 24));
    psf.width = static_cast<int>(u32(d + 28));
    utf8 = true;
  } else {
    return false;
  }
  // Header fields too large for an int turn negative in the casts above and fail here too. The
  // size check guarantees rows of fonRowBytes each, the stride main copies with.
  if (psf.width < 1 || psf.width > kFonMaxWidth || psf.height < 1 || psf.height > kFonMaxHeight ||
      psf.glyphCount < 1 || psf.glyphCount > 65536 || psf.bytesPerGlyph != psf.height * fonRowBytes(psf.width))
    return false;
  const size_t glyphBytes = static_cast<size_t>(psf.glyphCount) * psf.bytesPerGlyph;
  // The header size is compared first, as the unsigned subtraction would otherwise wrap.
  if (headerSize > data.size() || data.size() - headerSize < glyphBytes) return false;
  psf.glyphs = d + headerSize;
  if (hasTable) {
    if (utf8)
      readUtf8Table(psf, psf.glyphs + glyphBytes, end);
    else
      readUcs2Table(psf, psf.glyphs + glyphBytes, end);
  } else {
    // Without a table the glyph's position is its code, with no filtering by range.
    for (int c = 0; c < kFonGlyphs && c < psf.glyphCount; ++c) psf.codeToGlyph[c] = c;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: kx_fontgen SOURCE.psf.gz OUT.fon TYPEFACE CELL_HEIGHT\n");
    return 2;
  }
  std::vector<uint8_t> source;
  Psf psf;
  if (!readGzip(argv[1], source) || !parsePsf(source, psf)) {
    std::fprintf(stderr, "kx_fontgen: %s is not a readable console font\n", argv[1]);
    return 1;
  }
  const int cellHeight = std::atoi(argv[4]);
  // atoi yields 0 for text that is no number, which fails here because the parsed height is at
  // least 1.
  if (cellHeight < psf.height || cellHeight > kFonMaxHeight || std::strlen(argv[3]) > kFonNameMax ||
      argv[3][0] == '\0') {
    std::fprintf(stderr, "kx_fontgen: bad typeface or cell height\n");
    return 1;
  }
  static FonFace face;
  std::memset(&face, 0, sizeof face);
  std::snprintf(face.name, sizeof face.name, "%s", argv[3]);
  face.width = psf.width;
  face.height = cellHeight;
  // An odd spare row goes below: 16 rows in a cell of 19 give top = 1 and leave 2 underneath.
  const int top = (cellHeight - psf.height) / 2;
  const int rowBytes = fonRowBytes(psf.width);
  for (int c = 0; c < kFonGlyphs; ++c) {
    const int glyph = psf.codeToGlyph[c];
    // Skipped codes keep the zeros from the memset and so stay blank.
    if (glyph < 0 || glyph >= psf.glyphCount) continue;
    const uint8_t* src = psf.glyphs + static_cast<size_t>(glyph) * psf.bytesPerGlyph;
    for (int r = 0; r < psf.height; ++r)
      for (int b = 0; b < rowBytes; ++b) face.rows[c][top + r][b] = src[r * rowBytes + b];
  }
  std::vector<uint8_t> out(fonFileSize(static_cast<int>(std::strlen(face.name)), face.width, face.height));
  const size_t size = fonEncode(face, out.data(), out.size());
  // When encoding yields nothing the file is not opened, so an existing output is left as it was.
  std::FILE* f = size != 0 ? std::fopen(argv[2], "wb") : nullptr;
  if (f == nullptr) {
    std::fprintf(stderr, "kx_fontgen: cannot write %s\n", argv[2]);
    return 1;
  }
  const bool written = std::fwrite(out.data(), 1, size, f) == size;
  // fclose comes first in the test so that it runs even after a short write. It can fail itself
  // while flushing, and either failure removes the partial file.
  if (std::fclose(f) != 0 || !written) {
    std::remove(argv[2]);
    std::fprintf(stderr, "kx_fontgen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
