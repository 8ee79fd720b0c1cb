// The calculation driver: input checks, the discarding of earlier results,
// the propagation sweeps over every process and state, the path iterations,
// the flow-rate coupling and the check of the entropy change of the universe.
//
//   1. Options
//   2. Propagation sweep (the rules of one sweep and the rounds of them)
//   3. Entropy change of a process group
//   4. Discarding calculated values, input checks
//   5. calculate()
//   6. Entropy change of the universe
//
// The calculation always ends: sweeps and path-iteration rounds are bounded,
// and only positive rule results count as progress, so an error answer (-1)
// that recurs on every sweep does not keep the sweeps going. A balance that
// cannot hold (the mixer's "! Velocity too large." and "! Thermal energy too
// large.", a Rayleigh exit velocity of 0) stops the calculation after its
// message and leaves every given value as it was typed.
#include <cmath>
#include <cstdio>
#ifdef KX_VERIFY_REUSE
#include <cstdlib>
#include <cstring>
#endif

#include "calc/calc.h"
#include "calc/calc_network_internal.h"
#include "calc/calc_relations_internal.h"
#include "document/document.h"
#include "notify/notify.h"
#include "thermo/thermo.h"

using namespace relations;

// ---------------------------------------------------------------------------
// 1. Options (check marks of the options menu)
// ---------------------------------------------------------------------------
int16_t autoCalculate = 1;
int16_t entropyCheckOn = 0;

void resetCalculationOptions() {
  autoCalculate = 1;
  entropyCheckOn = 0;
}

