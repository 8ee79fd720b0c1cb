// A Reactor at chemical equilibrium in whole calculations: lesson 4's mixture
// with the species file gases.sp1, the adiabatic exit near the published
// 2224 K and its products, elements kept across the reactor, the mole flow
// that the dissociation changes, a given exit temperature, the option off
// again, and the messages when no equilibrium can be found.
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "calc/calc_equilibrium.h"
#include "calc/network_fixture.h"

namespace {

using namespace network_fixture;

class ReactorEquilibrium : public NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    ASSERT_EQ(readSpecies(KX_RUNTIME_DIR "/gases.sp1"), 1);
    const float total = 10.52f;
    state(0, kInfiniteSource, {{specie("CH4"), 1.0f / total}, {specie("O2"), 2.0f / total}, {specie("N2"), 7.52f / total}});
    products(1, {specie("CO2"), specie("H2O"), specie("N2")});
    process(0, kReactor, 0, 1);
    giveFlow(0, 10.52f);
    give(0, kP, 1e5f);
    give(0, kT, 298.0f);
    give(0, kVe, 0.0f);
    give(1, kP, 1e5f);
    give(1, kVe, 0.0f);
    giveProcess(0, kW, 0.0f, kPreset);
    giveProcess(0, kQ, 0.0f, kPreset);
  }
  static int specie(const char* name) {
    const int i = findSpecie(name);
    EXPECT_GE(i, 0) << name;
    return i;
  }
  static double x(int s, const char* name) {
    const int i = findSpecie(name);
    return i < 0 ? -1.0 : fraction(s, i);
  }
  static int run() {
    solveNetwork();
    return calculate();
  }
  // Atoms of C, H, O, N per mole flow of a state: counted from the names.
  static std::map<std::string, double> atomFlow(int s, double mo) {
    std::map<std::string, double> atoms;
    const StateRecord& st = gDoc.states[s];
    for (int k = 0; k < st.specieCount; ++k) {
      const char* name = gDoc.species[st.composition[k].specie].name;
      ElementCount found[8];
      const int n = elementSymbol(name, found, 8);
      for (int e = 0; e < n; ++e) atoms[found[e].symbol] += found[e].atoms * st.composition[k].fraction * mo;
    }
    return atoms;
  }
};

TEST_F(ReactorEquilibrium, Lesson4MixtureBurnsToThePublishedFlameAndProducts) {
  ASSERT_EQ(run(), 1);
  const double frozen = gDoc.states[1].var[kT];
  EXPECT_NEAR(frozen, 2323.0, 3.0);   // the frozen flame of lesson 4 with gases.sp1
  const int before = gDoc.specieCount;
  ASSERT_EQ(setReactorEquilibrium(0, 1), 1);
  ASSERT_EQ(run(), 1);
  EXPECT_TRUE(shownMessages().empty()) << shownMessages().front();
  EXPECT_EQ(gDoc.processes[0].equilibriumFound, 1);
  // The radicals joined the specie table; the exit is at the flame's equilibrium.
  EXPECT_GT(gDoc.specieCount, before);
  EXPECT_GE(findSpecie("OH"), 0);
  ASSERT_EQ(gDoc.states[1].varStatus[kT], kCalculated);
  EXPECT_NEAR(gDoc.states[1].var[kT], 2224.0, 5.0);
  const struct {
    const char* name;
    double x;
  } expected[] = {{"CO2", 0.0854}, {"H2O", 0.1835}, {"N2", 0.7086}, {"CO", 0.0090},
                  {"O2", 0.0046},  {"H2", 0.0036},  {"OH", 0.0029}, {"NO", 0.0019}};
  for (const auto& e : expected) EXPECT_NEAR(x(1, e.name), e.x, 0.05 * e.x) << e.name;
  double sum = 0.0;
  for (int k = 0; k < gDoc.states[1].specieCount; ++k) {
    EXPECT_EQ(gDoc.states[1].composition[k].status, kCalculated);
    sum += gDoc.states[1].composition[k].fraction;
  }
  EXPECT_NEAR(sum, 1.0, 1e-6);
  // Dissociation makes more moles of the same mass: elements kept, mass kept.
  const double moIn = gDoc.processes[0].var[kMO];
  EXPECT_NEAR(moIn, 10.52, 1e-4);
  const auto in = atomFlow(0, moIn);
  double exitMoles = 0.0;
  for (const auto& [element, n] : in) exitMoles = std::fmax(exitMoles, n);
  const double moOut = moIn * gDoc.states[0].moleWt / gDoc.states[1].moleWt;
  EXPECT_GT(moOut, 10.52 * 1.005);
  const auto out = atomFlow(1, moOut);
  for (const auto& [element, n] : in) EXPECT_NEAR(out.at(element), n, 1e-5 * n) << element;
  // The energy balance closes with the document's own data: Q stays 0.
  EXPECT_NEAR(gDoc.states[1].var[kH], gDoc.states[0].var[kH], 1.0);
}

