// The browser presenter (WebAssembly builds only): the framebuffer drawn into
// the page's canvas through the palette, the page's keys and mouse into the
// program's input queue (as the SDL window module feeds it natively), the
// four sounds through Web Audio, sleeps that hand the processor back to the
// browser, and the browser's file picker. The page (platform/web/) owns the
// canvas, scales it and feeds its events in through the exported functions
// at the end, in picture pixels.
//
// The program's loop runs straight through, as it does natively; Asyncify
// lets emscripten_sleep return to the browser in the middle of it, so a
// sleep leaves the tab idle and a frame goes out whenever the loop yields.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "platform/platform_internal.h"

// ===========================================================================
// The page's side (JavaScript)
// ===========================================================================
// Draws width x height colour indexes through the 16-entry 0xRRGGBB palette.
EM_JS(void, kxCanvasShow, (const uint8_t* picture, int width, int height, const uint32_t* palette), {
  const canvas = Module["canvas"];
  if (!canvas) return;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    if (Module["onCanvasSize"]) Module["onCanvasSize"](width, height);
  }
  const context = canvas.getContext("2d");
  if (!Module.kxImage || Module.kxImage.width !== width || Module.kxImage.height !== height)
    Module.kxImage = context.createImageData(width, height);
  const rgba = Module.kxImage.data;
  const colours = new Uint32Array(16);
  for (let i = 0; i < 16; ++i) {
    const c = HEAPU32[(palette >> 2) + i];
    colours[i] = 0xFF000000 | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);  // ABGR in memory order RGBA
  }
  const out = new Uint32Array(rgba.buffer);
  const count = width * height;
  for (let i = 0; i < count; ++i) out[i] = colours[HEAPU8[picture + i] & 15];
  context.putImageData(Module.kxImage, 0, 0);
  if (Module["onFirstPicture"] && !Module.kxShown) Module["onFirstPicture"]();
  Module.kxShown = true;
});

// The picture is on the canvas for the page to read back (KX_WINDOW_SHOT).
EM_JS(void, kxCanvasShot, (const char* path), {
  if (Module["onWindowShot"]) Module["onWindowShot"](UTF8ToString(path));
});

// The page's title.
EM_JS(void, kxPageTitle, (const char* title), {
  if (typeof document !== "undefined") document.title = UTF8ToString(title);
});

// Graphics left for text mode: the page says the lesson has ended.
EM_JS(void, kxCanvasClosed, (), {
  if (Module["onTextMode"]) Module["onTextMode"]();
});

// A square-wave beep; silent until the page has been touched (browsers start
// sound only after a key or a click).
EM_JS(void, kxTone, (double hz, double seconds), {
  const audio = Module["audio"];
  if (!audio || audio.state !== "running") return;
  const oscillator = audio.createOscillator();
  const gain = audio.createGain();
  oscillator.type = "square";
  oscillator.frequency.value = hz;
  gain.gain.value = 0.05;
  oscillator.connect(gain).connect(audio.destination);
  const start = audio.currentTime;
  oscillator.start(start);
  oscillator.stop(start + Math.max(seconds, 0.005));
});

// Sleeps until the page hands in an event or ms pass (the page calls
// Module.kxWake when it queues one).
EM_ASYNC_JS(void, kxWaitForInput, (int ms), {
  await new Promise(function (resolve) {
    const timer = setTimeout(resolve, ms);
    Module["kxWake"] = function () { clearTimeout(timer); resolve(); };
  });
  Module["kxWake"] = null;
});

// The browser's file picker for files matching a DOS pattern ("*.kx?"): the
// chosen file is written into the working folder under a name of at most
// capacity - 1 bytes, which goes to out. 1 chosen, 0 cancelled, -1 failed.
EM_ASYNC_JS(int, kxPickFile, (const char* pattern, char* out, int capacity), {
  if (!Module["pickFile"]) return -1;
  const picked = await Module["pickFile"](UTF8ToString(pattern));
  if (!picked) return 0;
  if (lengthBytesUTF8(picked) >= capacity) return -1;
  stringToUTF8(picked, out, capacity);
  return 1;
});

