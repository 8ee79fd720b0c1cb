// The SDL2 presenter, built as the module kxwindow.so that the programs load
// only when a window opens: the window (the framebuffer at an integer scale,
// nearest neighbour, letterboxed when resized, F11 full screen), the
// translation of SDL events into the program's input (PC characters and scan
// codes, pointer and button events in picture pixels, the close button), the
// live mouse buttons, the read-back of the window and the square-wave beeps.
// The only file that includes SDL; it reaches the program only through the
// table of calls it is given (platform_window.h).
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_window.h"

namespace {

const kxplat::WindowHost* gHost = nullptr;  // the program's calls, given when the module is opened

constexpr int kDefaultScale = 2;
constexpr int kMaxScale = 16;
constexpr int kTitleBarAllowance = 64;     // room the window manager's frame takes from the display, px
constexpr int kTitleBarHeight = 32;        // what a title bar alone takes, px
constexpr int kCtrlQ = 'q';
constexpr int kMaxEventsPerPump = 256;
constexpr int kAudioRate = 44100;
constexpr int16_t kToneAmplitude = 2500;
constexpr double kMaxQueuedSeconds = 0.5;

struct SdlState {
  bool video = false;
  bool closeRequested = false;             // the window's close button was pressed
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0, textureHeight = 0;
  int buttons = 0;
  double scale = 0;                        // window scale; 0 until the window opens
  double requestedScale = kDefaultScale;   // 0: the largest that fits the display
  bool ownPointer = false;                 // live input: no system cursor over the picture
  bool cursorShown = true;
  bool fullScreen = false;
  char title[160] = "Kalvex";
  int lastX = 0, lastY = 0;                // picture pixels of the last pointer event
  std::vector<uint8_t> drawn;              // the picture in the back buffer
  bool retained = false;                   // the back buffer keeps it (software renderer, no resize since)
  bool audioTried = false;
  SDL_AudioDeviceID audio = 0;
  int audioRate = kAudioRate;
};
SdlState gSdl;

// Keys that have no character of their own (or whose character SDL does not
// deliver as text), with the PC character and scan code they stand for.
struct KeyCode {
  SDL_Keycode key;
  int character;
  int scan;
};
using namespace pckey;
constexpr KeyCode kSpecialKeys[] = {
    {SDLK_RETURN, kEnter, kScanEnter},   {SDLK_KP_ENTER, kEnter, kScanEnter},
    {SDLK_ESCAPE, kEsc, kScanEsc},       {SDLK_BACKSPACE, kBackspace, kScanBackspace},
    {SDLK_TAB, kTab, kScanTab},          {SDLK_LEFT, 0, kScanLeft},
    {SDLK_RIGHT, 0, kScanRight},            {SDLK_UP, 0, kScanUp},
    {SDLK_DOWN, 0, kScanDown},              {SDLK_HOME, 0, kScanHome},
    {SDLK_END, 0, kScanEnd},                {SDLK_PAGEUP, 0, kScanPageUp},
    {SDLK_PAGEDOWN, 0, kScanPageDown},      {SDLK_INSERT, 0, kScanInsert},
    {SDLK_DELETE, 0, kScanDelete},          {SDLK_F1, 0, kScanF1},
    {SDLK_F2, 0, kScanF1 + 1},              {SDLK_F3, 0, kScanF1 + 2},
    {SDLK_F4, 0, kScanF1 + 3},              {SDLK_F5, 0, kScanF1 + 4},
    {SDLK_F6, 0, kScanF1 + 5},              {SDLK_F7, 0, kScanF1 + 6},
    {SDLK_F8, 0, kScanF1 + 7},              {SDLK_F9, 0, kScanF1 + 8},
    {SDLK_F10, 0, kScanF1 + 9},
};

int buttonBit(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
  }
}

// Milliseconds of the input clock at which an SDL event happened.
long eventMs(Uint32 timestamp) {
  const long now = gHost->inputClockMs();
  const long age = static_cast<long>(SDL_GetTicks() - timestamp);
  return age >= 0 && age < 60000 ? now - age : now;
}

