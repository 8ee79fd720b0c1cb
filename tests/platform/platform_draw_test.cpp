// The screen: status of clipped output, pixels and lines, rectangles and
// fills, ellipses and arcs, flood fill, saved images and the video modes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/platform.h"

namespace {

// The fixture gives each drawing test a 640 x 480 screen filled with colour 7, so that other
// colours start at a count of zero. Tests draw through the gr functions, then examine the global
// screen by single pixels, by colour counts over the frame buffer, or by the status of the last
// operation. Colour, fill style, clip rectangle and mode are shared state of the drawing module,
// so a test sets what it depends on before drawing. Image tests also pass pixels through
// caller-owned buffers sized by grImageSize.
class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    // An adapter set in the environment could refuse the VGA mode, as the EGA test below shows, so
    // it is removed before the mode is set.
    unsetenv("KX_ADAPTER");
    ASSERT_TRUE(grSetMode(VideoMode::Vga480));
    grClear(7);
  }
  static int count(int color) {
    int n = 0;
    // This reads the frame buffer directly, one element per pixel, so a clip rectangle that is
    // still set does not limit the count. The size comes from the current mode and also fits 350
    // lines.
    for (int i = 0; i < grWidth() * grHeight(); ++i) n += frameBuffer()[i] == color;
    return n;
  }
};

struct StatusCase {
  const char* what;
  std::function<void()> draw;
  int status;
};

// Each case draws once and the status is read straight after, before another drawing call can
// replace it. Coordinates are inclusive: 639 and 479 are still inside.
TEST_F(Screen, StatusTellsWhetherOutputWasClipped) {
  const StatusCase cases[] = {
      {"pixel inside", [] { grPutPixel(5, 5, 1); }, kGrOk},
      {"pixel left of the screen", [] { grPutPixel(-1, 5, 1); }, kGrClipped},
      {"line inside", [] { grLine(0, 0, 639, 479); }, kGrOk},
      {"line past the bottom", [] { grLine(10, 470, 10, 490); }, kGrClipped},
      {"bar on the whole screen", [] { grBar(0, 0, 639, 479); }, kGrOk},
      {"bar past the right edge", [] { grBar(600, 10, 700, 20); }, kGrClipped},
      {"ellipse inside", [] { grEllipse(320, 240, 0, 360, 100, 50); }, kGrOk},
      {"circle over the top edge", [] { grArc(320, 5, 0, 360, 20); }, kGrClipped},
      {"radius beyond the limit", [] { grFillEllipse(320, 240, kMaxRadius + 1, 5); }, kGrClipped},
      {"bar outside the clip rectangle", [] { grSetClip(0, 0, 99, 99); grBar(50, 50, 150, 60); }, kGrClipped},
      {"bar inside the clip rectangle", [] { grSetClip(0, 0, 99, 99); grBar(50, 50, 99, 60); }, kGrOk},
  };
  for (const StatusCase& c : cases) {
    // The last two cases narrow the clip rectangle themselves, so each case starts from the full
    // screen again.
    grResetClip();
    c.draw();
    EXPECT_EQ(grStatus(), c.status) << c.what;
  }
}

TEST_F(Screen, ClipRectangleRestrictsEveryOperation) {
  grSetClip(100, 100, 199, 149);
  grSetColor(4);
  grSetFillStyle(kFillSolid, 4);
  grBar(0, 0, 639, 479);
  grLine(0, 120, 639, 120);
  grFillEllipse(150, 125, 300, 200);
  // Colour 15 appears nowhere on the screen, so only the clip rectangle can stop this fill.
  grFloodFill(150, 125, 15);
  // Both edges belong to the clip rectangle: 100..199 is 100 columns and 100..149 is 50 rows, 5000
  // pixels in all.
  EXPECT_EQ(count(4), 100 * 50);
  EXPECT_EQ(grGetPixel(99, 120), 7);
  EXPECT_EQ(grGetPixel(200, 120), 7);
  EXPECT_EQ(grGetPixel(100, 100), 4);
  EXPECT_EQ(grGetPixel(199, 149), 4);
  grResetClip();
  grBar(0, 0, 639, 479);
  EXPECT_EQ(count(4), 640 * 480);
}