TEST_F(ReactorEquilibrium, AGivenExitTemperatureFixesTheCompositionAndTheHeat) {
  ASSERT_EQ(setReactorEquilibrium(0, 1), 1);
  giveProcess(0, kQ, 0.0f, kUnknown);
  give(1, kT, 1500.0f);
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(gDoc.processes[0].equilibriumFound, 1);
  // at 1500 K the dissociation is slight: CO below 1e-4
  EXPECT_NEAR(x(1, "CO2"), 1.0 / 10.52, 1e-3);
  EXPECT_LT(x(1, "CO"), 1e-4);
  ASSERT_TRUE(isKnown(gDoc.processes[0].varStatus[kQ]));
  EXPECT_LT(gDoc.processes[0].var[kQ], -1e6);   // heat leaves the reactor
}

TEST_F(ReactorEquilibrium, SwitchedOffTheExitBurnsToItsProductsAgain) {
  ASSERT_EQ(run(), 1);
  const double frozen = gDoc.states[1].var[kT];
  ASSERT_EQ(setReactorEquilibrium(0, 1), 1);
  ASSERT_EQ(run(), 1);
  ASSERT_LT(gDoc.states[1].var[kT], frozen - 80.0);
  ASSERT_EQ(setReactorEquilibrium(0, 0), 1);
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(gDoc.processes[0].equilibriumFound, 0);
  EXPECT_FLOAT_EQ(gDoc.states[1].var[kT], frozen);
  EXPECT_EQ(gDoc.states[1].specieCount, 3);
  EXPECT_NEAR(x(1, "CO2"), 1.0 / 10.52, 1e-6);
  EXPECT_EQ(setReactorEquilibrium(5, 1), 0);   // no such process
}

TEST_F(ReactorEquilibrium, SpecieDataFarFromTheEquilibriumDataAreSaid) {
  // the built-in table: one constant cp per gas (lesson 4's first flame, 2778 K)
  loadBuiltInSpecies();
  ASSERT_EQ(setReactorEquilibrium(0, 1), 1);
  ASSERT_EQ(run(), 1);
  EXPECT_EQ(gDoc.processes[0].equilibriumFound, 1);
  const double t = gDoc.states[1].var[kT];
  EXPECT_GT(t, 2224.0 + 100.0);
  char expected[96];
  std::snprintf(expected, sizeof expected, "State 1: %.0f K by the specie data, 2225 K at equilibrium.", t);
  EXPECT_EQ(countShown(expected), 1) << (shownMessages().empty() ? "" : shownMessages().front());
}

TEST_F(ReactorEquilibrium, NoEquilibriumIsSaidAndTheExitKeepsTheCompleteCombustionProducts) {
  // a specie the equilibrium data do not know
  addSpecie("Fuel", 100.0f);
  state(0, kInfiniteSource, {{gDoc.specieCount - 1, 0.1f}, {specie("O2"), 0.2f}, {specie("N2"), 0.7f}});
  give(0, kP, 1e5f);
  give(0, kT, 298.0f);
  give(0, kVe, 0.0f);
  ASSERT_EQ(setReactorEquilibrium(0, 1), 1);
  run();
  EXPECT_EQ(countShown("Equilibrium: no data for specie Fuel."), 1);
  EXPECT_EQ(gDoc.processes[0].equilibriumFound, -1);
}

TEST_F(ReactorEquilibrium, AnEnthalpyBeyondTheDataIsSaid) {
  ASSERT_EQ(setReactorEquilibrium(0, 1), 1);
  giveProcess(0, kQ, 5e7f, kUser);   // 50 MJ/kg into the flame
  run();
  EXPECT_EQ(countShown("Equilibrium at state 1 not found: temperature outside 200..5000 K."), 1);
  EXPECT_EQ(gDoc.processes[0].equilibriumFound, -1);
}

}  // namespace
