// The document as one JSON object, in the units in force, written straight
// into one text (jsondoc/json_text.h): each number formatted once, no tree of
// values built first.
#include <cmath>
#include <cstring>
#include <string_view>

#include "calc/calc.h"
#include "document/document.h"
#include "document/numbers.h"
#include "jsondoc/json_text.h"
#include "jsondoc/jsondoc.h"
#include "notify/notify.h"

namespace {

using Writer = JsonTextWriter;

std::string_view bounded(const char* text, size_t capacity) {
  return text ? std::string_view(text, strnlen(text, capacity)) : std::string_view();
}

// The status letters (at most ten), '?' for a code that is no letter.
void letters(Writer& w, const char* name, const int16_t* status, int n) {
  char s[kStateVars];
  const int count = n < kStateVars ? n : kStateVars;
  for (int i = 0; i < count; ++i) s[i] = status[i] >= 32 && status[i] < 127 ? static_cast<char>(status[i]) : '?';
  w.key(name);
  w.string(std::string_view(s, static_cast<size_t>(count)));
}

// A stored SI value in the units in force (the factors of the data windows),
// written so that reading it back gives the same float: the shortest decimal
// x whose float(x / toDisplayFactor) is the stored value, which is what the
// reader computes. A round trip through English units is exact, as in SI,
// and a value that is round in English units stays round (1400 K: 2520).
constexpr int kMostDigits = 17;  // of a double: enough for any value
void shown(Writer& w, float si, int var, bool process) {
  const double factor = toDisplayFactor(var, process);
  if (factor == 1.0 || !std::isfinite(si)) return w.number(si);
  const double exact = static_cast<double>(si) * factor;
  char text[48];
  char* end = text;
  for (int digits = 1; digits <= kMostDigits; ++digits) {
    end = writeNumber(text, text + sizeof text, exact, std::chars_format::general, digits);
    double x = 0.0;
    if (readNumber(text, end, x) && static_cast<float>(x / factor) == si) break;
  }
  w.decimal(text, end);
}
void shown(Writer& w, const char* name, float si, int var, bool process) {
  w.key(name);
  shown(w, si, var, process);
}
void number(Writer& w, const char* name, float v) {
  w.key(name);
  w.number(v);
}
void integer(Writer& w, const char* name, long v) {
  w.key(name);
  w.integer(v);
}
void string(Writer& w, const char* name, std::string_view s) {
  w.key(name);
  w.string(s);
}

void cpArray(Writer& w, const float (&cp)[5]) {
  w.key("cp");
  w.beginArray();
  for (float c : cp) shown(w, c, kS, false);  // J/kg/K, as an entropy
  w.endArray();
}

void worldPoint(Writer& w, const WorldPoint& p) {
  w.key("world");
  w.beginArray();
  w.integer(p.x);
  w.integer(p.y);
  w.endArray();
}

// unusedEntry: the entry's number when it lies beyond those in use, else -1
void compositionEntry(Writer& w, const CompositionEntry& c, int unusedEntry) {
  const bool inTable = c.specie >= 0 && c.specie < gDoc.specieCount;
  w.beginObject();
  integer(w, "specie", c.specie);
  const SpecieRecord* specie = inTable ? &gDoc.species[c.specie] : nullptr;
  string(w, "name", specie ? bounded(specie->name, sizeof specie->name) : std::string_view());
  number(w, "fraction", c.fraction);
  letters(w, "status", &c.status, 1);
  if (unusedEntry >= 0) integer(w, "entry", unusedEntry);
  w.endObject();
}

void state(Writer& w, int i) {
  const StateRecord& s = gDoc.states[i];
  w.beginObject();
  integer(w, "index", i);
  integer(w, "kind", s.kind);
  w.key("var");
  w.beginArray();
  for (int v = 0; v < kStateVars; ++v) shown(w, s.var[v], v, false);
  w.endArray();
  letters(w, "status", s.varStatus, kStateVars);
  number(w, "moleWt", s.moleWt);
  shown(w, "gasConst", s.gasConst, kS, false);
  shown(w, "refH", s.refH, kH, false);
  shown(w, "refS", s.refS, kS, false);
  const int used = s.specieCount < 0 ? 0 : (s.specieCount > kMaxSpecies ? kMaxSpecies : s.specieCount);
  w.key("composition");
  w.beginArray();
  for (int e = 0; e < used; ++e) compositionEntry(w, s.composition[e], -1);
  w.endArray();
  integer(w, "x", s.x);
  integer(w, "y", s.y);
  worldPoint(w, gDoc.stateWorld[i]);
  shown(w, "refVolume", s.refVolume, kSV, false);
  shown(w, "refU", s.refU, kU, false);
  cpArray(w, s.cp);
  shown(w, "tMin", s.tMin, kT, false);
  shown(w, "tMax", s.tMax, kT, false);
  // Entries beyond those in use that still hold something (left over from an
  // earlier composition): kept so that the file comes back the same.
  bool unused = false;
  for (int e = used; e < kMaxSpecies; ++e) {
    const CompositionEntry& c = s.composition[e];
    if (c.specie == -1 && c.fraction == 0.0f && c.status == kUnknown) continue;
    if (!unused) {
      w.key("unusedComposition");
      w.beginArray();
      unused = true;
    }
    compositionEntry(w, c, e);
  }
  if (unused) w.endArray();
  w.endObject();
}

void process(Writer& w, int i) {
  const ProcessRecord& p = gDoc.processes[i];
  w.beginObject();
  integer(w, "index", i);
  integer(w, "type", p.type);
  string(w, "name", processTypeName(p.type));
  integer(w, "inlet", p.inlet);
  integer(w, "exit", p.exit);
  w.key("var");
  w.beginArray();
  for (int v = 0; v < kProcessVars; ++v) shown(w, p.var[v], v, true);
  w.endArray();
  letters(w, "status", p.varStatus, kProcessVars);
  integer(w, "x", p.x);
  integer(w, "y", p.y);
  worldPoint(w, gDoc.processWorld[i]);
  // only a Reactor whose exit is at equilibrium carries the keys
  if (p.type == kReactor && p.equilibrium == 1) {
    w.key("equilibrium");
    w.boolean(true);
    w.key("equilibriumFound");
    w.boolean(p.equilibriumFound == 1);
  }
  w.endObject();
}

void texts(Writer& w) {
  w.key("texts");
  w.beginArray();
  for (int i = 0; i < gDoc.textCount && i < kMaxTexts; ++i) {
    const TextLabel& t = gDoc.texts[i];
    w.beginObject();
    integer(w, "index", i);
    string(w, "text", bounded(t.text, kTextBufferSize));
    integer(w, "x", t.x);
    integer(w, "y", t.y);
    worldPoint(w, gDoc.textWorld[i]);
    w.endObject();
  }
  w.endArray();
}

void species(Writer& w) {
  w.key("species");
  w.beginArray();
  for (int i = 0; i < gDoc.specieCount && i < kMaxSpecies; ++i) {
    const SpecieRecord& s = gDoc.species[i];
    w.beginObject();
    integer(w, "index", i);
    string(w, "name", bounded(s.name, sizeof s.name));
    number(w, "moleWt", s.moleWt);
    shown(w, "refH", s.refH, kH, false);
    shown(w, "refS", s.refS, kS, false);
    cpArray(w, s.cp);
    shown(w, "tMin", s.tMin, kT, false);
    shown(w, "tMax", s.tMax, kT, false);
    w.endObject();
  }
  w.endArray();
}

// The two-letter codes of the variables, without their padding ("P", "SV", "Ve").
void variableNames(Writer& w, const char* name, const char* codes, int count) {
  w.key(name);
  w.beginArray();
  for (int v = 0; v < count; ++v) {
    std::string_view code(codes + 2 * v, 2);
    while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
    w.string(code == "1" ? std::string_view("eff") : code);
  }
  w.endArray();
}

void unitLabels(Writer& w, const char* name, int count, bool process) {
  w.key(name);
  w.beginArray();
  for (int v = 0; v < count; ++v) w.string(unitsLabel(v, process));
  w.endArray();
}

void strings(Writer& w, const char* name, const std::vector<std::string>& list) {
  w.key(name);
  w.beginArray();
  for (const std::string& s : list) w.string(s);
  w.endArray();
}

// The contradictions the check of the results found, each with its process
// (null for a state's own relation), its state (null for a process value),
// the variable and the values given and implied, in the units in force.
void conflicts(Writer& w, bool calculated) {
  w.key("conflicts");
  w.beginArray();
  for (int k = 0; calculated && k < conflictCount(); ++k) {
    const CalcConflict& c = *conflictAt(k);
    const bool processValue = c.state < 0;
    const int var = findVariable(processValue, c.variable);
    const double factor = var >= 0 ? toDisplayFactor(var, processValue) : 1.0;
    w.beginObject();
    w.key("process");
    if (c.process >= 0) w.integer(c.process);
    else w.null();
    w.key("state");
    if (c.state >= 0) w.integer(c.state);
    else w.null();
    string(w, "variable", bounded(c.variable, sizeof c.variable));
    number(w, "given", static_cast<float>(c.given * factor));
    number(w, "implied", static_cast<float>(c.implied * factor));
    string(w, "message", bounded(c.text, sizeof c.text));
    w.endObject();
  }
  w.endArray();
}

}  // namespace

