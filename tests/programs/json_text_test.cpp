// The JSON text of a document, written straight into one buffer, against
// the same object built as a tree of the JSON library's values and dumped by
// it (indent 2, bytes that are not UTF-8 replaced), as kxcalc wrote it
// before: the text files stay the same byte for byte. The reference below
// builds the object key by key from docs/kxcalc-json.md, independently of
// the writer and of the program's number formatting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "calc/calc.h"
#include "engine/engine.h"
#include "harness/maximal_document.h"
#include "jsondoc/json_text.h"
#include "jsondoc/jsondoc.h"

namespace {

using Json = nlohmann::ordered_json;

// The shortest decimal of the float read back as a double: what the tree
// held for a stored value.
Json number(float v) {
  if (!std::isfinite(v)) return nullptr;
  char text[32];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
  double d = 0.0;
  std::from_chars(text, r.ptr, d);
  return d;
}
// A stored SI value in the units in force: the decimal of the fewest digits
// whose quotient by the unit's factor, as a float, is the stored value.
Json shown(float si, int var, bool process) {
  const double factor = toDisplayFactor(var, process);
  if (factor == 1.0 || !std::isfinite(si)) return number(si);
  const double exact = static_cast<double>(si) * factor;
  for (int digits = 1; digits <= 17; ++digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, exact);
    const double x = std::strtod(text, nullptr);
    if (static_cast<float>(x / factor) == si) return x;
  }
  return exact;
}
std::string letters(const int16_t* status, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += status[i] >= 32 && status[i] < 127 ? static_cast<char>(status[i]) : '?';
  return s;
}
Json cp(const float (&c)[5]) {
  Json list = Json::array();
  for (float x : c) list.push_back(shown(x, kS, false));
  return list;
}
Json point(const WorldPoint& p) { return Json::array({p.x, p.y}); }
Json entry(const CompositionEntry& c) {
  const bool inTable = c.specie >= 0 && c.specie < gDoc.specieCount;
  return {{"specie", c.specie}, {"name", inTable ? gDoc.species[c.specie].name : ""}, {"fraction", number(c.fraction)},
          {"status", letters(&c.status, 1)}};
}
Json names(const char* codes, int count) {
  Json list = Json::array();
  for (int v = 0; v < count; ++v) {
    std::string code(codes + 2 * v, 2);
    while (!code.empty() && code.back() == ' ') code.pop_back();
    list.push_back(code == "1" ? "eff" : code);
  }
  return list;
}
Json labels(int count, bool process) {
  Json list = Json::array();
  for (int v = 0; v < count; ++v) list.push_back(unitsLabel(v, process));
  return list;
}
Json conflicts(bool calculated) {
  Json list = Json::array();
  for (int k = 0; calculated && k < conflictCount(); ++k) {
    const CalcConflict& c = *conflictAt(k);
    const bool processValue = c.state < 0;
    const int var = findVariable(processValue, c.variable);
    const double factor = var >= 0 ? toDisplayFactor(var, processValue) : 1.0;
    list.push_back({{"process", c.process >= 0 ? Json(c.process) : Json(nullptr)},
                    {"state", c.state >= 0 ? Json(c.state) : Json(nullptr)},
                    {"variable", c.variable},
                    {"given", number(static_cast<float>(c.given * factor))},
                    {"implied", number(static_cast<float>(c.implied * factor))},
                    {"message", c.text}});
  }
  return list;
}