// Window pixels to picture pixels (the renderer's logical size does the
// scaling and letterbox); points outside the picture go to its edge.
void toPicture(int& x, int& y) {
  x = std::clamp(x, 0, std::max(0, gSdl.textureWidth - 1));
  y = std::clamp(y, 0, std::max(0, gSdl.textureHeight - 1));
}

// Only the program's own pointer shows over the picture: the system cursor
// goes while the mouse is inside it and comes back over the bars around it.
void showSystemCursor(bool inside) {
  const bool wanted = !(gSdl.ownPointer && inside);
  if (wanted == gSdl.cursorShown) return;
  SDL_ShowCursor(wanted ? SDL_ENABLE : SDL_DISABLE);
  gSdl.cursorShown = wanted;
}

void pushPointer(InputKind kind, int x, int y, Uint32 timestamp) {
  const bool inside = x >= 0 && y >= 0 && x < gSdl.textureWidth && y < gSdl.textureHeight;
  showSystemCursor(inside);
  toPicture(x, y);
  gSdl.lastX = x;
  gSdl.lastY = y;
  InputEvent e{};
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.buttons = gSdl.buttons;
  e.ms = eventMs(timestamp);
  gHost->inputPush(e);
}

void pushQuit(Uint32 timestamp) {
  InputEvent e{};
  e.kind = InputKind::Quit;
  e.ms = eventMs(timestamp);
  gHost->inputPush(e);
}

void toggleFullScreen() {
  if (gSdl.window == nullptr) return;
  gSdl.fullScreen = !gSdl.fullScreen;
  gSdl.retained = false;
  SDL_SetWindowFullscreen(gSdl.window, gSdl.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  gHost->pictureChanged();
}

void handleKey(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  if (sym == SDLK_F11) {
    if (!key.repeat) toggleFullScreen();
    return;
  }
  const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0 && (key.keysym.mod & KMOD_ALT) == 0;
  if (ctrl && sym >= SDLK_a && sym <= SDLK_z) {
    // Ctrl+Q asks to quit as the close button does; other Ctrl+letters are
    // the PC's control characters (Ctrl+A 1 .. Ctrl+Z 26)
    if (sym == kCtrlQ && gHost->inputIsLive()) {
      if (!key.repeat) pushQuit(key.timestamp);
      return;
    }
    const int letter = static_cast<int>(sym - SDLK_a);
    gHost->keyPush(letter + 1, gHost->scanCodeOf('a' + letter));
    return;
  }
  if (sym == SDLK_TAB && (key.keysym.mod & KMOD_SHIFT) != 0) {
    gHost->keyPush(0, kScanTab);  // Shift+Tab, as the PC gives it: no character, the Tab scan code
    return;
  }
  for (const KeyCode& k : kSpecialKeys)
    if (k.key == sym) gHost->keyPush(k.character, k.scan);
}

void handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      gSdl.closeRequested = true;
      if (gHost->inputIsLive())
        pushQuit(e.quit.timestamp);
      else
        gHost->keyPush(kEsc, kScanEsc);  // closing the window is Esc
      break;
    case SDL_KEYDOWN: handleKey(e.key); break;
    case SDL_TEXTINPUT: {
      // one byte per ASCII character; other characters have no PC code here
      for (const char* p = e.text.text; *p != '\0' && p < e.text.text + sizeof e.text.text; ++p)
        if (static_cast<unsigned char>(*p) < 128) gHost->keyPush(*p, gHost->scanCodeOf(*p));
      break;
    }
    case SDL_MOUSEMOTION: pushPointer(InputKind::Pointer, e.motion.x, e.motion.y, e.motion.timestamp); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int bit = buttonBit(e.button.button);
      if (bit == 0) break;
      const int before = gSdl.buttons;
      if (e.type == SDL_MOUSEBUTTONDOWN)
        gSdl.buttons |= bit;
      else
        gSdl.buttons &= ~bit;
      if (gSdl.buttons != before) pushPointer(InputKind::Button, e.button.x, e.button.y, e.button.timestamp);
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        gSdl.retained = false;
        gHost->pictureChanged();  // draw it all again
      }
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) showSystemCursor(false);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && gSdl.buttons != 0) {
        // a button let go elsewhere: the program sees it released here
        gSdl.buttons = 0;
        InputEvent up{};
        up.kind = InputKind::Button;
        up.x = gSdl.lastX;
        up.y = gSdl.lastY;
        up.ms = eventMs(e.window.timestamp);
        gHost->inputPush(up);
      }
      break;
    default: break;
  }
}

