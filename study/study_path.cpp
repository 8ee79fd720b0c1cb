// The path of a process in two state properties, as the property chart
// samples it (chart/: the scratch state stepped from the inlet to the exit in
// the property that changes most, the path relations fixing the rest of it),
// in the units in force.
#include <cmath>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "chart/chart.h"
#include "document/document.h"
#include "notify/notify.h"
#include "study/study.h"
#include "thermo/thermo.h"

namespace {

// The scratch slots as they were, whatever way the sampling ends.
class KeepScratch {
 public:
  KeepScratch() : state_(gDoc.states[kScratch]), process_(gDoc.processes[kScratch]) {}
  ~KeepScratch() {
    gDoc.states[kScratch] = state_;
    gDoc.processes[kScratch] = process_;
    clearFloatingPoint();
  }
  KeepScratch(const KeepScratch&) = delete;
  KeepScratch& operator=(const KeepScratch&) = delete;

 private:
  StateRecord state_;
  ProcessRecord process_;
};

// Points in the units in force, as the nearest double of their shortest decimal.
struct PathPoints {
  float fx, fy;
  std::vector<double>& xs;
  std::vector<double>& ys;
  void add(float x, float y) {
    xs.push_back(nearestShortest(fx == 1.0f ? x : x * fx));
    ys.push_back(nearestShortest(fy == 1.0f ? y : y * fy));
  }
};

void takePoint(float x, float y, void* context) { static_cast<PathPoints*>(context)->add(x, y); }

}  // namespace

bool processPath(int process, int xVar, int yVar, int steps, std::vector<double>& xs, std::vector<double>& ys,
                 std::string& why) {
  xs.clear();
  ys.clear();
  if (process < 0 || process >= gDoc.processCount) {
    why = "process " + std::to_string(process) + " does not exist (the document has " +
          std::to_string(gDoc.processCount) + " processes)";
    return false;
  }
  if (xVar < 0 || xVar > kZ || yVar < 0 || yVar > kZ) {
    why = "a path is drawn in P, T, SV, H, U, S or Z";
    return false;
  }
  if (steps < 1 || steps > kMaxPathSteps) {
    why = "the number of steps must be 1.." + std::to_string(kMaxPathSteps);
    return false;
  }
  const ProcessRecord& p = gDoc.processes[process];
  if (p.inlet < 0 || p.exit < 0 || p.inlet >= gDoc.stateCount || p.exit >= gDoc.stateCount ||
      stateCompleteness(p.inlet) < 0 || stateCompleteness(p.exit) < 0) {
    why = "process " + std::to_string(process) + ": its end states are not both known; calculate the document first";
    return false;
  }
  const KeepScratch keep;
  const QuietNotifications quiet(true);
  PathPoints points{toDisplayFactor(xVar, false), toDisplayFactor(yVar, false), xs, ys};
  try {
    points.add(gDoc.states[p.inlet].var[xVar], gDoc.states[p.inlet].var[yVar]);
    walkProcessPath(process, xVar, yVar, takePoint, &points, steps);
  } catch (const CalcAbort&) {
    why = "process " + std::to_string(process) + ": the path relations gave up part-way";
    return !xs.empty();
  }
  return true;
}
