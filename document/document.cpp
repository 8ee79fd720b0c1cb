// The document model: clearing, resetting, deletion cascades, unit and label
// tables, coordinates.
#include <cctype>

#include "document/document.h"

#include <cstdlib>
#include <cstring>

// Keeps the one diagram in gDoc and serves its edits, its names and units, and its mapping to the
// screen. Live records fill the front of fixed arrays up to a count, so a deletion closes the gap
// by shifting later records together with their world points, and deleting a state also renumbers
// the process ends that refer to later states. Hooks called around these edits let a user
// interface follow them. Label lookups go through a table choice that follows gDoc.flowType only
// when selectLabelTables runs. World points are the master positions; recomputeScreenPositions
// derives the icons' x and y from them.
Document gDoc;
int16_t screenWidth = 640;
int16_t screenHeight = 480;
DocumentHooks gDocumentHooks = {};

// Indexed directly by ProcessType, so the order must match the enum: 13 is "Text", 15 is "Nozzle".
// A list shorter than kProcessTypeCount would still compile and leave null pointers at its end for
// processTypeName to return.
const char* const kProcessTypeNames[kProcessTypeCount] = {
    "Infinite Source", "Finite Source", "Compressor", "Turbine", "Reactor", "Mixer",
    "Rayleigh", "Isobaric", "Isothermal", "Isentropic", "Isochoric", "Polytropic",
    "Irreversible", "Text", "SHOW/MODIFY", "Nozzle", "Diffuser"};

const char* processTypeName(int type) {
  if (type < 0 || type >= kProcessTypeCount) return "";
  return kProcessTypeNames[type];
}

bool hasEfficiencySlot(int type) {
  return type == kCompressor || type == kTurbine || type == kNozzle || type == kDiffuser || type == kPolytropic;
}

namespace {

struct VariableName {
  int var;
  const char* code;
  const char* words;
  const char* unit;
};
// Rows are found by position, not by their var member, so they must stay in StateVar order; the
// process table below depends on ProcessVar in the same way.
constexpr VariableName kStateVariables[kStateVars] = {
    {kP, "P", "pressure", "Pa"},          {kT, "T", "temperature", "K"},
    {kSV, "SV", "specific volume", "m3/kg"}, {kH, "H", "enthalpy", "J/kg"},
    {kU, "U", "internal energy", "J/kg"}, {kS, "S", "entropy", "J/kg/K"},
    {kZ, "Z", "availability", "J/kg"},    {kVe, "Ve", "velocity", "m/s"},
    {kVo, "Vo", "volume flow", "m3/s"},   {kA, "A", "area", "m2"}};
constexpr VariableName kProcessVariables[kProcessVars] = {
    {kW, "W", "work", "J/kg"},           {kTW, "TW", "motive work", "J/kg"},
    {kQ, "Q", "heat", "J/kg"},           {kTS, "TS", "sink or source temperature", "K"},
    {kEff, "Eff", "efficiency", ""},      {kMO, "MO", "mole flow", "kg-mole/s"},
    {kMA, "MA", "mass flow", "kg/s"},     {kVR, "VR", "standard volume flow", "m3/s"}};
struct Alias {
  const char* text;
  int var;
};
constexpr Alias kProcessAliases[] = {{"Effic", kEff}, {"n", kEff}, {"efficiency", kEff}};

// Compares whole words without regard to case. The cast matters because tolower is undefined for a
// negative char other than EOF.
bool sameText(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  // Both must end together, or a prefix would match: "S" against "SV" leaves the loop with 'V'
  // still unread in b and is rejected.
  return *a == '\0' && *b == '\0';
}

// Gives nullptr for an index outside the chosen table, which the text lookups below turn into "".
// findVariable dereferences the result unchecked because its loop stays within the count.
const VariableName* variableEntry(bool process, int var) {
  if (var < 0 || var >= (process ? kProcessVars : kStateVars)) return nullptr;
  return process ? &kProcessVariables[var] : &kStateVariables[var];
}

}  // namespace

// Codes are tried before aliases, and aliases apply to processes alone: "effic" gives 4 (kEff)
// when process is true and -1 when it is false.
int findVariable(bool process, const char* text) {
  if (!text) return -1;
  const int count = process ? kProcessVars : kStateVars;
  for (int v = 0; v < count; ++v)
    if (sameText(text, variableEntry(process, v)->code)) return v;
  if (process)
    for (const Alias& a : kProcessAliases)
      if (sameText(text, a.text)) return a.var;
  return -1;
}

