// What is missing: plain sentences for the values a calculation left unknown
// and for what is over-specified.
//
//   1. State rules (two independent properties fix an ideal-gas state)
//   2. Process relations
//   3. The flow network
//   4. Values given beyond what fixes a state
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "document/document.h"
#include "study/study.h"

namespace {

constexpr const char* kCode[kStateVars] = {"P", "T", "SV", "H", "U", "S", "Z", "Ve", "Vo", "A"};
constexpr int kThermoVars[] = {kP, kT, kSV, kH, kU, kS};

bool stateKnown(int s, int v) { return isKnown(gDoc.states[s].varStatus[v]); }
bool processKnown(int p, int v) { return isKnown(gDoc.processes[p].varStatus[v]); }

// T, H and U each fix the temperature of an ideal gas, so they count as one
// property; P, SV and S are one each.
int group(int v) { return (v == kT || v == kH || v == kU) ? kT : v; }

struct Groups {
  bool has[kStateVars] = {};  // by group representative
  int count = 0;
};
Groups knownGroups(int s, bool userOnly = false) {
  Groups g;
  for (int v : kThermoVars) {
    const int16_t st = gDoc.states[s].varStatus[v];
    if (userOnly ? st != kUser : !isKnown(st)) continue;
    if (!g.has[group(v)]) {
      g.has[group(v)] = true;
      ++g.count;
    }
  }
  return g;
}

bool thermoComplete(int s) {
  for (int v : kThermoVars)
    if (!stateKnown(s, v)) return false;
  return true;
}

std::string list(const std::vector<std::string>& words, const char* last = "or") {
  std::string s;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i) s += i + 1 == words.size() ? std::string(" ") + last + " " : ", ";
    s += words[i];
  }
  return s;
}

std::string stateName(int s) { return "state " + std::to_string(s); }
std::string processName(int p) {
  return "process " + std::to_string(p) + " (" + processTypeName(gDoc.processes[p].type) + ")";
}

// ===========================================================================
// 1. State rules
// ===========================================================================
void explainState(int s, std::vector<std::string>& out) {
  const StateRecord& st = gDoc.states[s];
  if (!compositionKnown(s)) {
    out.push_back(stateName(s) + ": its composition is unknown: connect it to a source or give its species");
    return;
  }
  if (!thermoComplete(s)) {
    const Groups g = knownGroups(s);
    if (g.count == 0) {
      out.push_back(stateName(s) + ": give two of P, T, SV, H, U, S");
    } else if (g.count == 1) {
      std::vector<std::string> missing, given;
      for (int v : kThermoVars) (g.has[group(v)] ? given : missing).push_back(kCode[v]);
      std::vector<std::string> has;
      for (int v : kThermoVars)
        if (stateKnown(s, v)) has.push_back(kCode[v]);
      out.push_back(stateName(s) + ": give one more of " + list(missing) + " (it has " + list(has, "and") + ")");
    } else {
      out.push_back(stateName(s) + ": its given values do not fit together; check them");
    }
  }
  if (gDoc.flowType == kSSSF && !stateKnown(s, kVe))
    out.push_back(stateName(s) + ": give Ve (the velocity; 0 where kinetic energy is neglected)");
  (void)st;
}

// ===========================================================================
// 2. Process relations
// ===========================================================================
// The exit values that a process with one shared property still needs.
std::string exitChoices(int sharedGroup) {
  std::vector<std::string> words;
  for (int v : kThermoVars)
    if (group(v) != sharedGroup) words.push_back(kCode[v]);
  return list(words);
}

void explainProcess(int p, std::vector<std::string>& out) {
  const ProcessRecord& pr = gDoc.processes[p];
  if (pr.inlet < 0 || pr.exit < 0 || pr.inlet >= gDoc.stateCount || pr.exit >= gDoc.stateCount) return;
  const int in = pr.inlet, ex = pr.exit;
  const bool inDone = thermoComplete(in), exDone = thermoComplete(ex);
  const bool steady = gDoc.flowType == kSSSF;
  const std::string name = processName(p);
  const std::string energy = steady ? "W or Q" : "W, TW or Q";
  // Until the inlet is known, its own sentence is the one to act on.
  if (inDone && !exDone && compositionKnown(ex)) {
    switch (pr.type) {
      case kCompressor:
      case kTurbine:
        if (!stateKnown(ex, kP))
          out.push_back(name + ": give the exit's P (or T and one more of its values)");
        else
          out.push_back(name + ": give Effic, W, or the exit's T, H or S");
        break;
      case kNozzle:
      case kDiffuser:
        if (!stateKnown(ex, kP))
          out.push_back(name + ": give the exit's P");
        else
          out.push_back(name + ": give Effic, or the exit's T, H, S or Ve");
        break;
      case kIsobaric:
        out.push_back(name + ": the exit keeps the inlet's P; give " + energy + ", or the exit's " + exitChoices(kP));
        break;
      case kIsothermal:
        out.push_back(name + ": the exit keeps the inlet's T; give " + energy + ", or the exit's " + exitChoices(kT));
        break;
      case kIsentropic:
        out.push_back(name + ": the exit keeps the inlet's S; give W, or the exit's " + exitChoices(kS));
        break;
      case kIsochoric:
        out.push_back(name + ": the exit keeps the inlet's SV; give " + energy + ", or the exit's " + exitChoices(kSV));
        break;
      case kPolytropic:
        if (!processKnown(p, kEff))
          out.push_back(name + ": give n, or two of the exit's P, T, SV (with the inlet they fix n)");
        else
          out.push_back(name + ": give " + energy + ", or one of the exit's P, T, SV, H, U, S");
        break;
      case kMixer:
        out.push_back(name + ": the exit follows from the energy balance once every inlet and its flow are known");
        break;
      case kReactor:
        if (pr.equilibrium != 1)
          out.push_back(name + ": give Q, or the exit's T (the products follow from the element balance)");
        else if (!isKnown(gDoc.states[pr.exit].varStatus[kP]))
          out.push_back(name + ": give the exit's P (the products are the chemical equilibrium at the exit's P and H, or its T)");
        else
          out.push_back(name + ": give Q, or the exit's T (the products are the chemical equilibrium at the exit's P and H, or that T)");
        break;
      case kRayleigh:
        out.push_back(name + ": give Q, or one of the exit's P, T, SV, Ve");
        break;
      default:
        break;  // an Irreversible exit needs two of its own values: the state rule says so
    }
  }
  if (inDone && exDone) {
    const bool w = processKnown(p, kW), q = processKnown(p, kQ);
    if (!w && !q) out.push_back(name + ": both ends are known; give " + energy + " (the energy balance then gives the other)");
    if ((pr.type == kCompressor || pr.type == kTurbine || pr.type == kNozzle || pr.type == kDiffuser) &&
        !processKnown(p, kEff) && steady)
      out.push_back(name + ": Effic needs the inlet's S and the exit's P and H; check the inlet");
  }
}

