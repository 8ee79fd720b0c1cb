// The EQUILIBRIUM button of a Reactor's data window: it switches the exit to
// chemical equilibrium and back, the mode shows above the title, CANCEL puts
// the option back, and no other process shows the button.
#include <cstring>

#include "calc/calc.h"
#include "ui/data_fixture.h"
#include "ui/ui_data_internal.h"

namespace {

// Sets up a diagram of one Reactor that burns methane in air, then replays recorded mouse presses
// into its data window and checks the option, the exit composition and the exit temperature. The
// set-up fills the global gDoc directly and calculates it once, so each test starts from a solved
// exit without the option. A test builds its presses with pressing() and plays them through run(),
// whose result tells OK (1) from CANCEL (-1). How far a press carries depends on autoCalculate,
// which the first test turns on halfway.
class EquilibriumButton : public kxdata::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    ASSERT_EQ(readSpecies(KX_RUNTIME_DIR "/gases.sp1"), 1);
    gDoc.flowType = kSSSF;
    selectLabelTables();
    gDoc.stateCount = 2;
    gDoc.processCount = 1;
    for (int s = 0; s < 2; ++s) {
      resetState(s);
      gDoc.states[s].x = static_cast<int16_t>(100 + 200 * s);
      gDoc.states[s].y = 300;
      worldFromScreen(gDoc.states[s].x, gDoc.states[s].y, gDoc.stateWorld[s].x, gDoc.stateWorld[s].y);
      user(s, kP, 1e5f);
      user(s, kVe, 0.0f);
    }
    user(0, kT, 298.0f);
    gDoc.states[0].kind = kInfiniteSource;
    gDoc.states[1].kind = kReactor;
    // CH4 + 2 O2 + 7.52 N2 makes 10.52 moles, so the fractions sum to 1: CH4 is 1 / 10.52, about
    // 0.095.
    const float total = 10.52f;
    gDoc.states[0].specieCount = 3;
    gDoc.states[0].composition[0] = {static_cast<int16_t>(findSpecie("CH4")), 1.0f / total, kUser};
    gDoc.states[0].composition[1] = {static_cast<int16_t>(findSpecie("O2")), 2.0f / total, kUser};
    gDoc.states[0].composition[2] = {static_cast<int16_t>(findSpecie("N2")), 7.52f / total, kUser};
    gDoc.states[1].specieCount = 3;
    // Only the species of the products are named here; their fractions are left to the
    // calculation. These three entries are the count the tests expect whenever the option is off.
    gDoc.states[1].composition[0] = {static_cast<int16_t>(findSpecie("CO2")), 0.0f, kUnknown};
    gDoc.states[1].composition[1] = {static_cast<int16_t>(findSpecie("H2O")), 0.0f, kUnknown};
    gDoc.states[1].composition[2] = {static_cast<int16_t>(findSpecie("N2")), 0.0f, kUnknown};
    resetProcess(0);
    ProcessRecord& r = gDoc.processes[0];
    r.type = kReactor;
    r.inlet = 0;
    r.exit = 1;
    r.x = 200;
    r.y = 300;
    worldFromScreen(r.x, r.y, gDoc.processWorld[0].x, gDoc.processWorld[0].y);
    // With no work and no heat, the exit temperature follows from the energy balance alone.
    for (int v : {kW, kQ}) {
      r.var[v] = 0.0f;
      r.varStatus[v] = kPreset;
    }
    userProcess(0, kTS, 298.0f);
    userProcess(0, kMO, 10.52f);
    coupleFlowRates(0, kMO);
    solveNetwork();
    calculate();
  }
  int run(const kxtest::Recording& r) {
    kxtest::PlaybackSource source(r);
    // Opens process 0 (kind 0) with no data window behind it (-1).
    return openDataDialog(0, 0, -1);
  }
  kxtest::Recording pressing(std::initializer_list<const datadialog::Rect*> buttons) {
    kxtest::Recording r = feed();
    for (const datadialog::Rect* b : buttons) r.press((b->l + b->r) / 2, (b->t + b->b) / 2);
    return r;
  }
  static int entries(int s) { return gDoc.states[s].specieCount; }
};

TEST_F(EquilibriumButton, SwitchesTheExitToEquilibriumAndBack) {
  const datadialog::DialogLayout g = datadialog::layoutFor(0);
  const float frozen = gDoc.states[1].var[kT];
  ASSERT_NEAR(frozen, 2323.0f, 3.0f);
  ASSERT_EQ(entries(1), 3);
  // with Auto Calculate off the network alone runs: the option is on, its equilibrium still to be found
  EXPECT_EQ(run(pressing({&g.equilibrium, &g.ok})), 1);
  EXPECT_EQ(gDoc.processes[0].equilibrium, 1);
  EXPECT_EQ(gDoc.processes[0].equilibriumFound, 0);
  EXPECT_EQ(entries(1), 3);
  // with it on, the calculation follows the press
  autoCalculate = 1;
  // The option is still on from the run above, so the first press turns it off and the second
  // turns it on again.
  EXPECT_EQ(run(pressing({&g.equilibrium, &g.equilibrium, &g.ok})), 1);
  EXPECT_EQ(gDoc.processes[0].equilibrium, 1);
  EXPECT_EQ(gDoc.processes[0].equilibriumFound, 1);
  // About 100 K below the frozen exit, as dissociation takes up part of the heat.
  EXPECT_NEAR(gDoc.states[1].var[kT], 2224.0f, 3.0f);
  EXPECT_GE(entries(1), 10);
  EXPECT_EQ(run(pressing({&g.equilibrium, &g.ok})), 1);
  EXPECT_EQ(gDoc.processes[0].equilibrium, 0);
  EXPECT_EQ(entries(1), 3);
  EXPECT_NEAR(gDoc.states[1].var[kT], frozen, 0.01f);
}

TEST_F(EquilibriumButton, CancelPutsTheOptionBack) {
  const datadialog::DialogLayout g = datadialog::layoutFor(0);
  const float frozen = gDoc.states[1].var[kT];
  EXPECT_EQ(run(pressing({&g.equilibrium, &g.cancel})), -1);
  EXPECT_EQ(gDoc.processes[0].equilibrium, 0);
  EXPECT_EQ(entries(1), 3);
  EXPECT_NEAR(gDoc.states[1].var[kT], frozen, 0.01f);
}

TEST_F(EquilibriumButton, OnlyAReactorHasTheButton) {
  const datadialog::DialogLayout g = datadialog::layoutFor(0);
  // The type is held twice, in the process and in its exit state, so both change together.
  gDoc.processes[0].type = kIrreversible;
  gDoc.states[1].kind = kIrreversible;
  // a press where the button would be does nothing
  EXPECT_EQ(run(pressing({&g.equilibrium, &g.ok})), 1);
  EXPECT_EQ(gDoc.processes[0].equilibrium, 0);
  // The setter refuses such a process by itself, not just the dialog.
  EXPECT_EQ(setReactorEquilibrium(0, 1), 0);
}

}  // namespace
