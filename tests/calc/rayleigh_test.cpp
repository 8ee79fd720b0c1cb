// Rayleigh flow of the built-in air (constant cp, so the constant-cp closed
// forms are exact). Reference end states are built from the three relations
// by hand: pick the inlet and the exit volume, then V2 = G SV2,
// P2 = P1 + G^2 (SV1 - SV2), T2 = P2 SV2 / R and Q from the energy relation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "calc/rayleigh_fixture.h"
#include "document/document.h"
#include "harness/engine_tap.h"
#include "thermo/thermo.h"
#include "engine/engine.h"

namespace {

constexpr double kCp = 1029.6;  // J/kg/K, built-in air

std::vector<std::string> gShown;
void observe(const char* text, int) { gShown.push_back(text); }

using Reference = rayleigh_fixture::DuctEnds;

class RayleighTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetEngine();
    gDoc.flowType = kSSSF;
    gShown.clear();
    kxtest::tapEngineMessages(observe);
    for (int s = 0; s < 2; ++s) {
      resetState(s);
      StateRecord& st = gDoc.states[s];
      st.composition[0] = CompositionEntry{0, 1.0f, kUser};
      st.specieCount = 1;
      st.kind = s == 0 ? kInfiniteSource : kRayleigh;
      ASSERT_TRUE(setUpMixture(s));
    }
    gDoc.stateCount = 2;
    resetProcess(0);
    gDoc.processes[0].type = kRayleigh;
    gDoc.processes[0].inlet = 0;
    gDoc.processes[0].exit = 1;
    gDoc.processes[0].var[kW] = 0.0f;
    gDoc.processes[0].varStatus[kW] = kPreset;
    gDoc.processCount = 1;
  }
  void TearDown() override { kxtest::tapEngineMessages(nullptr); }

  static double gas() { return gDoc.states[0].gasConst; }
  static double kappa() { return kCp / (kCp - gas()); }

  // Exact solution from the inlet (P1, T1, V1) and the exit volume.
  static Reference reference(double p1, double t1, double v1, double sv2) {
    Reference r{};
    r.p[0] = p1, r.t[0] = t1, r.v[0] = v1, r.sv[0] = gas() * t1 / p1;
    const double g = v1 / r.sv[0];
    r.sv[1] = sv2, r.v[1] = g * sv2, r.p[1] = p1 + g * g * (r.sv[0] - sv2), r.t[1] = r.p[1] * sv2 / gas();
    for (int e = 0; e < 2; ++e) r.h[e] = kCp * (r.t[e] - 298.0);
    r.q = r.h[1] - r.h[0] + 0.5 * (r.v[1] * r.v[1] - r.v[0] * r.v[0]);
    return r;
  }
  static Reference subsonic() { return reference(2e5, 400.0, 100.0, 1.22 * gas() * 400.0 / 2e5); }
  static Reference supersonic() { return reference(1e5, 300.0, 800.0, 0.93 * gas() * 300.0 / 1e5); }

  static void give(int end, int var, double x) { rayleigh_fixture::giveEnd(end, var, x); }
  // Givens as words: "P1 T1 V1 SV2 H2 Q".
  static void giveFrom(const Reference& r, const std::string& words) { rayleigh_fixture::giveWords(r, words); }
  // What the driver does with a Rayleigh process: the relations, then both ends.
  static void run(int passes = 12) {
    for (int i = 0; i < passes; ++i) {
      solveRayleigh(0);
      completeState(0);
      completeState(1);
    }
  }
  static bool known(int s, int var) { return isKnown(gDoc.states[s].varStatus[var]); }
  static double value(int s, int var) { return gDoc.states[s].var[var]; }
  static double mach(int s) { return value(s, kVe) / std::sqrt(kappa() * value(s, kP) * value(s, kSV)); }
};

struct SolvedCase {
  const char* name;
  const char* given;
  bool supersonic;
  double tolerance;  // relative, of the conservation checks and of the reference values
  bool unique = true;  // false: another root than the reference's may pass the tests first
};