std::string documentJsonText(const JsonRun& run, const std::vector<std::string>* explain) {
  Writer w;
  // about 1.5 kB a state and its process: one allocation for most documents
  w.reserve(4096 + 1536 * static_cast<size_t>(gDoc.stateCount > 0 ? gDoc.stateCount : 0));
  w.beginObject();
  integer(w, "flowType", gDoc.flowType);
  w.key("result");
  if (run.calculated) w.integer(run.outcome == 1 ? 1 : 0);
  else w.null();
  w.key("abandoned");
  w.boolean(run.calculated && run.outcome < 0);
  strings(w, "messages", run.messages);
  conflicts(w, run.calculated);
  w.key("errorCodes");
  w.beginArray();
  for (int i = 0; i < gErrorLog.count && i < 5; ++i) w.integer(gErrorLog.codes[i]);
  w.endArray();
  string(w, "units", gDoc.units == 1 ? "si" : "english");
  w.key("names");
  w.beginObject();
  variableNames(w, "state", kStateVarCodes, kStateVars);
  variableNames(w, "process", kProcessVarCodes, kProcessVars);
  w.endObject();
  w.key("unitLabels");
  w.beginObject();
  unitLabels(w, "state", kStateVars, false);
  unitLabels(w, "process", kProcessVars, true);
  w.endObject();
  w.key("states");
  w.beginArray();
  for (int i = 0; i < gDoc.stateCount && i < kMaxStates; ++i) state(w, i);
  w.endArray();
  w.key("processes");
  w.beginArray();
  for (int i = 0; i < gDoc.processCount && i < kMaxProcesses; ++i) process(w, i);
  w.endArray();
  texts(w);
  number(w, "version", gDoc.version);
  w.key("view");
  w.beginObject();
  number(w, "screenScale", gDoc.screenScale);
  number(w, "zoom", gDoc.zoom);
  integer(w, "panX", gDoc.panX);
  integer(w, "panY", gDoc.panY);
  w.endObject();
  species(w);
  if (explain) strings(w, "explain", *explain);
  w.endObject();
  return w.take();
}

std::string jsonNumberText(float v) {
  JsonTextWriter w;
  w.number(v);
  std::string text = w.take();
  text.pop_back();  // the final newline
  return text;
}
