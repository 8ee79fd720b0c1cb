// Rayleigh flow: frictionless flow through a duct of constant area with heat
// transfer and no work. Mass (V/SV equal at both ends), momentum
// (P + V^2/SV equal) and energy (H + V^2/2 grows by Q) tie the inlet (end 0)
// to the exit (end 1).
//
// Sections:
//   1. Constants, messages, the per-process context
//   2. Reading and writing end values
//   3. Exact conversions, the Mach-side test, root finding
//   4. The energy closures; searches: end pressure, velocity
//   5. Closed forms: the cubic, quadratic and linear families
//   6. Heat- and enthalpy-driven cases (inlet or exit pressure unknown)
//   7. The closed-form groups and the energy relation
//   8. rayleighLine: mass and momentum alone
//   9. solveRayleigh: one pass over a process
//
// Most cases are written once for a "near" end k and a "far" end o = 1 - k:
// the heat added on the way from k to o is +Q when k is the inlet and -Q when
// it is the exit, and mass and momentum read the same either way.
//
// Closed forms carry enthalpy through the constant-cp approximation
// H ~ base + beta P SV with beta = cp(298)/R and base = refH - 298 cp(298)
// of the inlet mixture; exact enthalpies come from the property engine. The
// energy closures (section 4) use the exact enthalpy throughout.
#include <cstddef>
#include <cmath>

#include "calc/calc.h"
#include "calc/calc_rayleigh_roots.h"
#include "document/document.h"
#include "notify/notify.h"
#include "thermo/thermo.h"
#include "thermo/thermo_internal.h"

using thermo_internal::fitsFloat;
using thermo_internal::validProcess;
using thermo_internal::validState;