// One row per case family; the closed forms are exact for constant cp, the
// searches hold their own tolerances.
constexpr SolvedCase kSolvedCases[] = {
    {"mass and momentum alone", "P1 T1 V1 SV2 Q", false, 1e-5},
    {"group a cubic", "P1 T1 V2 Q", false, 1e-5},
    {"group a cubic supersonic", "P1 T1 V2 Q", true, 1e-5},
    {"group a energy closure", "P1 T1 V1 Q", false, 2e-4},
    {"group b cubic", "P1 SV2 V1 Q", false, 1e-5},
    {"group b cubic supersonic", "P1 SV2 V1 Q", true, 1e-5},
    {"group b quadratic", "P1 SV2 V2 Q", false, 1e-5},
    {"group b quadratic supersonic", "P1 SV2 V2 Q", true, 1e-5},
    {"group c linear", "P1 V1 V2 Q", false, 1e-5},
    {"group c linear supersonic", "P1 V1 V2 Q", true, 1e-5},
    {"group d energy closure", "P2 T2 V2 Q", false, 2e-4},
    {"group d cubic", "P2 T2 V1 Q", false, 1e-5},
    {"group d cubic supersonic", "P2 T2 V1 Q", true, 1e-5},
    {"group e quadratic", "P2 SV1 V1 Q", false, 1e-5},
    {"group e quadratic supersonic", "P2 SV1 V1 Q", true, 1e-5},
    {"group e cubic", "P2 SV1 V2 Q", false, 1e-5},
    {"group f linear", "P2 V1 V2 Q", false, 1e-5},
    {"group g quadratic inlet velocity", "P1 P2 V1 Q", false, 1e-5},
    {"group g quadratic inlet velocity supersonic", "P1 P2 V1 Q", true, 1e-5, false},
    {"group g quadratic exit velocity", "P1 P2 V2 Q", false, 1e-5},
    {"group h energy closure", "P1 T1 P2 Q", false, 2e-4},
    {"inlet volume energy closure", "P1 T2 P2 Q", false, 2e-4},
    {"volumes and velocities", "SV1 SV2 V1 V2 Q", false, 1e-5},
    {"volumes and velocities supersonic", "SV1 SV2 V1 V2 Q", true, 1e-5},
    {"inlet pressure, exit state known", "T1 T2 P2 Q", false, 1e-5},
    {"inlet pressure, exit volume and inlet velocity", "T1 SV2 V1 Q", false, 1e-5},
    {"inlet pressure, same supersonic", "T1 SV2 V1 Q", true, 1e-5},
    {"inlet pressure, exit pressure and inlet velocity", "T1 P2 V1 Q", false, 1e-5},
    {"inlet pressure, same supersonic", "T1 P2 V1 Q", true, 1e-5},
    {"inlet velocity search from exit volume", "T1 SV2 V2 Q", false, 3e-3},
    {"inlet velocity search from exit pressure", "T1 P2 V2 Q", false, 3e-3},
    {"exit pressure, inlet state known", "T2 T1 P1 Q", false, 1e-5},
    {"exit velocity search", "T2 SV1 V1 Q", false, 3e-3},
    {"exit pressure, inlet volume and exit velocity", "T2 SV1 V2 Q", false, 1e-5},
    {"exit pressure, inlet pressure and exit velocity", "T2 P1 V2 Q", false, 1e-5},
    {"inlet end-pressure search", "T1 P2 V1 V2", false, 3e-3},
    {"exit end-pressure search", "T2 P1 V1 V2", false, 3e-3},
};

TEST_F(RayleighTest, EveryCaseFamilyClosesMassMomentumAndEnergyOnOneSideOfSound) {
  for (const SolvedCase& c : kSolvedCases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const Reference r = c.supersonic ? supersonic() : subsonic();
    giveFrom(r, c.given);
    run();
    bool all = true;
    for (int e = 0; e < 2; ++e) {
      for (int var : {kP, kSV, kVe, kH}) all = all && known(e, var);
    }
    ASSERT_TRUE(all) << "some end value was not found";
    ASSERT_TRUE(isKnown(gDoc.processes[0].varStatus[kQ]));
    const double q = gDoc.processes[0].var[kQ];
    const double g1 = value(0, kVe) / value(0, kSV), g2 = value(1, kVe) / value(1, kSV);
    EXPECT_NEAR(g2 / g1, 1.0, c.tolerance) << "mass";
    const double m1 = value(0, kP) + g1 * value(0, kVe), m2 = value(1, kP) + g2 * value(1, kVe);
    EXPECT_NEAR(m2 / m1, 1.0, c.tolerance) << "momentum";
    const double rise = value(1, kH) - value(0, kH) + 0.5 * (value(1, kVe) * value(1, kVe) - value(0, kVe) * value(0, kVe));
    EXPECT_NEAR(rise / q, 1.0, 10 * c.tolerance) << "energy";
    if (c.supersonic) {
      EXPECT_GT(mach(0), 1.0);
      EXPECT_GT(mach(1), 1.0);
    } else {
      EXPECT_LT(mach(0), 1.0);
      EXPECT_LT(mach(1), 1.0);
    }
    for (int e = 0; e < 2 && c.unique; ++e) {
      EXPECT_NEAR(value(e, kP) / r.p[e], 1.0, 10 * c.tolerance) << "P" << e + 1;
      EXPECT_NEAR(value(e, kVe) / r.v[e], 1.0, 10 * c.tolerance) << "V" << e + 1;
    }
    EXPECT_TRUE(gShown.empty()) << gShown.front();
  }
}

