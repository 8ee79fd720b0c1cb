// Summary windows: the process flow summary, the work/heat summary and the
// reference properties of one state, drawn as panels over the diagram.
#include <algorithm>
#include <cstdio>

#include "calc/calc.h"
#include "document/document.h"
#include "document/numbers.h"
#include "platform/platform.h"
#include "reports/reports.h"
#include "thermo/thermo.h"
#include "ui/ui.h"

namespace {

// Draws three modal panels over the diagram: one column per process, one list of plant totals, and
// one list for a single state. The numbers come from flowSummaryColumn, workHeatValues and
// referenceValues, which do no drawing, while the show functions lay them out. A show function
// hides the pointer, draws, blocks in waitForUser and then gives the covered area back, by
// repainting it or by closing a saved box. The row tables are tied by position to the value arrays
// and line numbers, so a change in one must be carried into the other.
constexpr int kLabelColour = 1;
constexpr int kValueColour = 4;
constexpr int kRuleColour = 8;
constexpr int kPanelLeft = 85, kPanelRight = 560, kPanelTop = 25;
// Flow summary columns, in characters from the panel's text margin: the unit
// texts start at 12 (after the longest label, "Volume Rate"), the values at 27
// (after the longest unit, "[lbm/lbm-mole]"), one process every 13 (the
// longest type name, "Irreversible", and a blank). Three processes fit.
constexpr int kFlowUnitColumn = 12, kFlowValueColumn = 27, kFlowColumnPitch = 13;
constexpr int kFlowLeft = 61, kFlowRight = 579;
constexpr int kValueChars = 11;       // "%+11.3e"
constexpr int kMolecularWeight = 10;  // units-table index of the mixture molecular weight

void text(int x, int y, int colour, const char* s) {
  grSetColor(colour);
  grOutText(x, y, s);
}

// Numbers in the three panels pass through here, so their cells are kValueChars wide.
// flowSummaryColumnsPerPage relies on that width when it decides whether a column still fits.
void number(int x, int y, float value) {
  char cell[24];
  scientificText(cell, sizeof cell, static_cast<double>(value), kValueChars, 3, true);
  text(x, y, kValueColour, cell);
}

// Returns with the pointer showing. A caller that goes on to draw by itself must hide the pointer
// first, as showFlowSummary does between pages.
void waitForUser() {
  showPointer();
  int16_t x, y;
  waitPressOrKey(x, y);
}

// Any flow type other than kUSUF gets the SSSF labels.
bool sssf() { return gDoc.flowType != kUSUF; }

// ---------------------------------------------------------------------------
// Process flow summary
// ---------------------------------------------------------------------------
// One line of the label column: a text, an optional unit text, or a rule.
struct FlowRow {
  // Null only in rule rows. drawFlowPanel tests rule before it picks a label, so the null does not
  // reach text().
  const char* sssfLabel;
  const char* usufLabel;  // nullptr: the same as under SSSF
  int unitVar;            // -1 none
  // Handed to unitsLabel as its second argument: true for the rows fed from a process's own
  // variables, false for those fed from its states.
  bool processUnit;
  bool rule;
};

// A row's position here is its line on the panel, and the FlowLine constants repeat those
// positions. Inserting or removing a row means renumbering the constants below it, or values land
// beside the wrong label.
constexpr FlowRow kFlowRows[] = {
    {"Process #", nullptr, -1, false, false},
    {"Process Type", nullptr, -1, false, false},
    {nullptr, nullptr, -1, false, true},
    {"Pressure", nullptr, kP, false, false},
    {"MIN", nullptr, -1, false, false},
    {"MAX", nullptr, -1, false, false},
    {nullptr, nullptr, -1, false, true},
    {"Temperature", nullptr, kT, false, false},
    {"MIN", nullptr, -1, false, false},
    {"MAX", nullptr, -1, false, false},
    {nullptr, nullptr, -1, false, true},
    {"Mole Wt", nullptr, kMolecularWeight, false, false},
    {nullptr, nullptr, -1, false, true},
    {"Flow Rate", "Quantity", -1, false, false},
    {"Mole Rate", "Moles", kMO, true, false},
    {"Mass Rate", "Mass", kMA, true, false},
    {"Volume Rate", "Volume", kVR, true, false},
    {nullptr, nullptr, -1, false, true},
    {"Composition [Xi]", nullptr, -1, false, false},
};
constexpr int kFlowRowCount = sizeof kFlowRows / sizeof kFlowRows[0];
// Lines of the value rows in the table above.
enum FlowLine : int {
  kLineNumber = 0, kLineType = 1, kLinePMin = 4, kLinePMax = 5, kLineTMin = 8, kLineTMax = 9,
  kLineMoleWt = 11, kLineMO = 14, kLineMA = 15, kLineVR = 16, kLineSpecies = 19
};

int flowLineY(int line) { return kPanelTop + 8 + line * lineHeight; }

// The 19 fixed rows and the species take speciesCount + 19 lines, starting 8 pixels down; the
// remaining three line heights, less those 8 pixels, are the margin. showFlowSummary erases to
// this same bottom, so drawing and erasing stay matched.
int flowPanelBottom(int speciesCount) { return kPanelTop + (speciesCount + 22) * lineHeight; }

// Draws the box afresh along with the labels, which is how the values of the previous page
// disappear when showFlowSummary turns to the next one.
void drawFlowPanel(const int16_t* species, int speciesCount) {
  const int left = kFlowLeft + 3;
  drawRaisedBox(kFlowLeft, kFlowRight, kPanelTop, flowPanelBottom(speciesCount));
  for (int line = 0; line < kFlowRowCount; ++line) {
    const FlowRow& row = kFlowRows[line];
    const int y = flowLineY(line);
    if (row.rule) {
      grSetColor(kRuleColour);
      grLine(left, y + 5, kFlowRight - 5, y + 5);  // 5 pixels below the row above
      continue;
    }
    const char* label = (!sssf() && row.usufLabel) ? row.usufLabel : row.sssfLabel;
    text(left, y, kLabelColour, label);
    if (row.unitVar >= 0)
      text(left + kFlowUnitColumn * charWidth, y, kLabelColour, unitsLabel(row.unitVar, row.processUnit));
  }
  char name[32];
  for (int k = 0; k < speciesCount; ++k) {  // a long name stops before the values
    // The precision of 26 characters leaves one blank before the values at column 27, and it fits
    // the 32-byte buffer with its terminator.
    std::snprintf(name, sizeof name, "%.*s", kFlowValueColumn - 1, gDoc.species[species[k]].name);
    text(left, flowLineY(kLineSpecies + k), kLabelColour, name);
  }
}

void drawFlowColumn(int p, int x, const int16_t* species, int speciesCount) {
  const ProcessRecord& r = gDoc.processes[p];
  char cell[24];
  std::snprintf(cell, sizeof cell, " %-d", p);
  text(x, flowLineY(kLineNumber), kValueColour, cell);
  text(x, flowLineY(kLineType), kValueColour, processTypeName(r.type));
  // A process without both an inlet and an exit state shows only its number and type. The test
  // also keeps a negative index away from gDoc.states below.
  if (r.inlet < 0 || r.exit < 0) return;
  const FlowColumn c = flowSummaryColumn(p);
  number(x, flowLineY(kLinePMin), c.pMin);
  number(x, flowLineY(kLinePMax), c.pMax);
  number(x, flowLineY(kLineTMin), c.tMin);
  number(x, flowLineY(kLineTMax), c.tMax);
  number(x, flowLineY(kLineMoleWt), c.moleWt);
  number(x, flowLineY(kLineMO), c.moles);
  number(x, flowLineY(kLineMA), c.mass);
  number(x, flowLineY(kLineVR), c.volume);
  // beside the composition: a Reactor whose products are its exit's equilibrium
  if (r.type == kReactor && r.equilibrium == 1) text(x, flowLineY(kLineSpecies - 1), kValueColour, reactorExitMode(p));
  // Fractions are those of the inlet state. They are matched by species index, not by position,
  // since a state's composition need not be in the panel's order; a species the inlet lacks leaves
  // its cell blank.
  const StateRecord& in = gDoc.states[r.inlet];
  for (int k = 0; k < speciesCount; ++k) {
    for (int e = 0; e < in.specieCount && e < kMaxSpecies; ++e) {
      if (in.composition[e].specie != species[k]) continue;
      number(x, flowLineY(kLineSpecies + k), in.composition[e].fraction);
      break;
    }
  }
}

int firstFlowColumn() { return kFlowLeft + 3 + kFlowValueColumn * charWidth; }

}  // namespace