std::string reference(const JsonRun& run, const std::vector<std::string>* explain) {
  Json states = Json::array(), processes = Json::array(), texts = Json::array(), species = Json::array(),
       codes = Json::array();
  for (int i = 0; i < gDoc.stateCount; ++i) {
    const StateRecord& s = gDoc.states[i];
    Json var = Json::array(), composition = Json::array(), unused = Json::array();
    for (int v = 0; v < kStateVars; ++v) var.push_back(shown(s.var[v], v, false));
    const int used = std::clamp<int>(s.specieCount, 0, kMaxSpecies);
    for (int e = 0; e < used; ++e) composition.push_back(entry(s.composition[e]));
    for (int e = used; e < kMaxSpecies; ++e) {
      const CompositionEntry& c = s.composition[e];
      if (c.specie == -1 && c.fraction == 0.0f && c.status == kUnknown) continue;
      Json x = entry(c);
      x["entry"] = e;
      unused.push_back(x);
    }
    Json state = {{"index", i}, {"kind", s.kind}, {"var", var}, {"status", letters(s.varStatus, kStateVars)},
                  {"moleWt", number(s.moleWt)}, {"gasConst", shown(s.gasConst, kS, false)},
                  {"refH", shown(s.refH, kH, false)}, {"refS", shown(s.refS, kS, false)},
                  {"composition", composition}, {"x", s.x}, {"y", s.y}, {"world", point(gDoc.stateWorld[i])},
                  {"refVolume", shown(s.refVolume, kSV, false)}, {"refU", shown(s.refU, kU, false)}, {"cp", cp(s.cp)},
                  {"tMin", shown(s.tMin, kT, false)}, {"tMax", shown(s.tMax, kT, false)}};
    if (!unused.empty()) state["unusedComposition"] = unused;
    states.push_back(state);
  }
  for (int i = 0; i < gDoc.processCount; ++i) {
    const ProcessRecord& p = gDoc.processes[i];
    Json var = Json::array();
    for (int v = 0; v < kProcessVars; ++v) var.push_back(shown(p.var[v], v, true));
    Json process = {{"index", i}, {"type", p.type}, {"name", processTypeName(p.type)}, {"inlet", p.inlet},
                    {"exit", p.exit}, {"var", var}, {"status", letters(p.varStatus, kProcessVars)},
                    {"x", p.x}, {"y", p.y}, {"world", point(gDoc.processWorld[i])}};
    if (p.type == kReactor && p.equilibrium == 1) {
      process["equilibrium"] = true;
      process["equilibriumFound"] = p.equilibriumFound == 1;
    }
    processes.push_back(process);
  }
  for (int i = 0; i < gDoc.textCount; ++i) {
    const TextLabel& t = gDoc.texts[i];
    texts.push_back({{"index", i}, {"text", t.text ? std::string(t.text, strnlen(t.text, kTextBufferSize)) : ""},
                     {"x", t.x}, {"y", t.y}, {"world", point(gDoc.textWorld[i])}});
  }
  for (int i = 0; i < gDoc.specieCount; ++i) {
    const SpecieRecord& s = gDoc.species[i];
    species.push_back({{"index", i}, {"name", std::string(s.name, strnlen(s.name, sizeof s.name))},
                       {"moleWt", number(s.moleWt)}, {"refH", shown(s.refH, kH, false)},
                       {"refS", shown(s.refS, kS, false)}, {"cp", cp(s.cp)}, {"tMin", shown(s.tMin, kT, false)},
                       {"tMax", shown(s.tMax, kT, false)}});
  }
  for (int i = 0; i < gErrorLog.count && i < 5; ++i) codes.push_back(gErrorLog.codes[i]);
  Json doc = {{"flowType", gDoc.flowType},
              {"result", run.calculated ? Json(run.outcome == 1 ? 1 : 0) : Json(nullptr)},
              {"abandoned", run.calculated && run.outcome < 0},
              {"messages", run.messages},
              {"conflicts", conflicts(run.calculated)},
              {"errorCodes", codes},
              {"units", gDoc.units == 1 ? "si" : "english"},
              {"names", {{"state", names(kStateVarCodes, kStateVars)}, {"process", names(kProcessVarCodes, kProcessVars)}}},
              {"unitLabels", {{"state", labels(kStateVars, false)}, {"process", labels(kProcessVars, true)}}},
              {"states", states},
              {"processes", processes},
              {"texts", texts},
              {"version", number(gDoc.version)},
              {"view", {{"screenScale", number(gDoc.screenScale)}, {"zoom", number(gDoc.zoom)}, {"panX", gDoc.panX}, {"panY", gDoc.panY}}},
              {"species", species}};
  if (explain) doc["explain"] = *explain;
  return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// The two texts the same outside numbers, and each number of one the same
// double as that of the other (the library prints a few doubles with more
// digits than their shortest decimal; the tests of numbers below pin
// those); "" when they agree, else where they part.
std::string difference(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  bool inString = false;
  auto numberAt = [&](const std::string& t, size_t k) {
    return !inString && k < t.size() && (std::isdigit(static_cast<unsigned char>(t[k])) || t[k] == '-');
  };
  while (i < a.size() && j < b.size()) {
    if (numberAt(a, i) && numberAt(b, j)) {
      double x = 0.0, y = 0.0;
      const std::from_chars_result r = std::from_chars(a.data() + i, a.data() + a.size(), x);
      const std::from_chars_result q = std::from_chars(b.data() + j, b.data() + b.size(), y);
      if (std::memcmp(&x, &y, sizeof x) != 0) return "number at " + std::to_string(i) + ": " + a.substr(i, 24) + " | " + b.substr(j, 24);
      i = static_cast<size_t>(r.ptr - a.data());
      j = static_cast<size_t>(q.ptr - b.data());
      continue;
    }
    if (a[i] != b[j]) return "at " + std::to_string(i) + ": " + a.substr(i, 40) + " | " + b.substr(j, 40);
    if (a[i] == '"') inString = !inString;
    if (inString && a[i] == '\\' && i + 1 < a.size() && j + 1 < b.size()) {
      if (a[i + 1] != b[j + 1]) return "escape at " + std::to_string(i);
      ++i, ++j;
    }
    ++i, ++j;
  }
  return i == a.size() && j == b.size() ? "" : "lengths " + std::to_string(a.size()) + ", " + std::to_string(b.size());
}

// The text is the library's, or (where the library's printing of doubles
// is not the shortest) a shorter text in the same layout for the same double.
bool sameOrShorter(const std::string& text, const std::string& expected) {
  if (text == expected) return true;
  double x = 0.0, y = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), x);
  std::from_chars(expected.data(), expected.data() + expected.size(), y);
  return std::memcmp(&x, &y, sizeof x) == 0 && text.size() < expected.size() &&
         (text.find('e') == std::string::npos) == (expected.find('e') == std::string::npos);
}

