// What is missing: plain sentences for the values a calculation left unknown
// and for what is over-specified or contradicts itself.
//
//   1. States and processes: one more value at a time
//   3. The flow network and the Mixer branches
//   4. Values given beyond what fixes a state, contradictions
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "document/document.h"
#include "engine/engine.h"
#include "notify/notify.h"
#include "study/study.h"

namespace {

// Turns the records left by a calculation into sentences of advice. It reads gDoc and the messages
// of that calculation and changes neither, so it has to run while the calculated statuses still
// stand. Over-specified states come first, then a pass over the states, one over the processes and
// one over the runs of joined flow, all appending to the same vector. The passes share one rule:
// two independent properties fix a state, and T, H and U count as one. A process stays silent
// until its inlet is complete.
constexpr const char* kCode[kStateVars] = {"P", "T", "SV", "H", "U", "S", "Z", "Ve", "Vo", "A"};
// Z, Ve, Vo and A are left out, so they neither count toward fixing a state nor hold back
// thermoComplete. The order here is also the order of the words in the sentences.
constexpr int kThermoVars[] = {kP, kT, kSV, kH, kU, kS};

bool stateKnown(int s, int v) { return isKnown(gDoc.states[s].varStatus[v]); }
bool processKnown(int p, int v) { return isKnown(gDoc.processes[p].varStatus[v]); }

// T, H and U each fix the temperature of an ideal gas, so they count as one
// property; P, SV and S are one each.
int group(int v) { return (v == kT || v == kH || v == kU) ? kT : v; }

// The flag sits at the representative's index, so has[kH] and has[kU] stay false even when H or U
// is known. Look a variable up through group(v).
struct Groups {
  bool has[kStateVars] = {};  // by group representative
  int count = 0;
};
// Counts independent properties, not values: with P, T and H known the count is 2, because T and H
// share a group. With userOnly set, a status other than kUser is skipped, so calculated values do
// not count.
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

// Joins with commas and puts the last word after "or" or "and": P, SV, S becomes "P, SV or S". One
// word comes back alone, and an empty list gives an empty string.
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
// 1. States and processes: one more value at a time
// ===========================================================================
// The advice is exact because the engine itself is asked: every value the
// data window would take and the calculation left unknown is given on a copy
// of the document, twice with different trial values, and calculated. A
// value that contradicts the rest at either trial follows from what is
// already given (a balance, a path, an efficiency) and is never advised; of
// the others, those that determine the most besides themselves are named.
// Following the advice one value at a time therefore never makes a conflict.
constexpr int kCandidateStateVars[] = {kP, kT, kSV, kH, kU, kS, kVe};
constexpr int kCandidateProcessVars[] = {kW, kTW, kQ, kEff};

struct Candidate {
  bool process;
  int index, var;
  bool free = false;  // no trial contradicted the rest, one finished at least
  int gain = 0;       // values determined besides itself (the better trial)
};

int knownValues() {
  int n = 0;
  for (int s = 0; s < gDoc.stateCount; ++s)
    for (int v = 0; v < kStateVars; ++v) n += stateKnown(s, v) ? 1 : 0;
  for (int p = 0; p < gDoc.processCount; ++p)
    for (int v = 0; v < kProcessVars; ++v) n += processKnown(p, v) ? 1 : 0;
  return n;
}

// A state joined to s by a process: where trial values are taken from.
int neighbour(int s) {
  for (int p = 0; p < gDoc.processCount; ++p) {
    const ProcessRecord& r = gDoc.processes[p];
    if (r.exit == s && r.inlet >= 0 && r.inlet < gDoc.stateCount) return r.inlet;
  }
  for (int p = 0; p < gDoc.processCount; ++p) {
    const ProcessRecord& r = gDoc.processes[p];
    if (r.inlet == s && r.exit >= 0 && r.exit < gDoc.stateCount) return r.exit;
  }
  return -1;
}

// Two plausible values for a trial (SI): near those of a joined state, or of
// air at 100 kPa and 300 K.
void trialValues(const Candidate& c, double (&x)[2]) {
  if (c.process) {
    const int type = gDoc.processes[c.index].type;
    switch (c.var) {
      case kEff: x[0] = type == kPolytropic ? 1.2 : 0.8; x[1] = type == kPolytropic ? 1.35 : 0.9; return;
      case kW: x[0] = type == kCompressor ? -1e5 : 1e5; x[1] = type == kCompressor ? -5e4 : 5e4; return;
      default: x[0] = 5e4; x[1] = -5e4; return;
    }
  }
  static constexpr double kAir[kStateVars] = {1e5, 300.0, 0.861, 2059.0, -84040.0, 3039.0, 0, 0, 0, 0};
  const int n = neighbour(c.index);
  const double base = n >= 0 && stateKnown(n, c.var) ? gDoc.states[n].var[c.var] : kAir[c.var];
  if (c.var == kVe) {
    x[0] = base + 10.0;
    x[1] = base + 30.0;
    return;
  }
  const double scale = std::fabs(base) > 1.0 ? std::fabs(base) : 1000.0;
  x[0] = base + 0.1 * scale;
  x[1] = base - 0.1 * scale;
}

void tryCandidate(Candidate& c, const Document& calculated, int knownBefore) {
  double x[2];
  trialValues(c, x);
  int finished = 0, contradicted = 0;
  for (double value : x) {
    gDoc = calculated;
    if (c.process) {
      gDoc.processes[c.index].var[c.var] = static_cast<float>(value);
      gDoc.processes[c.index].varStatus[c.var] = kUser;
    } else {
      gDoc.states[c.index].var[c.var] = static_cast<float>(value);
      gDoc.states[c.index].varStatus[c.var] = kUser;
    }
    int result = 0;
    try {
      result = calculateAll();
    } catch (const CalcAbort&) {
      clearFloatingPoint();
      result = -1;
    }
    if (conflictCount() > 0) ++contradicted;
    if (result == 1) {
      ++finished;
      c.gain = std::max(c.gain, knownValues() - knownBefore - 1);
    }
  }
  c.free = contradicted == 0 && finished > 0;
}

std::vector<Candidate> tryCandidates() {
  std::vector<Candidate> out;
  for (int s = 0; s < gDoc.stateCount; ++s) {
    if (!compositionKnown(s)) continue;
    for (int v : kCandidateStateVars)
      if (!stateKnown(s, v) && stateValueGivable(s, v, nullptr)) out.push_back({false, s, v});
  }
  for (int p = 0; p < gDoc.processCount; ++p)
    for (int v : kCandidateProcessVars)
      if (!processKnown(p, v) && processVarShown(gDoc.processes[p].type, v, gDoc.flowType) &&
          processValueGivable(p, v, nullptr))
        out.push_back({true, p, v});
  if (out.empty()) return out;
  const Document calculated = gDoc;
  const int knownBefore = knownValues();
  {
    const QuietNotifications quiet(true);
    ErrorLog log = gErrorLog;
    for (Candidate& c : out) tryCandidate(c, calculated, knownBefore);
    gErrorLog = log;
    clearConflicts();
  }
  gDoc = calculated;
  return out;
}

const char* candidateCode(const Candidate& c) {
  if (!c.process) return kCode[c.var];
  if (c.var == kEff) return gDoc.processes[c.index].type == kPolytropic ? "n" : "Effic";
  return variableCode(true, c.var);
}

// One line per state and per process with free values: those that determine
// the most; when none determines anything by itself, each needs one more.
void explainCandidates(const std::vector<Candidate>& all, std::vector<std::string>& out) {
  auto lineFor = [&](bool process, int index) {
    int best = -1;
    for (const Candidate& c : all)
      if (c.process == process && c.index == index && c.free) best = std::max(best, c.gain);
    if (best < 0) return;
    std::vector<std::string> codes;
    for (const Candidate& c : all)
      if (c.process == process && c.index == index && c.free && c.gain == best) codes.push_back(candidateCode(c));
    const std::string name = process ? processName(index) : stateName(index);
    const std::string choice = codes.size() == 1 ? codes[0] : "one of " + list(codes);
    out.push_back(name + ": give " + choice + (best > 0 ? "" : ", then one more"));
  };
  for (int s = 0; s < gDoc.stateCount; ++s) lineFor(false, s);
  for (int p = 0; p < gDoc.processCount; ++p) lineFor(true, p);
}

void explainCompositions(std::vector<std::string>& out) {
  for (int s = 0; s < gDoc.stateCount; ++s)
    if (!compositionKnown(s))
      out.push_back(stateName(s) + ": its composition is unknown: connect it to a source or give its species");
}

// ===========================================================================
// 3. The flow network and the Mixer branches
// ===========================================================================
// States joined by processes that carry one flow (every type but a Mixer,
// whose exit gathers several) form a run; a run whose processes all lack the
// flow rate needs one.
void explainFlows(std::vector<std::string>& out) {
  // A union-find forest over the state indices: each state starts as its own root, and joined
  // states end up sharing one.
  int parent[kMaxStates];
  for (int s = 0; s < kMaxStates; ++s) parent[s] = s;
  auto find = [&](int s) {
    // The walk to the root is limited to kMaxStates steps, the longest chain the array could hold.
    for (int n = 0; n < kMaxStates && parent[s] != s; ++n) s = parent[s];
    return s;
  };
  for (int p = 0; p < gDoc.processCount; ++p) {
    const ProcessRecord& pr = gDoc.processes[p];
    if (pr.type == kMixer || pr.inlet < 0 || pr.exit < 0 || pr.inlet >= gDoc.stateCount || pr.exit >= gDoc.stateCount)
      continue;
    // Hangs the root of the exit's run under the root of the inlet's. With processes 0 to 1 and 1
    // to 2, parent[1] and then parent[2] become 0, so all three states answer to root 0.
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
      // Mixers do not count as members even when their inlet lies in the run, so a flow known at a
      // mixer does not silence the sentence.
      if (qr.inlet < 0 || qr.inlet >= gDoc.stateCount || find(qr.inlet) != root || qr.type == kMixer) continue;
      members.push_back(q);
      anyKnown = anyKnown || processKnown(q, kMO);
    }
    // Skipped before the run is marked as reported; otherwise a mixer met first would hide the run
    // from its own processes later in the list.
    if (pr.type == kMixer) continue;
    reported[root] = true;
    if (anyKnown || members.empty()) continue;
    // The run is named by its lowest and highest state index, so the three states joined above
    // read "states 0–2".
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

// A Mixer branch carries its own flow: name the one that is missing.
void explainMixerBranches(std::vector<std::string>& out) {
  for (int p = 0; p < gDoc.processCount; ++p) {
    const ProcessRecord& pr = gDoc.processes[p];
    if (pr.type != kMixer || processKnown(p, kMO)) continue;
    out.push_back(processName(p) + ": give MO (or MA or VR), the flow of this branch into state " +
                  std::to_string(pr.exit));
  }
}

// ===========================================================================
// 4. Values given beyond what fixes a state, contradictions
// ===========================================================================
void explainOverSpecified(const std::vector<std::string>& messages, std::vector<std::string>& out) {
  for (int k = 0; k < conflictCount(); ++k)
    out.push_back(std::string(conflictAt(k)->text) + " Clear one of the values it names.");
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
    if (std::sscanf(m.c_str(), msg::kSpeciesOverSpecified, &s) == 1)
      out.push_back(stateName(s) + ": its species are over-specified (the given fractions leave nothing for the "
                                   "unknown ones, or add up to more than 1): clear one of them");
    else if (std::sscanf(m.c_str(), msg::kSpeciesUnderSpecified, &s) == 1)
      out.push_back(stateName(s) + ": its species are under-specified (more than one fraction unknown): give all but one");
  }
}

}  // namespace

std::vector<std::string> explainDocument(const std::vector<std::string>& messages) {
  std::vector<std::string> out;
  explainOverSpecified(messages, out);
  if (conflictCount() > 0) return out;  // mend the contradiction first: advice on top of it would be wrong
  explainCompositions(out);
  explainCandidates(tryCandidates(), out);
  explainFlows(out);
  explainMixerBranches(out);
  return out;
}

std::vector<std::string> overSpecified(const std::vector<std::string>& messages) {
  std::vector<std::string> out;
  explainOverSpecified(messages, out);
  return out;
}
