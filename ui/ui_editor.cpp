// The diagram editor: what a click in the drawing area does with the selected
// tool — placing sources, drawing processes under the connection rules,
// picking objects — and the hit tests of states, processes and labels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "calc/calc.h"
#include "document/document.h"
#include "engine/engine.h"
#include "platform/platform.h"
#include "thermo/thermo.h"
#include "ui/ui.h"
#include "ui/ui_editor_internal.h"

namespace {

// Margins that keep a placed state's icon inside the drawing area.
constexpr int kMarginLeft = 14, kMarginTop = 14, kMarginRight = 28, kMarginBottom = 14;
// A source state sits this far right of the click, and ui_editor_draw.cpp draws the source icon
// the same 19 pixels to its left, so the icon lands where the user clicked. Change both together.
constexpr int kSourceOffset = 19;          // trunc(0.65 * (20 + 10))
constexpr int32_t kMinProcessLength2 = 900;  // 30 pixels, squared
// Always returns 0, the failure value of the functions here that add things, so that they can show
// the message, record the code and leave in one statement.
int refuse(const Refusal& r) {
  MessageBox(r.text, 1);
  recordError(r.code);
  return 0;
}

// The fraction is cut off, so 20.9 pixels counts as 20. The squares are summed in 64 bits, and a
// distance too big for the result is held at INT32_MAX.
int32_t distanceTo(int x, int y, int ox, int oy) {
  int64_t dx = x - ox, dy = y - oy;
  double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
  return d >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(d);
}

// Nearest of n positions: the first with the smallest distance.
template <typename PositionOf>
int nearest(int n, int x, int y, int32_t& distance, PositionOf position) {
  distance = kNoDistance;
  int best = -1;
  for (int i = 0; i < n; ++i) {
    int ox, oy;
    position(i, ox, oy);
    int32_t d = distanceTo(x, y, ox, oy);
    if (d < distance) {
      distance = d;
      best = i;
    }
  }
  // Even when -1 is returned, distance keeps the smallest value found; only an empty list leaves
  // it at kNoDistance. Callers must test the index, not the distance.
  return distance <= kHitRadius ? best : -1;
}

// ---------------------------------------------------------------------------
// Rubber band
// ---------------------------------------------------------------------------
constexpr int kBandDots = 50;
// The first count entries hold the dots now on the screen and the colour each one covered.
struct RubberBand {
  int16_t x[kBandDots], y[kBandDots];
  uint8_t under[kBandDots];
  int count;
};
RubberBand band;

void removeBand() {
  HiddenPointer hidden;
  // Restored last to first because dots can share a pixel. With the pointer at x = 100 and the
  // inlet at 110, dots 0 to 4 all fall on 100; dots 1 to 4 saved the band's own colour 12, and
  // only dot 0 holds the real background.
  for (int k = band.count - 1; k >= 0; --k) grPutPixel(band.x[k], band.y[k], band.under[k]);
  band.count = 0;
}

// 50 dots from the pointer (px, py) toward the inlet (sx, sy).
void drawBand(int px, int py, int sx, int sy) {
  removeBand();
  // The slope below divides by sx - px, so a pointer exactly above or below the inlet gets no
  // band.
  if (px == sx) return;
  HiddenPointer hidden;
  for (int k = 0; k < kBandDots; ++k) {
    // Each dot goes 2% further. From (100, 50) toward (200, 150), k = 25 gives x = 150 and y = 50
    // + 50 * 100 / 100 = 100. The last dot, k = 49, stops just short of the inlet.
    int x = px + static_cast<int>(k * 0.02 * (sx - px));
    int y = py + static_cast<int>(static_cast<int64_t>(x - px) * (sy - py) / (sx - px));
    band.x[k] = static_cast<int16_t>(x);
    band.y[k] = static_cast<int16_t>(y);
    band.under[k] = static_cast<uint8_t>(grGetPixel(x, y));
    grPutPixel(x, y, 12);
    band.count = k + 1;
  }
}

// Reads events until a press; false when the input ended first.
bool rubberBandTo(int sx, int sy, int& ex, int& ey) {
  for (;;) {
    int16_t x = 0, y = 0, buttons = 0, key = 0;
    int kind = readEvent(x, y, buttons, key);
    if (kind == -2) {
      removeBand();
      return false;
    }
    // For a key event, buttons carries the character code, so an odd code such as 'a' (97) would
    // otherwise pass for a press.
    if (kind == 0) continue;
    if (buttons & 1) {
      removeBand();
      ex = x;
      ey = y;
      return true;
    }
    drawBand(x, y, sx, sy);
  }
}

// After a process was added: calculate when asked to and refresh windows of its states.
void autoCalculateAfterAdd(int p) {
  // The redraw is needed only if a data window of the inlet or exit state is open; kind 1 means a
  // state's window.
  if (!autoCalculate) return;
  calculateAll();
  const ProcessRecord& r = gDoc.processes[p];
  if (findWindow(r.inlet, 1) >= 0 || findWindow(r.exit, 1) >= 0) drawAllWindows();
}

}  // namespace

