// Steady-flow relations of the path processes (shaft work and heat, and the
// end states that follow from a known work), the isentropic efficiency of the
// machines through an ideal comparison process, and the mixer energy balance.
//
//   1. Reversible steady-flow work: -integral of v dP by path kind
//   2. flowPathWorkHeat, flowPathFromWork (with the isentropic exit search)
//   3. efficiencyRelations (ideal process in the scratch slots 30)
//   4. mixerEnergyBalance
#include <cmath>
#include <cstdio>

#include "calc/calc.h"
#include "calc/calc_relations_internal.h"
#include "document/document.h"
#include "notify/notify.h"
#include "thermo/thermo.h"

using namespace relations;

namespace {

constexpr double kTinyWork = 1.1754944e-37;      // J/kg: a smaller work target needs no search
constexpr double kExitSearchFirstStep = 0.2;     // of T(i)
constexpr double kExitSearchGrow = 1.7;
constexpr double kExitSearchReverse = -0.3;
constexpr double kExitSearchTolerance = 0.001;   // relative error of the work
constexpr int kExitSearchLimit = 1000;
constexpr double kTinyEfficiency = 1e-30;
constexpr int kEfficiencyPassLimit = 50;         // passes over the ideal/real relations per call
constexpr double kLowestTemperature = 1.0e-10;   // K
constexpr double kTinyMass = 1.1754944e-38;

constexpr char kWorkTooLarge[] = "Work too large.  End state no. %d at neg. energy!";
constexpr char kDecreasesPressure[] = "Warning, process no. %d decreases pressure!";
constexpr char kIncreasesPressure[] = "Process no. %d increases pressure!";
constexpr char kCompressorEfficiencyAboveOne[] = "! Process No. %d efficiency > 1.0";
constexpr char kTurbineEfficiencyAboveOne[] = "! Process no. %d efficiency > 1.0";
constexpr char kVelocityTooLarge[] = "! Velocity too large.";
constexpr char kThermalEnergyTooLarge[] = "! Thermal energy too large.";
constexpr int kCodeUnrealistic = 13;

// ---------------------------------------------------------------------------
// 1. Reversible steady-flow work
// ---------------------------------------------------------------------------
// Integral of P dv along the isentrope from (p1, sv1) to sv2. With no heat
// the first law makes it u1 - u2 exactly; T2 holds the entropy
// s = phi(T) + R ln(v / v_ref) + s_ref of the start, so phi(T2) =
// phi(T1) - R ln(sv2 / sv1).
bool pdvIntegral(int s, double p1, double sv1, double sv2, double& out) {
  const double r = gasR(s);
  double t1, volumeRatio;
  if (!(r > 0.0) || !(p1 > 0.0) || !(sv1 > 0.0) || !(sv2 > 0.0)) return false;
  if (!safeDivide(p1 * sv1, r, t1) || !storable(t1) || !safeLogRatio(sv2, sv1, volumeRatio)) return false;
  const double phi2 = volEntropyPart(static_cast<float>(t1), s) - r * volumeRatio;
  if (!storable(phi2)) return false;
  const float t2 = tempFromVolEntropyPart(static_cast<float>(phi2), s);
  if (!(t2 > 0.0f)) return false;
  out = static_cast<double>(intEnergyAt(static_cast<float>(t1), s)) - intEnergyAt(t2, s);
  return storable(out);
}

// D = -integral of v dP of an isentrope from the inlet (P, SV) to the exit (P, SV).
bool isentropicFlowWork(const Ends& d, double pe, double sve, double& out) {
  double integral;
  if (!pdvIntegral(d.i, val(d.i, kP), val(d.i, kSV), sve, integral)) return false;
  out = val(d.i, kP) * val(d.i, kSV) - pe * sve + integral;
  return storable(out);
}

// g of the table: 1 for isochoric, 1 - 1/n for polytropic.
bool pathG(int p, PathKind kind, double& g) {
  if (kind == PathKind::Isochoric) { g = 1.0; return true; }
  double inverse;
  if (!safeDivide(1.0, pVal(p, kEff), inverse)) return false;
  g = 1.0 - inverse;
  return g != 0.0;
}

// D = -integral of v dP by path kind, when its inputs are known.
bool reversibleFlowWork(const Ends& d, PathKind kind, double& out) {
  double l, g;
  switch (kind) {
    case PathKind::Isobaric: out = 0.0; return true;
    case PathKind::Isothermal:
      if (!known(d.i, kT) || !known(d.i, kP) || !known(d.e, kP)) return false;
      if (!safeLogRatio(val(d.i, kP), val(d.e, kP), l)) return false;
      out = gasR(d.i) * val(d.i, kT) * l;
      return true;
    case PathKind::Isentropic:
      if (!known(d.i, kP) || !known(d.i, kSV) || !known(d.e, kP) || !known(d.e, kSV)) return false;
      return isentropicFlowWork(d, val(d.e, kP), val(d.e, kSV), out);
    case PathKind::Isochoric:
    case PathKind::Polytropic:
      if (!known(d.i, kT) || !known(d.e, kT) || !pathG(d.p, kind, g)) return false;
      return safeDivide(-gasR(d.i) * delta(d, kT), g, out);
    default: return false;
  }
}

// One unknown end velocity from W = D - dKE.
int velocityFromWork(const Ends& d, double w, double dWork) {
  double v;
  if (!known(d.i, kVe) && known(d.e, kVe))
    return velocityFromEnergy(w + kinetic(d.e) - dWork, v) ? fillState(d.i, kVe, v) : 0;
  if (!known(d.e, kVe) && known(d.i, kVe))
    return velocityFromEnergy(kinetic(d.i) - w + dWork, v) ? fillState(d.e, kVe, v) : 0;
  return 0;
}

// ---------------------------------------------------------------------------
// 2. End states from a known work
// ---------------------------------------------------------------------------
int isothermalFromWork(const Ends& d, double w) {
  int count = 0;
  const double r = gasR(d.i);
  double l, x, t;
  if (known(d.i, kVe) && known(d.e, kVe)) {
    const double target = w + deltaKinetic(d);  // = R T ln(P(i)/P(e))
    if (!known(d.i, kT) && known(d.i, kP) && known(d.e, kP) && safeLogRatio(val(d.i, kP), val(d.e, kP), l) &&
        safeDivide(target, r * l, t) && storable(t)) {
      t = checkTemperature(static_cast<float>(t));
      count += fillState(d.i, kT, t) + fillState(d.e, kT, t);
    }
    if (!known(d.i, kT) && known(d.i, kSV) && known(d.e, kSV) && safeLogRatio(val(d.e, kSV), val(d.i, kSV), l) &&
        safeDivide(target, r * l, t) && storable(t)) {
      t = checkTemperature(static_cast<float>(t));
      count += fillState(d.i, kT, t) + fillState(d.e, kT, t);
    }
    const bool ratioKnown = known(d.i, kT) && safeDivide(target, r * val(d.i, kT), x) && safeExp(x, x);
    if (ratioKnown && !known(d.i, kP) && known(d.e, kP)) count += fillState(d.i, kP, val(d.e, kP) * x);
    if (ratioKnown && !known(d.e, kP) && known(d.i, kP)) count += fillState(d.e, kP, val(d.i, kP) / x);
    if (ratioKnown && !known(d.e, kSV) && known(d.i, kSV)) count += fillState(d.e, kSV, val(d.i, kSV) * x);
  }
  double dWork;
  if (known(d.i, kP) && known(d.e, kP) && known(d.i, kT) && reversibleFlowWork(d, PathKind::Isothermal, dWork)) {
    count += velocityFromWork(d, w, dWork);
  }
  return count;
}

// The exit temperature at which the isentrope from the inlet delivers the
// work target E = W + dKE. A pattern search on T(e): the step grows while the
// error shrinks; it reverses and shrinks when the error grows or when the
// residual changes sign (the target was overshot), so the trials close in on
// the target instead of running past it with ever larger steps.
bool isentropicExitTemperature(const Ends& d, double target, double& te) {
  const double ti = val(d.i, kT);
  te = ti;
  if (std::fabs(target) < kTinyWork) return true;
  const double r = gasR(d.i);
  const double entropyOffset = val(d.i, kS) - gDoc.states[d.i].refS;
  double step = kExitSearchFirstStep * ti;
  double previous = 1.0e35;
  double previousResidual = 0.0;
  for (int k = 0; k < kExitSearchLimit; ++k) {
    te += step;
    double x, pe, work;
    const bool usable = te > 0.0 && storable(te) &&
                        safeDivide(entropyTempPart(static_cast<float>(te), d.i) - entropyOffset, r, x) &&
                        safeExp(x, pe) && isentropicFlowWork(d, pe * kRefPressure, r * te / (pe * kRefPressure), work);
    if (!usable) {
      step *= kExitSearchReverse;
      continue;
    }
    const double residual = target - work;
    const double error = std::fabs(residual);
    if (error / std::fabs(target) < kExitSearchTolerance) return true;
    const bool overshot = (residual > 0.0) != (previousResidual > 0.0) && previousResidual != 0.0;
    step *= error > previous || overshot ? kExitSearchReverse : kExitSearchGrow;
    previous = error;
    previousResidual = residual;
  }
  return false;
}

int isentropicFromWork(const Ends& d, double w) {
  double dWork;
  const bool bothEnds = known(d.i, kP) && known(d.i, kSV) && known(d.e, kP) && known(d.e, kSV);
  if (bothEnds && known(d.i, kVe) != known(d.e, kVe))  // one end velocity unknown
    return reversibleFlowWork(d, PathKind::Isentropic, dWork) ? velocityFromWork(d, w, dWork) : 0;
  if (!known(d.e, kT) && known(d.i, kVe) && known(d.e, kVe) && known(d.i, kP) && known(d.i, kSV)) {
    completeState(d.i);
    double te;
    if (!known(d.i, kS) || !known(d.i, kT) || !isentropicExitTemperature(d, w + deltaKinetic(d), te)) return 0;
    return fillState(d.e, kT, te);
  }
  return 0;
}

int isobaricFromWork(const Ends& d, double w) {
  return velocityFromWork(d, w, 0.0);
}

int isochoricOrPolytropicFromWork(const Ends& d, PathKind kind, double w) {
  double g;
  if (!pathG(d.p, kind, g)) return 0;
  const double r = gasR(d.i);
  if (known(d.i, kVe) && known(d.e, kVe)) {
    const double shift = (w + deltaKinetic(d)) * g;
    if (!known(d.i, kT) && known(d.e, kT)) {
      const double t = val(d.e, kT) + shift / r;
      return storable(t) ? fillState(d.i, kT, checkTemperature(static_cast<float>(t))) : 0;
    }
    if (known(d.i, kT) && !known(d.e, kT)) {
      const double x = r * val(d.i, kT) - shift;
      if (x < 0.0) {
        messageNumber(kWorkTooLarge, d.e, kCodeUnrealistic);
        return 0;
      }
      double t;
      return safeDivide(x, r, t) ? fillState(d.e, kT, t) : 0;
    }
  }
  double dWork;
  if (known(d.i, kT) && known(d.e, kT) && reversibleFlowWork(d, kind, dWork)) return velocityFromWork(d, w, dWork);
  return 0;
}

// ---------------------------------------------------------------------------
// 3. Machine efficiency
// ---------------------------------------------------------------------------
bool compressing(int type) { return type == kCompressor || type == kDiffuser; }
bool isMachine(int type) { return type == kCompressor || type == kTurbine || type == kNozzle || type == kDiffuser; }

// The ideal comparison process: inlet = the real inlet, exit = scratch state 30.
bool setUpIdealProcess(const Ends& d, int type) {
  resetState(kScratch);
  resetProcess(kScratch);
  copyComposition(kScratch, d.i);
  if (!setUpMixture(kScratch)) return false;
  ProcessRecord& ideal = gDoc.processes[kScratch];
  ideal.type = kIsentropic;
  ideal.inlet = static_cast<int16_t>(d.i);
  ideal.exit = kScratch;
  storeProcess(kScratch, kQ, 0.0);
  if (type == kNozzle || type == kDiffuser) storeProcess(kScratch, kW, 0.0);
  return true;
}

void warnPressureDirection(const Ends& d, int type) {
  bool rising;
  if (known(d.i, kP) && known(d.e, kP)) rising = val(d.i, kP) < val(d.e, kP);
  else if (known(d.i, kT) && known(d.e, kT)) rising = val(d.i, kT) < val(d.e, kT);
  else return;
  if (compressing(type) && !rising) messageNumber(kDecreasesPressure, d.p);
  if (!compressing(type) && rising) messageNumber(kIncreasesPressure, d.p);
}

void completeAndCheck(int s) {
  completeState(s);
  checkFloatingPoint();
}

// eta = (Hs - H(i)) / (H(e) - H(i)) for a Compressor or Diffuser.
void compressorCases(const Ends& d) {
  const int p = d.p;
  const bool hi = known(d.i, kH), he = known(d.e, kH), hs = known(kScratch, kH), eta = pKnown(p, kEff);
  const double Hi = val(d.i, kH), He = val(d.e, kH), Hs = val(kScratch, kH), n = pVal(p, kEff);
  double x;
  if (hi && he && eta && !hs) {
    if (storeState(kScratch, kH, Hi + (He - Hi) * n)) completeAndCheck(kScratch);
  } else if (hi && he && hs && !eta) {
    if (safeDivide(Hs - Hi, He - Hi, x) && storeProcess(p, kEff, x) && x > 1.0) {
      messageNumber(kCompressorEfficiencyAboveOne, p, kCodeUnrealistic);
    }
  } else if (!he && hi && eta && hs && n > kTinyEfficiency) {
    if (storeState(d.e, kH, Hi + (Hs - Hi) / n)) completeAndCheck(d.e);
  } else if (!hi && he && eta && hs) {
    if (safeDivide(He * n - Hs, n - 1.0, x) && storeState(d.i, kH, x)) completeAndCheck(d.i);
  }
}

// eta = (H(e) - H(i)) / (Hs - H(i)) for a Turbine or Nozzle.
void turbineCases(const Ends& d) {
  const int p = d.p;
  const bool hi = known(d.i, kH), he = known(d.e, kH), hs = known(kScratch, kH), eta = pKnown(p, kEff);
  const double Hi = val(d.i, kH), He = val(d.e, kH), Hs = val(kScratch, kH), n = pVal(p, kEff);
  double x;
  if (hi && he && eta && !hs && n > kTinyEfficiency) {
    if (storeState(kScratch, kH, Hi + (He - Hi) / n)) completeAndCheck(kScratch);
  } else if (!he && hi && eta && hs) {
    if (storeState(d.e, kH, Hi + (Hs - Hi) * n)) completeAndCheck(d.e);
  } else if (!hi && he && eta && hs) {
    if (safeDivide(He - n * Hs, 1.0 - n, x) && storeState(d.i, kH, x)) completeAndCheck(d.i);
  } else if (hi && he && hs && !eta) {
    if (safeDivide(He - Hi, Hs - Hi, x) && storeProcess(p, kEff, x) && x > 1.0) {
      messageNumber(kTurbineEfficiencyAboveOne, p, kCodeUnrealistic);
    }
  }
}

void transfer(int from, int to, int v) {
  if (known(from, v) && !known(to, v) && storeState(to, v, val(from, v))) completeAndCheck(to);
}

// Entropy is shared by the inlet and the ideal exit, pressure by the two
// exits. The ideal exit of a Compressor or Turbine leaves at the real exit
// velocity; a velocity never passes from the ideal exit to the real one, so
// the real exit velocity always comes from the real energy balance. The ideal
// process of a Nozzle or Diffuser does no work, so its exit velocity follows
// from its own energy balance and is not taken from the real exit either.
void transfers(const Ends& d, int type) {
  transfer(d.i, kScratch, kS);
  transfer(kScratch, d.i, kS);
  transfer(d.e, kScratch, kP);
  transfer(kScratch, d.e, kP);
  if (type == kCompressor || type == kTurbine) transfer(d.e, kScratch, kVe);
}

using Rule = int (*)(int);
constexpr Rule kBalanceRules[] = {flowPathFromWork, flowPathWorkHeat, endFromBalance, heatFromBalance, workFromBalance};

void applyBalances(int p) {
  const ProcessRecord& r = gDoc.processes[p];
  for (Rule rule : kBalanceRules) {
    rule(p);
    checkFloatingPoint();
    completeAndCheck(r.inlet);
    completeAndCheck(r.exit);
  }
}

int knownAround(const Ends& d) {
  return knownCount(d.i) + knownCount(d.e) + pKnownCount(d.p);
}

// ---------------------------------------------------------------------------
// 4. Mixer balance
// ---------------------------------------------------------------------------
// Specific energy of the balance: H under steady flow, U under unsteady flow.
int energyVar() { return gDoc.flowType == kUSUF ? kU : kH; }

// The lowest value the balance's energy may take at a state: that of 1e-10 K.
double lowestEnergy(int s) {
  if (energyVar() == kH) return lowestEnthalpy(s);
  return intEnergyAt(static_cast<float>(kLowestTemperature), s);
}

}  // namespace

