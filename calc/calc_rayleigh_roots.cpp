// The energy closures of Rayleigh flow, each reduced to one unknown.
//
// Where the unknown end's cp is constant its enthalpy is base + cp T exactly
// and each closure is a linear or quadratic equation, solved in closed form.
// Otherwise Newton steps on the same equation with the property engine's
// enthalpy and cp, each kept inside a bracket of the root: a step that leaves
// the bracket, or lands where the equation does not hold (no pressure, past
// the speed of sound), halves it instead.
#include "calc/calc_rayleigh_roots.h"

#include <cmath>

#include "thermo/thermo_internal.h"

namespace rayleigh_roots {

namespace {

constexpr int kNewtonLimit = 200;          // evaluations of one root (a halving each: 2^-200 of the span)
constexpr double kRootTolerance = 1e-12;   // relative Newton step or bracket width at which a root is settled
constexpr double kUnboundedSpan = 1e6;     // an unknown with no upper limit is sought up to this multiple of its start
constexpr double kLowestTemperature = 1.0;     // K: the span of a temperature from an enthalpy
constexpr double kHighestTemperature = 1.0e5;  // K (the property fits extrapolate beyond their range)
constexpr int kMarchLimit = 100;           // growing steps that bracket a velocity
constexpr double kMarchFirstStep = 1.0;    // m/s, up; a tenth of it down
constexpr double kMarchGrowth = 1.5;       // each step this much longer than the last

enum class Trial {
  kValue,   // f and its slope at x
  kBeyond,  // the equation does not hold at x (no pressure, no temperature, past the speed of sound): any root lies before x
};

// A root of f between a, where f is not 0, and b. Newton steps from a, each
// kept strictly inside the bracket [lo, hi]: f has the sign of f(a) at lo,
// and at hi either the other sign or no value. A step that would leave the
// bracket halves it instead, so the bracket shrinks with every evaluation.
// Settled when a Newton step inside the bracket is below the tolerance, or
// when the bracket around a sign change is that narrow. False when f keeps
// its sign up to where the bracket closes: no root before b.
template <typename Eval>
bool bracketedNewton(Eval eval, double a, double b, double& root) {
  double f = 0, slope = 0;
  if (eval(a, f, slope) != Trial::kValue || !std::isfinite(f) || f == 0) return false;
  const bool positiveAtLo = f > 0;
  double lo = a, hi = b, x = a;
  bool signChange = false;  // f has the other sign at hi
  bool valueAtX = true;     // f and slope hold at x
  auto inside = [&](double y) { return std::isfinite(y) && (y - lo) * (y - hi) < 0; };
  for (int n = 0; n < kNewtonLimit; ++n) {
    double next = 0.5 * (lo + hi);
    if (valueAtX && slope != 0 && std::isfinite(slope)) {
      const double step = f / slope;
      if (inside(x - step)) {
        next = x - step;
        if (std::fabs(step) <= kRootTolerance * std::fabs(x)) {
          root = next;
          return true;
        }
      }
    }
    x = next;
    valueAtX = eval(x, f, slope) == Trial::kValue && std::isfinite(f);
    if (valueAtX && f == 0) {
      root = x;
      return true;
    }
    if (valueAtX && (f > 0) == positiveAtLo) {
      lo = x;
    } else {
      hi = x;
      signChange = signChange || valueAtX;
    }
    if (std::fabs(hi - lo) <= kRootTolerance * std::fmax(std::fabs(lo), std::fabs(hi))) break;
  }
  if (!signChange) return false;
  root = 0.5 * (lo + hi);
  return true;
}

// The smaller root u of A u^2 + S u - q = 0 (A, S not 0), the one that goes
// to 0 with q; false when the roots are not real.
bool smallRoot(double a, double s, double q, double& u) {
  const double disc = s * s + 4.0 * a * q;
  if (!(disc >= 0)) return false;
  u = 2.0 * q / (s + std::copysign(std::sqrt(disc), s));
  return std::isfinite(u);
}

// T with gas.h(T) = h, between kLowestTemperature and kHighestTemperature.
bool temperatureFromEnthalpy(const EndGas& gas, double h, double& t) {
  if (gas.constantCp) {
    t = (h - gas.base) / gas.cp;
    return t > 0 && std::isfinite(t);
  }
  auto eval = [&](double x, double& f, double& slope) {
    f = gas.h(x) - h;
    slope = gas.cpAt(x);
    return Trial::kValue;
  };
  return bracketedNewton(eval, kLowestTemperature, kHighestTemperature, t);
}

}  // namespace

double EndGas::h(double t) const { return thermo_internal::enthalpyOf(t, *mixture); }
double EndGas::cpAt(double t) const { return thermo_internal::cpOf(t, *mixture); }

EndGas endGas(const StateRecord& mixture) {
  EndGas gas{&mixture, mixture.gasConst, false, mixture.cp[0], 0.0};
  gas.constantCp = mixture.cp[1] == 0 && mixture.cp[2] == 0 && mixture.cp[3] == 0 && mixture.cp[4] == 0;
  gas.base = mixture.refH - static_cast<double>(kRefTemperature) * gas.cp;
  return gas;
}

// F(s) = H0(s) - H0(near) - heat, H0 = h(T) + g^2 s^2 / 2, T = (I - g^2 s) s / R,
// F'(s) = cp(T) (I - 2 g^2 s) / R + g^2 s, which is 0 at the speed of sound
// (V^2 = cp/(cp - R) P SV). With constant cp, u = s - near gives
// A u^2 + F'(near) u - heat = 0 with A = g^2 (1/2 - cp/R) < 0, and the root
// on the near side is the small one.
bool farVolumeOnLine(const EndGas& far, double g, double momentum, double nearVolume, double heat, double& volume) {
  const double r = far.gasConst, g2 = g * g;
  if (!(r > 0) || !(g > 0) || !(momentum > 0) || !(nearVolume > 0) || heat == 0) return false;
  const double zeroPressure = momentum / g2;
  auto temperature = [&](double s) { return (momentum - g2 * s) * s / r; };
  auto slopeAt = [&](double s, double t) { return far.cpAt(t) * (momentum - g2 * 2.0 * s) / r + g2 * s; };
  const double nearSlope = slopeAt(nearVolume, temperature(nearVolume));
  if (!std::isfinite(nearSlope) || nearSlope == 0) return false;  // a sonic near end takes no heat
  double s = 0;
  if (far.constantCp) {
    double u = 0;
    if (!smallRoot(g2 * (0.5 - far.cp / r), nearSlope, heat, u)) return false;  // choked
    s = nearVolume + u;
  } else {
    const double nearStagnation = far.h(temperature(nearVolume)) + 0.5 * g2 * nearVolume * nearVolume;
    auto eval = [&](double x, double& f, double& slope) {
      if (!(x > 0) || !(x < zeroPressure)) return Trial::kBeyond;
      const double t = temperature(x);
      f = far.h(t) + 0.5 * g2 * x * x - nearStagnation - heat;
      slope = slopeAt(x, t);
      return (slope > 0) == (nearSlope > 0) ? Trial::kValue : Trial::kBeyond;
    };
    // Heating moves towards the speed of sound, where H0 is largest.
    const bool upward = (nearSlope > 0) == (heat > 0);
    if (!bracketedNewton(eval, nearVolume, upward ? zeroPressure : 0.0, s)) return false;
  }
  if (!(s > 0) || !(s < zeroPressure)) return false;
  volume = s;
  return true;
}

// F(y) = h(T) + y (so^2 - sk^2) / 2 - hk - heat, T = (Pk + y d) so / R with
// d = sk - so; F'(y) = cp(T) d so / R - d (so + sk) / 2, linear in y for
// constant cp.
bool massFluxSquared(const EndGas& far, double nearP, double nearVolume, double farVolume, double hk, double heat,
                     double& y) {
  const double r = far.gasConst, d = nearVolume - farVolume;
  if (!(r > 0) || !(nearP > 0) || !(nearVolume > 0) || !(farVolume > 0) || d == 0) return false;
  const double kinetic = 0.5 * (farVolume * farVolume - nearVolume * nearVolume);
  const double zeroPressure = d < 0 ? nearP / -d : kUnboundedSpan * nearP / d;  // a limit of y
  double root = 0;
  if (far.constantCp) {
    const double beta = far.cp / r;
    root = (hk + heat - far.base - beta * farVolume * nearP) / (beta * farVolume * d + kinetic);
  } else {
    auto eval = [&](double x, double& f, double& slope) {
      const double p = nearP + x * d;
      if (!(p > 0)) return Trial::kBeyond;
      const double t = p * farVolume / r;
      f = far.h(t) + x * kinetic - hk - heat;
      slope = far.cpAt(t) * d * farVolume / r + kinetic;
      return Trial::kValue;
    };
    if (!bracketedNewton(eval, 0.0, zeroPressure, root)) return false;
  }
  if (!(root > 0) || !std::isfinite(root) || !(nearP + root * d > 0)) return false;
  y = root;
  return true;
}

// F(s) = h(farP s / R) - hk + kinetic(s) - heat, increasing in s in every
// variant.
bool farVolumeBothPressures(const EndGas& far, double nearP, double farP, double nearVolume, double hk, double heat,
                            KnownVelocity known, double& volume) {
  const double r = far.gasConst, dp = farP - nearP;
  if (!(r > 0) || !(nearP > 0) || !(farP > 0) || !(nearVolume > 0)) return false;
  const double vk2 = known.nearVelocity * known.nearVelocity, vo2 = known.farVelocity * known.farVelocity;
  const double sk2 = nearVolume * nearVolume;
  const bool momentum = !(known.nearVelocity > 0) && !(known.farVelocity > 0);
  if (momentum && dp == 0) return false;
  // (Vo^2 - Vk^2) / 2 and its slope in s.
  auto kinetic = [&](double s, double& slope) {
    if (momentum) {
      slope = -0.5 * dp;
      return -0.5 * dp * (nearVolume + s);
    }
    if (known.nearVelocity > 0) {
      slope = vk2 * s / sk2;
      return 0.5 * vk2 * (s * s / sk2 - 1.0);
    }
    slope = vo2 * sk2 / (s * s * s);
    return 0.5 * vo2 * (1.0 - sk2 / (s * s));
  };
  double s = 0;
  if (far.constantCp && momentum) {
    const double beta = far.cp / r;
    s = (heat + hk - far.base + 0.5 * dp * nearVolume) / (beta * farP - 0.5 * dp);
  } else {
    auto eval = [&](double x, double& f, double& slope) {
      if (!(x > 0)) return Trial::kBeyond;
      const double t = farP * x / r;
      double kineticSlope = 0;
      f = far.h(t) - hk + kinetic(x, kineticSlope) - heat;
      slope = far.cpAt(t) * farP / r + kineticSlope;
      return Trial::kValue;
    };
    // Mass and momentum put the far volume on the side of the near one that
    // keeps the squared mass flux positive; with a known velocity F(near)
    // tells the side.
    bool upward = dp < 0;
    if (!momentum) {
      double f = 0, slope = 0;
      eval(nearVolume, f, slope);
      if (f == 0) {
        volume = nearVolume;
        return true;
      }
      upward = f < 0;
    }
    if (!bracketedNewton(eval, nearVolume, upward ? kUnboundedSpan * nearVolume : 0.0, s)) return false;
  }
  if (!(s > 0) || !std::isfinite(s)) return false;
  if (momentum && !(dp / (nearVolume - s) > 0)) return false;
  volume = s;
  return true;
}

namespace {

// F(tn) = Pu by momentum - R Tu / SVu = Pn - G w, w = v - vn + R Tu / v,
// G = vn / SVn, as a function of the far temperature, where every property
// is a forward one: v = sqrt(2 (h(tn) - hu - heat) + vn^2), dv/dtn = cp / v.
struct VelocityMismatch {
  const EndGas* far;
  const VelocityProblem* c;
  double rn, rtu;  // R of n, J/kg/K; R Tu of u, J/kg

