// Studies of a document on top of the engine: parametric sweeps (one value
// stepped over a range, the diagram recalculated at every point, chosen
// values collected), the sweep as CSV and as an SVG chart, and a plain report
// of what is missing for every value the calculation left unknown.
//
// Values are read and written in the units in force (gDoc.units: SI, or
// English); the document itself always holds SI.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "document/numbers.h"  // nearestShortest: values as the shortest decimal

#include "chart/chart.h"

// ===========================================================================
// Naming a value of the document
// ===========================================================================
struct ValueRef {
  bool process = false;                      // false: a state variable, true: a process variable
  int index = 0;                             // the state or process index (0-based)
  int var = 0;                               // kP..kA for a state, kW..kVR for a process
};
bool parseValueRef(const std::string& text, ValueRef& out, std::string& why);  // "state 0 P", "process 1 W": false with a reason
std::string valueName(const ValueRef& v);    // "state 0 P [Pa]": the name with the units in force
bool valueExists(const ValueRef& v, std::string& why);   // the state/process exists in the document and has that value
double shownValue(const ValueRef& v, bool& known);       // the stored value in the units in force, as nearestShortest; known: status not '?'
std::string numberWord(double v);            // v in at most 6 significant digits with '.', whatever the locale
bool valueTypable(const ValueRef& v, double shown, bool given, std::string& why);  // the data window would take it (given: as a user value there)

// ===========================================================================
// Sweeps
// ===========================================================================
struct SweepPlan {
  ValueRef value;                            // the value that is stepped (becomes a user value)
  double from = 0.0, to = 0.0;               // first and last point, units in force
  int points = 0;                            // 2..kMaxSweepPoints (1 allowed when from == to)
  bool logarithmic = false;                  // equal ratios instead of equal steps
};
constexpr int kMaxSweepPoints = 100000;
bool parseSweepPlan(const std::string& text, bool logarithmic, SweepPlan& out, std::string& why);  // "state 0 P 1e5 1e6 10"
bool checkSweep(const SweepPlan& plan, std::string& why);  // against the loaded document: a value the data window would accept
double sweepPoint(const SweepPlan& plan, int i);           // the i-th point, units in force

struct SweepRow {
  double swept = 0.0;                        // the point, units in force
  bool calculated = false;                   // the calculation finished at this point
  std::vector<double> values;                // one per shown value; NaN where it is unknown or the point failed
  std::string messages;                      // what the user would have been shown, joined by "; "
};
// Steps the swept value over the points on the loaded document: each point
// starts from the document as loaded, with the swept value given and every
// calculated value cleared, then solves the network and calculates. The
// document is left as loaded. Messages go to the rows, not to the notifier.
std::vector<SweepRow> runSweep(const SweepPlan& plan, const std::vector<ValueRef>& shown);
// The same over points of several given values at once (a grid, or any list
// of points): points[i][k] is the i-th point's value of given[k], units in
// force; a row's `swept` is its value of given[0].
std::vector<SweepRow> runPoints(const std::vector<ValueRef>& given, const std::vector<std::vector<double>>& points,
                                const std::vector<ValueRef>& shown);
bool writeSweepCsv(FILE* out, const SweepPlan& plan, const std::vector<ValueRef>& shown,
                   const std::vector<SweepRow>& rows);   // header of names with units, a row per point, messages last
// The sweep as a chart against the swept value: shown values of one unit
// share a panel with a legend, other units get panels of their own below,
// sharing the x axis; markers on lines of up to a few hundred points, longer
// lines thinned to what the pixels can show.
Chart sweepChart(const SweepPlan& plan, const std::vector<ValueRef>& shown, const std::vector<SweepRow>& rows);
bool writeSweepSvg(FILE* out, const SweepPlan& plan, const std::vector<ValueRef>& shown,
                   const std::vector<SweepRow>& rows);   // sweepChart as SVG

// ===========================================================================
// What is missing
// ===========================================================================
// Plain sentences for the calculated document: for every value left '?',
// what would determine it (state rules, process relations, the flow
// network), and what is over-specified. A complete document gives none.
std::vector<std::string> explainDocument(const std::vector<std::string>& messages);
std::vector<std::string> overSpecified(const std::vector<std::string>& messages);  // only the sentences about what is given too often

// ===========================================================================
// The path of a process in two state properties
// ===========================================================================
// The curve the property chart draws for a process of the calculated
// document: from the inlet to the exit in `steps` equal steps of the property
// that changes most (the path relations fix each point), or the straight
// segment of a machine, mixer, reactor or irreversible process. Values in
// the units in force; points the path relations cannot fix are left out.
// False with a reason when the process or its end states are not known.
constexpr int kMaxPathSteps = 10000;
bool processPath(int process, int xVar, int yVar, int steps, std::vector<double>& xs, std::vector<double>& ys,
                 std::string& why);