const char* variableCode(bool process, int var) {
  const VariableName* e = variableEntry(process, var);
  return e ? e->code : "";
}

const char* variableWords(bool process, int var) {
  const VariableName* e = variableEntry(process, var);
  return e ? e->words : "";
}

const char* siUnit(bool process, int var) {
  const VariableName* e = variableEntry(process, var);
  return e ? e->unit : "";
}

bool stateVarTyped(int kind, int var) {
  if (var == kZ || var == kVo || var == kA) return false;
  return !(var == kS && kind == kRayleigh);
}

// The special cases must come before the closing range test, which would otherwise accept them for
// every type. A Compressor under SSSF shows Eff and TS but not TW; a Polytropic process shows Eff
// but not TS.
bool processVarShown(int type, int var, int flowType) {
  if (var == kEff) return hasEfficiencySlot(type);
  // Relies on the enum numbering: 7 to 11 run from Isobaric to Polytropic, while Rayleigh (6) and
  // Irreversible (12) lie outside and keep TS.
  if (var == kTS) return !(type >= kIsobaric && type <= kPolytropic);  // a path process has no sink temperature
  if (var == kTW) return flowType == kUSUF;
  return var >= 0 && var < kProcessVars;
}

// ---------------------------------------------------------------------------
// Label and unit tables
// ---------------------------------------------------------------------------
namespace {

constexpr const char* kStateLabelsSSSF[kStateVars] = {
    "Pressure", "Temp", "Volume", "Enthalpy", "IntEnerg", "Entropy", "Avail", "Velocity", "VolRate", "Area"};
constexpr const char* kStateLabelsUSUF[kStateVars] = {
    "Pressure", "Temp", "Volume", "Enthalpy", "IntEnerg", "Entropy", "Avail", "Velocity", "Volume", "Area"};

// The state unit tables have eleven entries, one more than there are state variables. Index 10 is
// the unit of molar mass, which has no StateVar and is reached through unitsLabel alone.
constexpr const char* kStateUnitsEnglishSSSF[11] = {
    "[PSIA]", "[Rankine]", "[ft3/lbm]", "[BTU/lbm]", "[BTU/lbm]", "[BTU/lbm/R]",
    "[BTU/lbm]", "[ft/s]", "[ft3/s]", "[ft2]", "[lbm/lbm-mole]"};
constexpr const char* kStateUnitsEnglishUSUF[11] = {
    "[PSIA]", "[Rankine]", "[ft3/lbm]", "[BTU/lbm]", "[BTU/lbm]", "[BTU/lbm/R]",
    "[BTU/lbm]", "[ft/s]", "[ft3]", "[ft2]", "[lbm/lbm-mole]"};
constexpr const char* kStateUnitsSiSSSF[11] = {
    "[Pa]", "[Kelvin]", "[m3/kg]", "[J/kg]", "[J/kg]", "[J/kg/K]",
    "[J/kg]", "[m/s]", "[m3/s]", "[m2]", "[kg/kg-mole]"};
constexpr const char* kStateUnitsSiUSUF[11] = {
    "[Pa]", "[Kelvin]", "[m3/kg]", "[J/kg]", "[J/kg]", "[J/kg/K]",
    "[J/kg]", "[m/s]", "[m3]", "[m2]", "[kg/kg-mole]"};

constexpr const char* kProcessLabelsSSSF[kProcessVars] = {
    "Work", "NOTUSED", "Heat", "TSnk/Src", "Effic", "MoleRate", "MassRate", "VolRate"};
constexpr const char* kProcessLabelsUSUF[kProcessVars] = {
    "PdV Work", "MotvWork", "Heat", "TSnk/Src", "Effic", "Mole    ", "Mass    ", "Volume "};

constexpr const char* kProcessUnitsEnglishSSSF[kProcessVars] = {
    "[BTU/lbm]", "NOTUSED", "[BTU/lbm]", "[Rankine]", "[1]", "[lbm-mole/s]", "[lbm/s]", "[SCFH]"};
constexpr const char* kProcessUnitsEnglishUSUF[kProcessVars] = {
    "[BTU/lbm]", "[BTU/lbm]", "[BTU/lbm]", "[Rankine]", "[1]", "[lbm-mole]  ", "[lbm]  ", "[SCF] "};
constexpr const char* kProcessUnitsSiSSSF[kProcessVars] = {
    "[J/kg]", "NOTUSED", "[J/kg]", "[Kelvin]", "[1]", "[kg-mole/s]", "[kg/s]", "[SCMS]"};
constexpr const char* kProcessUnitsSiUSUF[kProcessVars] = {
    "[J/kg]", "[J/kg]", "[J/kg]", "[Kelvin]", "[1]", "[kg-mole]  ", "[kg]  ", "[SCM] "};

// English factors f0..f9 and their inverses
constexpr float kFactor[10] = {4.2959111e-4f, 1.8f, 2.2046225f, 127132.8f, 1.4503775e-4f,
                               16.018465f, 2.3866171e-4f, 3.2808399f, 35.314667f, 10.76391f};
// Entry i is the reciprocal of kFactor[i], as in 1 / 1.8 = 0.5555556. Change both together, or a
// typed value will not come back as it was entered.
constexpr float kInverse[10] = {2327.7949f, 0.5555556f, 0.4535924f, 7.8657904e-6f, 6894.7568f,
                                0.062427957f, 4190.0308f, 0.3048f, 0.028316846f, 0.092903040f};

// factor index per variable; -1 means 1.0
constexpr int kStateFactor[kStateVars] = {4, 1, 5, 0, 0, 6, 0, 7, 8, 9};
constexpr int kProcessFactor[kProcessVars] = {0, -1, 0, 1, -1, 2, 2, 3};

bool useUSUFTables = false;  // switched by selectLabelTables

// -1 covers both a variable without a conversion and an index out of range, and the callers read
// it as a factor of 1.0. That also suits state index 10, since kg/kg-mole and lbm/lbm-mole have
// the same numeric value.
int factorIndex(int var, bool process) {
  if (process) return (var >= 0 && var < kProcessVars) ? kProcessFactor[var] : -1;
  return (var >= 0 && var < kStateVars) ? kStateFactor[var] : -1;
}

}  // namespace

