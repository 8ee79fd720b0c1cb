// A Reactor whose exit is at chemical equilibrium: the exit composition of
// least Gibbs energy (calc_equilibrium.cpp) over every gas of the equilibrium
// table that can form from the inlet's elements, at the exit's pressure and
// either the temperature the user gave it or the enthalpy the energy balance
// gives it (adiabatic, or with the reactor's Q and W). The rest of the exit
// (temperature, mole flow, properties) then follows from the usual relations
// with that composition and the document's own specie data.
//
// The network starts such an exit from the complete-combustion products (the
// element balance of the frozen Reactor); after each calculation the
// equilibrium is found from the inlet the calculation gave and, when it
// changes the exit's composition, the network and the calculation run again
// (calculate() in calc_driver.cpp). A composition once found stays through
// the network's sweeps. Gases the document's specie table lacks are added to
// it (their one-quartic records come with the equilibrium data) while there
// is room.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "calc/calc.h"
#include "calc/calc_equilibrium.h"
#include "calc/calc_network_internal.h"
#include "document/document.h"
#include "notify/notify.h"

using namespace network;

namespace {

constexpr double kSmallestShare = 1e-8;       // exit gases below this mole fraction are left out
constexpr double kShareTolerance = 1e-6;      // relative change of a fraction that counts as a new composition
constexpr int kRoomAttempts = 3;              // solves with gases the full table cannot take left out
constexpr const char* kMsgNoData = "Equilibrium: no data for specie %s.";
constexpr const char* kMsgNoRoom = "Equilibrium: no room in the specie table for %s.";
constexpr const char* kMsgNotFound = "Equilibrium at state %d not found: %s.";
constexpr const char* kMsgDataDiffer = "State %d: %.0f K by the specie data, %.0f K at equilibrium.";
// The exit's temperature comes from the document's specie data; the one-quartic
// records of gases.sp1 put it within about 2 K of the equilibrium's own.
constexpr double kTemperatureAgreement = 20.0;   // K

// The equilibrium's own temperature at each Reactor's exit, found by the last settling.
double gEquilibriumT[kMaxProcesses];

int reactorEndingAt(int state) {
  for (int p = 0; p < gDoc.processCount && p < kMaxProcesses; ++p)
    if (gDoc.processes[p].type == kReactor && gDoc.processes[p].exit == state) return p;
  return -1;
}

bool equilibriumReactor(int p) {
  return p >= 0 && p < gDoc.processCount && gDoc.processes[p].type == kReactor && gDoc.processes[p].equilibrium == 1 &&
         validState(gDoc.processes[p].inlet) && validState(gDoc.processes[p].exit);
}

int specieNamed(const char* name) {
  for (int i = 0; i < gDoc.specieCount && i < kMaxSpecies; ++i)
    if (std::strncmp(gDoc.species[i].name, name, sizeof gDoc.species[i].name) == 0) return i;
  return -1;
}

// The specie of the table for a gas of the equilibrium data, appended when
// absent and there is room; -1 when it cannot be.
int specieFor(int gas) {
  const NasaSpecies& g = nasaGas(gas);
  const int found = specieNamed(g.name);
  if (found >= 0 || gDoc.specieCount >= kMaxSpecies) return found;
  SpecieRecord& s = gDoc.species[gDoc.specieCount];
  std::memset(&s, 0, sizeof s);
  std::snprintf(s.name, sizeof s.name, "%s", g.name);
  s.moleWt = static_cast<float>(g.moleWt);
  s.refH = g.refH;
  s.refS = g.refS;
  for (int k = 0; k < 5; ++k) s.cp[k] = g.cp[k];
  s.tMin = g.fitMin;
  s.tMax = g.fitMax;
  gDoc.speciesModified = 1;
  return gDoc.specieCount++;
}

// Amounts of the equilibrium table's gases in one mole of the state's
// mixture; false (with the name) for a specie the data do not know.
bool amountsOf(int state, double* moles, const char*& unknownName) {
  for (int j = 0; j < kEquilibriumMaxGases; ++j) moles[j] = 0.0;
  const StateRecord& s = gDoc.states[state];
  for (int k = 0; k < s.specieCount && k < kMaxSpecies; ++k) {
    const int sp = s.composition[k].specie;
    if (sp < 0 || sp >= gDoc.specieCount) continue;
    const double x = s.composition[k].fraction;
    const char* name = gDoc.species[sp].name;
    if (const int g = findNasaGas(name); g >= 0) {
      moles[g] += x;
    } else if (const int m = findNasaMixture(name); m >= 0) {
      const NasaMixture& mix = nasaMixture(m);
      for (int part = 0; part < mix.parts; ++part) moles[mix.gas[part]] += x * mix.fraction[part];
    } else if (x > 0.0) {
      unknownName = name;
      return false;
    }
  }
  return true;
}

// The state's composition becomes the given amounts (each gas's specie
// appended to the table when needed); false when a gas finds no specie.
bool writeComposition(int state, const double* amounts, int16_t status, const char*& noRoom) {
  int16_t specie[kMaxSpecies];
  double share[kMaxSpecies];
  int n = 0;
  double total = 0.0;
  for (int g = 0; g < nasaGasCount(); ++g) total += amounts[g];
  if (!(total > 0.0)) return false;
  for (int g = 0; g < nasaGasCount(); ++g) {
    if (!(amounts[g] / total >= kSmallestShare)) continue;
    const int sp = specieFor(g);
    if (sp < 0 || n >= kMaxSpecies) {
      noRoom = nasaGas(g).name;
      return false;
    }
    specie[n] = static_cast<int16_t>(sp);
    share[n++] = amounts[g];
  }
  double kept = 0.0;
  for (int k = 0; k < n; ++k) kept += share[k];
  StateRecord& s = gDoc.states[state];
  for (int k = 0; k < kMaxSpecies; ++k) s.composition[k] = {-1, 0.0f, kUnknown};
  for (int k = 0; k < n; ++k)
    s.composition[k] = {specie[k], status == kUnknown ? 0.0f : static_cast<float>(share[k] / kept), status};
  s.specieCount = static_cast<int16_t>(n);
  return true;
}

bool sameComposition(const StateRecord& a, const StateRecord& b) {
  if (a.specieCount != b.specieCount) return false;
  for (int k = 0; k < a.specieCount && k < kMaxSpecies; ++k) {
    const CompositionEntry &x = a.composition[k], &y = b.composition[k];
    if (x.specie != y.specie || x.status != y.status) return false;
    if (std::fabs(x.fraction - y.fraction) > kShareTolerance * std::fabs(y.fraction) + 1e-12) return false;
  }
  return true;
}

bool known(const StateRecord& s, int var) { return isKnown(s.varStatus[var]); }

// The enthalpy (J per mole of inlet, on the equilibrium data) the exit must
// have: the inlet's at its temperature plus the reactor's heat less its work
// and the gain in kinetic energy, per kg times the inlet's molecular weight.
bool targetEnthalpy(int p, const double* moles, double& h) {
  const ProcessRecord& r = gDoc.processes[p];
  const StateRecord &in = gDoc.states[r.inlet], &out = gDoc.states[r.exit];
  if (!known(in, kT) || !known(in, kVe) || !known(out, kVe) || !isKnown(r.varStatus[kQ]) || !isKnown(r.varStatus[kW]))
    return false;
  double weight = 0.0;
  h = 0.0;
  for (int g = 0; g < nasaGasCount(); ++g) {
    if (!(moles[g] > 0.0)) continue;
    h += moles[g] * nasaEnthalpy(g, in.var[kT]);
    weight += moles[g] * nasaGas(g).moleWt;
  }
  const double perKg = static_cast<double>(r.var[kQ]) - r.var[kW] -
                       0.5 * (static_cast<double>(out.var[kVe]) * out.var[kVe] - static_cast<double>(in.var[kVe]) * in.var[kVe]);
  h += weight * perKg;
  return std::isfinite(h);
}

enum class Settled { Unchanged, Changed };

// The exit goes back to the complete-combustion products for the network to
// find, when it held an equilibrium.
Settled forget(int p) {
  ProcessRecord& r = gDoc.processes[p];
  const bool held = r.equilibriumFound == 1;
  r.equilibriumFound = 0;
  if (!held) return Settled::Unchanged;
  equilibriumStartProducts(r.exit, kCalculated);
  return Settled::Changed;
}

// The message said, and the exit back to the complete-combustion products.
Settled fail(int p, const char* text) {
  notifyMessage(text);
  const Settled s = forget(p);
  gDoc.processes[p].equilibriumFound = -1;
  return s;
}

Settled failNaming(int p, const char* format, const char* name) {
  char text[128];
  std::snprintf(text, sizeof text, format, name);
  return fail(p, text);
}

Settled settle(int p) {
  ProcessRecord& r = gDoc.processes[p];
  const StateRecord& out = gDoc.states[r.exit];
  if (!compositionKnown(r.inlet) || !known(out, kP)) return forget(p);
  double moles[kEquilibriumMaxGases];
  const char* unknownName = "";
  if (!amountsOf(r.inlet, moles, unknownName)) return failNaming(p, kMsgNoData, unknownName);
  // At the temperature the user gave the exit, or one found without the heat
  // (then the energy balance gives the heat); else at the enthalpy the heat gives.
  const bool givenT = out.varStatus[kT] == kUser || (known(out, kT) && !isKnown(r.varStatus[kQ]));
  double h = 0.0;
  if (!givenT && (gDoc.flowType != kSSSF || !targetEnthalpy(p, moles, h))) return forget(p);

  // Every gas that can form is allowed while the table has room for the ones it lacks.
  bool allowed[kEquilibriumMaxGases] = {};
  int room = kMaxSpecies - gDoc.specieCount;
  for (int g = 0; g < nasaGasCount(); ++g) allowed[g] = specieNamed(nasaGas(g).name) >= 0 || room > 0;
  EquilibriumResult result;
  for (int attempt = 0; attempt < kRoomAttempts; ++attempt) {
    result = givenT ? equilibriumAtTP(moles, allowed, out.var[kT], out.var[kP]) : equilibriumAtHP(moles, allowed, h, out.var[kP]);
    if (result.outcome != EquilibriumOutcome::Converged) {
      char text[128];
      std::snprintf(text, sizeof text, kMsgNotFound, r.exit, equilibriumOutcomeText(result.outcome));
      return fail(p, text);
    }
    // the gases of note the table lacks, as far as it takes them
    bool dropped = false;
    room = kMaxSpecies - gDoc.specieCount;
    for (int g = 0; g < nasaGasCount(); ++g) {
      if (!(result.moles[g] / result.totalMoles >= kSmallestShare) || specieNamed(nasaGas(g).name) >= 0) continue;
      if (room-- > 0) continue;
      if (moles[g] > 0.0) return failNaming(p, kMsgNoRoom, nasaGas(g).name);
      allowed[g] = false;
      dropped = true;
    }
    if (!dropped) break;
    if (attempt + 1 == kRoomAttempts) return failNaming(p, kMsgNoRoom, "the gases of the flame");
  }

  const StateRecord before = gDoc.states[r.exit];
  const char* noRoom = "";
  if (!writeComposition(r.exit, result.moles, kCalculated, noRoom)) return failNaming(p, kMsgNoRoom, noRoom);
  r.equilibriumFound = 1;
  gEquilibriumT[p] = result.temperature;
  return sameComposition(before, gDoc.states[r.exit]) ? Settled::Unchanged : Settled::Changed;
}

}  // namespace

