// The keyboard queue with PC scan codes, the mouse driver's show/hide
// counter and shapes, and the pointer living only in the shown picture and
// the screenshots, never in the framebuffer.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "platform_test_support.h"

namespace {

void drainKeys() {
  for (int i = 0; i < 1000 && keyWaiting(); ++i) keyRead();
}

TEST(Keyboard, ExtendedKeysGiveZeroThenTheScanCode) {
  drainKeys();
  const struct {
    const char* key;
    int character, scan;
  } keys[] = {
      {"Enter", 13, 28}, {"Esc", 27, 1}, {"Backspace", 8, 14}, {"f", 'f', 33},
      {"Left", 0, 75},   {"Right", 0, 77}, {"Insert", 0, 82}, {"Delete", 0, 83},
  };
  for (const auto& k : keys) keyPush(k.character, k.scan);
  for (const auto& k : keys) {
    ASSERT_TRUE(keyWaiting()) << k.key;
    EXPECT_EQ(keyRead(), k.character) << k.key;
    if (k.character == 0) {
      EXPECT_TRUE(keyWaiting()) << k.key << ": the scan code still waits";
      EXPECT_EQ(keyRead(), k.scan) << k.key;
    }
  }
  EXPECT_FALSE(keyWaiting());
  EXPECT_EQ(keyRead(), -1);
}

TEST(Keyboard, AFullBufferDropsFurtherKeys) {
  drainKeys();
  for (int i = 0; i < 200; ++i) keyPush('a' + i % 26, 30);
  int read = 0;
  for (int i = 0; i < 1000 && keyWaiting(); ++i, ++read) EXPECT_EQ(keyRead(), 'a' + i % 26);
  EXPECT_GT(read, 15);
  EXPECT_LT(read, 200);
}

TEST(Pointer, ShowAndHideAreCountedLikeADriver) {
  ASSERT_TRUE(mouseReset());
  EXPECT_FALSE(mouseVisible());
  mouseShow();
  EXPECT_TRUE(mouseVisible());
  mouseShow();
  mouseHide();
  EXPECT_TRUE(mouseVisible());  // one show is still outstanding
  mouseHide();
  EXPECT_FALSE(mouseVisible());
  mouseHide();
  mouseShow();
  EXPECT_FALSE(mouseVisible());  // two hides need two shows
  mouseShow();
  EXPECT_TRUE(mouseVisible());
  ASSERT_TRUE(mouseReset());
  EXPECT_FALSE(mouseVisible());
}

TEST(Pointer, MovesWithinTheScreenAndNoButtonIsHeldHeadless) {
  ASSERT_TRUE(grSetMode(VideoMode::Ega350));
  mouseReset();
  mouseMoveTo(100, 200);
  EXPECT_EQ(mouseX(), 100);
  EXPECT_EQ(mouseY(), 200);
  mouseMoveTo(-5, 400);
  EXPECT_EQ(mouseX(), 0);
  EXPECT_EQ(mouseY(), 349);
  EXPECT_EQ(mouseButtons(), 0);
  ASSERT_TRUE(grSetMode(VideoMode::Vga480));
}

// A 16x16 shape: rows 0..3 are white (screen mask 0, cursor 1) in the left
// half and black (both 0) in the right half; rows 4 and 5 invert the screen
// (both 1); the rest is transparent.
struct TestShape {
  uint16_t screen[16], cursor[16];
  TestShape() {
    for (int r = 0; r < 16; ++r) {
      screen[r] = r < 4 ? 0x0000 : 0xFFFF;
      cursor[r] = r < 4 ? 0xFF00 : r < 6 ? 0xFFFF : 0x0000;
    }
  }
};

class PointerPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("KX_SHOTS");
    ASSERT_TRUE(grSetMode(VideoMode::Vga480));
    grClear(7);
    mouseReset();
    const TestShape shape;
    mouseSetShape(shape.screen, shape.cursor, 2, 1);
  }
  void TearDown() override {
    unsetenv("KX_SHOTS");
    mouseReset();
  }
};