namespace {

constexpr int kSweepLimit = 200;        // propagation sweeps before the driver stops sweeping
constexpr int kPathRoundLimit = 50;     // rounds of path iterations, each followed by sweeps
constexpr int kEquilibriumRounds = 6;   // calculations after a new equilibrium at a Reactor's exit
constexpr int kCalculatedProcessVars = 5;  // W, TW, Q, TS, eff/n; flows belong to the network solver
constexpr int kCodeNegativeFlow = 12;

constexpr char kMissingSpecies[] = "Missing specie data at state %d.";
constexpr char kEquilibriumUnsettled[] = "Equilibrium: a Reactor's exit composition did not settle.";
constexpr char kNegativeFlow[] = "! Negative flow rates in process %d.";
constexpr char kDecreaseMessage[] = "!Process %d decreases Univeral Entropy by %12.4e ";
constexpr char kUnknownReservoir[] =
    "Process %d: reservoir temperature TS unknown; left out of the entropy check.";
constexpr char kTotalMessage[] = "Total change in Univeral Entropy = %12.4e ";
constexpr char kSteadyUnits[] = "J/s/K.";
constexpr char kUnsteadyUnits[] = "J/K.";

// Entropy check decision: the property inverses are accurate to 1 J/kg/K
// each, so a group only counts as decreasing the entropy of the universe when
// dS - B lies below -(2 J/kg/K times the mass of the group) by more than a
// relative 1e-6 of the larger of |dS| and |B|.
constexpr double kEntropyResolution = 2.0;    // J/kg/K
constexpr double kEntropyRelative = 1.0e-6;

// ---------------------------------------------------------------------------
// 2. Propagation sweep
// ---------------------------------------------------------------------------
enum class SweepResult { Progress, Settled, Stopped };
enum class RunResult { Finished, Stopped };

// Counts the values a sweep found; every rule result passes through here so
// that a numeric fault inside a rule abandons the calculation.
struct SweepCount {
  int changes = 0;
  void add(int result) {
    checkFloatingPoint();
    if (result > 0) changes += result;
  }
};

using Rule = int (*)(int);

// Relations of one process in their binding order, per analysis.
constexpr Rule kUnsteadyRules[] = {usufPathHeat, usufHeatBalance, usufWorkBalance, usufStateBalance,
                                   usufPathWork, usufPathFromWork, pathHeatRelations};
constexpr Rule kSteadyRules[] = {heatFromBalance, workFromBalance, endFromBalance, flowPathFromWork,
                                 flowPathWorkHeat, pathHeatRelations, solveRayleigh, efficiencyRelations};
constexpr Rule kPathRules[] = {pathEqualities, polytropicExponentRule};

// The energy-balance rules on an end state that a Mixer shares with others.
bool skippedForMixer(Rule rule) { return rule == usufStateBalance || rule == endFromBalance; }

// A state none of whose values the rules of a process can still find: P..Z
// and the velocity known; for a Rayleigh process, whose rules also carry the
// volume flow and the area, those too (except the area that a velocity of
// zero leaves undetermined). The volume flow and area of other states are
// the state loop's (stateFlowBalance).
bool stateSettled(int s, bool withFlowArea) {
  const StateRecord& st = gDoc.states[s];
  const int last = withFlowArea ? kStateVars : kVo;
  for (int v = 0; v < last; ++v) {
    if (isKnown(st.varStatus[v])) continue;
    if (v == kA && isKnown(st.varStatus[kVe]) && st.var[kVe] == 0.0f) continue;
    return false;
  }
  return true;
}

// A process whose rules have nothing left to find: every value of it they
// can find (W, TW, Q, TS, eff/n) that its data window shows is known, and so
// is every state its rules read (both ends; for a Mixer also the inlets and
// flows of the other Mixers into its exit). Its rules only fill unknowns, so
// running them again would change nothing.
bool processSettled(const Ends& d) {
  const ProcessRecord& r = gDoc.processes[d.p];
  for (int v = 0; v < kCalculatedProcessVars; ++v)
    if (!isKnown(r.varStatus[v]) && processVarShown(r.type, v, gDoc.flowType)) return false;
  const bool rayleigh = r.type == kRayleigh;
  if (!stateSettled(d.i, rayleigh) || !stateSettled(d.e, rayleigh)) return false;
  if (r.type != kMixer) return true;
  for (int k = 0; k < gDoc.processCount; ++k) {
    const ProcessRecord& other = gDoc.processes[k];
    if (other.exit != d.e) continue;
    if (!isKnown(other.varStatus[kMO]) || !validState(other.inlet) || !stateSettled(other.inlet, false))
      return false;
  }
  return true;
}

void runProcessRules(const Ends& d, SweepCount& count, bool& stopped);

// The checking build does the work a settled process or state is spared
// and stops the program when it finds a value, changes the document or shows
// a message not shown before (an internal-check diagnostic that the rules
// repeat is not repeated).
#ifdef KX_VERIFY_REUSE
template <typename Work>
void verifyNothingFound(const char* what, int index, Work work) {
  static Document before;
  std::memcpy(static_cast<void*>(&before), &gDoc, sizeof gDoc);
  const long said = notificationsShown();
  const int found = work();
  if (found != 0 || said != notificationsShown() ||
      std::memcmp(static_cast<const void*>(&before), &gDoc, sizeof gDoc) != 0) {
    std::fprintf(stderr, "the work spared for settled %s %d changed the document\n", what, index);
    std::abort();
  }
}
#else
template <typename Work>
void verifyNothingFound(const char*, int, Work) {}
#endif

void verifySettled(const Ends& d) {
  verifyNothingFound("process", d.p, [&] {
    SweepCount quiet;
    bool stopped = false;
    runProcessRules(d, quiet, stopped);
    return quiet.changes + (stopped ? 1 : 0);
  });
}

SweepResult sweepProcesses(SweepCount& count) {
  for (int j = 0; j < gDoc.processCount; ++j) {
    Ends d;
    if (!processEnds(j, d)) continue;
    if (processSettled(d)) {
      // Of a settled process's rules only a machine's warning of its pressure
      // direction still speaks: it is given here.
      count.add(efficiencyRelations(j));
      verifySettled(d);
      continue;
    }
    bool stopped = false;
    runProcessRules(d, count, stopped);
    if (stopped) return SweepResult::Stopped;
  }
  return SweepResult::Progress;
}

// The rules of one process in their binding order, each followed by the
// completion of both ends.
void runProcessRules(const Ends& d, SweepCount& count, bool& stopped) {
  const int j = d.p;
  const bool mixer = processType(j) == kMixer;
  auto completeEnds = [&] {
    count.add(completeState(d.i));
    count.add(completeState(d.e));
  };
  auto apply = [&](Rule rule) {
    if (mixer && skippedForMixer(rule)) return;
    count.add(rule(j));
    completeEnds();
  };
  completeEnds();
  for (Rule rule : kPathRules) apply(rule);
  if (gDoc.flowType == kUSUF)
    for (Rule rule : kUnsteadyRules) apply(rule);
  if (gDoc.flowType == kSSSF)
    for (Rule rule : kSteadyRules) apply(rule);
  completeEnds();
  const int mixed = mixerEnergyBalance(j);
  checkFloatingPoint();
  if (mixed < 0 || rayleighStopped()) {
    stopped = true;
    return;
  }
  count.add(mixed);
  completeEnds();
}

// Every process's mole flow known: a state's flow balance then has no flow
// to find.
bool allFlowsKnown() {
  for (int p = 0; p < gDoc.processCount; ++p)
    if (!isKnown(gDoc.processes[p].varStatus[kMO])) return false;
  return true;
}

SweepResult sweep() {
  SweepCount count;
  if (sweepProcesses(count) == SweepResult::Stopped) return SweepResult::Stopped;
  // A settled state's flow balance and completion find nothing once every
  // flow is known.
  const bool flowsKnown = allFlowsKnown();
  for (int s = 0; s < gDoc.stateCount; ++s) {
    if (flowsKnown && stateSettled(s, true)) {
      verifyNothingFound("state", s, [&] { return stateFlowBalance(s) + completeState(s); });
      continue;
    }
    count.add(stateFlowBalance(s));
    count.add(completeState(s));
  }
  return count.changes > 0 ? SweepResult::Progress : SweepResult::Settled;
}

// Sweeps until nothing new is found (or the limit); false when a balance stopped the calculation.
bool propagate() {
  for (int k = 0; k < kSweepLimit; ++k) {
    const SweepResult r = sweep();
    if (r == SweepResult::Stopped) return false;
    if (r == SweepResult::Settled) return true;
  }
  diagnostic("ERR SW1");
  return true;
}

int iteratePaths() {
  int found = 0;
  for (int p = 0; p < gDoc.processCount; ++p) {
    const int r = gDoc.flowType == kSSSF ? iteratePathSteady(p) : iteratePathUnsteady(p);
    checkFloatingPoint();
    if (r > 0) found += r;
  }
  return found;
}

RunResult runOnce() {
  // What the last calculation found goes first: a calculation stopped by
  // its inputs leaves no answer that belongs to other inputs.
  clearCalculated();
  if (!checkCalculationInputs()) return RunResult::Stopped;
  for (int s = 0; s < gDoc.stateCount; ++s) {
    if (!setUpMixture(s)) {
      diagnostic("ERR 4");
      return RunResult::Stopped;
    }
  }
  if (!checkRayleighVelocities()) return RunResult::Stopped;
  for (int round = 0; round < kPathRoundLimit; ++round) {
    if (!propagate()) return RunResult::Stopped;
    if (iteratePaths() == 0) return RunResult::Finished;
  }
  diagnostic("ERR PI1");
  return RunResult::Finished;
}

// ---------------------------------------------------------------------------
// 3. Entropy change of a process group
// ---------------------------------------------------------------------------
// Members of the group that p heads: p alone, or every Mixer into p's exit
// when p is the lowest of them. False when the group is not evaluated here.
bool entropyGroup(int p, int* members, int& count) {
  count = 0;
  if (processType(p) != kMixer) {
    members[count++] = p;
    return true;
  }
  const int x = gDoc.processes[p].exit;
  for (int k = 0; k < gDoc.processCount; ++k) {
    if (gDoc.processes[k].exit != x) continue;
    if (k < p) return false;
    if (processType(k) != kMixer) diagnostic("ERR S1");
    if (!processComplete(k)) return false;
    members[count++] = k;
  }
  return count > 0;
}

// dS = sum MA (S(e) - S(i) - Q/TS); B = the part of the change due to the
// change of composition at reference conditions; mass = sum MA.
bool groupEntropy(const int* members, int count, double& dS, double& b, double& mass) {
  dS = 0.0;
  b = 0.0;
  mass = 0.0;
  double moles = 0.0;
  for (int k = 0; k < count; ++k) {
    const int m = members[k];
    const ProcessRecord& r = gDoc.processes[m];
    double heatTerm;
    if (!safeDivide(pVal(m, kQ), pVal(m, kTS), heatTerm)) return false;
    dS += pVal(m, kMA) * (val(r.exit, kS) - val(r.inlet, kS) - heatTerm);
    mass += pVal(m, kMA);
    moles += pVal(m, kMO);
    b -= mixtureMolarRefEntropy(r.inlet) * pVal(m, kMO);
  }
  b += mixtureMolarRefEntropy(gDoc.processes[members[0]].exit) * moles;
  return storable(dS) && storable(b);
}

bool decreasesUniverse(double dS, double b, double mass) {
  const double tolerance = kEntropyResolution * std::fabs(mass) + kEntropyRelative * std::fmax(std::fabs(dS), std::fabs(b));
  return dS - b < -tolerance;
}

void entropyMessage(const char* head, int index, double amount, bool withIndex) {
  char text[128];
  const char* units = gDoc.flowType == kSSSF ? kSteadyUnits : kUnsteadyUnits;
  int n = withIndex ? std::snprintf(text, sizeof text, head, index, amount) : std::snprintf(text, sizeof text, head, amount);
  if (n < 0) return;
  if (n >= static_cast<int>(sizeof text)) n = static_cast<int>(sizeof text) - 1;
  std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%s", units);
  notifyMessage(text);
}

}  // namespace