TEST_F(Screen, LinesAreOnePixelWideWithBothEnds) {
  grSetColor(1);
  grLine(10, 10, 110, 40);  // shallow: one pixel in each column
  for (int x = 10; x <= 110; ++x) {
    int inColumn = 0;
    for (int y = 0; y < 60; ++y) inColumn += grGetPixel(x, y) == 1;
    EXPECT_EQ(inColumn, 1) << "column " << x;
  }
  EXPECT_EQ(grGetPixel(10, 10), 1);
  EXPECT_EQ(grGetPixel(110, 40), 1);
  // Columns 10 to 110 inclusive make 101 pixels, which also shows that nothing was drawn below the
  // 60 rows scanned above.
  EXPECT_EQ(count(1), 101);

  grMoveTo(300, 300);
  grLineTo(300, 250);
  grLineTo(350, 250);  // continues from the end of the previous one
  EXPECT_EQ(grGetPixel(300, 275), 1);
  EXPECT_EQ(grGetPixel(325, 250), 1);
  // The vertical line has 51 pixels, 250 to 300. The horizontal one also has 51 but shares the
  // corner (300, 250), so it adds only 50.
  EXPECT_EQ(count(1), 101 + 51 + 50);
}

TEST_F(Screen, AbsurdCoordinatesCostNothingAndDrawTheVisiblePart) {
  grSetColor(2);
  // The ends lie 4,000,000,000 apart, more than a 32-bit int holds, so the line cannot be clipped
  // correctly with plain int differences. All 640 visible pixels of the row must still appear.
  grLine(-2000000000, 200, 2000000000, 200);
  EXPECT_EQ(grStatus(), kGrClipped);
  for (int x = 0; x < 640; ++x) ASSERT_EQ(grGetPixel(x, 200), 2) << x;
  EXPECT_EQ(count(2), 640);
  grBar(-2000000000, -2000000000, 2000000000, 2000000000);
  EXPECT_EQ(grStatus(), kGrClipped);
}

TEST_F(Screen, RectangleOutlinesAndBarFillsWithThePattern) {
  grSetColor(8);
  grRectangle(20, 30, 10, 25);  // corners in any order
  // The outline spans 11 columns and 6 rows. Top and bottom take 11 pixels each and the sides add
  // the 4 rows between them, 30 in total, so corners are not counted twice.
  EXPECT_EQ(count(8), 2 * 11 + 2 * 4);
  EXPECT_EQ(grGetPixel(15, 27), 7);

  // A user mask: 0 bits leave the screen as it was.
  const uint8_t columns[8] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
  grSetFillMask(columns, 12);
  // The mask is aligned to the screen, not to the bar's left edge. Of columns 100 to 131 only 104,
  // 112, 120 and 128 are set, over 8 rows: 32 pixels.
  grBar(100, 100, 131, 107);
  EXPECT_EQ(grGetPixel(104, 103), 12);  // x multiple of 8
  EXPECT_EQ(grGetPixel(105, 103), 7);
  EXPECT_EQ(count(12), 4 * 8);

  // An empty fill must not use the given colour, so the count of 12 stays at the 32 mask pixels.
  grSetFillStyle(kFillEmpty, 12);
  grBar(200, 200, 300, 300);
  EXPECT_EQ(count(12), 4 * 8);
  grSetFillStyle(kFillHatch, 12);
  grBar(200, 200, 263, 263);
  // The 32 pixels of the mask test are still on the screen and are taken off, leaving those of the
  // 64 x 64 hatched bar.
  const int hatched = count(12) - 4 * 8;
  EXPECT_GT(hatched, 0);
  EXPECT_LT(hatched, 64 * 64);
}

