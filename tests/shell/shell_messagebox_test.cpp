// The message box: geometry, answers from the event stream, the end of
// input, and the screen left exactly as it was.
#include <gtest/gtest.h>

#include <cstring>

#include "document/document.h"
#include "harness/harness.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/ui.h"

using kxtest::PlaybackSource;
using kxtest::Recording;

namespace {

constexpr const char* kForty = "0123456789012345678901234567890123456789";
constexpr const char* kQuestion = "! Replace File?";

// The fan of slanted lines crosses the rows where the boxes appear, so a background restored with
// a shift or a gap differs from the copy taken before.
class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kxtest::useDataFont();
    grResetClip();
    grClear(7);
    // something under the box to be restored
    grSetColor(1);
    for (int i = 0; i < 40; ++i) grLine(100 + 11 * i, 150, 140 + 9 * i, 330);
  }
};

// The copy has to be taken from the observer, which runs while the box is on the screen; once
// MessageBox returns, the background is back.
std::vector<uint8_t> gShownScreen;
void snapshotBox(const char*, int) { gShownScreen = kxtest::screenCopy(); }

}  // namespace

TEST_F(MessageBoxTest, FortyCharactersGiveABox340PixelsWideCentred) {
  // The pixel numbers below hold only for characters 8 wide: 40 * 8 = 320, plus 20 for the
  // margins, gives 340. Centred in 640 columns that is 150 to 490, and 80 lines centred in 480 run
  // from 200 to 280.
  ASSERT_EQ(grCharWidth(), 8);
  const MessageBoxGeometry g = messageBoxGeometry(kForty);
  EXPECT_EQ(g.right - g.left, 340);
  EXPECT_EQ(g.left, 150);
  EXPECT_EQ(g.top, 200);
  EXPECT_EQ(g.bottom, 280);
  EXPECT_EQ(g.okRight, g.right - 10);
  EXPECT_EQ(g.okLeft, g.right - 3 * 8 - 10);
  EXPECT_EQ(g.cancelLeft, g.right - 7 * 8 - 10);
  EXPECT_EQ(g.cancelBottom, g.bottom - 7);

  // what is drawn: the raised box's edge in colour 8 on those lines
  gObservers.message = snapshotBox;
  resetPlayback();  // no input: answered at once
  EXPECT_EQ(MessageBox(kForty, 1), 1);
  gObservers.message = nullptr;
  ASSERT_EQ(gShownScreen.size(), 640u * 480u);
  // The copy has one byte per pixel, row after row, so a point is found at y * 640 + x.
  auto at = [](int x, int y) { return gShownScreen[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)]; };
  EXPECT_EQ(at(150, 240), 8);
  EXPECT_EQ(at(490, 240), 8);
  EXPECT_EQ(at(320, 200), 8);
  EXPECT_EQ(at(320, 280), 8);
  EXPECT_EQ(at(151, 241), 7);
  EXPECT_EQ(at(155, 210), 15);
}

TEST_F(MessageBoxTest, QuestionsAreAnsweredOnlyByTheirButtonsEnterAndEsc) {
  // The geometry is asked for with the same text the box will show, so the presses aimed at the
  // middle of the buttons follow the layout.
  const MessageBoxGeometry g = messageBoxGeometry(kQuestion);
  const int okX = (g.okLeft + g.okRight) / 2, okY = (g.okTop + g.okBottom) / 2;
  const int cancelX = (g.cancelLeft + g.cancelRight) / 2, cancelY = (g.cancelTop + g.cancelBottom) / 2;
  struct Case {
    const char* name;
    Recording events;
    int result;
    // The count of events taken tells an ignored event from an answer. A press outside followed by
    // Enter gives 1 like a press on OK, but takes 2 events instead of 1.
    long consumed;
  };
  // A press exactly on okLeft misses the button, so the clickable area starts inside the edge.
  // Moving over a button does nothing unless the mouse button is down, and when the input ends
  // even a question is answered 1, as if by Enter.
  const Case cases[] = {
      {"Enter", Recording().enter(), 1, 1},
      {"Esc", Recording().escape(), 0, 1},
      {"press on OK", Recording().press(okX, okY), 1, 1},
      {"press on CANCEL", Recording().press(cancelX, cancelY), 0, 1},
      {"pointer-only press on OK", Recording().move(okX, okY, 1), 1, 1},
      {"press outside, then Enter", Recording().press(20, 20).enter(), 1, 2},
      {"press on OK's edge, then Esc", Recording().press(g.okLeft, okY).escape(), 0, 2},
      {"move over OK without the button, then Esc", Recording().move(okX, okY).mouse(okX, okY, 0).escape(), 0, 3},
      {"other key, then Esc", Recording().key('y').escape(), 0, 2},
      // the pointer rests on CANCEL: arrows and function keys are no press there
      {"Up on CANCEL, then Enter", Recording().move(cancelX, cancelY).key(0, 72).enter(), 1, 3},
      {"F1 and Delete on OK, then Esc", Recording().move(okX, okY).key(0, 59).key(0, 83).escape(), 0, 4},
      {"input ends", Recording(), 1, 0},
  };
  for (const Case& c : cases) {
    // Copied anew for each case, before the box opens, so a case that fails to restore the screen
    // does not make the following ones fail too.
    const std::vector<uint8_t> before = kxtest::screenCopy();
    PlaybackSource source(c.events);
    EXPECT_EQ(MessageBox(kQuestion, 0), c.result) << c.name;
    EXPECT_EQ(source.consumed(), c.consumed) << c.name;
    EXPECT_EQ(kxtest::screenCopy(), before) << c.name << ": the screen under the box is restored";
  }
}

