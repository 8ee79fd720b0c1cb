// End-state iteration of the path processes P v^n = const (Isobaric,
// Isothermal, Isentropic, Isochoric, Polytropic) when the temperature is
// unknown at both ends: guess the inlet temperature, let the process
// relation and the state solver produce the exit state, and adjust the guess
// until both ends lie on the same path.
#include <cmath>
#include <limits>

#include "calc/calc.h"
#include "engine/notify.h"
#include "thermo/thermo.h"
#include "thermo/thermo_internal.h"

using namespace thermo_internal;

namespace {

constexpr float kFirstGuess = 444.4f;           // K
constexpr double kFirstStep = 5.0;              // K
constexpr double kStartMismatch = 1e10;
constexpr double kConvergence = 0.0005;         // relative mismatch of the path value
constexpr double kStepGrowth = 1.3;             // after an improvement
constexpr double kStepReversal = -1.0 / 6.0;    // after a worsening
constexpr int kHeatFormLimit = 1000;
constexpr int kWorkFormLimit = 10000;
constexpr double kNearInfinite = 1e30;          // n above: isochoric, the path value is v
constexpr double kIsochoricExponent = 1.1e30;
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// What differs between the steady-flow and the uniform-flow iteration.
struct FlowForm {
  bool needsVelocities;      // both end velocities must be known
  bool excludesIsobaricWork; // the work form is not used on an isobaric path (else: not on an isochoric one)
  int (*workRelation)(int process);
  const char* workFailedText;
  const char* heatFailedText;
  const char* limitText;     // ended after the first or the heat form's last evaluation
};

constexpr FlowForm kSteadyForm{true, true, flowPathFromWork, "ERR 3354b", "ERR 3354", "ERR 44H2"};
constexpr FlowForm kUnsteadyForm{false, false, usufPathFromWork, "ERR 3354", "ERR 3354", "ERR 44H1"};

// One piece of information missing: exactly one of T, P, SV, S known.
bool lacksExactlyOne(const StateRecord& s) {
  const int known = varKnown(s, kT) + varKnown(s, kP) + varKnown(s, kSV);
  return known == (varKnown(s, kS) ? 0 : 1);
}

bool unknownAtBothEnds(const StateRecord& i, const StateRecord& e, int var) {
  return !varKnown(i, var) && !varKnown(e, var);
}

// The path value P v^n of a state (v itself on the isochoric path; the
// isentropic exponent k = cp/(cp - R) at the state's own temperature).
double pathValue(int state, PathKind shape, double n) {
  const StateRecord& s = gDoc.states[state];
  const double p = s.var[kP], v = s.var[kSV];
  if (shape == PathKind::Isentropic) {
    const double cp = cpAt(s.var[kT], state);
    if (cp == s.gasConst) return kNoValue;
    n = cp / (cp - s.gasConst);
  }
  if (n > kNearInfinite) return v;
  if (v < 0.0) return kNoValue;
  return p * std::pow(v, n);
}

int iteratePath(int process, const FlowForm& form) {
  if (!validProcess(process)) return 0;
  const ProcessRecord& proc = gDoc.processes[process];
  if (proc.type < kIsobaric || proc.type > kPolytropic) return 0;
  const int in = proc.inlet, out = proc.exit;
  if (in < 0 || in >= kMaxStates || out < 0 || out >= kMaxStates || in == out) return 0;
  StateRecord& inlet = gDoc.states[in];
  StateRecord& exit = gDoc.states[out];

  completeState(in);
  completeState(out);
  if (!lacksExactlyOne(inlet) || !lacksExactlyOne(exit)) return 0;
  const bool workKnown = isKnown(proc.varStatus[kW]);
  const bool heatKnown = isKnown(proc.varStatus[kQ]);
  if (!workKnown && !heatKnown) return 0;
  if (form.needsVelocities && !(varKnown(inlet, kVe) && varKnown(exit, kVe))) return 0;

  // The effective path: a Polytropic with a known value near 0, 1 or
  // infinity follows that special path.
  const PathKind shape = pathKind(process);
  double n = 0.0;
  switch (shape) {
    case PathKind::Isothermal: n = 1.0; break;
    case PathKind::Isobaric:
      if (!unknownAtBothEnds(inlet, exit, kP)) return 0;
      n = 0.0;
      break;
    case PathKind::Isochoric:
      if (!unknownAtBothEnds(inlet, exit, kSV)) return 0;
      n = kIsochoricExponent;
      break;
    case PathKind::Isentropic:
      if (!unknownAtBothEnds(inlet, exit, kS)) return 0;
      break;
    case PathKind::Polytropic: n = proc.var[kEff]; break;
    case PathKind::NotPath:
    case PathKind::None: return 0;
  }
  if (!unknownAtBothEnds(inlet, exit, kT)) return 0;

  double guess = kFirstGuess;
  double step = kFirstStep;
  double previous = kStartMismatch;
  inlet.var[kT] = kFirstGuess;
  inlet.varStatus[kT] = kCalculated;
  const StateRecord inletStart = inlet;
  gDoc.states[kScratch] = exit;
  completeState(in);

  // A form that cannot run leaves the first guess in the inlet, marked as
  // known, so that later sweeps do not start the iteration again.
  const PathKind excluded = form.excludesIsobaricWork ? PathKind::Isobaric : PathKind::Isochoric;
  const bool workForm = workKnown && shape != excluded;
  if (!workForm && (!heatKnown || shape == PathKind::Isentropic)) return 0;
  int (*relation)(int) = workForm ? form.workRelation : pathHeatRelations;
  const char* failedText = workForm ? form.workFailedText : form.heatFailedText;
  const int limit = workForm ? kWorkFormLimit : kHeatFormLimit;

  int result = 0;
  int evaluations = 0;
  while (evaluations < limit) {
    ++evaluations;
    if (relation(process) == 0) diagnostic("%s", failedText);
    completeState(out);
    const double xIn = pathValue(in, shape, n);
    const double xOut = pathValue(out, shape, n);
    const double mismatch = std::fabs(xOut - xIn);
    if (std::isfinite(mismatch) && xIn != 0.0 && mismatch / xIn < kConvergence) {
      result = 1;
      break;
    }
    // A round whose path values cannot be evaluated counts as a worsening.
    if (std::isfinite(mismatch) && !(previous < mismatch)) step *= kStepGrowth;
    else step *= kStepReversal;
    if (std::isfinite(mismatch)) previous = mismatch;
    exit = gDoc.states[kScratch];
    inlet = inletStart;
    guess += step;
    inlet.var[kT] = static_cast<float>(guess);
    completeState(in);
  }
  if (evaluations == 1 || evaluations == kHeatFormLimit) diagnostic("%s", form.limitText);
  // Without convergence the exit is the one saved at the start and the inlet
  // keeps the last guess, so the next sweep does not iterate again.
  if (result == 0) exit = gDoc.states[kScratch];
  return result;
}

}  // namespace

int iteratePathSteady(int process) { return iteratePath(process, kSteadyForm); }

int iteratePathUnsteady(int process) { return iteratePath(process, kUnsteadyForm); }