TEST_F(Screen, EllipseOutlineLiesOnTheCurve) {
  const int cx = 320, cy = 240, rx = 120, ry = 60;
  grSetColor(0);
  grEllipse(cx, cy, 0, 360, rx, ry);
  // The four ends of the axes must be hit exactly; the loop below allows the other pixels some
  // rounding.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{cx + rx, cy}, {cx - rx, cy}, {cx, cy - ry}, {cx, cy + ry}})
    EXPECT_EQ(grGetPixel(x, y), 0) << x << "," << y;
  int drawn = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (grGetPixel(x, y) != 0) continue;
      ++drawn;
      // Dividing by the radii turns the ellipse into a unit circle. The tolerance of 0.02 is then
      // about 2.4 pixels at the left and right ends and 1.2 at the top and bottom.
      const double u = double(x - cx) / rx, v = double(y - cy) / ry;
      EXPECT_NEAR(std::sqrt(u * u + v * v), 1.0, 0.02) << x << "," << y;
      // Rounding must be the same in all four quadrants, so each drawn pixel needs its mirror
      // image across both axes.
      EXPECT_EQ(grGetPixel(2 * cx - x, y), 0) << "mirror of " << x << "," << y;
      EXPECT_EQ(grGetPixel(x, 2 * cy - y), 0) << "mirror of " << x << "," << y;
    }
  EXPECT_GT(drawn, 300);  // a closed curve, no gaps: about its perimeter of 570 px
}

TEST_F(Screen, ArcsCoverOnlyTheirAngles) {
  // Degrees count counter-clockwise from 3 o'clock: 0..90 is the upper right.
  grSetColor(1);
  grArc(320, 240, 0, 90, 50);
  grSetColor(4);
  grArc(100, 240, 180, 270, 30);  // lower left
  // Screen y grows downwards, so the upper right quarter has x >= 320 and y <= 240, and the lower
  // left one x <= 100 and y >= 240.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (grGetPixel(x, y) == 1) {
        EXPECT_GE(x, 320);
        EXPECT_LE(y, 240);
      }
      if (grGetPixel(x, y) == 4) {
        EXPECT_LE(x, 100);
        EXPECT_GE(y, 240);
      }
    }
  EXPECT_EQ(grGetPixel(370, 240), 1);
  EXPECT_EQ(grGetPixel(320, 190), 1);
  EXPECT_EQ(grGetPixel(70, 240), 4);
  EXPECT_EQ(grGetPixel(100, 270), 4);
  // An end below the start wraps through 360.
  grSetColor(2);
  // From 270 through 0 to 90 is the right half: (540, 240) is drawn, while (460, 240) on the left
  // keeps the background.
  grArc(500, 240, 270, 90, 40);
  EXPECT_EQ(grGetPixel(540, 240), 2);
  EXPECT_EQ(grGetPixel(460, 240), 7);
}

TEST_F(Screen, FilledEllipseHasItsOutlineColourAroundTheFill) {
  grSetColor(0);
  grSetFillStyle(kFillSolid, 14);
  grFillEllipse(200, 200, 40, 20);
  EXPECT_EQ(grGetPixel(200, 200), 14);
  // The outline sits exactly on the radius: with centre 200 and radius 40, x 239 is still fill,
  // 240 is outline and 241 is background.
  EXPECT_EQ(grGetPixel(239, 200), 14);
  EXPECT_EQ(grGetPixel(240, 200), 0);
  EXPECT_EQ(grGetPixel(200, 180), 0);
  EXPECT_EQ(grGetPixel(241, 200), 7);
  EXPECT_EQ(grGetPixel(200, 221), 7);
  const int inside = count(14) + count(0);
  // The exact area is about 2513 pixels. The 10 percent margin, about 251, covers the outline's
  // width and rounding at the edge.
  EXPECT_NEAR(inside, 3.14159 * 40 * 20, 3.14159 * 40 * 20 * 0.1);
}