// ---------------------------------------------------------------------------
// 4. Discarding calculated values, input checks
// ---------------------------------------------------------------------------
void clearCalculatedState(int s) {
  if (!validState(s)) return;
  for (int v = 0; v < kStateVars; ++v)
    if (gDoc.states[s].varStatus[v] == kCalculated) forgetState(s, v);
}

void clearCalculated() {
  for (int p = 0; p < gDoc.processCount; ++p)
    for (int v = 0; v < kCalculatedProcessVars; ++v)
      if (gDoc.processes[p].varStatus[v] == kCalculated) forgetProcessVar(p, v);
  for (int s = 0; s < gDoc.stateCount; ++s) clearCalculatedState(s);
}

int checkCompositionsKnown() {
  for (int s = 0; s < gDoc.stateCount; ++s) {
    if (!compositionKnown(s)) {
      messageNumber(kMissingSpecies, s);
      return 0;
    }
  }
  return 1;
}

int checkFlowSigns() {
  for (int p = 0; p < gDoc.processCount; ++p) {
    if (pKnown(p, kMO) && pVal(p, kMO) < 0.0) {
      messageNumber(kNegativeFlow, p, kCodeNegativeFlow);
      return 0;
    }
  }
  return 1;
}

int checkCalculationInputs() {
  const int compositions = checkCompositionsKnown();
  const int signs = checkFlowSigns();
  const int sumsFaulty = checkCompositionSums(-1);
  return compositions && signs && !sumsFaulty ? 1 : 0;
}

