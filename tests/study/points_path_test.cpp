// Sweeps over points of several values and the paths of processes, on the
// engine alone, against closed forms of constant-cp air.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "study/study.h"
#include "study/study_internal.h"
#include "study_fixture.h"

namespace {

using studytest::StudyTest;

// The gas constant comes to about 287 J/(kg K), which makes the isentropic exponent kR / kCp about
// 0.279.
constexpr double kCp = 1029.6, kR = 8314.34 / 28.97;

// A text that does not parse is reported as a failure, but the default reference is still returned
// and the test goes on.
ValueRef ref(const char* text) {
  ValueRef v;
  std::string why;
  EXPECT_TRUE(parseValueRef(text, v, why)) << why;
  return v;
}

// Divides the isentropic temperature rise by the efficiency. From 300 K at ratio 2 and efficiency
// 0.7, the isentropic exit is about 363.9 K, so the real exit is 300 + 63.9 / 0.7, about 391.3 K.
double compressorExit(double t1, double ratio, double eta) {
  return t1 + (t1 * std::pow(ratio, kR / kCp) - t1) / eta;
}

TEST_F(StudyTest, PointsOfTwoValuesAreCalculatedEachFromTheDocumentAsItWas) {
  studytest::brayton();
  const auto before = studyinternal::takeSnapshot();
  // The numbers of a point stand in the order of the references passed to runPoints: pressure
  // first, then efficiency.
  const std::vector<std::vector<double>> points = {{2e5, 0.7}, {2e5, 0.9}, {1e6, 0.7}, {1e6, 0.9}};
  const auto rows = runPoints({ref("state 1 P"), ref("process 0 Eff")}, points, {ref("state 1 T")});
  ASSERT_EQ(rows.size(), points.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_TRUE(rows[i].calculated) << rows[i].messages;
    // With several values per point, swept holds the first of them, here the pressure.
    EXPECT_EQ(rows[i].swept, points[i][0]);
    EXPECT_NEAR(rows[i].values[0], compressorExit(300.0, points[i][0] / 1e5, points[i][1]), 0.05) << i;
  }
  const auto after = studyinternal::takeSnapshot();
  // Compared byte for byte, so a calculated value or status left behind by a point would show up
  // here.
  EXPECT_EQ(std::memcmp(before.states, after.states, sizeof before.states), 0);
  EXPECT_EQ(std::memcmp(before.processes, after.processes, sizeof before.processes), 0);
}

TEST_F(StudyTest, ValuesReadAsTheirShortestDecimal) {
  // Widened to double, 0.85f is about 0.850000024, so this holds only when the short decimal is
  // recovered.
  EXPECT_EQ(nearestShortest(0.85f), 0.85);
  EXPECT_EQ(nearestShortest(617.6374f), 617.6374);
  EXPECT_EQ(nearestShortest(1e6f), 1e6);
  // No particular decimal is expected here, just one that converts back to the same float.
  EXPECT_EQ(static_cast<float>(nearestShortest(0.1f + 0.2f)), 0.1f + 0.2f);
}

TEST_F(StudyTest, AnIsentropicPathFollowsTheClosedForm) {
  studytest::chain({kIsentropic});
  studytest::giveState(0, kP, 1e6f);
  studytest::giveState(0, kT, 1000.0f);
  studytest::giveState(1, kP, 1e5f);
  ASSERT_EQ(calculateDocument(), 1);
  std::vector<double> ps, ts;
  std::string why;
  ASSERT_TRUE(processPath(0, kP, kT, 20, ps, ts, why)) << why;
  // 20 steps give 21 points, because both ends are included.
  ASSERT_EQ(ps.size(), 21u);
  EXPECT_EQ(ps.front(), 1e6);
  EXPECT_EQ(ps.back(), 1e5);
  for (size_t i = 0; i < ps.size(); ++i) EXPECT_NEAR(ts[i], 1000.0 * std::pow(ps[i] / 1e6, kR / kCp), 0.05) << i;
}

TEST_F(StudyTest, PathsOfMachinesAreStraightAndUnknownEndsAreRefused) {
  studytest::brayton();
  std::vector<double> xs, ys;
  std::string why;
  EXPECT_FALSE(processPath(0, kS, kT, 10, xs, ys, why));  // not calculated yet
  EXPECT_NE(why.find("calculate the document first"), std::string::npos) << why;
  ASSERT_EQ(calculateDocument(), 1);
  ASSERT_TRUE(processPath(0, kS, kT, 10, xs, ys, why)) << why;
  EXPECT_EQ(xs.size(), 2u);
  EXPECT_FALSE(processPath(9, kS, kT, 10, xs, ys, why));
  EXPECT_FALSE(processPath(0, kS, kT, 0, xs, ys, why));
  // Copied before the path is computed, to prove below that processPath leaves the scratch record
  // as it found it.
  const StateRecord scratch = gDoc.states[kScratch];
  ASSERT_TRUE(processPath(1, kS, kT, 30, xs, ys, why)) << why;  // the heater: an isobar
  EXPECT_EQ(xs.size(), 31u);
  EXPECT_EQ(std::memcmp(&scratch, &gDoc.states[kScratch], sizeof scratch), 0);
  // Along an isobar the pressure term of the entropy drops out, leaving cp ln(T / T0). The
  // pressure itself is used just in the failure text.
  const double p = gDoc.states[1].var[kP];
  for (size_t i = 0; i < xs.size(); ++i)  // s(T, P) of constant-cp air along the isobar
    EXPECT_NEAR(xs[i] - xs[0], kCp * std::log(ys[i] / ys[0]), 0.5) << i << " at " << p;
}

}  // namespace