namespace {

// ===========================================================================
// 1. Constants, messages, the per-process context
// ===========================================================================
constexpr double kMinVelocity = 1e-30;          // m/s: a known velocity at or below it is refused
constexpr float kCpTemperature = 298.0f;        // K: where the approximation takes cp
constexpr float kLowestTemperature = 1e-10f;    // K: enthalpy floor of the energy relation
constexpr int kLineRounds = 8;                  // rayleighLine fills at most six values
constexpr int kSearchLimit = 5000;              // trial steps of any search
constexpr double kCoefficientLimit = 1e60;      // larger polynomial coefficients are not solved

struct PressureSearchConstants {
  double start = 1.03, firstStep = 0.05, tolerance = 0.001, reverse = -0.2, startResidual = 1e30;
};
constexpr PressureSearchConstants kPressureSearch{};
constexpr double kStartVelocity = 10.0;        // m/s: where the velocity search starts

constexpr const char* kMsgZeroVelocity = "Can't have velocity <= 0.0 in Rayleigh process.";
constexpr const char* kMsgUnrealistic = " Unrealistic calculation!";
constexpr const char* kMsgNoSolution = "Rayleigh process: no solution found, values left unknown.";
constexpr const char* kMsgAcrossSound =
    "Rayleigh process: heating or cooling alone can't cross the speed of sound, values left unknown.";
constexpr int kCodeUnrealistic = 13;

struct Rayleigh {
  int process;
  int st[2];        // inlet, exit state
  double beta;      // cp(298)/R of the inlet
  double base;      // refH - 298 cp(298) of the inlet, J/kg
  double kappa;     // cp/(cp - R), the ratio of specific heats for the Mach numbers; <= 0 when unusable
};

// Trial values of both ends, indexed by end.
struct Flow {
  double p[2] = {0, 0}, sv[2] = {0, 0}, v[2] = {0, 0}, h[2] = {0, 0};
};

// ===========================================================================
// 2. Reading and writing end values
// ===========================================================================
StateRecord& rec(const Rayleigh& r, int e) { return gDoc.states[r.st[e]]; }
bool known(const Rayleigh& r, int e, int var) { return isKnown(rec(r, e).varStatus[var]); }
double value(const Rayleigh& r, int e, int var) { return rec(r, e).var[var]; }
double gasConstOf(const Rayleigh& r, int e) { return rec(r, e).gasConst; }
bool heatKnown(const Rayleigh& r) { return isKnown(gDoc.processes[r.process].varStatus[kQ]); }
double heat(const Rayleigh& r) { return gDoc.processes[r.process].var[kQ]; }
// Heat added on the way from end k to the other end, J/kg.
double heatFrom(const Rayleigh& r, int k) { return k == 0 ? heat(r) : -heat(r); }

// How a written value's status changes: Calculated marks it 'C'; Replacing
// and ValueOnly refine a value already found (Replacing marks it 'C').
// Neither ever writes over a value the user gave: the check of the results
// then reports a given value the relations contradict.
enum class Mark { Calculated, Replacing, ValueOnly };

void put(StateRecord& s, int var, double x, Mark mark) {
  const bool given = s.varStatus[var] == kUser || s.varStatus[var] == kPreset;
  if (given && mark != Mark::Calculated) return;
  s.var[var] = static_cast<float>(x);
  if (mark != Mark::ValueOnly) s.varStatus[var] = kCalculated;
}

struct Write {
  int end, var;
  double x;
};

// Writes every value or none: a value that does not fit a float stops all.
template <size_t N>
bool putAll(const Rayleigh& r, const Write (&writes)[N], Mark mark) {
  for (const Write& w : writes) {
    if (!fitsFloat(w.x)) return false;
  }
  for (const Write& w : writes) put(rec(r, w.end), w.var, w.x, mark);
  return true;
}

void restoreEnds(const Rayleigh& r, const StateRecord (&saved)[2]) {
  rec(r, 0) = saved[0];
  rec(r, 1) = saved[1];
}

// A search that ran out of trials leaves both ends as they were.
bool searchFailed(const Rayleigh& r, const StateRecord (&original)[2]) {
  restoreEnds(r, original);
  notifyMessage(kMsgNoSolution);
  return false;
}

Flow readFlow(const Rayleigh& r) {
  Flow f;
  for (int e = 0; e < 2; ++e) {
    f.p[e] = value(r, e, kP);
    f.sv[e] = value(r, e, kSV);
    f.v[e] = value(r, e, kVe);
    f.h[e] = value(r, e, kH);
  }
  return f;
}

int lineFromRecords(const Rayleigh& r) {
  const Flow f = readFlow(r);
  return rayleighLine(r.st[0], r.st[1], f.v[0], f.v[1], f.sv[0], f.sv[1], f.p[0], f.p[1]);
}

void reportUnrealistic() {
  notifyMessage(kMsgUnrealistic, kCodeUnrealistic);
}

// ===========================================================================
// 3. Exact conversions, the Mach-side test, root finding
// ===========================================================================
// H of end e at (p, sv), J/kg.
bool exactEnthalpy(const Rayleigh& r, int e, double p, double sv, double& h) {
  const double t = p * sv / gasConstOf(r, e);
  if (!fitsFloat(t)) return false;
  h = enthalpyAt(static_cast<float>(t), r.st[e]);
  return fitsFloat(h);
}

// T of end e from its enthalpy, K (the inverse may abandon the calculation).
bool temperatureOf(const Rayleigh& r, int e, double h, double& t) {
  if (!fitsFloat(h)) return false;
  t = tempFromEnthalpy(static_cast<float>(h), r.st[e]);
  return fitsFloat(t);
}

// p = R T(h)/sv at end e, Pa.
bool exactPressure(const Rayleigh& r, int e, double h, double sv, double& p) {
  double t = 0;
  if (sv == 0 || !temperatureOf(r, e, h, t)) return false;
  p = gasConstOf(r, e) * t / sv;
  return fitsFloat(p);
}

// Heating or cooling alone cannot carry a flow through the speed of sound:
// accept a solution only with both ends subsonic or both supersonic.
bool sameSideOfSound(const Rayleigh& r, const Flow& f) {
  if (r.kappa <= 0) return false;
  double mach[2];
  for (int e = 0; e < 2; ++e) {
    if (!(f.v[e] > 0 && f.p[e] > 0 && f.sv[e] > 0)) return false;
    const double sound2 = r.kappa * f.p[e] * f.sv[e];
    if (!fitsFloat(sound2) || sound2 <= 0) return false;
    mach[e] = f.v[e] / std::sqrt(sound2);
  }
  return (mach[0] < 1 && mach[1] < 1) || (mach[0] > 1 && mach[1] > 1);
}

rayleigh_roots::EndGas gasOf(const Rayleigh& r, int e) { return rayleigh_roots::endGas(rec(r, e)); }

// The same rule for the energy closures and the searches, with each end's
// own speed of sound (cp at its temperature) and an exactly sonic end, the
// choking limit, allowed. A flow whose Mach numbers cannot be formed is not
// judged here.
bool heatCanJoin(const Rayleigh& r, const Flow& f) {
  double mach2[2];
  for (int e = 0; e < 2; ++e) {
    if (!(f.v[e] > 0 && f.p[e] > 0 && f.sv[e] > 0)) return true;
    mach2[e] = rayleigh_roots::machSquared(gasOf(r, e), f.p[e] * f.sv[e] / gasConstOf(r, e), f.v[e]);
    if (std::isnan(mach2[e])) return true;
  }
  return rayleigh_roots::oneSideOfSound(mach2[0], mach2[1]);
}

bool usableCoefficients(double a, double b, double c, double d = 0) {
  for (double x : {a, b, c, d}) {
    if (!std::isfinite(x) || std::fabs(x) > kCoefficientLimit) return false;
  }
  return true;
}

// Roots of a x^2 + b x + c = 0 as x+ = (sqrt(b'^2 - 4c') - b')/2 and
// x- = -(b' + sqrt(b'^2 - 4c'))/2 with b' = b/a, c' = c/a.
bool quadraticRoots(double a, double b, double c, double& plus, double& minus) {
  if (a == 0 || !usableCoefficients(a, b, c)) return false;
  const double bp = b / a, cp = c / a;
  if (!usableCoefficients(bp, cp, 0)) return false;
  const double disc = bp * bp - 4.0 * cp;
  if (disc < 0) return false;
  const double root = std::sqrt(disc);
  plus = (root - bp) / 2.0;
  minus = -(bp + root) / 2.0;
  return fitsFloat(plus) && fitsFloat(minus);
}

// Real roots of a x^3 + b x^2 + c x + d = 0 in the solver's order; count or 0.
int cubicRoots(double a, double b, double c, double d, double (&roots)[3]) {
  if (a == 0 || !usableCoefficients(a, b, c, d)) return 0;
  const double b1 = b / a, c1 = c / a, d1 = d / a;
  if (!usableCoefficients(b1, c1, d1)) return 0;
  const int count = solveCubic(roots[0], roots[1], roots[2], b1, c1, d1);
  for (int i = 0; i < count; ++i) {
    if (!fitsFloat(roots[i])) return 0;
  }
  return count;
}

// ===========================================================================
// 4. The energy closures and the searches
// ===========================================================================
// The energy closures: with Q known, mass, momentum and the exact energy
// relation leave one unknown (calc_rayleigh_roots.cpp solves for it). Each
// writes the flow values of both ends that were unknown (status 'C') and
// both enthalpies at the stored P and SV; a known enthalpy is replaced, a
// user's keeps its letter.
// What became of a closure: its ends written, no root, or only a root that
// would carry the flow through the speed of sound (nothing written).
enum class Closed { Written, NoRoot, AcrossSound };

bool writeClosure(const Rayleigh& r, const Flow& f) {
  double h[2];
  for (int e = 0; e < 2; ++e) {
    if (!fitsFloat(f.p[e]) || !fitsFloat(f.sv[e]) || !fitsFloat(f.v[e])) return false;
    if (!exactEnthalpy(r, e, static_cast<float>(f.p[e]), static_cast<float>(f.sv[e]), h[e])) return false;
  }
  for (int e = 0; e < 2; ++e) {
    StateRecord& s = rec(r, e);
    if (!known(r, e, kP)) put(s, kP, f.p[e], Mark::Calculated);
    if (!known(r, e, kSV)) put(s, kSV, f.sv[e], Mark::Calculated);
    if (!known(r, e, kVe)) put(s, kVe, f.v[e], Mark::Calculated);
    put(s, kH, h[e], Mark::Replacing);
  }
  return true;
}

// Near end k fully known (P, SV, V): with the mass flux G = V/SV and the
// momentum I = P + G V fixed, the far end lies on the line P = I - G^2 s,
// V = G s at the volume s where the stagnation enthalpy has risen by the heat,
// on the near end's side of the speed of sound. False when no such point
// exists (the heat would choke the flow) or Q is 0.
bool closeAlongLine(const Rayleigh& r, int k) {
  const int o = 1 - k;
  const double pk = value(r, k, kP), sk = value(r, k, kSV), vk = value(r, k, kVe);
  if (!(sk > 0) || !(pk > 0) || !(vk > 0)) return false;
  const double g = vk / sk, momentum = pk + g * vk;
  double s = 0;
  if (!rayleigh_roots::farVolumeOnLine(gasOf(r, o), g, momentum, sk, heatFrom(r, k), s)) return false;
  Flow f;
  f.p[k] = pk, f.sv[k] = sk, f.v[k] = vk;
  f.p[o] = momentum - g * g * s, f.sv[o] = s, f.v[o] = g * s;
  return writeClosure(r, f);
}

// Near end k knows P and SV, the far end its volume, neither velocity is
// known: the mass flux closes the energy relation.
// The energy relation is linear in the squared mass flux for constant cp:
// one root, which may lie across the speed of sound.
Closed closeWithFarVolume(const Rayleigh& r, int k) {
  const int o = 1 - k;
  const double pk = value(r, k, kP), sk = value(r, k, kSV), so = value(r, o, kSV);
  double hk = 0, g2 = 0;
  if (!exactEnthalpy(r, k, pk, sk, hk)) return Closed::NoRoot;
  if (!rayleigh_roots::massFluxSquared(gasOf(r, o), pk, sk, so, hk, heatFrom(r, k), g2)) return Closed::NoRoot;
  const double g = std::sqrt(g2);
  Flow f;
  f.p[k] = pk, f.sv[k] = sk, f.v[k] = g * sk;
  f.p[o] = pk + g2 * (sk - so), f.sv[o] = so, f.v[o] = g * so;
  if (!heatCanJoin(r, f)) return Closed::AcrossSound;
  return writeClosure(r, f) ? Closed::Written : Closed::NoRoot;
}

// Both pressures and the volume of end k known: the far volume closes the
// energy relation, with mass and momentum when neither velocity is known,
// with mass alone when one is (the momentum is then not used). The energy
// relation rises with the far volume, so its one root may lie across the
// speed of sound.
Closed closeWithBothPressures(const Rayleigh& r, int k) {
  const int o = 1 - k;
  const double pk = value(r, k, kP), po = value(r, o, kP), sk = value(r, k, kSV);
  rayleigh_roots::KnownVelocity velocity;
  if (known(r, k, kVe)) velocity.nearVelocity = value(r, k, kVe);
  if (known(r, o, kVe)) velocity.farVelocity = value(r, o, kVe);
  double hk = 0, s = 0;
  if (!exactEnthalpy(r, k, pk, sk, hk)) return Closed::NoRoot;
  if (!rayleigh_roots::farVolumeBothPressures(gasOf(r, o), pk, po, sk, hk, heatFrom(r, k), velocity, s)) {
    return Closed::NoRoot;
  }
  Flow f;
  f.p[k] = pk, f.sv[k] = sk, f.p[o] = po, f.sv[o] = s;
  if (velocity.nearVelocity > 0) {
    f.v[k] = velocity.nearVelocity, f.v[o] = velocity.nearVelocity * s / sk;
  } else if (velocity.farVelocity > 0) {
    f.v[o] = velocity.farVelocity, f.v[k] = velocity.farVelocity * sk / s;
  } else {
    const double g = std::sqrt((po - pk) / (sk - s));
    f.v[k] = g * sk, f.v[o] = g * s;
  }
  if (!heatCanJoin(r, f)) return Closed::AcrossSound;
  return writeClosure(r, f) ? Closed::Written : Closed::NoRoot;
}

// A closure that the caller reports: Q = 0 gives the closure no heat to
// measure and it finds nothing, silently; any other failure says so.
template <typename Closure>
void closeOrSay(const Rayleigh& r, Closure close) {
  if (heat(r) == 0) return;
  const Closed closed = close();
  if (closed == Closed::NoRoot) notifyMessage(kMsgNoSolution);
  if (closed == Closed::AcrossSound) notifyMessage(kMsgAcrossSound);
}

// Both ends' P, SV and V from the records; false while one is unknown.
bool knownFlow(const Rayleigh& r, Flow& f) {
  for (int e = 0; e < 2; ++e) {
    if (!known(r, e, kP) || !known(r, e, kSV) || !known(r, e, kVe)) return false;
  }
  f = readFlow(r);
  return true;
}

// With e's temperature fixed, mass and momentum are a quadratic in SVe
// (linear when both velocities are known), solved here in closed form.
// Found: the first root that keeps both ends on one side of the speed of
// sound is in the records. AcrossSound: there are roots, each across sound.
// The records are left at `saved` otherwise.
enum class Roots { Found, AcrossSound, None };
Roots endPressureRoots(const Rayleigh& r, int e, double te, const StateRecord (&saved)[2]) {
  restoreEnds(r, saved);
  const int o = 1 - e;
  const double rte = gasConstOf(r, e) * te, po = value(r, o, kP);
  const double ve = value(r, e, kVe), vo = value(r, o, kVe), svo = value(r, o, kSV);
  const bool veKnown = known(r, e, kVe), voKnown = known(r, o, kVe), svoKnown = known(r, o, kSV);
  double candidates[5];
  int count = 0;
  double plus = 0, minus = 0;
  // Pe = R Te / SVe and Pe + Ve^2/SVe = Po + Vo^2/SVo, with mass for the rest.
  if (veKnown && svoKnown && quadraticRoots(po, -(rte + ve * ve), ve * ve * svo, plus, minus)) {
    candidates[count++] = plus, candidates[count++] = minus;
  }
  if (veKnown && voKnown && po != 0) candidates[count++] = (rte + ve * ve - vo * ve) / po;
  if (svoKnown && voKnown && svo != 0) {
    const double g = vo / svo;
    if (quadraticRoots(g * g, -(po + g * vo), rte, plus, minus)) candidates[count++] = plus, candidates[count++] = minus;
  }
  bool across = false;
  for (int i = 0; i < count; ++i) {
    const double x = candidates[i];
    restoreEnds(r, saved);
    if (!(x > 0) || !fitsFloat(x)) continue;
    rec(r, e).var[kSV] = static_cast<float>(x);
    if (lineFromRecords(r) == -1 || !known(r, e, kP)) continue;
    const double found = value(r, e, kP);
    if (!(found > 0) || std::fabs(1.0 - rte / x / found) >= kPressureSearch.tolerance) continue;
    Flow f;
    if (!knownFlow(r, f) || heatCanJoin(r, f)) return Roots::Found;
    across = true;
  }
  restoreEnds(r, saved);
  return across ? Roots::AcrossSound : Roots::None;
}

// The end-pressure search stops at the first pressure of end e where mass
// and momentum agree. Where that carries the flow through the speed of
// sound, or where the search finds no pressure, the closed-form roots
// decide: one on one side of sound is taken, else both ends go back to
// `original` and the process says why.
bool settleEndPressure(const Rayleigh& r, int e, double te, const StateRecord (&saved)[2],
                       const StateRecord (&original)[2], bool searchFound) {
  Flow f;
  if (searchFound && (!knownFlow(r, f) || heatCanJoin(r, f))) return true;
  const Roots roots = endPressureRoots(r, e, te, saved);
  if (roots == Roots::Found) return true;
  if (!searchFound && roots == Roots::None) return searchFailed(r, original);
  restoreEnds(r, original);
  notifyMessage(kMsgAcrossSound);
  return false;
}

// End pressure: end e knows its enthalpy but not its pressure, the other end
// knows its pressure. Try pressures Pe, take SVe = R T(He)/Pe, and let mass and
// momentum return a pressure for e; stop when the two agree, on one side of
// the speed of sound (settleEndPressure).
bool endPressureSearch(const Rayleigh& r, int e) {
  const int o = 1 - e;
  const double po = value(r, o, kP);
  double te = 0;
  if (!temperatureOf(r, e, value(r, e, kH), te)) return false;
  const StateRecord original[2] = {rec(r, 0), rec(r, 1)};
  double pe = kPressureSearch.start * po;
  double step = kPressureSearch.firstStep * po;
  rec(r, e).varStatus[kSV] = kCalculated;
  const StateRecord saved[2] = {rec(r, 0), rec(r, 1)};
  double before = kPressureSearch.startResidual;
  for (int n = 0; n < kSearchLimit; ++n) {
    // Every trial starts from the saved ends, also after a failed one, so
    // values of a rejected trial never count as known in the next.
    restoreEnds(r, saved);
    const double sve = pe != 0 ? gasConstOf(r, e) * te / pe : 0.0;
    if (pe == 0 || !fitsFloat(sve) || !fitsFloat(pe)) break;
    rec(r, e).var[kSV] = static_cast<float>(sve);
    if (lineFromRecords(r) == -1) {
      step = -step;
      pe += step;
      continue;
    }
    const double found = value(r, e, kP);
    if (!known(r, e, kP) || found == 0) {
      restoreEnds(r, original);
      return false;
    }
    const double residual = std::fabs(1.0 - pe / found);
    if (residual < kPressureSearch.tolerance) return settleEndPressure(r, e, te, saved, original, true);
    if (residual > before) step *= kPressureSearch.reverse;
    before = residual;
    pe += step;
  }
  return settleEndPressure(r, e, te, saved, original, false);
}

// Velocity search on end u (pressure unknown, enthalpy known); the other end n
// knows its velocity and its volume or its pressure. The velocity of u is the
// first one from 10 m/s at which mass, momentum and energy agree with u's
// temperature (calc_rayleigh_roots.cpp), as long as it leaves both ends on
// one side of the speed of sound; when it does not, the slowest velocity
// that does, and with none the ends stay unknown. V of u is left for
// rayleighLine in the next pass.
bool velocitySearch(const Rayleigh& r, int u) {
  const int n = 1 - u;
  const double vn = value(r, n, kVe), hu = value(r, u, kH), q = heatFrom(r, u);
  const bool volumeGiven = known(r, n, kSV);
  double tu = 0;
  if (vn == 0 || !temperatureOf(r, u, hu, tu)) return false;
  const double givenP = value(r, n, kP), givenSV = value(r, n, kSV);
  const rayleigh_roots::VelocityProblem problem{tu, hu, q, vn, volumeGiven ? givenSV : givenP, volumeGiven};
  // The ends that a velocity v of u and n's temperature tn give.
  auto endsAt = [&](double v, double tn) {
    Flow f;
    f.v[u] = v, f.v[n] = vn;
    f.p[n] = givenP, f.sv[n] = givenSV;
    if (volumeGiven) {
      f.p[n] = gasConstOf(r, n) * tn / givenSV;
    } else {
      f.sv[n] = gasConstOf(r, n) * tn / givenP;
    }
    f.sv[u] = v / vn * f.sv[n];
    f.p[u] = f.p[n] - (v * v / f.sv[u]) * (1.0 - f.sv[n] / f.sv[u]);
    f.h[n] = 0.5 * (v * v - vn * vn) + q + hu;
    return f;
  };
  double v = 0, tn = 0;
  const bool found = rayleigh_roots::velocityOfEnd(gasOf(r, u), gasOf(r, n), problem, kStartVelocity, v, tn);
  Flow f;
  if (found) f = endsAt(v, tn);
  if (!found || !heatCanJoin(r, f)) {
    if (!rayleigh_roots::velocityOfEndOnOneSide(gasOf(r, u), gasOf(r, n), problem, v, tn)) {
      notifyMessage(found ? kMsgAcrossSound : kMsgNoSolution);
      return false;
    }
    f = endsAt(v, tn);
  }
  if (f.sv[u] < 0 || f.p[u] < 0 || f.p[n] < 0 || f.sv[n] < 0) abandonCalculation();
  const Write writes[] = {{u, kSV, f.sv[u]}, {u, kP, f.p[u]}, {n, kP, f.p[n]}, {n, kSV, f.sv[n]}, {n, kH, f.h[n]}};
  return putAll(r, writes, Mark::Replacing);
}

// ===========================================================================
// 5. Closed forms
// ===========================================================================
// Cubic family, far volume unknown: end k has P, SV (exact H written first),
// the far end o its velocity. Unknown x = SVo. Of three roots the first
// positive one on one side of the speed of sound gives SVo and Po; a lone
// root, tested the same way, gives SVo only.
void cubicFarVolume(const Rayleigh& r, int k) {
  const int o = 1 - k;
  const double pk = value(r, k, kP), svk = value(r, k, kSV), vo = value(r, o, kVe);
  double hk = 0;
  if (!exactEnthalpy(r, k, pk, svk, hk)) return;
  put(rec(r, k), kH, hk, Mark::ValueOnly);
  const double q = heatFrom(r, k), b = r.beta;
  double roots[3];
  const int count = cubicRoots(b * pk, r.base - b * vo * vo + 0.5 * vo * vo - hk - q, b * vo * vo * svk,
                               -0.5 * vo * vo * svk * svk, roots);
  for (int i = 0; i < count; ++i) {
    const double x = roots[i];
    if (!(x > 0)) continue;
    const double g = vo / x;
    Flow f;
    f.p[k] = pk, f.sv[k] = svk, f.v[k] = g * svk;
    f.sv[o] = x, f.v[o] = vo, f.p[o] = pk + g * g * (svk - x);
    if (!sameSideOfSound(r, f)) continue;
    if (count == 1) {
      put(rec(r, o), kSV, x, Mark::Calculated);  // the rest follows from mass and momentum
      return;
    }
    const Write writes[] = {{o, kSV, x}, {o, kP, f.p[o]}};
    putAll(r, writes, Mark::Calculated);
    return;
  }
}

// Cubic family, near volume unknown: end k has P and V, the far end o its
// volume. Unknown x = SVk; one root gives SVk and Vo, three add Po.
void cubicNearVolume(const Rayleigh& r, int k) {
  const int o = 1 - k;
  const double pk = value(r, k, kP), vk = value(r, k, kVe), svo = value(r, o, kSV);
  const double q = heatFrom(r, k), b = r.beta;
  double roots[3];
  const int count = cubicRoots(-b * pk, b * svo * pk - 0.5 * vk * vk - q, b * svo * vk * vk,
                               (0.5 - b) * svo * svo * vk * vk, roots);
  for (int i = 0; i < count; ++i) {
    const double x = roots[i];
    if (!(x > 0)) continue;
    const double g = vk / x;
    Flow f;
    f.p[k] = pk, f.sv[k] = x, f.v[k] = vk;
    f.sv[o] = svo, f.v[o] = g * svo, f.p[o] = pk + g * g * (x - svo);
    if (!sameSideOfSound(r, f)) continue;
    if (count == 1) {
      const Write writes[] = {{k, kSV, x}, {o, kVe, f.v[o]}};
      putAll(r, writes, Mark::Calculated);
      return;
    }
    const Write writes[] = {{k, kSV, x}, {o, kVe, f.v[o]}, {o, kP, f.p[o]}};
    putAll(r, writes, Mark::Calculated);
    return;
  }
}

// Root rule of the quadratic closed forms: with x- negative, x+ alone is
// written (the volume only); otherwise the first of x+, x- whose full
// solution is written. Every root written passes the Mach-side test, a lone
// root as well: no accepted root carries the flow through the speed of sound.
// `solution` fills a Flow for a candidate and returns false when the
// candidate cannot be evaluated.
template <typename Solution, typename Writer>
void quadraticRule(const Rayleigh& r, double a, double b, double c, int volumeEnd, Solution solution,
                   Writer writeFull) {
  double roots[2];
  if (!quadraticRoots(a, b, c, roots[0], roots[1])) return;
  if (roots[1] < 0) {
    Flow f;
    if (roots[0] > 0 && solution(roots[0], f) && sameSideOfSound(r, f)) {
      put(rec(r, volumeEnd), kSV, roots[0], Mark::Calculated);
    }
    return;
  }
  for (double x : roots) {
    Flow f;
    if (!(x > 0) || !solution(x, f) || !sameSideOfSound(r, f)) continue;
    writeFull(x, f);
    return;
  }
}

// Quadratic, near volume unknown with the far velocity known (groups b, e):
// G = Vo/SVo fixed; writes SVk and Po.
void quadraticNearVolume(const Rayleigh& r, int k) {
  const int o = 1 - k;
  const double pk = value(r, k, kP), svo = value(r, o, kSV), vo = value(r, o, kVe);
  const double g = vo / svo, g2 = g * g, q = heatFrom(r, k), b = r.beta;
  auto solution = [&](double x, Flow& f) {
    f.p[k] = pk, f.sv[k] = x, f.v[k] = g * x;
    f.sv[o] = svo, f.v[o] = vo, f.p[o] = pk + g2 * (x - svo);
    return true;
  };
  auto writeFull = [&](double x, const Flow& f) {
    const Write writes[] = {{k, kSV, x}, {o, kP, f.p[o]}};
    putAll(r, writes, Mark::Calculated);
  };
  quadraticRule(r, -0.5 * g2, b * svo * g2 - b * pk, b * svo * pk - b * svo * svo * g2 + 0.5 * vo * vo - q, k,
                solution, writeFull);
}

// Quadratic with both pressures known (group g): end k knows its velocity.
// Unknown x = SVk; writes SVk, SVo (momentum) and Vo (mass).
void quadraticBothPressures(const Rayleigh& r, int k) {
  const int o = 1 - k;
  const double pk = value(r, k, kP), po = value(r, o, kP), vk = value(r, k, kVe);
  const double dp = pk - po, d = dp / vk, q = heatFrom(r, k), b = r.beta;
  auto solution = [&](double x, Flow& f) {
    f.p[k] = pk, f.sv[k] = x, f.v[k] = vk;
    f.p[o] = po, f.sv[o] = x + dp * x * x / (vk * vk), f.v[o] = vk + dp * x / vk;
    return true;
  };
  auto writeFull = [&](double x, const Flow& f) {
    const Write writes[] = {{k, kSV, x}, {o, kSV, f.sv[o]}, {o, kVe, f.v[o]}};
    putAll(r, writes, Mark::Calculated);
  };
  quadraticRule(r, b * po * dp / (vk * vk) + 0.5 * d * d, dp * (1.0 - b), -q, k, solution, writeFull);
}

// Linear (groups c, f): end k knows its pressure, both velocities are known.
// The one root is refused, with the reason, where it lies across the speed
// of sound.
void linearBothVelocities(const Rayleigh& r, int k) {
  const int o = 1 - k;
  const double pk = value(r, k, kP), vk = value(r, k, kVe), vo = value(r, o, kVe);
  const double q = heatFrom(r, k), b = r.beta;
  const double slope = b * pk * (vo / vk - 1.0);
  if (slope == 0) return;
  const double x = (q - b * vo * (vk - vo) - 0.5 * (vo * vo - vk * vk)) / slope;
  if (!(x > 0)) return;
  Flow f;
  const double g = vk / x;
  f.p[k] = pk, f.sv[k] = x, f.v[k] = vk;
  f.sv[o] = x * vo / vk, f.v[o] = vo, f.p[o] = pk + g * g * (x - f.sv[o]);
  if (!heatCanJoin(r, f)) {
    notifyMessage(kMsgAcrossSound);
    return;
  }
  const Write writes[] = {{k, kSV, x}, {o, kSV, x * vo / vk}};
  putAll(r, writes, Mark::Calculated);
}

// ===========================================================================
// 6. Heat- and enthalpy-driven cases: end u has H but no P, Q is known
// ===========================================================================
enum class Outcome { Accepted, Skip, GiveUp };

// Tries x+ then x-: a non-positive candidate is skipped (x+) or ends the case
// with "ERR 339" (x-); `evaluate` says what became of a candidate. A Mach
// failure of x- ends the case with `lastMachDiag` (or silently when null).
template <typename Evaluate>
void tryTwoRoots(double plus, double minus, const char* lastMachDiag, Evaluate evaluate) {
  const double roots[2] = {plus, minus};
  for (int i = 0; i < 2; ++i) {
    const bool last = i == 1;
    if (!(roots[i] > 0)) {
      if (last) diagnostic("ERR 339");
      if (last) return;
      continue;
    }
    bool machFailed = false;
    const Outcome outcome = evaluate(roots[i], last, machFailed);
    if (outcome == Outcome::Accepted || outcome == Outcome::GiveUp) return;
    if (last && machFailed && lastMachDiag) diagnostic("%s", lastMachDiag);
  }
}

// The far end n knows P and SV (exact Hn written first); unknown x = SVu.
void quadraticFarStateKnown(const Rayleigh& r, int u) {
  const int n = 1 - u;
  const double pn = value(r, n, kP), svn = value(r, n, kSV), hu = value(r, u, kH);
  double hn = 0;
  if (!exactEnthalpy(r, n, pn, svn, hn)) return;
  put(rec(r, n), kH, hn, Mark::ValueOnly);
  const double a = (hu - r.base) / r.beta, energy = hu + heatFrom(r, u) - hn;
  double plus = 0, minus = 0;
  if (!quadraticRoots(-pn, a - pn * svn - 2.0 * energy, a * svn, plus, minus)) return;
  tryTwoRoots(plus, minus, nullptr, [&](double x, bool last, bool& machFailed) {
    Flow f;
    f.sv[u] = x, f.sv[n] = svn, f.p[n] = pn;
    if (!exactPressure(r, u, hu, x, f.p[u]) || x == svn) return last ? Outcome::GiveUp : Outcome::Skip;
    const double g2 = (pn - f.p[u]) / (x - svn);
    if (g2 < 0) {
      if (last) diagnostic("ERR S339");
      return last ? Outcome::GiveUp : Outcome::Skip;
    }
    const double g = std::sqrt(g2);
    f.v[u] = x * g, f.v[n] = svn * g;
    if (!sameSideOfSound(r, f)) {
      machFailed = true;
      return last ? Outcome::GiveUp : Outcome::Skip;
    }
    const Write writes[] = {{u, kVe, f.v[u]}, {n, kH, hn}, {n, kVe, f.v[n]}, {u, kP, f.p[u]}, {u, kSV, x}};
    putAll(r, writes, Mark::Replacing);
    return Outcome::Accepted;
  });
}

// Last steps of both near-velocity cases once the trial flow f is complete:
// exact Hn from the far pressure and volume, the Mach test, then the writes,
// ending with the far variable `derived` (kP or kSV) that the case computed.
Outcome finishNearVelocity(const Rayleigh& r, int u, const Flow& f, int derived, bool last, bool& machFailed) {
  const int n = 1 - u;
  double hn = 0;
  if (!exactEnthalpy(r, n, f.p[n], f.sv[n], hn)) return last ? Outcome::GiveUp : Outcome::Skip;
  if (!sameSideOfSound(r, f)) {
    machFailed = true;
    return Outcome::Skip;
  }
  const double far = derived == kP ? f.p[n] : f.sv[n];
  const Write writes[] = {{n, kH, hn}, {n, kVe, f.v[n]}, {u, kP, f.p[u]}, {u, kSV, f.sv[u]}, {n, derived, far}};
  putAll(r, writes, Mark::Replacing);
  return Outcome::Accepted;
}

// The far volume SVn and the near velocity Vu are known; unknown x = SVu.
void quadraticFarVolumeNearVelocity(const Rayleigh& r, int u) {
  const int n = 1 - u;
  const double svn = value(r, n, kSV), vu = value(r, u, kVe), hu = value(r, u, kH), b = r.beta;
  const double a = (hu - r.base) / b, q = heatFrom(r, u);
  double plus = 0, minus = 0;
  if (!quadraticRoots(r.base - hu - 0.5 * vu * vu - q, b * svn * (a + vu * vu), svn * svn * vu * vu * (0.5 - b),
                      plus, minus)) {
    return;
  }
  tryTwoRoots(plus, minus, "ERR V332", [&](double x, bool last, bool& machFailed) {
    Flow f;
    f.sv[u] = x, f.v[u] = vu, f.sv[n] = svn;
    const double g = vu / x;
    if (!exactPressure(r, u, hu, x, f.p[u])) return last ? Outcome::GiveUp : Outcome::Skip;
    f.p[n] = f.p[u] + g * g * (x - svn);
    f.v[n] = svn / x * vu;
    return finishNearVelocity(r, u, f, kP, last, machFailed);
  });
}

// The far pressure Pn and the near velocity Vu are known; unknown x = SVu.
void quadraticFarPressureNearVelocity(const Rayleigh& r, int u) {
  const int n = 1 - u;
  const double pn = value(r, n, kP), vu = value(r, u, kVe), hu = value(r, u, kH), b = r.beta;
  const double a = (hu - r.base) / b, q = heatFrom(r, u), vu2 = vu * vu;
  double plus = 0, minus = 0;
  if (!quadraticRoots(pn * pn * (0.5 - b) / vu2, pn * (b - 1.0) * (1.0 + a / vu2),
                      r.base + a + a * a / (2.0 * vu2) - hu - q, plus, minus)) {
    return;
  }
  tryTwoRoots(plus, minus, nullptr, [&](double x, bool last, bool& machFailed) {
    Flow f;
    f.sv[u] = x, f.v[u] = vu, f.p[n] = pn;
    if (!exactPressure(r, u, hu, x, f.p[u])) return last ? Outcome::GiveUp : Outcome::Skip;
    f.sv[n] = x + (f.p[u] - pn) * x * x / vu2;
    f.v[n] = f.sv[n] / x * vu;
    return finishNearVelocity(r, u, f, kSV, last, machFailed);
  });
}

// Both volumes and velocities known, no pressure: the momentum relation with
// both pressures through the approximation, H1 eliminated by the energy
// relation, gives H2; then both pressures from the exact temperatures. Ends
// across the speed of sound are refused, with the reason, and the
// enthalpies taken back.
void enthalpiesFromVolumesAndVelocities(const Rayleigh& r) {
  const double sv1 = value(r, 0, kSV), sv2 = value(r, 1, kSV), v1 = value(r, 0, kVe), v2 = value(r, 1, kVe);
  const double b = r.beta, k = r.base;
  if (sv1 == 0 || sv2 == 0 || sv1 == sv2) return;
  const double g = v1 / sv1;
  const double c = 0.5 * (v2 * v2 - v1 * v1) - heat(r);  // H1 = H2 + c
  const double h2 = (g * (v2 - v1) - (c - k) / (b * sv1) - k / (b * sv2)) / ((1.0 / sv1 - 1.0 / sv2) / b);
  const double h1 = h2 + c;
  const StateRecord before[2] = {rec(r, 0), rec(r, 1)};
  const Write enthalpies[] = {{0, kH, h1}, {1, kH, h2}};
  if (!putAll(r, enthalpies, Mark::Replacing)) return;
  double p1 = 0, p2 = 0;
  if (!exactPressure(r, 0, h1, sv1, p1) || !exactPressure(r, 1, h2, sv2, p2)) return;
  Flow f;
  f.p[0] = p1, f.p[1] = p2, f.sv[0] = sv1, f.sv[1] = sv2, f.v[0] = v1, f.v[1] = v2;
  if (!heatCanJoin(r, f)) {
    restoreEnds(r, before);
    notifyMessage(kMsgAcrossSound);
    return;
  }
  const Write pressures[] = {{0, kP, p1}, {1, kP, p2}};
  putAll(r, pressures, Mark::Replacing);
}

// Steps for an end u whose pressure is unknown and enthalpy known. Each
// step uses the heat and some of the other values; it runs only while the
// velocities it leaves out are unknown, since put() keeps a given value and
// the ends it wrote would then disagree with that value. With both
// velocities known, or a velocity besides the far pressure and volume, mass
// and momentum with u's temperature already fix the ends (the end-pressure
// search, or mass alone); the heat is then checked, not used.
void pressureFromEnthalpy(const Rayleigh& r, int u) {
  const int n = 1 - u;
  const bool svn = known(r, n, kSV), pn = known(r, n, kP), vu = known(r, u, kVe), vn = known(r, n, kVe);
  if (vu && vn) return;
  if (svn && pn) {
    if (!vu && !vn) quadraticFarStateKnown(r, u);
  } else if (vn) {
    if (svn || pn) velocitySearch(r, u);
  } else if (vu) {
    if (svn) quadraticFarVolumeNearVelocity(r, u);
    else if (pn) quadraticFarPressureNearVelocity(r, u);
  }
}

// ===========================================================================
// 7. The closed-form groups and the energy relation
// ===========================================================================
// The closed-form groups: the first whose conditions hold acts. Groups a, b
// and c (inlet pressure known, exit pressure not) mirror d, e and f; g and h
// have both pressures. In b and e only one velocity can be known here: with
// both, mass alone would already have given the missing volume.
void closedForms(const Rayleigh& r) {
  auto kn = [&](int e, int var) { return known(r, e, var); };
  for (int k = 0; k < 2; ++k) {
    const int o = 1 - k;
    if (kn(o, kP) || !kn(k, kP)) continue;
    const bool svk = kn(k, kSV), svo = kn(o, kSV), vk = kn(k, kVe), vo = kn(o, kVe);
    if (svk) {                                   // a, d
      if (vk && !svo && !vo) {
        // The far end knows nothing: along the line of the near end.
        if (!closeAlongLine(r, k)) notifyMessage(kMsgNoSolution);
      } else if (vk || svo) {
        // With a velocity besides, mass and momentum have settled the far end.
        if (!vk && !vo) closeOrSay(r, [&] { return closeWithFarVolume(r, k); });
      }
      else if (vo) cubicFarVolume(r, k);
    } else if (svo) {                            // b, e
      if (vk) cubicNearVolume(r, k);
      else if (vo) quadraticNearVolume(r, k);
    } else if (vk && vo) {                       // c, f
      linearBothVelocities(r, k);
    }
    return;
  }
  const bool p1 = kn(0, kP), p2 = kn(1, kP), sv1 = kn(0, kSV), sv2 = kn(1, kSV);
  if (!sv1 && p1 && p2) {                        // g
    if (kn(0, kVe)) quadraticBothPressures(r, 0);
    else if (kn(1, kVe)) quadraticBothPressures(r, 1);
  } else if (!sv2 && sv1 && p1 && p2) {          // h
    closeOrSay(r, [&] { return closeWithBothPressures(r, 0); });
  }
}

// The energy relation with mass: H2 - H1 = Q + V1^2/2 (1 - (SV2/SV1)^2).
// -1 when an enthalpy below that at 1e-10 K would result (nothing written).
int energyRelation(const Rayleigh& r) {
  auto kn = [&](int e, int var) { return known(r, e, var); };
  const double lowest = enthalpyAt(kLowestTemperature, r.st[0]);
  const bool ready = kn(0, kVe) && kn(0, kSV) && kn(1, kSV) && value(r, 0, kSV) != 0;
  if (!ready) return 0;
  const double v1 = value(r, 0, kVe), ratio = value(r, 1, kSV) / value(r, 0, kSV);
  const double kinetic = 0.5 * v1 * v1 * (1.0 - ratio * ratio);  // (V1^2 - V2^2)/2
  const bool q = heatKnown(r);
  for (int end = 1; end >= 0; --end) {
    const int other = 1 - end;
    if (kn(end, kH) || !kn(other, kH) || !q) continue;
    // end 1: H2 = H1 + Q + kinetic; end 0: H1 = H2 - Q - kinetic
    const double h = end == 1 ? value(r, 0, kH) + heat(r) + kinetic : value(r, 1, kH) - heat(r) - kinetic;
    if (!fitsFloat(h)) continue;
    if (h < lowest) {
      reportUnrealistic();
      return -1;
    }
    put(rec(r, end), kH, h, Mark::Calculated);
  }
  if (!q && kn(0, kH) && kn(1, kH)) {
    const double heatValue = value(r, 1, kH) - value(r, 0, kH) - kinetic;
    if (fitsFloat(heatValue)) {
      gDoc.processes[r.process].var[kQ] = static_cast<float>(heatValue);
      gDoc.processes[r.process].varStatus[kQ] = kCalculated;
    }
  }
  return 0;
}

}  // namespace

