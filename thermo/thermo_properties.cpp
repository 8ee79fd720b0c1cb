// Caloric properties of a state's mixture as functions of temperature, and
// their inverses in temperature.
//
// The mixture constants are floats cached in the StateRecord; the kernels work
// in double and the public operations round their result to float. Outside
// the mixture's range the specific heat is that of the nearest range end, so
// h and u continue linearly and s0 logarithmically.
//
//   1. Specific heat, enthalpy, entropy kernels
//   2. Public property operations
//   3. Inverses and the negative-temperature check
#include <algorithm>
#include <limits>


#include "notify/notify.h"
#include "thermo/thermo.h"
#include "thermo/thermo_internal.h"

using namespace thermo_internal;

namespace {

constexpr double kT0 = 298.0;                       // reference temperature, K
constexpr double kInvT0 = 0.003355704697986577;     // 1/298
constexpr double kLogT0 = 5.697093486505405;        // ln 298
constexpr double kInvP0 = 1e-05;                    // 1/100000 Pa
constexpr float kNoTemperature = std::numeric_limits<float>::quiet_NaN();

constexpr const char* kNegativeTemperatureText = "End state at neg. temperature!";
constexpr int kNegativeTemperatureCode = 13;

// Antiderivative of the polynomial cp: sum of cp[k] T^(k+1) / (k+1).
double cpPrimitive(double t, const StateRecord& s) {
  return t * (s.cp[0] + t * (s.cp[1] * 0.5 + t * (s.cp[2] / 3.0 + t * (s.cp[3] * 0.25 + t * (s.cp[4] * 0.2)))));
}

// Antiderivative of (cp - cp[0]) / T: sum over k = 1..4 of cp[k] T^k / k.
double cpOverTPrimitive(double t, const StateRecord& s) {
  return t * (s.cp[1] + t * (s.cp[2] * 0.5 + t * (s.cp[3] / 3.0 + t * (s.cp[4] * 0.25))));
}

}  // namespace

// ===========================================================================
// 1. Kernels
// ===========================================================================
namespace thermo_internal {

double cpOf(double t, const StateRecord& s) {
  if (s.tMin > t) t = s.tMin;
  if (s.tMax < t) t = s.tMax;  // with an empty range tMax wins
  return s.cp[0] + t * (s.cp[1] + t * (s.cp[2] + t * (s.cp[3] + t * s.cp[4])));
}

// h(T) = h_ref + integral from 298 K of the clamped cp, piece by piece.
double enthalpyOf(double t, const StateRecord& s) {
  const double tMin = s.tMin, tMax = s.tMax;
  double acc = s.refH;
  double lower = kT0;
  if (t < tMin) {
    if (!(tMin < kT0)) return s.refH + cpOf(tMin, s) * (t - kT0);
    acc += cpOf(tMin, s) * (t - tMin);
    t = tMin;
  } else if (t > tMax) {
    if (tMax < kT0) return s.refH + cpOf(tMax, s) * (t - kT0);
    acc += cpOf(tMax, s) * (t - tMax);
    t = tMax;
  }
  if (tMin > kT0) {
    acc += cpOf(tMin, s) * (tMin - kT0);
    lower = tMin;
  } else if (tMax < kT0) {
    acc += cpOf(tMax, s) * (tMax - kT0);
    lower = tMax;
  }
  return acc + (cpPrimitive(t, s) - cpPrimitive(lower, s));
}

// s0(T) = integral from 298 K of the clamped cp / T, built like enthalpyOf.
double entropyPartOf(double t, const StateRecord& s) {
  const double tMin = s.tMin, tMax = s.tMax;
  double acc = 0.0;
  double lower = kT0;
  if (t < tMin) {
    if (!(tMin < kT0)) return cpOf(tMin, s) * std::log(t * kInvT0);
    acc = cpOf(tMin, s) * std::log(t / tMin);
    t = tMin;
  } else if (t > tMax) {
    if (tMax < kT0) return cpOf(tMax, s) * std::log(t * kInvT0);
    acc = cpOf(tMax, s) * std::log(t / tMax);
    t = tMax;
  }
  if (tMin > kT0) {
    acc += cpOf(tMin, s) * std::log(tMin * kInvT0);
    lower = tMin;
  } else if (tMax < kT0) {
    acc += cpOf(tMax, s) * std::log(tMax / kT0);
    lower = tMax;
  }
  return acc + s.cp[0] * std::log(t / lower) + (cpOverTPrimitive(t, s) - cpOverTPrimitive(lower, s));
}

double intEnergyOf(double t, const StateRecord& s) { return enthalpyOf(t, s) - s.gasConst * t; }

double volEntropyPartOf(double t, const StateRecord& s) {
  return entropyPartOf(t, s) - s.gasConst * std::log(t * kInvT0);
}

}  // namespace thermo_internal

