// Fonts: registration of a folder's ".fon" files (damaged ones skipped),
// selection by option string with best fit, and text output in both
// directions.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_fon.h"
#include "platform_test_support.h"

namespace {

const char* const kGenerated[] = {"courier10.fon", "courier14.fon", "courier16.fon"};

// A folder with copies of the generated fonts.
struct FontFolder : TempDir {
  FontFolder() {
    for (const char* name : kGenerated)
      std::filesystem::copy_file(std::string(KX_RUNTIME_DIR) + "/" + name, file(name));
  }
};

// A 4x3 test face whose glyph 'L' is the left column and the bottom row.
std::vector<uint8_t> tinyFace(const char* name) {
  static FonFace face;
  std::memset(&face, 0, sizeof face);
  std::snprintf(face.name, sizeof face.name, "%s", name);
  face.width = 4;
  face.height = 3;
  face.rows[int('L')][0][0] = 0x80;
  face.rows[int('L')][1][0] = 0x80;
  face.rows[int('L')][2][0] = 0xF0;
  std::vector<uint8_t> bytes(fonFileSize(static_cast<int>(std::strlen(name)), 4, 3));
  EXPECT_EQ(fonEncode(face, bytes.data(), bytes.size()), bytes.size());
  return bytes;
}

class Fonts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(grSetMode(VideoMode::Vga480));
    grUnregisterFonts();
    grSetTextDirection(false);
  }
  void TearDown() override { grUnregisterFonts(); }
};

TEST_F(Fonts, GeneratedFilesCarryTheirFaceAndCell) {
  const struct {
    const char* file;
    int height;
  } expected[] = {{"courier10.fon", 10}, {"courier14.fon", 14}, {"courier16.fon", 16}};
  for (const auto& e : expected) {
    const std::vector<uint8_t> bytes = readFile(std::string(KX_RUNTIME_DIR) + "/" + e.file);
    static FonFace face;
    ASSERT_TRUE(fonDecode(bytes.data(), bytes.size(), face)) << e.file;
    EXPECT_STREQ(face.name, "courier");
    EXPECT_EQ(face.width, 8);
    EXPECT_EQ(face.height, e.height);
    int inked = 0;
    for (int r = 0; r < face.height; ++r) inked += face.rows[int('A')][r][0] != 0;
    EXPECT_GE(inked, 5) << e.file << ": 'A' has a glyph";
    for (int r = 0; r < face.height; ++r) EXPECT_EQ(face.rows[int(' ')][r][0], 0) << e.file;
  }
}

TEST_F(Fonts, RegistrationSkipsDamagedFilesAndOtherNames) {
  FontFolder folder;
  std::vector<uint8_t> damaged = readFile(folder.file("courier14.fon"));
  damaged.resize(damaged.size() / 2);
  writeFile(folder.file("broken.fon"), damaged);
  writeFile(folder.file("empty.fon"), {});
  writeFile(folder.file("garbage.fon"), std::vector<uint8_t>(5000, 0xAB));
  writeFile(folder.file("courier10.fonx"), readFile(folder.file("courier10.fon")));
  EXPECT_EQ(grRegisterFonts(folder.path.c_str()), 3);
  EXPECT_TRUE(grSelectFont("t'courier'h14w8"));
  grUnregisterFonts();
  EXPECT_FALSE(grSelectFont("t'courier'h10 w10 b"));

  TempDir empty;
  EXPECT_EQ(grRegisterFonts(empty.path.c_str()), 0);
  EXPECT_EQ(grRegisterFonts("/nonexistent/folder"), 0);
}

