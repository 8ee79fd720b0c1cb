// Completion of one state from its own known variables, the status
// predicates, and the two topology checks of the diagram editor.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "thermo/thermo.h"
#include "thermo/thermo_internal.h"

using namespace thermo_internal;

namespace {

constexpr double kInvP0 = 1e-05;
constexpr double kP0 = 100000.0;
constexpr double kLargestExponent = 700.0;  // exp beyond this overflows a double

bool known(const StateRecord& s, int var) { return varKnown(s, var); }

// Each rule fills in its one variable (status 'C') when its conditions hold
// and its relation can be evaluated; it returns the count written, 0 or 1.
using StateRule = int (*)(int state, StateRecord& s);

int entropyFromTP(int, StateRecord& s) {
  if (!known(s, kT) || !known(s, kP) || known(s, kS)) return 0;
  const double t = s.var[kT], p = s.var[kP];
  if (!(t > 0.0 && p > 0.0)) return 0;
  return storeStateVar(s, kS, (s.refS - s.gasConst * std::log(p * kInvP0)) + entropyPartOf(t, s));
}

int pressureFromTS(int, StateRecord& s) {
  if (!known(s, kT) || known(s, kP) || !known(s, kS)) return 0;
  const double t = s.var[kT];
  if (!(t > 0.0) || s.gasConst == 0.0f) return 0;
  const double exponent = (entropyPartOf(t, s) - (static_cast<double>(s.var[kS]) - s.refS)) / s.gasConst;
  if (!(exponent < kLargestExponent)) return 0;
  return storeStateVar(s, kP, std::exp(exponent) * kP0);
}

int temperatureFromPS(int state, StateRecord& s) {
  if (known(s, kT) || !known(s, kP) || !known(s, kS)) return 0;
  const double p = s.var[kP];
  if (!(p > 0.0)) return 0;
  const double target = s.var[kS] + s.gasConst * std::log(p * kInvP0) - s.refS;
  if (!fitsFloat(target)) return 0;
  return storeStateVar(s, kT, tempFromEntropyPart(static_cast<float>(target), state));
}

int temperatureFromSvS(int state, StateRecord& s) {
  if (known(s, kT) || !known(s, kSV) || !known(s, kS)) return 0;
  if (s.refVolume == 0.0f) return 0;
  const double ratio = static_cast<double>(s.var[kSV]) / s.refVolume;
  if (!(ratio > 0.0)) return 0;
  const double target = s.var[kS] - s.gasConst * std::log(ratio) - s.refS;
  if (!fitsFloat(target)) return 0;
  return storeStateVar(s, kT, tempFromVolEntropyPart(static_cast<float>(target), state));
}

int intEnergyFromT(int, StateRecord& s) {
  if (!known(s, kT) || known(s, kU)) return 0;
  return storeStateVar(s, kU, intEnergyOf(s.var[kT], s));
}

int enthalpyFromT(int, StateRecord& s) {
  if (!known(s, kT) || known(s, kH)) return 0;
  return storeStateVar(s, kH, enthalpyOf(s.var[kT], s));
}

int temperatureFromH(int state, StateRecord& s) {
  if (known(s, kT) || !known(s, kH)) return 0;
  return storeStateVar(s, kT, tempFromEnthalpy(s.var[kH], state));
}

int temperatureFromU(int state, StateRecord& s) {
  if (known(s, kT) || !known(s, kU)) return 0;
  return storeStateVar(s, kT, tempFromIntEnergy(s.var[kU], state));
}

int volumeFromTP(int, StateRecord& s) {
  if (!known(s, kT) || !known(s, kP) || known(s, kSV) || s.var[kP] == 0.0f) return 0;
  return storeStateVar(s, kSV, static_cast<double>(s.gasConst) / s.var[kP] * s.var[kT]);
}

int pressureFromTSv(int, StateRecord& s) {
  if (!known(s, kT) || known(s, kP) || !known(s, kSV) || s.var[kSV] == 0.0f) return 0;
  return storeStateVar(s, kP, static_cast<double>(s.gasConst) / s.var[kSV] * s.var[kT]);
}

int temperatureFromPSv(int, StateRecord& s) {
  if (known(s, kT) || !known(s, kP) || !known(s, kSV) || s.gasConst == 0.0f) return 0;
  return storeStateVar(s, kT, static_cast<double>(s.var[kSV]) / s.gasConst * s.var[kP]);
}

int availability(int state, StateRecord&) {
  return gDoc.flowType == kUSUF ? nonFlowAvailability(state) : flowAvailability(state);
}

// The order is binding: each pass tries the rules in this order, and a value
// filled in is seen by every later rule of the same pass. Temperature thus
// comes first from (P, S), then (SV, S), H, U and last (P, SV).
constexpr StateRule kStateRules[] = {
    entropyFromTP,     pressureFromTS,   temperatureFromPS, temperatureFromSvS, intEnergyFromT,     enthalpyFromT,
    temperatureFromH,  temperatureFromU, volumeFromTP,      pressureFromTSv,    temperatureFromPSv, availability,
};

// Every productive pass fills in at least one of the ten variables, which are
// never overwritten, so one more pass than there are variables always ends it.
constexpr int kMaxPasses = kStateVars + 1;

// What the rules read of a state: its record from the statuses up to (not
// including) the composition, i.e. the ten variables, their statuses and the
// mixture constants; besides, the analysis (the availability's form).
constexpr size_t kInputsBegin = offsetof(StateRecord, varStatus);
constexpr size_t kInputsSize = offsetof(StateRecord, composition) - kInputsBegin;

// For each state, the inputs as they stood when the rules last found nothing
// more: with the same inputs they would find nothing again, so the pass is
// not repeated. Entries are compared by content, so an edit, a new mixture
// or an undo needs no notice; none is kept while a temperature trial is open
// (a negative temperature then fails the trial instead of abandoning the
// calculation) or after a numeric fault was raised.
struct SettledInputs {
  bool valid = false;
  int16_t flowType = 0;
  unsigned char bytes[kInputsSize];
};
SettledInputs gSettled[kScratch + 1];

const unsigned char* inputsOf(int state) {
  return reinterpret_cast<const unsigned char*>(&gDoc.states[state]) + kInputsBegin;
}

bool settledAsBefore(int state) {
  const SettledInputs& e = gSettled[state];
  return e.valid && e.flowType == gDoc.flowType && !TemperatureTrial::anyOpen() &&
         std::memcmp(e.bytes, inputsOf(state), kInputsSize) == 0;
}

void noteSettled(int state) {
  SettledInputs& e = gSettled[state];
  e.valid = !TemperatureTrial::anyOpen() && !numericFault();
  if (!e.valid) return;
  e.flowType = gDoc.flowType;
  std::memcpy(e.bytes, inputsOf(state), kInputsSize);
}

// Rule passes until one finds nothing; 1 when any found something.
int completeByRules(int state) {
  StateRecord& s = gDoc.states[state];
  int result = 0;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    int found = 0;
    for (StateRule rule : kStateRules) found += rule(state, s);
    if (found == 0) break;
    result = 1;
    if (allPtoZKnown(s)) break;  // every rule's variable is known: another pass would find nothing
  }
  return result;
}

}  // namespace

