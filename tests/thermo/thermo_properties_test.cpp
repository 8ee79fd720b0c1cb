// Caloric properties and their inverses: built-in air against closed forms,
// the range handling (clamping, extrapolation, tMin above 298 K, disjoint
// ranges), the identities between the properties over a full-polynomial
// mixture, and the negative-temperature check.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "calc/calc.h"
#include "harness/engine_tap.h"
#include "thermo/thermo.h"
#include "thermo/thermo_fixture.h"
#include "engine/engine.h"

using namespace thermo_fixture;

namespace {

constexpr double kRu = 8.31434;
constexpr double kAirCp = 1029.6;
constexpr double kAirM = 28.97;
constexpr int kAir = 0;  // built-in specie index

class PropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetEngine();
  }
};

TEST_F(PropertiesTest, BuiltInAirMatchesClosedForms) {
  makeState(0, {{kAir, 1.0f}});
  ASSERT_TRUE(setUpMixture(0));
  const double r = 1000.0 * kRu / kAirM;
  EXPECT_NEAR(gDoc.states[0].gasConst, r, 1e-3);
  EXPECT_EQ(enthalpyAt(298.0f, 0), 0.0f);
  EXPECT_NEAR(enthalpyAt(1298.0f, 0), 1029600.0, 0.1);
  EXPECT_NEAR(entropyTempPart(596.0f, 0), kAirCp * std::log(2.0), 1e-3);
  EXPECT_NEAR(intEnergyAt(298.0f, 0), -r * 298.0, 0.05);
  EXPECT_NEAR(cpAt(10.0f, 0), kAirCp, 1e-3);  // below tMin = 50 K: cp(tMin)
  EXPECT_NEAR(entropyAt(298.0f, 100000.0f, 0), 3032.3, 1e-3);
  EXPECT_NEAR(entropyAt(298.0f, 200000.0f, 0), 3032.3 - r * std::log(2.0), 1e-3);
  EXPECT_NEAR(volEntropyPart(596.0f, 0), (kAirCp - r) * std::log(2.0), 1e-3);
}