TEST_F(RayleighTest, HeatingBeyondChokingFindsNoSubsonicRootAndSaysNothing) {
  // From a subsonic inlet no end state with M2 < 1 takes this much heat.
  for (const char* given : {"T1 SV2 V1", "T1 P2 V1", "P1 SV2 V1"}) {
    SCOPED_TRACE(given);
    SetUp();
    giveFrom(subsonic(), given);
    gDoc.processes[0].var[kQ] = 5e6f;
    gDoc.processes[0].varStatus[kQ] = kUser;
    completeState(0);
    const StateRecord before[2] = {gDoc.states[0], gDoc.states[1]};
    EXPECT_EQ(solveRayleigh(0), 0);
    for (int e = 0; e < 2; ++e) {
      for (int var : {kP, kSV, kVe}) {
        EXPECT_EQ(gDoc.states[e].varStatus[var], before[e].varStatus[var]) << "end " << e << " var " << var << " = " << value(e, var);
      }
    }
    EXPECT_TRUE(gShown.empty());
  }
}

TEST_F(RayleighTest, RefusalsAnswerMinusOneWithTheirMessage) {
  struct Refusal {
    const char* name;
    double exitVolume;     // replaces the reference SV2 when > 0
    double heat;           // replaces Q when != 0
    double inletVelocity;  // replaces V1 when >= 0
    const char* message;
    int code;              // logged error code, -1 for none
  };
  const Refusal refusals[] = {
      {"zero velocity", 0, 0, 0.0, "Can't have velocity <= 0.0 in Rayleigh process.", -1},
      {"negative exit pressure", 20.0, 0, -1, " Unrealistic calculation!", 13},
      {"cooled below 0 K", 0, -2e6, -1, " Unrealistic calculation!", 13},
  };
  for (const Refusal& c : refusals) {
    SCOPED_TRACE(c.name);
    SetUp();
    Reference r = subsonic();
    if (c.exitVolume > 0) r.sv[1] = c.exitVolume;
    if (c.heat != 0) r.q = c.heat;
    if (c.inletVelocity >= 0) r.v[0] = c.inletVelocity;
    giveFrom(r, "P1 T1 V1 SV2 Q");
    completeState(0);
    EXPECT_EQ(solveRayleigh(0), -1);
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0], c.message);
    EXPECT_EQ(gErrorLog.count, c.code < 0 ? 0 : 1);
    if (c.code >= 0) {
      EXPECT_EQ(gErrorLog.codes[0], c.code);
    }
    for (int e = 0; e < 2; ++e) {
      for (int var = 0; var < kStateVars; ++var) EXPECT_TRUE(std::isfinite(value(e, var)));
    }
    EXPECT_FALSE(known(1, kH)) << "the refused enthalpy is not stored";
  }
}

TEST_F(RayleighTest, ZeroVelocityIsRefusedAndLeftAsGiven) {
  for (int e = 0; e < 2; ++e) {
    SCOPED_TRACE(e);
    SetUp();
    giveFrom(subsonic(), "P1 T1 V1 V2");
    give(e, kVe, 0.0);
    EXPECT_EQ(solveRayleigh(0), -1);
    EXPECT_EQ(value(e, kVe), 0.0f);
  }
}

TEST_F(RayleighTest, TheDuctAreaIsCopiedToTheOtherEnd) {
  for (int from = 0; from < 2; ++from) {
    SetUp();
    give(from, kA, 0.25);
    EXPECT_EQ(solveRayleigh(0), 0);
    EXPECT_FLOAT_EQ(value(1 - from, kA), 0.25f);
    EXPECT_EQ(gDoc.states[1 - from].varStatus[kA], kCalculated);
  }
}