TEST_F(Screen, FloodFillStopsAtTheBorderColour) {
  grSetColor(1);
  grRectangle(100, 100, 200, 150);
  grLine(150, 100, 150, 150);  // two rooms
  grPutPixel(120, 120, 5);     // other colours inside are filled over
  grSetFillStyle(kFillSolid, 14);
  grFloodFill(120, 130, 1);
  // The left room lies strictly between its walls, columns 101 to 149 and rows 101 to 149, so 49 x
  // 49 = 2401 pixels, including the one of colour 5.
  EXPECT_EQ(count(14), 49 * 49);
  EXPECT_EQ(grGetPixel(120, 120), 14);
  EXPECT_EQ(grGetPixel(175, 125), 7);  // the other room
  EXPECT_EQ(grGetPixel(99, 125), 7);
  EXPECT_EQ(grGetPixel(100, 125), 1);

  grFloodFill(150, 125, 1);  // on the border itself: nothing
  EXPECT_EQ(count(14), 49 * 49);
}

TEST_F(Screen, FloodFillOfTheWholeScreenWithAHatchEnds) {
  // No border anywhere, and the hatch leaves most pixels unchanged: the fill
  // must still visit each pixel once and finish.
  grSetFillStyle(kFillHatch, 3);
  grFloodFill(320, 240, 9);
  const int hatched = count(3);
  // The bounds are 38400 and 153600 of the 307200 pixels. They fix a plausible density without
  // tying the test to the exact hatch.
  EXPECT_GT(hatched, 640 * 480 / 8);
  EXPECT_LT(hatched, 640 * 480 / 2);
  grSetFillStyle(kFillSolid, 3);
  // The screen now mixes colours 3 and 7. Pixels that already have the fill colour must not act as
  // a border, or parts of the screen would stay unfilled.
  grFloodFill(0, 0, 9);
  EXPECT_EQ(count(3), 640 * 480);
}

TEST_F(Screen, ImageSizeIsThatOfAFourPlaneImage) {
  // A size is 4 header bytes plus, for each row, four planes padded to whole bytes. A width of 8
  // needs one byte per plane, but 9 needs two, so x from 0 to 8 gives 4 + 4 * 2 = 12.
  struct Case {
    int l, t, r, b;
    long size;
  } cases[] = {
      {130, 258, 510, 510, 4 + 253 * 4 * 48},  // the 381 x 253 logo: 48580
      {0, 0, 0, 0, 4 + 4},
      {0, 0, 7, 0, 4 + 4},
      {0, 0, 8, 0, 4 + 8},
      {10, 10, 0, 0, 4 + 11 * 4 * 2},  // corners in any order
      {0, 0, 639, 479, 4 + 480 * 4 * 80},
  };
  for (const Case& c : cases) EXPECT_EQ(grImageSize(c.l, c.t, c.r, c.b), c.size) << c.l << "," << c.t;
}

TEST_F(Screen, SavedImageComesBackExactly) {
  // The pattern varies in both directions, so a shifted, swapped or skewed row shows up as a wrong
  // colour.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) grPutPixel(x, y, (x * 7 + y * 3 + (x * y) % 5) & 15);
  const std::vector<uint8_t> before(frameBuffer(), frameBuffer() + 640 * 480);
  const int l = 37, t = 50, r = 37 + 380, b = 50 + 252;
  std::vector<uint8_t> image(static_cast<size_t>(grImageSize(l, t, r, b)));
  grGetImage(l, t, r, b, image.data());
  // The header holds width and height less one as 16-bit values, low byte first: 380 for 381
  // columns and 252 for 253 rows.
  EXPECT_EQ(image[0] | (image[1] << 8), 380);
  EXPECT_EQ(image[2] | (image[3] << 8), 252);

  grSetFillStyle(kFillSolid, 0);
  grBar(0, 0, 639, 479);
  grPutImage(l, t, image.data());
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= l && x <= r && y >= t && y <= b;
      // Inside the rectangle the old picture must return; outside it the 0 of the bar must remain,
      // so padding bits at the row ends may not be drawn.
      ASSERT_EQ(grGetPixel(x, y), inside ? before[y * 640 + x] : 0) << x << "," << y;
    }

  grPutImage(l + 100, t + 1, image.data());  // elsewhere: the same picture shifted
  EXPECT_EQ(grGetPixel(l + 100, t + 1), before[t * 640 + l]);
  // This pixel is 50 columns and 20 rows into the picture, measured from its new corner at (l +
  // 100, t + 1).
  EXPECT_EQ(grGetPixel(l + 150, t + 21), before[(t + 20) * 640 + l + 50]);
}

