// The engine's whole-state reset and the Calculate command as a library call:
// the check of the given values first, then the flow network and the driver,
// then the check of every result and the notes on the cp data ranges.
#include "engine/engine.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kCodeUnrealistic = 0;

// A value the user gave (or the process type preset) that the data window
// would take: only those are inputs of the calculation.
bool givenStatus(int16_t status) { return status == kUser || status == kPreset; }

// The first given value out of range stops the calculation with its reason;
// a document can hold one (it was read from a file or set through the API)
// and stays open so that the value can be mended.
bool givenValuesInRange() {
  std::string why;
  for (int s = 0; s < gDoc.stateCount; ++s) {
    const StateRecord& st = gDoc.states[s];
    for (int v = 0; v < kStateVars; ++v) {
      if (!givenStatus(st.varStatus[v]) || !stateVarTyped(st.kind, v)) continue;
      if (!valueInRange(false, s, v, st.var[v], &why)) {
        notifyMessage(why.c_str());
        return false;
      }
    }
  }
  for (int s = 0; s < gDoc.stateCount; ++s) {
    const StateRecord& st = gDoc.states[s];
    for (int k = 0; k < st.specieCount && k < kMaxSpecies; ++k) {
      const CompositionEntry& c = st.composition[k];
      if (c.status != kUser || (c.fraction >= 0.0f && c.fraction <= 1.0f)) continue;
      const char* name = c.specie >= 0 && c.specie < gDoc.specieCount ? gDoc.species[c.specie].name : "?";
      char text[120];
      std::snprintf(text, sizeof text, "State %d: mole fraction %.3e of %s is not between 0 and 1.", s,
                    static_cast<double>(c.fraction), name);
      notifyMessage(text);
      return false;
    }
  }
  for (int p = 0; p < gDoc.processCount; ++p) {
    const ProcessRecord& r = gDoc.processes[p];
    for (int v = 0; v < kProcessVars; ++v) {
      if (!givenStatus(r.varStatus[v]) || !processVarShown(r.type, v, gDoc.flowType)) continue;
      if (r.varStatus[v] == kPreset && r.var[v] == 0.0f) continue;  // a preset W or Q of 0
      if (v == kMO && std::isfinite(r.var[v]) && r.var[v] < 0.0f) continue;  // "! Negative flow rates" says it
      if (!valueInRange(true, p, v, r.var[v], &why)) {
        notifyMessage(why.c_str());
        return false;
      }
    }
  }
  return true;
}

// After the driver: a finished calculation whose results contradict a given
// value counts as stopped; the notes on the cp data follow either way.
int checked(int result) {
  if (result == 1 && checkResults() > 0) result = 0;
  noteTemperatureRanges();
  return result;
}

}  // namespace

void resetEngine() {
  initDocument();
  resetErrorLog();
  resetCalculationOptions();
  resetNotify();
  clearConflicts();
  finalPass = 1;
  clearFloatingPoint();
}

namespace {

// A given value out of range stops the calculation; what the last one
// found from other inputs goes with it.
bool inputsUsable() {
  if (givenValuesInRange()) return true;
  clearCalculated();
  return false;
}

}  // namespace

int calculateAll() {
  const CalculationScope scope;  // the network, the driver and the checks count as one calculation
  clearConflicts();
  if (!inputsUsable()) return 0;
  solveNetwork();
  return checked(calculate());
}

int recalculate() {
  const CalculationScope scope;
  clearConflicts();
  if (!inputsUsable()) return 0;
  return checked(calculate());
}

int calculateDocument() {
  clearFloatingPoint();
  try {
    return calculateAll();
  } catch (const CalcAbort&) {
    clearFloatingPoint();
    notifyMessage(msg::kUnrealisticData, kCodeUnrealistic);
    return -1;
  }
}
