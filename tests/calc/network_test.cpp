// The flow network: compositions and mole flows spread from the sources,
// species balances at junctions and mixers, the mixer branch flow from the
// exit temperature, mass conservation, and the flow rates at one state.
#include <cmath>

#include "calc/network_fixture.h"

namespace {

using namespace network_fixture;

// ---------------------------------------------------------------------------
// Spreading compositions and flows
// ---------------------------------------------------------------------------
TEST_F(NetworkTest, AChainCarriesTheSourceCompositionAndFlowThroughEveryProcess) {
  // State 0 is the source and only process 0 is given a flow, so everything checked on states 1
  // and 2 and on process 1 has to come from solveNetwork. The fractions add up to 1, which the
  // composition check needs.
  compressorAndTurbine({{kO2, 0.21f}, {kN2, 0.79f}}, 2.5f);
  solveNetwork();
  for (int s = 1; s <= 2; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(gDoc.states[s].specieCount, 2);
    EXPECT_FLOAT_EQ(fraction(s, kO2), 0.21f);
    EXPECT_FLOAT_EQ(fraction(s, kN2), 0.79f);
    EXPECT_EQ(fractionStatus(s, kO2), kCalculated);
    EXPECT_TRUE(compositionKnown(s));
  }
  EXPECT_FLOAT_EQ(flow(1), 2.5f);
  EXPECT_EQ(flowStatus(1), kCalculated);
  // The flow the user gave must keep its status. Marked as calculated, it would count as a result,
  // and clearFlowResults drops results.
  EXPECT_EQ(flowStatus(0), kUser);
  // The closing mass check couples the flows: MA = MO M, VR = MO 24.14.
  const double mw = 0.21 * 31.999 + 0.79 * 28.013;
  // The mixture weighs 0.21 * 31.999 + 0.79 * 28.013 = 28.850 kg per kg-mole, so 2.5 kg-mole/s
  // carry 72.125 kg/s.
  EXPECT_NEAR(gDoc.processes[1].var[kMA], 2.5 * mw, 1e-4);
  EXPECT_NEAR(gDoc.processes[1].var[kVR], 2.5 * 24.14, 1e-4);
  EXPECT_TRUE(shownMessages().empty());
}

TEST_F(NetworkTest, AMixerOfTwoSourcesGetsTheMoleWeightedComposition) {
  state(0, kInfiniteSource, {{kO2, 1.0f}});
  state(1, kInfiniteSource, {{kO2, 0.21f}, {kN2, 0.79f}});
  // No entries are listed for the mixer or for state 3, so their compositions are open and the
  // species balance has to supply both.
  state(2, kMixer);
  state(3, kIsobaric);
  // A mixer with two inlets is drawn as two processes of type kMixer that share one exit state.
  // The flows of both branches enter the balance at state 2.
  process(0, kMixer, 0, 2);
  process(1, kMixer, 1, 2);
  process(2, kIsobaric, 2, 3);
  giveFlow(0, 1.0f);
  giveFlow(1, 3.0f);
  solveNetwork();
  // O2 brings 1 + 0.63 = 1.63 of the 4 kg-mole/s, a fraction of 0.4075. N2 brings 2.37, a fraction
  // of 0.5925, and the two add up to 1.
  EXPECT_NEAR(fraction(2, kO2), (1.0 + 3.0 * 0.21) / 4.0, 1e-6);
  EXPECT_NEAR(fraction(2, kN2), 3.0 * 0.79 / 4.0, 1e-6);
  EXPECT_NEAR(flow(2), 4.0, 1e-5);
  EXPECT_EQ(flowStatus(2), kCalculated);
  EXPECT_NEAR(fraction(3, kN2), 3.0 * 0.79 / 4.0, 1e-6);
  EXPECT_TRUE(shownMessages().empty());
}

TEST_F(NetworkTest, AMixersGivenCompositionFixesTheUnknownBranchFlow) {
  // N2 balance: 0.79 MO1 = 0.6 (1 + MO1), so MO1 = 0.6 / 0.19.
  state(0, kInfiniteSource, {{kO2, 1.0f}});
  state(1, kInfiniteSource, {{kO2, 0.21f}, {kN2, 0.79f}});
  // Both fractions are the user's and fix the one open flow. With MO1 = 3.158 the O2 balance
  // closes as well: 1 + 0.21 * 3.158 = 1.663 = 0.4 * 4.158. Fractions that disagreed with the
  // sources could not satisfy both balances.
  state(2, kMixer, {{kO2, 0.4f}, {kN2, 0.6f}});
  process(0, kMixer, 0, 2);
  process(1, kMixer, 1, 2);
  giveFlow(0, 1.0f);
  solveNetwork();
  EXPECT_EQ(flowStatus(1), kCalculated);
  EXPECT_NEAR(flow(1), 0.6 / 0.19, 1e-5);
  EXPECT_TRUE(shownMessages().empty());
}

TEST_F(NetworkTest, DifferentFlowsInAndOutOfTheDiagramAreReported) {
  compressorAndTurbine({{kAir, 1.0f}}, 1.0f);
  // The chain has no junction where flow could join or leave, so 1 kg-mole/s in and 2 out
  // contradict each other. Both are user values, and the network may change neither.
  giveFlow(1, 2.0f);
  solveNetwork();
  EXPECT_EQ(countShown("Overall Mass Not Conserved!"), 1);
  // Every calculated flow is freed; the user's stay.
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(gDoc.processes[p].varStatus[kMA], kUnknown);
    EXPECT_EQ(gDoc.processes[p].varStatus[kVR], kUnknown);
    EXPECT_EQ(flowStatus(p), kUser);
  }
}