class JsonText : public ::testing::Test {
 protected:
  void SetUp() override { resetEngine(); }
  void TearDown() override { resetEngine(); }
};

// Every kind of float the document holds, and a million random bit
// patterns: the number as the library prints the double of its shortest
// decimal (whole numbers with ".0", an exponent from 1e15 and below 1e-4).
TEST_F(JsonText, StoredNumbersAreWrittenAsTheLibraryWritesThem) {
  std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 300.0f, 216273632.0f, 0.001f, 1e-4f, 9.9e-5f, 1.5e-5f,
                               1e-5f, 1e15f, 9.99e14f, 1e16f, 2e15f, 1e30f, -1.01e30f, 1e-30f, 0.1f, 123456.79f,
                               3.4028235e38f, 1.1754944e-38f, 1e-45f, 100000.0f, 0.8645742f, -84433.19f};
  std::mt19937 random(31);
  for (int i = 0; i < 1000000; ++i) {
    const uint32_t bits = random();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
  }
  // The library's printing of doubles is not always the shortest (about one
  // float in 150 of all bit patterns, one in 10000 of those written plain):
  // there the text is the float's shortest decimal in the same layout.
  int shorter = 0, wrong = 0;
  for (float v : values) {
    if (!std::isfinite(v)) continue;
    const std::string expected = number(v).dump();
    const std::string text = jsonNumberText(v);
    float back = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), back);
    const bool readsBack = std::memcmp(&back, &v, sizeof v) == 0;
    if (readsBack && text == expected) continue;
    if (readsBack && sameOrShorter(text, expected)) {
      ++shorter;
      continue;
    }
    if (++wrong <= 5) ADD_FAILURE() << "bits of " << v << ": " << text << " instead of " << expected;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_LT(shorter, static_cast<int>(values.size()) / 100);
  EXPECT_EQ(jsonNumberText(1.3481051e20f), "1.3481051e+20");
  EXPECT_EQ(jsonNumberText(-0.0f), "-0.0");
  EXPECT_EQ(jsonNumberText(2520.0f), "2520.0");
  EXPECT_EQ(jsonNumberText(1e-5f), "1e-05");
  EXPECT_EQ(jsonNumberText(std::nanf("")), "null");
  EXPECT_EQ(jsonNumberText(-INFINITY), "null");
}

