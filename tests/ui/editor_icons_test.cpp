// Diagram icons: sizes at the diagram scale in both display heights, the
// numbers of "Show Numbers", and erasing that leaves the background clean.
#include "editor_fixture.h"

namespace kxui {
namespace {

// The limits start inside out (left 10000, right -1), so the first pixel found sets all four. With
// no ink they stay that way, and no expected extent can match them.
struct Box {
  int left = 10000, top = 10000, right = -1, bottom = -1;
};

// Bounding box of the colour within a square around (x, y).
Box inkAround(int x, int y, int colour, int reach = 40) {
  Box b;
  for (int py = y - reach; py <= y + reach; ++py)
    for (int px = x - reach; px <= x + reach; ++px)
      if (grGetPixel(px, py) == colour) {
        b.left = std::min(b.left, px);
        b.right = std::max(b.right, px);
        b.top = std::min(b.top, py);
        b.bottom = std::max(b.bottom, py);
      }
  return b;
}

// Measures each box icon from the screen as the extent of its colour 1 ink around (300, 200). The
// search square reaches 40 pixels each way, so an icon that came out too large is still measured
// whole rather than cut to the expected size.
void expectBoxIconExtent(int half, int halfHeight) {
  const int types[] = {kReactor, kMixer, kRayleigh, kIsobaric, kIsothermal, kIsentropic, kIsochoric, kPolytropic, kIrreversible};
  for (int type : types) {
    // Wipes the icon of the previous type; otherwise the box would enclose both.
    redrawDrawingArea();
    drawProcessIcon(type, 300, 200, kIconScale, 1, 15, -1);
    Box b = inkAround(300, 200, 1);
    EXPECT_EQ(b.left, 300 - half) << processTypeName(type);
    EXPECT_EQ(b.right, 300 + half) << processTypeName(type);
    EXPECT_EQ(b.top, 200 - halfHeight) << processTypeName(type);
    EXPECT_EQ(b.bottom, 200 + halfHeight) << processTypeName(type);
  }
}

TEST_F(UiTest, BoxIconsSpan13PixelsEachWay) { expectBoxIconExtent(13, 13); }

// Same width as on 480 lines, 27 pixels, but 2 * 9 + 1 = 19 rows instead of 27.
TEST_F(EgaUiTest, BoxIconsAreFlatterOn350Lines) { expectBoxIconExtent(13, 9); }

TEST_F(UiTest, ShapedIconsHaveAFullAndAShortSide) {
  struct Case {
    int type;
    bool fullLeft;
  } cases[] = {{kCompressor, true}, {kTurbine, false}, {kNozzle, true}, {kDiffuser, false}};
  for (const Case& c : cases) {
    redrawDrawingArea();
    drawProcessIcon(c.type, 300, 200, kIconScale, 1, 15, -1);
    Box b = inkAround(300, 200, 1);
    EXPECT_EQ(b.left, 287) << processTypeName(c.type);
    EXPECT_EQ(b.right, 313) << processTypeName(c.type);
    EXPECT_EQ(b.top, 187) << processTypeName(c.type);
    EXPECT_EQ(b.bottom, 213) << processTypeName(c.type);
    // Probe columns one pixel inside the extents 287 and 313. On the short side row 193 must be
    // ink and row 191 background, which leaves one row of play for the slanted edge.
    const int fullX = c.fullLeft ? 288 : 312, shortX = c.fullLeft ? 312 : 288;
    EXPECT_EQ(grGetPixel(fullX, 188), 1) << processTypeName(c.type);  // the full side reaches the top
    EXPECT_EQ(grGetPixel(shortX, 188), 7) << processTypeName(c.type);
    EXPECT_EQ(grGetPixel(shortX, 200 - 7), 1) << processTypeName(c.type);  // the short side: trunc(26 * 0.2778) = 7
    EXPECT_EQ(grGetPixel(shortX, 200 - 9), 7) << processTypeName(c.type);
  }
}

// A diagram of eight processes in one chain, plus an unconnected source and a finite source, so
// that drawing and erasing meet many icon kinds at once.
class IconDiagramTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    int a = source(100, 120);
    source(100, 330, kInfiniteSource);
    const int types[] = {kCompressor, kTurbine, kReactor, kMixer, kNozzle, kDiffuser, kRayleigh, kPolytropic};
    int from = a;
    for (int i = 0; i < 8; ++i) {
      // Two rows of four, staggered by 60 pixels: i = 1 lands at (290, 180), i = 4 at (180, 330)
      // and i = 5 at (290, 270).
      int x = 180 + (i % 4) * 110, y = i < 4 ? 120 + (i % 2) * 60 : 330 - (i % 2) * 60;
      ASSERT_EQ(process(types[i], from, x, y), 1) << i;
      // The state added last becomes the inlet of the next process. The first inlet has to be `a`,
      // because the second source was added after it.
      from = gDoc.stateCount - 1;
    }
    finite = freeState(500, 420);
    gDoc.states[finite].kind = kFiniteSource;
  }
  int finite = -1;
  int numberInk() const {
    const Layout& l = gLayout;
    return count(12, l.drawLeft, l.drawTop, l.drawRight, l.drawBottom);
  }
};

