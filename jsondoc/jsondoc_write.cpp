// The document as one JSON object, in the units in force.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calc/calc.h"
#include "document/document.h"
#include "document/numbers.h"
#include "jsondoc/jsondoc.h"
#include "notify/notify.h"

using Json = OrderedJson;

OrderedJson numberJson(float v) {
  if (!std::isfinite(v)) return nullptr;
  return nearestShortest(v);
}

namespace {

std::string letters(const int16_t* status, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += status[i] >= 32 && status[i] < 127 ? static_cast<char>(status[i]) : '?';
  return s;
}

// A stored SI value in the units in force (the factors of the data windows),
// written so that reading it back gives the same float: the shortest decimal
// x whose float(x / toDisplayFactor) is the stored value, which is what the
// reader computes. A round trip through English units is exact, as in SI,
// and a value that is round in English units stays round (1400 K: 2520).
constexpr int kMostDigits = 17;  // of a double: enough for any value
Json shown(float si, int var, bool process) {
  const double factor = toDisplayFactor(var, process);
  if (factor == 1.0 || !std::isfinite(si)) return numberJson(si);
  const double exact = static_cast<double>(si) * factor;
  char text[40];
  for (int digits = 1; digits <= kMostDigits; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, exact);
    const double x = std::strtod(text, nullptr);
    if (static_cast<float>(x / factor) == si) return x;
  }
  return exact;
}

Json cpJson(const float (&cp)[5]) {
  Json list = Json::array();
  for (float c : cp) list.push_back(shown(c, kS, false)  /* J/kg/K, as an entropy */);
  return list;
}

Json pointJson(const WorldPoint& p) { return Json::array({p.x, p.y}); }

Json compositionEntry(const CompositionEntry& c) {
  const bool inTable = c.specie >= 0 && c.specie < gDoc.specieCount;
  return {{"specie", c.specie},
          {"name", inTable ? gDoc.species[c.specie].name : ""},
          {"fraction", numberJson(c.fraction)},
          {"status", letters(&c.status, 1)}};
}

Json stateJson(int i) {
  const StateRecord& s = gDoc.states[i];
  Json var = Json::array(), composition = Json::array(), unused = Json::array();
  for (int v = 0; v < kStateVars; ++v) var.push_back(shown(s.var[v], v, false));
  const int used = s.specieCount < 0 ? 0 : (s.specieCount > kMaxSpecies ? kMaxSpecies : s.specieCount);
  for (int e = 0; e < used; ++e) composition.push_back(compositionEntry(s.composition[e]));
  // Entries beyond those in use that still hold something (left over from an
  // earlier composition): kept so that the file comes back the same.
  for (int e = used; e < kMaxSpecies; ++e) {
    const CompositionEntry& c = s.composition[e];
    if (c.specie == -1 && c.fraction == 0.0f && c.status == kUnknown) continue;
    Json entry = compositionEntry(c);
    entry["entry"] = e;
    unused.push_back(entry);
  }
  Json state = {{"index", i},
                {"kind", s.kind},
                {"var", var},
                {"status", letters(s.varStatus, kStateVars)},
                {"moleWt", numberJson(s.moleWt)},
                {"gasConst", shown(s.gasConst, kS, false)},
                {"refH", shown(s.refH, kH, false)},
                {"refS", shown(s.refS, kS, false)},
                {"composition", composition},
                {"x", s.x},
                {"y", s.y},
                {"world", pointJson(gDoc.stateWorld[i])},
                {"refVolume", shown(s.refVolume, kSV, false)},
                {"refU", shown(s.refU, kU, false)},
                {"cp", cpJson(s.cp)},
                {"tMin", shown(s.tMin, kT, false)},
                {"tMax", shown(s.tMax, kT, false)}};
  if (!unused.empty()) state["unusedComposition"] = unused;
  return state;
}

Json processJson(int i) {
  const ProcessRecord& p = gDoc.processes[i];
  Json var = Json::array();
  for (int v = 0; v < kProcessVars; ++v) var.push_back(shown(p.var[v], v, true));
  Json process = {{"index", i},
                  {"type", p.type},
                  {"name", processTypeName(p.type)},
                  {"inlet", p.inlet},
                  {"exit", p.exit},
                  {"var", var},
                  {"status", letters(p.varStatus, kProcessVars)},
                  {"x", p.x},
                  {"y", p.y},
                  {"world", pointJson(gDoc.processWorld[i])}};
  // only a Reactor whose exit is at equilibrium carries the keys
  if (p.type == kReactor && p.equilibrium == 1) {
    process["equilibrium"] = true;
    process["equilibriumFound"] = p.equilibriumFound == 1;
  }
  return process;
}