// ===========================================================================
// Presenter entry points
// ===========================================================================
namespace {

constexpr double kYieldInterval = 1.0 / 60.0;  // s of work between returns to the browser at full speed

struct WebState {
  bool open = false;
  int buttons = 0;
  double lastYield = 0.0;
};
WebState gWeb;

// Keys of the page (KeyboardEvent.key) with no character of their own.
struct WebKey {
  const char* name;
  int character;
  int scan;
};
using namespace pckey;
constexpr WebKey kSpecialKeys[] = {
    {"Enter", kEnter, kScanEnter},   {"Escape", kEsc, kScanEsc},      {"Backspace", kBackspace, kScanBackspace},
    {"Tab", kTab, kScanTab},         {"ShiftTab", 0, kScanTab},       {"ArrowLeft", 0, kScanLeft},
    {"ArrowRight", 0, kScanRight},   {"ArrowUp", 0, kScanUp},         {"ArrowDown", 0, kScanDown},     {"Home", 0, kScanHome},
    {"End", 0, kScanEnd},            {"PageUp", 0, kScanPageUp},      {"PageDown", 0, kScanPageDown},
    {"Insert", 0, kScanInsert},      {"Delete", 0, kScanDelete},      {"F1", 0, kScanF1},
    {"F2", 0, kScanF1 + 1},          {"F3", 0, kScanF1 + 2},          {"F4", 0, kScanF1 + 3},
    {"F5", 0, kScanF1 + 4},          {"F6", 0, kScanF1 + 5},          {"F7", 0, kScanF1 + 6},
    {"F8", 0, kScanF1 + 7},          {"F9", 0, kScanF1 + 8},          {"F10", 0, kScanF1 + 9},
};

void paletteOf(uint32_t palette[16]) {
  for (int i = 0; i < 16; ++i) palette[i] = grPaletteRgb(i);
}

}  // namespace

bool kxplat::presentOpen() {
  gWeb = WebState{};
  gWeb.open = true;
  gWeb.lastYield = clockSeconds();
  return true;
}

void kxplat::presentClose() {
  presentCloseWindow();
  gWeb = WebState{};
}

void kxplat::presentCloseWindow() {
  if (gWeb.open) kxCanvasClosed();
  gWeb.open = false;
  gWeb.buttons = 0;
}

void kxplat::presentShow(const uint8_t* picture, int width, int height) {
  uint32_t palette[16];
  paletteOf(palette);
  kxCanvasShow(picture, width, height, palette);
}

// At full speed nothing sleeps: hand the browser a moment now and then, so
// that it paints and delivers the keys.
void kxplat::presentPump() {
  const double now = clockSeconds();
  if (now - gWeb.lastYield < kYieldInterval) return;
  emscripten_sleep(0);
  gWeb.lastYield = clockSeconds();
}

bool kxplat::presentCloseRequested() { return false; }  // closing the tab ends the page outright

int kxplat::presentButtons() {
  presentPump();
  return gWeb.buttons;
}

bool kxplat::presentReadBack(const uint8_t* picture, int width, int height, const char* path) {
  presentShow(picture, width, height);
  kxCanvasShot(path);
  return true;
}

void kxplat::presentTone(double hz, int microseconds) {
  if (hz > 0.0 && microseconds > 0) kxTone(hz, microseconds / 1e6);
}

void kxplat::presentWait(int ms) {
  InputEvent waiting;
  if (ms <= 0 || inputPeek(waiting)) return;
  kxWaitForInput(ms);
  gWeb.lastYield = clockSeconds();
}

void kxplat::presentOwnPointer(bool) {}  // the page keeps the browser's pointer

void kxplat::presentTitle(const char* title) {
  if (title != nullptr) kxPageTitle(title);
}

void kxplat::presentScale(double) {}  // the page scales the canvas to the window

void kxplat::idle(double seconds) {
  const double ms = seconds * 1000.0;
  emscripten_sleep(ms >= 1.0 ? static_cast<unsigned>(ms) : 0u);
  gWeb.lastYield = clockSeconds();
}

bool wallClockDelays() { return true; }

// The browser writes no picture files: screenshots are the page's business.
bool kxplat::writeIndexedPng(const char*, const uint8_t*, int, int) { return false; }
bool kxplat::writeRgbPng(const char*, const uint32_t*, int, int) { return false; }
bool writeIconPng(const char*, int, int, int, int, int) { return false; }

