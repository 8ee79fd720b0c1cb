// Parametric sweeps: points, recalculation at every point, failures, the CSV
// table and the SVG chart, on the engine alone.
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "study/study.h"
#include "study_fixture.h"

namespace {

using studytest::StudyTest;

// Keeps the order of the texts; the values of a SweepRow follow the same order, so values[0]
// belongs to the first text.
std::vector<ValueRef> refs(std::initializer_list<const char*> texts) {
  std::vector<ValueRef> out;
  for (const char* t : texts) {
    ValueRef v;
    std::string why;
    EXPECT_TRUE(parseValueRef(t, v, why)) << t << ": " << why;
    out.push_back(v);
  }
  return out;
}

// Parsing reads the text and checkSweep tests it against the current document, so the diagram must
// be built before this is called. The log flag selects equal ratios between points instead of
// equal differences.
SweepPlan plan(const char* text, bool log = false) {
  SweepPlan s;
  std::string why;
  EXPECT_TRUE(parseSweepPlan(text, log, s, why)) << why;
  EXPECT_TRUE(checkSweep(s, why)) << why;
  return s;
}

// Takes the writer as a function pointer, which lets the CSV and SVG writers share this helper
// since their signatures match. The file must be rewound before it is read back.
std::string captured(bool (*write)(FILE*, const SweepPlan&, const std::vector<ValueRef>&, const std::vector<SweepRow>&),
                     const SweepPlan& s, const std::vector<ValueRef>& shown, const std::vector<SweepRow>& rows) {
  FILE* f = std::tmpfile();
  EXPECT_TRUE(write(f, s, shown, rows));
  std::rewind(f);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  return text;
}

// Closed form of the compressor of constant-cp air: exit temperature and work.
void compressor(double t1, double ratio, double eta, double& t2, double& w) {
  // Work done on the gas counts as negative. From 300 K at ratio 2 and efficiency 0.85, the
  // isentropic rise of about 63.9 K becomes 75.2 K, so t2 is about 375.2 K and w about -77.5
  // kJ/kg.
  const double cp = 1029.6, r = 8314.34 / 28.97;
  const double t2s = t1 * std::pow(ratio, r / cp);
  t2 = t1 + (t2s - t1) / eta;
  w = -cp * (t2 - t1);
}

TEST_F(StudyTest, PressureRatioSweepMatchesTheClosedFormAtEveryPoint) {
  studytest::brayton();
  // Both ends count as points, so ten points leave nine steps of 1.8e6 / 9 = 2e5 Pa.
  const SweepPlan s = plan("state 1 P 2e5 2e6 10");
  // The inlet temperature is a given value that the sweep does not touch, so its column must stay
  // at 300 K.
  const auto shown = refs({"process 0 W", "state 1 T", "state 0 T"});
  const std::vector<SweepRow> rows = runSweep(s, shown);
  ASSERT_EQ(rows.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    const SweepRow& r = rows[static_cast<size_t>(i)];
    EXPECT_DOUBLE_EQ(r.swept, 2e5 + 2e5 * i);
    // Must stop the test here, since the values of a point that was not calculated are NaN and the
    // comparisons below would mean nothing.
    ASSERT_TRUE(r.calculated) << r.messages;
    double t2, w;
    compressor(300.0, r.swept / 1e5, 0.85, t2, w);
    EXPECT_NEAR(r.values[0], w, std::fabs(w) * 2e-3) << "point " << i;
    EXPECT_NEAR(r.values[1], t2, 0.5) << "point " << i;
    EXPECT_DOUBLE_EQ(r.values[2], 300.0);
  }
  // The document is left as it was given: state 1 P as typed, nothing calculated.
  EXPECT_EQ(gDoc.states[1].var[kP], 1000000.0f);
  // This temperature was calculated at the points of the sweep, so a known status here would mean
  // that a result had leaked into the document.
  EXPECT_EQ(gDoc.states[1].varStatus[kT], kUnknown);
}

TEST_F(StudyTest, EachPointStartsFromTheDocumentNotFromThePreviousPoint) {
  studytest::brayton();
  const auto shown = refs({"state 1 T"});
  // A sweep may run downwards. The same pressure then has index 0 in one table and index 1 in the
  // other, and the results must agree whatever point came before.
  const std::vector<SweepRow> down = runSweep(plan("state 1 P 2e6 2e5 2"), shown);
  const std::vector<SweepRow> up = runSweep(plan("state 1 P 2e5 2e6 2"), shown);
  ASSERT_EQ(down.size(), 2u);
  EXPECT_DOUBLE_EQ(down[0].values[0], up[1].values[0]);
  EXPECT_DOUBLE_EQ(down[1].values[0], up[0].values[0]);
}

TEST_F(StudyTest, LogarithmicPointsHaveEqualRatios) {
  studytest::brayton();
  // Five points over two decades make four steps, each a factor of 10^0.5, about 3.16.
  const SweepPlan s = plan("state 1 P 1e5 1e7 5", true);
  const double expected[] = {1e5, 1e5 * std::sqrt(10.0), 1e6, 1e6 * std::sqrt(10.0), 1e7};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(sweepPoint(s, i), expected[i], expected[i] * 1e-12);
}

TEST_F(StudyTest, AFailingPointLeavesItsValuesEmptyAndKeepsItsMessages) {
  // Cooling air at 300 K by 100 kJ/kg at constant pressure leaves about
  // 203 K; by 1000 kJ/kg it would end below 0 K, and that calculation is
  // abandoned.
  studytest::chain({kIsobaric});
  studytest::giveState(0, kP, 100000.0f);
  studytest::giveState(0, kT, 300.0f);
  // The heat can be swept here because chain() does not preset Q for an isobaric process. The
  // second point would end near 300 - 971 = -671 K.
  const SweepPlan s = plan("process 0 Q -1e5 -1e6 2");
  const auto shown = refs({"state 1 T", "state 1 SV"});
  const std::vector<SweepRow> rows = runSweep(s, shown);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_TRUE(rows[0].calculated) << rows[0].messages;
  EXPECT_NEAR(rows[0].values[0], 300.0 - 1e5 / 1029.6, 0.05);
  // The ideal gas law v = R T / P, using the temperature just checked: 287 * 202.9 / 1e5 is about
  // 0.582 m3/kg.
  EXPECT_NEAR(rows[0].values[1], 8314.34 / 28.97 * rows[0].values[0] / 1e5, 1e-4);
  EXPECT_FALSE(rows[1].calculated);
  // NaN compares unequal even to itself, so isnan is needed to recognise the empty values.
  EXPECT_TRUE(std::isnan(rows[1].values[0]) && std::isnan(rows[1].values[1]));
  EXPECT_NE(rows[1].messages.find("Unrealistic data set."), std::string::npos) << rows[1].messages;
  const std::string csv = captured(writeSweepCsv, s, shown, rows);
  // Cuts out the text from the start of the last row. The three commas that follow the swept value
  // enclose two empty cells, and the messages come after them.
  const std::string last = csv.substr(csv.rfind("-1000000,"));
  EXPECT_EQ(last.rfind("-1000000,,,", 0), 0u) << csv;
  EXPECT_NE(last.find("Unrealistic data set."), std::string::npos) << csv;
  // Searching backwards from position 0 can match at the very start alone, which makes this a
  // prefix test.
  EXPECT_EQ(csv.rfind("process 0 Q [J/kg],state 1 T [Kelvin],state 1 SV [m3/kg],messages\n", 0), 0u) << csv;
}

TEST_F(StudyTest, CsvHasNamedColumnsWithUnitsAndOneRowPerPoint) {
  studytest::brayton();
  const SweepPlan s = plan("process 0 Eff 0.7 0.9 3");
  const auto shown = refs({"process 0 W", "state 1 T"});
  const std::string csv = captured(writeSweepCsv, s, shown, runSweep(s, shown));
  // Expects an efficiency from 0.7 to 0.9, a negative work that may have an exponent, a positive
  // temperature and an empty messages cell, hence the comma at the end.
  const std::regex row(R"(^0\.[789]\d*,-\d+(\.\d+)?(e\+\d+)?,\d+(\.\d+)?,$)");
  std::vector<std::string> lines;
  // Collects the text before each newline; a last line without one would be dropped. Three points
  // and the header make four lines.
  for (size_t at = 0, end; (end = csv.find('\n', at)) != std::string::npos; at = end + 1) lines.push_back(csv.substr(at, end - at));
  ASSERT_EQ(lines.size(), 4u) << csv;
  EXPECT_EQ(lines[0].rfind("process 0 Eff [", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(",process 0 W [J/kg],state 1 T [Kelvin],messages"), std::string::npos) << lines[0];
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], row)) << lines[i];
}

