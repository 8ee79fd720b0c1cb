// Parametric sweeps: the points, the recalculation at each, the CSV table
// and the SVG chart.
//
//   1. Snapshots of the records a calculation changes
//   2. Running a sweep
//   3. CSV
//   4. The chart
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "document/numbers.h"
#include "calc/calc.h"
#include "chartdraw/chartdraw.h"
#include "engine/engine.h"
#include "study/study.h"
#include "study/study_internal.h"

// ===========================================================================
// 1. Snapshots
// ===========================================================================
namespace studyinternal {

// Recalculates the document at each point of a sweep and turns the resulting rows into a CSV table
// or an SVG chart. runPoints saves the states and processes once; before each point it puts them
// back, clears the calculated values and writes the point's inputs, then calls calculateDocument
// and reads the results through shownValue. All of this works on the global gDoc, which holds its
// former records again when runPoints returns. The CSV and chart writers take their numbers from
// the rows, and from the document only names and unit labels.
Snapshot takeSnapshot() {
  Snapshot s;
  std::memcpy(s.states, gDoc.states, sizeof s.states);
  std::memcpy(s.processes, gDoc.processes, sizeof s.processes);
  s.stateCount = gDoc.stateCount;
  s.processCount = gDoc.processCount;
  return s;
}

// Copies the whole arrays, not just the records below the counts, so slots past stateCount and
// processCount come back as well.
void restoreSnapshot(const Snapshot& s) {
  std::memcpy(gDoc.states, s.states, sizeof s.states);
  std::memcpy(gDoc.processes, s.processes, sizeof s.processes);
  gDoc.stateCount = s.stateCount;
  gDoc.processCount = s.processCount;
}

void clearCalculatedValues() {
  clearCalculated();       // the state values and W, TW, Q, TS, n/eff
  clearCalculatedFlows();  // MO, MA, VR
}

}  // namespace studyinternal

// ===========================================================================
// 2. Running a sweep
// ===========================================================================
namespace {

using studyinternal::Snapshot;

// The index and variable go straight into the record arrays, so the reference must already have
// passed valueExists. Status kUser makes the number an input, which clearing the calculated values
// leaves alone.
void giveValue(const ValueRef& v, double shown) {
  const float si = static_cast<float>(shown * toSiFactor(v.var, v.process));
  if (v.process) {
    ProcessRecord& p = gDoc.processes[v.index];
    p.var[v.var] = si;
    p.varStatus[v.var] = kUser;
    // Runs after the value and its status are stored, and is told which of the three flow
    // variables was just given.
    if (v.var == kMO || v.var == kMA || v.var == kVR) coupleFlowRates(v.index, v.var);
  } else {
    gDoc.states[v.index].var[v.var] = si;
    gDoc.states[v.index].varStatus[v.var] = kUser;
  }
}

// Two texts "a" and "b" become "a; b"; an empty collector gives an empty string.
std::string joined(const MessageCollector& c) {
  std::string s;
  for (int i = 0; i < c.count; ++i) {
    if (i) s += "; ";
    s += c.texts[i];
  }
  return s;
}

// Installs a collecting notifier for the life of the object.
class CollectMessages {
 public:
  // previous_ is read in the initializer list, before collectMessages installs the new notifier;
  // read later, it would hold this object's own notifier and the destructor could not put the old
  // one back.
  CollectMessages() : previous_(currentNotifier()) { collectMessages(collector_, notifier_); }
  ~CollectMessages() { setNotifier(previous_); }
  CollectMessages(const CollectMessages&) = delete;
  CollectMessages& operator=(const CollectMessages&) = delete;
  MessageCollector& collector() { return collector_; }
  void restart() { clearCollector(collector_); }

 private:
  const Notifier* previous_;
  MessageCollector collector_;
  Notifier notifier_;
};

}  // namespace

