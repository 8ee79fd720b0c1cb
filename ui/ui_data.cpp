// Data dialogs of states and processes and the data windows.
//
//   1. Number entry and value clamps
//   2. Visible lines
//   3. Entering and clearing values
//   4. Dialog geometry and drawing
//   5. The dialog
//   6. Data window contents
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "calc/calc.h"
#include "document/document.h"
#include "document/numbers.h"
#include "engine/engine.h"
#include "notify/notify.h"
#include "platform/platform.h"
#include "thermo/thermo.h"
#include "ui/ui.h"
#include "ui/ui_data_internal.h"
#include "ui/ui_editor_internal.h"

using namespace datadialog;

namespace {

// Bounds for stored values, which are in SI units. kFloatLimit lies just below the largest float,
// so that toFloat can limit a double before the cast; casting a larger one would be undefined.
constexpr float kUpper = 1.01e30f;
constexpr float kLowest = 1e-10f;
constexpr float kSmallestArea = 1e-15f;
constexpr double kFloatLimit = 3.4e38;
constexpr int kMaxExponent = 35;
constexpr int kLabelColour = 1;
constexpr int kValueColour = 0;
constexpr int kStatusColour = 4;

// The first test is true for a NaN alone, since a NaN is not equal to itself; it becomes 0.
// Infinities end at the limit of their sign.
float toFloat(double v) {
  if (!(v == v)) return 0.0f;
  if (v > kFloatLimit) v = kFloatLimit;
  if (v < -kFloatLimit) v = -kFloatLimit;
  return static_cast<float>(v);
}

// Leading decimal number of a text ("12.5abc" -> 12.5); no digits read as 0.
double leadingDecimal(const char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  double sign = 1.0;
  if (*s == '+' || *s == '-') sign = (*s++ == '-') ? -1.0 : 1.0;
  double v = 0.0;
  for (int n = 0; *s >= '0' && *s <= '9' && n < 64; ++n) v = v * 10.0 + (*s++ - '0');
  if (*s == '.') {
    ++s;
    double scale = 0.1;
    for (int n = 0; *s >= '0' && *s <= '9' && n < 64; ++n, scale *= 0.1) v += (*s++ - '0') * scale;
  }
  return sign * v;
}

// Stops after nine digits, so the result fits even a 32-bit long: 999999999 is below 2147483647.
// Text without digits gives 0, so "5e" reads as 5.
long leadingInteger(const char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  long sign = 1;
  if (*s == '+' || *s == '-') sign = (*s++ == '-') ? -1 : 1;
  long v = 0;
  for (int n = 0; *s >= '0' && *s <= '9' && n < 9; ++n) v = v * 10 + (*s++ - '0');
  return sign * v;
}

// A bound from the mixture functions; their numeric faults are not the
// user's doing and must not abandon the entry.
template <typename F>
float quietBound(F f, float fallback) {
  // The fault state is read before f runs. A fault that was already pending is left for whoever
  // raised it; otherwise whatever f raised is cleared. A bound that is not finite gives way to the
  // fallback.
  const bool raised = numericFault();
  const float v = f();
  if (!raised) clearFloatingPoint();
  return std::isfinite(v) ? v : fallback;
}

float clampTo(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// ===========================================================================
// 1. Number entry and value clamps
// ===========================================================================
float parseNumber(const char* text) {
  char lower[64];
  if (std::strlen(text) > 30) diagnostic("ERR 1");
  std::snprintf(lower, sizeof lower, "%s", text);
  for (char* c = lower; *c; ++c)
    if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
  char* e = std::strchr(lower, 'e');
  if (!e) {
    const double v = leadingDecimal(lower);
    return toFloat(std::fmax(-1e35, std::fmin(1e35, v)));
  }
  *e = '\0';
  // The text was cut at the 'e', so the mantissa and the exponent are read separately. The loop
  // moves the mantissa's size into the exponent before the exponent is limited: "250e3" goes from
  // 250 and 3 to 0.25 and 6, which is 250000 again. Without this a long mantissa could carry the
  // product past the limit.
  double m = leadingDecimal(lower);
  long k = leadingInteger(e + 1);
  for (int n = 0; std::fabs(m) > 1.0 && n < 400; ++n) {
    m *= 0.1;
    ++k;
  }
  if (k > kMaxExponent) k = kMaxExponent;
  if (k < -400) return 0.0f;
  return toFloat(m * std::pow(10.0, static_cast<double>(k)));
}

// Takes and returns SI values. A value out of range is moved to the nearest bound, not refused,
// and variables without a case pass unchanged.
float clampStateValue(int state, float value, int var) {
  switch (var) {
    case kP: case kT: case kS:
      return clampTo(value, kLowest, kUpper);
    case kH: {
      // The range of this variable depends on the state, so both ends are computed from the lowest
      // and highest argument allowed. The added 1 keeps an entry just above the low end. If a
      // bound cannot be computed, the general limit stands in for it.
      const float lo = quietBound([&] { return enthalpyAt(kLowest, state) + 1.0f; }, -kUpper);
      const float hi = quietBound([&] { return enthalpyAt(kUpper, state); }, kUpper);
      return clampTo(value, lo, hi);
    }
    case kU: {
      const float lo = quietBound([&] { return intEnergyAt(kLowest, state) + 1.0f; }, -kUpper);
      const float hi = quietBound([&] { return intEnergyAt(kUpper, state); }, kUpper);
      return clampTo(value, lo, hi);
    }
    case kVe:
      return clampTo(value, 0.0f, kUpper);
    case kA:
      return clampTo(value, kSmallestArea, kUpper);
    default:
      return value;
  }
}

// These three may be negative. The other process variables must stay positive, so a typed 0 is
// stored as 1e-10.
float clampProcessValue(float value, int var) {
  if (var == kW || var == kQ || var == kEff) return clampTo(value, -kUpper, kUpper);
  return clampTo(value, kLowest, kUpper);
}

// ===========================================================================
// 2. Visible lines
// ===========================================================================
namespace {

// A polytropic process uses the kEff slot for a value of its own, so that line needs another
// label; storeProcessEntry makes the same distinction when it checks the entry.
const char* lineLabel(int kind, int index, int var) {
  if (kind == 0 && var == kEff && gDoc.processes[index].type == kPolytropic) return "Polytrop";
  return varLabel(var, kind == 0);
}

}  // namespace

// Fills vars in the order of the variable numbers and returns the count. Position k in vars is
// line k on the screen, and drawing, pressing and tabbing all depend on that, so they must take
// their lines from here. The caller's array needs room for every variable that can be shown;
// nothing is checked here.
int visibleLines(int kind, int index, int* vars) {
  int n = 0;
  if (kind == 1) {
    for (int v = 0; v < kStateVars; ++v)
      if (!(v == kA && gDoc.flowType == kUSUF)) vars[n++] = v;
    return n;
  }
  const int type = gDoc.processes[index].type;
  for (int v = 0; v < kProcessVars; ++v)
    if (processVarShown(type, v, gDoc.flowType)) vars[n++] = v;
  return n;
}

// ===========================================================================
// 3. Entering and clearing values
// ===========================================================================
namespace {

bool isFlow(int var) { return var == kMO || var == kMA || var == kVR; }
// Entry and clearing accept different statuses. A calculated value cannot be typed over but can be
// cleared, after which its line is unknown and open to entry. An unknown value can be typed but
// has nothing to clear.
bool entryStatus(int16_t s) { return s == kUnknown || s == kUser; }
bool clearableStatus(int16_t s) { return s == kCalculated || s == kUser; }

}  // namespace

bool stateLineEditable(int state, int var) {
  const StateRecord& s = gDoc.states[state];
  if (!stateVarTyped(s.kind, var)) return false;
  if (!entryStatus(s.varStatus[var])) return false;
  return checkCalculationInputs() == 1;
}

// Flow variables skip the check of the calculation inputs, because their values are worked out by
// the network and not by the state calculation. The others also need isProcessVarSpecifiable to
// agree.
bool processLineEditable(int process, int var) {
  if (!entryStatus(gDoc.processes[process].varStatus[var])) return false;
  if (isFlow(var)) return true;
  return checkCalculationInputs() == 1 && isProcessVarSpecifiable(process, var) == 1;
}

// Expects that stateLineEditable has already agreed; nothing is tested here. The unit conversion
// is done in double and then limited, so a large entry cannot overflow, and the clamp comes last
// because its bounds are in SI units.
void storeStateEntry(int state, int var, const char* text) {
  StateRecord& s = gDoc.states[state];
  const float si = toFloat(static_cast<double>(parseNumber(text)) * toSiFactor(var, false));
  s.var[var] = clampStateValue(state, si, var);
  s.varStatus[var] = kUser;
}

void storeProcessEntry(int process, int var, const char* text) {
  ProcessRecord& p = gDoc.processes[process];
  const float si = toFloat(static_cast<double>(parseNumber(text)) * toSiFactor(var, true));
  p.var[var] = clampProcessValue(si, var);
  p.varStatus[var] = kUser;
  // The new flow is passed to its coupled variables first, so that the network is solved from
  // figures that agree.
  if (isFlow(var)) {
    coupleFlowRates(process, var);
    solveNetwork();
  }
  // The check is given the process number alone, so the value has to be stored before it can be
  // judged. A refused value is taken out again and the line returns to unknown.
  if (p.type == kPolytropic && var == kEff && checkPolytropicValue(process) == 0) {
    MessageBox("Data Conflict: must change an inlet/exit state variable first.", 1);
    recordError(7);
    p.var[kEff] = 0.0f;
    p.varStatus[kEff] = kUnknown;
  }
}

// Returns true if a value was removed, which tells clearLine that a redraw is needed. Nothing is
// recalculated here.
bool clearStateLine(int state, int var) {
  StateRecord& s = gDoc.states[state];
  if (!clearableStatus(s.varStatus[var])) return false;
  if (checkCalculationInputs() != 1) return false;
  s.var[var] = 0.0f;
  s.varStatus[var] = kUnknown;
  return true;
}

bool clearProcessLine(int process, int var) {
  ProcessRecord& p = gDoc.processes[process];
  if (!clearableStatus(p.varStatus[var])) return false;
  if (!isFlow(var) && checkCalculationInputs() != 1) return false;
  p.var[var] = 0.0f;
  p.varStatus[var] = kUnknown;
  // States calculated from the old flow no longer hold. The coupled flows are updated, the
  // calculated values at both ends are dropped, and then the network is solved again. A negative
  // inlet or exit number is skipped.
  if (isFlow(var)) {
    coupleFlowRates(process, var);
    if (p.inlet >= 0) clearCalculatedState(p.inlet);
    if (p.exit >= 0) clearCalculatedState(p.exit);
    solveNetwork();
  }
  return true;
}

// With Auto Calculate off this does nothing at all, not even a redraw, so a caller that needs the
// windows refreshed must see to it itself.
void recalculateAfterEntry() {
  if (autoCalculate != 1) return;
  recalculate();
  drawAllWindows();
}

// ===========================================================================
// 4. Dialog geometry and drawing
// ===========================================================================
namespace datadialog {

// Everything hangs on the frame, and later rectangles are built from earlier ones, so the order of
// the assignments matters: reduce sits on cancel, and species and the row below it start from ok.
DialogLayout layoutFor(int kind) {
  const int W = screenWidth, H = screenHeight, cw = charWidth, ch = lineHeight;
  const int a = ch + 3;
  DialogLayout g{};
  g.pitch = a;
  // The frame is 400 pixels wide and centred across the screen. With a screen height of 480 and a
  // pitch of 13 it runs from 150 to 269 for a process and to 295 for the other kinds, which get
  // two more lines.
  g.frame = {W / 2 - 200, H / 2 - 90, W / 2 + 200, H / 2 + (kind == 0 ? 8 : 10) * a - 75};
  // The 21 characters left of the box hold label and units; the box itself takes an 11-character
  // value and 4 pixels of margin. drawDialogLine and editLine rely on these widths.
  g.box = {g.frame.l + 21 * cw, g.frame.t + 7, g.frame.l + 32 * cw + 4, g.frame.b - 7};
  g.ok = {g.frame.r - 3 * cw - 10, g.frame.t + 7, g.frame.r - 10, g.frame.t + 7 + a};
  g.cancel = {g.frame.r - 7 * cw - 10, g.frame.b - 7 - a, g.frame.r - 10, g.frame.b - 7};
  g.reduce = {g.cancel.l, g.cancel.t - 3 - a, g.cancel.r, g.cancel.t - 3};
  g.species = {g.ok.l - 10 - 7 * cw, g.ok.t, g.ok.l - 10, g.ok.b};
  g.refProps = {g.species.l, g.species.b + 3, g.species.l + 12 * cw, g.species.b + 3 + a};
  g.equilibrium = {g.ok.r - 12 * cw - 8, g.species.b + 3, g.ok.r, g.species.b + 3 + a};
  // These two share their place with refProps and equilibrium. That works because a dialog shows
  // the buttons of one kind, so a press must be tested against the kind as well as the rectangle.
  g.add = {g.species.l, g.species.b + 3, g.species.l + 3 * cw + 4, g.species.b + 3 + a};
  g.remove = {g.add.r + 4, g.add.t, g.ok.r, g.add.b};
  g.titleX = g.frame.r - 110;
  g.titleY = (g.frame.t + g.frame.b) / 2 - ch / 2;
  return g;
}

int lineTop(const DialogLayout& g, int line) { return g.box.t + 2 + line * g.pitch; }

int lineAt(const DialogLayout& g, int y, int lineCount) {
  if (lineCount <= 0) return 0;
  const int line = (y - (g.box.t + 2)) / (g.pitch > 0 ? g.pitch : 1);
  return line < 0 ? 0 : (line >= lineCount ? lineCount - 1 : line);
}

// Starts one pixel beyond the box edge, since Rect::contains already counts the edge itself as
// part of the box.
bool inStatusStrip(const DialogLayout& g, int x, int y) {
  return x > g.box.r && x <= g.box.r + 20 && y >= g.box.t && y <= g.box.b;
}

bool nextPress(const Rect& ok, const Rect& cancel, int16_t& x, int16_t& y) {
  for (int n = 0; n < kPressLimit; ++n) {
    int16_t buttons = 0, key = 0;
    const int kind = readEvent(x, y, buttons, key);
    if (kind == -2) return false;
    if (kind == 0) {
      // For a key event the character code arrives in buttons. Enter and Esc are turned into a
      // position inside their button, so callers need just one test for keys and presses; other
      // keys are passed over.
      const Rect* target = buttons == pckey::kEnter ? &ok : (buttons == pckey::kEsc ? &cancel : nullptr);
      if (!target) continue;
      x = static_cast<int16_t>(target->r - 2);
      y = static_cast<int16_t>(target->b - 2);
      setPointerPosition(x, y);
      return true;
    }
    if (buttons & 1) return true;
  }
  return false;
}

// An entry number out of range changes nothing. With three entries, removing entry 1 moves entry 2
// into its place, blanks the last slot and leaves a count of 2.
void removeEntry(int state, int entry) {
  StateRecord& s = gDoc.states[state];
  const int n = s.specieCount;
  if (entry < 0 || entry >= n) return;
  for (int e = entry; e + 1 < n; ++e) s.composition[e] = s.composition[e + 1];
  s.composition[n - 1] = {-1, 0.0f, kUnknown};
  s.specieCount = static_cast<int16_t>(n - 1);
}

void fill(int l, int t, int r, int b, int colour) {
  grSetFillStyle(1, colour);
  grBar(l, t, r, b);
}

void drawText(int x, int y, int colour, const char* text) {
  grSetColor(colour);
  grOutText(x, y, text);
}

void drawWhiteBox(const Rect& r) {
  fill(r.l, r.t, r.r, r.b, 15);
  grSetColor(8);
  grRectangle(r.l, r.t, r.r, r.b);
}

void drawValueBox(const DialogLayout& g) { drawWhiteBox(g.box); }

void drawDialogButton(const Rect& r, const char* text) {
  drawButton(r.l, r.t, r.r, r.b, kButtonInner, text, kButtonText);
}

void drawDialogLine(const DialogLayout& g, int line, const char* head, float value, int status) {
  const int y = lineTop(g, line);
  // Label, value and status areas are cleared separately, which leaves the vertical edges of the
  // value box standing. Clearing the status area first also removes an old letter when the new
  // status is 0.
  fill(g.frame.l + 2, y, g.box.l - 1, y + g.pitch - 2, 15);
  fill(g.box.l + 1, y, g.box.r - 1, y + g.pitch - 2, 15);
  fill(g.box.r + 1, y, g.box.r + 20, y + g.pitch - 2, 15);
  char text[32];
  std::snprintf(text, sizeof text, "%.21s", head);
  drawText(g.frame.l + 2, y, kLabelColour, text);
  scientificText(text, sizeof text, static_cast<double>(value), 11, 3, true);
  drawText(g.box.l + 2, y, kValueColour, text);
  if (status == 0) return;
  std::snprintf(text, sizeof text, "%1c", static_cast<char>(status));
  // The status is itself a character code. This position is one character width less 2 pixels
  // beyond the right edge of the box, inside the strip where a press clears the line.
  drawText(g.box.l + 2 + 12 * charWidth, y, kStatusColour, text);
}

}  // namespace datadialog

namespace {

// The stored (SI) value and the status of a variable of a process or a state.
float objectValue(bool process, int index, int var) {
  return process ? gDoc.processes[index].var[var] : gDoc.states[index].var[var];
}

int16_t objectStatus(bool process, int index, int var) {
  return process ? gDoc.processes[index].varStatus[var] : gDoc.states[index].varStatus[var];
}

void drawLine(const DialogLayout& g, int kind, int index, int line, int var) {
  const bool process = kind == 0;
  const float value = objectValue(process, index, var);
  const int16_t status = objectStatus(process, index, var);
  char head[48];
  // The widths 8 and 12 and the blank make up the 21 characters that drawDialogLine has room for;
  // anything longer is cut there.
  std::snprintf(head, sizeof head, "%-8s%-12s ", lineLabel(kind, index, var), unitsLabel(var, process));
  drawDialogLine(g, line, head, value * toDisplayFactor(var, process), status);
}

constexpr const char* kEquilibriumButton = "EQUILIBRIUM";

// The kind is tested first, because a state number must not be used as an index into the
// processes.
bool isReactor(int kind, int index) { return kind == 0 && gDoc.processes[index].type == kReactor; }

void drawButtons(const DialogLayout& g, int kind, int index) {
  drawDialogButton(g.ok, "OK");
  drawDialogButton(g.cancel, "CANCEL");
  drawDialogButton(g.reduce, "REDUCE");
  if (isReactor(kind, index)) drawDialogButton(g.equilibrium, kEquilibriumButton);
  if (kind != 1) return;
  drawDialogButton(g.species, "SPECIES");
  drawDialogButton(g.refProps, "Ref. Prop.s");
}

void drawDialog(const DialogLayout& g, int kind, int index) {
  hidePointer();
  // This drops the targets noted inside the frame, so it must come before the buttons, which note
  // theirs again as they are drawn. The dialog's own target is noted at the end for the same
  // reason.
  drawRaisedBox(g.frame.l, g.frame.r, g.frame.t, g.frame.b);
  drawValueBox(g);
  int vars[kStateVars];
  const int n = visibleLines(kind, index, vars);
  for (int k = 0; k < n; ++k) drawLine(g, kind, index, k, vars[k]);
  char title[48];
  if (kind == 1) {
    std::snprintf(title, sizeof title, "State #%-2d", index);
    drawText(g.titleX, g.titleY, kTitleColour, title);
  } else {
    std::snprintf(title, sizeof title, "Process #%-2d", index);
    drawText(g.titleX, g.titleY, kTitleColour, title);
    std::snprintf(title, sizeof title, "(%s)", processTypeName(gDoc.processes[index].type));
    drawText(g.titleX, g.titleY + g.pitch, kTitleColour, title);
    if (isReactor(kind, index)) drawText(g.titleX, g.titleY - g.pitch, kTitleColour, reactorExitMode(index));
  }
  drawButtons(g, kind, index);
  char target[40];
  dataDialogTargetName(target, sizeof target, kind, index);
  noteTarget(target, g.frame.l, g.frame.t, g.frame.r, g.frame.b);
  showPointer();
}

// ===========================================================================
// 5. The dialog
// ===========================================================================

// After an entry or a clearing: an entry moves other values too (the coupled
// flows, the flows downstream, with Auto Calculate everything), so the
// data windows and then every line of the dialog show what is stored now.
void showChanges(const DialogLayout& g, int kind, int index) {
  if (autoCalculate == 1)
    recalculateAfterEntry();
  else
    drawAllWindows();
  drawDialog(g, kind, index);
}

int editLine(const DialogLayout& g, int kind, int index, int line, int var) {
  const bool process = kind == 0;
  // A line that may not be edited answers like Esc, which also ends a run of Tabs in editLines.
  if (process ? !processLineEditable(index, var) : !stateLineEditable(index, var)) return pckey::kEsc;
  const float value = objectValue(process, index, var);
  char text[32];
  scientificText(text, sizeof text, static_cast<double>(value * toDisplayFactor(var, process)), 11, 3, true);
  // The check is a lambda without captures, so the line it belongs to travels through the context
  // pointer. The entry is a local that outlives the editField call.
  struct Entry {
    bool process;
    int index, var;
  } entry{process, index, var};
  FieldCheck check;
  check.context = &entry;
  check.accept = [](char* typed, int capacity, char* why, int whyCapacity, void* context) {
    const Entry& e = *static_cast<const Entry*>(context);
    return acceptValueEntry(e.process, e.index, e.var, typed, capacity, why, whyCapacity);
  };
  const int key = editField(g.box.l + 2, lineTop(g, line), text, 11, kFieldBackground, kFieldText, 1, &check);
  if (key != pckey::kEsc) {
    if (process)
      storeProcessEntry(index, var, text);
    else
      storeStateEntry(index, var, text);
  }
  // Esc stores nothing, so repainting this one line is enough to remove the field. With Auto
  // Calculate on, Esc goes on to showChanges like an entry, and a recalculation follows.
  if (key == pckey::kEsc && autoCalculate != 1) {
    hidePointer();
    drawLine(g, kind, index, line, var);
    showPointer();
    return key;
  }
  showChanges(g, kind, index);
  return key;
}

// The line Tab (or Shift+Tab) goes to from `line`: the next one whose value
// the user may give, or -1.
int tabLine(int kind, int index, const int* vars, int lines, int line, int step) {
  for (int k = 1; k < lines; ++k) {
    const int next = ((line + step * k) % lines + lines) % lines;
    const int var = vars[next];
    const int16_t status = objectStatus(kind == 0, index, var);
    // A lighter test than the one editLine makes. A line that passes here can still be refused
    // there, and the tabbing then stops.
    if (status != kUnknown && status != kUser) continue;
    if (kind == 1 && !stateVarTyped(gDoc.states[index].kind, var)) continue;
    return next;
  }
  return -1;
}

// A field ended with Tab opens the next one, as the live user expects; a
// recording gets the press on that line that opens it in the tutorial edition.
void editLines(const DialogLayout& g, int kind, int index, int line, const int* vars, int lines) {
  int key = editLine(g, kind, index, line, vars[line]);
  // The limit on hops ends the run even if the input delivers Tab without end.
  for (int hop = 0; (key == pckey::kTab || key == kFieldBackTab) && hop < 2 * kStateVars; ++hop) {
    line = tabLine(kind, index, vars, lines, line, key == pckey::kTab ? 1 : -1);
    if (line < 0) return;
    {
      // The block closes the RecordMeaning before the next field opens. The noted point lies half
      // a pitch below the top of the line, so lineAt finds the same line from it.
      RecordMeaning meaning;
      meaning.event({1, 1, static_cast<int16_t>(g.box.l + 2 + 3 * charWidth),
                     static_cast<int16_t>(lineTop(g, line) + g.pitch / 2), 0});
    }
    key = editLine(g, kind, index, line, vars[line]);
  }
}

void clearLine(const DialogLayout& g, int kind, int index, int var) {
  const bool cleared = kind == 0 ? clearProcessLine(index, var) : clearStateLine(index, var);
  // A refused clearing changed nothing, so the recalculation and the redraw are skipped.
  if (cleared) showChanges(g, kind, index);
}

bool validObject(int index, int kind) {
  if (kind == 1) return index >= 0 && index < gDoc.stateCount;
  return index >= 0 && index < gDoc.processCount;
}

}  // namespace

namespace {
// Count, kind and number of the data dialogs opened so far. A rejected object or a specie dialog
// does not touch them, and kind and number are -1 until the first dialog.
long gDialogsOpened = 0;
int gOpenedKind = -1, gOpenedIndex = -1;
}  // namespace

long dataDialogsOpened(int& kind, int& index) {
  kind = gOpenedKind;
  index = gOpenedIndex;
  return gDialogsOpened;
}

// Returns 1 for OK, 2 for REDUCE and -1 for CANCEL, an invalid object or ended input; kind 2
// returns what openSpecieDialog gives. Entries go straight into gDoc while the dialog is open, so
// OK has nothing to store and CANCEL depends on the copy taken at the start.
int openDataDialog(int index, int kind, int window) {
  if (kind == 2) return openSpecieDialog(index);
  if (!validObject(index, kind)) return -1;
  ++gDialogsOpened;
  gOpenedKind = kind;
  gOpenedIndex = index;
  StateRecord savedState{};
  ProcessRecord savedProcess{};
  if (kind == 1) {
    savedState = gDoc.states[index];
  } else {
    // Coupled before the copy is taken, so that CANCEL returns to flow rates that already agree
    // with each other.
    coupleFlowRates(index, kMO);
    savedProcess = gDoc.processes[index];
  }

  // A data window of the object gives way to the dialog; REDUCE puts it back there.
  bool haveRect = false;
  Rect remembered{};
  const int w = window >= 0 ? window : findWindow(index, kind);
  if (w >= 0 && w < gWindowCount) {
    const WindowRecord& r = gWindows[w];
    // The rectangle is copied now because r refers to the window record that is about to be
    // closed.
    remembered = {r.left, r.top, r.right, r.bottom};
    haveRect = true;
    eraseWindow(w);
    closeWindow(w);
  }

  const DialogLayout g = layoutFor(kind);
  drawDialog(g, kind, index);
  setPointerShape(0, false);
  showPointer();

  int result = -1;
  for (int n = 0; n < kPressLimit; ++n) {
    int16_t x, y;
    if (!nextPress(g.ok, g.cancel, x, y)) break;
    int vars[kStateVars];
    // Read anew for each press, so that the press is matched with the lines that apply now.
    const int lines = visibleLines(kind, index, vars);
    if (g.box.contains(x, y)) {
      editLines(g, kind, index, lineAt(g, y, lines), vars, lines);
    } else if (inStatusStrip(g, x, y)) {
      clearLine(g, kind, index, vars[lineAt(g, y, lines)]);
    } else if (kind == 1 && g.species.contains(x, y)) {
      editComposition(index);
      showChanges(g, kind, index);
    } else if (kind == 1 && g.refProps.contains(x, y)) {
      showReferenceProperties(index);
    } else if (isReactor(kind, index) && g.equilibrium.contains(x, y)) {
      // the exit's composition changes: the network finds it again, as after a flow entry
      setReactorEquilibrium(index, gDoc.processes[index].equilibrium == 1 ? 0 : 1);
      solveNetwork();
      showChanges(g, kind, index);
    } else if (g.ok.contains(x, y)) {
      result = 1;
      break;
    } else if (g.cancel.contains(x, y)) {
      result = -1;
      break;
    } else if (g.reduce.contains(x, y)) {
      result = 2;
      break;
    }
  }
  // The result is still -1 when the input ends or the press limit is reached, so both count as
  // CANCEL.
  if (result == -1) {
    if (kind == 1) {
      gDoc.states[index] = savedState;
    } else {
      // The comparison has to come before the copy, which would hide the difference. Pressing
      // EQUILIBRIUM twice leaves the setting as it was, and then the network need not be solved
      // again.
      const bool toggled = gDoc.processes[index].equilibrium != savedProcess.equilibrium;
      if (toggled) setReactorEquilibrium(index, savedProcess.equilibrium);
      gDoc.processes[index] = savedProcess;
      if (toggled) {
        solveNetwork();
        if (autoCalculate == 1) calculate();
      }
    }
  }

  hidePointer();
  // The dialog is erased before the window is opened, or it would wipe out part of the new window.
  eraseRectangle(g.frame.l, g.frame.t, g.frame.r, g.frame.b);
  if (result == 2) {
    const int cw = charWidth, ch = lineHeight;
    // Without a remembered place the window is put where its value box covers the dialog's:
    // drawWindowContents adds 3 character widths on the left and a line height plus 7 at the top,
    // exactly what is subtracted here.
    Rect r = haveRect ? remembered
                      : Rect{g.box.l - 3 * cw, g.box.t - ch - 7, g.box.r + 4 * cw, g.box.b + 7};
    // openWindow takes left, right, top, bottom, unlike the order in Rect. The new window is the
    // last in the table.
    if (openWindow(r.l, r.r, r.t, r.b, kind, index) == 1) drawWindow(gWindowCount - 1);
  }
  showPointer();
  return result;
}

// ===========================================================================
// 6. Data window contents
// ===========================================================================
void windowLines(int i, WindowLines& out) {
  // Reset first, so that an invalid window or object leaves no lines of an earlier call behind.
  // Values are given in display units.
  out = WindowLines{};
  if (i < 0 || i >= gWindowCount) return;
  const WindowRecord& w = gWindows[i];
  if (!validObject(w.index, w.kind)) return;
  const bool process = w.kind == 0;
  out.shown = 1;
  int vars[kStateVars];
  out.count = static_cast<int16_t>(visibleLines(w.kind, w.index, vars));
  for (int k = 0; k < out.count; ++k) {
    const int v = vars[k];
    out.var[k] = static_cast<int16_t>(v);
    out.value[k] = static_cast<double>(objectValue(process, w.index, v) * toDisplayFactor(v, process));
    out.status[k] = objectStatus(process, w.index, v);
  }
}

void drawWindowContents(int i) {
  if (i < 0 || i >= gWindowCount) return;
  const WindowRecord& w = gWindows[i];
  const int kind = w.kind, index = w.index;
  if (!validObject(index, kind)) return;
  const int cw = charWidth, ch = lineHeight;
  const int l = w.left + 3 * cw, t = w.top + ch + 7;
  // the most the contents reach: the codes from the second cell, 13 cells of
  // value and status in the white box, a line for every variable below the
  // title; where that misses the clip rectangle they could not set a pixel
  const ScreenBox reach = {w.left + cw - 2, w.top, std::max<int>(w.right, l + 2 + 13 * cw),
                           std::max<int>(w.bottom, t + 2 + kStateVars * (ch + 3) + ch)};
  if (!boxesMeet(reach, clipBox())) return;
  // the value box's outline: inside, the window's raised box is white already
  grSetColor(8);
  grRectangle(l, t, l + 11 * cw + 4, w.bottom - 7);
  char text[32];
  std::snprintf(text, sizeof text, kind == 1 ? "State %d" : "Process %d", index);
  drawText(l, t - ch, kTitleColour, text);
  const char* codes = kind == 0 ? kProcessVarCodes : kStateVarCodes;
  WindowLines lines;
  windowLines(i, lines);
  for (int k = 0; k < lines.count; ++k) {
    const int v = lines.var[k];
    const int y = t + 2 + k * (ch + 3);
    // The codes are stored as one string with two characters for each variable: variable 3 has
    // characters 6 and 7.
    char code[3] = {codes[2 * v], codes[2 * v + 1], '\0'};
    drawText(l - 2 * cw - 2, y, kLabelColour, code);
    // Two bytes are held back, so that the blank, the status letter and the closing zero fit
    // behind even the longest text.
    scientificText(text, sizeof text - 2, lines.value[k], 11, 3, true);
    const size_t end = std::strlen(text);  // then a blank and the status letter
    text[end] = ' ';
    text[end + 1] = static_cast<char>(lines.status[k]);
    text[end + 2] = '\0';
    drawText(l + 2, y, kValueColour, text);
  }
}

// The dialogs and editors keep nothing between calls; the plot axes and the
// option lists are program settings that resetCommands restores.
void resetDataUi() {}
