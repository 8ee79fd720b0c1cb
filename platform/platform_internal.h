// Shared state of the platform files: the framebuffer, the pointer picture,
// the change counters that let present() and the screenshots skip work, and
// the window presenter's entry points.
#pragma once

#include <cstdint>

namespace kxplat {

constexpr int kMaxWidth = 640;
constexpr int kMaxHeight = 480;

struct Screen {
  int width = kMaxWidth;
  int height = kMaxHeight;
  uint8_t pixels[kMaxWidth * kMaxHeight] = {};
};
extern Screen gScreen;

// Counts every change of the framebuffer or of the pointer's look; equal
// values mean an identical picture.
extern uint64_t gPictureVersion;
inline void pictureChanged() { ++gPictureVersion; }

// Eight bits (the leftmost pixel in the top bit) spread to eight bytes of 0
// or 1, the leftmost pixel at the lowest address: plane bytes of screen
// images and glyph rows become pixels eight at a time.
struct SpreadBits {
  uint64_t of[256];
  constexpr SpreadBits() : of() {
    for (int bits = 0; bits < 256; ++bits)
      for (int k = 0; k < 8; ++k)
        if (bits & (0x80 >> k)) of[bits] |= uint64_t{1} << (8 * k);
  }
};
inline constexpr SpreadBits kSpreadBits;

// One drawing operation from another platform file (text output): pixels
// go through the clip rectangle, and the operation's status becomes 2 when
// any was cut.
void opBegin();
void opPlot(long long x, long long y, int color);
bool opInsideClip(long long l, long long t, long long r, long long b);  // the box lies inside the clip rectangle
bool opOutsideClip(long long l, long long t, long long r, long long b);  // the box lies wholly outside it
void opClipped();                                   // the operation left something out
void opEnd();

// The picture as shown: framebuffer plus the pointer when visible.
// out holds gScreen.width * gScreen.height colour indexes.
void composePicture(uint8_t* out);

// PNG of an indexed picture (standard palette) or of 0xRRGGBB pixels.
bool writeIndexedPng(const char* path, const uint8_t* pixels, int width, int height);
bool writeRgbPng(const char* path, const uint32_t* pixels, int width, int height);

// The one line that says the program runs headless, and why (later calls
// say nothing).
void noteHeadless(const char* why);

// The mode was left for text: the presenter hides its window.
void presenterTextMode();
bool inTextMode();

// PC scan code of a printable ASCII character on a US keyboard (0 for others).
int scanCodeOf(int character);

// Give the processor away for up to `seconds` (a thread sleep natively, a
// return to the browser's event loop in the page).
void idle(double seconds);

// The window presenter: an SDL window (the module kxwindow.so, loaded by
// platform_module.cpp when a window opens) or, in the browser, the page's
// canvas (platform_web.cpp).
bool presentOpen();                                     // video subsystem; false when no display opens
void presentClose();                                    // everything SDL, the window included
void presentCloseWindow();                              // text mode: the window goes, SDL stays
void presentShow(const uint8_t* picture, int width, int height);  // upload, scale and present
void presentPump();                                     // window events: keys, buttons, close
bool presentCloseRequested();                           // the close button was pressed since the window opened
int presentButtons();                                   // live button bits
bool presentReadBack(const uint8_t* picture, int width, int height, const char* path);
void presentTone(double hz, int microseconds);
void presentWait(int ms);                               // sleep until a window event arrives or ms pass
void presentOwnPointer(bool on);                        // live input: the system cursor hides over the picture
void presentTitle(const char* title);                   // the title bar (kept for a window opened later)
void presentScale(double scale);                           // window scale when it opens (0: the largest that fits)
bool inputIsLive();                                 // pointer and button events are queued (platform_input.cpp)

}  // namespace kxplat