// ---------------------------------------------------------------------------
// Public relations
// ---------------------------------------------------------------------------
float isentropicPdvIntegral(int state, float p1, float sv1, float sv2) {
  double out;
  if (!validState(state) || !pdvIntegral(state, p1, sv1, sv2, out)) return 0.0f;
  return static_cast<float>(out);
}

float lowestEnthalpy(int state) { return enthalpyAt(static_cast<float>(kLowestTemperature), state); }

int flowPathWorkHeat(int p) {
  Ends d;
  const PathKind kind = pathKind(p);
  if (kind == PathKind::NotPath || kind == PathKind::None || !processEnds(p, d)) return 0;
  int count = 0;
  double dWork, q;
  if (!pKnown(p, kW) && known(d.i, kVe) && known(d.e, kVe) && reversibleFlowWork(d, kind, dWork))
    count += storeProcess(p, kW, dWork - deltaKinetic(d)) ? 1 : 0;
  if (!pKnown(p, kW) || pKnown(p, kQ)) return count;
  if (kind == PathKind::Isentropic) {
    diagnostic("ERR 396");
    return count;
  }
  if (kind == PathKind::Isothermal) {
    if (reversibleFlowWork(d, kind, q)) count += storeProcess(p, kQ, q) ? 1 : 0;
    return count;
  }
  if (!known(d.i, kT) || !known(d.e, kT) || !known(d.i, kH) || !known(d.e, kH)) return count;
  double f = 0.0;
  if (kind == PathKind::Isochoric) f = -1.0;
  if (kind == PathKind::Polytropic && !safeDivide(pVal(p, kEff), 1.0 - pVal(p, kEff), f)) return count;
  return count + (storeProcess(p, kQ, delta(d, kH) + delta(d, kT) * gasR(d.i) * f) ? 1 : 0);
}

