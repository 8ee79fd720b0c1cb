// The mouse driver (position, show/hide counter, 16x16 shapes) and the
// keyboard queue of (character, scan code) pairs.
#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "platform/platform_internal.h"

// ===========================================================================
// Pointer
// ===========================================================================
namespace {

struct PointerShape {
  uint16_t screenMask[16];
  uint16_t cursorMask[16];
  int hotX, hotY;
};

// The driver's own arrow, shown until the program sets a shape.
constexpr PointerShape kDefaultArrow = {
    {0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
     0x003F, 0x001F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC3F},
    {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
     0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000},
    0, 0};

struct Pointer {
  int x = 320, y = 240;
  int showCount = -1;  // visible when >= 0
  PointerShape shape = kDefaultArrow;
};
Pointer gPointer;

}  // namespace

bool mouseReset() {
  gPointer = Pointer{};
  gPointer.x = grWidth() / 2;
  gPointer.y = grHeight() / 2;
  kxplat::pictureChanged();
  return true;
}

void mouseShow() {
  const bool wasVisible = mouseVisible();
  if (gPointer.showCount < 1000) ++gPointer.showCount;
  if (wasVisible != mouseVisible()) kxplat::pictureChanged();
}

void mouseHide() {
  const bool wasVisible = mouseVisible();
  if (gPointer.showCount > -1000) --gPointer.showCount;
  if (wasVisible != mouseVisible()) kxplat::pictureChanged();
}

bool mouseVisible() { return gPointer.showCount >= 0; }

void mouseMoveTo(int x, int y) {
  x = std::clamp(x, 0, grWidth() - 1);
  y = std::clamp(y, 0, grHeight() - 1);
  if (x == gPointer.x && y == gPointer.y) return;
  gPointer.x = x;
  gPointer.y = y;
  if (mouseVisible()) kxplat::pictureChanged();
}

int mouseX() { return gPointer.x; }
int mouseY() { return gPointer.y; }

void mouseSetShape(const uint16_t screenMask[16], const uint16_t cursorMask[16], int hotX, int hotY) {
  std::memcpy(gPointer.shape.screenMask, screenMask, sizeof gPointer.shape.screenMask);
  std::memcpy(gPointer.shape.cursorMask, cursorMask, sizeof gPointer.shape.cursorMask);
  gPointer.shape.hotX = std::clamp(hotX, -16, 31);
  gPointer.shape.hotY = std::clamp(hotY, -16, 31);
  kxplat::pictureChanged();
}

// Like the driver in a 16-colour mode: the screen pixel is ANDed with the
// screen mask and XORed with the cursor mask, each bit acting on all four
// planes (so 0 and 15, or the pixel inverted).
void kxplat::composePicture(uint8_t* out) {
  const int w = gScreen.width, h = gScreen.height;
  std::memcpy(out, gScreen.pixels, static_cast<size_t>(w) * h);
  if (!mouseVisible()) return;
  const PointerShape& s = gPointer.shape;
  const int left = gPointer.x - s.hotX, top = gPointer.y - s.hotY;
  for (int r = 0; r < 16; ++r) {
    const int y = top + r;
    if (y < 0 || y >= h) continue;
    for (int c = 0; c < 16; ++c) {
      const int x = left + c;
      if (x < 0 || x >= w) continue;
      const uint16_t bit = static_cast<uint16_t>(0x8000 >> c);
      uint8_t& p = out[y * w + x];
      p = static_cast<uint8_t>(((s.screenMask[r] & bit) ? p : 0) ^ ((s.cursorMask[r] & bit) ? 15 : 0));
    }
  }
}