// A value in English units is the decimal of the fewest digits that reads
// back (plain or with an exponent, as "%.*g" writes it; a float's takes at
// most 10 digits, and a decimal of up to 15 is the shortest of its double):
// laid out as the library prints the double of that decimal.
TEST_F(JsonText, DecimalsOfEveryLengthAreLaidOutAsTheLibraryWritesThem) {
  std::mt19937_64 random(23);
  std::uniform_real_distribution<double> exponent(-40.0, 40.0);
  int wrong = 0;
  for (int i = 0; i < 200000; ++i) {
    const double v = (i % 2 ? -1.0 : 1.0) * std::pow(10.0, exponent(random));
    const int digits = 1 + i % 15;
    char text[40], laid[40];
    const int n = std::snprintf(text, sizeof text, "%.*g", digits, v);
    const std::string written(laid, jsonDecimal(laid, text, text + n));
    const std::string expected = Json(std::strtod(text, nullptr)).dump();
    if (sameOrShorter(written, expected)) continue;
    if (++wrong <= 5) ADD_FAILURE() << text << ": " << written << " instead of " << expected;
  }
  EXPECT_EQ(wrong, 0);
  const struct {
    const char* text;
    const char* laid;
  } cases[] = {{"2520", "2520.0"},       {"1e+15", "1e+15"},     {"1e+14", "100000000000000.0"},
               {"0.0001", "0.0001"},     {"1e-05", "1e-05"},     {"-1.5e-07", "-1.5e-07"},
               {"0", "0.0"},             {"-0", "-0.0"},         {"1.2345e+100", "1.2345e+100"},
               {"123.450", "123.45"},    {"0.000120", "0.00012"}, {"7.5e2", "750.0"}};
  for (const auto& c : cases) {
    char laid[40];
    EXPECT_EQ(std::string(laid, jsonDecimal(laid, c.text, c.text + std::strlen(c.text))), c.laid) << c.text;
  }
}

// Outside the numbers, byte for byte: the maximal diagram calculated (SI and
// English units, with and without the explain list), with a contradiction
// among its given values, and stored with damaged texts, names that are not
// UTF-8, quotes and control characters, an unused composition entry and an
// equilibrium Reactor.
TEST_F(JsonText, DocumentsAreWrittenAsTheLibraryDumpsThem) {
  kxtest::buildMaximalDocument();
  ASSERT_EQ(calculateDocument(), 1);
  JsonRun run;
  run.calculated = true;
  run.messages = {"A message with \"quotes\"\tand a tab.", "Ende \xc3\xa4 gut", "bad \xff byte"};
  EXPECT_EQ(difference(documentJsonText(run), reference(run, nullptr)), "");
  const std::vector<std::string> explain = {"state 3 T: given", "", "line\nbreak"};
  EXPECT_EQ(difference(documentJsonText(run, &explain), reference(run, &explain)), "");
  gDoc.units = 0;
  EXPECT_EQ(difference(documentJsonText(run), reference(run, nullptr)), "");
  gDoc.units = 1;

  // the first compressor's exit far below its isentrope: its efficiency contradicted
  kxtest::buildMaximalDocument();
  setStateValue(2, kT, 400.0f);
  run.outcome = calculateDocument();
  ASSERT_GT(conflictCount(), 0);
  EXPECT_EQ(difference(documentJsonText(run), reference(run, nullptr)), "");
  gDoc.units = 0;
  EXPECT_EQ(difference(documentJsonText(run), reference(run, nullptr)), "");
  gDoc.units = 1;

  std::strcpy(gDoc.species[0].name, "A\x01\x7f\"\\\xe9");
  gDoc.states[2].composition[kMaxSpecies - 1] = {3, 0.25f, kUser};
  gDoc.processes[kxtest::kMaximalDocumentReactor].equilibrium = 1;
  gDoc.processes[kxtest::kMaximalDocumentReactor].equilibriumFound = -1;
  char* label = static_cast<char*>(std::malloc(kTextBufferSize));  // owned by the document from here
  std::strcpy(label, "\xc3(\x80 \xed\xa0\x80 \xf4\x90\x80\x80 ok");
  gDoc.texts[0] = {label, 40, 50};
  gDoc.textCount = 1;
  gDoc.states[1].var[kT] = -0.0f;
  gDoc.states[3].var[kP] = std::nanf("");
  JsonRun stored;
  EXPECT_EQ(difference(documentJsonText(stored), reference(stored, nullptr)), "");
  // an empty document: empty arrays as []
  resetEngine();
  EXPECT_EQ(difference(documentJsonText(stored), reference(stored, nullptr)), "");
}

}  // namespace
