// Relations of the path processes (Isobaric, Isothermal, Isentropic,
// Isochoric, Polytropic) in both analyses, and the first-law balances of the
// uniform-state uniform-flow analysis.
//
//   1. Path kind and the equal property along the path
//   2. Polytropic relations, exponent and entropy search
//   3. Heat of the path
//   4. Unsteady-flow balances and PdV work
//
// Every rule takes a process index, writes only unknowns (status 'C') and
// returns how many values it determined. A relation whose logarithm, root,
// power or quotient cannot be evaluated determines nothing.
#include <cmath>

#include "calc/calc.h"
#include "calc/calc_relations_internal.h"
#include "document/document.h"
#include "notify/notify.h"
#include "thermo/thermo.h"

using namespace relations;

namespace {

constexpr double kExponentNear = 1e-5;          // n within this of 0 or 1 is that special case
constexpr double kExponentInfinite = 1e30;      // |n| above this is isochoric
constexpr double kPolytropeSearchStart = 0.5;   // first trial volume, fraction of the other end's
constexpr double kPolytropeSearchStep = 0.03;   // first step, fraction of the first trial
constexpr double kPolytropeSearchTolerance = 0.001;  // relative entropy error that ends the search
constexpr double kPolytropeSearchGrow = 1.5;
constexpr double kPolytropeSearchReverse = -0.13;
constexpr int kPolytropeSearchLimit = 2000;     // trials before the search gives up
constexpr double kEntropyScaleFloor = 1.0;      // J/kg/K: relative errors of entropies near 0 use this scale
constexpr double kPolyHeatTolerance = 0.001;    // relative change of the flow-work estimate that ends the iteration
constexpr int kPolyHeatLimit = 200;             // rounds of the polytropic heat iteration
constexpr int kPolyHeatRefineLimit = 20;        // Newton steps that finish its root
constexpr double kPolyHeatRelativeResidual = 1e-6;  // of |h|: what a float enthalpy resolves
constexpr double kIsochoricWorkTolerance = 1.0; // J/kg: a larger W of an isochoric USUF process is inconsistent
constexpr double kIsentropicHeatTolerance = 1.0;// J/kg: likewise Q of an isentropic process

bool isPath(int p) { return pathKind(p) != PathKind::NotPath; }

// n of the path for the kinds that have a finite exponent.
double exponentOf(int p, PathKind kind) {
  if (kind == PathKind::Isobaric) return 0.0;
  if (kind == PathKind::Isothermal) return 1.0;
  return pVal(p, kEff);
}

// Writes an unknown temperature after the negative-temperature check (which
// abandons the calculation for an end state below 0 K).
int fillTemperature(int s, double t) {
  if (known(s, kT) || !storable(t)) return 0;
  return fillState(s, kT, checkTemperature(static_cast<float>(t)));
}
int fillTemperatureBothEnds(const Ends& d, double t) {
  const int n = fillTemperature(d.i, t);
  return n + fillTemperature(d.e, t);
}

// ---------------------------------------------------------------------------
// 1. The property that is equal along the path
// ---------------------------------------------------------------------------
int equalVariable(PathKind kind) {
  switch (kind) {
    case PathKind::Isobaric: return kP;
    case PathKind::Isothermal: return kT;
    case PathKind::Isochoric: return kSV;
    case PathKind::Isentropic: return kS;
    default: return -1;
  }
}

int copyAcross(const Ends& d, int v) {
  if (known(d.i, v) && !known(d.e, v)) return fillState(d.e, v, val(d.i, v));
  if (known(d.e, v) && !known(d.i, v)) return fillState(d.i, v, val(d.e, v));
  return 0;
}

// ---------------------------------------------------------------------------
// 2. Polytropic relations: target = other end's value * (ratio)^exponent
// ---------------------------------------------------------------------------
enum class PolyExponent { NOverNm1, N, Nm1OverN, Nm1, OneOverN, OneOverNm1 };

struct PolyRelation {
  bool targetAtExit;   // the end whose variable is found
  int var;             // the variable found (taken from the other end as the base)
  int ratioVar;        // the variable whose ratio between the ends carries the relation
  bool numeratorExit;  // the ratio is X(e)/X(i) (else X(i)/X(e))
  PolyExponent exponent;
};

// Grouped by target, two relations each; when both apply the second wins.
constexpr PolyRelation kPolyRelations[] = {
    {false, kP, kT, false, PolyExponent::NOverNm1},   // P(i) = P(e) (T(i)/T(e))^(n/(n-1))
    {false, kP, kSV, true, PolyExponent::N},          // P(i) = P(e) (SV(e)/SV(i))^n
    {true, kP, kT, true, PolyExponent::NOverNm1},     // P(e) = P(i) (T(e)/T(i))^(n/(n-1))
    {true, kP, kSV, false, PolyExponent::N},          // P(e) = P(i) (SV(i)/SV(e))^n
    {false, kT, kP, false, PolyExponent::Nm1OverN},   // T(i) = T(e) (P(i)/P(e))^((n-1)/n)
    {false, kT, kSV, true, PolyExponent::Nm1},        // T(i) = T(e) (SV(e)/SV(i))^(n-1)
    {true, kT, kP, true, PolyExponent::Nm1OverN},     // T(e) = T(i) (P(e)/P(i))^((n-1)/n)
    {true, kT, kSV, false, PolyExponent::Nm1},        // T(e) = T(i) (SV(i)/SV(e))^(n-1)
    {false, kSV, kP, true, PolyExponent::OneOverN},   // SV(i) = SV(e) (P(e)/P(i))^(1/n)
    {false, kSV, kT, true, PolyExponent::OneOverNm1}, // SV(i) = SV(e) (T(e)/T(i))^(1/(n-1))
    {true, kSV, kP, false, PolyExponent::OneOverN},   // SV(e) = SV(i) (P(i)/P(e))^(1/n)
    {true, kSV, kT, false, PolyExponent::OneOverNm1}, // SV(e) = SV(i) (T(i)/T(e))^(1/(n-1))
};

// The exponent of a relation, or false when n makes it undefined. The
// temperature-to-pressure relations are used for every n away from 1, at
// either end.
//
// The divisors are replaced by 1 where they may not be used: an optimiser may
// evaluate every case of the switch before choosing one, and a division by
// an exact zero there would raise the floating-point flag that abandons the
// calculation (n = 1 given for a Polytropic process).
bool polyExponent(PolyExponent kind, double n, double& out) {
  const bool finiteN = std::fabs(n) <= kExponentInfinite;
  const bool awayFromZero = std::fabs(n) > kExponentNear;
  const bool awayFromOne = std::fabs(n - 1.0) > kExponentNear;
  const double overN = awayFromZero ? n : 1.0;
  const double overNm1 = awayFromOne ? n - 1.0 : 1.0;
  switch (kind) {
    case PolyExponent::NOverNm1: if (!awayFromOne) return false; out = n / overNm1; return true;
    case PolyExponent::N: if (!finiteN) return false; out = n; return true;
    case PolyExponent::Nm1OverN: if (!awayFromZero) return false; out = (n - 1.0) / overN; return true;
    case PolyExponent::Nm1: if (!finiteN) return false; out = n - 1.0; return true;
    case PolyExponent::OneOverN: if (!awayFromZero) return false; out = 1.0 / overN; return true;
    case PolyExponent::OneOverNm1: if (!awayFromOne) return false; out = 1.0 / overNm1; return true;
  }
  return false;
}

int polytropicRelations(const Ends& d, double n) {
  int written = 0;
  constexpr int kCount = sizeof(kPolyRelations) / sizeof(kPolyRelations[0]);
  for (int k = 0; k + 1 < kCount; k += 2) {
    const int target = kPolyRelations[k].targetAtExit ? d.e : d.i;
    const int base = kPolyRelations[k].targetAtExit ? d.i : d.e;
    const int var = kPolyRelations[k].var;
    if (known(target, var)) continue;
    bool found = false;
    double value = 0.0;
    for (int r = k; r < k + 2; ++r) {
      const PolyRelation& rel = kPolyRelations[r];
      const int num = rel.numeratorExit ? d.e : d.i;
      const int den = rel.numeratorExit ? d.i : d.e;
      double exponent, factor;
      if (!known(base, var) || !known(num, rel.ratioVar) || !known(den, rel.ratioVar)) continue;
      if (!polyExponent(rel.exponent, n, exponent)) continue;
      if (!safePowRatio(val(num, rel.ratioVar), val(den, rel.ratioVar), exponent, factor)) continue;
      value = val(base, var) * factor;
      found = true;
    }
    if (found) written += fillState(target, var, value);
  }
  return written;
}

// Entropy error of a trial volume v on the polytrope P v^n = c at the target end.
bool polytropeTrial(int target, double c, double n, double v, double& p, double& t, double& error) {
  double vn;
  if (!safePow(v, n, vn) || !safeDivide(c, vn, p) || !safeDivide(p * v, gasR(target), t)) return false;
  if (!(p > 0.0) || !(t > 0.0) || !storable(p) || !storable(t)) return false;
  error = std::fabs(entropyAt(static_cast<float>(t), static_cast<float>(p), target) - val(target, kS));
  return true;
}

// The end with S known and SV unknown, when the other end has P and SV.
int polytropicEntropySearch(const Ends& d, double n) {
  for (int side = 0; side < 2; ++side) {
    const int target = side == 0 ? d.e : d.i;
    const int other = side == 0 ? d.i : d.e;
    if (known(target, kSV) || !known(target, kS) || !known(other, kP) || !known(other, kSV)) continue;
    if (std::fabs(n) > kExponentInfinite) return fillState(target, kSV, val(other, kSV));
    if (known(target, kP) || known(target, kT)) return 0;  // the state completion settles this end
    double c;
    if (!safePow(val(other, kSV), n, c)) return 0;
    c *= val(other, kP);
    const double scale = std::fmax(std::fabs(val(target, kS)), kEntropyScaleFloor);
    double v = kPolytropeSearchStart * val(other, kSV);
    double step = kPolytropeSearchStep * v;
    double previous = 1.01e30;
    for (int k = 0; k < kPolytropeSearchLimit; ++k) {
      double p, t, error;
      if (!polytropeTrial(target, c, n, v, p, t, error)) {
        step *= kPolytropeSearchReverse;  // outside the usable range: turn back
        v += step;
        continue;
      }
      if (error / scale < kPolytropeSearchTolerance) {
        storeState(target, kP, p);
        storeState(target, kT, t);
        storeState(target, kSV, v);
        return 1;
      }
      step *= previous >= error ? kPolytropeSearchGrow : kPolytropeSearchReverse;
      previous = error;
      v += step;
    }
    diagnostic("ERR PS%d", d.p);
    return 0;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// 3. Heat of the path, polytropic: a damped iteration on the flow-work term,
//    a bracketed search where it runs away
// ---------------------------------------------------------------------------
// The damped iteration stops on a 0.1 % change of its estimate; where it
// contracts slowly (n a little above cp/cv) that still leaves kelvins between
// T and the root, so Newton steps on h(T) - g R T = offset finish it, each
// kept only while it lowers the residual.
void refinePolytropicTemperature(int state, double offset, double gR, double& t) {
  auto residual = [&](double x) { return enthalpyAt(static_cast<float>(x), state) - gR * x - offset; };
  double f = residual(t);
  for (int k = 0; k < kPolyHeatRefineLimit && std::fabs(f) > kInverseTolerance; ++k) {
    double step;
    if (!safeDivide(f, cpAt(static_cast<float>(t), state) - gR, step)) return;
    const double next = t - step;
    if (!(next > 0.0) || !storable(next)) return;
    const double fNext = residual(next);
    if (!(std::fabs(fNext) < std::fabs(f))) return;
    t = next;
    f = fNext;
  }
}

// The damped iteration on the estimate I of g R T: h(T) = offset + I, then
// I = (g R T + I) / 2. It contracts only while g R stays below about three
// times cp, so for 1 < n < cp/cv (g R above cp) it runs away; false then, and
// when it would ask for an enthalpy below that of 1e-10 K.
bool dampedPolytropicTemperature(int state, double offset, double gR, double& t) {
  const double lowest = lowestEnthalpy(state);
  double estimate = 0.0;
  for (int k = 0; k < kPolyHeatLimit; ++k) {
    const double h = offset + estimate;
    if (!storable(h) || h <= lowest) return false;
    t = tempFromEnthalpy(static_cast<float>(h), state);
    const double next = 0.5 * (gR * t + estimate);
    if (!storable(next)) return false;
    if (std::fabs(next - estimate) < kPolyHeatTolerance * std::fabs(next)) {
      refinePolytropicTemperature(state, offset, gR, t);
      return true;
    }
    estimate = next;
  }
  return false;
}

struct PolytropicResidual {
  int state;
  double offset, gR;
};

double polytropicResidual(double t, void* context) {
  const PolytropicResidual& r = *static_cast<const PolytropicResidual*>(context);
  return enthalpyAt(static_cast<float>(t), r.state) - r.gR * t - r.offset;
}

// Finds T with h(T) = offset + g R T, g = n/(n - 1): the damped iteration
// where it settles, else the root nearest to the other end's temperature
// `near` on the temperature span (float enthalpies: 1 J/kg, or a relative
// 1e-6 of large ones); false when there is none.
bool polytropicHeatTemperature(int state, double offset, double gR, double near, double& t) {
  if (dampedPolytropicTemperature(state, offset, gR, t)) return true;
  PolytropicResidual residual{state, offset, gR};
  const double tolerance = std::fmax(kInverseTolerance, kPolyHeatRelativeResidual * std::fabs(offset));
  return searchTemperature(polytropicResidual, &residual, near, tolerance, t);
}

// No temperature was found for an end: when the relation's straight line
// through the other end's temperature `near` reaches its root below 0 K,
// the heat asks for a negative end temperature, and the calculation is
// abandoned as every other path does ("End state at neg. temperature!").
void polytropicHeatFailed(const Ends& d, int state, double offset, double gR, double near) {
  const double f = enthalpyAt(static_cast<float>(near), state) - gR * near - offset;
  const double slope = cpAt(static_cast<float>(near), state) - gR;
  double step;
  if (safeDivide(f, slope, step) && storable(near - step) && near - step < 0.0)
    checkTemperature(static_cast<float>(near - step));
  diagnostic("ERR PH%d", d.p);
}

int polytropicHeat(const Ends& d, double q, double n) {
  int count = 0;
  const double g = n / (n - 1.0);  // n is away from 1 for this kind
  if (!known(d.i, kT) && known(d.e, kT)) {
    const double a = enthalpyAt(static_cast<float>(val(d.e, kT)), d.e) - g * gasR(d.e) * val(d.e, kT);
    double t;
    if (polytropicHeatTemperature(d.i, -(q - a), g * gasR(d.i), val(d.e, kT), t)) count += fillState(d.i, kT, t);
    else polytropicHeatFailed(d, d.i, -(q - a), g * gasR(d.i), val(d.e, kT));
  } else if (known(d.i, kT) && !known(d.e, kT)) {
    const double a = enthalpyAt(static_cast<float>(val(d.i, kT)), d.i) - g * gasR(d.i) * val(d.i, kT);
    double t;
    if (polytropicHeatTemperature(d.e, q + a, g * gasR(d.i), val(d.i, kT), t)) count += fillState(d.e, kT, t);
    else polytropicHeatFailed(d, d.e, q + a, g * gasR(d.i), val(d.i, kT));
  }
  if (known(d.i, kT) && known(d.e, kT)) {
    double factor;
    if (known(d.i, kP) && !known(d.e, kP)) {
      if (safePowRatio(val(d.e, kT), val(d.i, kT), g, factor)) count += fillState(d.e, kP, val(d.i, kP) * factor);
    } else if (known(d.e, kP) && !known(d.i, kP)) {
      if (safePowRatio(val(d.i, kT), val(d.e, kT), g, factor)) count += fillState(d.i, kP, val(d.e, kP) * factor);
    }
  }
  return count;
}

// Q = R T ln(SV(e)/SV(i)) = R T ln(P(i)/P(e)), cases tried in turn.
int isothermalHeat(const Ends& d, double q) {
  int count = 0;
  const double r = gasR(d.i);
  double l, t, x;
  if (!known(d.i, kT) && known(d.i, kP) && known(d.e, kP) && safeLogRatio(val(d.i, kP), val(d.e, kP), l) &&
      safeDivide(q, r * l, t))
    count += fillTemperatureBothEnds(d, t);
  const double ti = val(d.i, kT);
  if (known(d.i, kT) && known(d.i, kSV) && !known(d.e, kSV) && safeDivide(q, r * ti, x) && safeExp(x, x))
    count += fillState(d.e, kSV, val(d.i, kSV) * x);
  if (known(d.i, kT) && known(d.i, kP) && !known(d.e, kP) && safeDivide(q, r * ti, x) && safeExp(x, x))
    count += fillState(d.e, kP, val(d.i, kP) / x);
  if (known(d.i, kT) && !known(d.i, kSV) && known(d.e, kSV) && safeDivide(q, r * ti, x) && safeExp(x, x))
    count += fillState(d.i, kSV, val(d.e, kSV) / x);
  if (!known(d.i, kT) && known(d.i, kSV) && known(d.e, kSV) && safeLogRatio(val(d.e, kSV), val(d.i, kSV), l) &&
      safeDivide(q, r * l, t))
    count += fillTemperatureBothEnds(d, t);
  return count;
}

}  // namespace

// ---------------------------------------------------------------------------
// Path kind
// ---------------------------------------------------------------------------
PathKind pathKind(int p) {
  if (!validProcess(p)) return PathKind::NotPath;
  switch (processType(p)) {
    case kIsobaric: return PathKind::Isobaric;
    case kIsothermal: return PathKind::Isothermal;
    case kIsentropic: return PathKind::Isentropic;
    case kIsochoric: return PathKind::Isochoric;
    case kPolytropic: {
      if (!pKnown(p, kEff)) return PathKind::None;
      const double n = pVal(p, kEff);
      if (std::fabs(n) < kExponentNear) return PathKind::Isobaric;
      if (std::fabs(n - 1.0) < kExponentNear) return PathKind::Isothermal;
      if (std::fabs(n) > kExponentInfinite) return PathKind::Isochoric;
      return PathKind::Polytropic;
    }
    default: return PathKind::NotPath;
  }
}

int pathEqualities(int p) {
  Ends d;
  if (!isPath(p) || !processEnds(p, d)) return 0;
  int written = 0;
  const int equal = equalVariable(pathKind(p));
  if (equal >= 0) written += copyAcross(d, equal);
  if (processType(p) == kPolytropic && pKnown(p, kEff)) {
    const double n = pVal(p, kEff);
    written += polytropicRelations(d, n);
    written += polytropicEntropySearch(d, n);
  }
  return written > 0 ? 1 : 0;
}

int polytropicExponentRule(int p) {
  Ends d;
  if (!validProcess(p) || processType(p) != kPolytropic || pKnown(p, kEff) || !processEnds(p, d)) return 0;
  if (!known(d.i, kP) || !known(d.e, kP) || !known(d.i, kT) || !known(d.e, kT)) return 0;
  double lt, lp, ratio, n;
  if (!safeLogRatio(val(d.e, kT), val(d.i, kT), lt) || !safeLogRatio(val(d.e, kP), val(d.i, kP), lp)) return 0;
  if (!safeDivide(lt, lp, ratio) || !safeDivide(1.0, 1.0 - ratio, n)) return 0;
  return storeProcess(p, kEff, n) ? 1 : 0;
}

int checkPolytropicValue(int p) {
  Ends d;
  if (!validProcess(p) || !pKnown(p, kEff) || !processEnds(p, d)) return 1;
  const double n = pVal(p, kEff);
  int v = -1;
  if (std::fabs(n) < kExponentNear) v = kP;
  else if (std::fabs(n - 1.0) < kExponentNear) v = kT;
  else if (std::fabs(n) > kExponentInfinite) v = kSV;
  if (v < 0 || !known(d.i, v) || !known(d.e, v)) return 1;
  const double xe = val(d.e, v);
  return std::fabs(val(d.i, v) - xe) > 1.1920929e-7 * std::fabs(xe) ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Heat of the path (both analyses)
// ---------------------------------------------------------------------------
int pathHeatRelations(int p) {
  Ends d;
  if (!isPath(p) || !processEnds(p, d) || !pKnown(p, kQ)) return 0;
  const double q = pVal(p, kQ);
  const PathKind kind = pathKind(p);
  switch (kind) {
    case PathKind::Isentropic:
      if (std::fabs(q) >= kIsentropicHeatTolerance) diagnostic("ERR 3b");
      return 0;
    case PathKind::Isochoric: {
      int count = 0;
      if (!known(d.i, kU) && known(d.e, kU)) count += fillState(d.i, kU, val(d.e, kU) - q);
      if (!known(d.e, kU) && known(d.i, kU)) count += fillState(d.e, kU, val(d.i, kU) + q);
      return count;
    }
    case PathKind::Isobaric: {
      int count = 0;
      if (!known(d.i, kT) && known(d.e, kT)) {
        const double h = enthalpyAt(static_cast<float>(val(d.e, kT)), d.e) - q;
        if (storable(h)) count += fillState(d.i, kT, tempFromEnthalpy(static_cast<float>(h), d.i));
      }
      if (!known(d.e, kT) && known(d.i, kT)) {
        const double h = enthalpyAt(static_cast<float>(val(d.i, kT)), d.i) + q;
        if (storable(h)) count += fillState(d.e, kT, tempFromEnthalpy(static_cast<float>(h), d.e));
      }
      return count;
    }
    case PathKind::Isothermal: return isothermalHeat(d, q);
    case PathKind::Polytropic: return polytropicHeat(d, q, exponentOf(p, kind));
    default: return 0;
  }
}

// ---------------------------------------------------------------------------
// Unsteady-flow balances
// ---------------------------------------------------------------------------
int usufPathHeat(int p) {
  Ends d;
  if (!isPath(p) || !processEnds(p, d)) return 0;
  if (pKnown(p, kQ) || !pKnown(p, kW) || !known(d.i, kU) || !known(d.e, kU)) return 0;
  return storeProcess(p, kQ, pVal(p, kW) + delta(d, kU)) ? 1 : 0;
}

int usufHeatBalance(int p) {
  Ends d;
  if (!processEnds(p, d) || pKnown(p, kQ)) return 0;
  if (!known(d.i, kU) || !known(d.e, kU) || !known(d.i, kVe) || !known(d.e, kVe) || !pKnown(p, kW) ||
      !pKnown(p, kTW))
    return 0;
  return storeProcess(p, kQ, pVal(p, kW) + pVal(p, kTW) + delta(d, kU) + deltaKinetic(d)) ? 1 : 0;
}

int usufWorkBalance(int p) {
  Ends d;
  if (!processEnds(p, d)) return 0;
  if (!known(d.i, kU) || !known(d.e, kU) || !pKnown(p, kQ) || !known(d.i, kVe) || !known(d.e, kVe)) return 0;
  const double rest = pVal(p, kQ) - delta(d, kU) - deltaKinetic(d);
  if (!pKnown(p, kW) && pKnown(p, kTW)) return storeProcess(p, kW, rest - pVal(p, kTW)) ? 1 : 0;
  if (pKnown(p, kW) && !pKnown(p, kTW)) return storeProcess(p, kTW, rest - pVal(p, kW)) ? 1 : 0;
  return 0;
}

int usufStateBalance(int p) {
  Ends d;
  if (!processEnds(p, d) || processType(p) == kMixer) return 0;
  if (!pKnown(p, kQ) || !pKnown(p, kW) || !pKnown(p, kTW)) return 0;
  const double work = pVal(p, kW) + pVal(p, kTW);  // W + TW
  const double q = pVal(p, kQ);
  const bool ui = known(d.i, kU), ue = known(d.e, kU), vi = known(d.i, kVe), ve = known(d.e, kVe);
  double v;
  if (!ui && ue && vi && ve) return fillState(d.i, kU, val(d.e, kU) - q + work + deltaKinetic(d));
  if (!vi && ui && ue && ve)
    return velocityFromEnergy(delta(d, kU) + kinetic(d.e) + work - q, v) ? fillState(d.i, kVe, v) : 0;
  if (!ve && ui && ue && vi)
    return velocityFromEnergy(kinetic(d.i) + q - work - delta(d, kU), v) ? fillState(d.e, kVe, v) : 0;
  if (!ue && ui && vi && ve) return fillState(d.e, kU, val(d.i, kU) - work + q - deltaKinetic(d));
  return 0;
}

int usufPathWork(int p) {
  Ends d;
  if (!isPath(p) || !processEnds(p, d)) return 0;
  int count = 0;
  if (known(d.i, kVe) && known(d.e, kVe) && !pKnown(p, kTW)) count += storeProcess(p, kTW, -deltaKinetic(d)) ? 1 : 0;
  if (pKnown(p, kW)) return count;
  const PathKind kind = pathKind(p);
  double w = 0.0, l;
  bool found = false;
  switch (kind) {
    case PathKind::Isochoric: found = true; break;
    case PathKind::Isothermal:
      found = known(d.i, kT) && known(d.i, kSV) && known(d.e, kSV) && safeLogRatio(val(d.e, kSV), val(d.i, kSV), l);
      if (found) w = gasR(d.i) * val(d.i, kT) * l;
      break;
    case PathKind::Isentropic:
      found = known(d.i, kU) && known(d.e, kU);
      if (found) w = -delta(d, kU);
      break;
    case PathKind::Isobaric:
    case PathKind::Polytropic:
      found = known(d.i, kT) && known(d.e, kT) && safeDivide(gasR(d.i) * delta(d, kT), 1.0 - exponentOf(p, kind), w);
      break;
    default: break;
  }
  if (found) count += storeProcess(p, kW, w) ? 1 : 0;
  return count;
}

int usufPathFromWork(int p) {
  Ends d;
  if (!isPath(p) || !processEnds(p, d)) return 0;
  int count = 0;
  double v;
  if (pKnown(p, kTW)) {
    const double tw = pVal(p, kTW);
    const double vi = val(d.i, kVe), ve = val(d.e, kVe);
    if (!known(d.i, kVe) && known(d.e, kVe)) {
      if (safeSqrt(ve * ve + 2.0 * tw, v)) count += fillState(d.i, kVe, v);
    } else if (known(d.i, kVe) && !known(d.e, kVe)) {
      if (safeSqrt(vi * vi - 2.0 * tw, v)) count += fillState(d.e, kVe, v);
    }
  }
  if (!pKnown(p, kW)) return count;
  const double w = pVal(p, kW);
  const double r = gasR(d.i);
  const PathKind kind = pathKind(p);
  switch (kind) {
    case PathKind::Isochoric:
      if (std::fabs(w) >= kIsochoricWorkTolerance) diagnostic("ERR 3a");
      break;
    case PathKind::Isothermal: {
      double x, l, t;
      if (known(d.i, kT)) {
        if (!safeDivide(w, r * val(d.i, kT), x) || !safeExp(x, x)) break;
        if (known(d.i, kSV) && !known(d.e, kSV)) count += fillState(d.e, kSV, val(d.i, kSV) * x);
        else if (known(d.i, kP) && !known(d.e, kP)) count += fillState(d.e, kP, val(d.i, kP) / x);
        else if (known(d.e, kSV) && !known(d.i, kSV)) count += fillState(d.i, kSV, val(d.e, kSV) / x);
      } else if (known(d.i, kSV) && known(d.e, kSV) && safeLogRatio(val(d.e, kSV), val(d.i, kSV), l) &&
                 safeDivide(w, r * l, t) && storable(t)) {
        count += fillTemperature(d.i, t);
      }
      break;
    }
    case PathKind::Isentropic:
      if (!known(d.i, kU) && known(d.e, kU)) count += fillState(d.i, kU, val(d.e, kU) + w);
      else if (known(d.i, kU) && !known(d.e, kU)) count += fillState(d.e, kU, val(d.i, kU) - w);
      break;
    case PathKind::Isobaric:
    case PathKind::Polytropic: {
      double dt;
      if (!safeDivide(w * (1.0 - exponentOf(p, kind)), r, dt)) break;
      if (!known(d.i, kT) && known(d.e, kT)) count += fillTemperature(d.i, val(d.e, kT) - dt);
      else if (known(d.i, kT) && !known(d.e, kT)) count += fillTemperature(d.e, val(d.i, kT) + dt);
      break;
    }
    default: break;
  }
  return count;
}