bool equilibriumExit(int state) { return equilibriumReactor(reactorEndingAt(state)); }

bool equilibriumHeld(int state) {
  const int p = reactorEndingAt(state);
  return equilibriumReactor(p) && gDoc.processes[p].equilibriumFound == 1 && compositionKnown(state);
}

int equilibriumStartProducts(int state, int16_t status) {
  if (!validState(state)) return 0;
  const int p = reactorEndingAt(state);
  if (p < 0 || !validState(gDoc.processes[p].inlet) || !compositionKnown(gDoc.processes[p].inlet)) return 0;
  double moles[kEquilibriumMaxGases], products[kEquilibriumMaxGases];
  const char* unknownName = "";
  if (!amountsOf(gDoc.processes[p].inlet, moles, unknownName)) return 0;
  if (!completeCombustion(moles, nullptr, products)) return 0;
  const StateRecord before = gDoc.states[state];
  const char* noRoom = "";
  if (!writeComposition(state, products, status, noRoom)) {
    gDoc.states[state] = before;
    return 0;
  }
  return 1;
}

int setReactorEquilibrium(int process, int on) {
  if (process < 0 || process >= gDoc.processCount || gDoc.processes[process].type != kReactor) return 0;
  ProcessRecord& r = gDoc.processes[process];
  const int16_t wanted = on ? 1 : 0;
  if (r.equilibrium == wanted) return 1;
  r.equilibrium = wanted;
  r.equilibriumFound = 0;
  gDoc.modified = 1;
  // Off, the exit lists the complete-combustion products for the element
  // balance to find (an equilibrium's list of gases is more than it solves);
  // on, the composition the exit has starts it.
  if (!on) equilibriumStartProducts(r.exit, kUnknown);
  return 1;
}

