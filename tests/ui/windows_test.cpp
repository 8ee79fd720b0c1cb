// Data windows (stack, hit test, drag, the document hooks) and the
// two modal dialogs: the option dialog and the list selector.
#include <cstdio>
#include <cstring>

#include "editor_fixture.h"

namespace kxui {
namespace {

// Fixture for the window stack. It gives the diagram six states before a test runs, so windows
// with indexes 0 to 5 have something to show and later deletions have something to renumber.
class WindowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The states stand at x 80, 170, 260, 350, 440 and 530. They take the numbers 0 to 5, so the
    // first process a test adds ends in state 6.
    for (int i = 0; i < 6; ++i) source(80 + 90 * i, 400);
  }
  // Opens a window 120 wide and 100 high, the size the drag test relies on. Kind 1 is a state
  // window and kind 0 a process window. A failed ASSERT here leaves this helper but not the
  // calling test.
  void open(int left, int top, int index, int kind = 1) {
    ASSERT_EQ(openWindow(left, left + 120, top, top + 100, kind, index), 1);
  }
};

TEST_F(WindowTest, FifthWindowIsRefused) {
  for (int i = 0; i < 4; ++i) open(50 + 20 * i, 50, i);
  // The stack holds four windows. A refused open returns 0, gives one message and leaves the
  // entries alone, so the top one is still index 3.
  EXPECT_EQ(openWindow(300, 400, 50, 150, 1, 4), 0);
  EXPECT_EQ(messages, std::vector<std::string>{"Too many windows already open."});
  EXPECT_EQ(gWindowCount, 4);
  EXPECT_EQ(gWindows[3].index, 3);
}

TEST_F(WindowTest, PointOnAnEdgeIsInsideAndTheTopmostWins) {
  open(100, 100, 0);  // 100..220 x 100..200
  open(200, 150, 1);  // 200..320 x 150..250, on top
  struct Case {
    // The two windows share 200..220 x 150..200. (220, 200) is the corner of window 0 but belongs
    // to window 1 on top, while (219, 149) is one row above window 1 and so falls to window 0. The
    // -1 cases lie outside both windows, most of them by a single pixel.
    int x, y, window;
  } cases[] = {{100, 100, 0}, {220, 200, 1}, {219, 149, 0}, {210, 160, 1}, {320, 250, 1},
               {99, 150, -1}, {321, 200, -1}, {150, 201, -1}};
  for (const Case& c : cases) EXPECT_EQ(windowAt(c.x, c.y), c.window) << c.x << "," << c.y;
}

TEST_F(WindowTest, RaiseAndCloseKeepTheOthersInOrder) {
  for (int i = 0; i < 4; ++i) open(50 + 20 * i, 50, i);
  // Array order is stacking order with the last entry on top. Raising position 1 of 0, 1, 2, 3
  // shifts the later ones down, giving 0, 2, 3, 1, and returns the new position 3.
  EXPECT_EQ(raiseWindow(1), 3);
  const int order[] = {0, 2, 3, 1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gWindows[i].index, order[i]);
  EXPECT_EQ(findWindow(1, 1), 3);
  // The arguments are index, then kind: this asks for a process window on index 1, which is not
  // open. Swapped, it would find the state window with index 0 at position 0.
  EXPECT_EQ(findWindow(1, 0), -1);
  closeWindow(0);
  ASSERT_EQ(gWindowCount, 3);
  EXPECT_EQ(gWindows[0].index, 2);

  // The stream gets one byte less than the buffer, so the text stays terminated. Closing the
  // stream flushes it, which must happen before the comparison. Positions -1 and 3 lie just
  // outside the three open windows; each writes one line and closes nothing.
  char text[64] = {};
  FILE* stream = fmemopen(text, sizeof text - 1, "w");
  setDiagnosticStream(stream);
  closeWindow(-1);
  closeWindow(3);
  std::fclose(stream);
  setDiagnosticStream(stdout);
  EXPECT_STREQ(text, "ERR WIN1\nERR WIN1\n");
  EXPECT_EQ(gWindowCount, 3);
}

