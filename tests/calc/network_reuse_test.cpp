// The flow network puts its last solution back while what it reads stays the
// same. Each case solves a diagram twice (the second time from the kept
// solution), changes one thing the network reads, solves once more and
// expects the fresh answer of the closed forms; a solution that said
// something is found, and said, again.
#include <functional>

#include "calc/network_fixture.h"

namespace {

using namespace network_fixture;

constexpr double kO2Weight = 31.999, kN2Weight = 28.013;

class NetworkReuse : public NetworkTest {
 protected:
  // Air as O2 and N2 through a compressor and a turbine, 2.5 kg-mole/s.
  static void chain() { compressorAndTurbine({{kO2, 0.21f}, {kN2, 0.79f}}, 2.5f); }
  static void mixer() { airMixer(400.0f); }
  static double massFlow(int p) { return gDoc.processes[p].var[kMA]; }
};

TEST_F(NetworkReuse, EveryInputTheNetworkReadsGivesTheFreshAnswer) {
  // The mixer's air has a constant cp, so its branch flow is
  // B = (T3 - T1) / (T2 - T3); the search stops within 0.01 % of T3.
  constexpr double kBranchTolerance = 5e-3;
  struct Case {
    const char* name;
    void (*build)();
    std::function<void()> edit;
    std::function<void()> expect;
  };
  const Case cases[] = {
      {"a given flow", chain, [] { giveFlow(0, 4.0f); },
       [] {
         EXPECT_FLOAT_EQ(flow(1), 4.0f);
         EXPECT_NEAR(massFlow(1), 4.0 * (0.21 * kO2Weight + 0.79 * kN2Weight), 1e-4);
       }},
      {"a source composition", chain,
       [] { state(0, kInfiniteSource, {{kO2, 0.5f}, {kN2, 0.5f}}); },
       [] {
         EXPECT_FLOAT_EQ(fraction(2, kO2), 0.5f);
         EXPECT_FLOAT_EQ(fraction(2, kN2), 0.5f);
         EXPECT_NEAR(massFlow(1), 2.5 * (0.5 * kO2Weight + 0.5 * kN2Weight), 1e-4);
       }},
      {"a molar mass in the specie table", chain, [] { gDoc.species[kO2].moleWt = 40.0f; },
       [] { EXPECT_NEAR(massFlow(1), 2.5 * (0.21 * 40.0 + 0.79 * kN2Weight), 1e-4); }},
      {"a new process", chain,
       [] {
         state(3, kIsobaric);
         process(2, kIsobaric, 2, 3);
       },
       [] {
         EXPECT_FLOAT_EQ(flow(2), 2.5f);
         EXPECT_FLOAT_EQ(fraction(3, kO2), 0.21f);
       }},
      {"the mixer's exit temperature", mixer,
       [] {
         clearCalculatedState(2);
         give(2, kT, 450.0f);
       },
       [] { EXPECT_NEAR(flow(1), (450.0 - 300.0) / (500.0 - 450.0), kBranchTolerance * 4); }},
      // (the values calculated from the old temperature go with it, as
      // every front end does when a value is given)
      {"a mixer inlet's temperature", mixer,
       [] {
         clearCalculatedState(1);
         give(1, kT, 600.0f);
       },
       [] { EXPECT_NEAR(flow(1), (400.0 - 300.0) / (600.0 - 400.0), kBranchTolerance); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.build();
    solveNetwork();
    solveNetwork();  // from the kept solution
    ASSERT_TRUE(shownMessages().empty());
    c.edit();
    solveNetwork();
    c.expect();
    EXPECT_TRUE(shownMessages().empty());
  }
}

// The mixer's branch flow from the kept solution is the one found: a value
// the network does not read (a pressure) changes nothing.
TEST_F(NetworkReuse, AValueTheNetworkDoesNotReadKeepsTheSolution) {
  mixer();
  solveNetwork();
  ASSERT_EQ(flowStatus(1), kCalculated);
  EXPECT_NEAR(flow(1), 1.0, 1e-3);
  give(2, kP, 2e5f);
  solveNetwork();
  EXPECT_EQ(flowStatus(1), kCalculated);
  EXPECT_NEAR(flow(1), 1.0, 1e-3);
}

// A solution that said something is not kept: every Calculate says it.
TEST_F(NetworkReuse, ASolutionWithAMessageIsFoundAndSaidEachTime) {
  compressorAndTurbine({{kAir, 1.0f}}, 1.0f);
  giveFlow(1, 2.0f);
  solveNetwork();
  solveNetwork();
  EXPECT_EQ(countShown("Overall Mass Not Conserved!"), 2);
}

}  // namespace