// The largest integer scale at which the picture fits the display's usable
// area (at least 1); where that leaves more than a third of the area unused,
// 1.5 or 2.5 when it fits (nearest-neighbour: the text stays readable).
double fittingScale(int width, int height) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return kDefaultScale;
  const int w = std::max(1, width), h = std::max(1, height), roomH = usable.h - kTitleBarAllowance;
  const int scale = std::clamp(std::min(usable.w / w, roomH / h), 1, kMaxScale);
  const double used = static_cast<double>(w) * scale * h * scale / (static_cast<double>(usable.w) * usable.h);
  // the usable area leaves out the desktop's panels: a title bar is all the
  // frame takes then, which the half step may come close to
  const double half = scale + 0.5;
  if (scale <= 2 && used < 2.0 / 3.0 && w * half <= usable.w && h * half <= usable.h - kTitleBarHeight) return half;
  return scale;
}

int scaled(int pixels, double scale) { return static_cast<int>(pixels * scale + 0.5); }

// Standard error goes to /dev/null while it lives.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

void destroyWindow() {
  if (!gSdl.cursorShown) SDL_ShowCursor(SDL_ENABLE);
  gSdl.cursorShown = true;
  gSdl.fullScreen = false;
  if (gSdl.texture) SDL_DestroyTexture(gSdl.texture);
  if (gSdl.renderer) SDL_DestroyRenderer(gSdl.renderer);
  if (gSdl.window) SDL_DestroyWindow(gSdl.window);
  gSdl.texture = nullptr;
  gSdl.renderer = nullptr;
  gSdl.window = nullptr;
  gSdl.textureWidth = gSdl.textureHeight = 0;
  gSdl.buttons = 0;
  gSdl.retained = false;
  gSdl.drawn.clear();
}