TEST_F(WindowTest, DragIsClampedToTheDrawingArea) {
  const Layout& l = gLayout;
  open(200, 200, 0);
  struct Case {
    int dx, dy, left, top;
  } cases[] = {{-500, 0, l.drawLeft, 200},
               {0, -500, 200, l.drawTop},
               {900, 900, l.drawRight - 120, l.drawBottom - 100},
               {15, -20, 215, 180}};
  for (const Case& c : cases) {
    // Each case starts from the same rectangle, because the previous drag moved the window.
    gWindows[0] = {200, 320, 200, 300, 1, 0};
    redrawDrawingArea();
    setPointerPosition(250, 250);
    // The pointer grabs at (250, 250), passes the halfway point with the button held, reaches the
    // target and lets go there. For (15, -20) it ends at (265, 230), so left goes from 200 to 215
    // and top to 180. For (900, 900) the right and bottom edges stop at the drawing area's limits,
    // and the size stays 120 x 100.
    play(feed().move(250 + c.dx / 2, 250 + c.dy / 2, 1).mouse(250 + c.dx, 250 + c.dy, 1).mouse(250 + c.dx, 250 + c.dy, 0));
    dragWindow(0);
    EXPECT_EQ(gWindows[0].left, c.left) << c.dx << "," << c.dy;
    EXPECT_EQ(gWindows[0].top, c.top) << c.dx << "," << c.dy;
    EXPECT_EQ(gWindows[0].right - gWindows[0].left, 120);
    EXPECT_EQ(gWindows[0].bottom - gWindows[0].top, 100);
  }
}

TEST_F(WindowTest, DragThereAndBackLeavesTheScreenAsItWas) {
  open(100, 100, 0);
  open(180, 150, 1);
  redrawDrawingArea();
  const std::vector<uint8_t> before = screen();
  // The grab point lies in both windows, but window 1 is already on top, so the drag leaves the
  // stacking order unchanged. The path ends where it began, so leftover pixels from any
  // intermediate position would show in the comparison.
  setPointerPosition(200, 200);
  play(feed().move(260, 230, 1).move(300, 300, 1).move(201, 201, 1).move(200, 200, 1).release(200, 200));
  dragWindow(1);
  EXPECT_EQ(gWindows[1].left, 180);
  EXPECT_EQ(screen(), before);
}

TEST_F(WindowTest, DraggedWindowComesOnTopAndItsOldPlaceIsRepainted) {
  open(100, 100, 0);
  open(400, 100, 1);
  redrawDrawingArea();
  const std::vector<uint8_t> empty = [&] {
    // Setting the count to 0 hides the windows without touching their entries, so restoring it to
    // 2 brings both back. The picture taken in between is the bare diagram.
    gWindowCount = 0;
    redrawDrawingArea();
    std::vector<uint8_t> s = screen();
    gWindowCount = 2;
    redrawDrawingArea();
    return s;
  }();
  setPointerPosition(150, 150);
  // A move of 300 puts window 0 at left 400, exactly over the other one, and it takes the top
  // position 1.
  play(feed().move(450, 150, 1).release(450, 150));
  dragWindow(0);
  EXPECT_EQ(gWindows[1].index, 0);
  EXPECT_EQ(gWindows[1].left, 400);
  // where window 0 stood the diagram shows again
  for (int y = 100; y <= 200; y += 7)
    for (int x = 100; x <= 220; x += 7)
      ASSERT_EQ(pixel(x, y), empty[static_cast<size_t>(y) * 640 + x]) << x << "," << y;
}

TEST_F(WindowTest, DeletionsCloseAndRenumberWindows) {
  int a = 0;
  ASSERT_EQ(process(kIsobaric, a, 80, 200), 1);   // process 0: state 0 -> 6
  ASSERT_EQ(process(kIsobaric, 1, 170, 200), 1);  // process 1: state 1 -> 7
  open(300, 40, 2, 1);
  open(300, 160, 3, 1);
  open(450, 40, 1, 0);
  // The window on state 2 closes and the others move down one position. State 3 is renumbered, but
  // the process window keeps its index 1, since states and processes are numbered separately.
  deleteState(2);
  ASSERT_EQ(gWindowCount, 2);
  EXPECT_EQ(gWindows[0].index, 2);  // state 3 became state 2
  EXPECT_EQ(gWindows[0].kind, 1);
  EXPECT_EQ(gWindows[1].index, 1);
  deleteProcess(0);
  ASSERT_EQ(gWindowCount, 2);
  EXPECT_EQ(gWindows[1].index, 0);  // process 1 became process 0
  deleteState(0);                   // no window of its own, no process left on it
  // The window opened on state 3 has now followed two deletions: 3, then 2, then 1.
  EXPECT_EQ(gWindows[0].index, 1);
  clearDocument();
  EXPECT_EQ(gWindowCount, 0);
}

