// The SDL window on a private X server: what the window shows is the
// framebuffer scaled 2x, it follows the 350-line mode, and the window's key
// events and its closing reach the keyboard queue as PC codes. Skipped when
// the Xvfb binary is not installed.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform_test_support.h"

extern char** environ;

// The system's D-Bus library, which SDL's X11 video opens, keeps one buffer
// for the life of the process; the leak checker of sanitizer builds is told
// so. Nothing of ours is hidden by it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

const char* const kXvfbPaths[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};

// An X server of our own on the first free display from :93 on.
class PrivateXServer {
 public:
  PrivateXServer() {
    const char* binary = nullptr;
    for (const char* p : kXvfbPaths)
      if (access(p, X_OK) == 0) binary = p;
    if (binary == nullptr) return;
    for (int display = 93; display < 160 && pid_ <= 0; ++display) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
      const std::string lock = "/tmp/.X" + std::to_string(display) + "-lock";
      if (access(socket.c_str(), F_OK) == 0 || access(lock.c_str(), F_OK) == 0) continue;
      if (start(binary, display, socket, lock)) display_ = ":" + std::to_string(display);
    }
  }
  ~PrivateXServer() { stop(); }
  bool installed() const {
    for (const char* p : kXvfbPaths)
      if (access(p, X_OK) == 0) return true;
    return false;
  }
  const std::string& display() const { return display_; }

 private:
  // Another test may race us for the same number: the server that owns the
  // display is the one whose process id the lock file holds.
  bool ownsDisplay(const std::string& lock) const {
    const std::vector<uint8_t> text = readFile(lock);
    return std::atol(std::string(text.begin(), text.end()).c_str()) == pid_;
  }
  bool start(const char* binary, int display, const std::string& socket, const std::string& lock) {
    const std::string name = ":" + std::to_string(display);
    const char* argv[] = {binary, name.c_str(), "-nolisten", "tcp", "-screen", "0", "1400x1100x24", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, binary, &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    pid_ = pid;
    // Up to 15 s for the server's socket; give up early if the server died.
    for (int i = 0; i < 750; ++i) {
      if (access(socket.c_str(), F_OK) == 0) {
        if (ownsDisplay(lock)) return true;
        break;
      }
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop();
    return false;
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
  }
  pid_t pid_ = 0;
  std::string display_;
};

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
  PrivateXServer server_;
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
