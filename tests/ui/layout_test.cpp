// Screen layout, menu bar and tool palette: metrics in both display heights,
// the hit tests the main loop routes with, the pull-down menus and the tools.
#include <cstdio>
#include <string>

#include "editor_fixture.h"

namespace kxui {
namespace {

// The text height sets the menu bar and the bar sets the drawing area. With a lineHeight of 16 the
// bar is 23 pixels high, drawTop is 24 and drawBottom is 480 - 23 - 3 = 454.
TEST_F(UiTest, LayoutMetricsOf480LineScreen) {
  const Layout& l = gLayout;
  const int ch = lineHeight;
  EXPECT_EQ(l.menuBarHeight, ch + 7);
  EXPECT_EQ(l.paletteEntryHeight, 27);
  EXPECT_EQ(l.paletteWidth, 29);
  // Equal to paletteWidth: the palette takes columns 0 to 28 and the drawing area follows at once.
  EXPECT_EQ(l.drawLeft, 29);
  EXPECT_EQ(l.drawTop, ch + 8);
  EXPECT_EQ(l.drawRight, 622);
  EXPECT_EQ(l.drawBottom, 480 - (ch + 7) - 3);
  EXPECT_EQ(l.hBarLeft, 256);
}

TEST_F(EgaUiTest, LayoutMetricsOf350LineScreen) {
  const Layout& l = gLayout;
  EXPECT_EQ(l.iconHeight1, 14);
  // Page 0 of the palette has fifteen rows. At 27 pixels each they would need 405 lines, more than
  // the 350 there are; at 21 they need 315.
  EXPECT_EQ(l.paletteEntryHeight, 21);
  EXPECT_EQ(l.paletteWidth, 29);
  EXPECT_EQ(l.drawBottom, 350 - l.menuBarHeight - 3);
}

// Six titles of 60 pixels each: x = 359 falls in title 5, whose left edge is 5 * 60 = 300.
// Positions left of the first title or right of the last give -1.
TEST_F(UiTest, MenuTitlesEndAt360) {
  struct Case {
    int x, menu, left;
  } cases[] = {{0, 0, 0}, {59, 0, 0}, {60, 1, 60}, {359, 5, 300}, {360, -1, -1}, {639, -1, -1}, {-1, -1, -1}};
  for (const Case& c : cases) {
    int left = -1;
    EXPECT_EQ(menuAt(c.x, &left), c.menu) << "x = " << c.x;
    // After a miss nothing is asked of left, so the -1 in those cases is only a filler.
    if (c.menu >= 0) {
      EXPECT_EQ(left, c.left) << "x = " << c.x;
    }
  }
}

TEST_F(UiTest, RegionsAroundTheirEdges) {
  const Layout& l = gLayout;
  const int mbh = l.menuBarHeight;
  EXPECT_TRUE(inMenuBar(mbh - 1));
  EXPECT_FALSE(inMenuBar(mbh));

  // Each point lies on an edge or right beside one. The palette ends before row drawBottom, and
  // that row belongs to no region at x = 10. The vertical bar starts strictly right of drawRight
  // and below drawTop. With hBarLeft 256 and drawRight 622 the horizontal bar takes x = 258 and
  // 621, but not 257 or 622.
  struct Case {
    int x, y;
    bool palette, page, bars;
  } cases[] = {
      {28, mbh, true, false, false},
      {29, mbh, false, false, false},
      {0, mbh - 1, false, false, false},
      {10, l.drawBottom - 1, true, false, false},
      {10, l.drawBottom, false, false, false},  // neither palette nor page button
      {10, l.drawBottom + 1, false, true, false},
      {l.drawRight + 1, l.drawTop + 1, false, false, true},
      {l.drawRight + 1, l.drawTop, false, false, false},
      {l.drawRight, l.drawTop + 1, false, false, false},
      {639, l.drawBottom - 1, false, false, true},
      {l.hBarLeft + 2, l.drawBottom + 1, false, false, true},
      {l.hBarLeft + 1, l.drawBottom + 1, false, false, false},
      {l.drawRight - 1, 479, false, false, true},
      {l.drawRight, 479, false, false, false},
  };
  // All three tests run on each point, so a point claimed by two regions fails too.
  for (const Case& c : cases) {
    EXPECT_EQ(inPalette(c.x, c.y), c.palette) << c.x << "," << c.y;
    EXPECT_EQ(inPageButton(c.x, c.y), c.page) << c.x << "," << c.y;
    EXPECT_EQ(inScrollBars(c.x, c.y), c.bars) << c.x << "," << c.y;
  }
}

// The main loop opens the Help menu for a press at x = 359; at x = 360 the
// menu bar does nothing and the following press reaches the drawing area.
TEST(MainLoopRouting, LastMenuTitleEndsAtX359) {
  // The font has to come first: the bar height below is worked out from lineHeight, and this test
  // has no fixture to set it up.
  kxtest::useDataFont();
  const int mbh = lineHeight + 7;
  struct Case {
    int x, states;
  } cases[] = {{359, 0}, {360, 1}};
  for (const Case& c : cases) {
    kxtest::Recording rec;
    // The second press is one bar height lower. With the Help menu open that is item 0; without it
    // the press adds a state to the diagram.
    rec.press(c.x, mbh / 2).press(c.x, mbh + mbh / 2).escape();  // Help > Index, then leave its list
    kxtest::RunResult r = kxtest::runKxtutor(rec);
    EXPECT_EQ(r.lastMessage, "Bad playback file.") << c.x;
    // Both runs end with the same message, so the state count is what tells the two routes apart.
    EXPECT_EQ(gDoc.stateCount, c.states) << c.x;
  }
}

// ---------------------------------------------------------------------------
// Pull-down menus
// ---------------------------------------------------------------------------
class PullDownTest : public UiTest {
 protected:
  // Items are as high as the menu bar and start right below it. With a height of 20, item 1 covers
  // rows 40 to 59 and this gives its middle, 50.
  int itemY(int item) const { return gLayout.menuBarHeight * (item + 1) + gLayout.menuBarHeight / 2; }
};

TEST_F(PullDownTest, PressOnAnItemChoosesItAndRestoresTheScreen) {
  // something under the menu that must come back pixel for pixel
  freeState(200, 100);
  drawState(0);
  // Taken once for all cases: no redraw happens between them, so whatever one menu leaves behind
  // also shows in the cases after it.
  const std::vector<uint8_t> before = screen();

  struct Case {
    int menu, left, x, item, expected;
  } cases[] = {
      {5, 300, 340, 1, 1},   // Help > Error
      {0, 0, 50, 6, 6},      // File > Quit, the last item
      {1, 60, 100, 7, 7},    // Edit > Edit Specie Data
      {5, 300, 300, 0, -1},  // on the box's left edge: not strictly inside
      {5, 300, 340, 2, -1},  // below the items
      {3, 180, 200, -1, -1}, // on the menu bar itself
  };
  for (const Case& c : cases) {
    int y = c.item >= 0 ? itemY(c.item) : gLayout.menuBarHeight / 2;
    // The move puts the pointer over item 0 and the key must neither choose that item nor close
    // the menu. Only the place of the final press decides the result.
    play(feed().move(c.x, itemY(0)).key('x').press(c.x, y));
    EXPECT_EQ(pullDownMenu(c.menu, c.left), c.expected) << "menu " << c.menu;
    EXPECT_EQ(screen(), before) << "menu " << c.menu;
  }
}

// The pointer rests on item 1 when the events run out. A highlighted item without a press is no
// choice, and the menu must still take itself off the screen.
TEST_F(PullDownTest, EndedInputChoosesNothing) {
  const std::vector<uint8_t> before = screen();
  play(feed().move(20, itemY(1)));
  EXPECT_EQ(pullDownMenu(0, 0), -1);
  EXPECT_EQ(screen(), before);
}

TEST_F(PullDownTest, ItemUnderThePointerIsOutlined) {
  // Has to be set before the menu runs, since the numbered pictures are written while it handles
  // events. It is cleared before the first assertion that could leave the test early.
  setenv("KX_SHOTS", folder.path().c_str(), 1);
  // events 1..3: over item 1, over item 1 again (shot of the highlight), over item 3
  // (shot: still item 1), a move (shot: item 3), the press
  play(feed().move(100, itemY(1)).move(101, itemY(1)).move(100, itemY(3)).move(101, itemY(3)).press(100, itemY(3)));
  EXPECT_EQ(pullDownMenu(0, 0), 3);
  unsetenv("KX_SHOTS");

  // One sample is enough: the pixel at x = 3, halfway down the item, has colour 12 while the
  // outline is there.
  auto outlined = [&](const Shot& s, int item) {
    int top = gLayout.menuBarHeight * (item + 1);
    return s.at(3, top + gLayout.menuBarHeight / 2) == 12;
  };
  Shot second = readShot(folder.file("000002.png"));
  ASSERT_GT(second.width, 0);
  EXPECT_TRUE(outlined(second, 1));
  EXPECT_FALSE(outlined(second, 3));
  Shot fourth = readShot(folder.file("000004.png"));
  ASSERT_GT(fourth.width, 0);
  EXPECT_FALSE(outlined(fourth, 1));
  EXPECT_TRUE(outlined(fourth, 3));
}

// ---------------------------------------------------------------------------
// Palette
// ---------------------------------------------------------------------------
class PaletteTest : public UiTest {
 protected:
  // The middle of a row, clear of the rounding at its edges.
  int rowY(int row) const {
    return gLayout.menuBarHeight + row * gLayout.paletteEntryHeight + gLayout.paletteEntryHeight / 2;
  }
  // Counts colour 12 within one row. The far edges are the last pixels of the row and the palette,
  // hence the -1, so that the next row's highlight is not counted.
  int highlightedPixels(int row) const {
    int top = gLayout.menuBarHeight + row * gLayout.paletteEntryHeight;
    return count(12, 0, top, gLayout.paletteWidth - 1, top + gLayout.paletteEntryHeight - 1);
  }
  // The same count over the whole palette column. When it equals the count of one row, no other
  // row is highlighted.
  int highlightedInColumn() const {
    return count(12, 0, gLayout.menuBarHeight, gLayout.paletteWidth - 1, gLayout.drawBottom);
  }
};

// Here y is a row number, with -1 for the very first pixel line below the menu bar. On page 0 the
// tool is the row; on page 1 it is 15 + row, limited to 16, so row 5 gives 16 and not 20.
TEST_F(PaletteTest, RowsSelectTheirTools) {
  struct Case {
    int page, y, tool;
  } cases[] = {
      {0, -1, 0}, {0, 1, 1}, {0, 3, 3}, {0, 12, 12}, {0, 13, 13}, {0, 14, 14},
      {1, 0, 15}, {1, 1, 16}, {1, 5, 16},  // below the last entry of page 1: Diffuser
  };
  for (const Case& c : cases) {
    // The page carries over from one case to the next, so it is turned only when it differs.
    if (palettePage != c.page) togglePalettePage();
    int y = c.y < 0 ? gLayout.menuBarHeight : rowY(c.y);
    EXPECT_EQ(selectToolAt(y), c.tool) << "page " << c.page << " row " << c.y;
    EXPECT_EQ(currentTool, c.tool);
  }
  EXPECT_TRUE(messages.empty());
}

// With rows of 27 pixels, offset 26 from the menu bar is still row 0 and offset 27 is row 1.
TEST_F(PaletteTest, PressOnTheLastPixelOfARowStaysInIt) {
  int lastPixel = gLayout.menuBarHeight + gLayout.paletteEntryHeight - 1;
  EXPECT_EQ(selectToolAt(lastPixel), 0);
  EXPECT_EQ(selectToolAt(lastPixel + 1), 1);
}

// A refused press does not keep the former tool but falls back to kShowModify. The tool constants
// serve as rows because tool and row agree on page 0; the page 1 cases give plain rows.
TEST_F(PaletteTest, UnsteadyFlowRefusesSteadyMachines) {
  struct Case {
    int flowType, page, row, tool;
    bool refused;
  } cases[] = {
      {kUSUF, 0, kTurbine, kShowModify, true},
      {kUSUF, 0, kCompressor, kShowModify, true},
      {kUSUF, 0, kRayleigh, kShowModify, true},
      {kUSUF, 0, kIsobaric, kIsobaric, false},
      {kUSUF, 1, 0, kNozzle, false},
      {kUSUF, 1, 1, kDiffuser, false},
      {kSSSF, 0, kTurbine, kTurbine, false},
      {kUndecided, 0, kTurbine, kTurbine, false},
  };
  for (const Case& c : cases) {
    // Without this a refusal in an earlier case would still be found by the cases that expect
    // none.
    messages.clear();
    gDoc.flowType = static_cast<int16_t>(c.flowType);
    if (palettePage != c.page) togglePalettePage();
    EXPECT_EQ(selectToolAt(rowY(c.row)), c.tool);
    EXPECT_EQ(currentTool, c.tool);
    EXPECT_EQ(saw("Process type not possible for USUF process."), c.refused) << "row " << c.row;
  }
  EXPECT_EQ(gErrorLog.count, 0);  // a message only
}

TEST_F(PaletteTest, SelectedToolIsHighlightedOnItsPageOnly) {
  selectToolAt(rowY(kCompressor));
  EXPECT_GT(highlightedPixels(kCompressor), 20);
  EXPECT_EQ(highlightedPixels(kInfiniteSource), 0);
  EXPECT_EQ(highlightedInColumn(), highlightedPixels(kCompressor));

  togglePalettePage();
  EXPECT_EQ(palettePage, 1);
  EXPECT_EQ(highlightedInColumn(), 0);
  // Turning the page hides the highlight but keeps the tool, which is why turning back shows it
  // again without a new selection.
  EXPECT_EQ(currentTool, kCompressor);

  togglePalettePage();
  EXPECT_EQ(palettePage, 0);
  EXPECT_GT(highlightedPixels(kCompressor), 20);
  EXPECT_EQ(highlightedInColumn(), highlightedPixels(kCompressor));
}

TEST_F(PaletteTest, ToolChoosesItsPointerShapeAndName) {
  // the name box shows the tool; Text and SHOW/MODIFY have their own pointers
  EXPECT_EQ(toolPointerShape(kTextTool), 1);
  EXPECT_EQ(toolPointerShape(kShowModify), 4);
  EXPECT_EQ(toolPointerShape(kMixer), 0);
  // The name box is 127 pixels wide, from the palette's edge up to the document name box, and lies
  // below the drawing area.
  const int boxLeft = gLayout.drawLeft, boxTop = gLayout.drawBottom + 1;
  selectToolAt(rowY(kTextTool));
  // Counted before the next selection, which writes its own name into the same box.
  const int textName = count(4, boxLeft, boxTop, boxLeft + 126, 479);
  selectToolAt(rowY(kIrreversible));
  const int longName = count(4, boxLeft, boxTop, boxLeft + 126, 479);
  EXPECT_GT(textName, 0);
  EXPECT_GT(longName, textName);  // "Irreversible" has more ink than "Text"
}

TEST_F(UiTest, LongDocumentNameShowsItsEndInsideItsBox) {
  const std::string tail = "brayton.kx1";  // what the 100-pixel box holds
  const std::string path = "/home/student/lessons/thermodynamics/" + tail;
  const std::vector<uint8_t> before = screen();
  // The long path goes first and the bare tail over it. Equal screens mean that the path was cut
  // at its start, and that redrawing the box leaves no trace of the former name.
  showDocumentName(path.c_str());
  const std::vector<uint8_t> longName = screen();
  showDocumentName(tail.c_str());
  EXPECT_EQ(screen(), longName);
  // 100 pixels, both ends included: with drawLeft 29 the box is 156 to 255, right before the
  // horizontal scroll bar at 256.
  const int left = gLayout.drawLeft + 127, right = gLayout.drawLeft + 226;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (x < left || x > right || y <= gLayout.drawBottom) {
        // Screen copies hold one byte per pixel, row after row. The assertion stops at the first
        // wrong pixel instead of reporting thousands.
        ASSERT_EQ(longName[static_cast<size_t>(y) * 640 + x], before[static_cast<size_t>(y) * 640 + x]) << x << "," << y;
      }
    }
  }
}

// Row 14 starts at 14 * 21 = 294 pixels below the menu bar; pixel 20 is the last of row 0 and
// pixel 21 the first of row 1.
TEST_F(EgaUiTest, PaletteRowsAre21PixelsHigh) {
  const int mbh = gLayout.menuBarHeight;
  EXPECT_EQ(selectToolAt(mbh + 20), 0);
  EXPECT_EQ(selectToolAt(mbh + 21), 1);
  EXPECT_EQ(selectToolAt(mbh + 14 * 21), 14);
}

}  // namespace
}  // namespace kxui
