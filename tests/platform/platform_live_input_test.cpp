// The live input of the SDL window, fed with synthetic SDL events on SDL's
// dummy video driver: pointer moves, presses, drags, every key class, a
// resized (letterboxed) window and the close button come out of the input
// queue as the program's events, in picture pixels and PC key codes.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

class LiveInput : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("KX_DISPLAY", "window", 1);
    unsetenv("KX_ADAPTER");
    windowScale(2);
    ASSERT_TRUE(grSetMode(VideoMode::Vga480));
    ASSERT_TRUE(platformStart());
    if (platformHeadless()) GTEST_SKIP() << "SDL's dummy video driver did not open a window";
    inputLive(true);
    inputFlush();
  }
  void TearDown() override {
    inputLive(false);
    inputFlush();
    platformStop();
    unsetenv("KX_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
  }
  static void push(SDL_Event e) { SDL_PushEvent(&e); }
  static void motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId();
    e.motion.x = x;
    e.motion.y = y;
    push(e);
  }
  static void button(bool down, uint8_t which, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId();
    e.button.button = which;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    push(e);
  }
  static void keyDown(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowId();
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    push(e);
  }
  static void text(const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = windowId();
    SDL_strlcpy(e.text.text, t, sizeof e.text.text);
    push(e);
  }
  static SDL_Window* window() {
    for (Uint32 id = 1; id < 1000; ++id)
      if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
  }
  static Uint32 windowId() { return window() ? SDL_GetWindowID(window()) : 0; }
  static std::vector<InputEvent> drain() {
    std::vector<InputEvent> out;
    InputEvent e;
    for (int n = 0; n < 1000 && inputNext(e); ++n) out.push_back(e);
    return out;
  }
};

TEST_F(LiveInput, MovesPressesAndDragsInPicturePixels) {
  const long before = inputClockMs();
  motion(401, 301);                              // the window shows the picture twice its size
  button(true, SDL_BUTTON_LEFT, 401, 301);
  motion(421, 341);                              // a drag: the move carries the held button
  button(false, SDL_BUTTON_LEFT, 421, 341);
  button(true, SDL_BUTTON_RIGHT, 421, 341);
  button(true, SDL_BUTTON_X1, 421, 341);         // buttons the program has no use for
  const std::vector<InputEvent> got = drain();
  struct Want {
    InputKind kind;
    int x, y, buttons;
  } want[] = {
      {InputKind::Pointer, 200, 150, 0}, {InputKind::Button, 200, 150, 1}, {InputKind::Pointer, 210, 170, 1},
      {InputKind::Button, 210, 170, 0},  {InputKind::Button, 210, 170, 2},
  };
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].kind, want[i].kind) << i;
    EXPECT_EQ(got[i].x, want[i].x) << i;
    EXPECT_EQ(got[i].y, want[i].y) << i;
    EXPECT_EQ(got[i].buttons, want[i].buttons) << i;
    EXPECT_GE(got[i].ms, before) << i;
    EXPECT_LE(got[i].ms, inputClockMs()) << i;
    if (i > 0) {
      EXPECT_GE(got[i].ms, got[i - 1].ms) << i;
    }
  }
  EXPECT_EQ(mouseButtons(), 2);
}

TEST_F(LiveInput, EveryKeyClassGivesItsPcCodes) {
  text("a");
  text("Z");
  text("7");
  text(" ");
  keyDown(SDLK_RETURN);
  keyDown(SDLK_ESCAPE);
  keyDown(SDLK_BACKSPACE);
  keyDown(SDLK_TAB);
  keyDown(SDLK_DELETE);
  keyDown(SDLK_INSERT);
  keyDown(SDLK_HOME);
  keyDown(SDLK_END);
  keyDown(SDLK_UP);
  keyDown(SDLK_DOWN);
  keyDown(SDLK_LEFT);
  keyDown(SDLK_RIGHT);
  keyDown(SDLK_F1);
  keyDown(SDLK_F10);
  keyDown(SDLK_z, KMOD_LCTRL);                   // Ctrl+Z ends a field edit
  keyDown(SDLK_a);                               // the character comes as text, not here
  const std::vector<std::pair<int, int>> want = {
      {'a', 30}, {'Z', 44}, {'7', 8},  {' ', 57}, {13, 28}, {27, 1},  {8, 14},  {9, 15}, {0, 83}, {0, 82},
      {0, 71},   {0, 79},   {0, 72},   {0, 80},   {0, 75},  {0, 77},  {0, 59},  {0, 68}, {26, 44},
  };
  const std::vector<InputEvent> got = drain();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].kind, InputKind::Key) << i;
    EXPECT_EQ(got[i].character, want[i].first) << i;
    EXPECT_EQ(got[i].scan, want[i].second) << i;
  }
}

TEST_F(LiveInput, TheCloseButtonAndCtrlQAskToQuitAndF11StaysInTheWindow) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  keyDown(SDLK_q, KMOD_RCTRL);
  keyDown(SDLK_F11);
  std::vector<InputEvent> got = drain();
  ASSERT_NE(window(), nullptr);
  EXPECT_NE(SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u) << "F11 goes full screen";
  keyDown(SDLK_F11);
  drain();
  EXPECT_EQ(SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN, 0u) << "and back";
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, InputKind::Quit);
  EXPECT_EQ(got[1].kind, InputKind::Quit);
  // without live input (the tutorial edition) the close button is Esc
  inputLive(false);
  push(quit);
  motion(10, 10);
  const std::vector<InputEvent> tutorial = drain();
  ASSERT_EQ(tutorial.size(), 1u);
  EXPECT_EQ(tutorial[0].kind, InputKind::Key);
  EXPECT_EQ(tutorial[0].character, 27);
}

// A resized window keeps an integer scale and centres the picture; points on
// the black bars around it go to the picture's edge.
TEST_F(LiveInput, AResizedWindowLetterboxesAtAnIntegerScale) {
  ASSERT_NE(window(), nullptr);
  SDL_SetWindowSize(window(), 1500, 1000);       // scale 2, bars of 110 and 20 pixels
  present();
  drain();
  motion(110 + 2 * 100, 20 + 2 * 50);
  motion(5, 5);
  motion(1499, 999);
  SDL_SetWindowSize(window(), 1000, 700);        // scale 1, bars of 180 and 110
  motion(180 + 300, 110 + 200);
  const std::vector<InputEvent> got = drain();
  std::vector<std::pair<int, int>> points;
  for (const InputEvent& e : got)
    if (e.kind == InputKind::Pointer) points.push_back({e.x, e.y});
  EXPECT_EQ(points, (std::vector<std::pair<int, int>>{{100, 50}, {0, 0}, {639, 479}, {300, 200}}));
}

}  // namespace