TEST_F(RayleighTest, NoHeatLeavesTheClosureUndeterminedWithoutFault) {
  // The closure measures the energy residual against Q; with Q = 0 it has
  // no measure and finds nothing, rather than dividing by zero.
  giveFrom(subsonic(), "P1 T1 V1");
  gDoc.processes[0].var[kQ] = 0.0f;
  gDoc.processes[0].varStatus[kQ] = kUser;
  completeState(0);
  clearFloatingPoint();
  EXPECT_EQ(solveRayleigh(0), 0);
  EXPECT_FALSE(known(1, kP));
  EXPECT_FALSE(numericFault());
}

TEST_F(RayleighTest, ASearchWithoutSolutionStopsAtItsLimitAndRestoresTheEnds) {
  // The end-pressure search on the inlet (T1, P2 and both velocities known)
  // walks from 1.03 P2 and finds no pressure. With both velocities known,
  // mass and momentum at T1 have one inlet volume, SV1 = (R T1 + V1^2 -
  // V1 V2)/P2. Decelerating from 3000 to 100 m/s it gives an inlet at about
  // 1.3 kPa and Mach 7.5 and an exit at Mach 0.16: a flow through the speed
  // of sound, which the process names. Accelerating from 100 to 3000 m/s it
  // is negative: no flow at all.
  struct Case {
    double v1, v2;
    const char* message;
  };
  const Case cases[] = {
      {3000.0, 100.0, "Rayleigh process: heating or cooling alone can't cross the speed of sound, values left unknown."},
      {100.0, 3000.0, "Rayleigh process: no solution found, values left unknown."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v1);
    SetUp();
    give(0, kT, 400.0);
    give(1, kP, 1e5);
    give(0, kVe, c.v1);
    give(1, kVe, c.v2);
    completeState(0);
    const double sv1 = (gas() * 400.0 + c.v1 * c.v1 - c.v1 * c.v2) / 1e5;
    if (c.v1 > c.v2) {
      const double p1 = gas() * 400.0 / sv1, sv2 = sv1 * c.v2 / c.v1;
      EXPECT_NEAR(p1, 1.3e3, 0.1e3);
      EXPECT_GT(c.v1 / std::sqrt(kappa() * p1 * sv1), 1.0);
      EXPECT_LT(c.v2 / std::sqrt(kappa() * 1e5 * sv2), 1.0);
    } else {
      EXPECT_LT(sv1, 0.0);
    }
    const StateRecord before[2] = {gDoc.states[0], gDoc.states[1]};
    EXPECT_EQ(solveRayleigh(0), 0);
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0], c.message);
    for (int e = 0; e < 2; ++e) {
      for (int var = 0; var < kStateVars; ++var) {
        EXPECT_EQ(gDoc.states[e].varStatus[var], before[e].varStatus[var]) << e << " " << var;
        EXPECT_EQ(gDoc.states[e].var[var], before[e].var[var]) << e << " " << var;
      }
    }
  }
}

TEST_F(RayleighTest, ACalculationSolvesAHeatedDuct) {
  const Reference r = subsonic();
  giveFrom(r, "P1 T1 V1 Q");
  gDoc.processes[0].var[kMO] = 1.0f;
  gDoc.processes[0].varStatus[kMO] = kUser;
  solveNetwork();
  EXPECT_EQ(calculate(), 1);
  EXPECT_NEAR(value(1, kP) / r.p[1], 1.0, 2e-3);
  EXPECT_NEAR(value(1, kT) / r.t[1], 1.0, 2e-3);
  EXPECT_NEAR(value(1, kVe) / r.v[1], 1.0, 2e-3);
  EXPECT_TRUE(gShown.empty());
}

TEST_F(RayleighTest, LineRulesReportImpossibleMassFluxes) {
  // P2 above P1 with SV2 above SV1 needs a negative squared mass flux.
  give(0, kP, 1e5);
  give(1, kP, 2e5);
  give(0, kSV, 0.8);
  give(1, kSV, 0.9);
  EXPECT_EQ(rayleighLine(0, 1, 0, 0, 0.8, 0.9, 1e5, 2e5), -1);
  EXPECT_FALSE(known(0, kVe));
}

}  // namespace
