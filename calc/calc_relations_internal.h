// Shared helpers of the process relations and the calculation driver: status
// tests, guarded writes and the guarded arithmetic every relation uses so that
// a relation that cannot be evaluated determines nothing instead of raising a
// floating-point fault or storing a NaN or an infinity.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "document/document.h"
#include "notify/notify.h"
#include "thermo/thermo.h"

namespace relations {

// Inlet and exit state of one process.
struct Ends {
  int p, i, e;
};

inline bool validState(int s) { return (s >= 0 && s < gDoc.stateCount) || s == kScratch; }
inline bool validProcess(int p) { return (p >= 0 && p < gDoc.processCount) || p == kScratch; }

// The process and its two end states, when all three are usable.
inline bool processEnds(int p, Ends& out) {
  if (!validProcess(p)) return false;
  const ProcessRecord& r = gDoc.processes[p];
  if (!validState(r.inlet) || !validState(r.exit) || r.inlet == r.exit) return false;
  out = {p, r.inlet, r.exit};
  return true;
}

inline int processType(int p) { return gDoc.processes[p].type; }
inline bool known(int s, int v) { return isKnown(gDoc.states[s].varStatus[v]); }
inline bool pKnown(int p, int v) { return isKnown(gDoc.processes[p].varStatus[v]); }
inline double val(int s, int v) { return gDoc.states[s].var[v]; }
inline double pVal(int p, int v) { return gDoc.processes[p].var[v]; }
inline double gasR(int s) { return gDoc.states[s].gasConst; }
inline double kinetic(int s) { double v = val(s, kVe); return 0.5 * v * v; }
inline double delta(const Ends& d, int v) { return val(d.e, v) - val(d.i, v); }
inline double deltaKinetic(const Ends& d) { return kinetic(d.e) - kinetic(d.i); }

// A value that may be stored as a float: finite and within the float range.
inline bool storable(double x) { return std::isfinite(x) && std::fabs(x) <= FLT_MAX; }

// Writes variable v of a state or process record with status 'C'; refuses
// (false) a value that cannot be stored.
//
// The status is written before the value: with induction-variable
// optimisation on, g++ 12 drops a value-then-status store pair inside a
// guarded loop. The build turns that optimisation off (-fno-ivopts); this
// order is kept as a second guard.
// An infinity raises the numeric fault besides.
template <typename Record>
inline bool storeCalculated(Record& r, int v, double x) {
  if (!storable(x)) {
    if (std::isinf(x)) noteNumericFault();
    return false;
  }
  r.varStatus[v] = kCalculated;
  r.var[v] = static_cast<float>(x + 0.0);  // + 0.0: no negative zero is shown as "-0.000e+00"
  return true;
}
inline bool storeState(int s, int v, double x) { return storeCalculated(gDoc.states[s], v, x); }
inline bool storeProcess(int p, int v, double x) { return storeCalculated(gDoc.processes[p], v, x); }
// Writes only while the variable is unknown; 1 when written.
inline int fillState(int s, int v, double x) { return !known(s, v) && storeState(s, v, x) ? 1 : 0; }
inline void forgetState(int s, int v) {
  StateRecord& r = gDoc.states[s];
  r.varStatus[v] = kUnknown;
  r.var[v] = 0.0f;
}
inline void forgetProcessVar(int p, int v) {
  ProcessRecord& r = gDoc.processes[p];
  r.varStatus[v] = kUnknown;
  r.var[v] = 0.0f;
}

// Guarded arithmetic: false when the operation has no finite result (a
// quotient that overflows raises the numeric fault besides).
constexpr double kExpLimit = 700.0;  // |argument| of exp() that stays inside the double range
inline bool safeDivide(double num, double den, double& out) { return finiteQuotient(num, den, out); }
inline bool safeSqrt(double x, double& out) {
  if (!(x >= 0.0)) return false;
  out = std::sqrt(x);
  return true;
}
inline bool safeLogRatio(double num, double den, double& out) {  // ln(num/den)
  if (!(num > 0.0) || !(den > 0.0)) return false;
  out = std::log(num) - std::log(den);
  return true;
}
inline bool safeExp(double x, double& out) {
  if (!(std::fabs(x) <= kExpLimit)) return false;
  out = std::exp(x);
  return true;
}
inline bool safePow(double base, double exponent, double& out) {  // base > 0
  if (!(base > 0.0)) return false;
  return safeExp(exponent * std::log(base), out);
}
inline bool safePowRatio(double num, double den, double exponent, double& out) {  // (num/den)^exponent
  double l;
  return safeLogRatio(num, den, l) && safeExp(exponent * l, out);
}

// Velocity from a kinetic-energy sum: sqrt(2 x); false for a negative x.
inline bool velocityFromEnergy(double x, double& out) { return safeSqrt(2.0 * x, out); }

// Number of known variables of a state or process; the relations only ever
// turn unknowns into knowns, so a rise of this count is progress.
inline int knownCount(int s) {
  int n = 0;
  for (int v = 0; v < kStateVars; ++v) n += known(s, v) ? 1 : 0;
  return n;
}
inline int pKnownCount(int p) {
  int n = 0;
  for (int v = 0; v < kProcessVars; ++v) n += pKnown(p, v) ? 1 : 0;
  return n;
}

// Shows a message whose text carries one state or process number, then
// records code (>= 0).
inline void messageNumber(const char* format, int number, int code = -1) {
  char text[96];
  std::snprintf(text, sizeof text, format, number);
  notifyMessage(text, code);
}

}  // namespace relations