// ===========================================================================
// 8. rayleighLine
// ===========================================================================
int rayleighLine(int inlet, int exit, double v1, double v2, double sv1, double sv2, double p1, double p2) {
  if (!validState(inlet) || !validState(exit) || inlet == exit) return 0;
  StateRecord& a = gDoc.states[inlet];
  StateRecord& b = gDoc.states[exit];
  auto kn = [](const StateRecord& s, int var) { return isKnown(s.varStatus[var]); };
  // Fills one value; false when it would not fit a float.
  auto fill = [](StateRecord& s, int var, double x, double& local) {
    if (!fitsFloat(x)) return false;
    put(s, var, x, Mark::Calculated);
    local = x;
    return true;
  };
  int found = 0;
  for (int round = 0; round < kLineRounds; ++round) {
    int n = 0;
    if (!kn(b, kVe) && kn(a, kVe) && kn(a, kSV) && kn(b, kSV) && sv1 != 0) {
      n += fill(b, kVe, sv2 / sv1 * v1, v2);                                         // 1
    }
    if (kn(b, kVe) && !kn(a, kVe) && kn(a, kSV) && kn(b, kSV) && sv2 != 0) {
      n += fill(a, kVe, sv1 / sv2 * v2, v1);                                         // 2
    }
    if (kn(a, kVe) && kn(b, kVe) && !kn(a, kSV) && kn(b, kSV) && v2 != 0) {
      n += fill(a, kSV, sv2 / v2 * v1, sv1);                                         // 3
    }
    if (kn(a, kVe) && kn(b, kVe) && kn(a, kSV) && !kn(b, kSV) && v1 != 0) {
      n += fill(b, kSV, v2 * (sv1 / v1), sv2);                                       // 4
    }
    if (kn(a, kVe) && kn(a, kP) && kn(b, kP) && kn(b, kVe) && !kn(a, kSV) && p2 != p1) {
      const double x = v1 * (v1 - v2) / (p2 - p1);                                   // 5
      if (x < 0) return -1;
      n += fill(a, kSV, x, sv1);
    }
    if (kn(a, kVe) && kn(a, kP) && kn(b, kP) && kn(a, kSV) && !kn(b, kVe) && v1 != 0 && sv1 != 0) {
      const double x = sv1 * (p1 + v1 * v1 / sv1 - p2) / v1;                         // 6
      if (x < 0) return -1;
      n += fill(b, kVe, x, v2);
    }
    if (!kn(a, kVe) && kn(a, kP) && kn(b, kP) && kn(b, kVe) && kn(b, kSV) && v2 != 0) {
      const double x = ((p2 - p1) * sv2 + v2 * v2) / v2;                             // 7
      if (x < 0) return -1;
      n += fill(a, kVe, x, v1);
    }
    if (!kn(a, kVe) && kn(a, kP) && kn(b, kP) && kn(a, kSV) && kn(b, kSV) && sv1 != sv2) {
      const double g2 = (p2 - p1) / (sv1 - sv2);                                     // 8
      if (g2 < 0) return -1;
      n += fill(a, kVe, sv1 * std::sqrt(g2), v1);
    }
    if (kn(a, kVe) && !kn(b, kP) && kn(a, kP) && kn(a, kSV) && kn(b, kSV) && sv1 != 0) {
      const double g = v1 / sv1, x = p1 + g * g * (sv1 - sv2);                       // 9
      if (x < 0) return -1;
      n += fill(b, kP, x, p2);
    }
    if (kn(a, kVe) && !kn(a, kP) && kn(b, kP) && kn(a, kSV) && kn(b, kSV) && sv1 != 0) {
      const double g = v1 / sv1, x = p2 - g * g * (sv1 - sv2);                       // 10
      if (x < 0) return -1;
      n += fill(a, kP, x, p1);
    }
    if (kn(b, kVe) && kn(a, kP) && kn(b, kP) && kn(b, kSV) && !kn(a, kSV) && sv2 != 0 && v2 != 0) {
      const double ratio = sv2 / v2, x = (p2 + v2 * v2 / sv2 - p1) * ratio * ratio;   // 11
      if (x < 0) return -1;
      n += fill(a, kSV, x, sv1);
    }
    if (kn(a, kVe) && kn(a, kP) && kn(b, kP) && kn(a, kSV) && !kn(b, kSV) && sv1 != 0 && v1 != 0) {
      const double ratio = sv1 / v1, x = (p1 + v1 * v1 / sv1 - p2) * ratio * ratio;   // 12
      if (x < 0) return -1;
      n += fill(b, kSV, x, sv2);
    }
    if (n == 0) break;
    found += n;
  }
  const bool kv1 = kn(a, kVe), kv2 = kn(b, kVe), ks1 = kn(a, kSV), ks2 = kn(b, kSV);
  const bool pressures = kn(a, kP) && kn(b, kP);
  if (pressures && !kv1 && !ks2 && kv2 && ks1) diagnostic("ERR 586");
  if (pressures && !kv2 && kv1 && ks2) diagnostic("ERR 587");
  if (pressures && !ks1 && kv1 && ks2) diagnostic("ERR 343");
  if (pressures && !ks2 && kv2 && ks1) diagnostic("ERR 344");
  return found > 0 ? 1 : 0;
}

