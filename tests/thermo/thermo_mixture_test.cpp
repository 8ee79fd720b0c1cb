// Mixture constants from a composition, the specie check, composition copies,
// process differences and the availability of a state.
#include <gtest/gtest.h>

#include <cmath>

#include "thermo/thermo.h"
#include "thermo/thermo_fixture.h"

using namespace thermo_fixture;

namespace {

// In kJ/kg-mole/K; the factor 1000 in the tests brings R = 1000 Ru / M to J/kg/K.
constexpr double kRu = 8.31434;

class MixtureTest : public ::testing::Test {
 protected:
  void SetUp() override { initDocument(); }
};

// With M = 40, R is 207.86; the reference volume R * 298 / 100000 is then 0.6194, and refU is refH
// less R * 298, that is 1234 - 61941.8 = -60707.8.
TEST_F(MixtureTest, SingleSpecieTakesItsOwnConstants) {
  linearSpecie(6, 40.0f, 1234.0f, 4321.0f, 800.0f, 0.0f, 100.0f, 3000.0f);
  makeState(0, {{6, 1.0f}});
  ASSERT_TRUE(setUpMixture(0));
  const StateRecord& s = gDoc.states[0];
  const double r = 1000.0 * kRu / 40.0;
  EXPECT_FLOAT_EQ(s.moleWt, 40.0f);
  EXPECT_NEAR(s.gasConst, r, 1e-4);
  EXPECT_FLOAT_EQ(s.refH, 1234.0f);
  EXPECT_FLOAT_EQ(s.refS, 4321.0f);  // ln 1 = 0: no mixing term
  EXPECT_FLOAT_EQ(s.cp[0], 800.0f);
  EXPECT_FLOAT_EQ(s.tMin, 100.0f);
  EXPECT_FLOAT_EQ(s.tMax, 3000.0f);
  EXPECT_NEAR(s.refVolume, r * 298.0 / 100000.0, 1e-7);
  EXPECT_NEAR(s.refU, 1234.0 - r * 298.0, 1e-3);
}

// Equal mole weights make mass and mole fractions alike, so the plain mean of 6000 rises by R ln 2
// = 277.14 * 0.6931 = 192.1.
TEST_F(MixtureTest, EqualHalvesAddTheEntropyOfMixing) {
  linearSpecie(6, 30.0f, 0.0f, 5000.0f, 1000.0f);
  linearSpecie(7, 30.0f, 0.0f, 7000.0f, 1000.0f);
  makeState(0, {{6, 0.5f}, {7, 0.5f}});
  ASSERT_TRUE(setUpMixture(0));
  const double r = 1000.0 * kRu / 30.0;
  EXPECT_NEAR(gDoc.states[0].refS, 6000.0 + r * std::log(2.0), 1e-3);
}

// Fractions 0.3 and 0.5 are used as stored: M is their weighted sum, the
// mass fractions still add up to 1, the mixing term uses 0.3 and 0.5.
TEST_F(MixtureTest, UnnormalisedFractionsAreUsedAsStored) {
  linearSpecie(6, 20.0f, 1000.0f, 5000.0f, 1000.0f);
  linearSpecie(7, 40.0f, 3000.0f, 6000.0f, 2000.0f);
  makeState(0, {{6, 0.3f}, {7, 0.5f}});
  ASSERT_TRUE(setUpMixture(0));
  const StateRecord& s = gDoc.states[0];
  const double m = 0.3 * 20.0 + 0.5 * 40.0, y1 = 6.0 / m, y2 = 20.0 / m;
  EXPECT_NEAR(s.moleWt, m, 1e-5);
  // The bracket equals (0.3 + 0.5) / M, so R is 255.8 here and not the 319.8 of 1000 Ru / M; the
  // two agree only when the fractions add up to 1.
  EXPECT_NEAR(s.gasConst, 1000.0 * kRu * (y1 / 20.0 + y2 / 40.0), 1e-3);
  EXPECT_NEAR(s.refH, y1 * 1000.0 + y2 * 3000.0, 1e-3);
  EXPECT_NEAR(s.cp[0], y1 * 1000.0 + y2 * 2000.0, 1e-3);
  EXPECT_NEAR(s.refS,
              y1 * (5000.0 - 1000.0 * kRu * std::log(0.3) / 20.0) + y2 * (6000.0 - 1000.0 * kRu * std::log(0.5) / 40.0),
              1e-2);
}

TEST_F(MixtureTest, UnusableCompositionsFailTheSetUp) {
  struct Case {
    const char* what;
    int specie;
    float fraction;
    int16_t status;
    int count;
  };
  const Case cases[] = {
      {"zero fraction", 0, 0.0f, kUser, 1},
      {"negative fraction", 0, -0.5f, kUser, 1},
      {"unknown entry", 0, 1.0f, kUnknown, 1},
      {"no entries", 0, 1.0f, kUser, 0},
      {"specie index below the table", -1, 1.0f, kUser, 1},
      {"specie index beyond the table", kMaxSpecies, 1.0f, kUser, 1},
      {"zero mole weight", 6, 1.0f, kUser, 1},
      {"damaged entry count", 0, 1.0f, kUser, kMaxSpecies + 1},
  };
  linearSpecie(6, 0.0f, 0.0f, 5000.0f, 1000.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeState(0, {{c.specie, c.fraction}});
    // makeState writes kUser and the true entry count, so a bad status or count has to be forced
    // in after it.
    gDoc.states[0].composition[0].status = c.status;
    gDoc.states[0].specieCount = static_cast<int16_t>(c.count);
    EXPECT_FALSE(setUpMixture(0));
  }
  EXPECT_FALSE(setUpMixture(-1));
  EXPECT_FALSE(setUpMixture(kScratch + 1));
}

// Overflowing data (a damaged species file) must not leave inf in the cache
// looking usable.
TEST_F(MixtureTest, OverflowingSpecieDataFailsTheSetUp) {
  // 1e-36 is still a positive float, so a test for M > 0 alone would let it pass; R would be
  // 8.3e39 against a float maximum of about 3.4e38.
  linearSpecie(6, 1e-36f, 0.0f, 5000.0f, 1000.0f);  // R = 1000 Ru / M overflows a float
  makeState(0, {{6, 1.0f}});
  EXPECT_FALSE(setUpMixture(0));
}

// cp is judged at the two range ends, not between them: the last case has 902.5 at 50 K and 16000
// at 5000 K and passes although cp dips below zero inside. The two cases before it each fail at
// one end, with -4000 at Tmax and -950 at Tmin.
TEST_F(MixtureTest, SpecieCheckRefusesImplausibleData) {
  struct Case {
    const char* what;
    float mw, tMin, tMax;
    float cp[5];
    bool good;
  };
  // cp = 1000 - 2 T + 0.001 T^2 is negative only between about 586 and 1414 K.
  const Case cases[] = {
      {"built-in air like", 28.97f, 50.0f, 1e30f, {1029.6f, 0, 0, 0, 0}, true},
      {"Tmin of 0", 28.97f, 0.0f, 5000.0f, {1000.0f, 0, 0, 0, 0}, false},
      {"Tmin above Tmax", 28.97f, 600.0f, 500.0f, {1000.0f, 0, 0, 0, 0}, false},
      {"Tmax above 1.01e30", 28.97f, 50.0f, 2e30f, {1000.0f, 0, 0, 0, 0}, false},
      {"negative mole weight", -1.0f, 50.0f, 5000.0f, {1000.0f, 0, 0, 0, 0}, false},
      {"zero mole weight", 0.0f, 50.0f, 5000.0f, {1000.0f, 0, 0, 0, 0}, false},
      {"cp negative at Tmax", 28.97f, 50.0f, 5000.0f, {1000.0f, -1.0f, 0, 0, 0}, false},
      {"cp negative at Tmin", 28.97f, 50.0f, 5000.0f, {-1000.0f, 1.0f, 0, 0, 0}, false},
      {"cp negative only inside", 28.97f, 50.0f, 5000.0f, {1000.0f, -2.0f, 0.001f, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // linearSpecie cannot serve here, as it takes just c0 and c1 and the last case needs a T^2
    // term.
    SpecieRecord& r = gDoc.species[6];
    r = SpecieRecord{};
    r.moleWt = c.mw;
    r.tMin = c.tMin;
    r.tMax = c.tMax;
    for (int k = 0; k < 5; ++k) r.cp[k] = c.cp[k];
    EXPECT_EQ(checkSpecie(6), c.good);
  }
  EXPECT_FALSE(checkSpecie(-1));
  EXPECT_FALSE(checkSpecie(kMaxSpecies));
}

TEST_F(MixtureTest, CopyCompositionCopiesEveryEntry) {
  makeState(0, {{1, 0.25f}, {2, 0.75f}});
  gDoc.states[0].composition[1].status = kCalculated;
  // The target starts with three entries, one more than the source, so its third would survive a
  // copy of just the entries in use.
  makeState(1, {{0, 1.0f}, {3, 0.5f}, {4, 0.5f}});
  copyComposition(1, 0);
  const StateRecord& to = gDoc.states[1];
  ASSERT_EQ(to.specieCount, 2);
  EXPECT_EQ(to.composition[0].specie, 1);
  EXPECT_EQ(to.composition[1].specie, 2);
  EXPECT_EQ(to.composition[1].fraction, 0.75f);
  EXPECT_EQ(to.composition[1].status, kCalculated);
  for (int e = 2; e < kMaxSpecies; ++e) EXPECT_EQ(to.composition[e].specie, -1) << "entry " << e;
}

// Changes are exit minus inlet: 1500 - 1000 = 500 and (30^2 - 10^2) / 2 = 400. varChange and
// kineticChange take a process index but kineticEnergy a state index, so kineticEnergy(1) is 30^2
// / 2 = 450 at the exit.
TEST_F(MixtureTest, DifferencesAcrossAProcess) {
  gDoc.processes[0].inlet = 0;
  gDoc.processes[0].exit = 1;
  give(0, kH, 1000.0f);
  give(1, kH, 1500.0f);
  give(0, kVe, 10.0f);
  give(1, kVe, 30.0f);
  EXPECT_FLOAT_EQ(varChange(0, kH), 500.0f);
  EXPECT_FLOAT_EQ(kineticChange(0), 400.0f);
  EXPECT_FLOAT_EQ(kineticEnergy(1), 450.0f);
  gDoc.processes[0].exit = -1;  // unconnected: no difference, no out-of-range read
  EXPECT_EQ(varChange(0, kH), 0.0f);
  EXPECT_EQ(varChange(0, kStateVars), 0.0f);
}

TEST_F(MixtureTest, AvailabilityOfFlowAndNonFlow) {
  makeState(0, {{0, 1.0f}});
  // Must come before the checks below, since it fills refU and refVolume, from which the non-flow
  // value is measured.
  ASSERT_TRUE(setUpMixture(0));
  const StateRecord& s = gDoc.states[0];
  give(0, kH, 50000.0f);
  give(0, kU, 40000.0f);
  give(0, kSV, 1.2f);
  give(0, kS, 3100.0f);
  EXPECT_EQ(flowAvailability(0), 0);  // Ve unknown
  give(0, kVe, 20.0f);
  ASSERT_EQ(flowAvailability(0), 1);
  EXPECT_EQ(s.varStatus[kZ], kCalculated);
  // 50000 - 67.7 * 298 + 20^2 / 2 = 30025.4. The enthalpy enters whole, while the non-flow form
  // takes refU off the internal energy.
  EXPECT_NEAR(s.var[kZ], 50000.0 + (3032.3 - 3100.0) * 298.0 + 200.0, 0.05);
  EXPECT_EQ(flowAvailability(0), 0);  // Z known now
  // Both functions write kZ, and a known kZ makes the flow one return 0, so the status goes back
  // to kUnknown before the non-flow one is tried.
  give(0, kZ, 0.0f, kUnknown);
  ASSERT_EQ(nonFlowAvailability(0), 1);
  EXPECT_NEAR(s.var[kZ], (40000.0 - s.refU) + (1.2 - s.refVolume) * 100000.0 + (3032.3 - 3100.0) * 298.0 + 200.0, 0.05);
}

}  // namespace
