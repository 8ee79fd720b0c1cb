// Drawing the diagram: states with their source icons, processes with their
// lines and arrowheads, text labels, the whole drawing area or a part of it,
// the box each object draws in, and the document hooks through which
// deletions erase icons and close data windows.
#include <algorithm>
#include <cmath>

#include "document/document.h"
#include "notify/notify.h"
#include "platform/platform.h"
#include "ui/ui.h"
#include "ui/ui_editor_internal.h"

namespace {

// Paints the diagram from the records in gDoc and erases a single item by painting it again in
// colour 7, the background of the drawing area. The entry points check the index and hand a colour
// to shared painters, so drawing and erasing follow the same geometry. A full repaint clears the
// area, then lays down processes, states, labels and windows in that order. The hooks installed at
// the end let deletions in the document erase items and keep the data windows in step.
constexpr int kSourceIconOffset = 19;
constexpr double kArrowLength = 10.0;
constexpr double kArrowSpread = 0.26;       // radian either side of the line
constexpr double kFullTurn = 6.28318;

bool validState(int s) { return s >= 0 && s < gDoc.stateCount; }

// Where the screen may differ from a redraw of the whole area: objects drawn
// or erased one at a time (a new state is drawn over whatever lay there, a
// cut one painted over in the background colour) since the last redraw. A
// redraw of a band takes this part in too.
ScreenBox gUnsettled = kNoBox;

void unsettle(const ScreenBox& box) { gUnsettled = unionOf(gUnsettled, box); }

ScreenBox stateBoxOf(int i) { return stateBox(gDoc.states[i].x, gDoc.states[i].y); }

ScreenBox processBoxOf(int i) {
  const ProcessRecord& p = gDoc.processes[i];
  if (!validState(p.inlet) || !validState(p.exit)) return kNoBox;
  const StateRecord& a = gDoc.states[p.inlet];
  const StateRecord& b = gDoc.states[p.exit];
  return processBox(a.x, a.y, b.x, b.y);
}

ScreenBox labelBoxOf(int i) {
  const TextLabel& t = gDoc.texts[i];
  return t.text ? labelBox(t.x, t.y, t.text) : kNoBox;
}

void paintArrowHead(const StateRecord& a, const StateRecord& b, int colour);

void paintState(int i, int colour) {
  const StateRecord& s = gDoc.states[i];
  HiddenPointer hidden;
  // When erasing, the label must take the background colour too, or its strokes would stay behind
  // in 15.
  int label = colour == 7 ? 7 : 15;
  // The source icon ends in a small disc that has to land on the state. At scale 0.65 the infinite
  // source has radius 13 and reaches 6 further, and 13 + 6 = 19 is the offset subtracted here.
  if (s.kind == kInfiniteSource) drawInfiniteSourceIcon(s.x - kSourceIconOffset, s.y, kIconScale, colour, label);
  if (s.kind == kFiniteSource) drawFiniteSourceIcon(s.x - kSourceIconOffset, s.y, kIconScale, colour);
  drawStateIcon(s.x, s.y, kIconScale, colour, i);
}

void paintProcess(int i, int colour) {
  const ProcessRecord& p = gDoc.processes[i];
  if (p.type == kInfiniteSource || p.type == kFiniteSource) diagnostic("ERR 12");
  if (!validState(p.inlet) || !validState(p.exit)) return;
  const StateRecord& a = gDoc.states[p.inlet];
  const StateRecord& b = gDoc.states[p.exit];
  HiddenPointer hidden;
  grSetColor(colour);
  grLine(a.x, a.y, b.x, b.y);
  paintArrowHead(a, b, colour);
  drawProcessIcon(p.type, (a.x + b.x) / 2, (a.y + b.y) / 2, kIconScale, colour, colour == 7 ? 7 : 15, i);
}

}  // namespace

