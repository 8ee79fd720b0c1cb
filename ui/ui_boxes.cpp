// Raised boxes, inset frames, labelled buttons, and boxes that keep the
// screen image under them.
#include <cstring>
#include <new>

#include "document/document.h"
#include "platform/platform.h"
#include "ui/ui.h"

// Draws the boxes and buttons of the user interface and can take a box off the screen again.
// openSavedBox stores the image of the area and then draws a raised box on it; the SavedBox it
// returns goes to closeSavedBox, which puts the image back, or to discardSavedBox, which just
// frees it. Painting is done with the pointer hidden. A raised box first drops the targets noted
// under it, and a button notes its own label and area as a new target.
struct SavedBox {
  int left, top;        // where the image goes back
  uint8_t* image;       // grGetImage layout
};

namespace {

constexpr int kBoxFill = 15;
constexpr int kBoxInnerLine = 7;
constexpr int kBoxEdge = 8;
constexpr int kSavedMargin = 2;   // the image reaches this far beyond the box

int clampTo(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

}  // namespace


void drawRaisedBox(int left, int right, int top, int bottom) {
  forgetTargetsIn(left, top, right, bottom);
  if (gObservers.box) gObservers.box(left, top, right, bottom);
  hidePointer();
  grSetFillStyle(1, kBoxFill);
  grBar(left, top, right, bottom);
  grSetColor(kBoxEdge);
  grRectangle(left, top, right, bottom);
  grSetColor(kBoxInnerLine);
  grRectangle(left + 1, top + 1, right - 1, bottom - 1);
  showPointer();
}

void drawInsetFrame(int left, int top, int right, int bottom, int colour1, int colour2) {
  hidePointer();
  grSetColor(colour1);
  grRectangle(left + 1, top + 1, right - 1, bottom - 1);
  grSetColor(colour2);
  grRectangle(left + 2, top + 2, right - 2, bottom - 2);
  showPointer();
}

void drawButton(int left, int top, int right, int bottom, int innerColour, const char* text, int textColour) {
  hidePointer();
  grSetColor(kBoxEdge);
  grRectangle(left, top, right, bottom);
  grSetColor(innerColour);
  grRectangle(left + 1, top + 1, right - 1, bottom - 1);
  const char* label = text ? text : "";
  const int length = static_cast<int>(std::strlen(label));
  grSetColor(textColour);
  // Centres the label: with left 100, right 140, a character width of 8 and "OK", x is 120 - 8 =
  // 112.
  grOutText((left + right) / 2 - length * grCharWidth() / 2, (top + bottom - grCharHeight()) / 2, label);
  showPointer();
  noteTarget(label, left, top, right, bottom);
}

// Null means that nothing was drawn: the area was empty, the image too large or memory short.
// Otherwise the caller owns the box.
SavedBox* openSavedBox(int left, int right, int top, int bottom) {
  const int maxX = screenWidth - 1;
  const int maxY = screenHeight - 1;
  // A box at left 1 would need its image from -1, so it starts at 0. The clamped corner is what
  // SavedBox keeps, because the image must return to where it was read.
  const int l = clampTo(left - kSavedMargin, 0, maxX);
  const int t = clampTo(top - kSavedMargin, 0, maxY);
  const int r = clampTo(right + kSavedMargin, 0, maxX);
  const int b = clampTo(bottom + kSavedMargin, 0, maxY);
  if (r < l || b < t) return nullptr;
  const long size = grImageSize(l, t, r, b);
  if (size <= 0 || size > kMaxSavedImage) return nullptr;
  SavedBox* box = new (std::nothrow) SavedBox{l, t, nullptr};
  if (!box) return nullptr;
  box->image = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
  if (!box->image) {
    delete box;
    return nullptr;
  }
  hidePointer();
  grGetImage(l, t, r, b, box->image);
  showPointer();
  noteBoxOpened(l, t, r, b);
  drawRaisedBox(left, right, top, bottom);
  return box;
}

void closeSavedBox(SavedBox* box) {
  if (!box) return;
  hidePointer();
  grPutImage(box->left, box->top, box->image);
  showPointer();
  discardSavedBox(box);
}

void discardSavedBox(SavedBox* box) {
  if (!box) return;
  noteBoxClosed();
  delete[] box->image;
  delete box;
}
