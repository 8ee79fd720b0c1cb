// The energy closures of Rayleigh flow (Q known, one end's state known, the
// other found from mass, momentum and the exact energy relation).
//
// For a perfect gas with gamma 1.4 the expected ends come from the
// Rayleigh-flow functions T0/T0*, T/T* and P/P* of the Mach number, checked
// here against the printed Rayleigh-flow table for gamma 1.4 (NACA Report
// 1135, 1953; the same four-digit values stand in the textbook appendices).
// For a gas whose cp varies with temperature the expected ends come from a
// march and bisection done here on the mass, momentum and energy relations
// themselves, with the property engine's enthalpy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "calc/calc_rayleigh_roots.h"
#include "calc/rayleigh_fixture.h"
#include "document/document.h"
#include "engine/engine.h"
#include "harness/engine_tap.h"
#include "thermo/thermo.h"
#include "thermo/thermo_fixture.h"

namespace {

constexpr double kGamma = 1.4;
constexpr const char* kNoSolution = "Rayleigh process: no solution found, values left unknown.";

std::vector<std::string> gShown;
void observe(const char* text, int) { gShown.push_back(text); }

// The Rayleigh-flow functions of a perfect gas, relative to the sonic state.
double stagnationRatio(double m) {  // T0/T0*
  const double d = 1 + kGamma * m * m;
  return (kGamma + 1) * m * m * (2 + (kGamma - 1) * m * m) / (d * d);
}
double temperatureRatio(double m) {  // T/T*
  const double d = 1 + kGamma * m * m;
  return m * m * (kGamma + 1) * (kGamma + 1) / (d * d);
}
double pressureRatio(double m) { return (kGamma + 1) / (1 + kGamma * m * m); }  // P/P*

struct TableRow {
  double mach, t0, t, p;
};
// The table's rows for the Mach numbers used below.
constexpr TableRow kTable[] = {
    {0.5, 0.6914, 0.7901, 1.778},
    {0.8, 0.9639, 1.025, 1.266},
    {1.5, 0.9093, 0.7525, 0.5783},
    {2.0, 0.7934, 0.5289, 0.3636},
};

TEST(RayleighFlowFunctions, AgreeWithThePrintedTable) {
  for (const TableRow& row : kTable) {
    SCOPED_TRACE(row.mach);
    EXPECT_NEAR(stagnationRatio(row.mach), row.t0, 6e-5);
    EXPECT_NEAR(temperatureRatio(row.mach), row.t, 6e-4);
    EXPECT_NEAR(pressureRatio(row.mach), row.p, 6e-4);
  }
}

// Both ends: P, T, SV, V, and the heat between them.
using Ends = rayleigh_fixture::DuctEnds;

class RayleighClosure : public ::testing::Test {
 protected:
  void SetUp() override { prepare(false); }
  void TearDown() override { kxtest::tapEngineMessages(nullptr); }

  // A duct of one gas: gamma 1.4 with constant cp, or the polynomial N2/O2
  // mixture (cp rising from about 1000 to 1200 J/kg/K over 300..1500 K).
  void prepare(bool variable) {
    resetEngine();
    gDoc.flowType = kSSSF;
    gShown.clear();
    kxtest::tapEngineMessages(observe);
    thermo_fixture::loadPolySpecies();
    constexpr int kPerfect = 6;
    thermo_fixture::linearSpecie(kPerfect, 28.97f, 0.0f, 6800.0f, 1000.0f);
    for (int pass = 0; pass < 2; ++pass) {
      for (int s = 0; s < 2; ++s) {
        if (variable) {
          thermo_fixture::makeState(s, {{0, 0.79f}, {1, 0.21f}});
        } else {
          thermo_fixture::makeState(s, {{kPerfect, 1.0f}});
        }
        gDoc.states[s].kind = s == 0 ? kInfiniteSource : kRayleigh;
        ASSERT_TRUE(setUpMixture(s));
      }
      // cp = 3.5 R exactly: gamma 1.4.
      gDoc.species[kPerfect].cp[0] = static_cast<float>(3.5 * gDoc.states[0].gasConst);
    }
    resetProcess(0);
    ProcessRecord& p = gDoc.processes[0];
    p.type = kRayleigh;
    p.inlet = 0;
    p.exit = 1;
    p.var[kW] = 0.0f;
    p.varStatus[kW] = kPreset;
    gDoc.processCount = 1;
  }

  static double gas() { return gDoc.states[0].gasConst; }
  static double cp() { return gDoc.states[0].cp[0]; }
  static double value(int s, int var) { return gDoc.states[s].var[var]; }
  static bool known(int s, int var) { return isKnown(gDoc.states[s].varStatus[var]); }
  static double mach(int s) { return value(s, kVe) / std::sqrt(kGamma * value(s, kP) * value(s, kSV)); }