// ---------------------------------------------------------------------------
// Where each object draws
// ---------------------------------------------------------------------------
namespace {

// A state draws its disc (radius 3 at the diagram's scale), its number below
// and right of it, and a source its icon 19 pixels to the left (the
// Infinite Source's disc of radius 13 reaches 32 pixels left, the Finite
// Source's pipe 15 pixels up). Generous by a few pixels.
constexpr int kStateReach = 40;
// A process draws its line, the arrowhead at the exit (10 pixels back), its
// icon at the middle (13 pixels either side, the shaped ones' arcs a little
// more), the letter centred on it and the number at its lower right corner
// (to 22 pixels right). Generous by a few pixels.
constexpr int kProcessReach = 32;

}  // namespace

bool boxesMeet(const ScreenBox& a, const ScreenBox& b) {
  return !isEmpty(a) && !isEmpty(b) && a.l <= b.r && b.l <= a.r && a.t <= b.b && b.t <= a.b;
}

ScreenBox unionOf(const ScreenBox& a, const ScreenBox& b) {
  if (isEmpty(a)) return b;
  if (isEmpty(b)) return a;
  return {std::min(a.l, b.l), std::min(a.t, b.t), std::max(a.r, b.r), std::max(a.b, b.b)};
}

ScreenBox stateBox(int x, int y) { return {x - kStateReach, y - kStateReach, x + kStateReach, y + kStateReach}; }

ScreenBox processBox(int x1, int y1, int x2, int y2) {
  return {std::min(x1, x2) - kProcessReach, std::min(y1, y2) - kProcessReach, std::max(x1, x2) + kProcessReach,
          std::max(y1, y2) + kProcessReach};
}

ScreenBox labelBox(int x, int y, const char* text) {
  const int width = grTextWidth(text);
  if (width <= 0) return kNoBox;
  return {x, y, x + width - 1, y + grCharHeight() - 1};
}

ScreenBox clipBox() {
  ScreenBox box;
  grGetClip(box.l, box.t, box.r, box.b);
  return box;
}

ScreenBox takeUnsettled() {
  const ScreenBox box = gUnsettled;
  gUnsettled = kNoBox;
  return box;
}

// ---------------------------------------------------------------------------
// Objects one at a time
// ---------------------------------------------------------------------------
void drawState(int i) {
  if (!validState(i)) return;
  unsettle(stateBoxOf(i));
  paintState(i, 1);
}

void eraseStateIcon(int i) {
  if (!validState(i)) return;
  unsettle(stateBoxOf(i));
  paintState(i, 7);
}

void drawProcess(int i) {
  if (i < 0 || i >= gDoc.processCount) return;
  unsettle(processBoxOf(i));
  paintProcess(i, 1);
}

void eraseProcessIcon(int i) {
  if (i < 0 || i >= gDoc.processCount) return;
  unsettle(processBoxOf(i));
  paintProcess(i, 7);
}

void drawArrowHead(int inlet, int exit, int colour) {
  if (!validState(inlet) || !validState(exit)) return;
  const StateRecord& a = gDoc.states[inlet];
  const StateRecord& b = gDoc.states[exit];
  unsettle(processBox(a.x, a.y, b.x, b.y));
  paintArrowHead(a, b, colour);
}

namespace {

void paintArrowHead(const StateRecord& a, const StateRecord& b, int colour) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double length = std::sqrt(dx * dx + dy * dy);
  if (length <= 0.0) return;
  double theta = std::acos(dx / length);
  if (b.y > a.y) theta = kFullTurn - theta;
  int x1 = b.x - static_cast<int>(kArrowLength * std::cos(theta + kArrowSpread));
  int y1 = b.y + static_cast<int>(kArrowLength * std::sin(theta + kArrowSpread));
  int x2 = b.x - static_cast<int>(kArrowLength * std::cos(theta - kArrowSpread));
  int y2 = b.y + static_cast<int>(kArrowLength * std::sin(theta - kArrowSpread));
  HiddenPointer hidden;
  grSetColor(colour);
  grLine(x1, y1, b.x, b.y);
  grLine(b.x, b.y, x2, y2);
}