TEST_F(StudyTest, EnglishUnitsInAndOut) {
  studytest::brayton();
  const auto shown = refs({"state 1 T"});
  // Must run before the units are switched, because both the plan's numbers and the results are in
  // the document's units.
  const std::vector<SweepRow> si = runSweep(plan("state 0 T 300 400 2"), shown);
  gDoc.units = 0;
  const SweepPlan s = plan("state 0 T 540 720 2");  // the same temperatures in degrees Rankine
  const std::vector<SweepRow> english = runSweep(s, shown);
  ASSERT_EQ(english.size(), 2u);
  // One kelvin is 1.8 degrees Rankine: 300 K is 540 and 400 K is 720, so the results must differ
  // by the same factor.
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(english[static_cast<size_t>(i)].values[0], si[static_cast<size_t>(i)].values[0] * 1.8, 0.05);
  EXPECT_EQ(valueName(s.value), "state 0 T [Rankine]");
}

TEST_F(StudyTest, SvgChartCarriesEveryPointWhereItsAxesPutIt) {
  studytest::brayton();
  const SweepPlan s = plan("state 1 P 2e5 1e6 5");
  const auto shown = refs({"process 0 W", "state 1 T"});
  const std::vector<SweepRow> rows = runSweep(s, shown);
  const std::string svg = captured(writeSweepSvg, s, shown, rows);
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find(">state 1 P [Pa]</text>"), std::string::npos);
  EXPECT_NE(svg.find(">process 0 W [J/kg]</text>"), std::string::npos);
  // Captures the screen position in groups 1 and 2 and the plotted values in groups 3 and 4. The
  // raw string needs its own delimiter because the pattern itself contains a parenthesis followed
  // by a quote.
  const std::regex circle(R"re(<circle class="point" cx="([-\d.]+)" cy="([-\d.]+)"[^>]*data-x="([^"]+)" data-y="([^"]+)")re");
  std::vector<std::smatch> points;
  // The matches hold iterators into svg, so that string must stay alive and unchanged while points
  // is in use.
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), circle); it != std::sregex_iterator(); ++it) points.push_back(*it);
  ASSERT_EQ(points.size(), 10u);
  for (size_t c = 0; c < 2; ++c) {
    for (size_t i = 0; i < 5; ++i) {
      // The circles come curve by curve, five to a curve: index 7 is 1 * 5 + 2, the third point of
      // the temperature curve.
      const std::smatch& m = points[c * 5 + i];
      EXPECT_NEAR(std::stod(m[3]), rows[i].swept, rows[i].swept * 1e-8);
      EXPECT_NEAR(std::stod(m[4]), rows[i].values[c], std::fabs(rows[i].values[c]) * 1e-8);
      if (i > 0) {
        const std::smatch& prev = points[c * 5 + i - 1];
        EXPECT_GT(std::stod(m[1]), std::stod(prev[1]));  // x grows with the swept value
        // screen y falls as the value rises
        const bool rises = rows[i].values[c] > rows[i - 1].values[c];
        // Comparing the two conditions covers both directions. With rising pressure the work grows
        // more negative, so its y increases, while the temperature rises and its y decreases.
        EXPECT_EQ(std::stod(m[2]) < std::stod(prev[2]), rises);
      }
    }
  }
}