  // The perfect-gas ends of a duct from Mach m1 (300 K, 100 kPa) to Mach m2.
  static Ends perfect(double m1, double m2) {
    Ends e{};
    e.t[0] = 300.0, e.p[0] = 1e5;
    e.t[1] = e.t[0] * temperatureRatio(m2) / temperatureRatio(m1);
    e.p[1] = e.p[0] * pressureRatio(m2) / pressureRatio(m1);
    const double m[2] = {m1, m2};
    for (int k = 0; k < 2; ++k) {
      e.sv[k] = gas() * e.t[k] / e.p[k];
      e.v[k] = m[k] * std::sqrt(kGamma * gas() * e.t[k]);
    }
    const double t01 = e.t[0] * (1 + 0.5 * (kGamma - 1) * m1 * m1);
    e.q = cp() * t01 * (stagnationRatio(m2) / stagnationRatio(m1) - 1);
    return e;
  }

  static void give(int end, int var, double x) { rayleigh_fixture::giveEnd(end, var, x); }
  static void giveHeat(double q) { rayleigh_fixture::giveHeat(q); }
  // Givens as words: "P1 T1 V1 SV2 P2 T2 V2 SV1"; Q always.
  static void giveFrom(const Ends& e, const std::string& words) { rayleigh_fixture::giveWords(e, words + " Q"); }
  // The driver's passes over one Rayleigh process: the relations, then both ends.
  static void run() {
    completeState(0);
    completeState(1);
    for (int i = 0; i < 6; ++i) {
      solveRayleigh(0);
      completeState(0);
      completeState(1);
    }
  }
  static void expectEnds(const Ends& e, double tolerance) {
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k == 0 ? "inlet" : "exit");
      for (int var : {kP, kT, kSV, kVe, kH}) ASSERT_TRUE(known(k, var)) << var;
      EXPECT_NEAR(value(k, kP) / e.p[k], 1.0, tolerance);
      EXPECT_NEAR(value(k, kT) / e.t[k], 1.0, tolerance);
      EXPECT_NEAR(value(k, kSV) / e.sv[k], 1.0, tolerance);
      EXPECT_NEAR(value(k, kVe) / e.v[k], 1.0, tolerance);
    }
  }
  static void expectNothingNew(const StateRecord (&before)[2]) {
    for (int k = 0; k < 2; ++k) {
      for (int var = 0; var < kStateVars; ++var) {
        EXPECT_TRUE(std::isfinite(value(k, var)));
        if (var == kP || var == kSV || var == kVe) {
          EXPECT_EQ(gDoc.states[k].varStatus[var], before[k].varStatus[var]) << k << " " << var;
        }
      }
    }
  }
};

// Each way the energy closure is reached, as the givens name it: along the
// line of a known inlet or exit, from the far volume, from both pressures.
constexpr const char* kClosureGivens[] = {
    "P1 T1 V1", "P2 T2 V2", "P1 T1 SV2", "P2 T2 SV1", "P1 T1 P2", "P1 P2 T2",
};

struct MachPair {
  const char* name;
  double m1, m2;
};
constexpr MachPair kPairs[] = {
    {"subsonic heating", 0.5, 0.8},
    {"subsonic cooling", 0.8, 0.5},
    {"supersonic heating", 2.0, 1.5},
    {"supersonic cooling", 1.5, 2.0},
};

// The velocity search: one end's temperature, the other's velocity and
// volume or pressure. It takes the first velocity from 10 m/s up at which
// the relations hold, the subsonic one in these ducts.
constexpr const char* kVelocityGivens[] = {"T1 SV2 V2", "T1 P2 V2", "T2 SV1 V1", "T2 P1 V1"};

TEST_F(RayleighClosure, PerfectGasEndsFollowTheRayleighFlowFunctions) {
  for (const MachPair& pair : kPairs) {
    for (const char* given : kClosureGivens) {
      SCOPED_TRACE(std::string(pair.name) + ", given " + given);
      prepare(false);
      const Ends e = perfect(pair.m1, pair.m2);
      giveFrom(e, given);
      run();
      expectEnds(e, 2e-6);
      EXPECT_NEAR(mach(0), pair.m1, 2e-6);
      EXPECT_NEAR(mach(1), pair.m2, 2e-6);
      // the exit temperature and pressure as the table gives them, to its four digits
      const TableRow& in = *std::find_if(std::begin(kTable), std::end(kTable), [&](const TableRow& r) { return r.mach == pair.m1; });
      const TableRow& out = *std::find_if(std::begin(kTable), std::end(kTable), [&](const TableRow& r) { return r.mach == pair.m2; });
      EXPECT_NEAR(value(1, kT) / value(0, kT), out.t / in.t, 1e-3 * out.t / in.t);
      EXPECT_NEAR(value(1, kP) / value(0, kP), out.p / in.p, 1e-3 * out.p / in.p);
      EXPECT_TRUE(gShown.empty()) << gShown.front();
    }
  }
}

