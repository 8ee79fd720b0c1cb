// Where things are on the screen, by name: drawing code notes each named
// target it draws (buttons, option lines, list entries, composition entries);
// scripted input (the lesson compiler) asks for a point inside one. Menu items
// and palette entries are found by the menu and palette code themselves, and
// data-dialog lines here from the dialog's own layout.
//
// A target is on the screen only while nothing has been painted over it: a
// box drawn or a region repainted over it forgets it, the targets of a saved
// box go when the box closes, and a saved box still open above a target
// hides it. Boxes nest; a target belongs to the box level it was drawn at.
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "ui/ui.h"
#include "ui/ui_data_internal.h"

namespace {

constexpr int kTargetCapacity = 1024;
constexpr int kTargetName = 40;

constexpr int kMaxBoxLevels = 16;

struct Target {
  char name[kTargetName];
  int l, t, r, b;
  int level;             // saved boxes open when it was drawn
  bool gone;             // painted over since
};

struct BoxRect {
  int l, t, r, b;
};

Target gTargets[kTargetCapacity];
int gTargetNext = 0;     // ring position of the next note
int gTargetCount = 0;
BoxRect gOpenBoxes[kMaxBoxLevels];
int gBoxLevel = 0;       // saved boxes open now (deeper ones than the capacity are counted, not kept)

bool inside(int x, int y, int l, int t, int r, int b) { return l <= x && x <= r && t <= y && y <= b; }

Target& targetAt(int k) { return gTargets[(gTargetNext - k + kTargetCapacity) % kTargetCapacity]; }

// A saved box opened after the target was drawn lies over its centre.
bool hiddenByBox(const Target& t) {
  const int x = (t.l + t.r) / 2, y = (t.t + t.b) / 2;
  for (int i = t.level; i < gBoxLevel && i < kMaxBoxLevels; ++i)
    if (inside(x, y, gOpenBoxes[i].l, gOpenBoxes[i].t, gOpenBoxes[i].r, gOpenBoxes[i].b)) return true;
  return false;
}

void centre(int l, int t, int r, int b, int& x, int& y) {
  x = (l + r) / 2;
  y = (t + b) / 2;
}

}  // namespace

void noteTarget(const char* name, int left, int top, int right, int bottom) {
  if (!name || !*name) return;
  Target& t = gTargets[gTargetNext];
  std::strncpy(t.name, name, kTargetName - 1);
  t.name[kTargetName - 1] = '\0';
  t.l = left;
  t.t = top;
  t.r = right;
  t.b = bottom;
  t.level = gBoxLevel;
  t.gone = false;
  gTargetNext = (gTargetNext + 1) % kTargetCapacity;
  if (gTargetCount < kTargetCapacity) ++gTargetCount;
}

// Targets of a kind other than buttons carry a prefix: "option:Label".
static void notePrefixed(const char* prefix, const char* name, int l, int t, int r, int b) {
  char full[kTargetName];
  std::snprintf(full, sizeof full, "%s%s", prefix, name ? name : "");
  noteTarget(full, l, t, r, b);
}

void noteOptionTarget(const char* label, int l, int t, int r, int b) { notePrefixed("option:", label, l, t, r, b); }
void noteListTarget(const char* name, int l, int t, int r, int b) { notePrefixed("list:", name, l, t, r, b); }
void noteSpecieTarget(const char* name, int l, int t, int r, int b) { notePrefixed("specie:", name, l, t, r, b); }
void noteFractionTarget(const char* name, int l, int t, int r, int b) { notePrefixed("fraction:", name, l, t, r, b); }

void forgetTargets() { gTargetNext = gTargetCount = gBoxLevel = 0; }

void forgetTargetsIn(int left, int top, int right, int bottom) {
  for (int k = 1; k <= gTargetCount; ++k) {
    Target& t = targetAt(k);
    if (t.level >= gBoxLevel && inside((t.l + t.r) / 2, (t.t + t.b) / 2, left, top, right, bottom)) t.gone = true;
  }
}

void noteBoxOpened(int left, int top, int right, int bottom) {
  if (gBoxLevel < kMaxBoxLevels) gOpenBoxes[gBoxLevel] = {left, top, right, bottom};
  ++gBoxLevel;
}

void noteBoxClosed() {
  if (gBoxLevel > 0) --gBoxLevel;
  for (int k = 1; k <= gTargetCount; ++k) {
    Target& t = targetAt(k);
    if (t.level > gBoxLevel) t.gone = true;
  }
}

bool targetPoint(const char* name, int& x, int& y) {
  for (int k = 1; k <= gTargetCount; ++k) {
    const Target& t = targetAt(k);
    if (t.gone || std::strcmp(t.name, name) != 0) continue;
    if (hiddenByBox(t)) return false;
    centre(t.l, t.t, t.r, t.b, x, y);
    return true;
  }
  return false;
}

bool pageButtonPoint(int& x, int& y) { return targetPoint("KX", x, y); }

void dataDialogTargetName(char* out, size_t capacity, int kind, int index) {
  std::snprintf(out, capacity, "dialog:%s %d", kind == 1 ? "state" : "process", index);
}

// The value (or the status letter) of a variable in the open data dialog of
// a state (kind 1) or process (kind 0).
enum class LinePart { Value, FieldStart, Letter };

static bool dataDialogPoint(int kind, int index, int var, LinePart part, int& x, int& y) {
  char open[kTargetName];
  dataDialogTargetName(open, sizeof open, kind, index);
  int cx, cy;
  if (!targetPoint(open, cx, cy)) return false;
  int vars[kStateVars];
  int n = visibleLines(kind, index, vars);
  for (int k = 0; k < n; ++k) {
    if (vars[k] != var) continue;
    datadialog::DialogLayout g = datadialog::layoutFor(kind);
    y = datadialog::lineTop(g, k) + g.pitch / 2;
    if (part == LinePart::Letter)
      x = g.box.r + 10;
    else if (part == LinePart::FieldStart)
      x = g.box.l + 3;
    else
      x = g.box.l + (g.box.r - g.box.l) / 2;
    return true;
  }
  return false;
}

bool dataDialogValuePoint(int kind, int index, int var, int& x, int& y) {
  return dataDialogPoint(kind, index, var, LinePart::Value, x, y);
}

bool dataDialogFieldStart(int kind, int index, int var, int& x, int& y) {
  return dataDialogPoint(kind, index, var, LinePart::FieldStart, x, y);
}

bool dataDialogLetterPoint(int kind, int index, int var, int& x, int& y) {
  return dataDialogPoint(kind, index, var, LinePart::Letter, x, y);
}