// Keeping just a part of the message lets the rest of the wording change without breaking the
// test.
struct BadSpec {
  const char* text;
  bool log;
  const char* reason;  // a part of the message
};

TEST_F(StudyTest, BadSweepSpecificationsSayWhy) {
  studytest::brayton();
  // The cases rely on the Brayton chain: states 0 to 4, processes 0 to 3, a compressor as process
  // 0 with its heat preset, and an isobaric process 1. The value 1e40 lies beyond the range of a
  // float, about 3.4e38.
  const BadSpec cases[] = {
      {"state 0 P 1e5 1e6", false, "expected"},
      {"stat 0 P 1e5 1e6 10", false, "neither"},
      {"state x P 1e5 1e6 10", false, "not a state number"},
      {"state 0 Q 1e5 1e6 10", false, "unknown state variable 'Q'"},
      {"process 0 P 1 2 10", false, "unknown process variable 'P'"},
      {"state 0 P 1e5 abc 10", false, "'abc' is not a number"},
      {"state 0 P 1e5 1e6 0", false, "number of points"},
      {"state 0 P 1e5 1e6 1", false, "number of points"},
      {"state 0 P -1 1e6 3", true, "two positive ends"},
      {"state 9 P 1e5 1e6 10", false, "state 9 does not exist (the document has 5 states)"},
      {"process 7 W 1 2 3", false, "process 7 does not exist"},
      {"state 0 Z 1 2 3", false, "always calculated"},
      {"state 0 P -1e5 1e5 3", false, "is not positive"},
      {"state 0 Ve -1 1 3", false, "is negative"},
      {"process 0 Q 1 2 3", false, "preset by the process type"},
      {"process 1 Eff 0.5 0.9 3", false, "does not belong to a Isobaric"},
      {"process 0 TW 1 2 3", false, "does not belong"},
      {"state 0 T 300 1e40 3", false, "out of range"},
  };
  for (const BadSpec& c : cases) {
    SweepPlan s;
    std::string why;
    // checkSweep runs only on a plan that parsed, so why holds the message of the step that
    // refused. A fresh plan and text per case keep an earlier reason from matching.
    const bool ok = parseSweepPlan(c.text, c.log, s, why) && checkSweep(s, why);
    EXPECT_FALSE(ok) << c.text;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << " -> " << why;
  }
}

}  // namespace