TEST_F(RayleighClosure, PerfectGasVelocitySearchFindsTheSubsonicEnds) {
  for (const MachPair& pair : kPairs) {
    if (pair.m1 > 1) continue;
    for (const char* given : kVelocityGivens) {
      SCOPED_TRACE(std::string(pair.name) + ", given " + given);
      prepare(false);
      const Ends e = perfect(pair.m1, pair.m2);
      giveFrom(e, given);
      run();
      expectEnds(e, 2e-6);
      EXPECT_TRUE(gShown.empty()) << gShown.front();
    }
  }
}

// Cooling a fast exit hard: at the search's start, 10 m/s at the inlet, the
// exit's enthalpy would lie below that of 0 K. That trial has no
// temperature; the search goes on to faster inlets rather than stop the
// calculation (as it did), and the ends it finds close mass, momentum and
// energy.
TEST_F(RayleighClosure, VelocitySearchStartsPastTrialsWithoutATemperature) {
  const Ends e = perfect(1.5, 3.0);
  ASSERT_LT(cp() * (e.t[0] - 298.0) + e.q + 50.0 - 0.5 * e.v[1] * e.v[1], -298.0 * cp());
  giveFrom(e, "T1 SV2 V2");
  run();
  for (int k = 0; k < 2; ++k) {
    for (int var : {kP, kT, kSV, kVe, kH}) ASSERT_TRUE(known(k, var)) << k << " " << var;
  }
  const double g1 = value(0, kVe) / value(0, kSV), g2 = value(1, kVe) / value(1, kSV);
  EXPECT_NEAR(g2 / g1, 1.0, 1e-6);
  EXPECT_NEAR((value(1, kP) + g2 * value(1, kVe)) / (value(0, kP) + g1 * value(0, kVe)), 1.0, 1e-6);
  const double rise = value(1, kH) - value(0, kH) + 0.5 * (value(1, kVe) * value(1, kVe) - value(0, kVe) * value(0, kVe));
  EXPECT_NEAR(rise / e.q, 1.0, 1e-5);
  expectEnds(e, 2e-6);  // the first root above the trials without a temperature is the duct's own
  EXPECT_TRUE(gShown.empty()) << gShown.front();
}

// The heat that takes a flow at Mach m to the speed of sound:
// cp T0 (T0*/T0 - 1). Just below it the exit stays on the inlet's side of
// sound, just above it nothing is found and the process says so.
TEST_F(RayleighClosure, HeatBeyondChokingFindsNoExitAndSaysSo) {
  for (double m1 : {0.5, 2.0}) {
    for (double share : {0.999, 1.001}) {
      SCOPED_TRACE(std::to_string(m1) + " at " + std::to_string(share) + " of the choking heat");
      prepare(false);
      Ends e = perfect(m1, m1);
      const double t01 = e.t[0] * (1 + 0.5 * (kGamma - 1) * m1 * m1);
      giveFrom(e, "P1 T1 V1");
      giveHeat(share * cp() * t01 * (1 / stagnationRatio(m1) - 1));
      completeState(0);
      const StateRecord before[2] = {gDoc.states[0], gDoc.states[1]};
      EXPECT_EQ(solveRayleigh(0), 0);
      if (share < 1) {
        ASSERT_TRUE(known(1, kVe));
        EXPECT_TRUE(gShown.empty());
        // T0/T0* at the exit is share-weighted between the inlet's and 1.
        const double target = stagnationRatio(m1) + share * (1 - stagnationRatio(m1));
        const double m2 = mach(1);
        EXPECT_EQ(m2 < 1, m1 < 1) << m2;
        EXPECT_NEAR(stagnationRatio(m2), target, 1e-6);
      } else {
        ASSERT_EQ(gShown.size(), 1u);
        EXPECT_EQ(gShown[0], kNoSolution);
        expectNothingNew(before);
      }
    }
  }
}

// Mass and momentum with both pressures put the exit volume on one side of
// the inlet's; an energy relation whose root lies on the other side has no
// flow that meets it (a negative squared mass flux).
TEST_F(RayleighClosure, BothPressuresWithoutAFlowBetweenThemSayNoSolution) {
  give(0, kP, 1e5);
  give(0, kT, 300.0);
  give(1, kP, 1.1e5);
  giveHeat(1e5);
  completeState(0);
  const StateRecord before[2] = {gDoc.states[0], gDoc.states[1]};
  EXPECT_EQ(solveRayleigh(0), 0);
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0], kNoSolution);
  expectNothingNew(before);
}

// ---------------------------------------------------------------------------
// A gas whose cp varies: the exit found here by marching from the inlet
// along the Rayleigh line in small steps of the exit volume until the energy
// relation changes sign (so the first crossing, on the inlet's side of
// sound), then halving that step.
// ---------------------------------------------------------------------------
struct LineSolution {
  bool found;
  double sv, p, v;
};