// ---------------------------------------------------------------------------
// 5. calculate()
// ---------------------------------------------------------------------------
namespace {

// One calculation of the document as its compositions stand.
int calculateOnce() {
  const network::StreamIndexScope streams;
  // A fault left by work outside the calculation must not abandon it.
  clearFloatingPoint();
  forgetPathFailures();
  const int result = runOnce() == RunResult::Finished ? 1 : 0;
  for (int p = 0; p < gDoc.processCount; ++p) coupleFlowRates(p, kMO);
  return result;
}

}  // namespace

// With an equilibrium Reactor, the equilibrium of its exit follows from the
// inlet the calculation found; a new exit composition means the network and
// the calculation once more (a second round settles it unless the inlet
// depends on the exit, as in a recycle; the rounds are bounded).
int calculate() {
  const CalculationScope scope;  // each distinct message once
  int result = calculateOnce();
  if (anyEquilibriumReactor()) {
    bool settled = false;
    for (int round = 0; round < kEquilibriumRounds && !settled; ++round) {
      settled = settleReactorEquilibria() == 0;
      if (settled) break;
      solveNetwork();
      result = calculateOnce();
    }
    if (!settled) notifyMessage(kEquilibriumUnsettled);
    checkEquilibriumTemperatures();
  }
  if (entropyCheckOn == 1) universeEntropyCheck(0);
  return result;
}

// ---------------------------------------------------------------------------
// 6. Entropy change of the universe
// ---------------------------------------------------------------------------
float mixtureMolarRefEntropy(int s) {
  if (!validState(s)) return 0.0f;
  const StateRecord& st = gDoc.states[s];
  double sum = 0.0;
  for (int k = 0; k < st.specieCount && k < kMaxSpecies; ++k) {
    const CompositionEntry& c = st.composition[k];
    if (c.specie < 0 || c.specie >= gDoc.specieCount || !(c.fraction > 0.0f)) continue;
    const SpecieRecord& sp = gDoc.species[c.specie];
    const double x = c.fraction;
    sum += x * (static_cast<double>(sp.moleWt) * sp.refS - 1000.0 * kGasConstant * std::log(x));
  }
  return storable(sum) ? static_cast<float>(sum) : 0.0f;
}

namespace {

int gEntropyDecreases = 0;  // groups the last check found decreasing the entropy of the universe

// A process whose heat is known and not zero needs the temperature of the
// reservoir it crosses to; without it the check cannot count the process.
bool reservoirUnknown(int p) {
  return pathKind(p) == PathKind::NotPath && !pKnown(p, kTS) && pKnown(p, kQ) && pVal(p, kQ) != 0.0;
}

}  // namespace

int lastEntropyDecreases() { return gEntropyDecreases; }

void universeEntropyCheck(int mode) {
  double total = 0.0;
  int members[kMaxProcesses];
  gEntropyDecreases = 0;
  for (int p = 0; p < gDoc.processCount; ++p) {
    if (reservoirUnknown(p)) messageNumber(kUnknownReservoir, p);
    if (!processComplete(p) || pathKind(p) != PathKind::NotPath) continue;
    int count;
    double dS, b, mass;
    if (!entropyGroup(p, members, count) || !groupEntropy(members, count, dS, b, mass)) continue;
    total += dS;
    if (decreasesUniverse(dS, b, mass)) {
      ++gEntropyDecreases;
      entropyMessage(kDecreaseMessage, p, b - dS, true);  // the amount of the decrease, a positive number
      if (mode == 0) return;
    }
  }
  if (mode == 1) entropyMessage(kTotalMessage, 0, total, false);
}