// ===========================================================================
// Keyboard and live input: one queue of events in the order they came
// ===========================================================================
namespace {

constexpr int kInputQueueSize = 1024;
constexpr int kMaxWaitingKeys = 64;  // the keyboard buffer: more keys are dropped, as the BIOS does

struct InputQueue {
  InputEvent events[kInputQueueSize];
  int head = 0, count = 0;
  int pendingScan = -1;  // the scan code that follows a 0 character
  bool live = false;     // pointer and button events are queued
  int buttons = 0;       // as the last queued pointer or button event left them
};
InputQueue gInput;

void pumpWindow() {
  if (!platformHeadless()) kxplat::presentPump();
}

void dropHead() {
  gInput.head = (gInput.head + 1) % kInputQueueSize;
  --gInput.count;
}

}  // namespace

bool keyWaiting() {
  pumpWindow();
  while (gInput.count > 0 && gInput.events[gInput.head].kind != InputKind::Key) dropHead();
  return gInput.count > 0 || gInput.pendingScan >= 0;
}

int keyRead() {
  if (gInput.pendingScan >= 0) {
    const int scan = gInput.pendingScan;
    gInput.pendingScan = -1;
    return scan;
  }
  if (!keyWaiting()) return -1;
  const InputEvent& e = gInput.events[gInput.head];
  const int c = e.character, scan = e.scan;
  dropHead();
  if (c == 0) gInput.pendingScan = scan;
  return c;
}

void keyPush(int character, int scanCode) {
  InputEvent e{};
  e.kind = InputKind::Key;
  e.character = character & 0xFF;
  e.scan = scanCode & 0xFF;
  e.ms = inputClockMs();
  inputPush(e);
}

void inputLive(bool on) {
  gInput.live = on;
  if (!on) gInput.buttons = 0;
  kxplat::presentOwnPointer(on);
}

bool kxplat::inputIsLive() { return gInput.live; }

void inputPush(const InputEvent& event) {
  if (event.kind == InputKind::Pointer || event.kind == InputKind::Button) {
    if (!gInput.live) return;
    gInput.buttons = event.buttons;
  }
  int keys = 0, lastKey = -1;
  for (int i = 0; i < gInput.count; ++i) {
    const int at = (gInput.head + i) % kInputQueueSize;
    if (gInput.events[at].kind != InputKind::Key) continue;
    ++keys;
    lastKey = at;
  }
  const bool full = gInput.count == kInputQueueSize || (event.kind == InputKind::Key && keys >= kMaxWaitingKeys);
  if (full) {
    // a full buffer drops the key, as the BIOS does, but never an Esc: it takes the newest key's place
    if (event.kind == InputKind::Key && event.character == pckey::kEsc && lastKey >= 0) gInput.events[lastKey] = event;
    return;
  }
  const int tail = (gInput.head + gInput.count) % kInputQueueSize;
  gInput.events[tail] = event;
  ++gInput.count;
}

bool inputPeek(InputEvent& event) {
  pumpWindow();
  if (gInput.count == 0) return false;
  event = gInput.events[gInput.head];
  return true;
}

bool inputNext(InputEvent& event) {
  if (!inputPeek(event)) return false;
  dropHead();
  return true;
}

void inputFlush() {
  pumpWindow();
  gInput.head = gInput.count = 0;
  gInput.pendingScan = -1;
}

int mouseButtons() {
  if (gInput.live) {
    pumpWindow();
    return gInput.buttons;
  }
  return platformHeadless() ? 0 : kxplat::presentButtons();
}

// ===========================================================================
// Scan codes
// ===========================================================================
namespace {

// Scan codes of the printable keys of a US keyboard, by unshifted and
// shifted character; the index in each row is the scan code minus `first`.
struct ScanRow {
  int first;
  const char* plain;
  const char* shifted;
};
constexpr ScanRow kScanRows[] = {
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {57, " ", " "},
};

}  // namespace

int kxplat::scanCodeOf(int c) {
  for (const ScanRow& row : kScanRows)
    for (const char* set : {row.plain, row.shifted})
      if (const char* at = std::strchr(set, c); at != nullptr && c != 0)
        return row.first + static_cast<int>(at - set);
  return 0;
}
