// The calculation driver on diagrams built in code: propagation through
// chains of processes, closed forms of constant-cp air, input checks, the
// bounds that make every calculation end, and the entropy check.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calc/relations_fixture.h"

using namespace relations_fixture;

namespace {

class Driver : public DiagramTest {
 protected:
  // A process with the values a newly drawn one gets: TS = 298 K ('U') and
  // the presets of its type.
  void drawn(int p, int type, int inlet, int exit) {
    process(p, type, inlet, exit);
    giveProcess(p, kTS, 298.0f);
    if (type == kCompressor || type == kTurbine || type == kIsentropic) giveProcess(p, kQ, 0.0f, kPreset);
    if (type == kNozzle || type == kDiffuser) {
      giveProcess(p, kQ, 0.0f, kPreset);
      giveProcess(p, kW, 0.0f, kPreset);
    }
  }
  int run() {
    solveNetwork();
    return calculate();
  }
  // A closed system compressed isothermally from 100 kPa, 300 K to 500 kPa.
  void unsteadyIsothermal() {
    gDoc.flowType = kUSUF;
    airState(0, {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}}, kFiniteSource);
    airState(1, {{kP, 5e5f}, {kVe, 0.0f}});
    drawn(0, kIsothermal, 0, 1);
    giveProcess(0, kMO, 1.0f);
  }
};

// Compressor (ratio 10, eta 0.85) from 100 kPa, 300 K; isobaric heating to
// 1400 K; turbine (eta 0.9) back to 100 kPa; 1 kg-mole/s.
class Brayton : public Driver {
 protected:
  void SetUp() override {
    Driver::SetUp();
    airState(0, {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}}, kInfiniteSource);
    airState(1, {{kP, 1e6f}, {kVe, 0.0f}});
    airState(2, {{kT, 1400.0f}, {kVe, 0.0f}});
    airState(3, {{kP, 1e5f}, {kVe, 0.0f}});
    drawn(0, kCompressor, 0, 1);
    drawn(1, kIsobaric, 1, 2);
    drawn(2, kTurbine, 2, 3);
    giveProcess(0, kEff, 0.85f);
    giveProcess(2, kEff, 0.9f);
    giveProcess(0, kMO, 1.0f);
  }
  static double t2s() { return 300.0 * std::pow(10.0, isentropicExponent()); }
  static double t2() { return 300.0 + (t2s() - 300.0) / 0.85; }
  static double t4s() { return 1400.0 * std::pow(0.1, isentropicExponent()); }
  static double t4() { return 1400.0 - 0.9 * (1400.0 - t4s()); }
  // The ideal exits come from the entropy inverse (the float nearest the
  // root): float precision, over eta.
  static double tolerance(double t) { return (t * 1e-5 + 0.01) / 0.85; }
};

TEST_F(Brayton, CycleAgainstClosedForms) {
  EXPECT_EQ(run(), 1);
  EXPECT_NEAR(stateValue(1, kT), t2(), tolerance(t2s()));
  EXPECT_NEAR(stateValue(3, kT), t4(), tolerance(t4s()));
  EXPECT_FLOAT_EQ(stateValue(2, kP), 1e6f);  // isobaric
  const double compressorWork = -kCp * (t2() - 300.0);
  const double heat = kCp * (1400.0 - t2());
  const double turbineWork = kCp * (1400.0 - t4());
  EXPECT_NEAR(processValue(0, kW), compressorWork, kCp * tolerance(t2s()));
  EXPECT_NEAR(processValue(1, kQ), heat, kCp * tolerance(t2s()));
  EXPECT_NEAR(processValue(1, kW), 0.0, 1e-3);
  EXPECT_NEAR(processValue(2, kW), turbineWork, kCp * tolerance(t4s()));
  const double efficiency = (turbineWork + compressorWork) / heat;
  EXPECT_NEAR((processValue(2, kW) + processValue(0, kW)) / processValue(1, kQ), efficiency, 0.003);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(stateCompleteness(s), 1) << "state " << s;
}

TEST_F(Brayton, MoleFlowReachesEveryProcess) {
  EXPECT_EQ(run(), 1);
  for (int p = 0; p < 3; ++p) {
    ASSERT_TRUE(processKnown(p, kMO)) << "process " << p;
    EXPECT_FLOAT_EQ(processValue(p, kMO), 1.0f);
    EXPECT_NEAR(processValue(p, kMA), kMoleWt, 1e-4);
  }
}

