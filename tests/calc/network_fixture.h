// Set-up for the flow network and reactor tests: diagrams built directly in
// gDoc from the built-in species, and the messages shown while a test runs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "document/document.h"
#include "thermo/thermo.h"
#include "ui/ui.h"

namespace network_fixture {

// Built-in specie indexes.
constexpr int kAir = 0, kH2O = 1, kCO2 = 2, kCH4 = 3, kO2 = 4, kN2 = 5;

struct Part {
  int specie;
  float fraction;
  int16_t status = kUser;
};

inline std::vector<std::string>& shown() {
  static std::vector<std::string> messages;
  return messages;
}
inline void observe(const char* text, int) { shown().push_back(text); }
inline int countShown(const std::string& text) {
  int n = 0;
  for (const std::string& m : shown()) n += m == text ? 1 : 0;
  return n;
}

class NetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initDocument();
    resetErrorLog();
    gDoc.flowType = kSSSF;
    shown().clear();
    gMessageObserver = observe;
  }
  void TearDown() override { gMessageObserver = nullptr; }

  // A state of the kind with the given composition entries.
  static void state(int s, int16_t kind, std::initializer_list<Part> parts = {}) {
    resetState(s);
    StateRecord& st = gDoc.states[s];
    st.kind = kind;
    int n = 0;
    for (const Part& p : parts) st.composition[n++] = CompositionEntry{static_cast<int16_t>(p.specie), p.fraction, p.status};
    st.specieCount = static_cast<int16_t>(n);
    if (gDoc.stateCount <= s) gDoc.stateCount = static_cast<int16_t>(s + 1);
  }
  // Unknown products listed at a reactor exit.
  static void products(int s, std::initializer_list<int> species) {
    state(s, kReactor);
    StateRecord& st = gDoc.states[s];
    for (int sp : species) st.composition[st.specieCount++] = CompositionEntry{static_cast<int16_t>(sp), 0.0f, kUnknown};
  }
  // A process between two states; the exit state takes the type as its kind.
  static void process(int p, int type, int inlet, int exit) {
    resetProcess(p);
    ProcessRecord& r = gDoc.processes[p];
    r.type = static_cast<int16_t>(type);
    r.inlet = static_cast<int16_t>(inlet);
    r.exit = static_cast<int16_t>(exit);
    r.var[kTS] = 298.0f;
    r.varStatus[kTS] = kUser;
    gDoc.states[exit].kind = static_cast<int16_t>(type);
    if (gDoc.processCount <= p) gDoc.processCount = static_cast<int16_t>(p + 1);
  }
  static void giveFlow(int p, float mo, int16_t status = kUser) {
    gDoc.processes[p].var[kMO] = mo;
    gDoc.processes[p].varStatus[kMO] = status;
  }
  static void give(int s, int var, float value, int16_t status = kUser) {
    gDoc.states[s].var[var] = value;
    gDoc.states[s].varStatus[var] = status;
  }
  static void addSpecie(const char* name, float moleWt) {
    SpecieRecord& r = gDoc.species[gDoc.specieCount];
    std::memset(&r, 0, sizeof r);
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.moleWt = moleWt;
    r.refS = 5000.0f;
    r.cp[0] = 1000.0f;
    r.tMin = 50.0f;
    r.tMax = 1e30f;
    ++gDoc.specieCount;
  }
  // Mole fraction of a specie in a state, -1 when it is not listed.
  static double fraction(int s, int specie) {
    const StateRecord& st = gDoc.states[s];
    for (int k = 0; k < st.specieCount; ++k) {
      if (st.composition[k].specie == specie) return st.composition[k].fraction;
    }
    return -1.0;
  }
  static int16_t fractionStatus(int s, int specie) {
    const StateRecord& st = gDoc.states[s];
    for (int k = 0; k < st.specieCount; ++k) {
      if (st.composition[k].specie == specie) return st.composition[k].status;
    }
    return 0;
  }
  static double flow(int p) { return gDoc.processes[p].var[kMO]; }
  static int16_t flowStatus(int p) { return gDoc.processes[p].varStatus[kMO]; }
};

}  // namespace network_fixture