TEST_F(IconDiagramTest, NumbersOnlyWithShowNumbers) {
  showNumbers = 0;
  redrawDrawingArea();
  EXPECT_EQ(numberInk(), 0);
  showNumbers = 1;
  redrawDrawingArea();
  EXPECT_GT(numberInk(), 0);
}

TEST_F(IconDiagramTest, ErasingLeavesTheBackgroundClean) {
  const Layout& l = gLayout;
  // Both edges belong to the area, as they do in count(), hence the + 1 each way.
  const int area = (l.drawRight - l.drawLeft + 1) * (l.drawBottom - l.drawTop + 1);
  for (int numbers : {0, 1}) {
    showNumbers = static_cast<int16_t>(numbers);
    redrawDrawingArea();
    // Proves that something was drawn; on an empty area the final check would pass without any
    // erasing.
    ASSERT_LT(count(7, l.drawLeft, l.drawTop, l.drawRight, l.drawBottom), area);
    // Erasing changes the screen and leaves the records, so the second round can draw the same
    // diagram again, now with numbers.
    for (int i = 0; i < gDoc.processCount; ++i) eraseProcessIcon(i);
    for (int i = 0; i < gDoc.stateCount; ++i) eraseStateIcon(i);
    EXPECT_EQ(count(7, l.drawLeft, l.drawTop, l.drawRight, l.drawBottom), area) << "numbers " << numbers;
  }
}

TEST_F(UiTest, SourceIconsEndOnTheStateDisc19PixelsRight) {
  for (bool finite : {false, true}) {
    redrawDrawingArea();
    if (finite)
      drawFiniteSourceIcon(200, 200, kIconScale, 1);
    else
      drawInfiniteSourceIcon(200, 200, kIconScale, 1, 15);
    // The disc is centred at 200 + 19 = 219: columns 216 to 222 are probed as ink, and 223 is
    // already background.
    for (int dx : {-3, 0, 3}) EXPECT_EQ(grGetPixel(219 + dx, 200), 1) << finite << " " << dx;
    EXPECT_EQ(grGetPixel(223, 200), 7) << finite;
  }
}

}  // namespace
}  // namespace kxui

namespace kxui {
namespace {

// Palette icons drawn with their letters (or the infinity sign) in colour 4:
// every letter pixel lies within the icon's own ink on its row and its column
// (the letter is whole, none of it outside the shape where it would vanish),
// and the icon fits the free rows of its palette entry.
void expectLegiblePaletteIcons() {
  const int x = 300, y = 200, reach = 20;
  const int freeRows = gLayout.paletteEntryHeight - 6;  // inside the inset frame
  for (int tool = 0; tool < kProcessTypeCount; ++tool) {
    // The finite source is drawn by a function that takes no letter colour, so there is nothing to
    // look for.
    if (tool == kFiniteSource || tool == kTextTool || tool == kShowModify) continue;
    redrawDrawingArea();
    if (tool == kInfiniteSource)
      drawInfiniteSourceIcon(x, y, kPaletteIconScale, 1, 4);
    else
      drawProcessIcon(tool, x, y, kPaletteIconScale, 1, 4, -1);
    int letter = 0, outside = 0, top = y, bottom = y;
    for (int py = y - reach; py <= y + reach; ++py)
      for (int px = x - reach; px <= x + reach; ++px) {
        const int c = grGetPixel(px, py);
        // The height covers outline and letter together, since either could run into the frame.
        if (c == 1 || c == 4) top = std::min(top, py), bottom = std::max(bottom, py);
        if (c != 4) continue;
        ++letter;
        bool left = false, right = false, above = false, below = false;
        // Looks up to 20 pixels each way for outline ink, passing over gaps and other letter
        // pixels. A letter pixel sticking out on the right finds no colour 1 further right and
        // counts as outside.
        for (int d = 1; d <= reach; ++d) {
          left |= grGetPixel(px - d, py) == 1;
          right |= grGetPixel(px + d, py) == 1;
          above |= grGetPixel(px, py - d) == 1;
          below |= grGetPixel(px, py + d) == 1;
        }
        if (!(left && right && above && below)) ++outside;
      }
    // Without this an icon that drew no letter at all would pass the next check.
    EXPECT_GT(letter, 8) << processTypeName(tool);
    EXPECT_EQ(outside, 0) << processTypeName(tool) << ": letter pixels outside the icon";
    EXPECT_LE(bottom - top + 1, freeRows) << processTypeName(tool);
  }
}

TEST_F(UiTest, PaletteIconsKeepTheirLettersWhole) { expectLegiblePaletteIcons(); }
TEST_F(EgaUiTest, PaletteIconsKeepTheirLettersWhole) { expectLegiblePaletteIcons(); }

}  // namespace
}  // namespace kxui
