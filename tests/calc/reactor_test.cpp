// Reactors: element symbols from specie names, exit compositions from the
// element balance (closed forms of complete combustion), the refusals of the
// balance and the one unknown mole flow from mass conservation.
#include <cmath>
#include <string>

#include "calc/network_fixture.h"

namespace {

using namespace network_fixture;

TEST(ElementSymbol, NamesAreReadLetterByLetterWithTheFirstCountOfEachElement) {
  struct Case {
    const char* name;
    const char* expected;  // symbol:atoms ...
  };
  const Case cases[] = {
      {"H2O", "H:2 O:1"},       {"CO2", "C:1 O:2"},         {"AiR", "Ai:1 R:1"},
      {"CH3OH", "C:1 H:3 O:1"}, {"C12H22O11", "C:12 H:22 O:11"}, {"N2", "N:2"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElementCount found[8];
    const int n = elementSymbol(c.name, found, 8);
    std::string text;
    for (int i = 0; i < n; ++i) text += (i ? " " : "") + std::string(found[i].symbol) + ":" + std::to_string(found[i].atoms);
    EXPECT_EQ(text, c.expected);
  }
  ElementCount two[2];
  EXPECT_EQ(elementSymbol("C12H22O11", two, 2), 2);  // bounded by the capacity
}

class ReactorTest : public NetworkTest {
 protected:
  // Source -> reactor -> exit listing the products as unknowns.
  void burn(std::initializer_list<Part> fuel, std::initializer_list<int> exitSpecies) {
    state(0, kInfiniteSource, fuel);
    products(1, exitSpecies);
    process(0, kReactor, 0, 1);
    giveFlow(0, 1.0f);
  }
};

TEST_F(ReactorTest, CompleteCombustionGivesTheStoichiometricProducts) {
  // CH4 + 2 O2 (+ 7.52 N2) -> CO2 + 2 H2O (+ 7.52 N2).
  struct Case {
    const char* name;
    std::initializer_list<Part> fuel;
    std::initializer_list<int> products;
    double co2, h2o, n2;
  };
  const Case cases[] = {
      {"in oxygen", {{kCH4, 1.0f / 3.0f}, {kO2, 2.0f / 3.0f}}, {kCO2, kH2O}, 1.0 / 3.0, 2.0 / 3.0, -1},
      {"in air", {{kCH4, 1.0f / 10.52f}, {kO2, 2.0f / 10.52f}, {kN2, 7.52f / 10.52f}}, {kCO2, kH2O, kN2},
       1.0 / 10.52, 2.0 / 10.52, 7.52 / 10.52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    burn(c.fuel, c.products);
    solveNetwork();
    EXPECT_NEAR(fraction(1, kCO2), c.co2, 1e-6);
    EXPECT_NEAR(fraction(1, kH2O), c.h2o, 1e-6);
    if (c.n2 >= 0) {
      EXPECT_NEAR(fraction(1, kN2), c.n2, 1e-6);
    }
    EXPECT_EQ(fractionStatus(1, kCO2), kCalculated);
    EXPECT_TRUE(compositionKnown(1));
    EXPECT_TRUE(shownMessages().empty()) << shownMessages().front();
  }
}

TEST_F(ReactorTest, EachUnknownTakesItsOwnElementRow) {
  // CO and CO2 both name C most sparsely; once C serves CO, CO2 takes the next
  // free row, so C, H and O balance the three products:
  // C: y_CO + y_CO2 = 0.3, H: 2 y_H2O = 1.2, O: y_CO + 2 y_CO2 + y_H2O = 1.0
  // gives y = 0.2, 0.1, 0.6. N2, a known product, adds a fourth element row.
  addSpecie("CO", 28.01f);
  const int co = gDoc.specieCount - 1;
  state(0, kInfiniteSource, {{kCH4, 0.3f}, {kO2, 0.5f}, {kN2, 0.2f}});
  state(1, kReactor, {{co, 0.0f, kUnknown}, {kCO2, 0.0f, kUnknown}, {kH2O, 0.0f, kUnknown}, {kN2, 0.1f}});
  process(0, kReactor, 0, 1);
  ASSERT_EQ(reactorSpeciesBalance(1), 1);
  EXPECT_NEAR(fraction(1, co), 0.2 / 0.9, 1e-6);
  EXPECT_NEAR(fraction(1, kCO2), 0.1 / 0.9, 1e-6);
  EXPECT_NEAR(fraction(1, kH2O), 0.6 / 0.9, 1e-6);
}

TEST_F(ReactorTest, RefusedBalancesSayWhyOnceAndLeaveTheProductsOpen) {
  addSpecie("CO", 28.01f);
  const int co = gDoc.specieCount - 1;
  struct Case {
    const char* name;
    std::initializer_list<Part> fuel;
    std::initializer_list<int> products;
    const char* message;
    int code;
  };
  const Case cases[] = {
      {"one-letter element only in the products", {{kCH4, 1.0f / 3.0f}, {kO2, 2.0f / 3.0f}}, {kCO2, kH2O, kN2},
       "Missing element 'N' in reactor input or output.", 15},
      {"two-letter element only in the products", {{kCH4, 1.0f / 3.0f}, {kO2, 2.0f / 3.0f}}, {kCO2, kH2O, kAir},
       "Missing element 'Ai' in reactor input or output.", 15},
      {"element only in the input", {{kCH4, 0.3f}, {kO2, 0.5f}, {kN2, 0.2f}}, {kCO2, kH2O},
       "Missing element 'N' in reactor input or output.", 15},
      {"more products than elements", {{kCH4, 1.0f / 3.0f}, {kO2, 2.0f / 3.0f}}, {kCO2, kH2O, co, kO2},
       "Not enough info to solve specie data.", 16},
      // A lone product is not filled up to 1 by the composition sum.
      {"one product lacking an element", {{kCH4, 1.0f / 3.0f}, {kO2, 2.0f / 3.0f}}, {kH2O},
       "Missing element 'C' in reactor input or output.", 15},
      {"two products lacking an element", {{kCH4, 1.0f / 3.0f}, {kO2, 2.0f / 3.0f}}, {kH2O, kO2},
       "Missing element 'C' in reactor input or output.", 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    addSpecie("CO", 28.01f);
    burn(c.fuel, c.products);
    solveNetwork();
    EXPECT_EQ(countShown(c.message), 1);
    EXPECT_EQ(gErrorLog.count, 1);
    EXPECT_EQ(gErrorLog.codes[0], c.code);
    EXPECT_FALSE(compositionKnown(1));
    // The listed products survive for the next attempt.
    EXPECT_EQ(gDoc.states[1].specieCount, static_cast<int>(c.products.size()));
    // and the calculation finds no exit state for a composition it lacks
    give(0, kP, 1e5f);
    give(0, kT, 298.0f);
    give(1, kP, 1e5f);
    calculate();
    EXPECT_FALSE(isKnown(gDoc.states[1].varStatus[kT]));
  }
}

TEST_F(ReactorTest, AReactorWithAnUnknownInletWaitsWithItsMessage) {
  // The mixer before the reactor has two unknown branch flows, so its mixture
  // (the reactor's input) stays unknown.
  state(0, kInfiniteSource, {{kCH4, 1.0f}});
  state(1, kInfiniteSource, {{kO2, 1.0f}});
  state(2, kMixer);
  products(3, {kCO2, kH2O});
  process(0, kMixer, 0, 2);
  process(1, kMixer, 1, 2);
  process(2, kReactor, 2, 3);
  solveNetwork();
  EXPECT_EQ(countShown("Input species to reactor unknown--can't solve reactor process."), 1);
  EXPECT_FALSE(compositionKnown(3));
  EXPECT_EQ(gDoc.states[3].specieCount, 2);
}

TEST_F(ReactorTest, MassConservationGivesTheFlowLeavingTheReactor) {
  // Complete combustion in air, then an isobaric process with unknown MO:
  // MO_out = MO_in M_in / M_out.
  state(0, kInfiniteSource, {{kCH4, 1.0f / 10.52f}, {kO2, 2.0f / 10.52f}, {kN2, 7.52f / 10.52f}});
  products(1, {kCO2, kH2O, kN2});
  state(2, kIsobaric);
  process(0, kReactor, 0, 1);
  process(1, kIsobaric, 1, 2);
  giveFlow(0, 2.0f);
  solveNetwork();
  const double mIn = (16.043 + 2 * 31.999 + 7.52 * 28.013) / 10.52;
  const double mOut = (44.01 + 2 * 18.015 + 7.52 * 28.013) / 10.52;
  EXPECT_EQ(flowStatus(1), kCalculated);
  EXPECT_NEAR(flow(1), 2.0 * mIn / mOut, 1e-5);
  EXPECT_TRUE(shownMessages().empty()) << shownMessages().front();
  EXPECT_NEAR(fraction(2, kCO2), 1.0 / 10.52, 1e-6);
}

// 0.8 H2 + 0.2 O2 burnt to 0.5 H2O + 0.5 H2: the mole count falls from 1 to
// 0.8 while the mass flow stays M_in = 8.01 kg/s. A reactor exit without
// outflows carries that mass: Vo = MA SV, and a given Vo gives the inlet's MO.
TEST_F(ReactorTest, AReactorExitWithoutOutflowsCarriesTheInletMass) {
  const double mIn = 0.8 * 2.016 + 0.2 * 31.999;
  for (bool volumeGiven : {false, true}) {
    SCOPED_TRACE(volumeGiven ? "exit Vo given" : "MO given");
    SetUp();
    addSpecie("H2", 2.016f);
    const int h2 = gDoc.specieCount - 1;
    burn({{h2, 0.8f}, {kO2, 0.2f}}, {kH2O, h2});
    for (int s = 0; s < 2; ++s) {
      give(s, kP, 1e5f);
      give(s, kT, s == 0 ? 300.0f : 1000.0f);
      give(s, kVe, 0.0f);
    }
    const double svExit = 1000.0 * 8.31434 * 1000.0 / 1e5 / (0.5 * 18.015 + 0.5 * 2.016);
    if (volumeGiven) {
      resetProcess(0);
      process(0, kReactor, 0, 1);
      give(1, kVo, static_cast<float>(mIn * svExit));
    }
    solveNetwork();
    calculate();
    EXPECT_NEAR(fraction(1, kH2O), 0.5, 1e-6);
    ASSERT_TRUE(isKnown(gDoc.states[1].varStatus[kVo]));
    ASSERT_TRUE(isKnown(gDoc.processes[0].varStatus[kMO]));
    EXPECT_NEAR(flow(0), 1.0, 1e-4);
    EXPECT_NEAR(gDoc.processes[0].var[kMA], mIn, 1e-4 * mIn);
    EXPECT_NEAR(gDoc.states[1].var[kSV], svExit, 1e-4 * svExit);
    EXPECT_NEAR(gDoc.states[1].var[kVo] / gDoc.states[1].var[kSV], mIn, 1e-4 * mIn) << "mass leaving, kg/s";
  }
}

}  // namespace
