// The check of every calculated result: after a calculation each state and
// each process whose values are known is tested against its own relations,
// and a relation that does not hold is a conflict named in a message
// ("Compressor 0: exit T 500 K implies efficiency 1.35; 0.85 given.") and
// kept in a small list. Nothing is written into the document.
//
//   1. Tolerances
//   2. The list of conflicts and its messages
//   3. States: P SV = R T, H = h(T), S = s(T, P)
//   4. Path law, path work and the energy balances of one process
//   5. Machine efficiency
//   6. Mixer: species and energy over every Mixer into one state
//   7. Rayleigh: mass and momentum
//   8. Reactor: every element row
//   9. checkResults, the cp data ranges
//
// Tolerances. Every stored value is a float, and several values reach the
// document through searches that stop at a relative residual (the isentropic
// exit search, the Rayleigh velocity and pressure searches and the polytropic
// entropy search at 0.001, the path iteration at 0.0005, the mixer flow
// search at 0.0001). A relation therefore holds to within twice the loosest
// of these, 0.002, of the terms that drive it (differences such as dH, Q, W,
// dKE), plus the rounding of the absolute values that enter it (16 float
// steps of each) and the accuracy of the property inverses (1 J/kg or
// 1 J/kg/K, twice). A contradiction that the user typed is far larger: a
// student's rounding of a printed result to four figures stays inside.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "calc/calc_rayleigh_roots.h"
#include "calc/calc_relations_internal.h"
#include "document/document.h"
#include "notify/notify.h"
#include "thermo/thermo.h"
#include "thermo/thermo_internal.h"

using namespace relations;

