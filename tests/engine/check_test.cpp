// Every answer checked: documents built through the C++ API that say too
// much, cannot hold or carry values out of range. Each contradiction is named
// with the value given and the value implied (closed forms of the built-in
// constant-cp air: cp = 1029.6 J/kg/K, R = 8314.34/28.97 J/kg/K), the
// calculation counts as stopped and no given value changes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_fixture.h"

namespace {

constexpr double kCp = 1029.6;
constexpr double kR = 1000.0 * 8.314339637756348 / 28.97;
constexpr double kRatio = kR / kCp;  // T2/T1 = (P2/P1)^(R/cp) on an isentrope

// Every value the user gave, to compare before and after a calculation.
struct Given {
  bool process;
  int index, var;
  float value;
};
std::vector<Given> givenValues() {
  std::vector<Given> out;
  for (int s = 0; s < gDoc.stateCount; ++s)
    for (int v = 0; v < kStateVars; ++v)
      if (gDoc.states[s].varStatus[v] == kUser) out.push_back({false, s, v, gDoc.states[s].var[v]});
  for (int p = 0; p < gDoc.processCount; ++p)
    for (int v = 0; v < kProcessVars; ++v)
      if (gDoc.processes[p].varStatus[v] == kUser) out.push_back({true, p, v, gDoc.processes[p].var[v]});
  return out;
}
void expectUnchanged(const std::vector<Given>& before) {
  for (const Given& g : before) {
    const int16_t status = g.process ? gDoc.processes[g.index].varStatus[g.var] : gDoc.states[g.index].varStatus[g.var];
    const float value = g.process ? gDoc.processes[g.index].var[g.var] : gDoc.states[g.index].var[g.var];
    EXPECT_EQ(status, kUser) << (g.process ? "process " : "state ") << g.index << " var " << g.var;
    EXPECT_EQ(value, g.value) << (g.process ? "process " : "state ") << g.index << " var " << g.var;
  }
}

class CheckTest : public EngineFixture {};

// An air source (SSSF) at P, T, Ve 0 and a process of the type to a new exit,
// one kg-mole/s; returns the process.
int fromSource(int type, float p, float t, float ve = 0.0f) {
  const int s = addSource(kInfiniteSource, 60, 120);
  setStateValue(s, kP, p);
  setStateValue(s, kT, t);
  setStateValue(s, kVe, ve);
  const int q = addProcess(type, s, -1, 200, 120);
  setProcessValue(q, kMO, 1.0f);
  return q;
}
int exitOf(int p) { return gDoc.processes[p].exit; }

// A closed system (USUF) of air at P, T and a process of the type.
int fromFiniteSource(int type, float p, float t) {
  const int s = addSource(kFiniteSource, 60, 120);
  setStateValue(s, kP, p);
  setStateValue(s, kT, t);
  setStateValue(s, kVe, 0.0f);
  const int q = addProcess(type, s, -1, 200, 120);
  setProcessValue(q, kMO, 1.0f);
  setStateValue(exitOf(q), kVe, 0.0f);
  return q;
}

struct Contradiction {
  const char* name;
  std::function<void()> build;
  int process;          // -1: a state's own relation
  const char* variable;
  double given, implied, tolerance;
  const char* message;  // the exact text, or nullptr when the numbers are checked alone
};

double t2s(double t1, double pressureRatio) { return t1 * std::pow(pressureRatio, kRatio); }

const std::vector<Contradiction>& contradictions() {
  static const std::vector<Contradiction> cases = {
      // Machines: the efficiency definition against the isentropic exit.
      {"compressor exit T and efficiency", [] {
         const int p = fromSource(kCompressor, 1e5f, 300.0f);
         setProcessValue(p, kEff, 0.85f);
         setStateValue(exitOf(p), kP, 1e6f);
         setStateValue(exitOf(p), kT, 500.0f);
         setStateValue(exitOf(p), kVe, 0.0f);
       }, 0, "Eff", 0.85, (t2s(300, 10) - 300) / (500 - 300), 1e-3,
       "Compressor 0: exit T 500 K implies efficiency 1.35; 0.85 given."},
      {"turbine exit T and efficiency", [] {
         const int p = fromSource(kTurbine, 1e6f, 1400.0f);
         setProcessValue(p, kEff, 0.9f);
         setStateValue(exitOf(p), kP, 1e5f);
         setStateValue(exitOf(p), kT, 900.0f);
         setStateValue(exitOf(p), kVe, 0.0f);
       }, 0, "Eff", 0.9, (1400 - 900) / (1400 - t2s(1400, 0.1)), 1e-3, nullptr},
      {"nozzle exit T and efficiency", [] {
         const int p = fromSource(kNozzle, 3e5f, 500.0f);
         setProcessValue(p, kEff, 0.95f);
         setStateValue(exitOf(p), kP, 1e5f);
         setStateValue(exitOf(p), kT, 400.0f);
       }, 0, "Eff", 0.95, (500 - 400) / (500 - t2s(500, 1.0 / 3.0)), 1e-3, nullptr},
      {"diffuser exit T and efficiency", [] {
         const int p = fromSource(kDiffuser, 1e5f, 300.0f, 200.0f);
         setProcessValue(p, kEff, 0.9f);
         setStateValue(exitOf(p), kP, 1.1e5f);
         setStateValue(exitOf(p), kT, 330.0f);
       }, 0, "Eff", 0.9, (t2s(300, 1.1) - 300) / (330 - 300), 1e-3, nullptr},
      // Path laws.
      {"isothermal exit T", [] {
         const int p = fromSource(kIsothermal, 1e5f, 300.0f);
         setStateValue(exitOf(p), kP, 5e5f);
         setStateValue(exitOf(p), kT, 400.0f);
         setStateValue(exitOf(p), kVe, 0.0f);
       }, 0, "T", 400, 300, 1e-9, "Isothermal 0: inlet T 300 K implies exit T 300 K; 400 K given."},
      {"isobaric exit P", [] {
         const int p = fromSource(kIsobaric, 1e5f, 300.0f);
         setStateValue(exitOf(p), kP, 2e5f);
         setStateValue(exitOf(p), kT, 400.0f);
         setStateValue(exitOf(p), kVe, 0.0f);
       }, 0, "P", 2e5, 1e5, 1e-9, nullptr},
      {"isochoric exit SV", [] {
         const int p = fromSource(kIsochoric, 1e5f, 300.0f);
         setStateValue(exitOf(p), kSV, 1.0f);
         setStateValue(exitOf(p), kT, 400.0f);
         setStateValue(exitOf(p), kVe, 0.0f);
       }, 0, "SV", 1.0, kR * 300 / 1e5, 1e-6, nullptr},
      {"isentropic exit off the isentrope", [] {
         const int p = fromSource(kIsentropic, 1e5f, 300.0f);
         setStateValue(exitOf(p), kP, 1e6f);
         setStateValue(exitOf(p), kT, 500.0f);
         setStateValue(exitOf(p), kVe, 0.0f);
       }, 0, "T", 500, t2s(300, 10), 1e-3, nullptr},
      {"polytropic exit off P SV^n", [] {
         const int p = fromSource(kPolytropic, 1e5f, 300.0f);
         setProcessValue(p, kEff, 1.3f);
         setStateValue(exitOf(p), kP, 5e5f);
         setStateValue(exitOf(p), kSV, 0.3f);
         setStateValue(exitOf(p), kVe, 0.0f);
       }, 0, "P", 5e5, 1e5 * std::pow(kR * 300 / 1e5 / 0.3, 1.3), 1e-4, nullptr},
      // Energy balances.
      {"steady-flow heater exit T", [] {
         const int p = fromSource(kIrreversible, 1e5f, 300.0f);
         setProcessValue(p, kQ, 50000.0f);
         setProcessValue(p, kW, 0.0f);
         setStateValue(exitOf(p), kP, 1e5f);
         setStateValue(exitOf(p), kT, 400.0f);
         setStateValue(exitOf(p), kVe, 0.0f);
       }, 0, "T", 400, 300 + 50000 / kCp, 1e-4,
       "Irreversible 0: the energy balance implies exit T 349 K; 400 K given."},
      {"nozzle exit T, P and Ve without efficiency", [] {
         const int p = fromSource(kNozzle, 3e5f, 500.0f);
         setStateValue(exitOf(p), kP, 1e5f);
         setStateValue(exitOf(p), kT, 400.0f);
         setStateValue(exitOf(p), kVe, 300.0f);
       }, 0, "T", 400, 500 - 0.5 * 300 * 300 / kCp, 1e-4, nullptr},
      {"steady-flow isothermal work", [] {
         const int p = fromSource(kIsothermal, 1e5f, 300.0f);
         setProcessValue(p, kW, -10000.0f);
         setStateValue(exitOf(p), kP, 2e5f);
         setStateValue(exitOf(p), kVe, 0.0f);
       }, 0, "W", -10000, kR * 300 * std::log(0.5), 1e-4, nullptr},
      {"closed-system isothermal work", [] {
         const int p = fromFiniteSource(kIsothermal, 1e5f, 300.0f);
         setProcessValue(p, kW, -10000.0f);
         setStateValue(exitOf(p), kP, 2e5f);
       }, 0, "W", -10000, kR * 300 * std::log(0.5), 1e-4, nullptr},
      // A state's own relations.
      {"state P, T and SV", [] {
         const int p = fromSource(kCompressor, 1e5f, 300.0f);
         setStateValue(0, kSV, 0.9f);
         setProcessValue(p, kEff, 0.85f);
       }, -1, "SV", 0.9, kR * 300 / 1e5, 1e-6, nullptr},
  };
  return cases;
}

TEST_F(CheckTest, ContradictionsAreNamedAndStop) {
  for (const Contradiction& c : contradictions()) {
    SCOPED_TRACE(c.name);
    resetEngine();
    collectMessages(messages, notifier);
    c.build();
    const std::vector<Given> before = givenValues();
    EXPECT_EQ(calculateDocument(), 0) << all();
    ASSERT_GE(conflictCount(), 1) << all();
    const CalcConflict& k = *conflictAt(0);
    EXPECT_EQ(k.process, c.process);
    EXPECT_STREQ(k.variable, c.variable);
    EXPECT_NEAR(k.given, c.given, 1e-6 * std::fabs(c.given));
    EXPECT_NEAR(k.implied, c.implied, c.tolerance * std::fabs(c.implied)) << k.text;
    EXPECT_EQ(shown(k.text), 1) << all();
    if (c.message) {
      EXPECT_STREQ(k.text, c.message);
    }
    expectUnchanged(before);
    // Once per Calculate: a second one says it once more, and only once.
    clearCollector(messages);
    EXPECT_EQ(calculateDocument(), 0);
    EXPECT_EQ(shown(k.text), 1) << all();
  }
}

// Two air streams at 100 kPa into one mixer exit: 1 kg-mole/s each.
void twoStreams(float t0, float t1) {
  const int a = addSource(kInfiniteSource, 60, 60);
  const int b = addSource(kInfiniteSource, 60, 300);
  for (int s : {a, b}) {
    setStateValue(s, kP, 1e5f);
    setStateValue(s, kVe, 0.0f);
  }
  setStateValue(a, kT, t0);
  setStateValue(b, kT, t1);
  const int m0 = addProcess(kMixer, a, -1, 200, 180);
  const int m1 = addProcess(kMixer, b, exitOf(m0), 200, 240);
  setProcessValue(m0, kMO, 1.0f);
  setProcessValue(m1, kMO, 1.0f);
  setStateValue(exitOf(m0), kP, 1e5f);
}

TEST_F(CheckTest, MixerExitAgainstItsInlets) {
  twoStreams(300.0f, 500.0f);
  setStateValue(2, kT, 450.0f);
  setStateValue(2, kVe, 0.0f);
  const std::vector<Given> before = givenValues();
  EXPECT_EQ(calculateDocument(), 0);
  ASSERT_EQ(conflictCount(), 1) << all();
  EXPECT_STREQ(conflictAt(0)->text, "Mixer 0: the inlet flows imply exit T 400 K; 450 K given.");
  EXPECT_NEAR(conflictAt(0)->implied, 400.0, 0.05);
  expectUnchanged(before);
}

// A Mixer's branch flow found from its exit temperature, then an inlet's
// temperature changed through the API and Calculate again: the branch flow
// follows the new temperature at once (constant cp: B = (T3 - T1) / (T2 - T3),
// 1 at 500 K, 0.5 at 600 K) and no conflict is reported; the enthalpy the
// last Calculate found from the old temperature is not used.
TEST_F(CheckTest, MixerBranchFlowFollowsAnInletTemperatureChangedBetweenCalculations) {
  twoStreams(300.0f, 500.0f);
  const int branch = 1;
  setProcessValue(branch, kMO, 0.0f, kUnknown);
  setStateValue(2, kT, 400.0f);
  setStateValue(2, kVe, 0.0f);
  ASSERT_EQ(calculateDocument(), 1) << all();
  EXPECT_NEAR(gDoc.processes[branch].var[kMO], 1.0, 1e-3);
  setStateValue(1, kT, 600.0f);
  EXPECT_EQ(calculateDocument(), 1) << all();
  EXPECT_EQ(conflictCount(), 0) << all();
  EXPECT_NEAR(gDoc.processes[branch].var[kMO], 0.5, 1e-3);
}

// The mixed energy cannot carry 2000 m/s: the message, a stop, the velocity
// as typed and no exit state at 1e-5 K.
TEST_F(CheckTest, MixerVelocityTooLargeStopsWithTheVelocityKept) {
  twoStreams(300.0f, 300.0f);
  setStateValue(2, kVe, 2000.0f);
  const std::vector<Given> before = givenValues();
  EXPECT_EQ(calculateDocument(), 0);
  EXPECT_EQ(shown("! Velocity too large."), 1) << all();
  expectUnchanged(before);
  EXPECT_FALSE(isKnown(gDoc.states[2].varStatus[kT]));
  EXPECT_FALSE(isKnown(gDoc.states[2].varStatus[kH]));
}

// Heat into a polytrope with 1 < n < k lowers the temperature:
// T2 = T1 + Q / (cp - n R / (n - 1)) = 300 - 467 K is below zero.
TEST_F(CheckTest, PolytropeBelowZeroStopsWithItsMessage) {
  const int p = fromSource(kPolytropic, 1e5f, 300.0f);
  setProcessValue(p, kEff, 1.3f);
  setProcessValue(p, kQ, 100000.0f);
  setStateValue(exitOf(p), kVe, 0.0f);
  ASSERT_LT(300.0 + 100000.0 / (kCp - 1.3 * kR / 0.3), 0.0);
  const std::vector<Given> before = givenValues();
  EXPECT_EQ(calculateDocument(), -1);
  EXPECT_EQ(shown("End state at neg. temperature!"), 1) << all();
  EXPECT_FALSE(isKnown(gDoc.states[exitOf(p)].varStatus[kT]));
  expectUnchanged(before);
}

TEST_F(CheckTest, RayleighExitVelocityZeroLeavesTheExitUnknown) {
  const int p = fromSource(kRayleigh, 1.5e5f, 400.0f, 100.0f);
  setProcessValue(p, kQ, 100000.0f);
  setStateValue(exitOf(p), kVe, 0.0f);
  const std::vector<Given> before = givenValues();
  EXPECT_EQ(calculateDocument(), 0);
  EXPECT_EQ(shown("Can't have velocity <= 0.0 in Rayleigh process."), 1) << all();
  for (int v : {kT, kSV, kH, kVo}) EXPECT_FALSE(isKnown(gDoc.states[exitOf(p)].varStatus[v])) << v;
  expectUnchanged(before);
}

// An enthalpy typed at a Rayleigh duct's inlet, 20 kJ/kg off the one its
// temperature gives: the duct's relations do not write over it, and the
// state's own relation names it.
TEST_F(CheckTest, RayleighKeepsATypedEnthalpyAndTheCheckNamesIt) {
  const int p = fromSource(kRayleigh, 1.5e5f, 400.0f, 50.0f);
  setProcessValue(p, kQ, 100000.0f);
  const float h400 = enthalpyAt(400.0f, 0);
  setStateValue(0, kH, h400 + 20000.0f);
  const std::vector<Given> before = givenValues();
  EXPECT_EQ(calculateDocument(), 0) << all();
  ASSERT_GE(conflictCount(), 1) << all();
  const CalcConflict& k = *conflictAt(0);
  EXPECT_EQ(k.process, -1) << k.text;
  EXPECT_EQ(k.state, 0) << k.text;
  EXPECT_STREQ(k.variable, "H");
  EXPECT_NEAR(k.given, h400 + 20000.0, 0.01);
  EXPECT_NEAR(k.implied, h400, 0.5);
  expectUnchanged(before);
}

// Rayleigh heating at every positive inlet speed. With constant cp, mass flux
// G = V1/SV1 and momentum I = P1 + G V1, the exit volume s solves
// (cp/R)(I - G^2 s) s + G^2 s^2 / 2 = cp T1 + V1^2 / 2 + Q, the subsonic
// (smaller) root; at 5 m/s: 497.12 K, 149 992 Pa, 6.214 m/s.
TEST_F(CheckTest, RayleighHeatingOfASlowFlow) {
  for (double v1 : {0.01, 0.1, 1.0, 5.0, 50.0}) {
    SCOPED_TRACE(v1);
    resetEngine();
    collectMessages(messages, notifier);
    const int p = fromSource(kRayleigh, 1.5e5f, 400.0f, static_cast<float>(v1));
    setProcessValue(p, kQ, 100000.0f);
    EXPECT_EQ(calculateDocument(), 1) << all();
    EXPECT_EQ(messages.count, 0) << all();
    const double sv1 = kR * 400.0 / 1.5e5, g = v1 / sv1, momentum = 1.5e5 + g * v1;
    const double a = -kCp / kR * g * g + 0.5 * g * g, b = kCp / kR * momentum, c = -(kCp * 400.0 + 0.5 * v1 * v1 + 1e5);
    const double s = (-b + std::sqrt(b * b - 4 * a * c)) / (2 * a);
    const int e = exitOf(p);
    // The faster flow is found by the closure search, to 1e-4 of Q.
    const double relative = v1 < 10.0 ? 1e-5 : 2e-4;
    EXPECT_NEAR(gDoc.states[e].var[kSV], s, relative * s);
    EXPECT_NEAR(gDoc.states[e].var[kP], momentum - g * g * s, 0.5);
    EXPECT_NEAR(gDoc.states[e].var[kVe], g * s, relative * g * s);
    EXPECT_NEAR(gDoc.states[e].var[kT], (momentum - g * g * s) * s / kR, relative * 500.0);
  }
}

// Reactor products that cannot conserve an element: the lean flame without
// its excess O2, the rich one burnt to CO2 and H2O alone, and exit fractions
// typed by hand. Atoms per mole of inlet: O 6/15.28 and 3/8.14 enter; C 1/3.
struct ReactorCase {
  const char* name;
  std::vector<std::pair<const char*, float>> inlet;
  std::vector<std::pair<const char*, float>> typedExit;  // fraction < 0: found by the element balance
  const char* element;
  double given;
  bool moreOut;  // the exit carries more of the element than enters
};

TEST_F(CheckTest, ReactorElementRows) {
  const ReactorCase cases[] = {
      {"lean without O2", {{"CH4", 1.0f}, {"O2", 3.0f}, {"N2", 11.28f}}, {{"CO2", -1}, {"H2O", -1}, {"N2", -1}}, "O",
       6.0 / 15.28, false},
      {"rich with CO2 and H2O only", {{"CH4", 1.0f}, {"O2", 1.5f}, {"N2", 5.64f}}, {{"CO2", -1}, {"H2O", -1}, {"N2", -1}},
       "O", 3.0 / 8.14, true},
      {"typed exit fractions", {{"CH4", 1.0f}, {"O2", 2.0f}}, {{"CO2", 0.5f}, {"H2O", 0.5f}}, "C", 1.0 / 3.0, true},
  };
  for (const ReactorCase& c : cases) {
    SCOPED_TRACE(c.name);
    resetEngine();
    collectMessages(messages, notifier);
    const int s = addSource(kInfiniteSource, 60, 120);
    int species[kMaxSpecies];
    float fractions[kMaxSpecies];
    double total = 0;
    for (const auto& [name, moles] : c.inlet) total += moles;
    int n = 0;
    for (const auto& [name, moles] : c.inlet) {
      species[n] = findSpecie(name);
      fractions[n++] = static_cast<float>(moles / total);
    }
    ASSERT_EQ(setComposition(s, species, fractions, n), 1);
    setStateValue(s, kP, 1e5f);
    setStateValue(s, kT, 298.0f);
    setStateValue(s, kVe, 0.0f);
    const int p = addProcess(kReactor, s, -1, 200, 120);
    setProcessValue(p, kMO, 1.0f);
    const int e = exitOf(p);
    StateRecord& x = gDoc.states[e];
    x.specieCount = 0;
    for (const auto& [name, fraction] : c.typedExit) {
      x.composition[x.specieCount++] = {static_cast<int16_t>(findSpecie(name)), fraction < 0 ? 0.0f : fraction,
                                        fraction < 0 ? kUnknown : kUser};
    }
    setStateValue(e, kP, 1e5f);
    setStateValue(e, kVe, 0.0f);
    EXPECT_EQ(calculateDocument(), 0) << all();
    ASSERT_EQ(conflictCount(), 1) << all();
    const CalcConflict& k = *conflictAt(0);
    EXPECT_EQ(k.process, p);
    EXPECT_STREQ(k.variable, c.element);
    EXPECT_NEAR(k.given, c.given, 1e-6);
    EXPECT_EQ(k.implied > k.given, c.moreOut) << k.text;
    EXPECT_GT(std::fabs(k.implied - k.given), 0.1 * k.given) << k.text;
    for (size_t j = 0; j < c.typedExit.size(); ++j) {
      if (c.typedExit[j].second >= 0) {
        EXPECT_EQ(x.composition[j].fraction, c.typedExit[j].second);  // as typed
      }
    }
  }
}

// The same flames with what they need conserve every element: no conflict.
TEST_F(CheckTest, ReactorsThatConserveTheirElementsPass) {
  const int s = addSource(kInfiniteSource, 60, 120);
  const int species[] = {findSpecie("CH4"), findSpecie("O2"), findSpecie("N2")};
  const float fractions[] = {1.0f / 15.28f, 3.0f / 15.28f, 11.28f / 15.28f};
  ASSERT_EQ(setComposition(s, species, fractions, 3), 1);
  setStateValue(s, kP, 1e5f);
  setStateValue(s, kT, 298.0f);
  setStateValue(s, kVe, 0.0f);
  const int p = addProcess(kReactor, s, -1, 200, 120);
  setProcessValue(p, kMO, 1.0f);
  StateRecord& x = gDoc.states[exitOf(p)];
  x.specieCount = 0;
  for (const char* name : {"CO2", "H2O", "N2", "O2"})
    x.composition[x.specieCount++] = {static_cast<int16_t>(findSpecie(name)), 0.0f, kUnknown};
  setStateValue(exitOf(p), kP, 1e5f);
  setStateValue(exitOf(p), kVe, 0.0f);
  EXPECT_EQ(calculateDocument(), 1) << all();
  EXPECT_EQ(conflictCount(), 0);
  EXPECT_EQ(messages.count, 0) << all();
}

// A calculation stopped by its inputs leaves none of the answers the last
// one found from other inputs: a solved compressor, then a pressure out of
// range, then a state without specie data; the exit's calculated values and
// the work go, what the user gave stays.
TEST_F(CheckTest, AStoppedCalculationLeavesNoOldAnswers) {
  const std::vector<std::function<void()>> faults = {
      [] { gDoc.states[0].var[kP] = -1e5f; },
      [] { gDoc.states[0].specieCount = 0; },
  };
  for (const auto& fault : faults) {
    resetEngine();
    collectMessages(messages, notifier);
    const int p = fromSource(kCompressor, 1e5f, 300.0f);
    setProcessValue(p, kEff, 0.85f);
    setStateValue(exitOf(p), kP, 1e6f);
    setStateValue(exitOf(p), kVe, 0.0f);
    ASSERT_EQ(calculateDocument(), 1) << all();
    ASSERT_TRUE(isKnown(gDoc.states[exitOf(p)].varStatus[kT]));
    fault();
    const std::vector<Given> before = givenValues();
    EXPECT_EQ(calculateDocument(), 0);
    EXPECT_GE(messages.count, 1) << all();
    for (int v : {kT, kSV, kH, kS}) EXPECT_FALSE(isKnown(gDoc.states[exitOf(p)].varStatus[v])) << v;
    EXPECT_FALSE(isKnown(gDoc.processes[p].varStatus[kW]));
    expectUnchanged(before);
  }
}

// A document may carry values the data window refuses (read from a file or
// written into the document directly): the first one stops the calculation
// before anything is calculated, and stays as it was.
TEST_F(CheckTest, GivenValuesOutOfRangeStop) {
  const struct {
    int var;
    float value;
    const char* message;
  } cases[] = {
      {kP, -1e5f, "State 0: pressure -1.000e+05 Pa is not positive."},
      {kT, -50.0f, "State 0: temperature -5.000e+01 K is not positive."},
      {kT, NAN, "State 0: temperature NaN K is out of range."},
      {kVe, -50.0f, "State 0: velocity -5.000e+01 m/s is negative."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    resetEngine();
    collectMessages(messages, notifier);
    const int p = fromSource(kCompressor, 1e5f, 300.0f);
    setProcessValue(p, kEff, 0.85f);
    setStateValue(exitOf(p), kP, 1e6f);
    gDoc.states[0].var[c.var] = c.value;
    gDoc.states[0].varStatus[c.var] = kUser;
    EXPECT_EQ(calculateDocument(), 0);
    EXPECT_EQ(shown(c.message), 1) << all();
    EXPECT_EQ(messages.count, 1) << all();
    EXPECT_FALSE(isKnown(gDoc.states[1].varStatus[kT]));
    EXPECT_EQ(gDoc.states[0].varStatus[c.var], kUser);
  }
  resetEngine();
  collectMessages(messages, notifier);
  const int p = fromSource(kCompressor, 1e5f, 300.0f);
  gDoc.processes[p].var[kMO] = 0.0f;
  EXPECT_EQ(calculateDocument(), 0);
  EXPECT_EQ(shown("Process 0: mole flow 0.000e+00 kg-mole/s is not positive."), 1) << all();
  // Fractions that add up to 1 with one of them negative.
  resetEngine();
  collectMessages(messages, notifier);
  fromSource(kCompressor, 1e5f, 300.0f);
  const int species[] = {findSpecie("O2"), findSpecie("N2")};
  const float fractions[] = {1.2f, -0.2f};
  gDoc.states[0].specieCount = 2;
  for (int k = 0; k < 2; ++k) gDoc.states[0].composition[k] = {static_cast<int16_t>(species[k]), fractions[k], kUser};
  EXPECT_EQ(calculateDocument(), 0);
  EXPECT_EQ(shown("State 0: mole fraction 1.200e+00 of O2 is not between 0 and 1."), 1) << all();
}

// A state beyond the temperature range of a gas's cp data: one note per
// Calculate naming the state, the gas and the range; the calculation finishes.
TEST_F(CheckTest, StateBeyondTheCpDataIsNoted) {
  const int p = fromSource(kIsobaric, 1e5f, 300.0f);
  setStateValue(exitOf(p), kT, 1500.0f);
  setStateValue(exitOf(p), kVe, 0.0f);
  gDoc.species[0].tMax = 1000.0f;
  const std::string note =
      "State 1: T 1500 K is outside the cp data of AiR (50 to 1000 K).";
  for (int run = 0; run < 2; ++run) {
    clearCollector(messages);
    EXPECT_EQ(calculateDocument(), 1) << all();
    EXPECT_EQ(shown(note), 1) << all();
    EXPECT_EQ(messages.count, 1) << all();
  }
}

// The check names nothing in a consistent document that gives more than it
// needs: an exit temperature typed as the compressor gives it, to 4 figures.
TEST_F(CheckTest, ARoundedConsistentValuePasses) {
  const int p = fromSource(kCompressor, 1e5f, 300.0f);
  setProcessValue(p, kEff, 0.85f);
  setStateValue(exitOf(p), kP, 1e6f);
  setStateValue(exitOf(p), kVe, 0.0f);
  const double t2 = 300.0 + (t2s(300, 10) - 300.0) / 0.85;  // 617.64 K
  setStateValue(exitOf(p), kT, static_cast<float>(std::round(t2 * 10.0) / 10.0));
  EXPECT_EQ(calculateDocument(), 1) << all();
  EXPECT_EQ(conflictCount(), 0);
  EXPECT_EQ(messages.count, 0) << all();
}

}  // namespace
