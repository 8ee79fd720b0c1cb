// The document as one JSON object, in the units in force.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "notify/notify.h"
#include "document/document.h"
#include "jsondoc/jsondoc.h"

using Json = OrderedJson;

OrderedJson numberJson(float v) {
  if (!std::isfinite(v)) return nullptr;
  char text[32];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text - 1, v);
  double shortest = 0.0;
  std::from_chars(text, r.ptr, shortest);  // not strtod: a host's decimal-comma locale would cut the decimals off
  return shortest;
}

namespace {

std::string letters(const int16_t* status, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += status[i] >= 32 && status[i] < 127 ? static_cast<char>(status[i]) : '?';
  return s;
}

// A stored SI value in the units in force (the factors of the data windows).
Json shown(float si, int var, bool process) { return numberJson(si * toDisplayFactor(var, process)); }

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