  // The squared velocity of u at the far temperature tn, by the energy relation.
  double velocitySquared(double tn) const { return 2.0 * (far->h(tn) - c->hu - c->heat) + c->vn * c->vn; }

  Trial operator()(double tn, double& f, double& slope) const {
    if (!(tn > 0)) return Trial::kBeyond;
    const double v2 = velocitySquared(tn);
    if (!(v2 > 0)) return Trial::kBeyond;
    const double v = std::sqrt(v2), dv = far->cpAt(tn) / v;
    const double pn = c->volumeGiven ? rn * tn / c->fixed : c->fixed;
    const double dpn = c->volumeGiven ? rn / c->fixed : 0.0;
    const double g = c->volumeGiven ? c->vn / c->fixed : c->vn * c->fixed / (rn * tn);
    const double dg = c->volumeGiven ? 0.0 : -g / tn;
    const double w = v - c->vn + rtu / v, dw = (1.0 - rtu / v2) * dv;
    f = pn - g * w;
    slope = dpn - dg * w - g * dw;
    return Trial::kValue;
  }

  // The far temperature and the mismatch at a velocity v of u.
  bool atVelocity(double v, double& tn, double& f) const {
    double slope = 0;
    return v > 0 && temperatureFromEnthalpy(*far, c->hu + c->heat + 0.5 * (v * v - c->vn * c->vn), tn) &&
           (*this)(tn, f, slope) == Trial::kValue && std::isfinite(f);
  }