// A specie with cp = 1000 + 0.5 T valid from 200 K to 1000 K: inside the
// range h and s0 are the exact integrals, outside they continue with the
// cp of the nearest range end.
TEST_F(PropertiesTest, RangeEndsClampCpAndExtrapolate) {
  linearSpecie(6, 30.0f, 1000.0f, 5000.0f, 1000.0f, 0.5f, 200.0f, 1000.0f);
  makeState(0, {{6, 1.0f}});
  ASSERT_TRUE(setUpMixture(0));
  auto cp = [](double t) { return 1000.0 + 0.5 * t; };
  auto h = [](double t) { return 1000.0 + 1000.0 * (t - 298.0) + 0.25 * (t * t - 298.0 * 298.0); };
  auto s0 = [](double t) { return 1000.0 * std::log(t / 298.0) + 0.5 * (t - 298.0); };
  struct Case {
    float t;
    double cp, h, s0;
  };
  const Case cases[] = {
      {298.0f, cp(298), h(298), 0.0},
      {700.0f, cp(700), h(700), s0(700)},
      {200.0f, cp(200), h(200), s0(200)},
      {100.0f, cp(200), h(200) - cp(200) * 100.0, s0(200) + cp(200) * std::log(0.5)},
      {3000.0f, cp(1000), h(1000) + cp(1000) * 2000.0, s0(1000) + cp(1000) * std::log(3.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(cpAt(c.t, 0), c.cp, 1e-3);
    EXPECT_NEAR(enthalpyAt(c.t, 0), c.h, std::fabs(c.h) * 1e-6 + 0.01);
    EXPECT_NEAR(entropyTempPart(c.t, 0), c.s0, 1e-3);
  }
}

// Valid only from 500 K: the stretch from 298 K to tMin uses cp(tMin).
TEST_F(PropertiesTest, RangeStartingAbove298UsesCpAtTMinBelowIt) {
  linearSpecie(6, 30.0f, 2000.0f, 5000.0f, 1000.0f, 0.5f, 500.0f, 5000.0f);
  makeState(0, {{6, 1.0f}});
  ASSERT_TRUE(setUpMixture(0));
  const double cpMin = 1250.0;
  struct Case {
    float t;
    double h, s0;
  };
  const Case cases[] = {
      {500.0f, 2000.0 + cpMin * 202.0, cpMin * std::log(500.0 / 298.0)},
      {400.0f, 2000.0 + cpMin * 102.0, cpMin * std::log(400.0 / 298.0)},
      {200.0f, 2000.0 - cpMin * 98.0, cpMin * std::log(200.0 / 298.0)},
      {800.0f, 2000.0 + cpMin * 202.0 + 1000.0 * 300.0 + 0.25 * (800.0 * 800.0 - 500.0 * 500.0),
       cpMin * std::log(500.0 / 298.0) + 1000.0 * std::log(800.0 / 500.0) + 0.5 * 300.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(enthalpyAt(c.t, 0), c.h, 0.05);
    EXPECT_NEAR(entropyTempPart(c.t, 0), c.s0, 1e-3);
  }
}

// Ranges 50..300 K and 400..5000 K leave tMin > tMax: the set-up succeeds
// and cp is cp(tMax) at every temperature.
TEST_F(PropertiesTest, DisjointRangesGiveCpAtTMaxEverywhere) {
  linearSpecie(6, 30.0f, 0.0f, 5000.0f, 1000.0f, 1.0f, 50.0f, 300.0f);
  linearSpecie(7, 30.0f, 0.0f, 5000.0f, 2000.0f, 0.0f, 400.0f, 5000.0f);
  makeState(0, {{6, 0.5f}, {7, 0.5f}});
  ASSERT_TRUE(setUpMixture(0));
  EXPECT_FLOAT_EQ(gDoc.states[0].tMin, 400.0f);
  EXPECT_FLOAT_EQ(gDoc.states[0].tMax, 300.0f);
  const double cpAtTMax = 0.5 * (1000.0 + 300.0) + 0.5 * 2000.0;
  for (float t : {10.0f, 350.0f, 3000.0f}) EXPECT_NEAR(cpAt(t, 0), cpAtTMax, 1e-3) << t;
}

class PolyMixtureTest : public PropertiesTest {
 protected:
  void SetUp() override {
    PropertiesTest::SetUp();
    loadPolySpecies();
    makeState(0, {{0, 0.6f}, {1, 0.15f}, {2, 0.1f}, {3, 0.1f}, {4, 0.03f}, {5, 0.02f}});
    ASSERT_TRUE(setUpMixture(0));
  }
};

constexpr float kGrid[] = {55.0f, 120.0f, 298.0f, 450.0f, 900.0f, 1700.0f, 3100.0f, 4950.0f};

TEST_F(PolyMixtureTest, DerivativesAndDifferencesAgreeWithCp) {
  const double r = gDoc.states[0].gasConst;
  for (float t : kGrid) {
    SCOPED_TRACE(t);
    const float dt = 2.0f;
    const double cp = cpAt(t, 0);
    const double dh = (static_cast<double>(enthalpyAt(t + dt, 0)) - enthalpyAt(t - dt, 0)) / (2.0 * dt);
    const double ds = (static_cast<double>(entropyTempPart(t + dt, 0)) - entropyTempPart(t - dt, 0)) / (2.0 * dt);
    EXPECT_NEAR(dh, cp, cp * 1e-3);
    EXPECT_NEAR(ds, cp / t, cp / t * 1e-3);
    const double h = enthalpyAt(t, 0);
    EXPECT_NEAR(intEnergyAt(t, 0), h - r * t, std::fabs(h) * 2 * FLT_EPSILON + 1e-3);
    EXPECT_NEAR(volEntropyPart(t, 0), entropyTempPart(t, 0) - r * std::log(t / 298.0), 1e-3);
    EXPECT_NEAR(entropyAt(t, 350000.0f, 0),
                entropyTempPart(t, 0) + gDoc.states[0].refS - r * std::log(3.5), 2e-3);
  }
}

// Every inverse lands within its tolerance of the target, inside the range
// and by extrapolation beyond both ends.
TEST_F(PolyMixtureTest, InversesReturnTemperaturesWithinTolerance) {
  struct Inverse {
    const char* name;
    float (*property)(float, int);
    float (*inverse)(float, int);
  };
  const Inverse inverses[] = {
      {"h", enthalpyAt, tempFromEnthalpy},
      {"u", intEnergyAt, tempFromIntEnergy},
      {"s0", entropyTempPart, tempFromEntropyPart},
      {"phi", volEntropyPart, tempFromVolEntropyPart},
  };
  for (const Inverse& f : inverses) {
    for (float t : {kGrid[0], kGrid[1], kGrid[2], kGrid[3], kGrid[4], kGrid[5], kGrid[6], kGrid[7], 20.0f, 8000.0f}) {
      SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(t));
      const float target = f.property(t, 0);
      const float found = f.inverse(target, 0);
      ASSERT_TRUE(std::isfinite(found));
      EXPECT_LT(std::fabs(static_cast<double>(f.property(found, 0)) - target),
                kInverseTolerance + std::fabs(target) * 2 * FLT_EPSILON);
    }
  }
}

TEST_F(PropertiesTest, EnthalpyFarBeyondTheRangeConvergesByExtrapolation) {
  makeState(0, {{kAir, 1.0f}});
  ASSERT_TRUE(setUpMixture(0));
  const float t = tempFromEnthalpy(static_cast<float>(kAirCp * 2.0e6), 0);
  EXPECT_NEAR(t, 2.0e6 + 298.0, 1.0);
  // Far below tMin = 50 K the entropy part is logarithmic: still positive.
  const float cold = tempFromEntropyPart(static_cast<float>(kAirCp * std::log(0.5 / 298.0)), 0);
  EXPECT_NEAR(cold, 0.5, 1e-3);
}

// A flat property (zero cp) has no inverse: no temperature, no abandon.
TEST_F(PropertiesTest, FlatPropertyHasNoInverse) {
  linearSpecie(6, 30.0f, 0.0f, 5000.0f, 0.0f, 0.0f, 50.0f, 5000.0f);
  makeState(0, {{6, 1.0f}});
  ASSERT_TRUE(setUpMixture(0));
  EXPECT_TRUE(std::isnan(tempFromEnthalpy(1000.0f, 0)));
}

const char* gLastMessage = nullptr;
void observe(const char* text, int) { gLastMessage = text; }

TEST_F(PropertiesTest, NegativeTemperatureAbandonsTheCalculation) {
  makeState(0, {{kAir, 1.0f}});
  ASSERT_TRUE(setUpMixture(0));
  gLastMessage = nullptr;
  kxtest::tapEngineMessages(observe);
  EXPECT_THROW(tempFromEnthalpy(-1.0e6f, 0), CalcAbort);
  kxtest::tapEngineMessages(nullptr);
  ASSERT_NE(gLastMessage, nullptr);
  EXPECT_STREQ(gLastMessage, "End state at neg. temperature!");
  ASSERT_GE(gErrorLog.count, 1);
  EXPECT_EQ(gErrorLog.codes[0], 13);
  EXPECT_EQ(checkTemperature(0.0f), 0.0f);  // 0 K itself passes
}

}  // namespace