// The k-th number of a point goes to the k-th entry of given. Surplus numbers are ignored, and a
// point that is too short leaves the remaining entries as the document had them.
std::vector<SweepRow> runPoints(const std::vector<ValueRef>& given, const std::vector<std::vector<double>>& points,
                                const std::vector<ValueRef>& shown) {
  std::vector<SweepRow> rows;
  const Snapshot original = studyinternal::takeSnapshot();
  CollectMessages messages;
  rows.reserve(points.size());
  for (const std::vector<double>& point : points) {
    // Each point starts from the same records, so no result of one point can serve as input to the
    // next. Clearing follows because the snapshot itself may hold calculated values.
    studyinternal::restoreSnapshot(original);
    studyinternal::clearCalculatedValues();
    messages.restart();
    SweepRow row;
    // Only the first input is recorded as the swept value, even when a point sets several.
    row.swept = point.empty() ? 0.0 : point[0];
    for (size_t k = 0; k < given.size() && k < point.size(); ++k) giveValue(given[k], point[k]);
    row.calculated = calculateDocument() == 1;
    for (const ValueRef& v : shown) {
      bool known = false;
      const double value = shownValue(v, known);
      // NaN stands in for a failed calculation or an unknown value, so values[c] still lines up
      // with shown[c]. The CSV leaves such a field empty and the chart breaks its line there.
      row.values.push_back(row.calculated && known ? value : std::nan(""));
    }
    row.messages = joined(messages.collector());
    rows.push_back(std::move(row));
  }
  // The snapshot was taken before the first clearing, so this also brings back the results the
  // document showed before the sweep.
  studyinternal::restoreSnapshot(original);
  return rows;
}

std::vector<SweepRow> runSweep(const SweepPlan& plan, const std::vector<ValueRef>& shown) {
  std::vector<std::vector<double>> points;
  // A negative count would turn into a huge size_t; with max it reserves nothing and the loop
  // below adds no points.
  points.reserve(static_cast<size_t>(std::max(plan.points, 0)));
  for (int i = 0; i < plan.points; ++i) points.push_back({sweepPoint(plan, i)});
  return runPoints({plan.value}, points, shown);
}

// ===========================================================================
// 3. CSV
// ===========================================================================
namespace {

// A quote inside a quoted field is doubled, so a "b", c becomes "a ""b"", c". A newline becomes a
// space, which keeps a record on one line.
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c == '\n' ? ' ' : c;
  }
  return quoted + "\"";
}

// Numbers with '.' whatever the host program's locale.
std::string charsText(double v, std::chars_format format, int precision) {
  // Has to stand above the one-argument numberText: once declared in this namespace, that name
  // would hide the three-argument one from document/numbers.h and this call would not compile.
  return numberText(v, format, precision);
}

std::string numberText(double v) {
  if (!std::isfinite(v)) return "";
  // Nine significant digits are enough to tell any two different floats apart.
  return charsText(v, std::chars_format::general, 9);
}

}  // namespace

bool writeSweepCsv(FILE* out, const SweepPlan& plan, const std::vector<ValueRef>& shown,
                   const std::vector<SweepRow>& rows) {
  std::string header = csvField(valueName(plan.value));
  for (const ValueRef& v : shown) header += "," + csvField(valueName(v));
  header += ",messages\n";
  bool ok = std::fputs(header.c_str(), out) >= 0;
  for (const SweepRow& r : rows) {
    std::string line = numberText(r.swept);
    for (double v : r.values) line += "," + numberText(v);
    line += "," + csvField(r.messages) + "\n";
    // The write comes before "&& ok", so later rows are still attempted after a failure while the
    // result stays false.
    ok = std::fputs(line.c_str(), out) >= 0 && ok;
  }
  return ok;
}

// ===========================================================================
// 4. The chart
// ===========================================================================
namespace {

constexpr size_t kMarkerLimit = 300;   // points on a line drawn as markers as well
constexpr int kColumns = 1100;         // pixel columns a line can show (a 1200-pixel PNG's plot)

}  // namespace