// Nor does it run other programs.
int spawnAndWait(const char* const[], int) { return -1; }

// The page's files live in memory; keeping them is the page's business (it
// stores each file the program wrote in the browser's storage). The C
// library's fsync would have the toolchain synchronise the whole folder with
// the browser's storage from inside a call that cannot wait for it.
extern "C" int fsync(int) { return 0; }

// The student's own files are on their computer, outside the page.
const char* localFileEntry() { return "a file from this computer..."; }

int pickLocalFile(const char* pattern, char* name, size_t capacity) {
  if (name == nullptr || capacity == 0) return -1;
  const int picked = kxPickFile(pattern ? pattern : "*.*", name, static_cast<int>(capacity));
  gWeb.lastYield = clockSeconds();
  inputFlush();  // what was pressed while the picker was open belonged to it
  return picked;
}

// ===========================================================================
// Exported to the page
// ===========================================================================
namespace {

// Milliseconds of the input clock at which a page event happened ageMs ago.
long eventMs(double ageMs) {
  const long now = inputClockMs();
  return ageMs >= 0.0 && ageMs < 60000.0 ? now - static_cast<long>(ageMs) : now;
}

void pushKey(int character, int scan, double ageMs) {
  InputEvent e{};
  e.kind = InputKind::Key;
  e.character = character & 0xFF;
  e.scan = scan & 0xFF;
  e.ms = eventMs(ageMs);
  inputPush(e);
}

constexpr int kCtrlQuit = 'q';

}  // namespace

extern "C" {

// A key pressed on the page: its KeyboardEvent.key text, whether Ctrl was
// held (without Alt), and how long ago it was pressed. Returns 1 when the key
// is one the program takes (the page then keeps it from the browser).
EMSCRIPTEN_KEEPALIVE int kxWebKey(const char* key, int ctrl, double ageMs) {
  if (key == nullptr) return 0;
  const auto c = static_cast<unsigned char>(key[0]);
  const bool single = c != 0 && key[1] == '\0';
  if (ctrl) {
    // Ctrl+Q asks to quit, as the window's close button does; the other
    // Ctrl+letters are the PC's control characters (Ctrl+A 1 .. Ctrl+Z 26)
    const int letter = single ? (c | 0x20) : 0;
    if (letter < 'a' || letter > 'z') return 0;
    if (letter == kCtrlQuit && kxplat::inputIsLive()) {
      InputEvent quit{};
      quit.kind = InputKind::Quit;
      quit.ms = eventMs(ageMs);
      inputPush(quit);
      return 1;
    }
    pushKey(letter - 'a' + 1, kxplat::scanCodeOf(letter), ageMs);
    return 1;
  }
  for (const WebKey& k : kSpecialKeys) {
    if (std::strcmp(k.name, key) == 0) {
      pushKey(k.character, k.scan, ageMs);
      return 1;
    }
  }
  if (single && c >= 32 && c < 127) {
    pushKey(c, kxplat::scanCodeOf(c), ageMs);
    return 1;
  }
  return 0;
}

// The mouse over the canvas: kind 0 motion, 1 a button pressed or released;
// the point in picture pixels (kept on the picture), the buttons held after
// the event (bit 0 left, 1 right, 2 middle) and how long ago it happened.
EMSCRIPTEN_KEEPALIVE void kxWebPointer(int kind, int x, int y, int buttons, double ageMs) {
  gWeb.buttons = buttons & 7;
  InputEvent e{};
  e.kind = kind == 1 ? InputKind::Button : InputKind::Pointer;
  e.x = std::clamp(x, 0, std::max(0, grWidth() - 1));
  e.y = std::clamp(y, 0, std::max(0, grHeight() - 1));
  e.buttons = gWeb.buttons;
  e.ms = eventMs(ageMs);
  inputPush(e);  // dropped unless the live user drives the program
}

// The mouse buttons held (the tutorial edition reads only these).
EMSCRIPTEN_KEEPALIVE void kxWebButtons(int buttons) { gWeb.buttons = buttons & 7; }

// The program takes live pointer and button events (the live edition, no
// recording being played).
EMSCRIPTEN_KEEPALIVE int kxWebLive() { return kxplat::inputIsLive() ? 1 : 0; }

}  // extern "C"