int flowPathFromWork(int p) {
  Ends d;
  const PathKind kind = pathKind(p);
  if (kind == PathKind::NotPath || kind == PathKind::None || !processEnds(p, d) || !pKnown(p, kW)) return 0;
  const double w = pVal(p, kW);
  int count = 0;
  switch (kind) {
    case PathKind::Isothermal: count = isothermalFromWork(d, w); break;
    case PathKind::Isentropic: count = isentropicFromWork(d, w); break;
    case PathKind::Isobaric: count = isobaricFromWork(d, w); break;
    case PathKind::Isochoric:
    case PathKind::Polytropic: count = isochoricOrPolytropicFromWork(d, kind, w); break;
    default: break;
  }
  return count > 0 ? 1 : 0;
}

int efficiencyRelations(int p) {
  Ends d;
  if (p == kScratch || !processEnds(p, d) || !isMachine(processType(p))) return 0;
  const int type = processType(p);
  // The relations fill in only the end states' P..Z and Ve and the process's
  // W, Q and efficiency: with all of them known the ideal process can add
  // nothing (only the pressure warning still applies).
  const bool settled = stateCompleteness(d.i) == 1 && stateCompleteness(d.e) == 1 && pKnown(p, kW) &&
                       pKnown(p, kQ) && pKnown(p, kEff);
  if (settled) {
    warnPressureDirection(d, type);
    return 0;
  }
  if (!setUpIdealProcess(d, type)) return 0;
  warnPressureDirection(d, type);
  const int before = knownAround(d);
  auto knownWithIdeal = [&] { return knownAround(d) + knownCount(kScratch) + pKnownCount(kScratch); };
  for (int pass = 0; pass < kEfficiencyPassLimit; ++pass) {
    const int start = knownWithIdeal();
    if (compressing(type)) compressorCases(d);
    else turbineCases(d);
    transfers(d, type);
    applyBalances(p);
    applyBalances(kScratch);
    pathEqualities(kScratch);
    checkFloatingPoint();
    completeAndCheck(d.i);
    completeAndCheck(kScratch);
    if (knownWithIdeal() == start) break;
  }
  return knownAround(d) > before ? 1 : 0;
}