  // The velocity of u at the root tn.
  bool finish(double tn, double& velocity, double& farTemperature) const {
    const double v2 = velocitySquared(tn);
    if (!(v2 > 0)) return false;
    velocity = std::sqrt(v2);
    farTemperature = tn;
    return std::isfinite(velocity);
  }
};

bool makeMismatch(const EndGas& near, const EndGas& far, const VelocityProblem& c, VelocityMismatch& m) {
  m = VelocityMismatch{&far, &c, far.gasConst, near.gasConst * c.tu};
  return m.rn > 0 && m.rtu > 0 && c.vn > 0 && c.fixed > 0;
}

// The temperature at which the speed of sound of gas is `speed`, K.
bool sonicTemperature(const EndGas& gas, double speed, double& t) {
  const double r = gas.gasConst, target = speed * speed;
  if (!(r > 0) || !(target > 0)) return false;
  if (gas.constantCp) {
    if (!(gas.cp > r)) return false;
    t = target * (gas.cp - r) / (gas.cp * r);
    return std::isfinite(t) && t > 0;
  }
  // The slope leaves out the change of cp with T: Newton's steps are then
  // a little short, and the bracket keeps them safe.
  auto eval = [&](double x, double& f, double& slope) {
    const double cp = gas.cpAt(x);
    if (!(cp > r)) return Trial::kBeyond;
    f = soundSquared(gas, x) - target;
    slope = cp / (cp - r) * r;
    return Trial::kValue;
  };
  return bracketedNewton(eval, kLowestTemperature, kHighestTemperature, t);
}

constexpr int kSideSamples = 64;  // trial velocities across the range where both ends are on one side of sound

}  // namespace

bool velocityOfEnd(const EndGas& near, const EndGas& far, const VelocityProblem& c, double startVelocity,
                   double& velocity, double& farTemperature) {
  VelocityMismatch m{};
  if (!makeMismatch(near, far, c, m)) return false;
  // A start so slow that n's enthalpy has no temperature: faster until it has.
  double va = startVelocity, ta = 0, fa = 0, step = kMarchFirstStep;
  for (int n = 0; !m.atVelocity(va, ta, fa); ++n, step *= kMarchGrowth) {
    if (n == kMarchLimit) return false;
    va += step;
  }
  step = kMarchFirstStep;
  double vb = va + step, tb = 0, fb = 0;
  if (!m.atVelocity(vb, tb, fb)) return false;
  const bool fromStart = va == startVelocity;
  if (fromStart && (fa > 0) == (fb > 0) && std::fabs(fb) > std::fabs(fa)) {
    // Worse upwards: down from the start instead.
    step = -0.1 * kMarchFirstStep;
    vb = va;
    tb = ta;
    fb = fa;
  }
  for (int n = 0; n < kMarchLimit && (fa > 0) == (fb > 0) && fb != 0; ++n) {
    va = vb, ta = tb, fa = fb;
    step *= kMarchGrowth;
    vb = va + step;
    if (!(vb > 0)) vb = 0.5 * va;
    if (!m.atVelocity(vb, tb, fb)) return false;
  }
  double tn = tb;
  if (fb != 0) {
    if ((fa > 0) == (fb > 0) || !bracketedNewton(m, ta, tb, tn)) return false;
  }
  return m.finish(tn, velocity, farTemperature);
}

bool velocityOfEndOnOneSide(const EndGas& near, const EndGas& far, const VelocityProblem& c, double& velocity,
                            double& farTemperature) {
  VelocityMismatch m{};
  if (!makeMismatch(near, far, c, m)) return false;
  // u is sonic at a fixed velocity; n turns sonic where its temperature
  // falls to tSonic (lower for a slower u), and stays subsonic for every
  // velocity of u when even u at rest leaves n hotter than that.
  const double uSonic2 = soundSquared(near, c.tu);
  double tSonic = 0;
  if (!(uSonic2 > 0) || !sonicTemperature(far, c.vn, tSonic)) return false;
  const double nSonic2 = m.velocitySquared(tSonic);
  const double uSonic = std::sqrt(uSonic2), nSonic = nSonic2 > 0 ? std::sqrt(nSonic2) : 0.0;
  const double lo = std::fmin(uSonic, nSonic), hi = std::fmax(uSonic, nSonic);
  if (!std::isfinite(hi) || !(hi > lo)) return false;
  // The first sign change from the slowest allowed velocity up; a trial
  // that has no value (no temperature, no velocity) starts the count anew.
  bool haveA = false;
  double ta = 0, fa = 0;
  for (int i = 0; i <= kSideSamples; ++i) {
    const double v = i == kSideSamples ? hi : lo + (hi - lo) * i / kSideSamples;
    double tb = 0, fb = 0;
    if (!m.atVelocity(v, tb, fb)) {
      haveA = false;
      continue;
    }
    if (fb == 0) return m.finish(tb, velocity, farTemperature);
    if (haveA && (fa > 0) != (fb > 0)) {
      double tn = 0;
      return bracketedNewton(m, ta, tb, tn) && m.finish(tn, velocity, farTemperature);
    }
    haveA = true, ta = tb, fa = fb;
  }
  return false;
}

double soundSquared(const EndGas& gas, double t) {
  const double cp = gas.constantCp ? gas.cp : gas.cpAt(t), r = gas.gasConst;
  if (!(cp > r) || !(t > 0)) return 0.0;
  return cp / (cp - r) * r * t;
}

double machSquared(const EndGas& gas, double t, double v) {
  const double sound2 = soundSquared(gas, t);
  if (!(sound2 > 0) || !std::isfinite(sound2)) return std::nan("");
  return v * v / sound2;
}

bool oneSideOfSound(double machSquared0, double machSquared1, double sonicBand) {
  const double below = 1 + sonicBand, above = 1 - sonicBand;
  return (machSquared0 <= below && machSquared1 <= below) || (machSquared0 >= above && machSquared1 >= above);
}

}  // namespace rayleigh_roots
