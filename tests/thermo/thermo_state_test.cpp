// Completion of one state: which variables follow from which, the order in
// which the temperature sources win, the never-overwrite rule, and the
// status predicates and topology checks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "thermo/thermo.h"
#include "thermo/thermo_fixture.h"

using namespace thermo_fixture;

namespace {

// Air has a constant cp here, so the closed forms stay simple: H is cp (T - 298) and the
// temperature part of S is cp ln(T/298).
constexpr double kAirCp = 1029.6;
constexpr double kAirRefS = 3032.3;

// Puts built-in air into state 0 with its mixture data set up and no state variable known. Tests
// add inputs with give(), run completeState(0) and read the results through s() and known().
class StateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initDocument();
    makeState(0, {{0, 1.0f}});  // built-in air
    ASSERT_TRUE(setUpMixture(0));
    // Taken from the engine's own mixture, so the expected values and the code under test share
    // one gas constant. It has to follow setUpMixture.
    r = gDoc.states[0].gasConst;
  }
  const StateRecord& s() const { return gDoc.states[0]; }
  bool known(int var) const { return isKnown(s().varStatus[var]); }
  // Entropy of air at (T, P), closed form.
  double airS(double t, double p) const { return kAirRefS + kAirCp * std::log(t / 298.0) - r * std::log(p / 1e5); }
  double r = 0.0;
};

// At 298 K and 100 kPa both logarithms in the entropy vanish, which leaves S at its reference
// value; H is zero, so U is -R T. Z reduces to the kinetic energy, 30 * 30 / 2 = 450 J/kg.
TEST_F(StateTest, ReferenceStateFromPressureAndTemperature) {
  gDoc.flowType = kSSSF;
  give(0, kP, 100000.0f);
  give(0, kT, 298.0f);
  give(0, kVe, 30.0f);
  EXPECT_EQ(completeState(0), 1);
  EXPECT_NEAR(s().var[kS], kAirRefS, 1e-3);
  EXPECT_NEAR(s().var[kSV], r * 298.0 / 100000.0, 1e-6);
  EXPECT_EQ(s().var[kH], 0.0f);
  EXPECT_NEAR(s().var[kU], -r * 298.0, 0.01);
  EXPECT_NEAR(s().var[kZ], 450.0, 0.01);
  for (int v : {kS, kSV, kH, kU, kZ}) EXPECT_EQ(s().varStatus[v], kCalculated) << v;
  // A second pass finds nothing new and returns 0; the return value tells whether the call
  // determined something.
  EXPECT_EQ(completeState(0), 0);
}

// Known inputs -> the variables that must follow (all others stay unknown).
// Values are those of air at 600 K and 200 kPa.
TEST_F(StateTest, CompletionFromEachPairOfInputs) {
  // With R about 287 J/(kg K) this gives SV = 0.861 m3/kg, H = 310.9 kJ/kg, U = 138.7 kJ/kg and S
  // about 3554 J/(kg K).
  const double t = 600.0, p = 200000.0, v = r * t / p;
  const double h = kAirCp * (t - 298.0), u = h - r * t, sv = airS(t, p);
  struct Case {
    const char* what;
    std::initializer_list<int> given;
    std::initializer_list<int> follow;
  };
  // For an ideal gas H and U depend on T alone, so the pairs T H and H U carry no information on
  // pressure: P, SV and S must stay unknown there.
  const Case cases[] = {
      {"P T", {kP, kT}, {kSV, kH, kU, kS}},
      {"T H", {kT, kH}, {kU}},
      {"H U", {kH, kU}, {kT}},
      {"P SV", {kP, kSV}, {kT, kH, kU, kS}},
      {"S SV", {kS, kSV}, {kT, kP, kH, kU}},
      {"P S", {kP, kS}, {kT, kSV, kH, kU}},
      {"T S", {kT, kS}, {kP, kSV, kH, kU}},
      {"U SV", {kU, kSV}, {kT, kP, kH, kS}},
      {"H P", {kH, kP}, {kT, kSV, kU, kS}},
  };
  // Indexed by the state variable constants, so the order must match them. The four trailing zeros
  // are not read, because no case names those variables.
  const double value[kStateVars] = {p, t, v, h, u, sv, 0, 0, 0, 0};
  // The bounds allow for about 1 K of error in a temperature found by inversion: 1 K is 1029.6
  // J/kg in H, and 1/600 = 0.17 % in SV at fixed P.
  const double tolerance[kStateVars] = {p * 2e-3, 1.0, v * 2e-3, 1100.0, 1100.0, 1.5, 0, 0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Start again with nothing known; values left from the previous case would be kept and would
    // hide what this pair determines.
    makeState(0, {{0, 1.0f}});
    ASSERT_TRUE(setUpMixture(0));
    for (int g : c.given) give(0, g, static_cast<float>(value[g]));
    EXPECT_EQ(completeState(0), 1);
    bool expected[kStateVars] = {};
    for (int g : c.given) expected[g] = true;
    for (int f : c.follow) {
      expected[f] = true;
      ASSERT_EQ(s().varStatus[f], kCalculated) << f;
      EXPECT_NEAR(s().var[f], value[f], tolerance[f]) << f;
    }
    // Checks both directions: a variable determined beyond the list fails just like a missing one.
    // Z stays unknown since no velocity is given.
    for (int var = 0; var < kStateVars; ++var) EXPECT_EQ(known(var), expected[var]) << var;
    EXPECT_EQ(completeState(0), 0);
  }
}

