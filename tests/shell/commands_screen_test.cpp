// Every menu command run on a diagram with data windows open: once its
// dialogs, questions and panels are closed, the screen shows the diagram as it
// was (Esc everywhere) or as a fresh redraw draws the document (Enter
// everywhere), in both screen heights.
#include <gtest/gtest.h>

#include <cstdio>

#include "ui/data_fixture.h"
#include "ui/screen_support.h"

namespace {

// Everything but Quit, Help > Index (it needs the help file of a program
// folder), Cut and Copy (they wait for presses on objects).
constexpr int kCodes[] = {0,   1,   2,   3,   4,   5,   256, 259,  260,  261,  262,  263,  512,
                          513, 514, 515, 516, 517, 768, 769, 770, 771, 772, 773, 1024, 1025, 1026, 1281};

class CommandScreenTest : public kxdata::DataTest {
 protected:
  void diagramWithWindows() {
    clearDocument();
    braytonChain();
    // data windows of their proper size: 3 + 11 + 4 characters wide, one
    // line per variable below the title
    const int width = 18 * charWidth + 4, height = lineHeight + 7 + 10 * (lineHeight + 3) + 9;
    ASSERT_EQ(openWindow(300, 300 + width, 60, 60 + height, 1, 2), 1);
    ASSERT_EQ(openWindow(100, 100 + width, 150, 150 + height, 0, 1), 1);
    gDoc.modified = 1;  // so that Open and Close ask first
    redrawScreen();
  }

  void sweep() {
    std::snprintf(programDir, sizeof programDir, "%s", folder.path().c_str());
    kxqa::InFolder here(folder.path());  // the file dialogs list it, Write ASCII writes there
    ASSERT_TRUE(here.entered());
    for (bool enter : {false, true}) {
      for (int code : kCodes) {
        diagramWithWindows();
        const std::vector<uint8_t> before = screen();
        kxtest::Recording r = feed();
        for (int k = 0; k < 4; ++k) enter ? r.enter() : r.escape();
        {
          kxtest::PlaybackSource source(r);
          runCommand(code);
        }
        const bool changesTheView = code == 260 || code == 261 || code == 262;  // zoom, cleared values
        if (!enter && !changesTheView) {
          EXPECT_EQ(screen(), before) << "command " << code << " closed with Esc";
        }
        EXPECT_EQ(kxqa::staleAgainstRedraw(), 0) << "command " << code << (enter ? " closed with Enter" : " closed with Esc");
      }
    }
  }
};

class EgaCommandScreenTest : public CommandScreenTest {
 protected:
  bool ega() const override { return true; }
  void TearDown() override {
    CommandScreenTest::TearDown();
    // the tests after this one in the same run expect the 480-line screen
    grSetMode(VideoMode::Vga480);
    screenWidth = static_cast<int16_t>(grWidth());
    screenHeight = static_cast<int16_t>(grHeight());
    gDoc.screenScale = kxtest::kScale480;
  }
};

TEST_F(CommandScreenTest, ClosedCommandsLeaveNoTrace) { sweep(); }
TEST_F(EgaCommandScreenTest, ClosedCommandsLeaveNoTrace) { sweep(); }

}  // namespace
