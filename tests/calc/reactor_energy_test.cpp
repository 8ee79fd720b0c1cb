// Energy through a reactor in whole calculations: methane burnt completely in
// air with constant-cp species, the adiabatic exit temperature and the heat
// for a given exit temperature against the hand-worked mass-weighted balance.
#include <cmath>
#include <cstring>

#include "calc/network_fixture.h"

namespace {

using namespace network_fixture;

struct Gas {
  const char* name;
  float moleWt, refH, cp;  // kg/kg-mole, J/kg, J/kg/K
};
constexpr Gas kGases[] = {
    {"CH4", 16.0f, -4.67e6f, 2200.0f}, {"O2", 32.0f, 0.0f, 920.0f},     {"N2", 28.0f, 0.0f, 1040.0f},
    {"CO2", 44.0f, -8.94e6f, 850.0f},  {"H2O", 18.0f, -1.342e7f, 1870.0f},
};
enum { kMethane, kOxygen, kNitrogen, kDioxide, kWater };

// CH4 + 2 O2 + 7.52 N2 -> CO2 + 2 H2O + 7.52 N2, per kg-mole of fuel.
constexpr double kIn[] = {1.0, 2.0, 7.52, 0.0, 0.0};
constexpr double kOut[] = {0.0, 0.0, 7.52, 1.0, 2.0};

double mass(const double* moles) {
  double m = 0.0;
  for (int g = 0; g < 5; ++g) m += moles[g] * kGases[g].moleWt;
  return m;
}
// Mass-weighted reference enthalpy and cp of a mixture.
double refEnthalpy(const double* moles) {
  double h = 0.0;
  for (int g = 0; g < 5; ++g) h += moles[g] * kGases[g].moleWt * kGases[g].refH;
  return h / mass(moles);
}
double heatCapacity(const double* moles) {
  double c = 0.0;
  for (int g = 0; g < 5; ++g) c += moles[g] * kGases[g].moleWt * kGases[g].cp;
  return c / mass(moles);
}

class ReactorEnergy : public NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    for (int g = 0; g < 5; ++g) {
      thermo_fixture::linearSpecie(g, kGases[g].moleWt, kGases[g].refH, 5000.0f, kGases[g].cp, 0.0f, 50.0f, 1e30f);
      std::strncpy(gDoc.species[g].name, kGases[g].name, sizeof gDoc.species[g].name - 1);
    }
    gDoc.specieCount = 5;
    const float total = 10.52f;
    state(0, kInfiniteSource, {{kMethane, 1.0f / total}, {kOxygen, 2.0f / total}, {kNitrogen, 7.52f / total}});
    products(1, {kDioxide, kWater, kNitrogen});
    process(0, kReactor, 0, 1);
    giveFlow(0, 1.0f);
    give(0, kP, 1e5f);
    give(0, kT, 298.0f);
    give(0, kVe, 0.0f);
    give(1, kP, 1e5f);
    give(1, kVe, 0.0f);
    giveProcess(0, kW, 0.0f);
  }
  static double stateValue(int s, int v) { return gDoc.states[s].var[v]; }
};

TEST_F(ReactorEnergy, AdiabaticFlameTemperature) {
  giveProcess(0, kQ, 0.0f);
  solveNetwork();
  EXPECT_EQ(calculate(), 1);
  const double t = 298.0 + (refEnthalpy(kIn) - refEnthalpy(kOut)) / heatCapacity(kOut);
  ASSERT_TRUE(isKnown(gDoc.states[1].varStatus[kT]));
  EXPECT_NEAR(stateValue(1, kT), t, 0.05);
  EXPECT_NEAR(gDoc.processes[0].var[kMA], mass(kIn) / 10.52, 1e-4);  // one kg-mole of the mixture
}

TEST_F(ReactorEnergy, HeatReleasedForAGivenExitTemperature) {
  give(1, kT, 800.0f);
  solveNetwork();
  EXPECT_EQ(calculate(), 1);
  const double q = refEnthalpy(kOut) + heatCapacity(kOut) * (800.0 - 298.0) - refEnthalpy(kIn);
  ASSERT_TRUE(isKnown(gDoc.processes[0].varStatus[kQ]));
  EXPECT_NEAR(gDoc.processes[0].var[kQ], q, 1e-5 * std::fabs(q));
}

// In uniform flow the heat is the change of internal energy, u = h - R T.
TEST_F(ReactorEnergy, UniformFlowHeatFromTheInternalEnergies) {
  gDoc.flowType = kUSUF;
  gDoc.states[0].kind = kFiniteSource;
  giveProcess(0, kTW, 0.0f);
  give(1, kT, 800.0f);
  solveNetwork();
  EXPECT_EQ(calculate(), 1);
  const double ru = 1000.0 * kGasConstant;
  const double uIn = refEnthalpy(kIn) - ru * 10.52 / mass(kIn) * 298.0;
  const double uOut = refEnthalpy(kOut) + heatCapacity(kOut) * (800.0 - 298.0) - ru * 10.52 / mass(kOut) * 800.0;
  ASSERT_TRUE(isKnown(gDoc.processes[0].varStatus[kQ]));
  EXPECT_NEAR(gDoc.processes[0].var[kQ], uOut - uIn, 1e-5 * std::fabs(uOut - uIn));
}

}  // namespace
