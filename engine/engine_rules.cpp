// The rules a diagram obeys (engine_rules.h): tools per analysis, the
// connections of a new process, the presets of each process type, and which
// values may be given in what range.
#include "engine/engine_rules.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "calc/calc.h"
#include "notify/notify.h"
#include "document/document.h"
#include "document/numbers.h"
#include "thermo/thermo.h"

namespace {

// One buffer for all refusals: each note replaces the last, and a text beyond 199 characters is
// cut.
char gLastRefusal[200];

void preset(ProcessRecord& p, int var) {
  // The value is 0 together with the status, and both matter: a preset cannot be given by the
  // user, and the check before a calculation passes over a process preset of exactly 0.
  p.var[var] = 0.0f;
  p.varStatus[var] = kPreset;
}

std::string subjectName(bool process, int index) {
  return std::string(process ? "Process " : "State ") + std::to_string(index);
}

}  // namespace

// ===========================================================================
// Tools and connections
// ===========================================================================
const Refusal* toolRefusal(int type, int flowType) {
  // A null result means allowed. With the analysis still undecided no tool is refused here.
  if (flowType == kUSUF && (type == kCompressor || type == kTurbine || type == kRayleigh)) return &kToolNotForUsuf;
  return nullptr;
}

const Refusal* sourceRefusal(int kind, int flowType) {
  const bool finite = kind == kFiniteSource;
  if ((finite && flowType == kSSSF) || (!finite && flowType == kUSUF)) return &kFlowTypeMix;
  return nullptr;
}

// Searches downstream from the exit of p, from state to state along the processes, and answers 1
// when it comes back to p itself. With process 0 from state 0 to 1 and process 1 from 1 to 0,
// asking for 1 starts at state 0, reaches state 1 through process 0 and there finds process 1.
int closesMixerLoop(int p) {
  if (p < 0 || p >= gDoc.processCount) return 0;
  int start = gDoc.processes[p].exit;
  if (start < 0 || start >= gDoc.stateCount) return 0;
  bool seen[kMaxStates] = {};
  int pending[kMaxStates];
  int count = 0;
  pending[count++] = start;
  seen[start] = true;
  while (count > 0) {  // each state enters at most once
    int state = pending[--count];
    for (int i = 0; i < gDoc.processCount; ++i) {
      const ProcessRecord& r = gDoc.processes[i];
      if (r.inlet != state) continue;
      if (i == p) return 1;
      if (r.exit >= 0 && r.exit < gDoc.stateCount && !seen[r.exit]) {
        // Marked when pushed, not when popped: a state reached by two processes is then pushed
        // once, and pending cannot outgrow its kMaxStates places.
        seen[r.exit] = true;
        pending[count++] = r.exit;
      }
    }
  }
  return 0;
}

int exitsAreMixers() {
  const int count = std::min<int>(gDoc.processCount, kMaxProcesses);
  for (int i = 0; i < count; ++i) {
    const int exit = gDoc.processes[i].exit;
    // A process without an exit is reported and passed over, so two of them do not count as
    // sharing one.
    if (exit < 0) {
      diagnostic("ERR 539");
      continue;
    }
    // Each pair is met from both sides, so both processes must be mixers. If a compressor and a
    // mixer end in one state, the compressor's turn passes and the mixer's turn finds the
    // compressor.
    for (int j = 0; j < count; ++j)
      if (j != i && gDoc.processes[j].exit == exit && gDoc.processes[j].type != kMixer) return 0;
  }
  return 1;
}

int noSourceAsExit() {
  const int count = std::min<int>(gDoc.processCount, kMaxProcesses);
  for (int i = 0; i < count; ++i) {
    const int exit = gDoc.processes[i].exit;
    // Skipped before the state table is indexed.
    if (exit < 0 || exit >= kMaxStates) continue;
    const int kind = gDoc.states[exit].kind;
    if (kind == kInfiniteSource || kind == kFiniteSource) return 0;
  }
  return 1;
}

// Expects p to be in the tables and counted already. The first two tests look at the whole
// diagram, not at p alone. A later failure replaces an earlier one, so a closed loop is named
// before a source used as exit, and that before a shared exit.
const Refusal* connectionRefusal(int p) {
  const Refusal* failure = nullptr;
  if (!exitsAreMixers()) failure = &kSharedExit;
  if (!noSourceAsExit()) failure = &kSourceAsSink;
  if (p >= 0 && p < gDoc.processCount && gDoc.processes[p].type == kMixer && closesMixerLoop(p)) failure = &kClosedLoop;
  return failure;
}

void applyProcessPresets(int p) {
  ProcessRecord& r = gDoc.processes[p];
  switch (r.type) {
    case kCompressor:
    case kTurbine:
    case kIsentropic:
      preset(r, kQ);
      break;
    case kRayleigh:
      preset(r, kW);
      break;
    case kNozzle:
    case kDiffuser:
      preset(r, kW);
      preset(r, kQ);
      break;
    case kIsochoric:
      // The work of a constant-volume process is preset only in the USUF analysis; otherwise it
      // stays open.
      if (gDoc.flowType == kUSUF) preset(r, kW);
      break;
    case kMixer:
      preset(r, kW);
      preset(r, kTW);
      preset(r, kQ);
      break;
    case kReactor:
      preset(r, kW);
      preset(r, kTW);
      preset(r, kQ);
      copyComposition(r.exit, r.inlet);
      // The mixture is set up after the composition is in place, the same order as in addSource
      // and setComposition.
      setUpMixture(r.exit);
      break;
    default:
      break;
  }
}