int mixerEnergyBalance(int p) {
  if (!validProcess(p) || p == kScratch || processType(p) != kMixer) return 0;
  const int x = gDoc.processes[p].exit;
  if (!validState(x)) return 0;
  const int m = energyVar();
  completeState(x);
  double moles = 0.0, energy = 0.0, kineticSum = 0.0;
  int streams = 0, unknowns = 0, unknownStream = -1;
  for (int j = 0; j < gDoc.processCount; ++j) {
    const ProcessRecord& r = gDoc.processes[j];
    if (r.exit != x) continue;
    if (r.type != kMixer) {
      diagnostic("ERR 3211");
      return 0;
    }
    if (!pKnown(j, kMO) || !validState(r.inlet)) return 0;
    const double mo = pVal(j, kMO);
    moles += mo;
    completeState(r.inlet);
    ++streams;
    if (stateCompleteness(r.inlet) == 1) {
      const double mass = gDoc.states[r.inlet].moleWt * mo;
      energy += val(r.inlet, m) * mass;
      kineticSum += kinetic(r.inlet) * mass;
    } else {
      unknownStream = j;
      ++unknowns;
    }
  }
  if (streams < 2) return 0;
  if (stateCompleteness(x) == 1) {
    const double mass = gDoc.states[x].moleWt * moles;
    energy -= val(x, m) * mass;
    kineticSum -= kinetic(x) * mass;
  } else {
    ++unknowns;
  }
  if (unknowns != 1) return 0;
  const int s = unknownStream < 0 ? x : gDoc.processes[unknownStream].inlet;
  const double massFactor = unknownStream < 0 ? -gDoc.states[x].moleWt * moles
                                              : gDoc.states[s].moleWt * pVal(unknownStream, kMO);
  if (std::fabs(massFactor) < kTinyMass) return 0;
  const double specific = -(kineticSum + energy) / massFactor;  // m(s) + KE(s) that the balance asks for
  if (known(s, kVe) && !known(s, m)) {
    const double value = specific - kinetic(s);
    // Checked before the state is completed: below the energy of 1e-10 K no
    // temperature exists, so the velocity given cannot be reached.
    if (value < lowestEnergy(s)) {
      notifyMessage(kVelocityTooLarge, kCodeUnrealistic);
      return -1;
    }
    if (!storeState(s, m, value)) return 0;
    completeState(s);
    return 1;
  }
  if (!known(s, kVe) && known(s, m)) {
    const double y = 2.0 * (specific - val(s, m));
    double v;
    if (y > 0.0 && safeSqrt(y, v)) return fillState(s, kVe, v);
    notifyMessage(kThermalEnergyTooLarge, kCodeUnrealistic);
    return -1;
  }
  return 0;
}
