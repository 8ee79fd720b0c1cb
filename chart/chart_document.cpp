// The chart of a document: every plottable process as the path the window's
// chart draws, every complete state as a numbered mark, axes titled with the
// variable and its units in force, the document's name in the title.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "chart/chart.h"
#include "document/document.h"
#include "thermo/thermo.h"

namespace {

// Turns the loaded document into a Chart on a plane of two property variables. documentChart
// gathers a line for each process that can be plotted and a mark for each complete state,
// multiplies their SI values into display units, and then fits both axes to what it gathered. The
// points of a curve come back through collectPoint, which walkProcessPath calls as it goes. A
// variable's number indexes both the name table and a state's var array, so the two must keep the
// same order.
struct VariableName {
  const char* name;
  const char* symbol;
  const char* aliases[3];              // lower-case spellings taken by parseChartVariable
};
constexpr VariableName kVariables[kChartVariables] = {
    {"Pressure", "P", {"p", "pressure", nullptr}},
    {"Temperature", "T", {"t", "temperature", nullptr}},
    {"Specific Volume", "v", {"v", "sv", "volume"}},
    {"Enthalpy", "h", {"h", "enthalpy", nullptr}},
    {"Internal Energy", "u", {"u", "energy", nullptr}},
    {"Entropy", "s", {"s", "entropy", nullptr}},
    {"Availability", "z", {"z", "availability", nullptr}},
};

bool valid(int var) { return var >= 0 && var < kChartVariables; }

// Travels through walkProcessPath as the untyped context. It borrows the series' point list, so
// that series must not move until the walk has returned.
struct Collect {
  std::vector<ChartPoint>* points;
  double xFactor, yFactor;
};

void collectPoint(float x, float y, void* context) {
  Collect& c = *static_cast<Collect*>(context);
  c.points->push_back({x * c.xFactor, y * c.yFactor});
}

}  // namespace

const char* chartVariableName(int var) { return valid(var) ? kVariables[var].name : ""; }
const char* chartVariableSymbol(int var) { return valid(var) ? kVariables[var].symbol : ""; }

// The whole text must match an alias, in any case: "SV" and "sv" both give 2. When nothing
// matches, `var` keeps its old value.
bool parseChartVariable(const std::string& text, int& var) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int v = 0; v < kChartVariables; ++v)
    for (const char* alias : kVariables[v].aliases)
      if (alias && lower == alias) {
        var = v;
        return true;
      }
  return false;
}

std::string chartAxisTitle(int var) {
  if (!valid(var)) return "";
  return std::string(kVariables[var].name) + " " + kVariables[var].symbol + " " + unitsLabel(var, false);
}

Chart documentChart(int xVar, int yVar, bool logX, bool logY, bool& empty) {
  Chart chart;
  empty = true;
  if (!valid(xVar) || !valid(yVar)) return chart;
  const double xFactor = toDisplayFactor(xVar, false), yFactor = toDisplayFactor(yVar, false);
  const char* name = gDoc.fileName[0] ? gDoc.fileName : kUntitledName;
  const char* base = std::strrchr(name, '/');
  // The vertical variable comes first: "work/a.kx1" with s across and T up gives "a.kx1: T-s
  // diagram".
  chart.title = std::string(base ? base + 1 : name) + ": " + chartVariableSymbol(yVar) + "-" + chartVariableSymbol(xVar) +
                " diagram";
  ChartPanel panel;
  int colour = 0;
  for (int p = 0; p < gDoc.processCount; ++p) {
    if (!processPlottable(p) || processPathEmpty(p, xVar, yVar)) continue;
    const ProcessRecord& r = gDoc.processes[p];
    ChartSeries s;
    s.process = p;
    s.kind = processTypeName(r.type);
    s.name = std::to_string(r.inlet) + "-" + std::to_string(r.exit) + " " + s.kind;
    s.style = isStraightProcess(r.type) ? SeriesStyle::Dashed : SeriesStyle::Line;
    // Counts drawn processes, so a skipped one leaves no gap in the palette.
    s.colour = colour++;
    // The walk hands over points after the inlet, so the line's start is added here.
    s.points.push_back({gDoc.states[r.inlet].var[xVar] * xFactor, gDoc.states[r.inlet].var[yVar] * yFactor});
    Collect c{&s.points, xFactor, yFactor};
    walkProcessPath(p, xVar, yVar, collectPoint, &c);
    panel.series.push_back(std::move(s));
  }
  // States that belong to no drawn process are marked too, and can make a chart on their own.
  for (int st = 0; st < gDoc.stateCount; ++st) {
    if (stateCompleteness(st) < 0) continue;
    ChartMark m;
    m.at = {gDoc.states[st].var[xVar] * xFactor, gDoc.states[st].var[yVar] * yFactor};
    m.label = std::to_string(st);
    m.state = st;
    panel.marks.push_back(m);
  }
  // The range of everything drawn; a log axis only where every value is positive.
  double xLo = INFINITY, xHi = -INFINITY, yLo = INFINITY, yHi = -INFINITY;
  auto widen = [&](const ChartPoint& q) {
    // With this argument order a NaN coordinate fails the comparison and leaves the limits as they
    // were.
    xLo = std::min(xLo, q.x);
    xHi = std::max(xHi, q.x);
    yLo = std::min(yLo, q.y);
    yHi = std::max(yHi, q.y);
  };
  for (const ChartSeries& s : panel.series)
    for (const ChartPoint& q : s.points) widen(q);
  for (const ChartMark& m : panel.marks) widen(m.at);
  // The limits are still inverted if no point widened them; the chart then goes back with its
  // title but no panel.
  if (!(xLo <= xHi) || !(yLo <= yHi)) return chart;
  empty = false;
  // A requested log axis falls back to a linear one when the smallest value is zero or negative.
  panel.x = roundAxis(xLo, xHi, logX && xLo > 0.0);
  panel.y = roundAxis(yLo, yHi, logY && yLo > 0.0);
  panel.x.title = chartAxisTitle(xVar);
  panel.y.title = chartAxisTitle(yVar);
  panel.legend = !panel.series.empty();
  chart.panels.push_back(std::move(panel));
  return chart;
}