TEST_F(Brayton, UserValuesStayAndResultsAreRecalculated) {
  EXPECT_EQ(run(), 1);
  const double firstWork = processValue(2, kW);
  EXPECT_EQ(run(), 1);
  EXPECT_FLOAT_EQ(processValue(2, kW), firstWork);
  EXPECT_EQ(gDoc.states[2].varStatus[kT], kUser);
  EXPECT_FLOAT_EQ(stateValue(2, kT), 1400.0f);
  EXPECT_EQ(gDoc.processes[0].varStatus[kQ], kPreset);

  thermo_fixture::give(2, kT, 1200.0f);
  EXPECT_EQ(run(), 1);
  const double t4 = 1200.0 - 0.9 * (1200.0 - 1200.0 * std::pow(0.1, isentropicExponent()));
  EXPECT_NEAR(processValue(2, kW), kCp * (1200.0 - t4), kCp * tolerance(t4));
}

TEST_F(Driver, ChainCarriesTheMoleFlowOfTheFirstProcess) {
  airState(0, {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}}, kInfiniteSource);
  airState(1, {{kP, 5e5f}, {kVe, 0.0f}});
  airState(2, {{kP, 1e5f}, {kVe, 0.0f}});
  drawn(0, kCompressor, 0, 1);
  drawn(1, kTurbine, 1, 2);
  giveProcess(0, kMO, 2.5f);
  EXPECT_EQ(run(), 1);
  for (int p = 0; p < 2; ++p) {
    EXPECT_FLOAT_EQ(processValue(p, kMO), 2.5f) << "process " << p;
    EXPECT_NEAR(processValue(p, kMA), 2.5 * kMoleWt, 1e-3) << "process " << p;
  }
}

TEST_F(Driver, UnsteadyIsothermalCompression) {
  unsteadyIsothermal();
  EXPECT_EQ(run(), 1);
  const double w = kR * 300.0 * std::log(1.0 / 5.0);  // PdV work, negative: work done on the gas
  EXPECT_NEAR(processValue(0, kW), w, 1e-4 * std::fabs(w));
  EXPECT_NEAR(processValue(0, kQ), w, 1e-3 * std::fabs(w));  // dU = 0
  EXPECT_NEAR(stateValue(1, kSV), volume(300.0, 5e5), 1e-6);
}

TEST_F(Driver, NothingToFindLeavesTheDiagramAlone) {
  airState(0, {{kP, 1e5f}, {kVe, 0.0f}}, kInfiniteSource);
  airState(1, {{kVe, 0.0f}});
  drawn(0, kIrreversible, 0, 1);
  giveProcess(0, kMO, 1.0f);
  const StateRecord before = gDoc.states[1];
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(std::memcmp(before.varStatus, gDoc.states[1].varStatus, sizeof before.varStatus), 0);
  EXPECT_TRUE(shownMessages().empty());
}

// An isentrope with only the two pressures: no path iteration can run, and
// a value marked C is always a result, so neither end gets a temperature.
TEST_F(Driver, PathWithoutSolutionInventsNothing) {
  airState(0, {{kP, 1e5f}, {kVe, 0.0f}}, kInfiniteSource);
  airState(1, {{kP, 5e5f}, {kVe, 0.0f}});
  drawn(0, kIsentropic, 0, 1);
  giveProcess(0, kMO, 1.0f);
  EXPECT_EQ(run(), 1);
  for (int s = 0; s < 2; ++s)
    for (int v : {kT, kSV, kH, kU, kS, kZ}) EXPECT_FALSE(stateKnown(s, v)) << "state " << s << " var " << v;
  EXPECT_TRUE(shownMessages().empty());
}