int settleReactorEquilibria() {
  int changed = 0;
  for (int p = 0; p < gDoc.processCount && p < kMaxProcesses; ++p) {
    gEquilibriumT[p] = 0.0;
    if (gDoc.processes[p].type != kReactor) continue;
    if (!equilibriumReactor(p)) {
      gDoc.processes[p].equilibriumFound = 0;
      continue;
    }
    if (settle(p) == Settled::Changed) ++changed;
  }
  return changed;
}

bool anyEquilibriumReactor() {
  for (int p = 0; p < gDoc.processCount && p < kMaxProcesses; ++p)
    if (equilibriumReactor(p)) return true;
  return false;
}

void checkEquilibriumTemperatures() {
  for (int p = 0; p < gDoc.processCount && p < kMaxProcesses; ++p) {
    if (!equilibriumReactor(p) || gDoc.processes[p].equilibriumFound != 1 || !(gEquilibriumT[p] > 0.0)) continue;
    const StateRecord& out = gDoc.states[gDoc.processes[p].exit];
    if (!known(out, kT) || std::fabs(out.var[kT] - gEquilibriumT[p]) <= kTemperatureAgreement) continue;
    char text[96];
    std::snprintf(text, sizeof text, kMsgDataDiffer, gDoc.processes[p].exit, static_cast<double>(out.var[kT]),
                  gEquilibriumT[p]);
    notifyMessage(text);
  }
}

const char* reactorExitMode(int process) {
  if (process < 0 || process >= gDoc.processCount || gDoc.processes[process].type != kReactor) return "";
  const ProcessRecord& r = gDoc.processes[process];
  if (r.equilibrium != 1) return "Frozen";
  if (r.equilibriumFound == 1) return "Equilibrium";
  return r.equilibriumFound < 0 ? "Eq. failed" : "Eq. pending";
}
