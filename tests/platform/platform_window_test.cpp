// The SDL window on a private X server: what the window shows is the
// framebuffer scaled 2x, it follows the 350-line mode, and the window's key
// events and its closing reach the keyboard queue as PC codes. Skipped when
// the Xvfb binary is not installed.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "harness/harness_xvfb.h"
#include "platform/platform.h"
#include "platform_test_support.h"

// The system's D-Bus library, which SDL's X11 video opens, keeps one buffer
// for the life of the process; the leak checker of sanitizer builds is told
// so. Nothing of ours is hidden by it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start";
    const char* old = getenv("DISPLAY");
    if (old != nullptr) oldDisplay_ = old;
    setenv("DISPLAY", server_.display().c_str(), 1);
    setenv("KX_DISPLAY", "window", 1);
    unsetenv("KX_ADAPTER");
    ASSERT_TRUE(grSetMode(VideoMode::Vga480));
    ASSERT_TRUE(platformStart());
    ASSERT_FALSE(platformHeadless()) << "the window did not open on " << server_.display();
  }
  void TearDown() override {
    platformStop();
    unsetenv("KX_DISPLAY");
    if (oldDisplay_.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", oldDisplay_.c_str(), 1);
    for (int i = 0; i < 1000 && keyWaiting(); ++i) keyRead();
  }
  kxtest::PrivateXServer server_;
  std::string oldDisplay_;
  TempDir dir_;
};

TEST_F(Window, ShowsTheFramebufferScaledTwice) {
  grClear(7);
  grSetFillStyle(kFillSolid, 4);
  grBar(100, 100, 299, 149);
  mouseReset();
  present();
  const std::string path = dir_.file("window.png");
  ASSERT_TRUE(windowShot(path.c_str()));
  const RgbImage shot = readPng(path);
  ASSERT_EQ(shot.width, 1280);
  ASSERT_EQ(shot.height, 960);
  const struct {
    int x, y;
    uint32_t rgb;
  } probes[] = {
      {200, 200, 0xAA0000}, {599, 299, 0xAA0000}, {400, 250, 0xAA0000},  // the bar, 2x
      {199, 250, 0xAAAAAA}, {600, 250, 0xAAAAAA}, {400, 199, 0xAAAAAA}, {400, 300, 0xAAAAAA},
      {0, 0, 0xAAAAAA},     {1279, 959, 0xAAAAAA},
  };
  for (const auto& p : probes) EXPECT_EQ(shot.at(p.x, p.y), p.rgb) << p.x << "," << p.y;

  ASSERT_TRUE(grSetMode(VideoMode::Ega350));
  grClear(1);
  present();
  ASSERT_TRUE(windowShot(path.c_str()));
  const RgbImage ega = readPng(path);
  ASSERT_EQ(ega.width, 1280);
  ASSERT_EQ(ega.height, 700);
  EXPECT_EQ(ega.at(640, 350), 0x0000AAu);
  ASSERT_TRUE(grSetMode(VideoMode::Vga480));
}

TEST_F(Window, KeysAndClosingReachTheKeyboardQueue) {
  for (int i = 0; i < 1000 && keyWaiting(); ++i) keyRead();
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_LEFT;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_TEXTINPUT;
  e.text.text[0] = 'f';
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_RETURN;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  const int expected[] = {0, 75, 'f', 13, 27};
  for (int code : expected) {
    ASSERT_TRUE(keyWaiting());
    EXPECT_EQ(keyRead(), code);
  }
  EXPECT_EQ(mouseButtons(), 0);
}

}  // namespace