Json textsJson() {
  Json texts = Json::array();
  for (int i = 0; i < gDoc.textCount && i < kMaxTexts; ++i) {
    const TextLabel& t = gDoc.texts[i];
    texts.push_back({{"index", i},
                     {"text", t.text ? std::string(t.text, strnlen(t.text, kTextBufferSize)) : ""},
                     {"x", t.x},
                     {"y", t.y},
                     {"world", pointJson(gDoc.textWorld[i])}});
  }
  return texts;
}

Json speciesJson() {
  Json species = Json::array();
  for (int i = 0; i < gDoc.specieCount && i < kMaxSpecies; ++i) {
    const SpecieRecord& s = gDoc.species[i];
    species.push_back({{"index", i},
                       {"name", std::string(s.name, strnlen(s.name, sizeof s.name))},
                       {"moleWt", numberJson(s.moleWt)},
                       {"refH", shown(s.refH, kH, false)},
                       {"refS", shown(s.refS, kS, false)},
                       {"cp", cpJson(s.cp)},
                       {"tMin", shown(s.tMin, kT, false)},
                       {"tMax", shown(s.tMax, kT, false)}});
  }
  return species;
}

// The two-letter codes of the variables, without their padding ("P", "SV", "Ve").
Json variableNames(const char* codes, int count) {
  Json names = Json::array();
  for (int v = 0; v < count; ++v) {
    std::string code(codes + 2 * v, 2);
    while (!code.empty() && code.back() == ' ') code.pop_back();
    names.push_back(code == "1" ? "eff" : code);
  }
  return names;
}

Json unitLabels(int count, bool process) {
  Json labels = Json::array();
  for (int v = 0; v < count; ++v) labels.push_back(unitsLabel(v, process));
  return labels;
}

Json errorCodes() {
  Json codes = Json::array();
  for (int i = 0; i < gErrorLog.count && i < 5; ++i) codes.push_back(gErrorLog.codes[i]);
  return codes;
}

// The contradictions the check of the results found, each with its process
// (null for a state's own relation), its state (null for a process value),
// the variable and the values given and implied, in the units in force.
Json conflictsJson() {
  Json list = Json::array();
  for (int k = 0; k < conflictCount(); ++k) {
    const CalcConflict& c = *conflictAt(k);
    const bool processValue = c.state < 0;
    const int var = findVariable(processValue, c.variable);
    const double factor = var >= 0 ? toDisplayFactor(var, processValue) : 1.0;
    list.push_back({{"process", c.process >= 0 ? Json(c.process) : Json(nullptr)},
                    {"state", c.state >= 0 ? Json(c.state) : Json(nullptr)},
                    {"variable", c.variable},
                    {"given", numberJson(static_cast<float>(c.given * factor))},
                    {"implied", numberJson(static_cast<float>(c.implied * factor))},
                    {"message", c.text}});
  }
  return list;
}

}  // namespace

OrderedJson documentJson(const JsonRun& run) {
  Json states = Json::array(), processes = Json::array();
  for (int i = 0; i < gDoc.stateCount && i < kMaxStates; ++i) states.push_back(stateJson(i));
  for (int i = 0; i < gDoc.processCount && i < kMaxProcesses; ++i) processes.push_back(processJson(i));
  const int result = run.outcome == 1 ? 1 : 0;
  return {{"flowType", gDoc.flowType},
          {"result", run.calculated ? Json(result) : Json(nullptr)},
          {"abandoned", run.calculated && run.outcome < 0},
          {"messages", run.messages},
          {"conflicts", run.calculated ? conflictsJson() : Json::array()},
          {"errorCodes", errorCodes()},
          {"units", gDoc.units == 1 ? "si" : "english"},
          {"names",
           {{"state", variableNames(kStateVarCodes, kStateVars)},
            {"process", variableNames(kProcessVarCodes, kProcessVars)}}},
          {"unitLabels", {{"state", unitLabels(kStateVars, false)}, {"process", unitLabels(kProcessVars, true)}}},
          {"states", states},
          {"processes", processes},
          {"texts", textsJson()},
          {"version", numberJson(gDoc.version)},
          {"view", {{"screenScale", numberJson(gDoc.screenScale)}, {"zoom", numberJson(gDoc.zoom)}, {"panX", gDoc.panX}, {"panY", gDoc.panY}}},
          {"species", speciesJson()}};
}

std::string jsonText(const OrderedJson& value) {
  // Specie names and texts of a damaged document need not be UTF-8: bytes
  // that are not become U+FFFD instead of stopping the dump.
  return value.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