// Gives one process's column in display units. A process missing its inlet or exit yields a column
// of zeros rather than an error, so callers that must tell the difference have to test the state
// indices themselves.
FlowColumn flowSummaryColumn(int p) {
  const ProcessRecord& r = gDoc.processes[p];
  FlowColumn c{};
  if (r.inlet < 0 || r.exit < 0) return c;
  const StateRecord& in = gDoc.states[r.inlet];
  const StateRecord& ex = gDoc.states[r.exit];
  const float pf = toDisplayFactor(kP, false), tf = toDisplayFactor(kT, false);
  // Pressure and temperature may rise or fall along a process, so the ends are sorted: an inlet at
  // 500 and an exit at 100 give pMin 100 and pMax 500, as does the reverse.
  c.pMin = pf * std::min(in.var[kP], ex.var[kP]);
  c.pMax = pf * std::max(in.var[kP], ex.var[kP]);
  c.tMin = tf * std::min(in.var[kT], ex.var[kT]);
  c.tMax = tf * std::max(in.var[kT], ex.var[kT]);
  c.moleWt = in.moleWt;
  // Moles, mass and volume come from the process record, not from its states, and so take the
  // process factors (second argument true).
  c.moles = toDisplayFactor(kMO, true) * r.var[kMO];
  c.mass = toDisplayFactor(kMA, true) * r.var[kMA];
  c.volume = toDisplayFactor(kVR, true) * r.var[kVR];
  return c;
}