// Takes long long so that a position is judged before it is narrowed to the int16_t of the
// records. Both limits belong to the range, and when x and y both lie outside, the reason names x.
bool positionAccepted(long long x, long long y, std::string* why) {
  for (const auto& [value, name] : {std::pair{x, "x"}, std::pair{y, "y"}}) {
    if (value >= -kPositionLimit && value <= kPositionLimit) continue;
    if (why)
      *why = std::string("position ") + name + " " + std::to_string(value) + " lies outside the diagram (-" +
             std::to_string(kPositionLimit) + ".." + std::to_string(kPositionLimit) + ")";
    return false;
  }
  return true;
}

void applyNewProcessDefaults(int p) {
  ProcessRecord& r = gDoc.processes[p];
  // The sink temperature starts as a given value, not a preset one, so the user can change it and
  // the check before a calculation covers it.
  r.var[kTS] = kSinkTemperature;
  r.varStatus[kTS] = kUser;
  r.varStatus[kMO] = kUnknown;
}

// ===========================================================================
// Values
// ===========================================================================
bool stateValueGivable(int state, int var, std::string* why) {
  const auto name = [&] { return subjectName(false, state) + " " + variableWords(false, var); };  // only when refusing
  const StateRecord& s = gDoc.states[state];
  if (!stateVarTyped(s.kind, var)) {
    if (why)
      *why = var == kS ? name() + ": the entropy of a Rayleigh exit is always calculated"
                       : name() + " is always calculated; the data window does not take it";
    return false;
  }
  if (s.varStatus[var] == kPreset) {
    if (why) *why = name() + " is preset by the process type";
    return false;
  }
  return true;
}

bool processValueGivable(int process, int var, std::string* why) {
  const auto name = [&] { return subjectName(true, process) + " " + variableWords(true, var); };  // only when refusing
  const ProcessRecord& p = gDoc.processes[process];
  if (!processVarShown(p.type, var, gDoc.flowType)) {
    if (why) *why = name() + " does not belong to a " + processTypeName(p.type) + " here";
    return false;
  }
  if (p.varStatus[var] == kPreset) {
    if (why) *why = name() + " is preset by the process type";
    return false;
  }
  const bool flow = var == kMO || var == kMA || var == kVR;
  // The flow rates are exempt because setProcessValue couples them once one is stored. For the
  // others, only an answer of exactly 1 lets the value in.
  if (!flow && isProcessVarSpecifiable(process, var) != 1) {
    if (why) *why = name() + " cannot be given together with the values already given (the data window refuses it)";
    return false;
  }
  return true;
}

// Finds the broken rule first and builds the message only if there is one and the caller wants it;
// why is left alone when the value passes.
bool valueInRange(bool process, int index, int var, double si, std::string* why) {
  const char* rule = nullptr;
  // The finite test is needed beside the limit, since a NaN compares false with every number and
  // would pass it.
  if (!std::isfinite(si) || std::fabs(si) > kLargestGiven) {
    rule = "is out of range";
  } else {
    bool positive = false, nonNegative = false;
    if (!process) {
      // These must be above 0, so 0 itself is refused, while a velocity of 0 passes. State
      // variables in neither list may have either sign.
      positive = var == kP || var == kT || var == kSV || var == kS;
      nonNegative = var == kVe;
    } else {
      positive = var == kTS || var == kTW || var == kMO || var == kMA || var == kVR;
    }
    if (positive && !(si > 0.0)) rule = "is not positive";
    if (nonNegative && si < 0.0) rule = "is negative";
    // a machine's or a nozzle's efficiency is a fraction: 0 divides, above 1 breaks the second law
    if (process && var == kEff && index >= 0 && index < gDoc.processCount) {
      const int type = gDoc.processes[index].type;
      // For the other process types the efficiency is held only by the general size limit above.
      const bool fraction = type == kCompressor || type == kTurbine || type == kNozzle || type == kDiffuser;
      if (fraction && !(si > 0.0 && si <= 1.0)) rule = "is not above 0 and at most 1";
    }
  }
  if (!rule) return true;
  if (why) {
    char number[40];
    // writeNumber does not terminate its text, so the zero goes where it ends, and the buffer's
    // last byte is withheld for it. Three digits after the point turn -100000 into -1.000e+05.
    if (std::isfinite(si))  // '.' whatever the host's locale
      *writeNumber(number, number + sizeof number - 1, si, std::chars_format::scientific, 3) = '\0';
    else
      std::snprintf(number, sizeof number, "%s", std::isnan(si) ? "NaN" : (si > 0 ? "inf" : "-inf"));
    // An empty unit adds no space, so a value without a unit leaves no double gap in the message.
    const char* unit = siUnit(process, var);
    *why = subjectName(process, index) + ": " + variableWords(process, var) + " " + number + (unit[0] ? " " : "") +
           unit + " " + rule + ".";
  }
  return false;
}

// The pointer leads into the shared buffer, so a caller that wants to keep the text copies it
// before the next call that notes or clears a reason.
const char* lastRefusal() { return gLastRefusal; }

// A null text empties the reason, just as an empty one does.
void noteRefusal(const char* text) { std::snprintf(gLastRefusal, sizeof gLastRefusal, "%s", text ? text : ""); }
