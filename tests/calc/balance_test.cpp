// The steady-flow energy balance solved for each missing term.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calc/calc.h"
#include "thermo/thermo.h"
#include "thermo/thermo_fixture.h"

using namespace thermo_fixture;

namespace {

// Checks the steady-flow energy balance on one process that runs from state 0 to state 1. The
// fixture resets gDoc, and each case writes its known terms as user values, calls heatFromBalance,
// workFromBalance and endFromBalance, and looks at the count they return and the statuses left
// behind. The expected numbers follow Q - W = hOut - hIn + (veOut² - veIn²) / 2. One table leaves
// a single term to solve for; the other holds cases where nothing may be filled in.
class BalanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initDocument();
    ProcessRecord& p = gDoc.processes[0];
    p.type = kIrreversible;
    p.inlet = 0;
    p.exit = 1;
    gDoc.processCount = 1;
    gDoc.stateCount = 2;
  }
  ProcessRecord& process() { return gDoc.processes[0]; }
  void giveProcess(int var, float v) {
    process().var[var] = v;
    process().varStatus[var] = kUser;
  }
};

// NaN never compares equal, not even to itself, so the cases test for it with std::isnan.
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();  // not given

// Each case gives Q, W, the end enthalpies and velocities (NaN = unknown)
// and expects the one term the balance fills in.
TEST_F(BalanceTest, SolvesForTheMissingTerm) {
  struct Case {
    const char* what;
    float q, w, hIn, hOut, veIn, veOut;
    int expectFilled;  // count from the three operations together
    // Process variables are stored as -var - 1 and decoded the same way below; the extra 1 keeps a
    // process variable numbered 0 negative.
    int var;           // the state (kH/kVe) or process (kQ/kW) variable expected
    bool atExit;
    double value;
  };
  // For the inlet enthalpy, (20² - 10²) / 2 = 150, so hIn = 300000 - 1000 + 500 + 150 = 299650.
  // For the exit velocity, a drop of 5000 gives sqrt(2 * 5000) = 100.
  const Case cases[] = {
      {"exit enthalpy", 1000.0f, 0.0f, 300000.0f, kNone, 0.0f, 0.0f, 1, kH, true, 301000.0},
      {"inlet enthalpy", 1000.0f, 500.0f, kNone, 300000.0f, 10.0f, 20.0f, 1, kH, false, 300000.0 - 1000.0 + 500.0 + 150.0},
      {"exit velocity equal to inlet", 700.0f, 700.0f, 250000.0f, 250000.0f, 40.0f, kNone, 1, kVe, true, 40.0},
      {"exit velocity", 0.0f, 0.0f, 250000.0f, 245000.0f, 0.0f, kNone, 1, kVe, true, 100.0},
      {"inlet velocity", 0.0f, 0.0f, 245000.0f, 250000.0f, kNone, 0.0f, 1, kVe, false, 100.0},
      {"heat", kNone, 2000.0f, 100000.0f, 150000.0f, 10.0f, 30.0f, 1, -kQ - 1, false, 2000.0 + 50000.0 + 400.0},
      {"work", 60000.0f, kNone, 100000.0f, 150000.0f, 10.0f, 30.0f, 1, -kW - 1, false, 60000.0 - 400.0 - 50000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one test, so the document is reset here to drop what the previous case
    // filled in.
    SetUp();
    auto giveState = [](int st, int var, float v) {
      if (!std::isnan(v)) give(st, var, v);
    };
    if (!std::isnan(c.q)) giveProcess(kQ, c.q);
    if (!std::isnan(c.w)) giveProcess(kW, c.w);
    giveState(0, kH, c.hIn);
    giveState(1, kH, c.hOut);
    giveState(0, kVe, c.veIn);
    giveState(1, kVe, c.veOut);
    const int filled = heatFromBalance(0) + workFromBalance(0) + endFromBalance(0);
    EXPECT_EQ(filled, c.expectFilled);
    if (c.var < 0) {
      const int pv = -c.var - 1;
      EXPECT_EQ(process().varStatus[pv], kCalculated);
      EXPECT_NEAR(process().var[pv], c.value, 0.01);
    } else {
      const StateRecord& s = gDoc.states[c.atExit ? 1 : 0];
      EXPECT_EQ(s.varStatus[c.var], kCalculated);
      // Floats near 300000 lie 0.03125 apart, so for those enthalpies this tolerance accepts only
      // the exact value.
      EXPECT_NEAR(s.var[c.var], c.value, 0.01);
    }
  }
}

TEST_F(BalanceTest, IncompleteOrImpossibleBalancesFillNothing) {
  struct Case {
    const char* what;
    float q, w, hIn, hOut, veIn, veOut;
  };
  // In both kinetic energy cases the missing velocity would need ve² / 2 = 50 - 50000 = -49950,
  // which no real velocity gives.
  const Case cases[] = {
      {"one velocity unknown, W wanted", 1000.0f, kNone, 100000.0f, 100000.0f, 10.0f, kNone},
      {"kinetic energy cannot balance", 0.0f, 0.0f, 200000.0f, 250000.0f, 10.0f, kNone},
      {"inlet kinetic energy negative", 0.0f, 0.0f, 250000.0f, 200000.0f, kNone, 10.0f},
      {"Q and W both unknown", kNone, kNone, kNone, 250000.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (!std::isnan(c.q)) giveProcess(kQ, c.q);
    if (!std::isnan(c.w)) giveProcess(kW, c.w);
    const float values[4] = {c.hIn, c.hOut, c.veIn, c.veOut};
    const int vars[4] = {kH, kH, kVe, kVe};
    // k % 2 runs 0, 1, 0, 1 and so matches the inlet, exit order of the values.
    for (int k = 0; k < 4; ++k)
      if (!std::isnan(values[k])) give(k % 2, vars[k], values[k]);
    EXPECT_EQ(heatFromBalance(0) + workFromBalance(0) + endFromBalance(0), 0);
    // The statuses are checked as well, so a term filled in without being counted would still fail
    // the test.
    for (int st : {0, 1})
      for (int v : {kH, kVe}) EXPECT_NE(gDoc.states[st].varStatus[v], kCalculated) << st << " " << v;
  }
}

}  // namespace
