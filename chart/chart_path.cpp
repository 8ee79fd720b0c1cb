// Process paths: the curve a process traces between its states, computed on
// the scratch state with the property engine and the path relations of the
// calculation.
#include <cmath>

#include "calc/calc.h"
#include "chart/chart.h"
#include "document/document.h"
#include "notify/notify.h"
#include "thermo/thermo.h"

namespace {

// Computes the points of a process curve by stepping one property from inlet to exit and letting
// the property engine complete the scratch state at each step. walkProcessPath picks the property
// to step, sets up a scratch process that runs from the real inlet to the scratch state, and
// passes each solved point to the caller's sink. Straight processes skip the solving and hand over
// their exit. The scratch process and scratch state are overwritten by a walk, so nothing else may
// rely on them meanwhile.
constexpr int kRefinementLimit = 100;  // completion rounds per sample

// Availability cannot drive a path: P or SV drives it and Z is read back.
int drivingVariable(int axis, int other) {
  // With Z on one axis and P on the other, SV stands in for Z, so that the two candidates stay
  // different.
  if (axis != kZ) return axis;
  return other == kP ? kSV : kP;
}

// The change is measured against the smaller value: 100 to 300 gives 2, 300 to 450 gives 0.5. When
// that value is almost zero the result is 1, which avoids the division.
float relativeChange(int var, int inlet, int exit) {
  const float a = gDoc.states[inlet].var[var], b = gDoc.states[exit].var[var];
  const float m = std::fabs(std::fmin(a, b));
  if (m < 1e-20f) return 1.0f;
  return std::fabs(b - a) / m;
}

// Completion rounds on the scratch state until nothing more is found.
void refineScratch(bool rayleigh) {
  // Each value found may let the other solver find more, so both run again until a round adds
  // nothing; the limit ends a loop that keeps reporting finds.
  for (int round = 0; round < kRefinementLimit; ++round) {
    int found = rayleigh ? solveRayleigh(kScratch) : pathEqualities(kScratch);
    found += completeState(kScratch);
    checkFloatingPoint();
    if (found <= 0) break;
  }
}

bool validVariable(int var) { return var >= 0 && var < kChartVariables; }

}  // namespace

bool isStraightProcess(int type) {
  switch (type) {
    case kIrreversible: case kMixer: case kReactor: case kCompressor:
    case kTurbine: case kNozzle: case kDiffuser:
      return true;
    default:
      return false;
  }
}

bool processPlottable(int p) {
  if (p < 0 || p >= gDoc.processCount) return false;
  const ProcessRecord& r = gDoc.processes[p];
  // The indexes must be checked before stateCompleteness and the state array use them.
  if (r.inlet < 0 || r.exit < 0 || r.inlet >= gDoc.stateCount || r.exit >= gDoc.stateCount) return false;
  return stateCompleteness(r.inlet) >= 0 && stateCompleteness(r.exit) >= 0 &&
         isKnown(r.varStatus[kW]) && isKnown(r.varStatus[kQ]);
}

bool processPathEmpty(int process, int xVar, int yVar) {
  if (process < 0 || process > kScratch || !validVariable(xVar) || !validVariable(yVar)) return true;
  const ProcessRecord& p = gDoc.processes[process];
  const int in = p.inlet, ex = p.exit;
  if (in < 0 || ex < 0 || in >= gDoc.stateCount || ex >= gDoc.stateCount) return true;
  const StateRecord& si = gDoc.states[in];
  const StateRecord& se = gDoc.states[ex];
  const int driveX = drivingVariable(xVar, yVar);
  const int driveY = drivingVariable(yVar, xVar);
  // The driving variables are compared, not the axes: on a T-Z plane that means T and P. A change
  // in either one is enough for a path.
  return std::fabs(si.var[driveX] - se.var[driveX]) < 1e-30f && std::fabs(si.var[driveY] - se.var[driveY]) < 1e-30f;
}

int walkProcessPath(int process, int xVar, int yVar, PathSink sink, void* context, int steps) {
  if (steps < 1 || processPathEmpty(process, xVar, yVar)) return 0;
  const ProcessRecord& p = gDoc.processes[process];
  const int in = p.inlet, ex = p.exit;
  const StateRecord& si = gDoc.states[in];
  const StateRecord& se = gDoc.states[ex];
  const int driveX = drivingVariable(xVar, yVar);
  const int driveY = drivingVariable(yVar, xVar);

  const bool rayleigh = p.type == kRayleigh;
  const bool straight = isStraightProcess(p.type);
  // The property with the larger relative change is stepped, since one that hardly moves would
  // give almost the same point each time. If P goes from 100 to 300 and T from 300 to 450, P
  // drives; a tie goes to the x axis.
  const int drive = relativeChange(driveY, in, ex) > relativeChange(driveX, in, ex) ? driveY : driveX;
  const float increment = (se.var[drive] - si.var[drive]) / steps;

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
  float prevDrive = si.var[drive];
  int handed = 0;
  for (int k = 0; k < steps; ++k) {
    // Each sample starts from an empty state, so values solved for the previous point cannot pass
    // as known; the reset is why the composition must be copied again.
    resetState(kScratch);
    copyComposition(kScratch, in);
    if (!setUpMixture(kScratch)) break;
    ss.var[kVe] = si.var[kVe] + k * (se.var[kVe] - si.var[kVe]) / steps;
    ss.varStatus[kVe] = kCalculated;
    float x, y;
    if (straight) {
      x = se.var[xVar];
      y = se.var[yVar];
    } else {
      if (rayleigh) {
        // The scratch process is not reset between samples, so the last sample's Q must be made
        // unknown before solving again. Here kVe is the given value, and `drive` is not used.
        sp.varStatus[kQ] = kUnknown;
        ss.varStatus[kVe] = kUser;
      } else {
        // The step is taken before solving, so a sample that is left out still moves the path on.
        prevDrive += increment;
        ss.var[drive] = prevDrive;
        ss.varStatus[drive] = kCalculated;
      }
      refineScratch(rayleigh);
      // A point the path relations cannot fix is left out of the curve.
      if (!isKnown(ss.varStatus[xVar]) || !isKnown(ss.varStatus[yVar])) continue;
      x = ss.var[xVar];
      y = ss.var[yVar];
    }
    sink(x, y, context);
    ++handed;
    if (straight) break;
  }
  return handed;
}