// ===========================================================================
// 9. solveRayleigh
// ===========================================================================
namespace {

bool gStagnant = false;  // a Rayleigh end with a velocity of 0 stopped this calculation

bool stagnantEnd(const Rayleigh& r) {
  bool stagnant = false;
  for (int e = 0; e < 2; ++e) stagnant |= known(r, e, kVe) && value(r, e, kVe) <= kMinVelocity;
  return stagnant;
}

}  // namespace

bool rayleighStopped() { return gStagnant; }

int checkRayleighVelocities() {
  gStagnant = false;
  for (int p = 0; p < gDoc.processCount; ++p) {
    const ProcessRecord& pr = gDoc.processes[p];
    if (pr.type != kRayleigh || !validState(pr.inlet) || !validState(pr.exit) || pr.inlet == pr.exit) continue;
    if (stagnantEnd(Rayleigh{p, {pr.inlet, pr.exit}, 0, 0, 0})) {
      notifyMessage(kMsgZeroVelocity);
      gStagnant = true;
      return 0;
    }
  }
  return 1;
}

int solveRayleigh(int process) {
  if (!validProcess(process)) return 0;
  const ProcessRecord& pr = gDoc.processes[process];
  if (pr.type != kRayleigh || !validState(pr.inlet) || !validState(pr.exit) || pr.inlet == pr.exit) return 0;
  Rayleigh r{process, {pr.inlet, pr.exit}, 0, 0, 0};

  // Area: the duct has one cross-section.
  if (known(r, 0, kA) != known(r, 1, kA)) {
    const int from = known(r, 0, kA) ? 0 : 1;
    put(rec(r, 1 - from), kA, value(r, from, kA), Mark::Calculated);
  }

  // A velocity at or below zero determines nothing, like every other zero
  // divisor: it is refused and left as given (raised to 1e-30 m/s it would
  // give areas of 1e31 m2 and more as results), and the calculation stops.
  if (stagnantEnd(r)) {
    notifyMessage(kMsgZeroVelocity);
    gStagnant = true;
    return -1;
  }

  if (lineFromRecords(r) == -1) {
    reportUnrealistic();
    return -1;
  }

  // Everything below needs a usable mixture at both ends.
  const double gas = gasConstOf(r, 0);
  if (!(gas > 0) || !(gasConstOf(r, 1) > 0)) return 0;
  const double cp0 = cpAt(kCpTemperature, r.st[0]);
  r.beta = cp0 / gas;
  r.base = rec(r, 0).refH - kRefTemperature * cp0;
  r.kappa = cp0 > gas ? cp0 / (cp0 - gas) : 0.0;

  auto kn = [&](int e, int var) { return known(r, e, var); };

  // An end with enthalpy but no pressure, the other end's pressure known.
  auto searchReady = [&](int e) {
    const int o = 1 - e;
    return kn(o, kP) && ((kn(e, kVe) && kn(o, kSV)) || (kn(e, kVe) && kn(o, kVe)) || (kn(o, kSV) && kn(o, kVe)));
  };
  if (!kn(0, kP) && kn(0, kH)) {
    if (searchReady(0)) endPressureSearch(r, 0);
  } else if (!kn(1, kP) && kn(1, kH) && searchReady(1)) {
    endPressureSearch(r, 1);
  }

  // An end that knows its enthalpy, so its temperature, but not its whole
  // state: that temperature with mass and momentum settles the ends (the
  // end-pressure search above, the state's own relations, or the steps
  // below), and the heat is then checked. The closures driven by the heat
  // leave that temperature out; put() would keep it and the ends they wrote
  // would disagree with it, so they wait.
  auto temperatureOnly = [&](int e) { return kn(e, kH) && !(kn(e, kP) && kn(e, kSV)); };
  const bool heatDrives = heatKnown(r) && !temperatureOnly(0) && !temperatureOnly(1);

  if (heatDrives) closedForms(r);

  if (kn(1, kSV) && !kn(0, kSV) && heatDrives && kn(0, kP) && kn(1, kP)) {
    closeOrSay(r, [&] { return closeWithBothPressures(r, 1); });
  } else if (!kn(0, kP) && kn(0, kSV) && kn(1, kSV) && kn(0, kVe) && kn(1, kVe) && heatDrives) {
    enthalpiesFromVolumesAndVelocities(r);
  }

  if (!kn(0, kP) && kn(0, kH) && kn(0, kVe) && kn(1, kVe) && kn(1, kH)) {
    const double v1 = value(r, 0, kVe), v2 = value(r, 1, kVe);
    const double q = 0.5 * (v2 * v2 - v1 * v1) + (value(r, 1, kH) - value(r, 0, kH));
    ProcessRecord& p = gDoc.processes[process];
    if (fitsFloat(q)) {
      p.var[kQ] = static_cast<float>(q);
      if (p.varStatus[kQ] != kUser) p.varStatus[kQ] = kCalculated;
    }
  }

  for (int u = 0; u < 2; ++u) {
    if (!kn(u, kP) && kn(u, kH) && heatKnown(r)) pressureFromEnthalpy(r, u);
  }

  return energyRelation(r);
}
