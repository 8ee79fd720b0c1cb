// Drawing the diagram: states with their source icons, processes with their
// lines and arrowheads, text labels, the whole drawing area, and the document
// hooks through which deletions erase icons and close data windows.
#include <cmath>

#include "document/document.h"
#include "notify/notify.h"
#include "platform/platform.h"
#include "ui/ui.h"
#include "ui/ui_editor_internal.h"

namespace {

constexpr int kSourceIconOffset = 19;
constexpr double kArrowLength = 10.0;
constexpr double kArrowSpread = 0.26;       // radian either side of the line
constexpr double kFullTurn = 6.28318;

bool validState(int s) { return s >= 0 && s < gDoc.stateCount; }

void paintState(int i, int colour) {
  const StateRecord& s = gDoc.states[i];
  HiddenPointer hidden;
  int label = colour == 7 ? 7 : 15;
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
  drawArrowHead(p.inlet, p.exit, colour);
  drawProcessIcon(p.type, (a.x + b.x) / 2, (a.y + b.y) / 2, kIconScale, colour, colour == 7 ? 7 : 15, i);
}

}  // namespace

void drawState(int i) {
  if (validState(i)) paintState(i, 1);
}

void eraseStateIcon(int i) {
  if (validState(i)) paintState(i, 7);
}

void drawProcess(int i) {
  if (i >= 0 && i < gDoc.processCount) paintProcess(i, 1);
}

void eraseProcessIcon(int i) {
  if (i >= 0 && i < gDoc.processCount) paintProcess(i, 7);
}

void drawArrowHead(int inlet, int exit, int colour) {
  if (!validState(inlet) || !validState(exit)) return;
  const StateRecord& a = gDoc.states[inlet];
  const StateRecord& b = gDoc.states[exit];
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

void drawTextLabel(int i, int colour) {
  if (i < 0 || i >= gDoc.textCount || !gDoc.texts[i].text) return;
  HiddenPointer hidden;
  grSetColor(colour);
  grOutText(gDoc.texts[i].x, gDoc.texts[i].y, gDoc.texts[i].text);
}

void drawDiagram() {
  HiddenPointer hidden;
  for (int i = 0; i < gDoc.processCount; ++i) drawProcess(i);
  for (int i = 0; i < gDoc.stateCount; ++i) drawState(i);
  for (int i = 0; i < gDoc.textCount; ++i) drawTextLabel(i, 0);
}

void redrawDrawingArea() {
  const Layout& l = gLayout;
  HiddenPointer hidden;
  ClipTo clip(l.drawLeft, l.drawTop, l.drawRight, l.drawBottom);
  forgetTargetsIn(l.drawLeft, l.drawTop, l.drawRight, l.drawBottom);
  fillRect(l.drawLeft, l.drawTop, l.drawRight, l.drawBottom, 7);
  drawDiagram();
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
  for (int i = gWindowCount - 1; i >= 0; --i) {
    if (gWindows[i].kind == kind && gWindows[i].index == index) {
      closed[closedCount++] = gWindows[i];
      closeWindow(i);
    }
  }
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
