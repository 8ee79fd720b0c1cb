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

int mouseButtons() { return platformHeadless() ? 0 : kxplat::sdlButtons(); }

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
// Keyboard
// ===========================================================================
namespace {

constexpr int kKeyQueueSize = 64;

struct KeyQueue {
  int chars[kKeyQueueSize];
  int scans[kKeyQueueSize];
  int head = 0, count = 0;
  int pendingScan = -1;  // the scan code that follows a 0 character
};
KeyQueue gKeys;

}  // namespace

bool keyWaiting() {
  if (!platformHeadless()) kxplat::sdlPump();
  return gKeys.count > 0 || gKeys.pendingScan >= 0;
}

int keyRead() {
  if (gKeys.pendingScan >= 0) {
    const int scan = gKeys.pendingScan;
    gKeys.pendingScan = -1;
    return scan;
  }
  if (!platformHeadless()) kxplat::sdlPump();
  if (gKeys.count == 0) return -1;
  const int c = gKeys.chars[gKeys.head], scan = gKeys.scans[gKeys.head];
  gKeys.head = (gKeys.head + 1) % kKeyQueueSize;
  --gKeys.count;
  if (c == 0) gKeys.pendingScan = scan;
  return c;
}

void keyPush(int character, int scanCode) {
  if (gKeys.count == kKeyQueueSize) return;  // a full buffer drops the key, as the BIOS does
  const int tail = (gKeys.head + gKeys.count) % kKeyQueueSize;
  gKeys.chars[tail] = character & 0xFF;
  gKeys.scans[tail] = scanCode & 0xFF;
  ++gKeys.count;
}