// An undecided flow type selects the SSSF tables, since only kUSUF sets the flag.
void selectLabelTables() { useUSUFTables = (gDoc.flowType == kUSUF); }

// A pure multiplication is enough even for temperature, because Kelvin and Rankine both start at
// absolute zero: 300 K * 1.8 = 540 Rankine. For pressure, 100000 Pa * 1.4503775e-4 gives about
// 14.5 PSIA.
float toDisplayFactor(int var, bool process) {
  if (gDoc.units == 1) return 1.0f;
  int f = factorIndex(var, process);
  return f < 0 ? 1.0f : kFactor[f];
}

float toSiFactor(int var, bool process) {
  if (gDoc.units == 1) return 1.0f;
  int f = factorIndex(var, process);
  return f < 0 ? 1.0f : kInverse[f];
}

const char* unitsLabel(int var, bool process) {
  bool si = gDoc.units == 1;
  if (process) {
    if (var < 0 || var >= kProcessVars) return "";
    if (si) return useUSUFTables ? kProcessUnitsSiUSUF[var] : kProcessUnitsSiSSSF[var];
    return useUSUFTables ? kProcessUnitsEnglishUSUF[var] : kProcessUnitsEnglishSSSF[var];
  }
  // Lets 10 through for the molar mass unit, whereas varLabel stops at 9 because the label tables
  // have no eleventh entry.
  if (var < 0 || var > 10) return "";
  if (si) return useUSUFTables ? kStateUnitsSiUSUF[var] : kStateUnitsSiSSSF[var];
  return useUSUFTables ? kStateUnitsEnglishUSUF[var] : kStateUnitsEnglishSSSF[var];
}

const char* varLabel(int var, bool process) {
  if (process) {
    if (var < 0 || var >= kProcessVars) return "";
    return useUSUFTables ? kProcessLabelsUSUF[var] : kProcessLabelsSSSF[var];
  }
  if (var < 0 || var >= kStateVars) return "";
  return useUSUFTables ? kStateLabelsUSUF[var] : kStateLabelsSSSF[var];
}

// ---------------------------------------------------------------------------
// Species
// ---------------------------------------------------------------------------
namespace {

// Builds a constant-cp record: the memset leaves cp[1] to cp[4] at zero, so only the first
// polynomial term counts, and a tMax of 1e30 amounts to no upper limit.
void setSpecie(SpecieRecord& r, const char* name, float mw, float h, float s, float cp0, float tMin) {
  std::memset(&r, 0, sizeof r);
  // Copies at most 29 characters; the zeroed last byte then terminates a longer name, which
  // strncpy itself would not do.
  std::strncpy(r.name, name, sizeof r.name - 1);
  r.moleWt = mw;
  r.refH = h;
  r.refS = s;
  r.cp[0] = cp0;
  r.tMin = tMin;
  r.tMax = 1e30f;
}

}  // namespace

