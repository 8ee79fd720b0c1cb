// Specie data whose mixture constants overflow the float range: the set-up
// fails, nothing that cannot be stored stays in the state, and a document
// saved afterwards reads back.
#include <gtest/gtest.h>

#include <cmath>

#include "calc/calc.h"
#include "harness/harness.h"
#include "thermo/thermo_fixture.h"

namespace {

// Also false for a NaN, so a constant left undefined by inf - inf or 0 * inf fails the test just
// as an infinity does.
bool cacheFinite(const StateRecord& s) {
  const float fields[] = {s.moleWt, s.gasConst, s.refH, s.refS, s.refVolume, s.refU,
                          s.cp[0],  s.cp[1],    s.cp[2], s.cp[3], s.cp[4], s.tMin, s.tMax};
  for (float f : fields)
    if (!std::isfinite(f)) return false;
  return true;
}

TEST(MixtureOverflow, FailedSetUpLeavesOnlyStorableConstants) {
  struct Case {
    const char* what;
    float moleWt, refH, cp0;
  };
  // Each input is itself finite as a float; only the derived constants overflow. In the first row
  // 8314 / 1e-39 is about 8e42, far above FLT_MAX, about 3.4e38.
  const Case cases[] = {
      {"denormal mole weight: R = Ru / M overflows", 1e-39f, 0.0f, 1000.0f},
      {"huge mole weight: the mixture's M overflows", 3e38f, 0.0f, 1000.0f},
      {"reference energy h - P v overflows", 1e-30f, -3.4e38f, 1000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    initDocument();
    thermo_fixture::linearSpecie(0, c.moleWt, c.refH, 5000.0f, c.cp0);
    // The fractions add up to 1.4 on purpose: 0.7 * 3e38 taken twice is 4.2e38, which no float
    // holds, whereas fractions adding up to 1 would give back 3e38, which still fits.
    thermo_fixture::makeState(0, {{0, 0.7f}, {0, 0.7f}});
    EXPECT_FALSE(setUpMixture(0));
    EXPECT_TRUE(cacheFinite(gDoc.states[0]));
  }
}

TEST(MixtureOverflow, DocumentSavedAfterTheStoppedCalculationReadsBack) {
  kxtest::TempFolder dir;
  initDocument();
  gDoc.flowType = kSSSF;
  thermo_fixture::linearSpecie(0, 1e-39f, 0.0f, 5000.0f, 1000.0f);
  thermo_fixture::makeState(0, {{0, 1.0f}});
  gDoc.states[0].kind = kInfiniteSource;
  thermo_fixture::give(0, kP, 1e5f);
  thermo_fixture::give(0, kT, 300.0f);
  EXPECT_EQ(calculate(), 0);
  EXPECT_TRUE(cacheFinite(gDoc.states[0]));
  const std::string path = dir.file("after.kx1");
  ASSERT_EQ(writeDocument(path.c_str()), 1);
  // Starts from a fresh document, so the state counted below has to come from the file.
  initDocument();
  EXPECT_EQ(readDocument(path.c_str()), 1);
  EXPECT_EQ(gDoc.stateCount, 1);
}

}  // namespace