// Counts the columns whose full value width ends inside the panel. With a charWidth of 8 they
// start at 280, 384 and 488; the third ends at 576, exactly kFlowRight - 3, and a fourth at 592
// would not fit.
int flowSummaryColumnsPerPage() {
  int n = 0;
  for (int x = firstFlowColumn(); x + kValueChars * charWidth <= kFlowRight - 3 && n < kMaxProcesses;
       x += kFlowColumnPitch * charWidth)
    ++n;
  // showFlowSummary divides by this count, so it must not be zero even if no column fits.
  return n > 0 ? n : 1;
}

void showFlowSummary() {
  if (gDoc.processCount == 0) return;
  hidePointer();
  int16_t species[kMaxSpecies];
  const int speciesCount = speciesInUse(species, kMaxSpecies);
  drawFlowPanel(species, speciesCount);
  const int perPage = flowSummaryColumnsPerPage();
  for (int p = 0; p < gDoc.processCount; ++p) {
    // With three columns per page, processes 0 to 2 fill the first page. Process 3 gets column 0
    // again, which makes the loop wait for the user and redraw the panel before going on.
    const int column = p % perPage;
    if (p > 0 && column == 0) {
      waitForUser();
      hidePointer();
      drawFlowPanel(species, speciesCount);
    }
    drawFlowColumn(p, firstFlowColumn() + column * kFlowColumnPitch * charWidth, species, speciesCount);
  }
  waitForUser();
  // With many species the panel reaches over the status boxes and the bar below
  // the drawing area; the repaint gives those back as well.
  eraseRectangle(kFlowLeft, kPanelTop, kFlowRight, flowPanelBottom(speciesCount));
}

// ---------------------------------------------------------------------------
// Work/heat summary
// ---------------------------------------------------------------------------
namespace {

struct WorkHeatRow {
  // The unused numbers 4, 8 and 10 leave blank lines between the groups.
  int row;                // line of the panel, from 1
  const char* sssfLabel;
  const char* usufLabel;  // nullptr: the same as under SSSF
  int unitVar;            // process variable of the unit text and factor, -1 none
};

// The order must match the values array filled by workHeatValues, and showWorkHeatSummary picks
// out the efficiency by its index, 6.
constexpr WorkHeatRow kWorkHeatRows[] = {
    {1, "Work Input", nullptr, kW},        {2, "Work Output", nullptr, kW},
    {3, "Net Work Output", nullptr, kW},   {5, "Heat Input", nullptr, kQ},
    {6, "Heat Output", nullptr, kQ},       {7, "Net Heat Input", nullptr, kQ},
    {9, "Overall Efficiency", nullptr, -1}, {11, "Total Mole Rate", "Total Moles", kMO},
    {12, "Total Mass Rate", "Total Mass", kMA}, {13, "Volume Rate", "Volume", kVR},
};
constexpr int kWorkHeatRowCount = sizeof kWorkHeatRows / sizeof kWorkHeatRows[0];
constexpr int kWorkHeatLeft = 95;

int workHeatY(int row) { return kPanelTop + 5 + (row - 1) * lineHeight; }

void drawWorkHeatLabels() {
  for (const WorkHeatRow& row : kWorkHeatRows) {
    const char* label = (!sssf() && row.usufLabel) ? row.usufLabel : row.sssfLabel;
    text(kWorkHeatLeft, workHeatY(row.row), kLabelColour, label);
    if (row.unitVar >= 0) text(kWorkHeatLeft + 140, workHeatY(row.row), kLabelColour, unitsLabel(row.unitVar, true));
  }
}

}  // namespace

// The caller provides room for ten floats, one per entry of kWorkHeatRows.
void workHeatValues(const WorkHeatTotals& t, float* values, bool& efficiencyKnown) {
  const float w = toDisplayFactor(kW, true), q = toDisplayFactor(kQ, true);
  values[0] = t.workIn * w;
  values[1] = t.workOut * w;
  // Net work counts output as positive, while the net heat further down counts input as positive.
  values[2] = (t.workOut - t.workIn) * w;
  values[3] = t.heatIn * q;
  values[4] = t.heatOut * q;
  values[5] = (t.heatIn - t.heatOut) * q;
  efficiencyKnown = t.heatIn > 0.0f;
  // Taken from the unconverted totals and shown without a unit. Work out 50, work in 10 and heat
  // in 100 give 0.4. Without positive heat input there is nothing to divide by; the zero is a
  // filler and efficiencyKnown tells the caller to print N/A.
  values[6] = efficiencyKnown ? (t.workOut - t.workIn) / t.heatIn : 0.0f;
  values[7] = t.moles * toDisplayFactor(kMO, true);
  values[8] = t.mass * toDisplayFactor(kMA, true);
  values[9] = t.volume * toDisplayFactor(kVR, true);
}