bool ensureWindow(int width, int height) {
  if (gSdl.window == nullptr) {
    gSdl.scale = gSdl.requestedScale > 0 ? std::min(gSdl.requestedScale, static_cast<double>(kMaxScale))
                                         : fittingScale(width, height);
    gSdl.window = SDL_CreateWindow(gSdl.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, scaled(width, gSdl.scale),
                                   scaled(height, gSdl.scale), SDL_WINDOW_RESIZABLE);
    if (gSdl.window == nullptr) return false;
    gSdl.renderer = SDL_CreateRenderer(gSdl.window, -1, 0);
    if (gSdl.renderer == nullptr) gSdl.renderer = SDL_CreateRenderer(gSdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (gSdl.renderer == nullptr) {
      destroyWindow();
      return false;
    }
    gSdl.cursorShown = true;
    SDL_ShowCursor(SDL_ENABLE);
  }
  if (gSdl.texture == nullptr || gSdl.textureWidth != width || gSdl.textureHeight != height) {
    if (gSdl.texture) SDL_DestroyTexture(gSdl.texture);
    gSdl.texture = SDL_CreateTexture(gSdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (gSdl.texture == nullptr) return false;
    if (gSdl.textureWidth != 0 && !gSdl.fullScreen)
      SDL_SetWindowSize(gSdl.window, scaled(width, gSdl.scale), scaled(height, gSdl.scale));
    gSdl.textureWidth = width;
    gSdl.textureHeight = height;
    gSdl.retained = false;
    // integer scaling, centred with black bars when the window is resized;
    // a half scale asked for or chosen keeps its fraction
    SDL_RenderSetLogicalSize(gSdl.renderer, width, height);
    SDL_RenderSetIntegerScale(gSdl.renderer, gSdl.scale == static_cast<int>(gSdl.scale) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowMinimumSize(gSdl.window, width, height);
  }
  return true;
}

// The rows and columns in which the picture differs from the one drawn last;
// false when nothing differs.
bool changedRect(const uint8_t* picture, int width, int height, SDL_Rect& rect) {
  int top = height, bottom = -1, left = width, right = -1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* now = picture + static_cast<size_t>(y) * width;
    const uint8_t* before = gSdl.drawn.data() + static_cast<size_t>(y) * width;
    if (std::memcmp(now, before, static_cast<size_t>(width)) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    int l = 0, r = width - 1;
    while (now[l] == before[l]) ++l;
    while (now[r] == before[r]) --r;
    left = std::min(left, l);
    right = std::max(right, r);
  }
  rect = {left, top, right - left + 1, bottom - top + 1};
  return bottom >= 0;
}

// Uploads the picture and draws it into the back buffer (not yet shown).
// The software renderer keeps what it drew, so after the first full picture
// only the rectangle that changed is uploaded and scaled again (a moving
// pointer touches a few hundred pixels of the 300 000).
bool render(const uint8_t* picture, int width, int height) {
  if (!ensureWindow(width, height)) return false;
  const size_t size = static_cast<size_t>(width) * height;
  SDL_Rect rect{0, 0, width, height};
  const bool whole = !gSdl.retained || gSdl.drawn.size() != size;
  if (!whole && !changedRect(picture, width, height, rect)) return true;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(gSdl.texture, &rect, &pixels, &pitch) != 0) return false;
  uint32_t palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = 0xFF000000u | gHost->grPaletteRgb(i);
  for (int y = 0; y < rect.h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
    const uint8_t* from = picture + static_cast<size_t>(rect.y + y) * width + rect.x;
    for (int x = 0; x < rect.w; ++x) row[x] = palette[from[x] & 15];
  }
  SDL_UnlockTexture(gSdl.texture);
  if (whole) {
    SDL_SetRenderDrawColor(gSdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(gSdl.renderer);
  }
  SDL_RenderCopy(gSdl.renderer, gSdl.texture, &rect, &rect);
  gSdl.drawn.assign(picture, picture + size);
  SDL_RendererInfo info{};
  gSdl.retained = SDL_GetRendererInfo(gSdl.renderer, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0;
  return true;
}

void winClose();

bool winOpen() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // A 640-pixel picture needs no GPU: the software renderer on the plain
  // window surface works on every X server (Xvfb included) and loads no GL
  // driver. The environment variables of the same names still override.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  // Without a display server SDL falls back to drivers that show nothing
  // (a console framebuffer, an off-screen surface): no window then, unless
  // the user chose the driver.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if ((chosen == nullptr || chosen[0] == '\0') &&
      (driver == nullptr || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0))) {
    SDL_Quit();
    return false;
  }
  SdlState fresh{};
  fresh.requestedScale = gSdl.requestedScale;
  fresh.ownPointer = gSdl.ownPointer;
  std::memcpy(fresh.title, gSdl.title, sizeof fresh.title);
  gSdl = fresh;
  gSdl.video = true;
  if (!ensureWindow(gHost->grWidth(), gHost->grHeight())) {
    winClose();
    return false;
  }
  SDL_StartTextInput();
  return true;
}

void winClose() {
  destroyWindow();
  if (gSdl.audio != 0) SDL_CloseAudioDevice(gSdl.audio);
  if (gSdl.video) SDL_Quit();
  SdlState fresh{};
  fresh.requestedScale = gSdl.requestedScale;
  fresh.ownPointer = gSdl.ownPointer;
  std::memcpy(fresh.title, gSdl.title, sizeof fresh.title);
  gSdl = fresh;
}

void winCloseWindow() { destroyWindow(); }

void winShow(const uint8_t* picture, int width, int height) {
  if (render(picture, width, height)) SDL_RenderPresent(gSdl.renderer);
}

bool winCloseRequested() { return gSdl.closeRequested; }

void winPump() {
  if (!gSdl.video) return;
  SDL_Event e;
  for (int i = 0; i < kMaxEventsPerPump && SDL_PollEvent(&e); ++i) handle(e);
}

// Polls in steps of a millisecond rather than sleeping in SDL's own wait,
// whose wake-up message to the window can reach it from another thread after
// the window has gone (an X error that ends the process).
void winWait(int ms) {
  if (!gSdl.video) return;
  InputEvent waiting;
  for (int waited = 0; waited < ms; ++waited) {
    winPump();
    if (gHost->inputPeek(waiting)) return;
    SDL_Delay(1);
  }
  winPump();
}

void winOwnPointer(bool on) {
  gSdl.ownPointer = on;
  if (!on) showSystemCursor(false);
}

void winTitle(const char* title) {
  std::snprintf(gSdl.title, sizeof gSdl.title, "%s", title ? title : "");
  if (gSdl.window != nullptr) SDL_SetWindowTitle(gSdl.window, gSdl.title);
}

void winScale(double scale) { gSdl.requestedScale = std::clamp(scale, 0.0, static_cast<double>(kMaxScale)); }

int winButtons() {
  winPump();
  return gSdl.buttons;
}

bool winReadBack(const uint8_t* picture, int width, int height, const char* path) {
  if (!render(picture, width, height)) return false;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(gSdl.renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  std::vector<uint32_t> shot(static_cast<size_t>(w) * h);
  const bool read = SDL_RenderReadPixels(gSdl.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot.data(), w * 4) == 0;
  SDL_RenderPresent(gSdl.renderer);
  return read && gHost->writeRgbPng(path, shot.data(), w, h);
}

void winTone(double hz, int microseconds) {
  if (!gSdl.video || hz <= 0.0 || microseconds <= 0) return;
  if (!gSdl.audioTried) {
    gSdl.audioTried = true;
    // Without a sound device the audio libraries explain at length on
    // standard error; the program simply runs silent.
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{}, have{};
      want.freq = kAudioRate;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 512;
      gSdl.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (gSdl.audio != 0) {
        gSdl.audioRate = have.freq;
        SDL_PauseAudioDevice(gSdl.audio, 0);
      }
    }
  }
  if (gSdl.audio == 0 || hz * 2.0 >= gSdl.audioRate) return;
  if (SDL_GetQueuedAudioSize(gSdl.audio) > kMaxQueuedSeconds * gSdl.audioRate * sizeof(int16_t)) return;
  const long count = std::min<long>(static_cast<long>(gSdl.audioRate * (microseconds / 1e6)), gSdl.audioRate);
  std::vector<int16_t> samples(static_cast<size_t>(std::max<long>(count, 1)));
  for (size_t i = 0; i < samples.size(); ++i) {
    const double phase = static_cast<double>(i) * hz / gSdl.audioRate;
    samples[i] = (phase - static_cast<long>(phase)) < 0.5 ? kToneAmplitude : static_cast<int16_t>(-kToneAmplitude);
  }
  SDL_QueueAudio(gSdl.audio, samples.data(), static_cast<Uint32>(samples.size() * sizeof(int16_t)));
}

}  // namespace

// The module's one exported symbol: its calls, given the program's; null
// when the program speaks another version of the table.
extern "C" __attribute__((visibility("default"))) const kxplat::WindowPresenter* kxWindowPresenter(
    const kxplat::WindowHost* host, int version) {
  static constexpr kxplat::WindowPresenter kCalls = {
      winOpen, winClose, winCloseWindow, winShow,      winPump,  winCloseRequested, winButtons,
      winReadBack, winTone, winWait,     winOwnPointer, winTitle, winScale,
  };
  if (host == nullptr || version != kxplat::kWindowTableVersion) return nullptr;
  gHost = host;
  return &kCalls;
}