TEST_F(PointerPicture, PointerIsInTheScreenshotButNeverInTheFramebuffer) {
  TempDir dir;
  mouseMoveTo(102, 51);  // shape's top-left at (100, 50)
  mouseShow();
  for (int y = 45; y < 60; ++y)
    for (int x = 95; x < 120; ++x) ASSERT_EQ(grGetPixel(x, y), 7);
  ASSERT_TRUE(writePng(dir.file("shot.png").c_str()));
  const RgbImage shot = readPng(dir.file("shot.png"));
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  EXPECT_EQ(shot.at(100, 50), 0xFFFFFFu);  // screen AND 0, XOR 15
  EXPECT_EQ(shot.at(115, 53), 0x000000u);  // screen AND 0
  EXPECT_EQ(shot.at(110, 54), 0x555555u);  // light grey 7 inverted is 8
  EXPECT_EQ(shot.at(110, 56), 0xAAAAAAu);  // transparent rows show the screen
  EXPECT_EQ(shot.at(99, 50), 0xAAAAAAu);

  mouseHide();
  ASSERT_TRUE(writePng(dir.file("hidden.png").c_str()));
  EXPECT_EQ(readPng(dir.file("hidden.png")).at(100, 50), 0xAAAAAAu);
}

TEST_F(PointerPicture, ScreenshotsAreWrittenOnlyWhenThePictureChanged) {
  TempDir dir;
  const std::string shots = dir.file("shots");  // made on first use
  setenv("KX_SHOTS", shots.c_str(), 1);
  auto exists = [&](const char* name) {
    waitForScreenshots();
    return std::filesystem::exists(shots + "/" + name);
  };
  noteEventDelivered(1);
  EXPECT_TRUE(exists("000001.png"));
  noteEventDelivered(2);  // nothing changed
  EXPECT_FALSE(exists("000002.png"));
  grPutPixel(5, 5, 7);  // drawn, but the picture is the same
  noteEventDelivered(3);
  EXPECT_FALSE(exists("000003.png"));
  grPutPixel(5, 5, 1);
  noteEventDelivered(4);
  EXPECT_TRUE(exists("000004.png"));
  mouseMoveTo(300, 300);  // a hidden pointer changes nothing
  noteEventDelivered(5);
  EXPECT_FALSE(exists("000005.png"));
  mouseShow();
  noteEventDelivered(6);
  EXPECT_TRUE(exists("000006.png"));
  mouseMoveTo(310, 300);
  noteEventDelivered(123456);
  EXPECT_TRUE(exists("123456.png"));
  writeFinalShot();
  ASSERT_TRUE(exists("final.png"));
  const RgbImage final = readPng(shots + "/final.png");
  ASSERT_EQ(final.width, 640);
  EXPECT_EQ(final.at(5, 5), 0x0000AAu);
  EXPECT_EQ(final.at(308, 299), 0xFFFFFFu);  // the pointer is in it
}

TEST_F(PointerPicture, ScreenshotsFollowThe350LineMode) {
  TempDir dir;
  setenv("KX_SHOTS", dir.path.c_str(), 1);
  ASSERT_TRUE(grSetMode(VideoMode::Ega350));
  noteEventDelivered(7);
  const RgbImage shot = readPng(dir.file("000007.png"));
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 350);
  ASSERT_TRUE(grSetMode(VideoMode::Vga480));
}

TEST(Presenter, HeadlessWithoutPlatformStartAndWhenAsked) {
  EXPECT_TRUE(platformHeadless());
  present();  // nothing to show, nothing to fail
  pollWindow();
  soundTone(1534.0, 20000);
  EXPECT_FALSE(windowShot("/tmp/never-written.png"));
  setenv("KX_DISPLAY", "headless", 1);
  EXPECT_TRUE(platformStart());
  EXPECT_TRUE(platformHeadless());
  platformStop();
  unsetenv("KX_DISPLAY");
}

TEST(Clock, TicksRunAtEighteenPointTwoHertz) {
  const double s0 = clockSeconds();
  const long t0 = clockTicks();
  busyWaitMs(120);
  const double s1 = clockSeconds();
  const long t1 = clockTicks();
  EXPECT_GE(s1 - s0, 0.119);
  // ticks follow the seconds of the same clock: about 18.2 per second
  EXPECT_NEAR(double(t1 - t0), (s1 - s0) * 18.2065, 1.01);
  busyWaitMs(-5);
  busyWaitMs(0);
}

}  // namespace
