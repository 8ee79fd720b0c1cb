// What the property engine keeps from one call to the next: a state whose
// rules found nothing is passed over only while its record stays the same,
// and a mixture set-up is reused only for the same composition and specie
// data. Each case changes one input the rules or the set-up read and
// expects the fresh answer of the closed forms.
#include <gtest/gtest.h>

#include <cmath>

#include "thermo/thermo.h"
#include "thermo/thermo_fixture.h"

using namespace thermo_fixture;

namespace {

constexpr double kRu = 8314.339637756348;  // J/kg-mole/K

class Reuse : public ::testing::Test {
 protected:
  void SetUp() override {
    initDocument();
    gDoc.flowType = kSSSF;
  }
  static const StateRecord& s(int state) { return gDoc.states[state]; }
  static bool known(int state, int var) { return isKnown(s(state).varStatus[var]); }
};

// A value the rules could not use (P = 0) changed under the same status:
// the next completion uses it.
TEST_F(Reuse, ChangedValueUnderTheSameStatusIsCompletedAgain) {
  makeState(0, {{0, 1.0f}});
  ASSERT_TRUE(setUpMixture(0));
  give(0, kP, 0.0f);
  give(0, kT, 300.0f);
  give(0, kVe, 0.0f);
  completeState(0);
  ASSERT_FALSE(known(0, kSV));
  EXPECT_EQ(completeState(0), 0);  // the same record: nothing new
  gDoc.states[0].var[kP] = 1e5f;   // status 'U' as before
  EXPECT_EQ(completeState(0), 1);
  ASSERT_TRUE(known(0, kSV));
  EXPECT_NEAR(s(0).var[kSV], s(0).gasConst * 300.0 / 1e5, 1e-6);
  EXPECT_TRUE(known(0, kS));
}

// P and SV of a state without mixture constants give no temperature; once
// the mixture is set up they do (T = P SV / R).
TEST_F(Reuse, NewMixtureConstantsAreCompletedAgain) {
  makeState(0, {{0, 1.0f}});
  give(0, kP, 2e5f);
  give(0, kSV, 0.5f);
  completeState(0);
  ASSERT_FALSE(known(0, kT));
  ASSERT_TRUE(setUpMixture(0));
  EXPECT_EQ(completeState(0), 1);
  ASSERT_TRUE(known(0, kT));
  EXPECT_NEAR(s(0).var[kT], 2e5 * 0.5 / s(0).gasConst, 1e-3);
}

// A set-up follows the specie table and the composition, and puts back
// constants overwritten since the last set-up of the same mixture.
TEST_F(Reuse, MixtureSetUpFollowsTheSpeciesAndTheComposition) {
  linearSpecie(0, 28.0f, 0.0f, 6800.0f, 1000.0f);
  linearSpecie(1, 44.0f, 0.0f, 4800.0f, 800.0f);
  makeState(0, {{0, 0.5f}, {1, 0.5f}});
  ASSERT_TRUE(setUpMixture(0));
  EXPECT_NEAR(s(0).moleWt, 36.0, 1e-4);
  EXPECT_NEAR(s(0).gasConst, kRu / 36.0, 1e-3);

  gDoc.species[1].moleWt = 32.0f;  // the table edited, the composition the same
  ASSERT_TRUE(setUpMixture(0));
  EXPECT_NEAR(s(0).moleWt, 30.0, 1e-4);
  EXPECT_NEAR(s(0).gasConst, kRu / 30.0, 1e-3);

  gDoc.states[0].composition[0].fraction = 0.25f;  // the composition edited
  gDoc.states[0].composition[1].fraction = 0.75f;
  ASSERT_TRUE(setUpMixture(0));
  EXPECT_NEAR(s(0).moleWt, 0.25 * 28.0 + 0.75 * 32.0, 1e-4);
  const double y0 = 0.25 * 28.0 / s(0).moleWt;
  EXPECT_NEAR(s(0).cp[0], y0 * 1000.0 + (1.0 - y0) * 800.0, 1e-3);

  const float cp = s(0).cp[0], r = s(0).gasConst;
  gDoc.states[0].cp[0] = 0.0f;
  gDoc.states[0].gasConst = 0.0f;
  ASSERT_TRUE(setUpMixture(0));
  EXPECT_EQ(s(0).cp[0], cp);
  EXPECT_EQ(s(0).gasConst, r);
}

// A composition that no longer sets up is refused even right after the same
// state set up well.
TEST_F(Reuse, FailedSetUpAfterAGoodOneIsAFailure) {
  linearSpecie(0, 28.0f, 0.0f, 6800.0f, 1000.0f);
  makeState(0, {{0, 1.0f}});
  ASSERT_TRUE(setUpMixture(0));
  gDoc.states[0].composition[0].status = kUnknown;
  EXPECT_FALSE(setUpMixture(0));
  gDoc.states[0].composition[0].status = kUser;
  gDoc.species[0].moleWt = 0.0f;
  EXPECT_FALSE(setUpMixture(0));
}

}  // namespace