// ---------------------------------------------------------------------------
// Option dialog
// ---------------------------------------------------------------------------
class OptionTest : public UiTest {
 protected:
  // Items that carry the range 0, 1 form a radio group; those with -1, -1 are independent check
  // boxes. The number after the label is the initial state.
  OptionList units{2, {{"English", 0, 0, 1}, {"SI", 1, 0, 1}}};
  OptionList misc{4,
                  {{"Auto Calculate", 1, -1, -1},
                   {"Show Numbers", 0, -1, -1},
                   {"Univ. Entropy Check", 0, -1, -1},
                   {"Sound On", 1, -1, -1}}};
  int lineY(const OptionList& list, int line) const {
    const int mbh = gLayout.menuBarHeight;
    int top = 240 - list.count * mbh / 2 - 7;
    int height = list.count <= 3 ? 3 * mbh + 14 : list.count * mbh + 7;
    return top + (height - list.count * mbh) / 2 + line * mbh + mbh / 2;
  }
  int okX() const { return 320 + 100 - 2 * charWidth - 12 + 5; }
  int okY() const { return 240 - 2 * gLayout.menuBarHeight / 2 - 7 + 8; }
};

TEST_F(OptionTest, RadioGroupAndCheckBoxes) {
  const int x = 320 - 100 + 12;
  struct Case {
    std::vector<int> presses;  // lines pressed before OK
    int english, si;
  } cases[] = {{{0}, 1, 0}, {{0, 0}, 1, 0}, {{1}, 0, 1}, {{0, 1}, 0, 1}, {{}, 0, 1}};
  for (const Case& c : cases) {
    // The dialog writes accepted states into its argument, so each case works on a copy. Pressing
    // a radio item twice leaves it on, and with no press SI stays chosen.
    OptionList list = units;
    kxtest::Recording r = feed();
    for (int line : c.presses) r.press(x, lineY(list, line)).release(x, lineY(list, line));
    r.enter();
    play(r);
    EXPECT_EQ(optionDialog(list), 1);
    EXPECT_EQ(list.items[0].state, c.english);
    EXPECT_EQ(list.items[1].state, c.si);
  }

  OptionList list = misc;
  const int below = lineY(misc, 3) + gLayout.menuBarHeight / 2 + 2;  // below the last line: the last item
  play(feed().press(x, lineY(misc, 0)).press(x, lineY(misc, 1)).press(x, lineY(misc, 1)).press(x, below).enter());
  EXPECT_EQ(optionDialog(list), 1);
  const int expected[] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list.items[i].state, expected[i]) << i;
}

TEST_F(OptionTest, CancelKeepsTheListAndTheScreen) {
  const std::vector<uint8_t> before = screen();
  const int x = 320 - 100 + 12;
  struct Case {
    kxtest::Recording r;
    int result;
  } cases[] = {
      {feed().press(x, lineY(misc, 0)).escape(), 0},
      {feed().press(x, lineY(misc, 0)).press(320 + 100 - 6 * charWidth - 12 + 4, lineY(misc, 3) + 6), 0},
      {feed().press(x, lineY(misc, 0)).press(okX(), 240 - 4 * gLayout.menuBarHeight / 2 - 7 + 8), 1},
      {feed().press(x, lineY(misc, 0)), 0},  // the input ended
  };
  for (const Case& c : cases) {
    OptionList list = misc;
    play(c.r);
    EXPECT_EQ(optionDialog(list), c.result);
    // The first item is pressed in every case, but its change from 1 to 0 reaches the list when
    // the dialog is accepted. Escape, the Cancel button and the end of input leave it at 1.
    EXPECT_EQ(list.items[0].state, c.result == 1 ? 0 : 1);
    EXPECT_EQ(screen(), before);
  }
}

// ---------------------------------------------------------------------------
// List selector
// ---------------------------------------------------------------------------
class ListTest : public UiTest {
 protected:
  const char* names[5] = {"alpha.kx1", "beta.kx1", "gamma.kx1", "delta.kx1", "eps.kx1"};
  char name[100] = {};
  int pitch() const { return lineHeight + 3; }
  int lineY(int line) const { return 240 - 80 + 7 + 2 + line * pitch() + pitch() / 2; }
  int listX() const { return 320 - 143 + 20; }
  int fieldY() const { return 240 + 14 * lineHeight - 56 - 7 - pitch() / 2; }
  int okX() const { return 320 + 150 - 2 * charWidth - 12 + 5; }
  int okY() const { return 240 - 80 + 8; }
  // a press in the name field and Delete over all nine characters of "alpha.kx1"
  kxtest::Recording cleared() const {
    // The press opens the field for editing, and each Delete (character 0, scan code 83) removes
    // one character. Nine suit a field showing "alpha.kx1"; a longer starting name would leave a
    // remainder.
    kxtest::Recording r = feed().press(listX(), fieldY());
    for (int i = 0; i < 9; ++i) r.key(0, 83);
    return r;
  }
};