// ===========================================================================
// 3. The flow network
// ===========================================================================
// States joined by processes that carry one flow (every type but a Mixer,
// whose exit gathers several) form a run; a run whose processes all lack the
// flow rate needs one.
void explainFlows(std::vector<std::string>& out) {
  int parent[kMaxStates];
  for (int s = 0; s < kMaxStates; ++s) parent[s] = s;
  auto find = [&](int s) {
    for (int n = 0; n < kMaxStates && parent[s] != s; ++n) s = parent[s];
    return s;
  };
  for (int p = 0; p < gDoc.processCount; ++p) {
    const ProcessRecord& pr = gDoc.processes[p];
    if (pr.type == kMixer || pr.inlet < 0 || pr.exit < 0 || pr.inlet >= gDoc.stateCount || pr.exit >= gDoc.stateCount)
      continue;
    parent[find(pr.exit)] = find(pr.inlet);
  }
  bool reported[kMaxStates] = {};
  for (int p = 0; p < gDoc.processCount; ++p) {
    const ProcessRecord& pr = gDoc.processes[p];
    if (pr.inlet < 0 || pr.inlet >= gDoc.stateCount || pr.exit < 0 || pr.exit >= gDoc.stateCount) continue;
    const int root = find(pr.inlet);
    if (reported[root]) continue;
    bool anyKnown = false;
    std::vector<int> members;
    for (int q = 0; q < gDoc.processCount; ++q) {
      const ProcessRecord& qr = gDoc.processes[q];
      if (qr.inlet < 0 || qr.inlet >= gDoc.stateCount || find(qr.inlet) != root || qr.type == kMixer) continue;
      members.push_back(q);
      anyKnown = anyKnown || processKnown(q, kMO);
    }
    if (pr.type == kMixer) continue;
    reported[root] = true;
    if (anyKnown || members.empty()) continue;
    int lo = kMaxStates, hi = -1;
    for (int s = 0; s < gDoc.stateCount; ++s)
      if (find(s) == root) {
        lo = std::min(lo, s);
        hi = std::max(hi, s);
      }
    const std::string where = lo == hi ? "state " + std::to_string(lo) : "states " + std::to_string(lo) + "–" + std::to_string(hi);
    out.push_back(std::string(gDoc.flowType == kSSSF ? "the flow through " : "the amount in ") + where +
                  " is unknown: give MO, MA or VR of any one of its processes");
  }
}

// ===========================================================================
// 4. Values given beyond what fixes a state
// ===========================================================================
void explainOverSpecified(const std::vector<std::string>& messages, std::vector<std::string>& out) {
  for (int s = 0; s < gDoc.stateCount; ++s) {
    const Groups g = knownGroups(s, true);
    if (g.count < 3) continue;
    std::vector<std::string> given;
    for (int v : kThermoVars)
      if (gDoc.states[s].varStatus[v] == kUser) given.push_back(kCode[v]);
    out.push_back(stateName(s) + " is over-specified: " + list(given, "and") +
                  " are all given, and two independent ones fix the state; clear the rest");
  }
  for (const std::string& m : messages) {
    int s = -1;
    if (std::sscanf(m.c_str(), "Species over-specified in state %d", &s) == 1)
      out.push_back(stateName(s) + ": its species are over-specified (the given fractions leave nothing for the "
                                   "unknown ones, or add up to more than 1): clear one of them");
    else if (std::sscanf(m.c_str(), "Species under-specified in state %d", &s) == 1)
      out.push_back(stateName(s) + ": its species are under-specified (more than one fraction unknown): give all but one");
  }
}

}  // namespace

std::vector<std::string> explainDocument(const std::vector<std::string>& messages) {
  std::vector<std::string> out;
  explainOverSpecified(messages, out);
  for (int s = 0; s < gDoc.stateCount; ++s) explainState(s, out);
  for (int p = 0; p < gDoc.processCount; ++p) explainProcess(p, out);
  explainFlows(out);
  return out;
}

std::vector<std::string> overSpecified(const std::vector<std::string>& messages) {
  std::vector<std::string> out;
  explainOverSpecified(messages, out);
  return out;
}