// A state with some of P..Z unknown (every rule fills in one of them; with
// all known, completeState does not call here): the rules, unless its inputs
// are as they stood when the rules last found nothing.
int completeOpenState(int state) {
  if (!validState(state)) return 0;
  if (settledAsBefore(state)) return 0;
  const int result = completeByRules(state);
  noteSettled(state);
  return result;
}

int isStateVarKnown(int state, int var) {
  if (!validState(state) || var < 0 || var >= kStateVars) return 0;
  return isKnown(gDoc.states[state].varStatus[var]) ? 1 : 0;
}

int isProcessVarKnown(int process, int var) {
  if (!validProcess(process) || var < 0 || var >= kProcessVars) return 0;
  return isKnown(gDoc.processes[process].varStatus[var]) ? 1 : 0;
}

int stateCompleteness(int state) {
  if (!validState(state)) return -2;
  const StateRecord& s = gDoc.states[state];
  for (int v = kP; v <= kZ; ++v)
    if (!known(s, v)) return -2;
  return known(s, kVe) ? 1 : 0;
}

int processComplete(int process) {
  if (!validProcess(process)) return 0;
  const ProcessRecord& p = gDoc.processes[process];
  if (!validState(p.inlet) || !validState(p.exit)) return 0;
  if (stateCompleteness(p.inlet) != 1 || stateCompleteness(p.exit) != 1) return 0;
  for (int v : {kTS, kQ, kMA, kMO})
    if (!isKnown(p.varStatus[v])) return 0;
  return 1;
}