void clampIntoDrawingArea(int& x, int& y) {
  const Layout& l = gLayout;
  if (x < l.drawLeft + kMarginLeft) x = l.drawLeft + kMarginLeft;
  if (x > l.drawRight - kMarginRight) x = l.drawRight - kMarginRight;
  if (y < l.drawTop + kMarginTop) y = l.drawTop + kMarginTop;
  if (y > l.drawBottom - kMarginBottom) y = l.drawBottom - kMarginBottom;
}

// An empty label still reserves one cell. A label wider than the area starts at its left edge,
// because the left limit is applied last.
void clampLabelIntoDrawingArea(int& x, int& y, int length) {
  const Layout& l = gLayout;
  const int width = std::max(length, 1) * cw();
  x = std::max(l.drawLeft + 1, std::min(x, l.drawRight - width));
  y = std::max(l.drawTop + 1, std::min(y, l.drawBottom - ch()));
}

void resetEditorState() {
  // Forgets the dots without putting back the pixels they covered.
  band.count = 0;
  forgetThumbs();
}

// ---------------------------------------------------------------------------
// Hit tests
// ---------------------------------------------------------------------------
int findStateNear(int x, int y, int32_t& distance) {
  return nearest(gDoc.stateCount, x, y, distance, [](int i, int& ox, int& oy) {
    ox = gDoc.states[i].x;
    oy = gDoc.states[i].y;
  });
}

int findProcessNear(int x, int y, int32_t& distance) {
  // A process is hit near the midpoint of its line, where addProcess stored its position, not
  // along the whole line.
  return nearest(gDoc.processCount, x, y, distance, [](int i, int& ox, int& oy) {
    ox = gDoc.processes[i].x;
    oy = gDoc.processes[i].y;
  });
}

int findTextAt(int x, int y, int32_t& distance) {
  for (int i = 0; i < gDoc.textCount; ++i) {
    const TextLabel& t = gDoc.texts[i];
    if (!t.text) continue;
    int length = static_cast<int>(strnlen(t.text, kTextBufferSize));
    // The borders do not count: five characters of width 8 at x = 100 are hit from 101 to 139. A
    // hit reports distance 0, which lets a label win over everything else in pickObject.
    if (t.x < x && x < t.x + length * cw() && t.y < y && y < t.y + ch()) {
      distance = 0;
      return i;
    }
  }
  distance = kNoDistance;
  return -1;
}

// ---------------------------------------------------------------------------
// Adding states and processes
// ---------------------------------------------------------------------------
int addState(int x, int y, int kind) {
  if (gDoc.stateCount >= kMaxStates) return refuse(kTooManyStates);
  return appendState(kind, x, y) >= 0 ? 1 : 0;
}

int addSourceState(int x, int y, int tool) {
  const bool finite = tool == kFiniteSource;
  if (const Refusal* refusal = sourceRefusal(tool, gDoc.flowType)) return refuse(*refusal);
  gDoc.flowType = finite ? kUSUF : kSSSF;
  selectLabelTables();

  clampIntoDrawingArea(x, y);
  int32_t distance;
  if (findStateNear(x, y, distance) >= 0) return refuse(kSourceTaken);
  if (!addState(x + kSourceOffset, y, finite ? kFiniteSource : kInfiniteSource)) return 0;
  int i = gDoc.stateCount - 1;
  drawState(i);
  StateRecord& s = gDoc.states[i];
  s.specieCount = 1;
  s.composition[0] = {0, 1.0f, kUser};
  setUpMixture(i);
  return 1;
}

int checkNewConnection(int p) {
  if (const Refusal* failure = connectionRefusal(p)) {
    // Without valid ends the drawing code skips this record.
    gDoc.processes[p].inlet = -1;
    gDoc.processes[p].exit = -1;
    return refuse(*failure);
  }
  applyProcessPresets(p);
  return 1;
}