void paintTextLabel(int i, int colour) {
  HiddenPointer hidden;
  grSetColor(colour);
  grOutText(gDoc.texts[i].x, gDoc.texts[i].y, gDoc.texts[i].text);
}

}  // namespace

void drawTextLabel(int i, int colour) {
  if (i < 0 || i >= gDoc.textCount || !gDoc.texts[i].text) return;
  unsettle(labelBoxOf(i));
  paintTextLabel(i, colour);
}

// ---------------------------------------------------------------------------
// The diagram, the drawing area and its parts
// ---------------------------------------------------------------------------
// Only the objects whose box meets the clip rectangle are drawn: the others
// could not set a pixel.
void drawDiagram() {
  HiddenPointer hidden;
  const ScreenBox clip = clipBox();
  for (int i = 0; i < gDoc.processCount; ++i)
    if (boxesMeet(processBoxOf(i), clip)) paintProcess(i, 1);
  for (int i = 0; i < gDoc.stateCount; ++i)
    if (boxesMeet(stateBoxOf(i), clip)) paintState(i, 1);
  for (int i = 0; i < gDoc.textCount; ++i)
    if (gDoc.texts[i].text && boxesMeet(labelBoxOf(i), clip)) paintTextLabel(i, 0);
}

// The background and the diagram inside the box (the caller draws the data
// windows over them).
void paintDiagramPart(const ScreenBox& box) {
  if (isEmpty(box)) return;
  HiddenPointer hidden;
  ClipTo clip(box.l, box.t, box.r, box.b);
  fillRect(box.l, box.t, box.r, box.b, 7);
  drawDiagram();
}

void redrawDrawingArea() {
  const Layout& l = gLayout;
  HiddenPointer hidden;
  forgetTargetsIn(l.drawLeft, l.drawTop, l.drawRight, l.drawBottom);
  gUnsettled = kNoBox;
  paintDiagramPart({l.drawLeft, l.drawTop, l.drawRight, l.drawBottom});
  ClipTo clip(l.drawLeft, l.drawTop, l.drawRight, l.drawBottom);
  drawAllWindows();
}

// ---------------------------------------------------------------------------
// Document hooks
// ---------------------------------------------------------------------------
namespace {

// A deleted object's window goes away; windows of later objects follow the
// renumbering before the uncovered place is painted again.
void objectDeleted(int index, int kind) {
  WindowRecord closed[kMaxWindows];
  int closedCount = 0;
  // Runs from the top index down so that closing entry i does not disturb the entries still to be
  // visited.
  for (int i = gWindowCount - 1; i >= 0; --i) {
    if (gWindows[i].kind == kind && gWindows[i].index == index) {
      // The copy keeps the rectangle for the repaint after the window is closed.
      closed[closedCount++] = gWindows[i];
      closeWindow(i);
    }
  }
  // After state 3 is deleted, a window on state 5 must refer to state 4.
  for (int i = 0; i < gWindowCount; ++i)
    if (gWindows[i].kind == kind && gWindows[i].index > index) --gWindows[i].index;
  for (int k = 0; k < closedCount; ++k)
    eraseRectangle(closed[k].left, closed[k].top, closed[k].right, closed[k].bottom);
}

void stateDeleted(int s) { objectDeleted(s, 1); }
void processDeleted(int p) { objectDeleted(p, 0); }

void documentCleared() {
  resetWindowStack();
  if (gLayout.menuBarHeight > 0) showDocumentName("");
}

void eraseText(int t) { drawTextLabel(t, 7); }

}  // namespace

void installDocumentHooks() {
  gDocumentHooks.eraseState = eraseStateIcon;
  gDocumentHooks.eraseProcess = eraseProcessIcon;
  gDocumentHooks.eraseText = eraseText;
  gDocumentHooks.stateDeleted = stateDeleted;
  gDocumentHooks.processDeleted = processDeleted;
  gDocumentHooks.documentCleared = documentCleared;
}