// The stored layout: per row, plane 0 (bit value 1 of the colour) first,
// each plane a row of bits with the leftmost pixel in the top bit.
TEST_F(Screen, ImageRowsHoldFourBitPlanesLeftmostPixelFirst) {
  grClear(0);
  for (int x = 0; x < 11; ++x) grPutPixel(100 + x, 60, x + 3);  // colours 3..13
  grPutPixel(100, 61, 15);
  // Eleven pixels take two bytes per plane, so two rows need 2 * 4 * 2 = 16 bytes after the
  // header. The five spare bits of each second byte are expected to be 0.
  std::vector<uint8_t> image(static_cast<size_t>(grImageSize(100, 60, 110, 61)));
  grGetImage(100, 60, 110, 61, image.data());
  // colours 3..13 = 0011 0100 0101 0110 0111 1000 1001 1010 1011 1100 1101
  const std::vector<uint8_t> rows = {
      0b10101010, 0b10100000,  // plane 0: 3 5 7 9 11 13
      0b10011001, 0b10000000,  // plane 1: 3 6 7 10 11
      0b01111000, 0b01100000,  // plane 2: 4..7 12 13
      0b00000111, 0b11100000,  // plane 3: 8..13
      0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0,  // second row: 15 then 0
  };
  ASSERT_EQ(image.size(), 4 + rows.size());
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 4, image.end()), rows);
  grClear(0);
  grPutImage(300, 200, image.data());
  for (int x = 0; x < 11; ++x) EXPECT_EQ(grGetPixel(300 + x, 200), x + 3) << x;
  EXPECT_EQ(grGetPixel(300, 201), 15);
  EXPECT_EQ(grGetPixel(301, 201), 0);
}

// Moving a rectangle gives the picture that saving it and putting it back at
// the new place gives, also where the two overlap, where the rectangle
// leaves the screen and where the clip rectangle cuts the destination.
TEST_F(Screen, MovedRectangleIsTheSavedImagePutBack) {
  struct Case {
    int l, t, r, b, x, y;
    bool clip;
  } cases[] = {
      {100, 50, 300, 70, 92, 50, false},   // one cell to the left, overlapping
      {100, 50, 300, 70, 107, 53, false},  // right and down, overlapping
      {600, 460, 700, 500, 20, 10, false}, // partly off the screen: those pixels read 0
      {10, 10, 200, 40, 5, 300, true},     // destination cut by the clip rectangle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.l);
    auto paint = [] {
      // The clip rectangle of the previous round would keep old pixels outside it, so it is lifted
      // before painting.
      grResetClip();
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) grPutPixel(x, y, (x * 5 + y * 11 + (x * y) % 7) & 15);
    };
    auto clip = [&] {
      // The last case lands on columns 5 to 195 and rows 300 to 330, so this rectangle cuts 45
      // columns on each side and the 10 lowest rows.
      if (c.clip) grSetClip(50, 0, 150, 320);
    };
    paint();
    std::vector<uint8_t> image(static_cast<size_t>(grImageSize(c.l, c.t, c.r, c.b)));
    grGetImage(c.l, c.t, c.r, c.b, image.data());
    // Clipping starts after the image is saved, so it affects only the destination. The move below
    // runs under the same rectangle.
    clip();
    grPutImage(c.x, c.y, image.data());
    const int putStatus = grStatus();
    const std::vector<uint8_t> expected(frameBuffer(), frameBuffer() + 640 * 480);
    // Repainting gives the move the same starting picture as the save and put, so the two results
    // can be compared pixel by pixel.
    paint();
    clip();
    grMoveImage(c.l, c.t, c.r, c.b, c.x, c.y);
    EXPECT_EQ(grStatus(), putStatus);
    grResetClip();
    EXPECT_EQ(std::vector<uint8_t>(frameBuffer(), frameBuffer() + 640 * 480), expected);
  }
}

