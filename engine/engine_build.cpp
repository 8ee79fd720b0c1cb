// Building a document in code: sources, processes, text labels, values and
// compositions, under the same rules as the diagram editor.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"

namespace {

// Fills gDoc, the shared document that these functions read and write, one record at a time. A
// process needs an existing inlet state and its presets look at the flow type, which addSource
// settles, so sources normally come first. addProcess then creates or claims the exit state,
// stores both state indices in the process record and has the presets filled in. Values and
// compositions are set afterwards by index. A refused request to build or set something is turned
// down before the tables change, so a caller may carry on after -1 or 0.
bool validState(int s) { return s >= 0 && s < gDoc.stateCount; }
bool validProcess(int p) { return p >= 0 && p < gDoc.processCount; }
bool storable(float v) { return std::isfinite(v); }
bool isStatus(int16_t s) { return s == kUnknown || s == kUser || s == kCalculated || s == kPreset; }
bool isFlowVar(int var) { return var == kMO || var == kMA || var == kVR; }

// The range test leans on the numeric order of the type constants, so a type inserted between
// kCompressor and kIrreversible becomes buildable.
bool isProcessTool(int type) {
  return (type >= kCompressor && type <= kIrreversible) || type == kNozzle || type == kDiffuser;
}

void preset(ProcessRecord& p, int var) {
  p.var[var] = 0.0f;
  p.varStatus[var] = kPreset;
}

// Only a Mixer's exit may be shared, and no process ends at a source.
bool exitAccepts(int exit, int type) {
  // A state's kind holds the type of the process that ends there, so a Compressor's exit refuses a
  // second process, while a Mixer's exit takes another Mixer.
  const int kind = gDoc.states[exit].kind;
  if (kind == kInfiniteSource || kind == kFiniteSource) return false;
  if (kind == kFreeState) return true;
  return kind == kMixer && type == kMixer;
}

}  // namespace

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
      // Work is preset only for USUF, so the flow type must be settled before the process is
      // added.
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
      // The exit starts from the inlet's composition, so calling this again for a Reactor replaces
      // a composition set there in between; setUpMixture follows, as after each composition change
      // here.
      copyComposition(r.exit, r.inlet);
      setUpMixture(r.exit);
      break;
    default:
      break;
  }
}

int appendState(int kind, int x, int y) {
  if (gDoc.stateCount >= kMaxStates) return -1;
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
  if (kind != kInfiniteSource && kind != kFiniteSource) return -1;
  const int16_t flowType = kind == kFiniteSource ? kUSUF : kSSSF;
  if (gDoc.flowType != kUndecided && gDoc.flowType != flowType) return -1;
  const int i = appendState(kind, x, y);
  if (i < 0) return -1;
  // Set only after the state was added, so a full table leaves an undecided flow type undecided.
  gDoc.flowType = flowType;
  selectLabelTables();
  StateRecord& s = gDoc.states[i];
  s.specieCount = 1;
  s.composition[0] = {0, 1.0f, kUser};
  setUpMixture(i);
  return i;
}

int addProcess(int type, int inlet, int exit, int x, int y) {
  // The process table is tested before appendState runs, otherwise a full one would leave behind
  // an exit state that no process uses.
  if (!isProcessTool(type) || !validState(inlet) || gDoc.processCount >= kMaxProcesses) return -1;
  if (exit >= 0 && (!validState(exit) || exit == inlet || !exitAccepts(exit, type))) return -1;
  if (exit < 0) {
    // The new exit lies 50 pixels to the right, so a process at x 160 gets its exit at 210.
    exit = appendState(type, x + 50, y);
    if (exit < 0) return -1;
  } else if (gDoc.states[exit].kind == kFreeState) {
    gDoc.states[exit].kind = static_cast<int16_t>(type);
  }
  const int p = gDoc.processCount;
  resetProcess(p);
  ProcessRecord& r = gDoc.processes[p];
  r.type = static_cast<int16_t>(type);
  r.inlet = static_cast<int16_t>(inlet);
  r.exit = static_cast<int16_t>(exit);
  r.x = static_cast<int16_t>(x);
  r.y = static_cast<int16_t>(y);
  worldFromScreen(r.x, r.y, gDoc.processWorld[p].x, gDoc.processWorld[p].y);
  ++gDoc.processCount;
  applyProcessPresets(p);
  return p;
}

int addText(const char* text, int x, int y) {
  if (!text || gDoc.textCount >= kMaxTexts) return -1;
  char* buffer = static_cast<char*>(std::calloc(kTextBufferSize, 1));
  if (!buffer) return -1;
  // One byte less than the zeroed buffer is copied, so a longer text is cut but still ends in a
  // NUL.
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

int setComposition(int state, const int* species, const float* fractions, int count) {
  if (!validState(state) || !species || !fractions || count < 1 || count > kMaxSpecies) return 0;
  for (int k = 0; k < count; ++k) {
    if (species[k] < 0 || species[k] >= gDoc.specieCount || !storable(fractions[k]) || fractions[k] < 0.0f) return 0;
    for (int j = 0; j < k; ++j)
      if (species[j] == species[k]) return 0;
  }
  StateRecord& s = gDoc.states[state];
  // Every slot is emptied first, so going from three species to two leaves nothing of the third.
  for (int k = 0; k < kMaxSpecies; ++k) s.composition[k] = {-1, 0.0f, kUnknown};
  for (int k = 0; k < count; ++k)
    s.composition[k] = {static_cast<int16_t>(species[k]), fractions[k], kUser};
  s.specieCount = static_cast<int16_t>(count);
  setUpMixture(state);
  return 1;
}

int setStateValue(int state, int var, float value, int16_t status) {
  if (!validState(state) || var < 0 || var >= kStateVars || !storable(value) || !isStatus(status)) return 0;
  gDoc.states[state].var[var] = status == kUnknown ? 0.0f : value;
  gDoc.states[state].varStatus[var] = status;
  return 1;
}

int setProcessValue(int process, int var, float value, int16_t status) {
  if (!validProcess(process) || var < 0 || var >= kProcessVars || !storable(value) || !isStatus(status)) return 0;
  gDoc.processes[process].var[var] = status == kUnknown ? 0.0f : value;
  gDoc.processes[process].varStatus[var] = status;
  // Also reached through clearValue, so clearing one flow rate runs the coupling too.
  if (isFlowVar(var)) coupleFlowRates(process, var);
  return 1;
}

int clearValue(int kind, int index, int var) {
  if (kind == 1) return setStateValue(index, var, 0.0f, kUnknown);
  if (kind == 0) return setProcessValue(index, var, 0.0f, kUnknown);
  return 0;
}

int loadDocument(const char* path) {
  if (documentFileProblem(path)) return 0;
  return readDocument(path);
}