TEST_F(ListTest, ChoosingTypingAndCancelling) {
  struct Case {
    const char* start;
    bool editable;
    kxtest::Recording r;
    // The result is the entry's position, 5 (the list length) for a name not in the list, or -1
    // when cancelled or left empty. A start name not in the list gives way to the first entry
    // unless the field is editable. While the field is being edited, the first Enter or Escape
    // ends that edit and the next Enter answers the dialog.
    int result;
    const char* name;
  } cases[] = {
      {"", false, feed().enter(), 0, "alpha.kx1"},
      {"gamma.kx1", false, feed().enter(), 2, "gamma.kx1"},
      {"nothere", false, feed().enter(), 0, "alpha.kx1"},
      {"nothere", true, feed().enter(), 5, "nothere"},
      {"", false, feed().press(listX(), lineY(1)).press(okX(), okY()), 1, "beta.kx1"},
      {"", false, feed().escape(), -1, "alpha.kx1"},
      {"", true, cleared().text("new.kx1").enter().enter(), 5, "new.kx1"},
      {"", true, cleared().enter().enter(), -1, ""},
      {"beta.kx1", true, feed().press(listX(), fieldY()).text("zzz").escape().enter(), 1, "beta.kx1"},
      {"", false, feed().press(listX(), fieldY()).text("zzz").enter(), 0, "alpha.kx1"},  // not editable
  };
  for (const Case& c : cases) {
    std::snprintf(name, sizeof name, "%s", c.start);
    play(c.r);
    EXPECT_EQ(listSelector(5, names, name, sizeof name, c.editable), c.result) << c.start;
    EXPECT_STREQ(name, c.name) << c.start;
  }
}

// The name field takes names up to the path limit: typed, or picked from the
// list and then edited (the name field once cut them to 12 characters).
TEST_F(ListTest, LongNamesAreKeptWhole) {
  const char* longNames[2] = {"courier10.fon", "a-rather-long-report-name-for-the-plant.TXT"};
  // 56 characters, which fits the 100-byte name buffer with room to spare.
  const std::string typed = "reports/2026/december/brayton-cycle-with-regenerator.TXT";
  struct Case {
    kxtest::Recording r;
    int result;
    std::string name;
  } cases[] = {
      {cleared().text(typed.c_str()).enter().enter(), 2, typed},
      {feed().press(listX(), lineY(1)).press(listX(), fieldY()).enter().enter(), 1, longNames[1]},
      {feed().press(listX(), lineY(0)).press(listX(), fieldY()).enter().enter(), 0, longNames[0]},
  };
  for (const Case& c : cases) {
    // The start name has nine characters, as cleared() expects, and being editable it survives
    // although it is not in the list.
    std::snprintf(name, sizeof name, "%s", "alpha.kx1");
    play(c.r);
    EXPECT_EQ(listSelector(2, longNames, name, sizeof name, true), c.result) << c.name;
    EXPECT_EQ(std::string(name), c.name);
  }
}

TEST_F(ListTest, SecondPressOnTheSameLineAccepts) {
  struct Case {
    kxtest::Recording r;
    int result;
  } cases[] = {
      {feed().press(listX(), lineY(3)).press(listX(), lineY(3)).escape(), 3},
      {feed().press(listX(), lineY(3)).press(listX(), lineY(2)).escape(), -1},  // another line: two single presses
      {feed().press(listX(), lineY(3)).move(listX(), lineY(3)).escape(), -1},
  };
  for (const Case& c : cases) {
    name[0] = '\0';
    // In the first case the Escape is never reached: the second press has already returned 3. In
    // the others the dialog is still open, so the Escape cancels it with -1.
    play(c.r);
    EXPECT_EQ(listSelector(5, names, name, sizeof name, false), c.result);
  }
}

TEST_F(ListTest, EmptyListAndTheScreenUnderIt) {
  const std::vector<uint8_t> before = screen();
  name[0] = '\0';
  // With no entries and a null array, neither the arrow nor Enter may pick a line, so even Enter
  // gives -1.
  play(feed().press(320 - 143 + 13 * charWidth + 5, lineY(0)).enter());  // an arrow of the empty list
  EXPECT_EQ(listSelector(0, nullptr, name, sizeof name, false), -1);
  EXPECT_EQ(screen(), before);
}

}  // namespace
}  // namespace kxui
