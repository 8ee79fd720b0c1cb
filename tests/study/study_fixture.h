// Diagrams built in code for the study tests, on the engine alone.
#pragma once

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "study/study.h"

namespace studytest {

inline void giveState(int s, int var, float value) {
  gDoc.states[s].var[var] = value;
  gDoc.states[s].varStatus[var] = kUser;
}
inline void giveProcess(int p, int var, float value) {
  gDoc.processes[p].var[var] = value;
  gDoc.processes[p].varStatus[var] = kUser;
}

// Air from an Infinite Source (state 0) through the given process types,
// state i to state i + 1, every velocity 0, 1 kg-mole/s; nothing else given.
inline void chain(std::initializer_list<int16_t> types) {
  resetEngine();
  gDoc.flowType = kSSSF;
  selectLabelTables();
  const int n = static_cast<int>(types.size());
  gDoc.stateCount = static_cast<int16_t>(n + 1);
  gDoc.processCount = static_cast<int16_t>(n);
  for (int s = 0; s <= n; ++s) {
    resetState(s);
    gDoc.states[s].x = static_cast<int16_t>(60 + 90 * s);
    gDoc.states[s].y = 120;
    gDoc.states[s].kind = kInfiniteSource;
    giveState(s, kVe, 0.0f);
  }
  gDoc.states[0].specieCount = 1;
  gDoc.states[0].composition[0] = {0, 1.0f, kUser};
  int p = 0;
  for (int16_t type : types) {
    resetProcess(p);
    ProcessRecord& r = gDoc.processes[p];
    r.type = type;
    r.inlet = static_cast<int16_t>(p);
    r.exit = static_cast<int16_t>(p + 1);
    r.x = static_cast<int16_t>(105 + 90 * p);
    r.y = 120;
    gDoc.states[p + 1].kind = type;
    giveProcess(p, kTS, 298.0f);
    if (type != kIsobaric) {
      r.var[kQ] = 0.0f;
      r.varStatus[kQ] = kPreset;
    }
    ++p;
  }
  giveProcess(0, kMO, 1.0f);
  coupleFlowRates(0, kMO);
}

// The Brayton chain: compressor (0.85) to 1 MPa, heater to 1200 K, turbine
// (0.9) back to 100 kPa, cooler to 300 K; the inlet at 100 kPa, 300 K.
inline void brayton() {
  chain({kCompressor, kIsobaric, kTurbine, kIsobaric});
  giveState(0, kP, 100000.0f);
  giveState(0, kT, 300.0f);
  giveState(1, kP, 1000000.0f);
  giveProcess(0, kEff, 0.85f);
  giveState(2, kT, 1200.0f);
  giveState(3, kP, 100000.0f);
  giveProcess(2, kEff, 0.9f);
  giveState(4, kT, 300.0f);
}

// Messages the engine shows while a test runs.
class StudyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetEngine();
    collectMessages(messages, notifier);
  }
  void TearDown() override {
    setNotifier(nullptr);
    resetEngine();
  }
  MessageCollector messages{};
  Notifier notifier{};
};

}  // namespace studytest
