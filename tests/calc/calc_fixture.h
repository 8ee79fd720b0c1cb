// Set-up shared by the calculation tests: a fresh document with diagrams built
// directly in gDoc, and the messages shown while a test runs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/calc.h"
#include "document/document.h"
#include "harness/engine_tap.h"
#include "engine/engine.h"

namespace calc_fixture {

inline std::vector<std::string>& shownMessages() {
  static std::vector<std::string> messages;
  return messages;
}
inline void observeMessage(const char* text, int) { shownMessages().push_back(text); }
inline int countShown(const std::string& text) {
  int n = 0;
  for (const std::string& m : shownMessages()) n += m == text ? 1 : 0;
  return n;
}

// A fresh steady-flow document, the error log and the options at their start
// values; messages are collected.
class CalcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetEngine();
    gDoc.flowType = kSSSF;
    shownMessages().clear();
    kxtest::tapEngineMessages(observeMessage);
  }
  void TearDown() override { kxtest::tapEngineMessages(nullptr); }

  // A process of the type between two states; its exit takes the type as kind.
  static void process(int p, int type, int inlet, int exit) {
    resetProcess(p);
    ProcessRecord& r = gDoc.processes[p];
    r.type = static_cast<int16_t>(type);
    r.inlet = static_cast<int16_t>(inlet);
    r.exit = static_cast<int16_t>(exit);
    gDoc.states[exit].kind = static_cast<int16_t>(type);
    if (gDoc.processCount <= p) gDoc.processCount = static_cast<int16_t>(p + 1);
  }
  static void giveProcess(int p, int var, float value, int16_t status = kUser) {
    gDoc.processes[p].var[var] = value;
    gDoc.processes[p].varStatus[var] = status;
  }
};

}  // namespace calc_fixture
