// End-state iteration of the path processes P v^n = const (Isobaric,
// Isothermal, Isentropic, Isochoric, Polytropic) when the temperature is
// unknown at both ends: guess the inlet temperature, let the process
// relation and the state solver produce the exit state, and adjust the guess
// until both ends lie on the same path. A damped iteration from 444.4 K
// comes first; where it finds nothing, a bracketed search over the whole
// temperature span; where that finds nothing either, both ends are left as
// they were.
#include <algorithm>
#include <cmath>
#include <limits>

#include "calc/calc.h"
#include "notify/notify.h"
#include "thermo/thermo.h"
#include "thermo/thermo_internal.h"

using namespace thermo_internal;

namespace {

constexpr float kFirstGuess = 444.4f;           // K
constexpr double kFirstStep = 5.0;              // K
constexpr double kStartMismatch = 1e10;
constexpr double kConvergence = 0.0005;         // relative mismatch of the path value
constexpr double kSearchConvergence = 0.00025;  // the bracketed search: a margin inside kConvergence
constexpr double kStepGrowth = 1.3;             // after an improvement
constexpr double kStepReversal = -1.0 / 6.0;    // after a worsening
constexpr double kSmallestStep = 1e-4;          // K: a step below this no longer moves the guess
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

// One trial of the iteration: the process, its effective path and relation,
// and both end states as they were before the first guess.
struct PathTrial {
  int process, in, out;
  PathKind shape;
  double n;
  int (*relation)(int process);
  const char* failedText;    // said (once) when the relation could not apply; nullptr: nothing
  StateRecord inletStart, exitStart;
  bool saidFailed = false;   // failedText was said in this iteration
  int evaluable = 0;         // guesses whose path values could be evaluated
  int belowZero = 0;         // guesses that led to an end state below 0 K
};

struct PathValues {
  double in, out;            // NaN when the guess went wrong
  bool complete;             // P and SV known at both ends: the values are the path's
};

// Puts the guess into the inlet and lets the relation and the state solver
// produce the exit. A guess that leads below 0 K or to a floating-point
// fault is a failed guess, not the user's impossible data.
PathValues tryGuess(PathTrial& t, double guess) {
  StateRecord& inlet = gDoc.states[t.in];
  inlet = t.inletStart;
  gDoc.states[t.out] = t.exitStart;
  inlet.var[kT] = static_cast<float>(guess);
  inlet.varStatus[kT] = kCalculated;
  const TemperatureTrial trial;
  PathValues x{kNoValue, kNoValue, false};
  try {
    completeState(t.in);
    if (t.relation(t.process) == 0 && t.failedText && !t.saidFailed) {
      diagnostic("%s", t.failedText);
      t.saidFailed = true;
    }
    completeState(t.out);
    x.in = pathValue(t.in, t.shape, t.n);
    x.out = pathValue(t.out, t.shape, t.n);
    checkFloatingPoint();
  } catch (const CalcAbort&) {
    return {kNoValue, kNoValue, false};
  }
  if (trial.wentBelowZero()) {
    ++t.belowZero;
    return {kNoValue, kNoValue, false};
  }
  const StateRecord& exit = gDoc.states[t.out];
  x.complete = varKnown(inlet, kP) && varKnown(inlet, kSV) && varKnown(exit, kP) && varKnown(exit, kSV);
  if (x.complete && std::isfinite(x.in) && std::isfinite(x.out)) ++t.evaluable;
  return x;
}

bool converged(const PathValues& x) {
  const double mismatch = std::fabs(x.out - x.in);
  return std::isfinite(mismatch) && x.in != 0.0 && mismatch / x.in < kConvergence;
}

// The relative mismatch with its sign, for the bracketed search.
double pathResidual(double guess, void* context) {
  const PathValues x = tryGuess(*static_cast<PathTrial*>(context), guess);
  return x.complete && std::isfinite(x.in) && std::isfinite(x.out) && x.in != 0.0 ? (x.out - x.in) / x.in : kNoValue;
}

// The damped iteration from the first guess: the step grows while the
// mismatch falls and reverses, shrinking, when it rises. It ends at its
// answer, at the limit, or when the step has shrunk below anything that
// moves the guess (the bracketed search then takes over).
bool dampedIteration(PathTrial& t, int limit, const char* limitText) {
  double guess = kFirstGuess;
  double step = kFirstStep;
  double previous = kStartMismatch;
  int evaluations = 0;
  bool done = false, stalled = false;
  while (evaluations < limit) {
    ++evaluations;
    const PathValues x = tryGuess(t, guess);
    if (converged(x)) {
      done = true;
      break;
    }
    // A round whose path values cannot be evaluated counts as a worsening.
    const double mismatch = std::fabs(x.out - x.in);
    if (std::isfinite(mismatch) && !(previous < mismatch)) step *= kStepGrowth;
    else step *= kStepReversal;
    if (std::isfinite(mismatch)) previous = mismatch;
    if (std::fabs(step) < kSmallestStep) {
      stalled = true;
      break;
    }
    guess += step;
  }
  if (evaluations == 1 || evaluations == kHeatFormLimit || stalled) diagnostic("%s", limitText);
  return done;
}

// Where the damped iteration found nothing, the guess nearest to the first
// one whose path values meet, searched over the temperature span. The trials
// are quiet; the answer is evaluated once more with its messages.
bool searchedIteration(PathTrial& t) {
  double root;
  bool found;
  {
    const QuietNotifications quiet(true);
    const char* failedText = t.failedText;
    t.failedText = nullptr;
    found = searchTemperature(pathResidual, &t, kFirstGuess, kSearchConvergence, root);
    t.failedText = failedText;
  }
  return found && converged(tryGuess(t, root));
}

// Inputs of an iteration that found nothing in this calculation, so that
// later rounds of the driver do not repeat it while nothing has changed.
struct FailedIteration {
  bool set;
  StateRecord inlet, exit;
  ProcessRecord process;
};
FailedIteration gFailed[kMaxProcesses + 1];

bool sameState(const StateRecord& a, const StateRecord& b) {
  return std::equal(a.var, a.var + kStateVars, b.var) &&
         std::equal(a.varStatus, a.varStatus + kStateVars, b.varStatus) && a.gasConst == b.gasConst &&
         a.refH == b.refH && a.refS == b.refS && std::equal(a.cp, a.cp + 5, b.cp) && a.tMin == b.tMin &&
         a.tMax == b.tMax;
}

bool sameProcess(const ProcessRecord& a, const ProcessRecord& b) {
  return a.type == b.type && std::equal(a.var, a.var + kProcessVars, b.var) &&
         std::equal(a.varStatus, a.varStatus + kProcessVars, b.varStatus);
}

bool failedBefore(int process, const StateRecord& inlet, const StateRecord& exit) {
  const FailedIteration& f = gFailed[process];
  return f.set && sameProcess(f.process, gDoc.processes[process]) && sameState(f.inlet, inlet) &&
         sameState(f.exit, exit);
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

  // A form that cannot run (the heat form without Q, or on an isentrope)
  // leaves both ends as they are.
  const PathKind excluded = form.excludesIsobaricWork ? PathKind::Isobaric : PathKind::Isochoric;
  const bool workForm = workKnown && shape != excluded;
  if (!workForm && (!heatKnown || shape == PathKind::Isentropic)) return 0;
  if (failedBefore(process, inlet, exit)) return 0;

  PathTrial t{process, in, out, shape, n, workForm ? form.workRelation : pathHeatRelations,
              workForm ? form.workFailedText : form.heatFailedText, inlet, exit};
  if (dampedIteration(t, workForm ? kWorkFormLimit : kHeatFormLimit, form.limitText)) return 1;
  if (searchedIteration(t)) return 1;

  // No inlet temperature puts both ends on one path: every value marked C
  // must be a result, so both ends go back to what they held.
  inlet = t.inletStart;
  exit = t.exitStart;
  gFailed[process] = {true, inlet, exit, proc};
  // Only when every guess fell below 0 K are the data themselves impossible.
  if (t.evaluable == 0 && t.belowZero > 0) abandonBelowZero();
  return 0;
}

}  // namespace

int iteratePathSteady(int process) { return iteratePath(process, kSteadyForm); }

int iteratePathUnsteady(int process) { return iteratePath(process, kUnsteadyForm); }

void forgetPathFailures() {
  for (FailedIteration& f : gFailed) f.set = false;
}