TEST_F(Screen, ImageFromAFileMustMatchItsSize) {
  grSetFillStyle(kFillSolid, 5);
  grBar(0, 0, 20, 10);
  std::vector<uint8_t> image(static_cast<size_t>(grImageSize(0, 0, 20, 10)));
  grGetImage(0, 0, 20, 10, image.data());
  grClear(7);
  const long size = static_cast<long>(image.size());
  EXPECT_FALSE(grPutImageChecked(0, 0, image.data(), size - 1));  // truncated file
  // Three bytes do not even hold the 4-byte header.
  EXPECT_FALSE(grPutImageChecked(0, 0, image.data(), 3));
  std::vector<uint8_t> wrongHeader = image;
  wrongHeader[0] = 0xFF;  // claims 256 pixels of width
  EXPECT_FALSE(grPutImageChecked(0, 0, wrongHeader.data(), size));
  wrongHeader = image;
  // Byte 3 is the high byte of the height field, so the value becomes 0xFF0A, which is -246 as a
  // signed 16-bit number.
  wrongHeader[3] = 0xFF;  // negative height
  EXPECT_FALSE(grPutImageChecked(0, 0, wrongHeader.data(), size));
  // A refused image must leave the screen untouched, with no partial drawing before the check
  // fails.
  EXPECT_EQ(count(5), 0);
  EXPECT_TRUE(grPutImageChecked(0, 0, image.data(), size));
  EXPECT_EQ(count(5), 21 * 11);
}

TEST_F(Screen, ImagePartlyOffTheScreenReadsZeroThere) {
  grClear(9);
  std::vector<uint8_t> image(static_cast<size_t>(grImageSize(630, 470, 649, 489)));
  grGetImage(630, 470, 649, 489, image.data());
  EXPECT_EQ(grStatus(), kGrClipped);
  grClear(7);
  grPutImage(0, 0, image.data());
  // Of the 20 x 20 image only the first 10 columns and rows were on the screen. Image pixel (9, 9)
  // came from (639, 479); column or row 10 lay beyond the edge.
  EXPECT_EQ(grGetPixel(9, 9), 9);
  EXPECT_EQ(grGetPixel(10, 9), 0);
  EXPECT_EQ(grGetPixel(9, 10), 0);
}

TEST_F(Screen, TheEgaAdapterHasOnlyThe350LineMode) {
  setenv("KX_ADAPTER", "ega", 1);
  EXPECT_FALSE(grSetMode(VideoMode::Vga480));
  EXPECT_EQ(grStatus(), kGrNoMode);
  EXPECT_TRUE(grSetMode(VideoMode::Ega350));
  EXPECT_EQ(grWidth(), 640);
  EXPECT_EQ(grHeight(), 350);
  grSetFillStyle(kFillSolid, 4);
  // Row 479 exists only in the VGA mode. Here the bar is cut at row 349, which leaves 640 * 350
  // pixels.
  grBar(0, 0, 639, 479);
  EXPECT_EQ(grStatus(), kGrClipped);
  EXPECT_EQ(count(4), 640 * 350);
  // The variable is read when a mode is set, so removing it makes the 480-line mode available
  // again within the same process.
  unsetenv("KX_ADAPTER");
  EXPECT_TRUE(grSetMode(VideoMode::Vga480));
  EXPECT_EQ(grHeight(), 480);
}

TEST_F(Screen, PaletteIsTheStandardSixteenColours) {
  // Each entry is packed as red, green and blue from the high byte down, so colour 4 is 0xAA0000.
  // Colour 6 has half-strength green, brown instead of dark yellow.
  const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(grPaletteRgb(i), expected[i]) << i;
}

}  // namespace