// The new record is filled in the slot just past the last process and is counted only near the
// end, so an earlier return leaves the process list as it was.
int addProcess(int type, int x, int y) {
  const int p = gDoc.processCount;
  if (p >= kMaxProcesses) return refuse(kTooManyProcesses);
  resetProcess(p);
  int32_t distance;
  const int inlet = findStateNear(x, y, distance);
  if (inlet < 0) return refuse(kNoInlet);

  const int sx = gDoc.states[inlet].x, sy = gDoc.states[inlet].y;
  int ex, ey;
  if (!rubberBandTo(sx, sy, ex, ey)) return 0;
  int64_t dx = ex - sx, dy = ey - sy;
  // Measured from the inlet's centre, not from the first click: an offset of 18 and 24 gives 324 +
  // 576 = 900 and passes, 20 and 20 gives 800 and is refused.
  if (dx * dx + dy * dy < kMinProcessLength2) return refuse(kTooClose);

  clampIntoDrawingArea(ex, ey);
  int exit = findStateNear(ex, ey, distance);
  // An existing state near the press becomes the exit and the line snaps to its centre; otherwise
  // a new state is made there.
  if (exit >= 0) {
    ex = gDoc.states[exit].x;
    ey = gDoc.states[exit].y;
  } else {
    if (!addState(ex, ey, type)) return 0;
    exit = gDoc.stateCount - 1;
    drawState(exit);
  }

  ProcessRecord& r = gDoc.processes[p];
  r.x = static_cast<int16_t>((sx + ex) / 2);
  r.y = static_cast<int16_t>((sy + ey) / 2);
  worldFromScreen(r.x, r.y, gDoc.processWorld[p].x, gDoc.processWorld[p].y);
  // Still possible after the distance test, which used the raw press: clamping can bring a press
  // beyond the edge back onto the inlet.
  if (inlet == exit) return refuse(kSameState);

  r.inlet = static_cast<int16_t>(inlet);
  r.exit = static_cast<int16_t>(exit);
  r.type = static_cast<int16_t>(type);
  applyNewProcessDefaults(p);
  ++gDoc.processCount;
  if (!checkNewConnection(p)) {
    --gDoc.processCount;
    return 0;
  }

  // drawProcess ignores an index not yet counted, so this must follow the increment. The states
  // come after it so that they lie over the line's ends.
  drawProcess(p);
  drawState(inlet);
  drawState(exit);
  gDoc.states[exit].kind = static_cast<int16_t>(type);
  clearCalculated();
  clearCalculatedFlows();
  const int16_t inletKind = gDoc.states[inlet].kind;
  if (inletKind == kInfiniteSource || inletKind == kFiniteSource) {
    if (setUpMixture(inlet)) stateFlowBalance(inlet);
    // Only an unknown value gets the default of 1; one already set is kept.
    if (r.varStatus[kMO] == kUnknown) {
      r.var[kMO] = 1.0f;
      r.varStatus[kMO] = kUser;
    }
    coupleFlowRates(p, kMO);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// SHOW/MODIFY and the click entry
// ---------------------------------------------------------------------------
void pickObject(int x, int y) {
  int32_t ds, dp, dt;
  int s = findStateNear(x, y, ds);
  int p = findProcessNear(x, y, dp);
  int t = findTextAt(x, y, dt);
  if (s < 0 && p < 0 && t < 0) {
    MessageBox("No data selected.", 1);
    return;
  }
  // On equal distances the process wins over the state, since both comparisons here are strict.
  if (ds < dp && ds < dt) {
    if (s < 0) return;
    if (propagateCompositions() == -1) return;
    openDataDialog(s, 1, -1);
  } else if (dt <= dp) {
    if (t >= 0) editTextLabel(t);
  } else if (p >= 0) {
    openDataDialog(p, 0, -1);
  }
}

namespace {

// After any attempt to place a source or a process — also one abandoned by a
// failed calculation — the tool falls back to SHOW/MODIFY.
struct FallBackToShowModify {
  ~FallBackToShowModify() { selectTool(kShowModify); }
};

}  // namespace

void onDrawingAreaClick(int x, int y) {
  const Layout& l = gLayout;
  const int tool = currentTool;
  if (tool == kTextTool) {
    ClipTo clip(l.drawLeft, l.drawTop, l.drawRight, l.drawBottom);
    enterTextLabels(x, y);
    return;
  }
  if (tool == kShowModify) {
    ClipTo clip(l.drawLeft, l.drawTop, l.drawRight, l.drawBottom);
    pickObject(x, y);
    gDoc.modified = 1;
    return;
  }
  // Declared before the clip and so destroyed after it: selectTool runs once the drawing area's
  // clip has been lifted.
  FallBackToShowModify fallBack;
  ClipTo clip(l.drawLeft, l.drawTop, l.drawRight, l.drawBottom);
  // Both limits are tested before the tool is looked at, so the user does not draw a band only to
  // be refused.
  if (gDoc.processCount >= kMaxProcesses) {
    refuse(kTooManyProcesses);
  } else if (gDoc.stateCount >= kMaxStates) {
    refuse(kTooManyStatesTool);
  } else if (tool == kInfiniteSource || tool == kFiniteSource) {
    addSourceState(x, y, tool);
  } else if (addProcess(tool, x, y)) {
    autoCalculateAfterAdd(gDoc.processCount - 1);
  }
}