LineSolution marchAlongTheLine(double p1, double t1, double v1, double q, double direction) {
  const double r = gDoc.states[1].gasConst;
  const double sv1 = r * t1 / p1, g = v1 / sv1, momentum = p1 + g * v1;
  const double h1 = enthalpyAt(static_cast<float>(t1), 0);
  auto residual = [&](double s) {
    const double p = momentum - g * g * s;
    const double v = g * s;
    return enthalpyAt(static_cast<float>(p * s / r), 1) + 0.5 * v * v - (h1 + 0.5 * v1 * v1 + q);
  };
  double a = sv1, fa = residual(a);
  for (int n = 1; n < 200000; ++n) {
    double b = sv1 * (1 + direction * 1e-5 * n);
    if (!(b > 0) || !(momentum - g * g * b > 0)) break;
    const double fb = residual(b);
    if ((fa > 0) != (fb > 0)) {
      for (int i = 0; i < 60; ++i) {
        const double m = 0.5 * (a + b), fm = residual(m);
        if ((fm > 0) == (fa > 0)) a = m, fa = fm;
        else b = m;
      }
      const double s = 0.5 * (a + b);
      return {true, s, momentum - g * g * s, g * s};
    }
    a = b, fa = fb;
  }
  return {false, 0, 0, 0};
}

struct VariableCase {
  const char* name;
  double t1, v1, q;
  double direction;  // the way the exit volume moves: +1 or -1
};
constexpr VariableCase kVariableCases[] = {
    {"subsonic heating", 400.0, 100.0, 2e5, 1},
    {"subsonic cooling", 900.0, 200.0, -2e5, -1},
    {"supersonic heating", 300.0, 900.0, 5e4, -1},
    {"supersonic cooling", 600.0, 1200.0, -1e5, 1},
};

TEST_F(RayleighClosure, VariableCpExitAgreesWithAMarchAlongTheLine) {
  for (const VariableCase& c : kVariableCases) {
    SCOPED_TRACE(c.name);
    prepare(true);
    ASSERT_NE(gDoc.states[0].cp[1], 0.0f);
    const LineSolution expected = marchAlongTheLine(2e5, c.t1, c.v1, c.q, c.direction);
    ASSERT_TRUE(expected.found);
    give(0, kP, 2e5);
    give(0, kT, c.t1);
    give(0, kVe, c.v1);
    giveHeat(c.q);
    run();
    ASSERT_TRUE(known(1, kSV) && known(1, kP) && known(1, kVe));
    EXPECT_NEAR(value(1, kSV) / expected.sv, 1.0, 2e-6);
    EXPECT_NEAR(value(1, kP) / expected.p, 1.0, 2e-6);
    EXPECT_NEAR(value(1, kVe) / expected.v, 1.0, 2e-6);
    EXPECT_TRUE(gShown.empty()) << gShown.front();

    // The same ends given the other way round: from the exit, from the far
    // volume, from both pressures and by the velocity search, which finds
    // the supersonic ends too (its first root crossed sound).
    Ends e{};
    for (int k = 0; k < 2; ++k) {
      e.p[k] = value(k, kP), e.t[k] = value(k, kT), e.sv[k] = value(k, kSV), e.v[k] = value(k, kVe);
    }
    e.q = c.q;
    std::vector<const char*> givens(std::begin(kClosureGivens), std::end(kClosureGivens));
    givens.insert(givens.end(), std::begin(kVelocityGivens), std::end(kVelocityGivens));
    for (const char* given : givens) {
      SCOPED_TRACE(given);
      prepare(true);
      giveFrom(e, given);
      run();
      expectEnds(e, 2e-5);
      EXPECT_TRUE(gShown.empty()) << gShown.front();
    }
  }
}

