// Parametric sweeps: the points, the recalculation at each, the CSV table
// and the SVG chart.
//
//   1. Snapshots of the records a calculation changes
//   2. Running a sweep
//   3. CSV
//   4. SVG
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "calc/calc.h"
#include "engine/engine.h"
#include "study/study.h"
#include "study/study_internal.h"

// ===========================================================================
// 1. Snapshots
// ===========================================================================
namespace studyinternal {

Snapshot takeSnapshot() {
  Snapshot s;
  std::memcpy(s.states, gDoc.states, sizeof s.states);
  std::memcpy(s.processes, gDoc.processes, sizeof s.processes);
  s.stateCount = gDoc.stateCount;
  s.processCount = gDoc.processCount;
  return s;
}

// Only the records in use (in the snapshot or now) and the scratch slot can
// differ: a calculation works on nothing else, so the rest is not copied.
void restoreSnapshot(const Snapshot& s) {
  const int states = std::clamp<int>(std::max(s.stateCount, gDoc.stateCount), 0, kMaxStates);
  const int processes = std::clamp<int>(std::max(s.processCount, gDoc.processCount), 0, kMaxProcesses);
  std::memcpy(gDoc.states, s.states, sizeof s.states[0] * static_cast<size_t>(states));
  std::memcpy(gDoc.processes, s.processes, sizeof s.processes[0] * static_cast<size_t>(processes));
  gDoc.states[kScratch] = s.states[kScratch];
  gDoc.processes[kScratch] = s.processes[kScratch];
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

void giveValue(const ValueRef& v, double shown) {
  const float si = static_cast<float>(shown * toSiFactor(v.var, v.process));
  if (v.process) {
    ProcessRecord& p = gDoc.processes[v.index];
    p.var[v.var] = si;
    p.varStatus[v.var] = kUser;
    if (v.var == kMO || v.var == kMA || v.var == kVR) coupleFlowRates(v.index, v.var);
  } else {
    gDoc.states[v.index].var[v.var] = si;
    gDoc.states[v.index].varStatus[v.var] = kUser;
  }
}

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

std::vector<SweepRow> runPoints(const std::vector<ValueRef>& given, const std::vector<std::vector<double>>& points,
                                const std::vector<ValueRef>& shown) {
  std::vector<SweepRow> rows;
  const Snapshot original = studyinternal::takeSnapshot();
  CollectMessages messages;
  rows.reserve(points.size());
  for (const std::vector<double>& point : points) {
    studyinternal::restoreSnapshot(original);
    studyinternal::clearCalculatedValues();
    messages.restart();
    SweepRow row;
    row.swept = point.empty() ? 0.0 : point[0];
    for (size_t k = 0; k < given.size() && k < point.size(); ++k) giveValue(given[k], point[k]);
    row.calculated = calculateDocument() == 1;
    for (const ValueRef& v : shown) {
      bool known = false;
      const double value = shownValue(v, known);
      row.values.push_back(row.calculated && known ? value : std::nan(""));
    }
    row.messages = joined(messages.collector());
    rows.push_back(std::move(row));
  }
  studyinternal::restoreSnapshot(original);
  return rows;
}

std::vector<SweepRow> runSweep(const SweepPlan& plan, const std::vector<ValueRef>& shown) {
  std::vector<std::vector<double>> points;
  points.reserve(static_cast<size_t>(std::max(plan.points, 0)));
  for (int i = 0; i < plan.points; ++i) points.push_back({sweepPoint(plan, i)});
  return runPoints({plan.value}, points, shown);
}

// ===========================================================================
// 3. CSV
// ===========================================================================
namespace {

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
  char text[48];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v, format, precision);
  return std::string(text, r.ptr);
}

std::string numberText(double v) {
  if (!std::isfinite(v)) return "";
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
    ok = std::fputs(line.c_str(), out) >= 0 && ok;
  }
  return ok;
}

// ===========================================================================
// 4. SVG
// ===========================================================================
namespace {

constexpr double kWidth = 640, kChartHeight = 300;
constexpr double kLeft = 90, kRight = 20, kTop = 30, kBottom = 50;
constexpr int kTicks = 5;

std::string escaped(const std::string& text) {
  std::string s;
  for (char c : text) {
    if (c == '<') s += "&lt;";
    else if (c == '>') s += "&gt;";
    else if (c == '&') s += "&amp;";
    else if (c == '"') s += "&quot;";
    else s += c;
  }
  return s;
}

struct Axis {
  double lo, hi;
  bool log;
  double position(double v, double from, double to) const {  // from: pixel of lo, to: pixel of hi
    const double f = log ? (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo)) : (v - lo) / (hi - lo);
    return from + (to - from) * f;
  }
  double tick(int i) const {
    const double f = static_cast<double>(i) / (kTicks - 1);
    return log ? lo * std::pow(hi / lo, f) : lo + (hi - lo) * f;
  }
};

