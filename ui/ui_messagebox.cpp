// The one modal message and question box, and the wait for a press or key.
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "notify/notify.h"
#include "platform/platform.h"
#include "ui/ui.h"


namespace {

// The engine's messages and questions, shown as the GUI shows its own.
const Notifier kMessageBoxNotifier = {
    [](const char* text, void*) { MessageBox(text, 1); },
    [](const char* text, void*) { return MessageBox(text, 0); },
    nullptr,
    nullptr,
};

constexpr int kQuestion = 0;
constexpr int kTextColour = 12;
constexpr int kButtonInner = 7;
constexpr int kButtonText = 12;
using pckey::kEnter;
using pckey::kEsc;
constexpr int kLeftButton = 1;
constexpr int kLivePollMs = 10;

// The event source has ended: only the live keyboard is left. Without a
// window nobody can type, so the answer is Enter at once.
int waitForLiveKey() {
  for (;;) {
    present();  // the window shows what waits for the key
    if (inputHost().closeRequested) inputHost().closeRequested();
    if (keyWaiting()) {
      const int character = keyRead();
      if (character != 0) return character;
      const int scan = keyWaiting() ? keyRead() : 0;
      return kExtendedKey | (scan & 0xff);
    }
    if (platformHeadless()) return kEnter;
    if (terminationSignal()) return kEsc;  // ending on a signal: nobody answers
    busyWaitMs(kLivePollMs);
  }
}

bool gEcho = true;

// Headless, each text shows on standard error as one line: "message: TEXT"
// once the box is up, "question: TEXT -> OK" (CANCEL, "not asked" when the
// box could not be shown, "no answer" when the program ended in it) once
// it is answered.
struct Echo {
  const char* text;
  int kind;
  int answer = -2;
  Echo(const char* t, int k) : text(t), kind(k) {
    if (kind != kQuestion) print("message: %.*s\n", nullptr);
  }
  ~Echo() {
    if (kind != kQuestion) return;
    const char* answers[] = {"no answer", "not asked", "CANCEL", "OK"};
    print("question: %.*s -> %s\n", answers[answer >= -2 && answer <= 1 ? answer + 2 : 0]);
  }
  Echo(const Echo&) = delete;
  Echo& operator=(const Echo&) = delete;
  void print(const char* format, const char* answer) const {
    if (!gEcho || !platformHeadless()) return;
    int length = static_cast<int>(std::strlen(text));
    if (length > 0 && text[length - 1] == '\n') --length;  // texts that end in a line break stay one line
    std::fprintf(stderr, format, length, text, answer);
    std::fflush(stderr);
  }
};

bool strictlyInside(int x, int y, int left, int top, int right, int bottom) {
  return x > left && x < right && y > top && y < bottom;
}

}  // namespace

MessageBoxGeometry messageBoxGeometry(const char* text) {
  const int cw = grCharWidth();
  const int ch = grCharHeight();
  const int width = static_cast<int>(std::strlen(text ? text : "")) * cw;
  MessageBoxGeometry g{};
  g.left = screenWidth / 2 - width / 2 - 10;
  g.right = screenWidth / 2 + width / 2 + 10;
  g.top = screenHeight / 2 - 40;
  g.bottom = screenHeight / 2 + 40;
  g.okLeft = g.right - 3 * cw - 10;
  g.okRight = g.right - 10;
  g.okTop = g.top + 7;
  g.okBottom = g.okTop + ch + 3;
  g.cancelLeft = g.right - 7 * cw - 10;
  g.cancelRight = g.right - 10;
  g.cancelBottom = g.bottom - 7;
  g.cancelTop = g.cancelBottom - (ch + 3);
  return g;
}

int waitPressOrKey(int16_t& x, int16_t& y) {
  for (;;) {
    int16_t ex = x, ey = y, buttons = 0, key = 0;
    const int kind = readEvent(ex, ey, buttons, key);
    if (kind == -2) return waitForLiveKey();
    if (kind == 0) return buttons != 0 ? buttons : kExtendedKey | (key & 0xff);
    if (kind == 1 || kind == -1) {
      x = ex;
      y = ey;
      if (buttons & kLeftButton) return 0;
    }
  }
}

void installMessageBoxNotifier() { setNotifier(&kMessageBoxNotifier); }

void setMessageEcho(bool on) { gEcho = on; }

int MessageBox(const char* text, int kind) {
  const char* shown = text ? text : "";
  Echo echo{shown, kind};
  const MessageBoxGeometry g = messageBoxGeometry(shown);
  hidePointer();
  SavedBoxGuard box(openSavedBox(g.left, g.right, g.top, g.bottom));
  if (!box) {
    showPointer();
    if (gObservers.message) gObservers.message(shown, kind);
    echo.answer = -1;
    return -1;
  }
  grSetColor(kTextColour);
  grOutText(g.left + 10, (g.top + g.bottom - grCharHeight()) / 2, shown);
  playSound(2);
  if (kind == kQuestion) {
    drawButton(g.okLeft, g.okTop, g.okRight, g.okBottom, kButtonInner, "OK", kButtonText);
    drawButton(g.cancelLeft, g.cancelTop, g.cancelRight, g.cancelBottom, kButtonInner, "CANCEL", kButtonText);
  }
  showPointer();
  if (gObservers.message) gObservers.message(shown, kind);  // the box is on the screen now
  int result = 1;
  int16_t x = static_cast<int16_t>(mouseX()), y = static_cast<int16_t>(mouseY());
  for (;;) {
    const int character = waitPressOrKey(x, y);
    if (kind != kQuestion) break;
    int px = x, py = y;
    if (character == kEnter) {
      px = g.okRight - 1;   // just inside the lower right corner of "OK"
      py = g.okBottom - 1;
    } else if (character == kEsc) {
      px = (g.cancelLeft + g.cancelRight) / 2;
      py = (g.cancelTop + g.cancelBottom) / 2;
    } else if (character != 0) {
      continue;           // other keys (arrows and function keys too) do not answer a question
    }
    if (strictlyInside(px, py, g.okLeft, g.okTop, g.okRight, g.okBottom)) {
      result = 1;
      break;
    }
    if (strictlyInside(px, py, g.cancelLeft, g.cancelTop, g.cancelRight, g.cancelBottom)) {
      result = 0;
      break;
    }
  }
  echo.answer = result;
  hidePointer();
  box.close();
  showPointer();
  return result;
}
