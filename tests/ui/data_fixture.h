// Shared by the data-window, specie-editor, summary, plot and menu-command
// tests: the UI test set-up of editor_fixture.h plus small diagrams built in
// code (a Brayton chain, a single process) and helpers to set values.
#pragma once

#include <cmath>

#include "ui/editor_fixture.h"

namespace kxdata {

inline void setUser(int state, int var, float value) {
  gDoc.states[state].var[var] = value;
  gDoc.states[state].varStatus[var] = kUser;
}

inline void setUserProcess(int process, int var, float value) {
  gDoc.processes[process].var[var] = value;
  gDoc.processes[process].varStatus[var] = kUser;
}

// Air from an Infinite Source through a compressor (0), a heater (1), a
// turbine (2) and a cooler (3): states 0..4 left to right, every velocity 0,
// built straight into the records and calculated.
inline void braytonChainRecords() {
  constexpr int16_t kTypes[4] = {kCompressor, kIsobaric, kTurbine, kIsobaric};
  gDoc.flowType = kSSSF;
  selectLabelTables();
  gDoc.stateCount = 5;
  gDoc.processCount = 4;
  for (int s = 0; s < 5; ++s) {
    resetState(s);
    StateRecord& st = gDoc.states[s];
    st.x = static_cast<int16_t>(60 + 100 * s);
    st.y = 120;
    st.kind = s == 0 ? int16_t{kInfiniteSource} : kTypes[s - 1];
    worldFromScreen(st.x, st.y, gDoc.stateWorld[s].x, gDoc.stateWorld[s].y);
    setUser(s, kVe, 0.0f);
  }
  gDoc.states[0].specieCount = 1;
  gDoc.states[0].composition[0] = {0, 1.0f, kUser};
  setUpMixture(0);
  for (int p = 0; p < 4; ++p) {
    resetProcess(p);
    ProcessRecord& r = gDoc.processes[p];
    r.type = kTypes[p];
    r.inlet = static_cast<int16_t>(p);
    r.exit = static_cast<int16_t>(p + 1);
    r.x = static_cast<int16_t>(110 + 100 * p);
    r.y = 120;
    worldFromScreen(r.x, r.y, gDoc.processWorld[p].x, gDoc.processWorld[p].y);
    setUserProcess(p, kTS, 298.0f);
    if (r.type != kIsobaric) {
      r.var[kQ] = 0.0f;
      r.varStatus[kQ] = kPreset;
    }
  }
  setUserProcess(0, kMO, 1.0f);
  coupleFlowRates(0, kMO);
  setUser(0, kP, 100000.0f);
  setUser(0, kT, 300.0f);
  setUser(1, kP, 1000000.0f);
  setUserProcess(0, kEff, 0.85f);
  setUser(2, kT, 1200.0f);
  setUser(3, kP, 100000.0f);
  setUserProcess(2, kEff, 0.9f);
  setUser(4, kT, 300.0f);
  solveNetwork();
  calculate();
}

class DataTest : public kxui::UiTest {
 protected:
  void SetUp() override {
    kxui::UiTest::SetUp();
    resetCommands();  // plot axes, option lists, clipboard, last help topic
  }

  void user(int state, int var, float value) { setUser(state, var, value); }
  void userProcess(int process, int var, float value) { setUserProcess(process, var, value); }
  void braytonChain() { braytonChainRecords(); }

  // One process of `type` between a source state 0 and its exit state 1,
  // drawn with the editor.
  void oneProcess(int type, int tool = kInfiniteSource) {
    ASSERT_EQ(source(60, 120, tool), 0);
    ASSERT_EQ(process(type, 0, 200, 120), 1);
  }
};

class EgaDataTest : public DataTest {
 protected:
  bool ega() const override { return true; }
};

}  // namespace kxdata
