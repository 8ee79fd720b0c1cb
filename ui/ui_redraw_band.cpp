// Redrawing only what an edit changed: the diagram's look, object by object,
// before and after, and the band of rows of the drawing area between the
// top and the bottom of every difference.
//
// The rest of the area keeps its pixels, which are those a whole redraw
// would give: an object that looks the same at the same place in the
// drawing order draws the same pixels, the windows are drawn over all of it
// anyway, and what was drawn one object at a time (a state placed over a
// label, an icon erased) since the last redraw is taken in as changed.
#include <algorithm>
#include <cstring>

#include "document/document.h"
#include "platform/platform.h"
#include "ui/ui.h"
#include "ui/ui_editor_internal.h"

namespace {

bool sameDrawn(const DiagramLook::Drawn& a, const DiagramLook::Drawn& b) {
  if (a.shown != b.shown) return false;
  return a.shown == 0 || (a.kind == b.kind && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2);
}

bool sameGlobals(const DiagramLook& a, const DiagramLook& b) {
  return a.showNumbers == b.showNumbers && a.charWidth == b.charWidth && a.charHeight == b.charHeight &&
         a.screenScale == b.screenScale;
}

bool sameWindows(const DiagramLook& a, const DiagramLook& b) {
  if (a.windowCount != b.windowCount) return false;
  for (int i = 0; i < a.windowCount; ++i) {
    const WindowRecord& u = a.windows[i];
    const WindowRecord& v = b.windows[i];
    if (u.left != v.left || u.right != v.right || u.top != v.top || u.bottom != v.bottom || u.kind != v.kind ||
        u.index != v.index)
      return false;
  }
  return true;
}

bool sameLines(const WindowLines& a, const WindowLines& b) {
  if (a.shown != b.shown || a.count != b.count) return false;
  for (int k = 0; k < a.count; ++k)
    if (a.var[k] != b.var[k] || !(a.value[k] == b.value[k]) || a.status[k] != b.status[k]) return false;
  return true;
}

ScreenBox windowBox(const WindowRecord& w) {
  return {std::min(w.left, w.right), std::min(w.top, w.bottom), std::max(w.left, w.right), std::max(w.top, w.bottom)};
}

// Where an object of the look draws (nothing when it draws nothing).
ScreenBox stateBoxIn(const DiagramLook& look, int i) {
  const DiagramLook::Drawn& d = look.states[i];
  return d.shown ? stateBox(d.x1, d.y1) : kNoBox;
}
ScreenBox processBoxIn(const DiagramLook& look, int i) {
  const DiagramLook::Drawn& d = look.processes[i];
  return d.shown ? processBox(d.x1, d.y1, d.x2, d.y2) : kNoBox;
}
ScreenBox labelBoxIn(const DiagramLook& look, int i) {
  const DiagramLook::Drawn& d = look.labels[i];
  return d.shown ? labelBox(d.x1, d.y1, look.labelText[i]) : kNoBox;
}

// Every place where the two looks differ; the whole area when what every
// object depends on (numbers shown, the font, the screen's scale) differs.
ScreenBox differences(const DiagramLook& a, const DiagramLook& b, const ScreenBox& area) {
  if (!sameGlobals(a, b)) return area;
  ScreenBox changed = kNoBox;
  for (int i = 0; i < kMaxStates; ++i)
    if (!sameDrawn(a.states[i], b.states[i]))
      changed = unionOf(changed, unionOf(stateBoxIn(a, i), stateBoxIn(b, i)));
  for (int i = 0; i < kMaxProcesses; ++i)
    if (!sameDrawn(a.processes[i], b.processes[i]))
      changed = unionOf(changed, unionOf(processBoxIn(a, i), processBoxIn(b, i)));
  for (int i = 0; i < kMaxTexts; ++i) {
    const bool same = sameDrawn(a.labels[i], b.labels[i]) &&
                      (a.labels[i].shown == 0 || std::strcmp(a.labelText[i], b.labelText[i]) == 0);
    if (!same) changed = unionOf(changed, unionOf(labelBoxIn(a, i), labelBoxIn(b, i)));
  }
  if (!sameWindows(a, b)) {
    for (int i = 0; i < a.windowCount; ++i) changed = unionOf(changed, windowBox(a.windows[i]));
    for (int i = 0; i < b.windowCount; ++i) changed = unionOf(changed, windowBox(b.windows[i]));
  }
  return changed;
}

}  // namespace

void takeDiagramLook(DiagramLook& look) {
  std::memset(&look, 0, sizeof look);
  look.showNumbers = showNumbers;
  look.charWidth = static_cast<int16_t>(grCharWidth());
  look.charHeight = static_cast<int16_t>(grCharHeight());
  look.screenScale = gDoc.screenScale;
  for (int i = 0; i < gDoc.stateCount && i < kMaxStates; ++i) {
    const StateRecord& s = gDoc.states[i];
    look.states[i] = {1, s.kind, s.x, s.y, 0, 0};
  }
  for (int i = 0; i < gDoc.processCount && i < kMaxProcesses; ++i) {
    const ProcessRecord& p = gDoc.processes[i];
    const bool ends = p.inlet >= 0 && p.inlet < gDoc.stateCount && p.exit >= 0 && p.exit < gDoc.stateCount;
    if (!ends) continue;  // such a process draws nothing
    const StateRecord& a = gDoc.states[p.inlet];
    const StateRecord& b = gDoc.states[p.exit];
    look.processes[i] = {1, p.type, a.x, a.y, b.x, b.y};
  }
  for (int i = 0; i < gDoc.textCount && i < kMaxTexts; ++i) {
    const TextLabel& t = gDoc.texts[i];
    if (!t.text) continue;
    look.labels[i] = {1, 0, t.x, t.y, 0, 0};
    std::strncpy(look.labelText[i], t.text, kTextBufferSize - 1);
  }
  look.windowCount = gWindowCount;
  for (int i = 0; i < gWindowCount && i < kMaxWindows; ++i) {
    look.windows[i] = gWindows[i];
    windowLines(i, look.windowShows[i]);
  }
}

void redrawChangedBand(const DiagramLook& before) {
  const Layout& l = gLayout;
  const ScreenBox area = {l.drawLeft, l.drawTop, l.drawRight, l.drawBottom};
  DiagramLook now;
  takeDiagramLook(now);
  const ScreenBox changed = unionOf(differences(before, now, area), takeUnsettled());
  HiddenPointer hidden;
  forgetTargetsIn(area.l, area.t, area.r, area.b);  // as a whole redraw does
  // the band: every row of the area from the top to the bottom of the changes
  const ScreenBox band =
      isEmpty(changed) ? kNoBox : ScreenBox{area.l, std::max(changed.t, area.t), area.r, std::min(changed.b, area.b)};
  paintDiagramPart(band);
  // The windows again from the lowest one the band painted over or whose
  // lines changed (all of them when the windows themselves changed) up to
  // the top one, since those above lie over it.
  int first = 0;
  if (sameWindows(before, now)) {
    first = now.windowCount;
    for (int i = now.windowCount - 1; i >= 0; --i)
      if (boxesMeet(windowBox(now.windows[i]), band) || !sameLines(before.windowShows[i], now.windowShows[i])) first = i;
  }
  ClipTo clip(area.l, area.t, area.r, area.b);
  for (int i = first; i < now.windowCount; ++i) drawWindow(i);
}
