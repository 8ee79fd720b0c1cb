// Building a document in code: sources, processes, text labels, values and
// compositions, under the same rules as the diagram editor.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "engine/engine_rules.h"

namespace {

bool validState(int s) { return s >= 0 && s < gDoc.stateCount; }
bool validProcess(int p) { return p >= 0 && p < gDoc.processCount; }
// Checked before the status in both setters, so a NaN or an infinity is kept out of the document
// even as a calculated or preset value.
bool storable(float v) { return std::isfinite(v); }
bool isStatus(int16_t s) { return s == kUnknown || s == kUser || s == kCalculated || s == kPreset; }
bool isFlowVar(int var) { return var == kMO || var == kMA || var == kVR; }

// -1, with the reason kept for lastRefusal.
int refused(const char* why) {
  // The -1 lets a function that answers with an index return this call directly; the value setters
  // call it for the note alone and return 0 themselves.
  noteRefusal(why);
  return -1;
}

// A value given by the user: the same rules as the data window's.
bool userValueAccepted(bool process, int index, int var, float value) {
  std::string why;
  // Whether the value may be given at all is asked first; the range test runs only after a yes, so
  // why holds the reason of the first test that failed.
  const bool given = process ? processValueGivable(index, var, &why) : stateValueGivable(index, var, &why);
  if (!given || !valueInRange(process, index, var, value, &why)) {
    noteRefusal(why.c_str());
    return false;
  }
  return true;
}

// A position the document can hold; false with the reason kept.
bool placeAccepted(int x, int y) {
  std::string why;
  if (positionAccepted(x, y, &why)) return true;
  noteRefusal(why.c_str());
  return false;
}

bool isProcessTool(int type) {
  // The range test leans on the numeric order of the type constants; a process type numbered
  // outside kCompressor..kIrreversible has to be named here, as the nozzle and the diffuser are.
  return (type >= kCompressor && type <= kIrreversible) || type == kNozzle || type == kDiffuser;
}

}  // namespace

int appendState(int kind, int x, int y) {
  // A full table returns before any reason is noted, so the callers note kTooManyStates
  // themselves.
  if (gDoc.stateCount >= kMaxStates || !placeAccepted(x, y)) return -1;
  const int i = gDoc.stateCount;
  resetState(i);
  StateRecord& s = gDoc.states[i];
  s.x = static_cast<int16_t>(x);
  s.y = static_cast<int16_t>(y);
  s.kind = static_cast<int16_t>(kind);
  worldFromScreen(s.x, s.y, gDoc.stateWorld[i].x, gDoc.stateWorld[i].y);
  ++gDoc.stateCount;
  return i;
}

int addSource(int kind, int x, int y) {
  // Empties the reason of an earlier call, so that lastRefusal speaks of this one.
  noteRefusal("");
  if (!placeAccepted(x, y)) return -1;
  if (kind != kInfiniteSource && kind != kFiniteSource) return refused("not a source kind");
  const int16_t flowType = kind == kFiniteSource ? kUSUF : kSSSF;
  // While the analysis is undecided either kind is taken, and that source then fixes it below; in
  // a kSSSF diagram a kFiniteSource is refused.
  if (gDoc.flowType != kUndecided)
    if (const Refusal* r = sourceRefusal(kind, gDoc.flowType)) return refused(r->text);
  const int i = appendState(kind, x, y);
  // The position has already passed, so -1 can only mean a full state table.
  if (i < 0) return refused(kTooManyStates.text);
  // Set only once the state exists, so a refused source leaves the analysis as it was.
  gDoc.flowType = flowType;
  selectLabelTables();
  StateRecord& s = gDoc.states[i];
  s.specieCount = 1;
  s.composition[0] = {0, 1.0f, kUser};
  setUpMixture(i);
  return i;
}

// Checks the arguments, enters the process in the tables, and only then asks connectionRefusal,
// which reads the whole diagram from gDoc; a refusal there is rolled back. On success the presets
// come last.
int addProcess(int type, int inlet, int exit, int x, int y) {
  noteRefusal("");
  if (!placeAccepted(x, y)) return -1;
  if (!isProcessTool(type)) return refused("not a process type");
  if (!validState(inlet)) return refused("the inlet is not a state of the diagram");
  if (const Refusal* r = toolRefusal(type, gDoc.flowType)) return refused(r->text);
  if (gDoc.processCount >= kMaxProcesses) return refused(kTooManyProcesses.text);
  if (exit >= 0 && !validState(exit)) return refused("the exit is not a state of the diagram");
  // The inlet is known to be valid here, so a negative exit (a new state) never equals it.
  if (exit == inlet) return refused(kSameState.text);
  const bool newExit = exit < 0;
  if (newExit) {
    // The new exit lies 50 pixels to the right, held at the limit: x = 100 gives 150, and x =
    // kPositionLimit - 20 gives kPositionLimit. The position therefore passes, and -1 below means
    // a full table.
    exit = appendState(type, std::min(x + 50, kPositionLimit), y);
    if (exit < 0) return refused(kTooManyStates.text);
  }
  // Remembered for the rollback, because a free state takes the process type as its kind on the
  // next line.
  const int16_t exitKind = gDoc.states[exit].kind;
  if (exitKind == kFreeState) gDoc.states[exit].kind = static_cast<int16_t>(type);
  const int p = gDoc.processCount;
  resetProcess(p);
  ProcessRecord& r = gDoc.processes[p];
  r.type = static_cast<int16_t>(type);
  r.inlet = static_cast<int16_t>(inlet);
  r.exit = static_cast<int16_t>(exit);
  r.x = static_cast<int16_t>(x);
  r.y = static_cast<int16_t>(y);
  worldFromScreen(r.x, r.y, gDoc.processWorld[p].x, gDoc.processWorld[p].y);
  applyNewProcessDefaults(p);
  // Raised before the connection test, whose loops run to processCount and would otherwise miss
  // the new process.
  ++gDoc.processCount;
  if (const Refusal* refusal = connectionRefusal(p)) {
    // the diagram goes back to what it was
    --gDoc.processCount;
    resetProcess(p);
    if (newExit) {
      // The new exit was the last state appended, so lowering the count removes exactly that one.
      --gDoc.stateCount;
      resetState(exit);
    } else {
      gDoc.states[exit].kind = exitKind;
    }
    return refused(refusal->text);
  }
  // Left until the connection is accepted: a reactor's presets also change the composition of its
  // exit, and the rollback above restores only the kind of an existing state.
  applyProcessPresets(p);
  return p;
}