namespace {

// ===========================================================================
// 1. Tolerances
// ===========================================================================
constexpr double kSearchBound = 2.0e-3;                 // of the driving terms: twice the loosest search
constexpr double kStoredUlps = 16.0 * FLT_EPSILON;      // of every absolute value that went through a float
constexpr double kInverseBound = 2.0 * kInverseTolerance;  // J/kg or J/kg/K: two property inverses
constexpr double kFractionBound = 1.0e-5;               // of a mole fraction: float fractions through one linear solve
constexpr double kElementBound = 1.0e-3;                // of an element's atoms: typed fractions of four figures
constexpr double kRangeMargin = 0.05;                   // outside the cp data by more than 5 % of its bound: a note
constexpr int kMaxElements = 21;

bool within(double residual, double driving, double absolute, double floor) {
  return std::fabs(residual) <= kSearchBound * std::fabs(driving) + kStoredUlps * std::fabs(absolute) + floor;
}

// ===========================================================================
// 2. The list of conflicts and its messages
// ===========================================================================
std::vector<CalcConflict> gConflicts;

// x with `digits` significant digits, whole numbers below 1e9 without an exponent.
void formatNumber(double x, int digits, char* out, size_t size) {
  const double magnitude = std::fabs(x);
  if (magnitude >= 1.0 && magnitude < 1e9) digits = std::max(digits, static_cast<int>(std::floor(std::log10(magnitude))) + 1);
  std::snprintf(out, size, "%.*g", digits, x + 0.0);
}

// The two numbers with the fewest significant digits (3 to 7) that tell them apart.
void twoNumbers(double a, double b, char* ta, char* tb, size_t size) {
  for (int digits = 3; digits <= 7; ++digits) {
    formatNumber(a, digits, ta, size);
    formatNumber(b, digits, tb, size);
    if (std::strcmp(ta, tb) != 0) return;
  }
}

std::string numberText(double x) {
  char text[32];
  formatNumber(x, 6, text, sizeof text);
  return text;
}

std::string withUnit(const std::string& number, const char* unit) {
  return unit && unit[0] ? number + " " + unit : number;
}

// "exit T", "inlet P": a state variable of a process end.
std::string endName(const Ends& d, int s, int var) {
  const char* role = s == d.i ? "inlet" : s == d.e ? "exit" : "state";
  return std::string(role) + " " + variableCode(false, var);
}

// "exit T 500 K": a value of an end, as the basis of an implication.
std::string endValue(const Ends& d, int s, int var) {
  return endName(d, s, var) + " " + withUnit(numberText(val(s, var)), siUnit(false, var));
}

// What a conflict names: whose value (a process or a state), which one, how
// it reads in the message, and what the other values imply for it.
struct Claim {
  int process;           // -1 for a state's own relation
  int state;             // the state of a state variable, -1 for a process variable
  std::string variable;  // the code kept in the list ("Eff", "T", an element symbol)
  std::string words;     // as the message names it ("efficiency", "exit T", "O atoms per mole of inlet")
  const char* unit;
  double given, implied;
  std::string basis;     // what implies it ("exit T 500 K"); empty: "the other values"
  const char* givenWord = "given";
  bool plural = false;   // the basis names several values: "imply"
  bool numberFirst = false;  // "the exit carries 0.26 O atoms per mole of inlet; 0.39 enter."
};

bool pluralBasis(const std::string& basis) {
  for (const char* many : {" and ", "the inlet flows", "the end states", "the end velocities"})
    if (basis.find(many) == 0 || (many[0] == ' ' && basis.find(many) != std::string::npos)) return true;
  return false;
}

void conflict(const Claim& c) {
  CalcConflict k{};
  k.process = c.process;
  k.state = c.state;
  std::snprintf(k.variable, sizeof k.variable, "%s", c.variable.c_str());
  k.given = c.given;
  k.implied = c.implied;
  char implied[32], given[32];
  twoNumbers(c.implied, c.given, implied, given, sizeof implied);
  const std::string who = c.process >= 0 ? std::string(processTypeName(processType(c.process))) + " " +
                                               std::to_string(c.process)
                                         : "State " + std::to_string(c.state);
  const std::string basis = c.basis.empty() ? "the other values" : c.basis;
  const std::string verb = c.numberFirst ? " carries " : c.basis.empty() || c.plural || pluralBasis(c.basis) ? " imply " : " implies ";
  const std::string claim = c.numberFirst ? withUnit(implied, c.unit) + " " + c.words
                                          : c.words + " " + withUnit(implied, c.unit);
  const std::string text = who + ": " + basis + verb + claim + "; " + withUnit(given, c.unit) + " " + c.givenWord + ".";
  std::snprintf(k.text, sizeof k.text, "%s", text.c_str());
  gConflicts.push_back(k);
  notifyMessage(k.text);
}

// Property inverses used by the check never abandon the calculation and never speak.
struct QuietEvaluation {
  QuietNotifications quiet{true};
  thermo_internal::TemperatureTrial trial;
};

bool usable(double x) { return std::isfinite(x); }

// Property values for the check, evaluated quietly (NaN where none exists).
double quietEnthalpy(double t, int s) {
  const QuietEvaluation quiet;
  return enthalpyAt(static_cast<float>(t), s);
}
double quietEntropy(double t, double p, int s) {
  const QuietEvaluation quiet;
  return entropyAt(static_cast<float>(t), static_cast<float>(p), s);
}
double quietCp(double t, int s) {
  const QuietEvaluation quiet;
  return cpAt(static_cast<float>(t), s);
}
// T at which h (steady flow) or u (closed system) takes the value e; NaN when none.
double quietTemperature(bool steady, double e, int s) {
  const QuietEvaluation quiet;
  const double t = steady ? tempFromEnthalpy(static_cast<float>(e), s) : tempFromIntEnergy(static_cast<float>(e), s);
  return t > 0.0 ? t : NAN;
}

// ===========================================================================
// 3. States
// ===========================================================================
bool checkState(int s) {
  const StateRecord& st = gDoc.states[s];
  const double r = st.gasConst;
  if (!(r > 0.0) || !known(s, kT) || !(val(s, kT) > 0.0)) return true;
  const double t = val(s, kT);
  const bool userT = st.varStatus[kT] == kUser;
  if (known(s, kP) && known(s, kSV)) {
    const double pv = val(s, kP) * val(s, kSV), rt = r * t;
    if (!within(pv - rt, rt, pv + rt, 0.0)) {
      const bool svGiven = st.varStatus[kSV] == kUser || !userT;
      Claim c{-1, s, svGiven ? "SV" : "T", svGiven ? "SV" : "T", svGiven ? "m3/kg" : "K", 0, 0, ""};
      if (svGiven) {
        c.given = val(s, kSV);
        c.implied = rt / val(s, kP);
        c.basis = "P and T";
        c.plural = true;
      } else {
        c.given = t;
        c.implied = pv / r;
        c.basis = "P and SV";
        c.plural = true;
      }
      conflict(c);
      return false;
    }
  }
  // The Rayleigh searches and the path iteration leave a state within their
  // tolerance of its own relations: a temperature within 0.002 of itself.
  const double cp = quietCp(t, s);
  if (known(s, kH)) {
    const double h = quietEnthalpy(t, s);
    if (usable(h) && !within(h - val(s, kH), cp * t, std::fabs(h) + std::fabs(st.refH), kInverseBound)) {
      conflict({-1, s, "H", "H", "J/kg", val(s, kH), h, "T " + numberText(t) + " K"});
      return false;
    }
  }
  if (known(s, kS) && known(s, kP) && val(s, kP) > 0.0) {
    const double e = quietEntropy(t, val(s, kP), s);
    if (usable(e) && !within(e - val(s, kS), cp, std::fabs(e) + std::fabs(st.refS), kInverseBound)) {
      Claim c{-1, s, "S", "S", "J/kg/K", val(s, kS), e, "P and T"};
      c.plural = true;
      conflict(c);
      return false;
    }
  }
  return true;
}

// ===========================================================================
// 4. Path law, path work and energy balances
// ===========================================================================
bool both(const Ends& d, int var) { return known(d.i, var) && known(d.e, var); }
bool userValue(int s, int var) { return gDoc.states[s].varStatus[var] == kUser; }
bool userProcessValue(int p, int var) { return gDoc.processes[p].varStatus[var] == kUser; }

// The end whose value is named as given: the exit when the user typed it (or
// typed neither), else the inlet.
int givenEnd(const Ends& d, int var) { return userValue(d.e, var) || !userValue(d.i, var) ? d.e : d.i; }

// A property equal at both ends (P, T, SV).
bool checkEqual(const Ends& d, int var) {
  if (!both(d, var)) return true;
  const double a = val(d.i, var), b = val(d.e, var);
  if (std::fabs(a - b) <= kSearchBound * std::fabs(a) + kStoredUlps * (std::fabs(a) + std::fabs(b))) return true;
  const int g = givenEnd(d, var), other = g == d.e ? d.i : d.e;
  conflict({d.p, g, variableCode(false, var), endName(d, g, var), siUnit(false, var), val(g, var), val(other, var),
            endValue(d, other, var)});
  return false;
}

// Temperature on the isentrope through the inlet at pressure p (inlet's mixture); NaN when none.
double isentropeTemperature(const Ends& d, double p) {
  const double r = gasR(d.i);
  if (!(p > 0.0) || !known(d.i, kS)) return NAN;
  const double part = val(d.i, kS) - gDoc.states[d.i].refS + r * std::log(p / kRefPressure);
  const QuietEvaluation quiet;
  const double t = tempFromEntropyPart(static_cast<float>(part), d.i);
  return t > 0.0 ? t : NAN;  // the caller speaks after the quiet evaluation
}

bool checkIsentrope(const Ends& d) {
  if (!both(d, kS) || !known(d.e, kT)) return true;
  const double cp = quietCp(val(d.e, kT), d.e);
  const double a = val(d.i, kS), b = val(d.e, kS);
  if (std::fabs(a - b) <= kSearchBound * cp + kStoredUlps * (std::fabs(a) + std::fabs(b)) + kInverseBound) return true;
  const double t = known(d.e, kP) ? isentropeTemperature(d, val(d.e, kP)) : NAN;
  if (usable(t) && !userValue(d.e, kS)) {
    conflict({d.p, d.e, "T", "exit T", "K", val(d.e, kT), t, "inlet S with exit P"});
  } else {
    const int g = givenEnd(d, kS), other = g == d.e ? d.i : d.e;
    conflict({d.p, g, "S", endName(d, g, kS), "J/kg/K", val(g, kS), val(other, kS), endValue(d, other, kS)});
  }
  return false;
}

// P SV^n equal at both ends of a Polytropic process.
bool checkPolytrope(const Ends& d) {
  if (!both(d, kP) || !both(d, kSV)) return true;
  const double n = pVal(d.p, kEff);
  const double li = std::log(val(d.i, kP)) + n * std::log(val(d.i, kSV));
  const double le = std::log(val(d.e, kP)) + n * std::log(val(d.e, kSV));
  // The polytropic entropy search stops at 0.001 of |S|: a volume error of
  // that entropy over cv, times n, in the logarithm of P SV^n.
  double bound = kSearchBound;
  if (known(d.e, kS) && known(d.e, kT)) {
    const double cv = quietCp(val(d.e, kT), d.e) - gasR(d.e);
    if (cv > 0.0) bound += 2.0e-3 * std::fabs(val(d.e, kS)) / cv * std::fabs(n);
  }
  if (std::fabs(li - le) <= bound) return true;
  // Named by the exit pressure the law gives from the inlet and the exit volume.
  const double pe = std::exp(li - n * std::log(val(d.e, kSV)));
  const int g = userValue(d.e, kP) || !userValue(d.i, kP) ? d.e : d.i;
  if (g == d.e) {
    conflict({d.p, d.e, "P", "exit P", "Pa", val(d.e, kP), pe, "inlet P SV^" + numberText(n)});
  } else {
    const double pi = std::exp(le - n * std::log(val(d.i, kSV)));
    conflict({d.p, d.i, "P", "inlet P", "Pa", val(d.i, kP), pi, "exit P SV^" + numberText(n)});
  }
  return false;
}

bool checkPathLaw(const Ends& d, PathKind kind) {
  switch (kind) {
    case PathKind::Isobaric: return checkEqual(d, kP);
    case PathKind::Isothermal: return checkEqual(d, kT);
    case PathKind::Isochoric: return checkEqual(d, kSV);
    case PathKind::Isentropic: return checkIsentrope(d);
    case PathKind::Polytropic: return checkPolytrope(d);
    default: return true;
  }
}

// Names a work or heat that does not agree: the user's value, implied from the rest.
void processValueConflict(const Ends& d, int var, double implied, const std::string& basis) {
  conflict({d.p, -1, variableCode(true, var), variableWords(true, var), "J/kg", pVal(d.p, var), implied, basis});
}

// Steady-flow reversible work of a path process: W = -integral v dP - dKE.
bool checkSteadyPathWork(const Ends& d, PathKind kind) {
  if (!pKnown(d.p, kW) || !both(d, kVe)) return true;
  double dWork = 0.0, l;
  const double r = gasR(d.i);
  switch (kind) {
    case PathKind::Isobaric: dWork = 0.0; break;
    case PathKind::Isothermal:
      if (!known(d.i, kT) || !both(d, kP) || !safeLogRatio(val(d.i, kP), val(d.e, kP), l)) return true;
      dWork = r * val(d.i, kT) * l;
      break;
    case PathKind::Isentropic:
      if (!both(d, kH)) return true;  // on the isentrope -integral v dP = -dH
      dWork = -delta(d, kH);
      break;
    case PathKind::Isochoric:
      if (!both(d, kT)) return true;
      dWork = -r * delta(d, kT);
      break;
    case PathKind::Polytropic: {
      const double n = pVal(d.p, kEff);
      if (!both(d, kT) || std::fabs(n - 1.0) < 1e-5) return true;
      dWork = -n * r * delta(d, kT) / (n - 1.0);
      break;
    }
    default: return true;
  }
  const double w = pVal(d.p, kW), implied = dWork - deltaKinetic(d);
  const double absolute = std::fabs(w) + (both(d, kH) ? std::fabs(val(d.i, kH)) + std::fabs(val(d.e, kH)) : 0.0);
  if (within(w - implied, std::fabs(w) + std::fabs(dWork) + std::fabs(deltaKinetic(d)), absolute, kInverseBound))
    return true;
  // A work found from a given heat: the heat is what the path contradicts.
  if (!userProcessValue(d.p, kW) && userProcessValue(d.p, kQ) && both(d, kH))
    processValueConflict(d, kQ, implied + delta(d, kH) + deltaKinetic(d), "the path");
  else
    processValueConflict(d, kW, implied, "the path");
  return false;
}

// Closed-system PdV work of a path process, and TW = -dKE.
bool checkUnsteadyPathWork(const Ends& d, PathKind kind) {
  if (pKnown(d.p, kTW) && both(d, kVe)) {
    const double tw = pVal(d.p, kTW), implied = -deltaKinetic(d);
    if (!within(tw - implied, std::fabs(tw) + std::fabs(implied), std::fabs(tw), kInverseBound)) {
      processValueConflict(d, kTW, implied, "the end velocities");
      return false;
    }
  }
  if (!pKnown(d.p, kW)) return true;
  double work = 0.0, l;
  const double r = gasR(d.i);
  switch (kind) {
    case PathKind::Isochoric: work = 0.0; break;
    case PathKind::Isothermal:
      if (!known(d.i, kT) || !both(d, kSV) || !safeLogRatio(val(d.e, kSV), val(d.i, kSV), l)) return true;
      work = r * val(d.i, kT) * l;
      break;
    case PathKind::Isentropic:
      if (!both(d, kU)) return true;
      work = -delta(d, kU);
      break;
    case PathKind::Isobaric:
      if (!both(d, kT)) return true;
      work = r * delta(d, kT);
      break;
    case PathKind::Polytropic: {
      const double n = pVal(d.p, kEff);
      if (!both(d, kT) || std::fabs(n - 1.0) < 1e-5) return true;
      work = r * delta(d, kT) / (1.0 - n);
      break;
    }
    default: return true;
  }
  const double w = pVal(d.p, kW);
  const double absolute = std::fabs(w) + (both(d, kU) ? std::fabs(val(d.i, kU)) + std::fabs(val(d.e, kU)) : 0.0);
  if (within(w - work, std::fabs(w) + std::fabs(work), absolute, kInverseBound)) return true;
  if (!userProcessValue(d.p, kW) && userProcessValue(d.p, kQ) && both(d, kU) && both(d, kVe) && pKnown(d.p, kTW))
    processValueConflict(d, kQ, work + pVal(d.p, kTW) + delta(d, kU) + deltaKinetic(d), "the path");
  else
    processValueConflict(d, kW, work, "the path");
  return false;
}

// The first law of one process: q - w = dH + dKE (steady flow) or
// Q = W + TW + dU + dKE (closed system). Named by a value the user gave: the
// exit temperature, the exit velocity, the heat or the work, in that order.
bool checkEnergyBalance(const Ends& d) {
  const bool steady = gDoc.flowType == kSSSF;
  const int e = steady ? kH : kU;
  if (!pKnown(d.p, kQ) || !pKnown(d.p, kW) || !both(d, e) || !both(d, kVe)) return true;
  if (!steady && !pKnown(d.p, kTW)) return true;
  const double q = pVal(d.p, kQ), w = pVal(d.p, kW) + (steady ? 0.0 : pVal(d.p, kTW));
  const double dE = delta(d, e), dK = deltaKinetic(d);
  const double residual = q - w - dE - dK;
  const double driving = std::fabs(q) + std::fabs(w) + std::fabs(dE) + std::fabs(dK);
  const double absolute = std::fabs(q) + std::fabs(w) + std::fabs(val(d.i, e)) + std::fabs(val(d.e, e)) +
                          kinetic(d.i) + kinetic(d.e);
  if (within(residual, driving, absolute, kInverseBound)) return true;
  const std::string balance = "the energy balance";
  const double exitEnergy = val(d.e, e) + residual;  // what the balance asks of the exit
  if (userValue(d.e, kT) && known(d.e, kT)) {
    const double t = quietTemperature(steady, exitEnergy, d.e);
    if (usable(t)) {
      conflict({d.p, d.e, "T", "exit T", "K", val(d.e, kT), t, balance});
      return false;
    }
  }
  if (userValue(d.e, kVe)) {
    const double k2 = kinetic(d.e) + residual;
    if (k2 >= 0.0) {
      conflict({d.p, d.e, "Ve", "exit Ve", "m/s", val(d.e, kVe), std::sqrt(2.0 * k2), balance});
      return false;
    }
  }
  if (userProcessValue(d.p, kQ) || !userProcessValue(d.p, kW)) {
    processValueConflict(d, kQ, q - residual, balance);
  } else {
    processValueConflict(d, kW, pVal(d.p, kW) + residual, balance);
  }
  return false;
}

// ===========================================================================
// 5. Machine efficiency
// ===========================================================================
bool compressing(int type) { return type == kCompressor || type == kDiffuser; }

// The exit value that fixes the real exit enthalpy, as the basis of the message.
std::string exitBasis(const Ends& d) {
  for (int var : {kT, kH, kU, kSV})
    if (userValue(d.e, var)) return endValue(d, d.e, var);
  return "the end states";
}

bool checkEfficiency(const Ends& d, int type) {
  if (gDoc.flowType != kSSSF || !pKnown(d.p, kEff) || !both(d, kH) || !known(d.e, kP) || !known(d.i, kS))
    return true;
  const double eta = pVal(d.p, kEff);
  if (!(eta > 1e-30)) return true;
  const double ts = isentropeTemperature(d, val(d.e, kP));
  if (!usable(ts)) return true;
  const double hs = quietEnthalpy(ts, d.i);
  if (!usable(hs)) return true;
  const double hi = val(d.i, kH), he = val(d.e, kH);
  const double ideal = hs - hi, real = he - hi;
  const double residual = compressing(type) ? ideal - eta * real : real - eta * ideal;
  const double driving = std::fabs(ideal) + std::fabs(eta * real);
  if (within(residual, driving, std::fabs(hs) + std::fabs(hi) + std::fabs(he), kInverseBound)) return true;
  double implied;
  const double num = compressing(type) ? ideal : real, den = compressing(type) ? real : ideal;
  if (!safeDivide(num, den, implied)) return true;
  conflict({d.p, -1, "Eff", "efficiency", "", eta, implied, exitBasis(d)});
  return false;
}

// ===========================================================================
// 6. Mixer
// ===========================================================================
int fractionOf(int s, int specie) {
  const StateRecord& st = gDoc.states[s];
  for (int k = 0; k < st.specieCount && k < kMaxSpecies; ++k)
    if (st.composition[k].specie == specie) return k;
  return -1;
}

double fractionValue(int s, int specie) {
  const int k = fractionOf(s, specie);
  return k < 0 ? 0.0 : gDoc.states[s].composition[k].fraction;
}

// Checked once, at the lowest Mixer into the state.
bool checkMixer(int p) {
  const int x = gDoc.processes[p].exit;
  int members[kMaxProcesses];
  int count = 0;
  for (int j = 0; j < gDoc.processCount; ++j) {
    const ProcessRecord& r = gDoc.processes[j];
    if (r.exit != x) continue;
    if (j < p) return true;
    if (r.type != kMixer || !pKnown(j, kMO) || !validState(r.inlet) || !compositionKnown(r.inlet)) return true;
    members[count++] = j;
  }
  if (count < 2 || !compositionKnown(x)) return true;
  double moles = 0.0;
  for (int k = 0; k < count; ++k) moles += pVal(members[k], kMO);
  if (!(moles > 0.0)) return true;
  // Species: each specie's mole flow in equals the mixed stream's.
  const StateRecord& out = gDoc.states[x];
  for (int k = 0; k < out.specieCount && k < kMaxSpecies; ++k) {
    const int sp = out.composition[k].specie;
    double in = 0.0;
    for (int m = 0; m < count; ++m) in += pVal(members[m], kMO) * fractionValue(gDoc.processes[members[m]].inlet, sp);
    const double implied = in / moles, given = out.composition[k].fraction;
    if (std::fabs(implied - given) > kFractionBound) {
      const std::string name = sp >= 0 && sp < gDoc.specieCount ? gDoc.species[sp].name : "?";
      conflict({p, x, name, "exit fraction of " + name, "", given, implied, "the inlet flows"});
      return false;
    }
  }
  // Energy: the enthalpy (closed system: internal energy) and kinetic energy
  // carried in equal those carried out.
  const bool steady = gDoc.flowType == kSSSF;
  const int e = steady ? kH : kU;
  if (!known(x, e) || !known(x, kVe)) return true;
  double carried = 0.0, mass = 0.0, driving = 0.0, absolute = 0.0;
  for (int m = 0; m < count; ++m) {
    const int s = gDoc.processes[members[m]].inlet;
    if (!known(s, e) || !known(s, kVe)) return true;
    const double ma = pVal(members[m], kMO) * gDoc.states[s].moleWt;
    carried += ma * (val(s, e) + kinetic(s));
    mass += ma;
    absolute += ma * (std::fabs(val(s, e)) + kinetic(s));
  }
  if (!(mass > 0.0)) return true;
  const double specific = carried / mass;  // e + KE of the mixed stream
  for (int m = 0; m < count; ++m) {
    const int s = gDoc.processes[members[m]].inlet;
    const double ma = pVal(members[m], kMO) * gDoc.states[s].moleWt;
    driving += ma * std::fabs(val(s, e) + kinetic(s) - specific);
  }
  const double implied = specific - kinetic(x);
  const double residual = val(x, e) - implied;
  if (within(residual, driving / mass, absolute / mass + std::fabs(val(x, e)), kInverseBound)) return true;
  const Ends d{p, gDoc.processes[p].inlet, x};
  if (userValue(x, kVe) && !userValue(x, kT) && !userValue(x, e)) {
    const double k2 = specific - val(x, e);
    if (k2 >= 0.0) {
      conflict({p, x, "Ve", "exit Ve", "m/s", val(x, kVe), std::sqrt(2.0 * k2), "the inlet flows"});
      return false;
    }
  }
  if (known(x, kT)) {
    const double t = quietTemperature(steady, implied, x);
    if (usable(t)) {
      conflict({p, x, "T", "exit T", "K", val(x, kT), t, "the inlet flows"});
      return false;
    }
  }
  conflict({p, x, variableCode(false, e), endName(d, x, e), "J/kg", val(x, e), implied, "the inlet flows"});
  return false;
}

// ===========================================================================
// 7. Rayleigh: mass and momentum (its energy is the steady-flow balance)
// ===========================================================================
// Heating or cooling alone drives a flow towards the speed of sound from
// either side and never through it: ends on opposite sides cannot be joined
// by the duct, however well they hold mass, momentum and energy. An end
// within kSonicBand of Mach 1 (the choking limit) goes with either side.
constexpr double kSonicBand = 1e-3;  // of the squared Mach number

bool checkSideOfSound(const Ends& d) {
  if (!both(d, kT)) return true;
  double mach2[2];
  const int ends[2] = {d.i, d.e};
  for (int k = 0; k < 2; ++k) {
    mach2[k] = rayleigh_roots::machSquared(rayleigh_roots::endGas(gDoc.states[ends[k]]), val(ends[k], kT), val(ends[k], kVe));
    if (std::isnan(mach2[k])) return true;
  }
  if (rayleigh_roots::oneSideOfSound(mach2[0], mach2[1], kSonicBand)) return true;
  const bool subsonicInlet = mach2[0] < 1.0;
  Claim c{d.p, d.e, "Mach", subsonicInlet ? "an exit Mach number of at most" : "an exit Mach number of at least", "",
          std::sqrt(mach2[1]), 1.0,
          "heating or cooling alone from inlet Mach " + numberText(std::sqrt(mach2[0])) + ", which cannot cross the speed of sound,"};
  c.givenWord = "found";
  conflict(c);
  return false;
}

bool checkRayleigh(const Ends& d) {
  if (!both(d, kVe) || !both(d, kSV) || !both(d, kP)) return true;
  const double g1 = val(d.i, kVe) / val(d.i, kSV), g2 = val(d.e, kVe) / val(d.e, kSV);
  if (!within(g1 - g2, std::fabs(g1) + std::fabs(g2), 0.0, 0.0)) {
    conflict({d.p, d.e, "Ve", "exit Ve", "m/s", val(d.e, kVe), g1 * val(d.e, kSV), "the inlet's mass flux"});
    return false;
  }
  const double m1 = val(d.i, kP) + g1 * val(d.i, kVe), m2 = val(d.e, kP) + g2 * val(d.e, kVe);
  if (!within(m1 - m2, std::fabs(m1) + std::fabs(m2), 0.0, 0.0)) {
    conflict({d.p, d.e, "P", "exit P", "Pa", val(d.e, kP), m1 - g2 * val(d.e, kVe), "the inlet's momentum"});
    return false;
  }
  return checkSideOfSound(d);
}

// ===========================================================================
// 8. Reactor: every element row
// ===========================================================================
struct Elements {
  char symbol[kMaxElements][3];
  double in[kMaxElements];   // atoms per mole of inlet
  double out[kMaxElements];  // atoms per mole of exit
  int count = 0;
};

bool addAtoms(int s, Elements& el, bool inlet) {
  const StateRecord& st = gDoc.states[s];
  for (int k = 0; k < st.specieCount && k < kMaxSpecies; ++k) {
    const CompositionEntry& c = st.composition[k];
    if (c.specie < 0 || c.specie >= gDoc.specieCount) return false;
    ElementCount found[kMaxElements];
    const int n = elementSymbol(gDoc.species[c.specie].name, found, kMaxElements);
    for (int a = 0; a < n; ++a) {
      int row = 0;
      while (row < el.count && std::strcmp(el.symbol[row], found[a].symbol) != 0) ++row;
      if (row == el.count) {
        if (el.count == kMaxElements) return false;
        std::memcpy(el.symbol[row], found[a].symbol, 3);
        el.in[row] = el.out[row] = 0.0;
        ++el.count;
      }
      (inlet ? el.in : el.out)[row] += found[a].atoms * static_cast<double>(c.fraction);
    }
  }
  return true;
}

bool checkReactor(const Ends& d) {
  if (!compositionKnown(d.i) || !compositionKnown(d.e)) return true;
  Elements el;
  if (!addAtoms(d.i, el, true) || !addAtoms(d.e, el, false)) return true;
  // Moles of exit per mole of inlet: the least-squares fit of every element row.
  double num = 0.0, den = 0.0;
  for (int k = 0; k < el.count; ++k) {
    num += el.in[k] * el.out[k];
    den += el.out[k] * el.out[k];
  }
  if (!(den > 0.0)) return true;
  // The row furthest off is named: the one the exit composition cannot carry.
  const double y = num / den;
  int worst = -1;
  double worstError = 0.0;
  for (int k = 0; k < el.count; ++k) {
    const double out = y * el.out[k];
    const double error = std::fabs(el.in[k] - out) / std::fmax(std::fmax(el.in[k], out), 1e-30);
    if (error > kElementBound && error > worstError) {
      worst = k;
      worstError = error;
    }
  }
  if (worst < 0) return true;
  Claim c{d.p, d.e, el.symbol[worst], std::string(el.symbol[worst]) + " atoms per mole of inlet", "", el.in[worst],
          y * el.out[worst], "the exit"};
  c.givenWord = "enter";
  c.numberFirst = true;
  conflict(c);
  return false;
}

// ===========================================================================
// 9. checkResults, the cp data ranges
// ===========================================================================
bool checkProcess(int p) {
  Ends d;
  if (!processEnds(p, d)) return true;
  const int type = processType(p);
  const PathKind kind = pathKind(p);
  if (kind != PathKind::NotPath && !checkPathLaw(d, kind)) return false;
  if (type == kCompressor || type == kTurbine || type == kNozzle || type == kDiffuser)
    if (!checkEfficiency(d, type)) return false;
  if (type == kMixer) return checkMixer(p);
  if (type == kRayleigh && !checkRayleigh(d)) return false;
  if (type == kReactor && !checkReactor(d)) return false;
  if (kind != PathKind::NotPath && kind != PathKind::None) {
    const bool held = gDoc.flowType == kSSSF ? checkSteadyPathWork(d, kind) : checkUnsteadyPathWork(d, kind);
    if (!held) return false;
  }
  return checkEnergyBalance(d);
}

}  // namespace