// The built-in table: constant cp, reference values at 298 K and 100 kPa.
// Checked against the NIST-JANAF Thermochemical Tables (M. W. Chase, 4th ed.,
// J. Phys. Chem. Ref. Data Monograph 9, 1998), values at 298.15 K and 1 bar:
//   H2O  dfH -241.826 kJ/mol, S 188.834 J/mol/K (10482 J/kg/K), cp 33.590 J/mol/K
//   CO2  dfH -393.522 kJ/mol, S 213.795 J/mol/K, cp 37.129 J/mol/K
//   CH4  dfH  -74.873 kJ/mol, S 186.251 J/mol/K, cp 35.639 J/mol/K
//   O2   S 205.152 J/mol/K, cp 29.376 J/mol/K
//   N2   S 191.609 J/mol/K, cp 29.124 J/mol/K (1039.6 J/kg/K)
// Every stored value is within 1.5 % of these except two that were plainly
// wrong and are corrected here: N2's cp had been its cv (744.8) and H2O's
// entropy 8834.2 J/kg/K (159 J/mol/K). Air's cp 1029.6 J/kg/K is dry air's at
// about 500 K (1007 at 300 K, Incropera & DeWitt, Table A.4), a mean for the
// range of the exercises; its entropy 3032.3 J/kg/K is a convention of the
// table: its name holds no real element, so air reacts with nothing and its
// entropy cancels from every change the calculation shows.
void loadBuiltInSpecies() {
  // Wipes the whole table first, so that entries from a longer table loaded earlier do not linger
  // behind the built-in ones.
  std::memset(gDoc.species, 0, sizeof gDoc.species);
  setSpecie(gDoc.species[0], "AiR", 28.97f, 0.0f, 3032.3f, 1029.6f, 50.0f);
  // Enthalpy and entropy are stored per kilogram, not per mole: -1.34236e7 J/kg * 0.018015 kg/mol
  // is about -241.8 kJ/mol.
  setSpecie(gDoc.species[1], "H2O", 18.015f, -1.34236e7f, 10482.0f, 1872.3f, 50.0f);
  setSpecie(gDoc.species[2], "CO2", 44.01f, -8.9437e6f, 4863.1f, 841.8f, 50.0f);
  setSpecie(gDoc.species[3], "CH4", 16.043f, -4.667e6f, 11609.7f, 2253.7f, 50.0f);
  setSpecie(gDoc.species[4], "O2", 31.999f, 0.0f, 6411.0f, 921.6f, 50.0f);
  setSpecie(gDoc.species[5], "N2", 28.013f, 0.0f, 6836.0f, 1039.6f, 50.0f);
  // Slot 6 is filled but lies beyond the specieCount of 6, so a loop bounded by the count stops at
  // N2.
  setSpecie(gDoc.species[6], "", 1.0f, 1.0f, 1.0f, 1.0f, 50.0f);
  gDoc.specieCount = 6;
}

// Replaces slot 0 and cuts the count to 1; later slots keep their contents but no longer count as
// part of the table.
void loadFallbackSpecie() {
  setSpecie(gDoc.species[0], "AiR", 28.97f, 0.0f, 3032.3f, 1029.6f, 1.0f);
  gDoc.specieCount = 1;
}

// ---------------------------------------------------------------------------
// Clearing and resetting
// ---------------------------------------------------------------------------
void resetState(int i) {
  // kScratch is a valid index here, because the arrays hold one slot more than kMaxStates. The
  // icon position, kind, cp polynomial and temperature range are left as they were.
  if (i < 0 || i > kScratch) return;
  StateRecord& s = gDoc.states[i];
  for (int v = 0; v < kStateVars; ++v) {
    s.var[v] = 0.0f;
    s.varStatus[v] = kUnknown;
  }
  for (auto& c : s.composition) {
    // -1 marks an unused entry because 0 is a real index, the first specie in the table.
    c.specie = -1;
    c.fraction = 0.0f;
    c.status = kUnknown;
  }
  s.specieCount = 0;
  s.refVolume = s.refU = s.gasConst = s.moleWt = s.refH = s.refS = 0.0f;
}

