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

#include "calc/calc.h"
#include "engine/notify.h"
#include "thermo/thermo.h"
#include "thermo/thermo_internal.h"

using namespace thermo_internal;

namespace {

constexpr double kT0 = 298.0;                       // reference temperature, K
constexpr double kInvT0 = 0.003355704697986577;     // 1/298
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
// a step beyond float range); the result passes the negative check.
template <typename Property>
float invert(Property f, double x, const StateRecord& s, const InverseScheme& scheme) {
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
  return checkTemperature(t);
}

}  // namespace

float checkTemperature(float t) {
  if (t < 0.0f) {
    notifyMessage(kNegativeTemperatureText, kNegativeTemperatureCode);
    abandonCalculation();
  }
  return t;
}

// The inverse of one kernel over the mixture of a state.
template <double (*Kernel)(double, const StateRecord&)>
float invertAt(double x, int state, const InverseScheme& scheme) {
  if (!validState(state)) return kNoTemperature;
  const StateRecord& s = gDoc.states[state];
  return invert([&s](double t) { return Kernel(t, s); }, x, s, scheme);
}

float tempFromEntropyPart(float x, int state) { return invertAt<entropyPartOf>(x, state, kEntropyScheme); }
float tempFromVolEntropyPart(float x, int state) { return invertAt<volEntropyPartOf>(x, state, kEntropyScheme); }
float tempFromEnthalpy(float h, int state) { return invertAt<enthalpyOf>(h, state, kEnthalpyScheme); }
float tempFromIntEnergy(float u, int state) { return invertAt<intEnergyOf>(u, state, kEnthalpyScheme); }