// The largest heat the line takes is the turning point of the stagnation
// enthalpy (the march's first maximum); below it an exit on the inlet's side,
// above it none.
TEST_F(RayleighClosure, VariableCpChokingLimit) {
  prepare(true);
  const double p1 = 2e5, t1 = 400.0, v1 = 150.0;
  const double r = gDoc.states[0].gasConst, sv1 = r * t1 / p1, g = v1 / sv1, momentum = p1 + g * v1;
  double best = -1e300;
  for (int n = 0; n < 200000; ++n) {
    const double s = sv1 * (1 + 1e-4 * n);
    const double h0 = enthalpyAt(static_cast<float>((momentum - g * g * s) * s / r), 0) + 0.5 * g * g * s * s;
    if (h0 < best) break;
    best = h0;
  }
  const double choking = best - (enthalpyAt(static_cast<float>(t1), 0) + 0.5 * v1 * v1);
  for (double share : {0.99, 1.01}) {
    SCOPED_TRACE(share);
    prepare(true);
    give(0, kP, p1);
    give(0, kT, t1);
    give(0, kVe, v1);
    giveHeat(share * choking);
    completeState(0);
    const StateRecord before[2] = {gDoc.states[0], gDoc.states[1]};
    EXPECT_EQ(solveRayleigh(0), 0);
    if (share < 1) {
      ASSERT_TRUE(known(1, kVe));
      const double cp2 = cpAt(static_cast<float>(value(1, kP) * value(1, kSV) / r), 1);
      const double sound = std::sqrt(cp2 / (cp2 - r) * value(1, kP) * value(1, kSV));
      EXPECT_LT(value(1, kVe), sound);
      EXPECT_TRUE(gShown.empty());
    } else {
      ASSERT_EQ(gShown.size(), 1u);
      EXPECT_EQ(gShown[0], kNoSolution);
      expectNothingNew(before);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Heating or cooling alone keeps a flow on its side of the speed of sound.
// The relations of one duct may have further roots whose ends lie on both
// sides of it; those are not answers.
// ---------------------------------------------------------------------------
namespace {

constexpr const char* kAcrossSound =
    "Rayleigh process: heating or cooling alone can't cross the speed of sound, values left unknown.";

// The velocity problem "T1 SV2 V2" of a perfect gas, written out here: an
// inlet velocity v gives T2 by energy (cp T2 = cp T1 + Q + (v^2 - V2^2)/2)
// and the inlet pressure twice, by momentum from the exit and as R T1/SV1
// with SV1 = v SV2/V2 by mass. Its roots by a scan in 0.5 m/s steps and
// bisection, each with both Mach numbers.
struct VelocityRoot {
  double v1, m1, m2;
};
std::vector<VelocityRoot> velocityRoots(double r, double cp, double t1, double sv2, double v2, double q) {
  const double g = v2 / sv2;
  auto t2 = [&](double v) { return t1 + (q + 0.5 * (v * v - v2 * v2)) / cp; };
  auto mismatch = [&](double v) { return r * t2(v) / sv2 - g * (v - v2 + r * t1 / v); };
  std::vector<VelocityRoot> roots;
  for (double a = 0.5; a < 20000; a += 0.5) {
    double lo = a, hi = a + 0.5;
    if (t2(lo) <= 0 || (mismatch(lo) > 0) == (mismatch(hi) > 0)) continue;
    for (int i = 0; i < 80; ++i) {
      const double m = 0.5 * (lo + hi);
      ((mismatch(m) > 0) == (mismatch(lo) > 0) ? lo : hi) = m;
    }
    const double v = 0.5 * (lo + hi);
    roots.push_back({v, v / std::sqrt(kGamma * r * t1), v2 / std::sqrt(kGamma * r * t2(v))});
  }
  return roots;
}
bool crossesSound(const VelocityRoot& root) { return (root.m1 < 1) != (root.m2 < 1); }

TEST(RayleighSides, AnExactlySonicEndGoesWithEitherSide) {
  EXPECT_TRUE(rayleigh_roots::oneSideOfSound(0.25, 0.81));
  EXPECT_TRUE(rayleigh_roots::oneSideOfSound(4.0, 1.21));
  EXPECT_TRUE(rayleigh_roots::oneSideOfSound(0.25, 1.0));
  EXPECT_TRUE(rayleigh_roots::oneSideOfSound(1.0, 4.0));
  EXPECT_FALSE(rayleigh_roots::oneSideOfSound(0.25, 1.21));
  EXPECT_FALSE(rayleigh_roots::oneSideOfSound(4.0, 0.81));
}

// Ducts heated or cooled on either side of sound, two of them heated to
// close below choking; the velocity search from each end finds the duct's
// own ends. In supersonic heating from Mach 2 to 1.5 the relations have a
// slower root with the inlet at Mach 0.44 and the exit at 2.2, which the
// search took for the answer.
TEST_F(RayleighClosure, VelocitySearchFindsTheEndsOnOneSideOfSound) {
  constexpr MachPair kDucts[] = {
      {"subsonic heating", 0.5, 0.8},       {"subsonic heating near choking", 0.5, 0.98},
      {"subsonic cooling", 0.8, 0.5},       {"supersonic heating", 2.0, 1.5},
      {"supersonic heating near choking", 2.0, 1.02}, {"supersonic cooling", 1.5, 2.0},
  };
  for (const MachPair& duct : kDucts) {
    for (const char* given : kVelocityGivens) {
      SCOPED_TRACE(std::string(duct.name) + ", given " + given);
      prepare(false);
      const Ends e = perfect(duct.m1, duct.m2);
      giveFrom(e, given);
      run();
      expectEnds(e, 2e-6);
      EXPECT_NEAR(mach(0), duct.m1, 2e-6);
      EXPECT_NEAR(mach(1), duct.m2, 2e-6);
      EXPECT_TRUE(gShown.empty()) << gShown.front();
    }
  }
  // The slower root that crossed sound is there.
  prepare(false);
  const Ends e = perfect(2.0, 1.5);
  const std::vector<VelocityRoot> roots = velocityRoots(gas(), cp(), e.t[0], e.sv[1], e.v[1], e.q);
  ASSERT_GE(roots.size(), 2u);
  EXPECT_TRUE(crossesSound(roots[0]));
  EXPECT_NEAR(roots[0].m1, 0.44, 0.01);
  EXPECT_NEAR(roots[0].m2, 2.2, 0.01);
  const auto own = std::find_if(roots.begin(), roots.end(), [](const VelocityRoot& x) { return !crossesSound(x); });
  ASSERT_NE(own, roots.end());
  EXPECT_NEAR(own->m1, 2.0, 1e-6);
}

// Ends from Mach 0.5 to 1.05 meet mass, momentum and energy; but the
// relations given the inlet temperature and the exit's volume and velocity
// have no root with both ends on one side of sound. The velocity stays
// unknown, and the process says why.
TEST_F(RayleighClosure, VelocitySearchWithOnlyARootAcrossSoundSaysSo) {
  for (const char* given : kVelocityGivens) {
    SCOPED_TRACE(given);
    prepare(false);
    const Ends e = perfect(0.5, 1.05);
    if (std::string(given) == "T1 SV2 V2") {
      const std::vector<VelocityRoot> roots = velocityRoots(gas(), cp(), e.t[0], e.sv[1], e.v[1], e.q);
      ASSERT_FALSE(roots.empty());
      for (const VelocityRoot& root : roots) EXPECT_TRUE(crossesSound(root)) << root.m1 << " " << root.m2;
    }
    giveFrom(e, given);
    run();
    const int u = given[1] == '1' ? 0 : 1;  // the end with only a temperature
    EXPECT_FALSE(known(u, kVe));
    EXPECT_FALSE(known(u, kP));
    EXPECT_FALSE(known(u, kSV));
    ASSERT_FALSE(gShown.empty());
    for (const std::string& shown : gShown) EXPECT_EQ(shown, kAcrossSound);
  }
}

// The closures with one root (constant cp): both pressures, the far volume,
// both velocities, both volumes and velocities. For ends from subsonic to
// supersonic or back that root is the ends themselves, across sound: it is
// refused, nothing new is known, and the process says why.
TEST_F(RayleighClosure, OneRootAcrossSoundIsRefusedWithTheReason) {
  constexpr const char* kGivens[] = {"P1 T1 P2", "P1 P2 T2", "P1 T1 SV2", "P2 T2 SV1",
                                     "P1 V1 V2", "P2 V1 V2", "SV1 SV2 V1 V2"};
  constexpr MachPair kAcross[] = {{"subsonic to supersonic", 0.5, 2.0}, {"supersonic to subsonic", 1.5, 0.8}};
  for (const MachPair& duct : kAcross) {
    for (const char* given : kGivens) {
      SCOPED_TRACE(std::string(duct.name) + ", given " + given);
      prepare(false);
      giveFrom(perfect(duct.m1, duct.m2), given);
      completeState(0);
      completeState(1);
      const StateRecord before[2] = {gDoc.states[0], gDoc.states[1]};
      EXPECT_EQ(solveRayleigh(0), 0);
      expectNothingNew(before);
      for (int k = 0; k < 2; ++k) EXPECT_EQ(gDoc.states[k].varStatus[kH], before[k].varStatus[kH]) << k;
      ASSERT_EQ(gShown.size(), 1u);
      EXPECT_EQ(gShown[0], kAcrossSound);
    }
  }
}

// The end-pressure search (an end's temperature given, no heat): with the
// temperature fixed, mass and momentum leave two ends, one of them across
// sound, and the search used to stop at that one in these ducts. It now
// finds the duct's own. Where both roots cross, nothing new is known.
TEST_F(RayleighClosure, EndPressureSearchKeepsTheFlowOnOneSide) {
  struct Case {
    double m1, m2;
    const char* given;
  };
  constexpr Case kCases[] = {
      {1.05, 1.5, "P1 T1 V1 T2"}, {0.5, 0.95, "P1 T1 V2 T2"}, {1.5, 1.05, "P2 T2 V2 T1"}, {0.95, 0.5, "P2 T2 V1 T1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.given) + " " + std::to_string(c.m1) + " to " + std::to_string(c.m2));
    prepare(false);
    const Ends e = perfect(c.m1, c.m2);
    giveFrom(e, c.given);
    gDoc.processes[0].varStatus[kQ] = kUnknown;
    run();
    expectEnds(e, 1e-5);
    EXPECT_TRUE(gShown.empty()) << gShown.front();
  }
  // From Mach 2 to an exit at T/T* = 1.025: both ends of the inlet's line at
  // that temperature are subsonic (Mach 0.8 and 0.89).
  prepare(false);
  giveFrom(perfect(2.0, 0.8), "P1 T1 V1 T2");
  gDoc.processes[0].varStatus[kQ] = kUnknown;
  run();
  EXPECT_FALSE(known(1, kP));
  EXPECT_FALSE(known(1, kVe));
  ASSERT_FALSE(gShown.empty());
  for (const std::string& shown : gShown) EXPECT_EQ(shown, kAcrossSound);
}

}  // namespace

// ---------------------------------------------------------------------------
// Over-specified ducts: the end with a temperature also has its velocity
// given ("P1 V1 V2 T2" and its mirror), and Q besides. Mass, momentum and
// that temperature already fix the ends; the heat is one value too many.
// ---------------------------------------------------------------------------
namespace {

constexpr const char* kOverSpecified[] = {"P1 V1 V2 T2", "P2 V2 V1 T1"};
constexpr MachPair kOverSpecifiedDucts[] = {
    {"subsonic heating", 0.5, 0.8},   {"subsonic cooling", 0.8, 0.5},
    {"supersonic heating", 2.0, 1.5}, {"supersonic cooling", 1.5, 2.0},
};

// The end that has only its temperature among P, T, SV: the last word's end.
int temperatureEnd(const char* given) {
  const std::string words(given);
  return words.back() == '1' ? 0 : 1;
}

// Givens that agree: the relations find the duct's own ends, the ends the
// end-pressure search leaves (it stops within 1e-3 of the pressure).
TEST_F(RayleighClosure, OverSpecifiedVelocityAndTemperatureFindTheDuctsOwnEnds) {
  for (const MachPair& duct : kOverSpecifiedDucts) {
    for (const char* given : kOverSpecified) {
      SCOPED_TRACE(std::string(duct.name) + ", given " + given + " Q");
      prepare(false);
      const Ends e = perfect(duct.m1, duct.m2);
      giveFrom(e, given);
      run();
      expectEnds(e, 1e-3);
      EXPECT_NEAR(mach(0), duct.m1, 1e-3 * duct.m1);
      EXPECT_NEAR(mach(1), duct.m2, 1e-3 * duct.m2);
      EXPECT_TRUE(gShown.empty()) << gShown.front();
    }
  }
}

// Givens that disagree: the temperature end's velocity or the heat 5 % off.
// No step may leave a given value out and write ends that contradict it:
// whatever flow both ends end up with holds mass with the given velocities,
// stays on one side of sound and keeps the temperature end's enthalpy at
// its temperature; or the ends are left unknown and the process says why.
// With one pressure given, mass, momentum and the temperature fix the ends
// before the energy relation can act, so momentum holds too; with both
// volumes given the energy relation acts first and momentum is what the
// check of the results finds broken. Near choking (0.5 to 0.98, 2.0 to 1.02)
// the velocity search used to find its own velocity for the temperature
// end while the given one stayed, and the stored ends crossed sound; with
// both volumes given the step for both volumes and velocities wrote its own
// enthalpies over the temperature end's.
TEST_F(RayleighClosure, OverSpecifiedGivensThatDisagreeAreNeverLeftOut) {
  constexpr MachPair kNearChoking[] = {{"subsonic heating near choking", 0.5, 0.98},
                                       {"supersonic heating near choking", 2.0, 1.02}};
  struct Change {
    const char* name;
    double velocity, heat;  // factors on the temperature end's velocity and on Q
  };
  constexpr Change kChanges[] = {{"velocity +5 %", 1.05, 1}, {"velocity -5 %", 0.95, 1}, {"heat +5 %", 1, 1.05}};
  auto check = [&](const MachPair& duct, const char* given, bool momentumHolds) {
    for (const Change& change : kChanges) {
      SCOPED_TRACE(std::string(duct.name) + ", given " + given + " Q, " + change.name);
      prepare(false);
      Ends e = perfect(duct.m1, duct.m2);
      const int u = temperatureEnd(given);
      e.v[u] *= change.velocity;
      e.q *= change.heat;
      giveFrom(e, given);
      run();
      for (int k = 0; k < 2; ++k) {
        for (int var : {kP, kT, kSV, kVe}) {
          if (gDoc.states[k].varStatus[var] != kUser) continue;
          const double x = var == kP ? e.p[k] : var == kT ? e.t[k] : var == kSV ? e.sv[k] : e.v[k];
          EXPECT_EQ(value(k, var), static_cast<float>(x)) << k << " " << var;
        }
      }
      bool flows = true;
      for (int k = 0; k < 2; ++k) flows = flows && known(k, kP) && known(k, kSV) && known(k, kVe);
      if (!flows) {
        ASSERT_FALSE(gShown.empty());
        for (const std::string& shown : gShown) EXPECT_EQ(shown, kAcrossSound);
        continue;
      }
      const double g1 = value(0, kVe) / value(0, kSV), g2 = value(1, kVe) / value(1, kSV);
      EXPECT_NEAR(g2 / g1, 1.0, 1e-5);
      if (momentumHolds) {
        EXPECT_NEAR((value(1, kP) + g2 * value(1, kVe)) / (value(0, kP) + g1 * value(0, kVe)), 1.0, 1e-5);
      }
      EXPECT_EQ(mach(0) < 1, mach(1) < 1) << mach(0) << " " << mach(1);
      ASSERT_TRUE(known(u, kH));
      EXPECT_NEAR(value(u, kH), enthalpyAt(static_cast<float>(e.t[u]), u), 1e-6 * cp() * e.t[u]);
    }
  };
  for (const char* given : kOverSpecified) {
    for (const MachPair& duct : kOverSpecifiedDucts) check(duct, given, true);
    for (const MachPair& duct : kNearChoking) check(duct, given, true);
  }
  // Both volumes given instead of one pressure: mass, the temperature and
  // momentum alone settle the ends (near choking they cross sound there,
  // which nothing on that path tests).
  for (const char* given : {"SV1 V1 V2 T2", "SV2 V2 V1 T1"}) {
    for (const MachPair& duct : kOverSpecifiedDucts) check(duct, given, false);
  }
}

// Every value the user gave, to compare before and after a calculation.
std::vector<std::pair<int, float>> givenStateValues() {
  std::vector<std::pair<int, float>> out;
  for (int k = 0; k < 2; ++k) {
    for (int var = 0; var < kStateVars; ++var) {
      if (gDoc.states[k].varStatus[var] == kUser) out.push_back({k * kStateVars + var, gDoc.states[k].var[var]});
    }
  }
  return out;
}

// The same ducts through Calculate, which ends with the check of the
// results: givens that agree give the duct's own ends and no conflict; with
// the temperature end's velocity or the heat 5 % off the check names a
// contradiction, the calculation counts as stopped and every given value
// stays as given.
TEST_F(RayleighClosure, OverSpecifiedDuctsThroughCalculateAreChecked) {
  for (const MachPair& duct : kOverSpecifiedDucts) {
    for (const char* given : kOverSpecified) {
      for (int change = 0; change < 3; ++change) {
        SCOPED_TRACE(std::string(duct.name) + ", given " + given + " Q, change " + std::to_string(change));
        prepare(false);
        Ends e = perfect(duct.m1, duct.m2);
        const Ends own = e;
        if (change == 1) e.v[temperatureEnd(given)] *= 1.05;
        if (change == 2) e.q *= 1.05;
        giveFrom(e, given);
        const auto before = givenStateValues();
        const float heatGiven = gDoc.processes[0].var[kQ];
        const int result = calculateAll();
        EXPECT_EQ(givenStateValues(), before);
        EXPECT_EQ(gDoc.processes[0].var[kQ], heatGiven);
        EXPECT_EQ(gDoc.processes[0].varStatus[kQ], kUser);
        if (change == 0) {
          EXPECT_EQ(result, 1);
          EXPECT_EQ(conflictCount(), 0) << conflictAt(0)->text;
          expectEnds(own, 1e-5);
          EXPECT_TRUE(gShown.empty()) << gShown.front();
        } else {
          EXPECT_EQ(result, 0);
          ASSERT_GE(conflictCount(), 1);
          const std::string text = conflictAt(0)->text;
          EXPECT_NE(std::find(gShown.begin(), gShown.end(), text), gShown.end()) << text;
        }
      }
    }
  }
}

// Ends that hold mass, momentum and energy but lie on opposite sides of the
// speed of sound cannot be joined by heating or cooling alone: the check
// names it. Ends on one side, and an exit exactly at the choking limit,
// pass.
TEST_F(RayleighClosure, TheCheckRefusesGivenEndsAcrossTheSpeedOfSound) {
  const struct {
    double m1, m2;
    bool refused;
  } ducts[] = {{0.3, 1.05, true}, {1.5, 0.9, true}, {0.3, 0.95, false}, {0.3, 1.0, false}, {1.5, 1.2, false}};
  for (const auto& duct : ducts) {
    SCOPED_TRACE(std::to_string(duct.m1) + " to " + std::to_string(duct.m2));
    prepare(false);
    const Ends e = perfect(duct.m1, duct.m2);
    giveFrom(e, "P1 T1 V1 P2 T2 V2");
    const int result = calculateAll();
    if (!duct.refused) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(conflictCount(), 0) << conflictAt(0)->text;
      continue;
    }
    EXPECT_EQ(result, 0);
    ASSERT_EQ(conflictCount(), 1);
    const CalcConflict& k = *conflictAt(0);
    EXPECT_STREQ(k.variable, "Mach");
    EXPECT_NEAR(k.given, duct.m2, 1e-4);
    EXPECT_EQ(k.implied, 1.0);
    EXPECT_NE(std::find(gShown.begin(), gShown.end(), std::string(k.text)), gShown.end()) << k.text;
    EXPECT_NE(std::string(k.text).find("cannot cross the speed of sound"), std::string::npos) << k.text;
  }
}

}  // namespace
