// The path of a process in two state properties, as the property chart
// samples it: the scratch state is stepped from the inlet to the exit in the
// property that changes most and the path relations fix the rest of it.
#include <cmath>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "document/document.h"
#include "notify/notify.h"
#include "study/study.h"
#include "thermo/thermo.h"

namespace {

constexpr int kRefinementLimit = 100;  // completion rounds per point

// Processes whose path is no property relation between the end states: one straight segment.
bool isStraight(int type) {
  switch (type) {
    case kIrreversible: case kMixer: case kReactor: case kCompressor:
    case kTurbine: case kNozzle: case kDiffuser:
      return true;
    default:
      return false;
  }
}

// Availability cannot drive a path: P or SV drives it and Z is read back.
int drivingVariable(int axis, int other) {
  if (axis != kZ) return axis;
  return other == kP ? kSV : kP;
}

float relativeChange(int var, int inlet, int exit) {
  const float a = gDoc.states[inlet].var[var], b = gDoc.states[exit].var[var];
  const float m = std::fabs(std::fmin(a, b));
  if (m < 1e-20f) return 1.0f;
  return std::fabs(b - a) / m;
}

void refineScratch(bool rayleigh) {
  for (int round = 0; round < kRefinementLimit; ++round) {
    int found = rayleigh ? solveRayleigh(kScratch) : pathEqualities(kScratch);
    found += completeState(kScratch);
    checkFloatingPoint();
    if (found <= 0) break;
  }
}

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

void sample(int process, int xVar, int yVar, int steps, std::vector<double>& xs, std::vector<double>& ys) {
  const ProcessRecord& p = gDoc.processes[process];
  const int in = p.inlet, ex = p.exit;
  const StateRecord& si = gDoc.states[in];
  const StateRecord& se = gDoc.states[ex];
  const float fx = toDisplayFactor(xVar, false), fy = toDisplayFactor(yVar, false);
  auto add = [&](float x, float y) {
    xs.push_back(nearestShortest(fx == 1.0f ? x : x * fx));
    ys.push_back(nearestShortest(fy == 1.0f ? y : y * fy));
  };
  add(si.var[xVar], si.var[yVar]);
  const int driveX = drivingVariable(xVar, yVar), driveY = drivingVariable(yVar, xVar);
  const bool still = std::fabs(si.var[driveX] - se.var[driveX]) < 1e-30f && std::fabs(si.var[driveY] - se.var[driveY]) < 1e-30f;
  if (isStraight(p.type) || still) {
    if (!still) add(se.var[xVar], se.var[yVar]);
    return;
  }
  const bool rayleigh = p.type == kRayleigh;
  const int drive = relativeChange(driveY, in, ex) > relativeChange(driveX, in, ex) ? driveY : driveX;

  ProcessRecord& sp = gDoc.processes[kScratch];
  resetProcess(kScratch);
  sp.type = p.type;
  sp.inlet = static_cast<int16_t>(in);
  sp.exit = kScratch;
  if (p.type == kPolytropic) {
    sp.var[kEff] = p.var[kEff];
    sp.varStatus[kEff] = p.varStatus[kEff];
  }
  StateRecord& ss = gDoc.states[kScratch];
  for (int k = 1; k <= steps; ++k) {
    const float f = static_cast<float>(k) / static_cast<float>(steps);
    resetState(kScratch);
    copyComposition(kScratch, in);
    if (!setUpMixture(kScratch)) break;
    ss.var[kVe] = si.var[kVe] + f * (se.var[kVe] - si.var[kVe]);
    ss.varStatus[kVe] = rayleigh ? kUser : kCalculated;
    if (rayleigh) {
      sp.varStatus[kQ] = kUnknown;
    } else {
      ss.var[drive] = k == steps ? se.var[drive] : si.var[drive] + f * (se.var[drive] - si.var[drive]);
      ss.varStatus[drive] = kCalculated;
    }
    refineScratch(rayleigh);
    if (isKnown(ss.varStatus[xVar]) && isKnown(ss.varStatus[yVar]) && std::isfinite(ss.var[xVar]) &&
        std::isfinite(ss.var[yVar]))
      add(ss.var[xVar], ss.var[yVar]);
  }
}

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
  try {
    sample(process, xVar, yVar, steps, xs, ys);
  } catch (const CalcAbort&) {
    why = "process " + std::to_string(process) + ": the path relations gave up part-way";
    return !xs.empty();
  }
  return true;
}