// The range of the finite values; a single value gets +-10 % (or +-1 at zero).
Axis axisOf(const std::vector<double>& values, bool log) {
  double lo = INFINITY, hi = -INFINITY;
  for (double v : values)
    if (std::isfinite(v) && (!log || v > 0.0)) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  if (!(lo <= hi)) return {0.0, 1.0, false};
  if (lo == hi) {
    const double d = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.1;
    if (log) return {lo / 1.1, hi * 1.1, true};
    return {lo - d, hi + d, false};
  }
  return {lo, hi, log};
}

std::string fmt(double v) { return charsText(v, std::chars_format::general, 4); }

std::string pixel(double v) { return charsText(v, std::chars_format::fixed, 2); }

}  // namespace

bool writeSweepSvg(FILE* out, const SweepPlan& plan, const std::vector<ValueRef>& shown,
                   const std::vector<SweepRow>& rows) {
  const size_t charts = std::max<size_t>(shown.size(), 1);
  const double height = kChartHeight * static_cast<double>(charts);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    pixel(kWidth) + "\" height=\"" + pixel(height) + "\" viewBox=\"0 0 " + pixel(kWidth) + " " +
                    pixel(height) + "\" font-family=\"sans-serif\" font-size=\"11\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  std::vector<double> xs;
  for (const SweepRow& r : rows) xs.push_back(r.swept);
  const Axis x = axisOf(xs, plan.logarithmic);
  const double x0 = kLeft, x1 = kWidth - kRight;
  for (size_t c = 0; c < shown.size(); ++c) {
    std::vector<double> ys;
    for (const SweepRow& r : rows) ys.push_back(r.values[c]);
    const Axis y = axisOf(ys, false);
    const double top = kChartHeight * static_cast<double>(c);
    const double y0 = top + kChartHeight - kBottom, y1 = top + kTop;  // pixels of y.lo and y.hi
    svg += "<g class=\"chart\" data-x-name=\"" + escaped(valueName(plan.value)) + "\" data-y-name=\"" +
           escaped(valueName(shown[c])) + "\">\n";
    svg += "<rect x=\"" + pixel(x0) + "\" y=\"" + pixel(y1) + "\" width=\"" + pixel(x1 - x0) + "\" height=\"" +
           pixel(y0 - y1) + "\" fill=\"none\" stroke=\"black\"/>\n";
    for (int t = 0; t < kTicks; ++t) {
      const double xv = x.tick(t), px = x.position(xv, x0, x1);
      const double yv = y.tick(t), py = y.position(yv, y0, y1);
      svg += "<line x1=\"" + pixel(px) + "\" y1=\"" + pixel(y0) + "\" x2=\"" + pixel(px) + "\" y2=\"" + pixel(y0 + 5) +
             "\" stroke=\"black\"/><text x=\"" + pixel(px) + "\" y=\"" + pixel(y0 + 17) +
             "\" text-anchor=\"middle\">" + fmt(xv) + "</text>\n";
      svg += "<line x1=\"" + pixel(x0 - 5) + "\" y1=\"" + pixel(py) + "\" x2=\"" + pixel(x0) + "\" y2=\"" + pixel(py) +
             "\" stroke=\"black\"/><text x=\"" + pixel(x0 - 8) + "\" y=\"" + pixel(py + 4) +
             "\" text-anchor=\"end\">" + fmt(yv) + "</text>\n";
    }
    svg += "<text class=\"x-label\" x=\"" + pixel((x0 + x1) / 2) + "\" y=\"" + pixel(y0 + 36) +
           "\" text-anchor=\"middle\">" + escaped(valueName(plan.value)) + "</text>\n";
    svg += "<text class=\"y-label\" x=\"" + pixel(x0) + "\" y=\"" + pixel(top + 18) + "\" text-anchor=\"start\">" +
           escaped(valueName(shown[c])) + "</text>\n";
    std::string line;
    for (size_t i = 0; i < rows.size(); ++i) {
      const double v = rows[i].values[c];
      if (!std::isfinite(v) || (x.log && !(rows[i].swept > 0.0))) {
        if (!line.empty()) svg += "<polyline fill=\"none\" stroke=\"#1f5fbf\" points=\"" + line + "\"/>\n";
        line.clear();
        continue;
      }
      const double px = x.position(rows[i].swept, x0, x1), py = y.position(v, y0, y1);
      line += (line.empty() ? "" : " ") + pixel(px) + "," + pixel(py);
      svg += "<circle class=\"point\" cx=\"" + pixel(px) + "\" cy=\"" + pixel(py) + "\" r=\"2.5\" fill=\"#1f5fbf\" data-x=\"" +
             numberText(rows[i].swept) + "\" data-y=\"" + numberText(v) + "\"/>\n";
    }
    if (!line.empty()) svg += "<polyline fill=\"none\" stroke=\"#1f5fbf\" points=\"" + line + "\"/>\n";
    svg += "</g>\n";
  }
  svg += "</svg>\n";
  return std::fputs(svg.c_str(), out) >= 0;
}