TEST_F(Fonts, SelectionTakesTheNamedFaceOfNearestSize) {
  FontFolder folder;
  writeFile(folder.file("tiny.fon"), tinyFace("tiny"));
  ASSERT_EQ(grRegisterFonts(folder.path.c_str()), 4);
  const struct {
    const char* options;
    bool selected;
    int width, height;
  } cases[] = {
      {"t'courier'h10 w10 b", true, 8, 10},  // the data font
      {"t'COURIER'h14w8", true, 8, 14},      // typeface names ignore case
      {"t'courier'h16 w8", true, 8, 16},
      {"t'courier'h15w8b", true, 8, 14},     // a tie keeps the smaller cell
      {"t'courier'h40w20b", true, 8, 16},
      {"t'courier'h12w8", false, 0, 0},      // no exact size without b
      {"t'helv'h10w10", false, 0, 0},        // no such face without b
      {"t'helv'h3w4b", true, 4, 3},          // any face with b
      {"t'tiny'h16w8b", true, 4, 3},         // the face named wins over the size
      {"h14w8", true, 8, 14},
      {"t'courier", false, 0, 0},            // malformed
      {"t'courier'q", false, 0, 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(grSelectFont("t'courier'h10w8"));
    EXPECT_EQ(grSelectFont(c.options), c.selected) << c.options;
    if (!c.selected) continue;
    EXPECT_EQ(grCharWidth(), c.width) << c.options;
    EXPECT_EQ(grCharHeight(), c.height) << c.options;
    EXPECT_EQ(grTextWidth("Kalvex"), 6 * c.width) << c.options;
  }
}

// The data font must let the layout fit the 350-line screen: 15 palette
// entries of 21 pixels below a menu bar of ch + 7 must end where the page
// button (menu bar height above the bottom edge, less one) begins.
TEST_F(Fonts, DataFontLetsThePaletteFitThe350LineScreen) {
  FontFolder folder;
  ASSERT_EQ(grRegisterFonts(folder.path.c_str()), 3);
  ASSERT_TRUE(grSelectFont("t'courier'h10 w10 b"));
  const int menuBar = grCharHeight() + 7;
  const int paletteEnd = menuBar + 15 * 21;
  const int pageButtonTop = 350 - menuBar - 1;
  EXPECT_LE(paletteEnd, pageButtonTop);
  EXPECT_EQ(grCharWidth(), 8);
}

TEST_F(Fonts, TextIsDrawnFromItsTopLeftCornerInBothDirections) {
  TempDir folder;
  writeFile(folder.file("tiny.fon"), tinyFace("tiny"));
  ASSERT_EQ(grRegisterFonts(folder.path.c_str()), 1);
  ASSERT_TRUE(grSelectFont("t'tiny'h3w4"));
  grClear(7);
  grSetColor(4);
  grOutText(100, 50, "LL");
  EXPECT_EQ(grStatus(), kGrOk);
  // glyph pixels: (0,0) (0,1) (0,2) (1,2) (2,2) (3,2), the second 4 px on
  const int marks[][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}};
  int drawn = 0;
  for (int i = 0; i < 640 * 480; ++i) drawn += frameBuffer()[i] == 4;
  EXPECT_EQ(drawn, 12);
  for (const auto& m : marks) {
    EXPECT_EQ(grGetPixel(100 + m[0], 50 + m[1]), 4);
    EXPECT_EQ(grGetPixel(104 + m[0], 50 + m[1]), 4);
  }
  EXPECT_EQ(grGetPixel(101, 50), 7);  // 0 bits leave the screen alone

  // Turned: the glyph's top row becomes its left column, and the text runs
  // upwards from (x, y).
  grClear(7);
  grSetTextDirection(true);
  grOutText(200, 300, "LL");
  for (const auto& m : marks) {
    EXPECT_EQ(grGetPixel(200 + m[1], 300 - m[0]), 4) << m[0] << "," << m[1];
    EXPECT_EQ(grGetPixel(200 + m[1], 296 - m[0]), 4) << m[0] << "," << m[1];
  }
  grSetTextDirection(false);

  grOutText(638, 50, "L");
  EXPECT_EQ(grStatus(), kGrClipped);
}