// Two path processes: the second converges in the first round of path
// iterations, which starts another round; the first, which has no solution,
// is not tried again while nothing about it has changed.
TEST_F(Driver, PathIterationWithoutSolutionRunsOncePerCalculation) {
  airState(0, {{kSV, 1.0f}, {kVe, 0.0f}}, kInfiniteSource);
  airState(1, {{kSV, 1.0f}, {kVe, 0.0f}});
  airState(2, {{kSV, 0.8f}, {kVe, 0.0f}}, kInfiniteSource);
  airState(3, {{kSV, 1.0f}, {kVe, 0.0f}});
  drawn(0, kIsobaric, 0, 1);
  drawn(1, kIsobaric, 2, 3);
  for (int p = 0; p < 2; ++p) {
    giveProcess(p, kQ, static_cast<float>(100.0 * kCp));
    giveProcess(p, kMO, 1.0f);
  }
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    thermo_fixture::DiagnosticCapture out;
    EXPECT_EQ(run(), 1);
    EXPECT_NEAR(stateValue(2, kT), 400.0, 2.1);
    EXPECT_FALSE(stateKnown(0, kT));
    const std::string text = out.text();
    EXPECT_EQ(text.find("ERR 44H2"), text.rfind("ERR 44H2")) << text;   // once per calculation
    EXPECT_NE(text.find("ERR 44H2"), std::string::npos) << text;
  }
}

// ---------------------------------------------------------------------------
// Input checks
// ---------------------------------------------------------------------------
TEST_F(Driver, StateWithoutSpeciesStopsBeforeAnything) {
  airState(0, {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}}, kInfiniteSource);
  airState(1, {{kP, 5e5f}, {kVe, 0.0f}});
  drawn(0, kCompressor, 0, 1);
  giveProcess(0, kEff, 1.0f);
  giveProcess(0, kMO, 1.0f);
  gDoc.states[1].specieCount = 0;
  gDoc.states[1].composition[0].specie = -1;
  EXPECT_EQ(calculate(), 0);
  EXPECT_EQ(countShown("Missing specie data at state 1."), 1);
  EXPECT_FALSE(stateKnown(1, kT));
}

TEST_F(Driver, OnlyTheFirstNegativeFlowIsReported) {
  airState(0, {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}}, kInfiniteSource);
  airState(1, {{kP, 1e5f}, {kVe, 0.0f}});
  airState(2, {{kP, 1e5f}, {kVe, 0.0f}});
  drawn(0, kIsobaric, 0, 1);
  drawn(1, kIsobaric, 1, 2);
  giveProcess(0, kMO, -1.0f);
  giveProcess(1, kMO, -2.0f);
  EXPECT_EQ(calculate(), 0);
  EXPECT_EQ(countShown("! Negative flow rates in process 0."), 1);
  EXPECT_EQ(countShown("! Negative flow rates in process 1."), 0);
  EXPECT_EQ(gErrorLog.codes[0], 12);
  EXPECT_FALSE(stateKnown(1, kT));
}

TEST_F(Driver, FailedMixtureSetUpStops) {
  thermo_fixture::DiagnosticCapture out;
  airState(0, {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}}, kInfiniteSource);
  airState(1, {{kP, 1e5f}, {kVe, 0.0f}});
  drawn(0, kIsobaric, 0, 1);
  // Fractions that add up to 1 but hold a zero entry: no mass fraction for it.
  thermo_fixture::makeState(1, {{0, 1.0f}, {4, 0.0f}});
  thermo_fixture::give(1, kP, 1e5f);
  thermo_fixture::give(1, kVe, 0.0f);
  EXPECT_EQ(calculate(), 0);
  EXPECT_NE(out.text().find("ERR 4"), std::string::npos);
  EXPECT_FALSE(stateKnown(1, kT));
}

// ---------------------------------------------------------------------------
// Every calculation ends
// ---------------------------------------------------------------------------
// A relation whose result overflows abandons the whole calculation, as a
// negative end temperature does; the values given stay as they were.
TEST_F(Driver, OverflowInARelationAbandonsTheCalculation) {
  struct Case {
    const char* name;
    int type;
    float exitPressure;
  };
  const Case cases[] = {{"compressor work", kCompressor, 5e5f}, {"turbine work", kTurbine, 5e4f}};
  constexpr float kInletVelocity = 3e38f;  // m/s: its kinetic energy overflows the float range
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    airState(0, {{kP, 1e5f}, {kT, 300.0f}, {kVe, kInletVelocity}}, kInfiniteSource);
    airState(1, {{kP, c.exitPressure}, {kT, 500.0f}, {kVe, 0.0f}});
    drawn(0, c.type, 0, 1);
    giveProcess(0, kMO, 1.0f);
    EXPECT_THROW(run(), CalcAbort);
    EXPECT_EQ(gDoc.states[0].var[kVe], kInletVelocity);
    EXPECT_EQ(gDoc.states[1].var[kT], 500.0f);
    EXPECT_FALSE(numericFault()) << "abandoning clears the fault";
  }
}