// Each row must hold one value per entry of shown, in the same order, as runPoints builds them.
Chart sweepChart(const SweepPlan& plan, const std::vector<ValueRef>& shown, const std::vector<SweepRow>& rows) {
  Chart chart;
  // One panel per unit: values of the same unit share a panel and a legend.
  std::vector<std::string> units;
  // members[k] lists the positions in shown whose unit is units[k]; the two vectors grow together.
  // Units A, B, A give {0, 2} and {1}.
  std::vector<std::vector<size_t>> members;
  for (size_t c = 0; c < shown.size(); ++c) {
    const std::string u = unitsLabel(shown[c].var, shown[c].process);
    size_t k = 0;
    while (k < units.size() && units[k] != u) ++k;
    if (k == units.size()) {
      units.push_back(u);
      members.emplace_back();
    }
    members[k].push_back(c);
  }
  // The limits start crossed, so xLo > xHi afterwards means that no usable swept value was found,
  // and the axis falls back to 0..1.
  double xLo = INFINITY, xHi = -INFINITY;
  for (const SweepRow& r : rows)
    if (std::isfinite(r.swept) && (!plan.logarithmic || r.swept > 0.0)) {
      xLo = std::min(xLo, r.swept);
      xHi = std::max(xHi, r.swept);
    }
  ChartAxis x = roundAxis(xLo <= xHi ? xLo : 0.0, xLo <= xHi ? xHi : 1.0, plan.logarithmic && xLo > 0.0);
  x.title = valueName(plan.value);
  for (size_t k = 0; k < units.size(); ++k) {
    ChartPanel panel;
    panel.x = x;
    double yLo = INFINITY, yHi = -INFINITY;
    for (size_t c : members[k]) {
      ChartSeries s;
      s.name = valueName(shown[c]);
      // The colour follows the position in shown, not in the panel, so values in different panels
      // get different numbers.
      s.colour = static_cast<int>(c);
      bool gap = false;
      for (const SweepRow& r : rows) {
        const double v = r.values[c];
        if (!std::isfinite(v) || !std::isfinite(r.swept) || (x.log && !(r.swept > 0.0))) {
          gap = true;
          continue;
        }
        // A break is the index of the first point after a gap. Values 1, NaN, NaN, 4 keep two
        // points and one break at index 1; a gap before the first point or after the last adds
        // none.
        if (gap && !s.points.empty()) s.breaks.push_back(s.points.size());
        gap = false;
        s.points.push_back({r.swept, v});
        yLo = std::min(yLo, v);
        yHi = std::max(yHi, v);
      }
      s.style = s.points.size() <= kMarkerLimit ? SeriesStyle::LineAndMarkers : SeriesStyle::Line;
      // With 301 points or more the line is thinned. The y limits were already taken from the full
      // set, so thinning cannot narrow the axis.
      if (s.style == SeriesStyle::Line) s = thinnedSeries(s, x.lo, x.hi, x.log, kColumns);
      panel.series.push_back(std::move(s));
    }
    panel.y = roundAxis(yLo <= yHi ? yLo : 0.0, yLo <= yHi ? yHi : 1.0, false);
    // A lone value names the axis itself; several share the unit as title and need the legend to
    // tell them apart.
    panel.y.title = members[k].size() == 1 ? valueName(shown[members[k][0]]) : units[k];
    panel.legend = members[k].size() > 1;
    chart.panels.push_back(std::move(panel));
  }
  return chart;
}

bool writeSweepSvg(FILE* out, const SweepPlan& plan, const std::vector<ValueRef>& shown,
                   const std::vector<SweepRow>& rows) {
  const std::string svg = chartSvg(sweepChart(plan, shown, rows));
  return std::fwrite(svg.data(), 1, svg.size(), out) == svg.size();
}