// ===========================================================================
// 2. Public property operations
// ===========================================================================
namespace {

// One kernel at T over the mixture of a state, rounded to float; 0 for an
// index outside the state array.
template <double (*Kernel)(double, const StateRecord&)>
float propertyAt(float t, int state) {
  if (!validState(state)) return 0.0f;
  return finiteFloat(Kernel(t, gDoc.states[state]));
}

}  // namespace

float cpAt(float t, int state) { return propertyAt<cpOf>(t, state); }
float enthalpyAt(float t, int state) { return propertyAt<enthalpyOf>(t, state); }
float intEnergyAt(float t, int state) { return propertyAt<intEnergyOf>(t, state); }
float entropyTempPart(float t, int state) { return propertyAt<entropyPartOf>(t, state); }
float volEntropyPart(float t, int state) { return propertyAt<volEntropyPartOf>(t, state); }

float entropyAt(float t, float p, int state) {
  if (!validState(state)) return 0.0f;
  const StateRecord& s = gDoc.states[state];
  return finiteFloat((s.refS - s.gasConst * std::log(p * kInvP0)) + entropyPartOf(t, s));
}

// ===========================================================================
// 3. Inverses
// ===========================================================================
// Outside the mixture's range cp is that of the nearest end, so there h and u
// are linear in T and s0 and phi linear in ln T, and their inverses are
// closed forms; a mixture whose cp is constant (Cp1..Cp4 all 0) is such a
// function at every temperature. Inside the range of a polynomial mixture a
// Newton step on the variable in which the property is nearly linear (T, or
// ln T) converges in a few evaluations; a step that leaves the bracket known
// to hold the root is replaced by halving the bracket. Each answer is the
// float nearest the root, within the tolerance |f(T) - x| < 1 wherever a
// float temperature can meet it. Mixtures that fit none of this (a range
// that is empty or not positive, a slope that is not positive at an end or
// does not rise from one end to the other) keep the interpolating search
// from the range ends that the four inverses have always used.
namespace {

enum class Bracket {
  kExpanding,  // false position whose bracket widens when a step lands outside it
  kShifting,   // secant whose bracket moves up or down when a step lands outside it
};

struct InverseScheme {
  Bracket bracket;
  int limit;          // evaluations of the interpolation
  bool positiveOnly;  // the property has a logarithm of T: never evaluated at T <= 0
};

constexpr InverseScheme kEnthalpyScheme{Bracket::kShifting, kEnthalpyInverseLimit, false};
constexpr InverseScheme kEntropyScheme{Bracket::kExpanding, kEntropyInverseLimit, true};

// T with f(T) = x, starting from the bracket of the mixture's range. Returns
// the first T whose value lies within the tolerance, the last estimate at
// the evaluation limit, or NaN when no step can be taken (a flat function,
// a step beyond float range).
template <typename Property>
float interpolatingSearch(Property f, double x, const StateRecord& s, const InverseScheme& scheme) {
  float t1 = s.tMin, t2 = s.tMax;
  if (t2 == t1) t2 = t1 + 1.0f;  // a one-point range still needs two points to interpolate
  if (scheme.positiveOnly && !(t1 > 0.0f && t2 > 0.0f)) return kNoTemperature;
  double f1 = f(t1), f2 = f(t2);
  float t = kNoTemperature;
  for (int n = 0; n < scheme.limit; ++n) {
    const double span = f2 - f1;
    if (span == 0.0 || !std::isfinite(span)) return kNoTemperature;
    double next = t1 + (static_cast<double>(t2) - t1) / span * (x - f1);
    // A logarithmic property is below every finite target somewhere above
    // 0 K: a step to or below zero is replaced by halving the lower end.
    if (scheme.positiveOnly && next <= 0.0) next = 0.5 * std::min(t1, t2);
    if (!fitsFloat(next)) return kNoTemperature;
    t = static_cast<float>(next);
    if (scheme.positiveOnly && !(t > 0.0f)) return kNoTemperature;
    const double ft = f(t);
    if (std::fabs(ft - x) < kInverseTolerance) break;
    if (!std::isfinite(ft)) return kNoTemperature;
    if (ft > f2) {
      if (scheme.bracket == Bracket::kShifting) t1 = t2, f1 = f2;
      t2 = t, f2 = ft;
    } else if (ft < f1) {
      if (scheme.bracket == Bracket::kShifting) t2 = t1, f2 = f1;
      t1 = t, f1 = ft;
    } else if (ft - x > 0.0) {
      t2 = t, f2 = ft;
    } else {
      t1 = t, f1 = ft;
    }
  }
  return t;
}

// One of the four inverted properties: its kernel, whether it is linear in T
// (h, u) or in ln T (s0, phi) where cp is constant, whether its slope is
// cp - R rather than cp (u, phi), and the search kept for odd mixtures.
struct Inverted {
  double (*f)(double, const StateRecord&);
  bool logarithmic;
  bool lessGasConstant;
  InverseScheme search;
};

constexpr Inverted kEnthalpy{enthalpyOf, false, false, kEnthalpyScheme};
constexpr Inverted kIntEnergy{intEnergyOf, false, true, kEnthalpyScheme};
constexpr Inverted kEntropyPart{entropyPartOf, true, false, kEntropyScheme};
constexpr Inverted kVolEntropyPart{volEntropyPartOf, true, true, kEntropyScheme};

constexpr int kNewtonLimit = 60;              // steps inside the range (each halves the bracket at worst)
constexpr double kNewtonResolution = 1e-4;    // relative step of T after which the error is below 1e-11 (floats resolve 6e-8)

// d f / d T (h, u) or d f / d ln T (s0, phi): cp, or cp - R.
double slopeOf(const Inverted& p, double t, const StateRecord& s) {
  return cpOf(t, s) - (p.lessGasConstant ? static_cast<double>(s.gasConst) : 0.0);
}

double toTemperature(const Inverted& p, double z) { return p.logarithmic ? std::exp(z) : z; }

// T where f, which has the value fEnd and the constant slope c from the end
// temperature on, reaches x.
double fromEnd(const Inverted& p, double x, double end, double fEnd, double c) {
  return p.logarithmic ? end * std::exp((x - fEnd) / c) : end + (x - fEnd) / c;
}

// d2f/dz2 inside the range: the derivative of cp, times T where z is ln T.
double curvatureOf(const Inverted& p, double t, const StateRecord& s) {
  const double dcp = s.cp[1] + t * (2.0 * s.cp[2] + t * (3.0 * s.cp[3] + t * 4.0 * s.cp[4]));
  return p.logarithmic ? dcp * t : dcp;
}

// The property inside the mixture's range as a function of z = T or ln T:
// an offset plus the antiderivative of cp in z, less R z for u and phi. No
// logarithm is taken: the steps in ln T carry z along.
struct RangeForm {
  const Inverted& p;
  const StateRecord& s;
  double offset = 0.0;
  double shape(double z, double t) const {
    double v = p.logarithmic ? s.cp[0] * z + cpOverTPrimitive(t, s) : cpPrimitive(t, s);
    return p.lessGasConstant ? v - s.gasConst * z : v;
  }
  double value(double z, double t) const { return offset + shape(z, t); }
};

// Where a range end is known to lie relative to the target.
enum class Side { Unknown, Known, Beyond };

// At the range end `end` (slope c there): whether the root lies beyond it,
// in which case `root` is the closed form of the extension.
Side checkEnd(const Inverted& p, double x, const StateRecord& s, double end, bool upper, double& root) {
  const double fEnd = p.f(end, s);
  if (upper ? x < fEnd : x > fEnd) return Side::Known;
  const double c = slopeOf(p, end, s);
  root = c > 0.0 ? fromEnd(p, x, end, fEnd, c) : kNoTemperature;
  return Side::Beyond;
}

// Halley steps (Newton's with the curvature, cubically convergent) from the
// point of the range nearest 298 K, kept inside the bracket that holds the
// root; a range end is looked at only when a step would cross it.
// The logarithms of a mixture's range ends, kept for the mixture met last:
// an inverse in ln T starts from them at every call.
struct RangeLogs {
  float tMin = 0.0f, tMax = 0.0f;
  double logMin = 0.0, logMax = 0.0;
};

const RangeLogs& rangeLogs(const StateRecord& s) {
  thread_local RangeLogs logs;
  if (logs.tMin != s.tMin || logs.tMax != s.tMax) logs = {s.tMin, s.tMax, std::log(static_cast<double>(s.tMin)), std::log(static_cast<double>(s.tMax))};
  return logs;
}

double rootOfPolynomial(const Inverted& p, double x, const StateRecord& s, double tMin, double tMax) {
  const double anchor = std::clamp(kT0, tMin, tMax);
  RangeForm form{p, s};
  double z = anchor, lo = tMin, hi = tMax;
  if (p.logarithmic) {
    const RangeLogs& logs = rangeLogs(s);
    lo = logs.logMin;
    hi = logs.logMax;
    z = anchor == kT0 ? kLogT0 : (anchor == tMin ? lo : hi);
  }
  double t = anchor;
  // s0 and phi are 0 at 298 K by their definition
  double g = (p.logarithmic && anchor == kT0 ? 0.0 : p.f(anchor, s)) - x;
  form.offset = g + x - form.shape(z, t);
  Side loSide = Side::Unknown, hiSide = Side::Unknown;
  for (int n = 0; n < kNewtonLimit; ++n) {
    const double c = slopeOf(p, t, s);
    const double d = 2.0 * c * c - g * curvatureOf(p, t, s);
    const double step = -2.0 * g * c / d;
    const bool usable = c > 0.0 && d > 0.0;
    // relative change of T: the step itself in ln T, step / T in T
    if (usable && std::fabs(p.logarithmic ? step : step / t) <= kNewtonResolution) return toTemperature(p, z + step);
    if (g > 0.0) {
      hi = z, hiSide = Side::Known;
    } else {
      lo = z, loSide = Side::Known;
    }
    double next = usable ? z + step : 0.5 * (lo + hi);
    double root = kNoTemperature;
    if (!(next < hi) && hiSide == Side::Unknown) {
      hiSide = checkEnd(p, x, s, tMax, true, root);
      if (hiSide == Side::Beyond) return root;
    }
    if (!(next > lo) && loSide == Side::Unknown) {
      loSide = checkEnd(p, x, s, tMin, false, root);
      if (loSide == Side::Beyond) return root;
    }
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    z = next;
    t = toTemperature(p, z);
    g = form.value(z, t) - x;
  }
  return t;
}

// The root as a double, or NaN when the mixture needs the interpolating search.
double directRoot(const Inverted& p, double x, const StateRecord& s) {
  const double tMin = s.tMin, tMax = s.tMax;
  if (!(tMin > 0.0 && tMin < tMax && std::isfinite(tMax))) return kNoTemperature;
  const bool constantCp = s.cp[1] == 0.0f && s.cp[2] == 0.0f && s.cp[3] == 0.0f && s.cp[4] == 0.0f;
  if (constantCp) {
    const double c = slopeOf(p, kT0, s);
    return c > 0.0 ? fromEnd(p, x, kT0, p.f(kT0, s), c) : kNoTemperature;
  }
  return rootOfPolynomial(p, x, s, tMin, tMax);
}

// The inverse of one property over the mixture of a state; NaN when no
// temperature can be found; the answer passes the negative check.
float invertAt(const Inverted& p, double x, int state) {
  if (!validState(state) || !std::isfinite(x)) return kNoTemperature;
  const StateRecord& s = gDoc.states[state];
  const double root = directRoot(p, x, s);
  float t;
  if (std::isnan(root)) {
    t = interpolatingSearch([&](double at) { return p.f(at, s); }, x, s, p.search);
  } else if (!fitsFloat(root) || (p.logarithmic && !(static_cast<float>(root) > 0.0f))) {
    return kNoTemperature;
  } else {
    t = static_cast<float>(root);
  }
  return checkTemperature(t);
}

}  // namespace

