// Set-up for the flow network and reactor tests: diagrams built directly in
// gDoc from the built-in species.
#pragma once

#include <cstring>
#include <initializer_list>

#include "calc/calc_fixture.h"
#include "document/document.h"
#include "thermo/thermo.h"
#include "thermo/thermo_fixture.h"

namespace network_fixture {

// Built-in specie indexes.
constexpr int kAir = 0, kH2O = 1, kCO2 = 2, kCH4 = 3, kO2 = 4, kN2 = 5;

struct Part {
  int specie;
  float fraction;
  int16_t status = kUser;
};

using calc_fixture::countShown;
using calc_fixture::shownMessages;

// A process keeps its surroundings at 298 K unless a test says otherwise.
class NetworkTest : public calc_fixture::CalcTest {
 protected:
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
    CalcTest::process(p, type, inlet, exit);
    giveProcess(p, kTS, 298.0f);
  }
  static void giveFlow(int p, float mo, int16_t status = kUser) { giveProcess(p, kMO, mo, status); }
  // A source of the composition through a compressor (process 0, into state
  // 1) and a turbine (process 1, into state 2), MO of the compressor given.
  // Air at 300 K (1 kg-mole/s) and at 500 K (flow unknown) into a Mixer
  // whose exit is at `exitTemperature`, all at rest.
  static void airMixer(float exitTemperature) {
    state(0, kInfiniteSource, {{kAir, 1.0f}});
    state(1, kInfiniteSource, {{kAir, 1.0f}});
    state(2, kMixer);
    for (int s = 0; s < 3; ++s) give(s, kVe, 0.0f);
    give(0, kT, 300.0f);
    give(1, kT, 500.0f);
    give(2, kT, exitTemperature);
    process(0, kMixer, 0, 2);
    process(1, kMixer, 1, 2);
    giveFlow(0, 1.0f);
  }
  static void compressorAndTurbine(std::initializer_list<Part> source, float mo) {
    state(0, kInfiniteSource, source);
    state(1, kCompressor);
    state(2, kTurbine);
    process(0, kCompressor, 0, 1);
    process(1, kTurbine, 1, 2);
    giveFlow(0, mo);
  }
  static void give(int s, int var, float value, int16_t status = kUser) { thermo_fixture::give(s, var, value, status); }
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