void resetProcess(int i) {
  if (i < 0 || i > kScratch) return;
  ProcessRecord& p = gDoc.processes[i];
  for (int v = 0; v < kProcessVars; ++v) {
    p.var[v] = 0.0f;
    p.varStatus[v] = kUnknown;
  }
  // Zero would not do for an unset end: deleteState would take it for a link to state 0 and delete
  // the process with that state.
  p.type = p.inlet = p.exit = -1;
  p.equilibrium = p.equilibriumFound = 0;
}

// Each loop runs before its count is zeroed, since the count says which slots are live, and is
// also capped at the array size. The scratch slots are not touched.
void clearDocument() {
  for (int i = 0; i < gDoc.processCount && i < kMaxProcesses; ++i) resetProcess(i);
  gDoc.processCount = 0;
  for (int i = 0; i < gDoc.stateCount && i < kMaxStates; ++i) resetState(i);
  gDoc.stateCount = 0;
  for (int i = 0; i < gDoc.textCount && i < kMaxTexts; ++i) {
    std::free(gDoc.texts[i].text);
    gDoc.texts[i].text = nullptr;
  }
  gDoc.textCount = 0;
  gDoc.fileName[0] = '\0';
  gDoc.flowType = kUndecided;
  gDoc.zoom = 1.0f;
  gDoc.modified = 0;
  gDoc.panX = gDoc.panY = 0;
  // Called last, so the hook sees the document already empty.
  if (gDocumentHooks.documentCleared) gDocumentHooks.documentCleared();
}

// clearDocument has to come first because it frees the label buffers, whose pointers the memset
// would otherwise erase and leak. Its hook therefore runs before units and species get their
// start-up values. On the very first call gDoc is zero as a static object, so there is nothing to
// free.
void initDocument() {
  clearDocument();
  std::memset(&gDoc, 0, sizeof gDoc);
  gDoc.version = kProgramVersion;
  gDoc.screenScale = 1.0f;
  gDoc.zoom = 1.0f;
  gDoc.units = 1;
  gDoc.flowType = kUndecided;
  // Needed after the memset because a zero status is not kUnknown: isKnown(0) is true, so
  // untouched variables would pass as known. The bound is inclusive to cover the scratch slot.
  for (int i = 0; i <= kScratch; ++i) {
    resetState(i);
    resetProcess(i);
  }
  loadBuiltInSpecies();
  selectLabelTables();
}

// ---------------------------------------------------------------------------
// Deletion cascades
// ---------------------------------------------------------------------------
void deleteProcess(int p) {
  if (p < 0 || p >= gDoc.processCount) return;
  // Runs while record p and its position are still in place, so the hook can find the icon to
  // erase.
  if (gDocumentHooks.eraseProcess) gDocumentHooks.eraseProcess(p);
  // Saved now because the shift below overwrites slot p.
  int exitState = gDoc.processes[p].exit;
  for (int i = p; i + 1 < gDoc.processCount; ++i) {
    gDoc.processes[i] = gDoc.processes[i + 1];
    gDoc.processWorld[i] = gDoc.processWorld[i + 1];
  }
  --gDoc.processCount;
  // Clears the slot left over at the end: with five processes and p = 2, records 3 and 4 move to 2
  // and 3, and slot 4 is reset.
  resetProcess(gDoc.processCount);
  if (exitState >= 0 && exitState < gDoc.stateCount) {
    // The scan follows the removal, so the deleted process cannot count itself. Several processes
    // may share an exit state, and it keeps its kind while one of them remains.
    bool stillEnds = false;
    for (int i = 0; i < gDoc.processCount; ++i)
      if (gDoc.processes[i].exit == exitState) stillEnds = true;
    if (!stillEnds) gDoc.states[exitState].kind = kFreeState;
  }
  // p is the old index; it now belongs to the process that followed, or equals processCount if the
  // last one was deleted.
  if (gDocumentHooks.processDeleted) gDocumentHooks.processDeleted(p);
}

