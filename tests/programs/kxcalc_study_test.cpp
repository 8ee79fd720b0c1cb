// kxcalc's studies as a user runs them: sweeps with their CSV and chart,
// --explain, and diagrams written as JSON (read, calculated, saved and
// round-tripped), with the exit status of every bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "programs/kxcalc_fixture.h"

using namespace files_test;

namespace {

// The tests hand kxcalc either the binary Brayton document or JSON text put on disk by writeText,
// and read the answer from standard output, standard error or the files it saves. The round trips
// feed the output of one run to the next, so their runs must stay in order.
class KxcalcStudy : public ::testing::Test {
 protected:
  void TearDown() override { initDocument(); }
  TempDir dir;
};

// A newline at the end of the text adds no empty last entry, and empty text gives an empty vector,
// so the size is the number of rows including a CSV header.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before kxcalc is started on it. An existing file is replaced, which lets a loop reuse one name.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST_F(KxcalcStudy, SweepWritesOneRowPerPointAndAChart) {
  const std::string doc = saveBrayton(dir), svg = dir.file("w.svg");
  KxcalcRun r = kxcalc(dir, "--sweep 'state 1 P 2e5 1e6 5' --show 'process 0 W' --show 'state 1 T' --plot " + svg + " " + doc);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = lines(r.out);
  // One header and five points.
  ASSERT_EQ(rows.size(), 6u) << r.out;
  EXPECT_EQ(rows[0], "state 1 P [Pa],process 0 W [J/kg],state 1 T [Kelvin],messages");
  // rfind with position 0 is a prefix test. The last point is the 1 MPa the document itself gives,
  // and matching just the leading digits of the work leaves room for rounding in the rest.
  EXPECT_EQ(rows[5].rfind("1000000,-32", 0), 0u) << rows[5];  // the document's own point: W about -327 kJ/kg
  const std::string chart = readText(svg);
  EXPECT_NE(chart.find("<svg"), std::string::npos);
  size_t points = 0;
  for (size_t at = 0; (at = chart.find("class=\"point\"", at)) != std::string::npos; ++at) ++points;
  // Five points for each of the two shown quantities. A sweep this short keeps its markers, unlike
  // the 100000-point one in the chart tests, which must have none.
  EXPECT_EQ(points, 10u);
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(KxcalcStudy, EnglishSweepTakesAndGivesEnglishUnits) {
  const std::string doc = saveBrayton(dir);
  // 540 and 720 degrees Rankine are 300 and 400 K, so the first point repeats the inlet
  // temperature of the saved document and its known exit temperature can be expected.
  KxcalcRun r = kxcalc(dir, "--english --sweep 'state 0 T 540 720 2' --show 'state 1 T' " + doc);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = lines(r.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "state 0 T [Rankine],state 1 T [Rankine],messages");
  // Takes the field after the first comma; stod stops at the next one. 617.64 K is 1111.75 degrees
  // Rankine, and the tolerance of 0.2 is about 0.11 K.
  EXPECT_NEAR(std::stod(rows[1].substr(rows[1].find(',') + 1)), 617.64 * 1.8, 0.2);
}

// Used by two tests: arguments holds command-line options in one and the whole text of a JSON
// document in the other. message is a part of the expected error text, not all of it.
struct BadRun {
  const char* arguments;
  const char* message;
};

TEST_F(KxcalcStudy, BadSweepsAndCombinationsExitTwoWithAClearMessage) {
  const std::string doc = saveBrayton(dir);
  // The document path is appended to each entry. In the last one --sweep therefore takes the path
  // as its value, and the complaint is that no document was given.
  const BadRun cases[] = {
      {"--sweep 'state 9 P 1 2 3' --show 'state 1 T'", "state 9 does not exist"},
      {"--sweep 'state 0 Q 1 2 3' --show 'state 1 T'", "unknown state variable 'Q'"},
      {"--sweep 'state 0 P -5 1e5 3' --show 'state 1 T'", "is not positive"},
      {"--sweep 'state 0 Vo 1 2 3' --show 'state 1 T'", "always calculated"},
      {"--sweep 'state 0 P 1e5 2e5 3' --show 'state 7 T'", "--show state 7 does not exist"},
      {"--sweep 'state 0 P 1e5 2e5 3'", "needs at least one --show"},
      {"--sweep 'state 0 P 1e5 2e5 3' --show 'state 1 T' --json", "cannot be combined"},
      {"--show 'state 1 T'", "go with --sweep"},
      {"--sweep", "no document given"},
  };
  for (const BadRun& c : cases) {
    KxcalcRun r = kxcalc(dir, std::string(c.arguments) + " " + doc);
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << " -> " << r.err;
    // A refused run must leave standard output empty, so that a reader of the CSV never takes part
    // of a table for a result.
    EXPECT_TRUE(r.out.empty()) << c.arguments;
  }
}

TEST_F(KxcalcStudy, ExplainNamesWhatIsMissingAndNothingForACompleteDocument) {
  const std::string complete = saveBrayton(dir);
  // Everything in this document can be calculated, so the explanation has nothing to list and must
  // print no text at all.
  KxcalcRun r = kxcalc(dir, "--explain " + complete);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // Without the compressor efficiency its exit and work stay unknown.
  KxcalcRun j = kxcalc(dir, "--no-calc --json " + complete);
  nlohmann::json doc = nlohmann::json::parse(j.out);
  doc["processes"][0]["status"] = "??P?????";
  // One letter per process variable, in the order W, TW, Q, TS, eff, MO, MA, VR. Here Q stays
  // preset and MO given by the user, while the efficiency becomes unknown.
  doc["processes"][0]["status"] = "??P??U??";  // MO stays given
  writeText(dir.file("open.json"), doc.dump());
  KxcalcRun e = kxcalc(dir, "--explain " + dir.file("open.json"));
  // An incomplete document is no failure for --explain: the exit status is still 0.
  EXPECT_EQ(e.status, 0) << e.err;
  // With the exit pressure given, either the work or the efficiency is enough to fix the exit
  // state, so the advice offers both.
  EXPECT_NE(e.out.find("process 0 (Compressor): give one of W or Effic\n"), std::string::npos) << e.out;
  KxcalcRun ej = kxcalc(dir, "--json --explain " + dir.file("open.json"));
  nlohmann::json out = nlohmann::json::parse(ej.out);
  ASSERT_TRUE(out["explain"].is_array());
  // Compares the number of entries with the number of text lines, so both forms must report the
  // same amount of advice.
  EXPECT_EQ(out["explain"].size(), lines(e.out).size());
}

TEST_F(KxcalcStudy, BinaryJsonBinaryGivesTheSameFile) {
  const std::string doc = saveBrayton(dir);
  // A calculated document, so that every value and status is exercised.
  ASSERT_EQ(kxcalc(dir, "--save " + dir.file("calc.kx1") + " " + doc).status, 0);
  // --no-calc matters in both conversions: a new calculation could fill in or change values and
  // hide a loss on the way through JSON.
  KxcalcRun j = kxcalc(dir, "--no-calc --json -o " + dir.file("calc.json") + " " + dir.file("calc.kx1"));
  ASSERT_EQ(j.status, 0) << j.err;
  KxcalcRun back = kxcalc(dir, "--no-calc --save " + dir.file("back.kx1") + " " + dir.file("calc.json"));
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(readText(dir.file("back.kx1")), readText(dir.file("calc.kx1")));
  // and the JSON of the copy is the JSON of the original
  KxcalcRun again = kxcalc(dir, "--no-calc --json " + dir.file("back.kx1"));
  EXPECT_EQ(again.out, readText(dir.file("calc.json")));
}

TEST_F(KxcalcStudy, AHandWrittenDiagramCalculates) {
  // The same compressor as in saveBrayton, from 1 bar and 300 K to 10 bar at efficiency 0.85, so
  // the same exit temperature is expected. In the state status the letters at 0, 1 and 7 mark P, T
  // and Ve as given.
  writeText(dir.file("hand.json"), R"({
    "flowType": 1,
    "states": [
      {"kind": 0, "var": [100000, 300, 0, 0, 0, 0, 0, 0, 0, 0], "status": "UU?????U??",
       "composition": [{"name": "AiR", "fraction": 1}], "x": 100, "y": 200},
      {"kind": 2, "var": [1000000, 0, 0, 0, 0, 0, 0, 0, 0, 0], "status": "U??????U??", "x": 300, "y": 200}
    ],
    "processes": [
      {"name": "Compressor", "inlet": 0, "exit": 1,
       "var": [0, 0, 0, 298, 0.85, 1, 0, 0], "status": "??PUUU??", "x": 200, "y": 200}
    ],
    "texts": [{"text": "my compressor", "x": 150, "y": 100}]
  })");
  KxcalcRun r = kxcalc(dir, "--json " + dir.file("hand.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::json out = nlohmann::json::parse(r.out);
  EXPECT_NEAR(out["states"][1]["var"][1].get<double>(), 617.64, 0.05);
  // The given pressure keeps its U, and the temperature, unknown in the input, is now marked C for
  // calculated.
  EXPECT_EQ(out["states"][1]["status"].get<std::string>().substr(0, 2), "UC");
  EXPECT_EQ(out["texts"][0]["text"], "my compressor");
}

TEST_F(KxcalcStudy, BadJsonDocumentsNameTheFirstBadKey) {
  // The expected texts name the key with its index where one applies. The value 1e39 is a valid
  // double but exceeds the largest float, about 3.4e38, so it must be refused rather than stored
  // as infinity.
  const BadRun cases[] = {
      {R"({"flowType": 1, "states": [{"kind": 0, "var": [1, 2]}], "processes": []})", "states[0].var: not 10 values"},
      {R"({"flowType": 1, "states": [{"kind": 0, "var": [1,2,3,4,5,6,7,8,9,"x"]}], "processes": []})", "states[0].var[9]: not a number"},
      {R"({"flowType": 1, "states": [{"kind": 0, "status": "UU"}], "processes": []})", "states[0].status: not a string of 10"},
      {R"({"flowType": 1, "states": [{"kind": 0}], "processes": [{"type": 2, "inlet": 0, "exit": 5}]})", "exit state 5 beyond the 1 states"},
      {R"({"flowType": 1, "states": [{"kind": 0}], "processes": [{"type": 2, "inlet": 0}]})", "processes[0].exit: missing"},
      {R"({"flowType": 7, "states": [], "processes": []})", "flowType: outside -1..1"},
      {R"({"states": [], "processes": []})", "flowType: missing"},
      {R"({"flowType": 1, "states": [{"kind": 0, "composition": [{"name": "Unobtainium"}]}], "processes": []})", "no specie 'Unobtainium'"},
      {R"({"flowType": 1, "states": [{"kind": 0, "var": [1e39,0,0,0,0,0,0,0,0,0]}], "processes": []})", "outside the range"},
      {R"({"flowType": 1, "states": [], "processes": [], "texts": [{"text": 5}]})", "texts[0].text: not a string"},
      {R"({"flowType": 1, "states": [], "processes": [)", "not valid JSON"},
      {R"({"flowType": 1, "states": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]], "processes": []})", "nested deeper"},
      {R"({"flowType": 1, "units": "metric", "states": [], "processes": []})", "units: not"},
  };
  for (const BadRun& c : cases) {
    writeText(dir.file("bad.json"), c.arguments);
    KxcalcRun r = kxcalc(dir, "--json " + dir.file("bad.json"));
    // A document that cannot be accepted gives 2, as bad options do; 1 is the status of a
    // calculation that stopped.
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << " -> " << r.err;
  }
}

}  // namespace