TEST_F(NetworkTest, AFreeStateStopsTheNetworkWithItsMessage) {
  state(0, kInfiniteSource, {{kAir, 1.0f}});
  state(1, kCompressor);
  // State 2 belongs to no process, so no source reaches it.
  state(2, kFreeState);
  process(0, kCompressor, 0, 1);
  giveFlow(0, 1.0f);
  solveNetwork();
  EXPECT_EQ(countShown("Before editing, all states must be connected to a source."), 1);
  // State 1 is connected to the source, yet it gets no composition either: one free state stops
  // the spreading for the whole diagram.
  EXPECT_FALSE(compositionKnown(1));
  EXPECT_EQ(flowStatus(0), kUser);
}

TEST_F(NetworkTest, CalculatedResultsAreRebuiltFromTheUsersData) {
  state(0, kInfiniteSource, {{kAir, 1.0f}});
  state(1, kCompressor);
  process(0, kCompressor, 0, 1);
  giveFlow(0, 1.0f);
  solveNetwork();
  ASSERT_TRUE(compositionKnown(1));
  // Withdraws the user's mole flow, so that the mass flow planted below is a result with no given
  // value behind it.
  giveFlow(0, 0.0f, kUnknown);
  gDoc.processes[0].var[kMA] = 7.0f;
  gDoc.processes[0].varStatus[kMA] = kCalculated;
  clearFlowResults();
  // Clearing goes by the status of each entry. State 1 received its air from the network and loses
  // it, while state 0 holds the user's entry and keeps it.
  EXPECT_EQ(gDoc.states[1].specieCount, 0);            // a calculated entry goes
  EXPECT_EQ(gDoc.states[0].specieCount, 1);            // a user entry stays
  EXPECT_EQ(gDoc.processes[0].varStatus[kMA], kUnknown);
  // The value is reset along with the status, so no stale 7.0 is left behind an unknown flow.
  EXPECT_EQ(gDoc.processes[0].var[kMA], 0.0f);
}

TEST_F(NetworkTest, DamagedEntryCountsStayInsideTheComposition) {
  for (int16_t count : {int16_t{25}, int16_t{-3}}) {
    SCOPED_TRACE(count);
    SetUp();
    state(0, kInfiniteSource, {{kAir, 1.0f}});
    state(1, kCompressor, {{kO2, 0.5f, kCalculated}});
    process(0, kCompressor, 0, 1);
    giveFlow(0, 1.0f);
    // Set after state(), which derives the count from the entries it is passed. State 1 really
    // holds one calculated entry, so both 25 and -3 contradict the data.
    gDoc.states[1].specieCount = count;
    solveNetwork();
    // The count bounds the loops over composition, as in fraction(), so it has to end within
    // 0..kMaxSpecies. The test leaves open which value in that range it takes.
    EXPECT_GE(gDoc.states[1].specieCount, 0);
    EXPECT_LE(gDoc.states[1].specieCount, kMaxSpecies);
  }
}

