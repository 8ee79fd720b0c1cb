// The page's keys and mouse as the browser build hands them to the program
// (built only for the browser, run under node): every class of key becomes
// the PC character and scan code the native window gives, Ctrl+letters the
// control characters and Ctrl+Q the quit request, keys the program has no
// code for are left to the browser, and pointer events keep their buttons,
// stay on the picture and carry the time they happened.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/platform.h"

extern "C" int kxWebKey(const char* key, int ctrl, double ageMs);
extern "C" void kxWebPointer(int kind, int x, int y, int buttons, double ageMs);

namespace {

class WebInput : public ::testing::Test {
 protected:
  void SetUp() override {
    inputLive(true);
    inputFlush();
  }
  void TearDown() override {
    inputLive(false);
    inputFlush();
  }
  static InputEvent next() {
    InputEvent e{};
    EXPECT_TRUE(inputNext(e));
    return e;
  }
};

struct KeyCase {
  const char* key;
  int ctrl;
  int character, scan;
};

TEST_F(WebInput, EveryKeyClassGivesThePcCodes) {
  const KeyCase cases[] = {
      {"a", 0, 'a', 30},        {"A", 0, 'A', 30},       {"1", 0, '1', 2},         {"!", 0, '!', 2},
      {".", 0, '.', 52},        {"e", 0, 'e', 18},       {" ", 0, ' ', 57},        {"Enter", 0, 13, 28},
      {"Escape", 0, 27, 1},     {"Backspace", 0, 8, 14}, {"Tab", 0, 9, 15}, {"ShiftTab", 0, 0, 15}, {"ArrowLeft", 0, 0, 75},
      {"ArrowRight", 0, 0, 77}, {"ArrowUp", 0, 0, 72},   {"ArrowDown", 0, 0, 80},  {"Home", 0, 0, 71},
      {"End", 0, 0, 79},        {"PageUp", 0, 0, 73},    {"PageDown", 0, 0, 81},   {"Insert", 0, 0, 82},
      {"Delete", 0, 0, 83},     {"F1", 0, 0, 59},        {"F10", 0, 0, 68},        {"c", 1, 3, 46},
      {"Z", 1, 26, 44},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(kxWebKey(c.key, c.ctrl, 0.0), 1);
    const InputEvent e = next();
    EXPECT_EQ(e.kind, InputKind::Key);
    EXPECT_EQ(e.character, c.character);
    EXPECT_EQ(e.scan, c.scan);
  }
}

TEST_F(WebInput, KeysWithoutAPcCodeStayWithTheBrowser) {
  for (const char* key : {"Shift", "Control", "Dead", "F11", "F12", "\xc3\xa9", "AudioVolumeUp", ""}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(kxWebKey(key, 0, 0.0), 0);
  }
  EXPECT_EQ(kxWebKey("Enter", 1, 0.0), 0);  // Ctrl with anything but a letter
  EXPECT_EQ(kxWebKey(nullptr, 0, 0.0), 0);
  InputEvent e{};
  EXPECT_FALSE(inputNext(e));
}

TEST_F(WebInput, CtrlQAsksToQuitInTheLiveEditionOnly) {
  EXPECT_EQ(kxWebKey("q", 1, 0.0), 1);
  EXPECT_EQ(next().kind, InputKind::Quit);
  inputLive(false);
  EXPECT_EQ(kxWebKey("q", 1, 0.0), 1);
  const InputEvent e = next();
  EXPECT_EQ(e.kind, InputKind::Key);
  EXPECT_EQ(e.character, 17);
}

TEST_F(WebInput, PointerEventsKeepButtonsStayOnThePictureAndCarryTheirTime) {
  const long now = inputClockMs();
  kxWebPointer(1, 100, 50, 1, 120.0);  // pressed 120 ms ago
  kxWebPointer(0, 700, -5, 1, 60.0);   // dragged beyond the picture's corner
  kxWebPointer(1, 700, -5, 0, 0.0);    // let go there
  kxWebPointer(1, 10, 10, 2, 1e9);     // a time the page cannot have: now
  InputEvent e = next();
  EXPECT_EQ(e.kind, InputKind::Button);
  EXPECT_EQ(e.x, 100);
  EXPECT_EQ(e.y, 50);
  EXPECT_EQ(e.buttons, 1);
  EXPECT_NEAR(static_cast<double>(e.ms), now - 120.0, 5.0);
  e = next();
  EXPECT_EQ(e.kind, InputKind::Pointer);
  EXPECT_EQ(e.x, 639);
  EXPECT_EQ(e.y, 0);
  EXPECT_EQ(e.buttons, 1);
  EXPECT_NEAR(static_cast<double>(e.ms), now - 60.0, 5.0);
  e = next();
  EXPECT_EQ(e.kind, InputKind::Button);
  EXPECT_EQ(e.buttons, 0);
  e = next();
  EXPECT_EQ(e.buttons, 2);
  EXPECT_GE(e.ms, now);
  EXPECT_EQ(mouseButtons(), 2);  // held, as the last event left them
}

TEST_F(WebInput, PointerEventsAreDroppedWhileNobodyDrivesTheProgram) {
  inputLive(false);
  kxWebPointer(1, 100, 50, 1, 0.0);
  InputEvent e{};
  EXPECT_FALSE(inputNext(e));
}

}  // namespace