int checkResults() {
  gConflicts.clear();
  for (int s = 0; s < gDoc.stateCount; ++s) checkState(s);
  for (int p = 0; p < gDoc.processCount; ++p) checkProcess(p);
  return static_cast<int>(gConflicts.size());
}

int conflictCount() { return static_cast<int>(gConflicts.size()); }

const CalcConflict* conflictAt(int k) {
  return k >= 0 && k < conflictCount() ? &gConflicts[static_cast<size_t>(k)] : nullptr;
}

void clearConflicts() { gConflicts.clear(); }

int noteTemperatureRanges() {
  int notes = 0;
  for (int s = 0; s < gDoc.stateCount; ++s) {
    if (!known(s, kT)) continue;
    const double t = val(s, kT);
    const StateRecord& st = gDoc.states[s];
    // The first gas whose data the temperature leaves, and how many more do.
    std::string first;
    int others = 0;
    for (int k = 0; k < st.specieCount && k < kMaxSpecies; ++k) {
      const CompositionEntry& c = st.composition[k];
      if (c.specie < 0 || c.specie >= gDoc.specieCount || !(c.fraction > 0.0f)) continue;
      const SpecieRecord& sp = gDoc.species[c.specie];
      if (!(sp.tMax > sp.tMin)) continue;
      if (t >= sp.tMin * (1.0 - kRangeMargin) && t <= sp.tMax * (1.0 + kRangeMargin)) continue;
      if (first.empty())
        first = std::string(sp.name) + " (" + numberText(sp.tMin) + " to " + numberText(sp.tMax) + " K)";
      else
        ++others;
    }
    if (first.empty()) continue;
    const std::string text = "State " + std::to_string(s) + ": T " + numberText(t) + " K is outside the cp data of " +
                             first + (others ? " and " + std::to_string(others) + " more" : "") + ".";
    notifyNote(text.c_str());
    ++notes;
  }
  return notes;
}
