// The stack of data windows floating over the diagram: opening,
// closing, raising, drawing, erasing and dragging.
#include <algorithm>

#include "notify/notify.h"
#include "platform/platform.h"
#include "ui/ui.h"
#include "ui/ui_editor_internal.h"

// The open windows form a packed array in painting order with the topmost last, so drawing walks
// it upwards and hit testing walks it downwards. Opening, closing and raising change only the
// records and paint nothing; callers draw and erase separately. Erasing reads the window's record
// for its rectangle, so it has to come before that record is closed or moved. A drag combines
// these steps: it raises the window, moves an outline, erases at the old place, stores the new
// record and draws.
WindowRecord gWindows[kMaxWindows];
int16_t gWindowCount = 0;

void resetWindowStack() { gWindowCount = 0; }

// Returns 1 when the window went on top of the stack, 0 when the stack is full. The edges come as
// left, right, top, bottom, not in the order repaintRectangle takes them.
int openWindow(int left, int right, int top, int bottom, int kind, int index) {
  if (gWindowCount >= kMaxWindows) {
    MessageBox("Too many windows already open.", 1);
    return 0;
  }
  gWindows[gWindowCount++] = {static_cast<int16_t>(left), static_cast<int16_t>(right),
                              static_cast<int16_t>(top), static_cast<int16_t>(bottom),
                              static_cast<int16_t>(kind), static_cast<int16_t>(index)};
  return 1;
}

// Windows above i slide down one place, so an index kept from before may name another window: with
// four open, closing 1 turns 2 and 3 into 1 and 2.
void closeWindow(int i) {
  if (i < 0 || i >= gWindowCount) {
    diagnostic("ERR WIN1");
    return;
  }
  for (int k = i; k + 1 < gWindowCount; ++k) gWindows[k] = gWindows[k + 1];
  --gWindowCount;
}

// Callers must go on with the returned index, since the old one now names another window unless i
// was already on top.
int raiseWindow(int i) {
  if (i < 0 || i >= gWindowCount) return i;
  WindowRecord taken = gWindows[i];
  for (int k = i; k + 1 < gWindowCount; ++k) gWindows[k] = gWindows[k + 1];
  gWindows[gWindowCount - 1] = taken;
  return gWindowCount - 1;
}

int findWindow(int index, int kind) {
  for (int i = 0; i < gWindowCount; ++i)
    if (gWindows[i].index == index && gWindows[i].kind == kind) return i;
  return -1;
}

int windowAt(int x, int y) {
  for (int i = gWindowCount - 1; i >= 0; --i) {
    const WindowRecord& w = gWindows[i];
    if (w.left <= x && x <= w.right && w.top <= y && y <= w.bottom) return i;
  }
  return -1;
}

void drawWindow(int i) {
  if (i < 0 || i >= gWindowCount) return;
  HiddenPointer hidden;
  const WindowRecord& w = gWindows[i];
  drawRaisedBox(w.left, w.right, w.top, w.bottom);
  drawWindowContents(i);
}

void drawAllWindows() {
  for (int i = 0; i < gWindowCount; ++i) drawWindow(i);
}

namespace {

// Paints the rectangle again from what lies under it: the screen furniture
// where it leaves the drawing area, the diagram and every window but `skip`.
void repaintRectangle(int left, int top, int right, int bottom, int skip) {
  const Layout& l = gLayout;
  HiddenPointer hidden;
  forgetTargetsIn(left, top, right, bottom);
  if (left < l.drawLeft || top < l.drawTop || right > l.drawRight || bottom > l.drawBottom) {
    ClipTo clip(left, top, right, bottom);
    fillRect(left, top, right, bottom, 7);
    drawMenuBar();
    drawPalette();
    drawPaletteEntry(currentTool, 12);
    drawStatusBoxes();
    drawScrollBars();
  }
  int cl = std::max(left, l.drawLeft), ct = std::max(top, l.drawTop);
  int cr = std::min(right, l.drawRight), cb = std::min(bottom, l.drawBottom);
  if (cl > cr || ct > cb) return;
  paintDiagramPart({cl, ct, cr, cb});
  ClipTo clip(cl, ct, cr, cb);
  for (int k = 0; k < gWindowCount; ++k)
    if (k != skip) drawWindow(k);
}

// Dotted outline: 20 dots per edge, each the colour under it exclusive-or 7,
// so that drawing it a second time removes it.
void xorFrame(const WindowRecord& w) {
  HiddenPointer hidden;
  auto dot = [](int x, int y) { grPutPixel(x, y, grGetPixel(x, y) ^ 7); };
  int width = w.right - w.left, height = w.bottom - w.top;
  for (int k = 0; k < 20; ++k) {
    int dx = static_cast<int>(k * 0.05 * width);
    int dy = static_cast<int>(k * 0.05 * height);
    dot(w.left + dx, w.top);
    dot(w.left + dx, w.bottom);
    dot(w.left, w.top + dy);
    dot(w.right, w.top + dy);
  }
}

// The rectangle moved by (dx, dy) and then pushed back inside the drawing area.
WindowRecord movedInside(const WindowRecord& w, int dx, int dy) {
  const Layout& l = gLayout;
  int width = w.right - w.left, height = w.bottom - w.top;
  int left = w.left + dx, top = w.top + dy;
  // The left limit is applied last, so a window wider than the area lines up with its left edge.
  // With an area of 100 to 500 and a width of 200, a left edge of 350 becomes 300.
  left = std::min(left, l.drawRight - width);
  left = std::max(left, l.drawLeft);
  top = std::min(top, l.drawBottom - height);
  top = std::max(top, l.drawTop);
  WindowRecord moved = w;
  moved.left = static_cast<int16_t>(left);
  moved.right = static_cast<int16_t>(left + width);
  moved.top = static_cast<int16_t>(top);
  moved.bottom = static_cast<int16_t>(top + height);
  return moved;
}

}  // namespace

void eraseWindow(int i) {
  if (i < 0 || i >= gWindowCount) return;
  const WindowRecord& w = gWindows[i];
  repaintRectangle(w.left, w.top, w.right, w.bottom, i);
}

void eraseRectangle(int left, int top, int right, int bottom) {
  repaintRectangle(left, top, right, bottom, -1);
}

void dragWindow(int i, int fromX, int fromY) {
  if (i < 0 || i >= gWindowCount) return;
  FollowHeldButton follow;
  i = raiseWindow(i);
  const WindowRecord start = gWindows[i];
  // from the press point when the caller knows it (the live drag), so the
  // window moves as far as the pointer
  const int startX = fromX >= 0 ? fromX : mouseX(), startY = fromX >= 0 ? fromY : mouseY();
  WindowRecord frame = start;
  xorFrame(frame);
  for (;;) {
    int16_t x = 0, y = 0, buttons = 0, key = 0;
    int kind = readEvent(x, y, buttons, key);
    if (kind == -2) break;
    if (kind == 0) continue;
    if (!(buttons & 1)) break;
    WindowRecord moved = movedInside(start, x - startX, y - startY);
    if (moved.left != frame.left || moved.top != frame.top) {
      xorFrame(frame);
      frame = moved;
      xorFrame(frame);
    }
  }
  xorFrame(frame);
  eraseWindow(i);
  gWindows[i] = frame;
  drawWindow(i);
}