// ---------------------------------------------------------------------------
// Composition sums
// ---------------------------------------------------------------------------
TEST_F(NetworkTest, CompositionSumsAreCheckedAndOneMissingFractionFilled) {
  struct Case {
    const char* name;
    std::initializer_list<Part> parts;
    int16_t kind;
    // What checkCompositionSums returns: 1 in the rows that expect a message, 0 in those that do
    // not, including the row where two fractions stay open.
    int result;
    const char* message;
    int code;
    float filled;  // the unknown entry afterwards, when >= 0
    int16_t filledStatus;
  };
  const Case cases[] = {
      {"known 1 and one unknown", {{kO2, 0.21f}, {kN2, 0.79f}, {kCO2, 0.0f, kUnknown}}, kInfiniteSource, 1,
       "Species over-specified in state 0", 11, -1, 0},
      {"known above 1", {{kO2, 0.5f}, {kN2, 0.6f}}, kInfiniteSource, 1, "Species over-specified in state 0", 11, -1, 0},
      {"known below 1, none unknown", {{kO2, 0.21f}, {kN2, 0.70f}}, kInfiniteSource, 1,
       "Species under-specified in state 0", 15, -1, 0},
      {"no entries", {}, kInfiniteSource, 1, "Species under-specified in state 0", 15, -1, 0},
      {"source fills its one unknown as the user's", {{kO2, 0.21f}, {kN2, 0.70f}, {kCO2, 0.0f, kUnknown}},
       kInfiniteSource, 0, nullptr, -1, 0.09f, kUser},
      {"other states fill it as calculated", {{kO2, 0.21f}, {kN2, 0.70f}, {kCO2, 0.0f, kUnknown}}, kIsobaric, 0,
       nullptr, -1, 0.09f, kCalculated},
      {"two unknowns stay open", {{kO2, 0.5f}, {kN2, 0.0f, kUnknown}, {kCO2, 0.0f, kUnknown}}, kIsobaric, 0, nullptr,
       -1, 0.0f, kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs an empty message list and error log. Otherwise the count of exactly one
    // message and the read of codes[0] would see an earlier row's message.
    SetUp();
    state(0, c.kind, c.parts);
    EXPECT_EQ(checkCompositionSums(0), c.result);
    if (c.message) {
      EXPECT_EQ(countShown(c.message), 1);
      EXPECT_EQ(gErrorLog.codes[0], c.code);
    } else {
      EXPECT_TRUE(shownMessages().empty());
    }
    if (c.filled >= 0) {
      // The filled value is what is missing from 1: 1 - (0.21 + 0.70) = 0.09. With two unknowns
      // the remainder cannot be divided, so CO2 stays at 0 and unknown.
      EXPECT_NEAR(fraction(0, kCO2), c.filled, 1e-6);
      EXPECT_EQ(fractionStatus(0, kCO2), c.filledStatus);
    }
  }
}

// ---------------------------------------------------------------------------
// Mixer branch flow from the exit temperature
// ---------------------------------------------------------------------------
class MixerFlowTest : public NetworkTest {
 protected:
  void build(float exitTemperature) { airMixer(exitTemperature); }
};

TEST_F(MixerFlowTest, TheBranchFlowMatchesTheExitTemperature) {
  // Constant cp: 1 (h(400) - h(300)) = B (h(500) - h(400)), so B = 1; the
  // search stops within 0.01 % in temperature, i.e. +-0.04 K at 400 K, which
  // is +-0.0008 in B.
  build(400.0f);
  solveNetwork();
  EXPECT_EQ(flowStatus(1), kCalculated);
  // B = (T - 300) / (500 - T) has the slope 200 / 100^2 = 0.02 per K at 400 K, so 0.04 K moves B
  // by 0.0008, just inside this tolerance.
  EXPECT_NEAR(flow(1), 1.0, 1e-3);
  EXPECT_TRUE(shownMessages().empty());
}

TEST_F(MixerFlowTest, AnExitTemperatureOutsideTheInletsLeavesTheFlowUnknown) {
  // Mixing at rest can only give a temperature between 300 and 500 K. At 600 K the energy balance
  // would need B = 300 / -100 = -3, a negative flow.
  build(600.0f);
  solveNetwork();
  EXPECT_EQ(flowStatus(1), kUnknown);
  EXPECT_EQ(flow(1), 0.0f);
  // Shown once, in the last sweep only.
  EXPECT_EQ(countShown("Can't specify flow rate parameter--unrealistic data set?."), 1);
  EXPECT_EQ(gErrorLog.codes[0], 14);
}

// ---------------------------------------------------------------------------
// Flow rates at one state and of one process
// ---------------------------------------------------------------------------
TEST_F(NetworkTest, StateFlowBalanceTiesVolumeFlowAreaAndVelocityToTheMoleFlows) {
  const double mw = 28.97;
  struct Case {
    const char* name;
    float vo, sv, ve, a;  // < 0: unknown
    bool inflowKnown;
    int var;              // the state variable found, -1: the inflow MO
    double expected;
  };
  const Case cases[] = {
      {"inflow MO from Vo and SV", 29.0f, 0.5f, -1, -1, false, -1, 29.0 / (0.5 * mw)},
      {"Vo from the known flows", -1, 0.5f, -1, -1, true, kVo, 2.0 * 0.5 * mw},
      {"SV from the known flows", 10.0f, -1, -1, -1, true, kSV, 10.0 / (2.0 * mw)},
      {"area from Vo and Ve", 10.0f, -1, 4.0f, -1, false, kA, 2.5},
      {"Vo from area and Ve", -1, -1, 4.0f, 0.5f, false, kVo, 2.0},
      {"Ve from Vo and area", 10.0f, -1, -1, 4.0f, false, kVe, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    state(0, kInfiniteSource, {{kAir, 1.0f}});
    state(1, kIsobaric, {{kAir, 1.0f}});
    process(0, kIsobaric, 0, 1);
    // stateFlowBalance is called directly here, without solveNetwork, so the test prepares the
    // mixture itself. The rows that link Vo or SV to the mole flow need its molar mass.
    ASSERT_TRUE(setUpMixture(1));
    if (c.inflowKnown) giveFlow(0, 2.0f);
    if (c.vo >= 0) give(1, kVo, c.vo);
    if (c.sv >= 0) give(1, kSV, c.sv);
    if (c.ve >= 0) give(1, kVe, c.ve);
    if (c.a >= 0) give(1, kA, c.a);
    // Just a lower bound, since one value found may lead to another. The row's own variable is
    // checked below.
    EXPECT_GE(stateFlowBalance(1), 1);
    if (c.var < 0) {
      // The balance is asked for state 1, but its result lands in process 0, the process that
      // enters that state.
      EXPECT_EQ(flowStatus(0), kCalculated);
      // The tolerance is relative because the expected values run from about 0.17 for SV to about
      // 29 for Vo.
      EXPECT_NEAR(flow(0), c.expected, 1e-4 * c.expected);
    } else {
      EXPECT_EQ(gDoc.states[1].varStatus[c.var], kCalculated);
      EXPECT_NEAR(gDoc.states[1].var[c.var], c.expected, 1e-4 * c.expected);
    }
  }
}

TEST_F(NetworkTest, AStagnantStateOrAZeroAreaDeterminesNothing) {
  // Vo/Ve with Ve = 0 (and Vo/A with A = 0) has no finite value: nothing is
  // found, no floating-point fault is raised, the calculation goes on.
  struct Case {
    const char* name;
    float ve, a;
    int var;
  };
  const Case cases[] = {{"stagnant", 0.0f, -1, kA}, {"zero area", -1, 0.0f, kVe}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    state(0, kInfiniteSource, {{kAir, 1.0f}});
    ASSERT_TRUE(setUpMixture(0));
    give(0, kVo, 3.0f);
    // Zero counts as given and -1 as unknown, so the comparison must be >= 0. With > 0 the
    // stagnant row would not set Ve and would test nothing.
    if (c.ve >= 0) give(0, kVe, c.ve);
    if (c.a >= 0) give(0, kA, c.a);
    // Must come right before the call, so that a fault left by the set-up is not blamed on the
    // balance.
    clearFloatingPoint();
    EXPECT_EQ(stateFlowBalance(0), 0);
    EXPECT_FALSE(numericFault());
    EXPECT_EQ(gDoc.states[0].varStatus[c.var], kUnknown);
    EXPECT_EQ(gDoc.states[0].var[c.var], 0.0f);
  }
}

TEST_F(NetworkTest, FlowRatesFollowWhicheverTheUserGave) {
  const double mw = 28.97;
  struct Case {
    const char* name;
    int var;
    float given;
    double mo, ma, vr;
    int16_t moStatus;
  };
  const Case cases[] = {
      {"mole flow", kMO, 2.0f, 2.0, 2.0 * mw, 2.0 * 24.14, kUser},
      {"mass flow", kMA, 57.94f, 2.0, 57.94, 2.0 * 24.14, kUser},
      {"standard volume flow", kVR, 48.28f, 2.0, 2.0 * mw, 48.28, kUser},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    state(0, kInfiniteSource, {{kAir, 1.0f}});
    state(1, kIsobaric);
    process(0, kIsobaric, 0, 1);
    ASSERT_TRUE(setUpMixture(0));
    gDoc.processes[0].var[c.var] = c.given;
    gDoc.processes[0].varStatus[c.var] = kUser;
    // The second argument names the flow that has just changed. Its value and status have to be
    // stored first, because the other two are derived from it.
    coupleFlowRates(0, c.var);
    const ProcessRecord& p = gDoc.processes[0];
    EXPECT_NEAR(p.var[kMO], c.mo, 1e-5);
    EXPECT_NEAR(p.var[kMA], c.ma, 1e-4);
    EXPECT_NEAR(p.var[kVR], c.vr, 1e-4);
    // The mole flow carries the user's status whichever flow was given, and a given mass or volume
    // flow becomes a calculated one. For 57.94 kg/s, MO becomes 57.94 / 28.97 = 2 as the user's.
    EXPECT_EQ(p.varStatus[kMO], c.moStatus);
    EXPECT_EQ(p.varStatus[kMA], kCalculated);
    EXPECT_EQ(p.varStatus[kVR], kCalculated);
  }
  // Clearing one clears all three; an incomplete inlet mixture couples nothing.
  coupleFlowRates(0, kMO);
  // Continues on the diagram the last row left, with all three flows known. Marking VR unknown and
  // coupling from it withdraws the mole flow too, although that was the user's.
  gDoc.processes[0].varStatus[kVR] = kUnknown;
  coupleFlowRates(0, kVR);
  for (int v : {kMO, kMA, kVR}) EXPECT_EQ(gDoc.processes[0].varStatus[v], kUnknown);
  // Air is the inlet's single entry, so no molar mass can be formed without it, and the mole flow
  // of 3 given next yields no mass flow.
  gDoc.states[0].composition[0].status = kUnknown;
  giveFlow(0, 3.0f);
  coupleFlowRates(0, kMO);
  EXPECT_EQ(gDoc.processes[0].varStatus[kMA], kUnknown);
}

TEST_F(NetworkTest, WorkAndHeatAreLockedWhereTheyWouldOverDetermine) {
  struct Case {
    const char* name;
    int type;
    int lockedBy;   // the other of W/Q given by the user, -1 none
    bool inletArea;
    int var;
    int expected;
  };
  const Case cases[] = {
      {"isobaric W while Q is the user's", kIsobaric, kQ, false, kW, 0},
      {"isobaric Q while W is the user's", kIsobaric, kW, false, kQ, 0},
      {"isobaric W with nothing given", kIsobaric, -1, false, kW, 1},
      {"compressor W, inlet area, one open among W and Q", kCompressor, kQ, true, kW, 0},
      {"compressor W, inlet area, both open", kCompressor, -1, true, kW, 1},
      {"compressor W, no area", kCompressor, kQ, false, kW, 1},
      {"flows are always accepted", kIsobaric, kQ, false, kMO, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    state(0, kInfiniteSource, {{kAir, 1.0f}});
    state(1, kIsobaric);
    process(0, c.type, 0, 1);
    if (c.lockedBy >= 0) {
      // Only the status is set. The lock depends on who supplied W or Q, not on its value.
      gDoc.processes[0].varStatus[c.lockedBy] = kUser;
    }
    if (c.inletArea) give(0, kA, 1.0f);
    // 1 means the user may give the variable, 0 that it is locked. On the isobaric process a given
    // Q is enough to lock W. On the compressor it takes the inlet area as well: with Q given, W is
    // locked with the area and open without it.
    EXPECT_EQ(isProcessVarSpecifiable(0, c.var), c.expected);
  }
}

}  // namespace