TEST_F(MessageBoxTest, AnyKeyOrPressAcknowledgesAMessage) {
  struct Case {
    const char* name;
    Recording events;
    long consumed;
  };
  // With kind 1 the result is 1 even for Esc, which answers a question with 0. A release is no
  // press, so the box waits on for the key after it.
  const Case cases[] = {
      {"Esc", Recording().escape(), 1},
      {"letter", Recording().key('x'), 1},
      {"arrow", Recording().key(0, 80), 1},
      {"press anywhere", Recording().press(5, 5), 1},
      {"release, then a key", Recording().release(5, 5).key(' '), 2},
  };
  for (const Case& c : cases) {
    PlaybackSource source(c.events);
    EXPECT_EQ(MessageBox("Done.", 1), 1) << c.name;
    EXPECT_EQ(source.consumed(), c.consumed) << c.name;
  }
}

TEST_F(MessageBoxTest, ObserverSeesEveryText) {
  // Static, so that the lambda can use it without a capture. It outlives the test body, hence the
  // clear for a repeated run.
  static std::vector<std::string> seen;
  seen.clear();
  gObservers.message = [](const char* text, int kind) { seen.push_back(std::to_string(kind) + text); };
  resetPlayback();
  MessageBox("first", 1);
  MessageBox("! second", 0);
  gObservers.message = nullptr;
  EXPECT_EQ(seen, (std::vector<std::string>{"1first", "0! second"}));
}

TEST_F(MessageBoxTest, WaitPressOrKeyReportsTheKeyOrThePressPosition) {
  // Four waits read these five events. The first skips the move and the mouse event without a
  // button, and returns 0 with the position of the press. The next two return the keys, a key
  // without a character as its scan code with kExtendedKey set. The last finds no input left.
  PlaybackSource source(Recording().move(7, 8).mouse(9, 10, 0).press(11, 12).key('k').key(0, 72));
  int16_t x = 0, y = 0;
  EXPECT_EQ(waitPressOrKey(x, y), 0);
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 12);
  EXPECT_EQ(waitPressOrKey(x, y), 'k');
  EXPECT_EQ(waitPressOrKey(x, y), kExtendedKey | 72) << "Up is not a press";
  EXPECT_EQ(waitPressOrKey(x, y), 13) << "ended without a window: Enter";
}

TEST_F(MessageBoxTest, BoxesTooLargeToSaveAreRefused) {
  // The image reaches 2 pixels beyond the box: 4 + h * 4 * ceil(w / 8)
  // bytes for 640 columns is 65284 at 204 lines (fits) and 65604 at 205.
  SavedBox* fits = openSavedBox(2, 637, 2, 201);
  EXPECT_NE(fits, nullptr);
  closeSavedBox(fits);
  const std::vector<uint8_t> before = kxtest::screenCopy();
  EXPECT_EQ(openSavedBox(2, 637, 2, 202), nullptr);
  EXPECT_EQ(kxtest::screenCopy(), before) << "nothing drawn";
}
