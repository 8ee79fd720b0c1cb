// Set-up for the process-relation and driver tests: diagrams of the built-in
// constant-cp air built directly in gDoc and closed forms of that gas.
#pragma once

#include <cmath>
#include <initializer_list>
#include <limits>

#include "calc/calc_fixture.h"
#include "document/document.h"
#include "notify/notify.h"
#include "thermo/thermo.h"
#include "thermo/thermo_fixture.h"

namespace relations_fixture {

// Built-in air: specie 0, constant cp over the whole range.
constexpr double kCp = 1029.6;                             // J/kg/K
constexpr double kMoleWt = 28.97;
constexpr double kR = 1000.0 * 8.314339637756348 / kMoleWt;  // J/kg/K
constexpr double kRefS = 3032.3;
inline double isentropicExponent() { return kR / kCp; }       // T2/T1 = (P2/P1)^(R/cp)
inline double k() { return kCp / (kCp - kR); }
inline double entropy(double t, double p) { return kRefS + kCp * std::log(t / 298.0) - kR * std::log(p / 1e5); }
inline double enthalpy(double t) { return kCp * (t - 298.0); }
inline double intEnergy(double t) { return enthalpy(t) - kR * t; }
inline double volume(double t, double p) { return kR * t / p; }

constexpr float kUnknownN = std::numeric_limits<float>::quiet_NaN();  // polytropic value not given

struct Given {
  int var;
  float value;
};

using calc_fixture::countShown;
using calc_fixture::shownMessages;

class DiagramTest : public calc_fixture::CalcTest {
 protected:
  // An air state with the given values ('U'), its mixture set up.
  static void airState(int s, std::initializer_list<Given> values, int16_t kind = kFreeState) {
    thermo_fixture::makeState(s, {{0, 1.0f}});
    gDoc.states[s].kind = kind;
    for (const Given& g : values) thermo_fixture::give(s, g.var, g.value);
    ASSERT_TRUE(setUpMixture(s));
  }
  // Process 0 of the type from air state 0 to air state 1, with n when given.
  static void path(int type, float n = kUnknownN) {
    airState(0, {});
    airState(1, {});
    process(0, type, 0, 1);
    if (!std::isnan(n)) giveProcess(0, kEff, n);
  }
  static bool stateKnown(int s, int var) { return isKnown(gDoc.states[s].varStatus[var]); }
  static bool processKnown(int p, int var) { return isKnown(gDoc.processes[p].varStatus[var]); }
  static double stateValue(int s, int var) { return gDoc.states[s].var[var]; }
  static double processValue(int p, int var) { return gDoc.processes[p].var[var]; }
  static void completeBoth(int p) {
    completeState(gDoc.processes[p].inlet);
    completeState(gDoc.processes[p].exit);
  }
};

}  // namespace relations_fixture
