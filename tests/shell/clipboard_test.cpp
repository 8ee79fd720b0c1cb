// Cut and Paste as the user sees them: after the command the screen is what a
// fresh redraw of the document shows, nothing erased too much or left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "ui/data_fixture.h"
#include "ui/screen_support.h"

namespace {

using kxdata::DataTest;
using kxqa::staleAgainstRedraw;

constexpr int kCut = 257, kCopy = 258, kPaste = 259;

class ClipboardScreenTest : public DataTest {
 protected:
  void command(int code, const kxtest::Recording& r) {
    kxtest::PlaybackSource source(r);
    runCommand(code);
  }

  void label(int x, int y, const char* text) {
    char* buffer = static_cast<char*>(std::calloc(kTextBufferSize, 1));
    std::snprintf(buffer, kTextBufferSize, "%s", text);
    const int t = gDoc.textCount;
    gDoc.texts[t] = {buffer, static_cast<int16_t>(x), static_cast<int16_t>(y)};
    worldFromScreen(gDoc.texts[t].x, gDoc.texts[t].y, gDoc.textWorld[t].x, gDoc.textWorld[t].y);
    gDoc.textCount = static_cast<int16_t>(t + 1);
  }
};

// The Brayton chain lies on y = 120: states at x = 60, 160 ... 460, process
// icons half way between them.
TEST_F(ClipboardScreenTest, CutLeavesTheNeighboursWholeAndRenumbered) {
  struct Case {
    const char* what;
    int x, y;
    int states, processes;
  } cases[] = {
      {"state 1 with the processes on both sides", 160, 120, 4, 2},
      {"the turbine between states 2 and 3", 310, 120, 5, 3},
      {"state 4 at the end of the chain", 460, 120, 4, 3},
  };
  for (const Case& c : cases) {
    clearDocument();
    braytonChain();
    showNumbers = 1;
    redrawScreen();
    command(kCut, feed().press(c.x, c.y).press(100, 5));
    EXPECT_EQ(gDoc.stateCount, c.states) << c.what;
    EXPECT_EQ(gDoc.processCount, c.processes) << c.what;
    EXPECT_EQ(staleAgainstRedraw(), 0) << c.what;
  }
  showNumbers = 0;
}

TEST_F(ClipboardScreenTest, PastedTextFollowsThePointerWithoutMarkingTheScreen) {
  braytonChain();
  label(200, 200, "inlet air");
  ASSERT_EQ(openWindow(300, 420, 150, 260, 1, 2), 1);
  redrawScreen();
  command(kCopy, feed().press(205, 203));
  ASSERT_EQ(gDoc.textCount, 1);
  // across a process line and a state, over the data window, the palette
  // and the menu bar, and down to its place
  command(kPaste, feed()
                      .move(140, 125)
                      .move(160, 122)
                      .move(330, 190)
                      .move(10, 100)
                      .move(100, 8)
                      .move(250, 320)
                      .press(250, 320));
  ASSERT_EQ(gDoc.textCount, 2);
  EXPECT_STREQ(gDoc.texts[1].text, "inlet air");
  EXPECT_EQ(staleAgainstRedraw(), 0);
}

}  // namespace