// Text wholly inside the clip rectangle is written row by row; text that
// crosses it goes pixel by pixel through the clip. Both give the same glyph
// pixels for every printable character of every generated face.
TEST_F(Fonts, TextInsideAndAcrossTheClipHasTheSameGlyphPixels) {
  FontFolder folder;
  ASSERT_EQ(grRegisterFonts(folder.path.c_str()), 3);
  for (const char* face : {"t'courier'h10", "t'courier'h14", "t'courier'h16"}) {
    ASSERT_TRUE(grSelectFont(face)) << face;
    const int w = grCharWidth(), h = grCharHeight();
    for (int first = 32; first < 127; first += 40) {
      char text[42] = {};
      const int n = std::min(40, 127 - first);
      for (int i = 0; i < n; ++i) text[i] = static_cast<char>(first + i);
      text[n] = 'M';  // the cell the clip cuts
      const int x = 5, y = 30;
      auto draw = [&](int clipRight) {
        grClear(7);
        grSetClip(0, 0, clipRight, 479);
        grSetColor(1);
        grOutText(x, y, text);
        std::vector<uint8_t> shot(frameBuffer(), frameBuffer() + 640 * 480);
        grResetClip();
        return shot;
      };
      const std::vector<uint8_t> inside = draw(639), across = draw(x + n * w + w / 2);
      int glyphPixels = 0;
      for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + n * w; ++px) {
          ASSERT_EQ(inside[py * 640 + px], across[py * 640 + px]) << face << " at " << px << "," << py;
          glyphPixels += inside[py * 640 + px] == 1;
        }
      EXPECT_GT(glyphPixels, n * 4) << face;
    }
  }
}

// A 12-pixel cell (two bytes a row) drawn where the screen ends: every
// pixel of the cell is the glyph's bit, nothing beside the cell changes.
TEST_F(Fonts, WideCellsAreDrawnBitForBitUpToTheLastPixel) {
  static FonFace face;
  std::memset(&face, 0, sizeof face);
  std::snprintf(face.name, sizeof face.name, "wide");
  face.width = 12;
  face.height = 4;
  const uint8_t rows[4][2] = {{0xA5, 0xF0}, {0x80, 0x10}, {0x0F, 0x00}, {0xFF, 0xF0}};
  std::memcpy(face.rows[int('W')], rows, sizeof rows);
  std::vector<uint8_t> bytes(fonFileSize(4, 12, 4));
  ASSERT_EQ(fonEncode(face, bytes.data(), bytes.size()), bytes.size());
  TempDir folder;
  writeFile(folder.file("wide.fon"), bytes);
  ASSERT_EQ(grRegisterFonts(folder.path.c_str()), 1);
  ASSERT_TRUE(grSelectFont("t'wide'h4w12"));
  for (const auto& at : {std::pair{300, 200}, std::pair{640 - 24, 480 - 4}}) {
    grClear(7);
    grSetColor(2);
    grOutText(at.first, at.second, "WW");
    EXPECT_EQ(grStatus(), kGrOk);
    int changed = 0;
    for (int i = 0; i < 640 * 480; ++i) changed += frameBuffer()[i] != 7;
    int inked = 0;
    for (int cell = 0; cell < 2; ++cell)
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 12; ++c) {
          const bool bit = (rows[r][c / 8] >> (7 - c % 8)) & 1;
          inked += bit;
          EXPECT_EQ(grGetPixel(at.first + 12 * cell + c, at.second + r), bit ? 2 : 7) << c << "," << r;
        }
    EXPECT_EQ(changed, inked);
  }
}

TEST_F(Fonts, WithoutAFontTextDrawsNothingButHasCellMetrics) {
  grClear(7);
  grSetColor(1);
  grOutText(10, 10, "Kalvex");
  for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(frameBuffer()[i], 7);
  EXPECT_EQ(grCharWidth(), 8);
  EXPECT_GT(grCharHeight(), 0);
  EXPECT_EQ(grTextWidth(nullptr), 0);
}

TEST_F(Fonts, DecoderRefusesMalformedFiles) {
  const std::vector<uint8_t> good = tinyFace("tiny");
  static FonFace face;
  ASSERT_TRUE(fonDecode(good.data(), good.size(), face));
  struct Damage {
    const char* what;
    size_t offset;
    uint8_t value;
  } damages[] = {
      {"magic", 0, 'X'}, {"name length 0", 4, 0}, {"name length 200", 4, 200},
      {"unprintable name", 6, 1}, {"width 0", 10, 0}, {"width 17", 10, 17}, {"height 0", 12, 0},
      {"height 33", 12, 33},
  };
  for (const Damage& d : damages) {
    std::vector<uint8_t> bad = good;
    bad[d.offset] = d.value;
    EXPECT_FALSE(fonDecode(bad.data(), bad.size(), face)) << d.what;
  }
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  EXPECT_FALSE(fonDecode(longer.data(), longer.size(), face));
  EXPECT_FALSE(fonDecode(good.data(), good.size() - 1, face));
}

}  // namespace