TEST_F(Driver, CalculationWithoutOverflowLeavesNoFault) {
  airState(0, {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}}, kInfiniteSource);
  airState(1, {{kP, 5e5f}, {kVe, 0.0f}});
  drawn(0, kCompressor, 0, 1);
  giveProcess(0, kMO, 1.0f);
  giveProcess(0, kEff, 0.8f);
  noteNumericFault();  // left by work before the calculation
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(stateKnown(1, kT));
  EXPECT_FALSE(numericFault());
}

// A Rayleigh end given a velocity of 0 (inlet or exit): one message, the
// calculation stops, the given values stay as typed and neither end gains a
// value from the impossible velocity (no area of 1e31 m2, no SV or volume
// flow of 0).
TEST_F(Driver, ZeroRayleighVelocityStopsWithTheGivenValuesKept) {
  for (int zeroEnd : {0, 1}) {
    SCOPED_TRACE(zeroEnd);
    shownMessages().clear();
    airState(0, {{kP, 1.5e5f}, {kT, 400.0f}, {kVe, zeroEnd == 0 ? 0.0f : 100.0f}}, kInfiniteSource);
    airState(1, {{kVe, zeroEnd == 1 ? 0.0f : 50.0f}});
    drawn(0, kRayleigh, 0, 1);
    giveProcess(0, kW, 0.0f, kPreset);
    giveProcess(0, kQ, 100000.0f);
    giveProcess(0, kMO, 1.0f);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(countShown("Can't have velocity <= 0.0 in Rayleigh process."), 1);
    EXPECT_EQ(stateValue(zeroEnd, kVe), 0.0);
    EXPECT_EQ(gDoc.states[zeroEnd].varStatus[kVe], kUser);
    for (int v : {kT, kSV, kH, kVo, kA}) EXPECT_FALSE(stateKnown(1, v)) << v;
    EXPECT_FALSE(stateKnown(0, kA));
  }
}

// The mixed energy cannot carry the exit's given velocity: one message, the
// calculation stops, the velocity stays as typed and the exit gets no energy.
TEST_F(Driver, MixerVelocityTooLargeStopsWithTheGivenValuesKept) {
  airState(0, {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}}, kInfiniteSource);
  airState(1, {{kP, 1e5f}, {kT, 500.0f}, {kVe, 0.0f}}, kInfiniteSource);
  airState(2, {{kP, 1e5f}, {kVe, 3000.0f}});
  drawn(0, kMixer, 0, 2);
  drawn(1, kMixer, 1, 2);
  giveProcess(0, kMO, 1.0f);
  giveProcess(1, kMO, 3.0f);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(countShown("! Velocity too large."), 1);
  EXPECT_EQ(gDoc.states[2].varStatus[kVe], kUser);
  EXPECT_EQ(stateValue(2, kVe), 3000.0);
  EXPECT_EQ(gDoc.states[2].varStatus[kP], kUser);
  EXPECT_FALSE(stateKnown(2, kH));
  EXPECT_FALSE(stateKnown(2, kT));
}

// ---------------------------------------------------------------------------
// Entropy change of the universe
// ---------------------------------------------------------------------------
// The number in an entropy message, with its head and units checked.
double messageAmount(const std::string& text, const std::string& head, const std::string& units) {
  EXPECT_EQ(text.compare(0, head.size(), head), 0) << text;
  EXPECT_GE(text.size(), units.size());
  EXPECT_EQ(text.compare(text.size() - units.size(), units.size(), units), 0) << text;
  return std::strtod(text.c_str() + head.size(), nullptr);
}

class EntropyCheck : public Driver {
 protected:
  // An adiabatic Irreversible process from 400 K at 1 bar to the exit temperature.
  void adiabatic(float exitT) {
    airState(0, {{kP, 1e5f}, {kT, 400.0f}, {kVe, 0.0f}}, kInfiniteSource);
    airState(1, {{kP, 1e5f}, {kT, exitT}, {kVe, 0.0f}});
    drawn(0, kIrreversible, 0, 1);
    giveProcess(0, kQ, 0.0f);
    giveProcess(0, kMO, 1.0f);
  }
};