// Over-determined states: the temperature comes from the first source in
// the order (P,S), (SV,S), H, U, (P,SV); the other inputs are kept as given.
TEST_F(StateTest, TemperatureSourcesWinInRuleOrder) {
  const double p = 200000.0;
  struct Case {
    const char* what;
    std::initializer_list<int> given;
    double expectedT;
  };
  // Each input below is consistent with its own temperature.
  auto valueFor = [&](int var, double t) -> double {
    switch (var) {
      case kP: return p;
      case kSV: return r * t / p;
      case kH: return kAirCp * (t - 298.0);
      case kU: return kAirCp * (t - 298.0) - r * t;
      case kS: return airS(t, p);
      default: return 0.0;
    }
  };
  // Source temperatures: (P,S) 600 K, SV 500 K, H 400 K, U 350 K.
  auto tempOf = [](int var) { return var == kS ? 600.0 : var == kSV ? 500.0 : var == kH ? 400.0 : var == kU ? 350.0 : 0.0; };
  // In P SV U, for example, P and SV alone would give 500 K, but U comes earlier in the order and
  // sets 350 K.
  const Case cases[] = {
      {"P S H", {kP, kS, kH}, 600.0},
      {"H U", {kH, kU}, 400.0},
      {"P SV U", {kP, kSV, kU}, 350.0},
      {"P SV H U", {kP, kSV, kH, kU}, 400.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeState(0, {{0, 1.0f}});
    ASSERT_TRUE(setUpMixture(0));
    for (int g : c.given) give(0, g, static_cast<float>(valueFor(g, tempOf(g))));
    completeState(0);
    EXPECT_NEAR(s().var[kT], c.expectedT, 1.0);
    for (int g : c.given) {
      EXPECT_EQ(s().varStatus[g], kUser) << g;
      EXPECT_FLOAT_EQ(s().var[g], static_cast<float>(valueFor(g, tempOf(g)))) << g;
    }
  }
}

// The expected pressure uses the stored temperature instead of 600 K, so the error of the
// temperature inversion does not enter the comparison.
TEST_F(StateTest, SpecificVolumeAndEntropyGivePressureFromTheGasLaw) {
  const double t = 600.0, p = 200000.0, v = r * t / p;
  give(0, kSV, static_cast<float>(v));
  give(0, kS, static_cast<float>(airS(t, p)));
  completeState(0);
  // P = R T / SV with the temperature found: exact to float rounding.
  EXPECT_NEAR(s().var[kP], static_cast<double>(r) / s().var[kSV] * s().var[kT], s().var[kP] * 1e-6);
}

TEST_F(StateTest, UserValuesAreNeverOverwritten) {
  give(0, kP, 100000.0f);
  give(0, kT, 298.0f);
  give(0, kS, 1.0f);  // disagrees with P and T
  completeState(0);
  EXPECT_EQ(s().var[kS], 1.0f);
  EXPECT_EQ(s().varStatus[kS], kUser);
  // Everything known: nothing to do, nothing changed.
  for (int v = 0; v < kStateVars; ++v) give(0, v, 7.0f, kPreset);
  // Preset values count as known just as user values do.
  EXPECT_EQ(completeState(0), 0);
  for (int v = 0; v < kStateVars; ++v) EXPECT_EQ(s().var[v], 7.0f);
}

TEST_F(StateTest, UnevaluableRelationsDetermineNothing) {
  struct Case {
    const char* what;
    int var1;
    float value1;
    int var2;
    float value2;
    int untouched;
  };
  // Each pair leads to a logarithm, exponential or division without a usable result. For S = -1e9
  // at 300 K the pressure would need exp(1e9 / 287), an exponent of about 3.5 million, where a
  // double overflows near 709.
  const Case cases[] = {
      {"zero pressure", kT, 300.0f, kP, 0.0f, kS},
      {"negative volume", kSV, -1.0f, kS, 3000.0f, kT},
      {"entropy beyond exp range", kT, 300.0f, kS, -1e9f, kP},
      {"zero volume", kT, 300.0f, kSV, 0.0f, kP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeState(0, {{0, 1.0f}});
    ASSERT_TRUE(setUpMixture(0));
    give(0, c.var1, c.value1);
    give(0, c.var2, c.value2);
    completeState(0);
    EXPECT_FALSE(known(c.untouched));
    // Unknown variables are checked too: a failed relation must not leave an infinity or NaN
    // behind in the record.
    for (int v = 0; v < kStateVars; ++v) EXPECT_TRUE(std::isfinite(s().var[v])) << v;
  }
}

// Velocity 10 m/s gives 10 * 10 / 2 = 50 J/kg. U is near -85.5 kJ/kg, where adjacent floats lie
// about 0.008 apart, so the tolerance leaves room for rounding.
TEST_F(StateTest, UnsteadyFlowUsesTheNonFlowAvailability) {
  gDoc.flowType = kUSUF;
  give(0, kP, 100000.0f);
  give(0, kT, 298.0f);
  give(0, kVe, 10.0f);
  completeState(0);
  // At the dead state U = u_ref and SV = v_ref: Z is the kinetic energy.
  EXPECT_NEAR(s().var[kZ], 50.0, 0.05);
}

// The result is 1 with everything known, 0 when just the velocity is missing, and -2 when another
// variable is missing, whether or not the velocity is known.
TEST_F(StateTest, StateCompleteness) {
  EXPECT_EQ(stateCompleteness(0), -2);
  for (int v = kP; v <= kZ; ++v) give(0, v, 1.0f);
  EXPECT_EQ(stateCompleteness(0), 0);
  give(0, kVe, 1.0f);
  EXPECT_EQ(stateCompleteness(0), 1);
  // The status decides, not the number stored.
  give(0, kU, 0.0f, kUnknown);
  EXPECT_EQ(stateCompleteness(0), -2);
  EXPECT_EQ(isStateVarKnown(0, kP), 1);
  EXPECT_EQ(isStateVarKnown(0, kU), 0);
  // kStateVars is one past the last index and must read as unknown.
  EXPECT_EQ(isStateVarKnown(0, kStateVars), 0);
}

TEST_F(StateTest, ProcessCompleteNeedsBothEndsAndTheFlowTerms) {
  for (int st : {0, 1})
    for (int v = 0; v < kStateVars; ++v) give(st, v, 1.0f);
  ProcessRecord& p = gDoc.processes[0];
  p.type = kCompressor;
  p.inlet = 0;
  p.exit = 1;
  for (int v : {kTS, kQ, kMA}) p.varStatus[v] = kUser;
  EXPECT_EQ(processComplete(0), 0);  // MO unknown
  p.varStatus[kMO] = kCalculated;
  EXPECT_EQ(processComplete(0), 1);
  EXPECT_EQ(isProcessVarKnown(0, kMO), 1);
  // All flow terms are still known here; the missing exit velocity alone makes the process
  // incomplete.
  give(1, kVe, 0.0f, kUnknown);
  EXPECT_EQ(processComplete(0), 0);
}

}  // namespace