int addText(const char* text, int x, int y) {
  noteRefusal("");
  if (!placeAccepted(x, y)) return -1;
  if (!text || gDoc.textCount >= kMaxTexts) return -1;
  // Zero-filled, and strncpy writes at most kTextBufferSize - 1 bytes, so the text stays
  // terminated and a longer one is cut. The document's text record holds the buffer from here on.
  char* buffer = static_cast<char*>(std::calloc(kTextBufferSize, 1));
  if (!buffer) return -1;
  std::strncpy(buffer, text, kTextBufferSize - 1);
  const int t = gDoc.textCount;
  gDoc.texts[t].text = buffer;
  gDoc.texts[t].x = static_cast<int16_t>(x);
  gDoc.texts[t].y = static_cast<int16_t>(y);
  worldFromScreen(gDoc.texts[t].x, gDoc.texts[t].y, gDoc.textWorld[t].x, gDoc.textWorld[t].y);
  ++gDoc.textCount;
  return t;
}

int findSpecie(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < gDoc.specieCount && i < kMaxSpecies; ++i)
    if (std::strncmp(gDoc.species[i].name, name, sizeof gDoc.species[i].name) == 0) return i;
  return -1;
}

// Every entry is checked before the first write, so a refusal leaves the old composition whole.
// That a fraction is at most 1 is checked when a calculation starts.
int setComposition(int state, const int* species, const float* fractions, int count) {
  if (!validState(state) || !species || !fractions || count < 1 || count > kMaxSpecies) return 0;
  for (int k = 0; k < count; ++k) {
    if (species[k] < 0 || species[k] >= gDoc.specieCount || !storable(fractions[k]) || fractions[k] < 0.0f) return 0;
    // Each specie may appear once: for species 0, 2, 0 the third entry meets the first and the
    // call is refused.
    for (int j = 0; j < k; ++j)
      if (species[j] == species[k]) return 0;
  }
  StateRecord& s = gDoc.states[state];
  // Clears the whole table first, so that a shorter composition keeps no entries of a longer one.
  for (int k = 0; k < kMaxSpecies; ++k) s.composition[k] = {-1, 0.0f, kUnknown};
  for (int k = 0; k < count; ++k)
    s.composition[k] = {static_cast<int16_t>(species[k]), fractions[k], kUser};
  s.specieCount = static_cast<int16_t>(count);
  setUpMixture(state);
  return 1;
}

int setStateValue(int state, int var, float value, int16_t status) {
  noteRefusal("");
  if (!validState(state) || var < 0 || var >= kStateVars || !isStatus(status)) {
    refused("no such state value");
    return 0;
  }
  if (!storable(value)) {
    refused("the value is not a finite number");
    return 0;
  }
  // Only a value given by the user has to pass the data window's rules; the other statuses are
  // stored as they come, which also lets clearValue reset a preset.
  if (status == kUser && !userValueAccepted(false, state, var, value)) return 0;
  // An unknown value is stored as 0, so no old number stays behind its status.
  gDoc.states[state].var[var] = status == kUnknown ? 0.0f : value;
  gDoc.states[state].varStatus[var] = status;
  return 1;
}

int setProcessValue(int process, int var, float value, int16_t status) {
  noteRefusal("");
  if (!validProcess(process) || var < 0 || var >= kProcessVars || !isStatus(status))
    {
    refused("no such process value");
    return 0;
  }
  if (!storable(value)) {
    refused("the value is not a finite number");
    return 0;
  }
  if (status == kUser && !userValueAccepted(true, process, var, value)) return 0;
  gDoc.processes[process].var[var] = status == kUnknown ? 0.0f : value;
  gDoc.processes[process].varStatus[var] = status;
  // Runs after value and status are stored, and also when a flow rate is cleared.
  if (isFlowVar(var)) coupleFlowRates(process, var);
  return 1;
}

int clearValue(int kind, int index, int var) {
  // Clearing goes through the setters, so their index checks and the coupling of the flow rates
  // apply here too.
  if (kind == 1) return setStateValue(index, var, 0.0f, kUnknown);
  if (kind == 0) return setProcessValue(index, var, 0.0f, kUnknown);
  return 0;
}

int loadDocument(const char* path) {
  if (documentFileProblem(path)) return 0;
  return readDocument(path);
}