void showWorkHeatSummary() {
  if (gDoc.processCount == 0) return;
  hidePointer();
  drawRaisedBox(kPanelLeft, kPanelRight, kPanelTop, kPanelTop + 15 * lineHeight);
  drawWorkHeatLabels();
  WorkHeatTotals totals{};
  // The labels are already on the screen at this point, so a failed evaluation has to repaint the
  // drawing area and show the pointer before leaving.
  if (!evaluateWorkHeat(totals)) {
    redrawDrawingArea();
    showPointer();
    return;
  }
  float values[kWorkHeatRowCount];
  bool efficiencyKnown = false;
  workHeatValues(totals, values, efficiencyKnown);
  const int x = kWorkHeatLeft + 31 * charWidth;
  for (int k = 0; k < kWorkHeatRowCount; ++k) {
    const int y = workHeatY(kWorkHeatRows[k].row);
    if (k == 6 && !efficiencyKnown)
      text(x, y, kValueColour, "N/A");
    else
      number(x, y, values[k]);
  }
  waitForUser();
  redrawDrawingArea();
}

// ---------------------------------------------------------------------------
// Reference properties of one state
// ---------------------------------------------------------------------------
namespace {

struct ReferenceRow {
  const char* label;
  int unitVar;  // the state variable whose unit text and factor the value takes
};

// The order must match the values array filled by referenceValues. The gas constant and both heat
// capacities borrow the unit and factor of kS.
constexpr ReferenceRow kReferenceRows[] = {
    {"Ref H", kH}, {"Ref P", kP}, {"Ref T", kT}, {"Ref U", kU}, {"Ref S", kS},
    {"Gas Const", kS}, {"Cp (@RefT)", kS}, {"Cp (@T)", kS}, {"MW", kMolecularWeight},
};
constexpr int kReferenceRowCount = sizeof kReferenceRows / sizeof kReferenceRows[0];
constexpr int kReferenceUnitColumn = 11, kReferenceValueColumn = 26;

}  // namespace

// Fills nine floats in internal units; showReferenceProperties applies the display factors. The
// mixture is set up first when the composition is known, before the state's fields are read and
// cpAt is called.
void referenceValues(int state, float* values) {
  if (compositionKnown(state)) setUpMixture(state);
  const StateRecord& s = gDoc.states[state];
  values[0] = s.refH;
  values[1] = kRefPressure;
  values[2] = kRefTemperature;
  values[3] = s.refU;
  values[4] = s.refS;
  values[5] = s.gasConst;
  values[6] = cpAt(kRefTemperature, state);
  values[7] = cpAt(s.var[kT], state);
  values[8] = s.moleWt;
}

void showReferenceProperties(int state) {
  if (state < 0 || state >= gDoc.stateCount) return;
  hidePointer();
  // Units from column 11 (after "Cp (@RefT)"), values from 26 (after "[lbm/lbm-mole]").
  const int width = 6 + (kReferenceValueColumn + kValueChars) * charWidth;
  // Centres the box on the screen. With a charWidth of 8 the width is 6 + 37 * 8 = 302, so the box
  // starts 151 pixels left of the middle.
  const int boxLeft = screenWidth / 2 - width / 2;
  SavedBoxGuard box(openSavedBox(boxLeft, boxLeft + width, 130, 240));
  if (!box) {
    showPointer();
    return;
  }
  float values[kReferenceRowCount];
  referenceValues(state, values);
  const int left = boxLeft + 3, valueX = left + kReferenceValueColumn * charWidth;
  char cell[24];
  std::snprintf(cell, sizeof cell, " STATE %d:", state);
  text(valueX, 133, kLabelColour, cell);
  for (int k = 0; k < kReferenceRowCount; ++k) {
    const int y = 133 + (k + 1) * lineHeight;
    const ReferenceRow& row = kReferenceRows[k];
    text(left, y, kLabelColour, row.label);
    text(left + kReferenceUnitColumn * charWidth, y, kLabelColour, unitsLabel(row.unitVar, false));
    number(valueX, y, values[k] * toDisplayFactor(row.unitVar, false));
  }
  waitForUser();
  // waitForUser left the pointer showing. It is hidden again so that the box closes without the
  // pointer drawn over it.
  hidePointer();
  box.close();
  showPointer();
}