TEST_F(EntropyCheck, ImpossibleProcessIsReported) {
  entropyCheckOn = 1;
  adiabatic(300.0f);  // cools without rejecting heat: the entropy falls
  EXPECT_EQ(run(), 1);
  ASSERT_EQ(shownMessages().size(), 1u);
  const double amount = messageAmount(shownMessages()[0], "!Process 0 decreases Univeral Entropy by ", "J/s/K.");
  EXPECT_NEAR(amount, -kMoleWt * kCp * std::log(300.0 / 400.0), 1e-3 * std::fabs(amount));  // the decrease, positive
  EXPECT_EQ(lastEntropyDecreases(), 1);
}

// A process with a heat but no reservoir temperature cannot be counted: the
// check says so instead of leaving it out in silence.
TEST_F(EntropyCheck, UnknownReservoirTemperatureIsNoted) {
  entropyCheckOn = 1;
  airState(0, {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}}, kInfiniteSource);
  airState(1, {{kP, 1e5f}, {kT, 400.0f}, {kVe, 0.0f}});
  drawn(0, kIrreversible, 0, 1);
  giveProcess(0, kW, 0.0f);
  giveProcess(0, kMO, 1.0f);
  gDoc.processes[0].varStatus[kTS] = kUnknown;
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(countShown("Process 0: reservoir temperature TS unknown; left out of the entropy check."), 1);
  EXPECT_EQ(lastEntropyDecreases(), 0);
}

TEST_F(EntropyCheck, PossibleDiagramsAreNotReported) {
  entropyCheckOn = 1;
  adiabatic(400.0f);  // a throttle: no change at all
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(shownMessages().empty());

  shownMessages().clear();
  airState(0, {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}}, kInfiniteSource);
  airState(1, {{kP, 8e5f}, {kVe, 0.0f}});
  drawn(0, kCompressor, 0, 1);
  giveProcess(0, kEff, 1.0f);  // reversible: S(e) = S(i) up to the inverses' tolerance
  giveProcess(0, kMO, 1.0f);
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(shownMessages().empty());
}

TEST_F(EntropyCheck, ReportTotalsMixerGroupsOnce) {
  // Two streams at 300 K and 500 K mixed adiabatically at 1 bar.
  const double tx = (1.0 * 300.0 + 3.0 * 500.0) / 4.0;
  const double total = kMoleWt * kCp * (1.0 * std::log(tx / 300.0) + 3.0 * std::log(tx / 500.0));
  for (bool complete : {true, false}) {
    SCOPED_TRACE(complete ? "complete" : "one branch incomplete");
    SetUp();
    airState(0, {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}}, kInfiniteSource);
    airState(1, {{kP, 1e5f}, {kT, 500.0f}}, kInfiniteSource);
    if (complete) thermo_fixture::give(1, kVe, 0.0f);
    airState(2, {{kP, 1e5f}, {kVe, 0.0f}});
    drawn(0, kMixer, 0, 2);
    drawn(1, kMixer, 1, 2);
    giveProcess(0, kQ, 0.0f);
    giveProcess(1, kQ, 0.0f);
    giveProcess(0, kMO, 1.0f);
    giveProcess(1, kMO, 3.0f);
    EXPECT_EQ(run(), 1);
    shownMessages().clear();
    universeEntropyCheck(1);
    ASSERT_EQ(shownMessages().size(), 1u);
    const double amount = messageAmount(shownMessages()[0], "Total change in Univeral Entropy = ", "J/s/K.");
    EXPECT_NEAR(amount, complete ? total : 0.0, 1e-3 * std::fabs(total));
  }
}

TEST_F(EntropyCheck, PathProcessesOnlyGiveAZeroTotal) {
  unsteadyIsothermal();
  EXPECT_EQ(run(), 1);
  shownMessages().clear();
  universeEntropyCheck(1);
  ASSERT_EQ(shownMessages().size(), 1u);
  EXPECT_EQ(messageAmount(shownMessages()[0], "Total change in Univeral Entropy = ", "J/K."), 0.0);
}

TEST_F(EntropyCheck, MolarReferenceEntropyOfAMixture) {
  // Half air, half N2: x (M s_ref - 1000 Ru ln x) summed.
  thermo_fixture::makeState(0, {{0, 0.5f}, {5, 0.5f}});
  const double ru = 1000.0 * 8.314339637756348;
  const double expected = 0.5 * (28.97 * 3032.3 - ru * std::log(0.5)) + 0.5 * (28.013 * 6836.0 - ru * std::log(0.5));
  EXPECT_NEAR(mixtureMolarRefEntropy(0), expected, 1e-5 * expected);
}

}  // namespace