void deleteState(int s) {
  if (s < 0 || s >= gDoc.stateCount) return;
  // processes touching s go first; the same slot is re-examined after a deletion
  for (int i = 0; i < gDoc.processCount;) {
    if (gDoc.processes[i].inlet == s || gDoc.processes[i].exit == s)
      deleteProcess(i);
    else
      ++i;
  }
  // By now the attached processes are gone, but states still have their old numbers, also for the
  // hooks that deleteProcess called above.
  if (gDocumentHooks.eraseState) gDocumentHooks.eraseState(s);
  // Keeps the links in step with the shift below: after state 2 is deleted, an inlet of 4 becomes
  // 3, where that state ends up. No link equals s any more, and an unset -1 is never greater than
  // s.
  for (int i = 0; i < gDoc.processCount; ++i) {
    if (gDoc.processes[i].inlet > s) --gDoc.processes[i].inlet;
    if (gDoc.processes[i].exit > s) --gDoc.processes[i].exit;
  }
  for (int i = s; i + 1 < gDoc.stateCount; ++i) {
    gDoc.states[i] = gDoc.states[i + 1];
    gDoc.stateWorld[i] = gDoc.stateWorld[i + 1];
  }
  --gDoc.stateCount;
  resetState(gDoc.stateCount);
  if (gDocumentHooks.stateDeleted) gDocumentHooks.stateDeleted(s);
}

void deleteText(int t) {
  if (t < 0 || t >= gDoc.textCount) return;
  if (gDocumentHooks.eraseText) gDocumentHooks.eraseText(t);
  // Must precede the shift, which overwrites this pointer with the next label's.
  std::free(gDoc.texts[t].text);
  for (int i = t; i + 1 < gDoc.textCount; ++i) {
    gDoc.texts[i] = gDoc.texts[i + 1];
    gDoc.textWorld[i] = gDoc.textWorld[i + 1];
  }
  --gDoc.textCount;
  // After the shift the last slot still holds a copy of the pointer now owned by the slot before
  // it, or the one just freed if t was last. Clearing it leaves each buffer with one owner.
  gDoc.texts[gDoc.textCount].text = nullptr;
}

// ---------------------------------------------------------------------------
// Coordinates
// ---------------------------------------------------------------------------
namespace {

// A coordinate truncated toward zero and kept inside int16, whatever the zoom
// and pan were (no conversion of an infinity or NaN to an integer).
int16_t coordinate(double v) {
  // Written as a negated comparison so that NaN enters this branch too, where v != v singles it
  // out and gives 0; negative infinity gives -32768.
  if (!(v > -32768.0)) return v != v ? 0 : -32768;
  if (v > 32767.0) return 32767;
  return static_cast<int16_t>(static_cast<int>(v));
}

// Zero, negative, NaN and enormous zooms count as 1.0, which keeps the division in worldFromScreen
// defined.
double usableZoom() {
  const double z = gDoc.zoom;
  return z > 0.0 && z <= 1e30 ? z : 1.0;
}

}  // namespace

// Scales about the screen centre, with pan in world units taken off before scaling. At width 640,
// zoom 1.5 and panX 20, world x 420 gives (420 - 320 - 20) * 1.5 + 320 = 440.
void screenFromWorld(int16_t wx, int16_t wy, int16_t& sx, int16_t& sy) {
  const int w2 = screenWidth / 2, h2 = screenHeight / 2;
  const double z = usableZoom();
  sx = coordinate((wx - w2 - gDoc.panX) * z + w2);
  sy = coordinate((wy - h2 - gDoc.panY) * z + h2);
}

// Inverts screenFromWorld: with the same settings, 440 gives 120 / 1.5 + 320 + 20 = 420.
// Truncation can lose a unit on the round trip: at zoom 1.5 without pan, world 321 becomes screen
// 321 and returns as 320.
void worldFromScreen(int16_t sx, int16_t sy, int16_t& wx, int16_t& wy) {
  const int w2 = screenWidth / 2, h2 = screenHeight / 2;
  const double z = usableZoom();
  wx = coordinate((sx - w2) / z + w2 + gDoc.panX);
  wy = coordinate((sy - h2) / z + h2 + gDoc.panY);
}

// Needed after a change to zoom, pan, screen size or world points, as nothing here updates the
// stored x and y by itself. The scratch slots have no world point and are skipped.
void recomputeScreenPositions() {
  for (int i = 0; i < gDoc.stateCount; ++i)
    screenFromWorld(gDoc.stateWorld[i].x, gDoc.stateWorld[i].y, gDoc.states[i].x, gDoc.states[i].y);
  for (int i = 0; i < gDoc.processCount; ++i)
    screenFromWorld(gDoc.processWorld[i].x, gDoc.processWorld[i].y, gDoc.processes[i].x,
                    gDoc.processes[i].y);
  for (int i = 0; i < gDoc.textCount; ++i)
    screenFromWorld(gDoc.textWorld[i].x, gDoc.textWorld[i].y, gDoc.texts[i].x, gDoc.texts[i].y);
}