namespace {

int gTrialDepth = 0;          // open TemperatureTrials
int gTrialNegatives = 0;      // end states below 0 K they met

}  // namespace

float checkTemperature(float t) {
  if (t < 0.0f) {
    if (gTrialDepth > 0) {
      ++gTrialNegatives;
      return kNoTemperature;
    }
    abandonBelowZero();
  }
  return t;
}

namespace thermo_internal {

void abandonBelowZero() {
  notifyMessage(kNegativeTemperatureText, kNegativeTemperatureCode);
  abandonCalculation();
}

TemperatureTrial::TemperatureTrial() : start_(gTrialNegatives) { ++gTrialDepth; }

TemperatureTrial::~TemperatureTrial() {
  if (gTrialDepth > 0) --gTrialDepth;
}

bool TemperatureTrial::wentBelowZero() const { return gTrialNegatives != start_; }

}  // namespace thermo_internal

float tempFromEntropyPart(float x, int state) { return invertAt(kEntropyPart, x, state); }
float tempFromVolEntropyPart(float x, int state) { return invertAt(kVolEntropyPart, x, state); }
float tempFromEnthalpy(float h, int state) { return invertAt(kEnthalpy, h, state); }
float tempFromIntEnergy(float u, int state) { return invertAt(kIntEnergy, u, state); }
