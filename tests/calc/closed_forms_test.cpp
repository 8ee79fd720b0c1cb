// Whole calculations of one-process diagrams of constant-cp air against
// closed forms worked out by hand: every process type in steady flow and the
// path, irreversible and mixer processes in uniform flow, each relation run
// both ways where it works both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "calc/relations_fixture.h"

using namespace relations_fixture;

namespace {

// Where an expected value lives: the inlet (state 0), the exit (state 1) or the process.
enum class At { Inlet, Exit, Process };

// One value to find after a calculation. The meaning of var depends on at: an index into the
// process variables for At::Process, otherwise into the state variables, so the two kinds must not
// be mixed.
struct Expect {
  At at;
  int var;
  double value;
  // Absolute, so the tables scale it by hand: a temperature error dT becomes cp dT in a work or
  // heat, and P dT / (T a) in a pressure found from an isentrope.
  double tolerance;  // absolute
};

// One diagram as data: what the user would type at the inlet, the exit and the process, then the
// results wanted. Whatever is left out of the three given lists is for the calculation to find, so
// a relation is turned round by moving a value from expect to a given list.
struct Scenario {
  const char* name;
  // Process type; draw() also picks the preset values by it.
  int type;
  std::vector<Given> inlet, exit, process;
  std::vector<Expect> expect;
};

// Runs a table of scenarios on one small diagram: state 0, process 0, state 1. draw() lays the
// diagram out again for each scenario and check() calculates it and compares, so many cases share
// one test body and differ in their data alone.
class ClosedForms : public DiagramTest {
 protected:
  // The values a newly drawn process gets, then the scenario's own.
  void draw(const Scenario& c) {
    // The kind of source follows the flow type, so a test that wants uniform flow must set
    // gDoc.flowType before it calls check().
    airState(0, {}, gDoc.flowType == kSSSF ? kInfiniteSource : kFiniteSource);
    airState(1, {});
    for (const Given& g : c.inlet) thermo_fixture::give(0, g.var, g.value);
    for (const Given& g : c.exit) thermo_fixture::give(1, g.var, g.value);
    // process() resets the record and marks the exit state with the type, so it has to come before
    // the first giveProcess(); called later it would wipe the values given.
    process(0, c.type, 0, 1);
    giveProcess(0, kTS, 298.0f);
    // With 1 kg-mole/s (or 1 kg-mole in uniform flow) the flow is fixed, while the expected works
    // and heats stay per kg.
    giveProcess(0, kMO, 1.0f);
    // Adiabatic by preset, not by user entry: the status is kPreset, unlike the kUser that
    // giveProcess() writes by default.
    if (c.type == kCompressor || c.type == kTurbine || c.type == kIsentropic) giveProcess(0, kQ, 0.0f, kPreset);
    if (c.type == kNozzle || c.type == kDiffuser) {
      giveProcess(0, kQ, 0.0f, kPreset);
      giveProcess(0, kW, 0.0f, kPreset);
    }
    // Last, so that a scenario's own value replaces a default or preset for the same variable, and
    // its status becomes kUser as well.
    for (const Given& g : c.process) giveProcess(0, g.var, g.value);
  }
  void check(const Scenario& c) {
    SCOPED_TRACE(c.name);
    draw(c);
    // Drops anything shown while drawing, so that the check for silence below covers the
    // calculation alone.
    shownMessages().clear();
    solveNetwork();
    EXPECT_EQ(calculate(), 1);
    // The streamed front() is evaluated only when the expectation fails, that is when there is a
    // message, so an empty list is not read.
    EXPECT_TRUE(shownMessages().empty()) << shownMessages().front();
    for (const Expect& x : c.expect) {
      const bool onProcess = x.at == At::Process;
      const int s = x.at == At::Inlet ? 0 : 1;
      const bool isKnownNow = onProcess ? processKnown(0, x.var) : stateKnown(s, x.var);
      // A failure here does not stop the test; the number is still compared, which shows whether
      // the value is wrong or merely not marked as known.
      EXPECT_TRUE(isKnownNow) << (onProcess ? "process" : "state") << " var " << x.var;
      const double got = onProcess ? processValue(0, x.var) : stateValue(s, x.var);
      EXPECT_NEAR(got, x.value, x.tolerance) << (onProcess ? "process" : "state " + std::to_string(s)) << " var "
                                             << x.var;
    }
  }
};

// Hand-worked states of the air: T2/T1 = (P2/P1)^(R/cp) on an isentrope.
const double a = isentropicExponent();
// Ideal gas: cv = cp - R. Heats and works in uniform flow rest on it through the internal energy.
const double kCv = kCp - kR;
// Exit temperature of an isentrope; ratio is P2/P1, so above 1 for compression and below 1 for
// expansion.
double isentropicT(double t1, double ratio) { return t1 * std::pow(ratio, a); }

// The entropy inverse returns the float nearest the root, so an ideal exit
// temperature is good to float precision after a few float steps.
double tTol(double t) { return t * 1e-5 + 0.01; }

TEST_F(ClosedForms, SteadyFlowMachines) {
  // Compressor efficiency is the ideal rise over the real one, so the ideal rise is divided by
  // 0.8. With R/cp near 0.286 the ideal exit is about 475 K and the real one about 519 K. An error
  // in c2s grows by the same 1/0.8, hence the tolerances below.
  const double c2s = isentropicT(300.0, 5.0), c2 = 300.0 + (c2s - 300.0) / 0.8;
  // A turbine is the other way round: the real drop is 0.9 of the ideal one. From 1200 K at a
  // tenth of the pressure the ideal exit is about 621 K and the real one about 679 K.
  const double t2s = isentropicT(1200.0, 0.1), t2 = 1200.0 - 0.9 * (1200.0 - t2s);
  // Nozzle from rest: 200 kPa, 500 K to 100 kPa at eta 0.95.
  const double n2s = isentropicT(500.0, 0.5), n2 = 500.0 - 0.95 * (500.0 - n2s);
  // Starting from rest, the enthalpy drop all becomes kinetic energy: V^2 / 2 = cp (500 - T2).
  const double nVe = std::sqrt(2.0 * kCp * (500.0 - n2));
  // Diffuser: 300 m/s at 100 kPa, 300 K brought to rest at eta 0.8.
  const double d2 = 300.0 + 300.0 * 300.0 / (2.0 * kCp), d2s = 300.0 + 0.8 * (d2 - 300.0);
  // The energy balance alone fixes the diffuser's exit temperature d2; the efficiency decides how
  // much of that rise counts towards pressure. The isentrope is then run backwards from d2s, P2 =
  // P1 (T2s/T1)^(1/a), and the power of about 3.5 magnifies temperature errors, so the pressure
  // tolerance is loose.
  const double dP = 1e5 * std::pow(d2s / 300.0, 1.0 / a);
  // The cases come in both directions: an exit found from an efficiency, then the efficiency found
  // from that exit. The closed-form result is narrowed to float when it is fed back in, because
  // given values are stored as floats. Work is positive when the gas delivers it, so the
  // compressor's is negative.
  const Scenario cases[] = {
      {"compressor exit from efficiency", kCompressor,
       {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}}, {{kP, 5e5f}, {kVe, 0.0f}}, {{kEff, 0.8f}},
       {{At::Exit, kT, c2, tTol(c2s) / 0.8}, {At::Process, kW, -kCp * (c2 - 300.0), kCp * tTol(c2s) / 0.8}}},
      {"compressor efficiency from both ends", kCompressor,
       {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}}, {{kP, 5e5f}, {kT, static_cast<float>(c2)}, {kVe, 0.0f}}, {},
       {{At::Process, kEff, 0.8, tTol(c2s) / (c2 - 300.0)}}},
      {"turbine exit from efficiency", kTurbine,
       {{kP, 1e6f}, {kT, 1200.0f}, {kVe, 0.0f}}, {{kP, 1e5f}, {kVe, 0.0f}}, {{kEff, 0.9f}},
       {{At::Exit, kT, t2, tTol(t2s)}, {At::Process, kW, kCp * (1200.0 - t2), kCp * tTol(t2s)}}},
      {"turbine efficiency from both ends", kTurbine,
       {{kP, 1e6f}, {kT, 1200.0f}, {kVe, 0.0f}}, {{kP, 1e5f}, {kT, static_cast<float>(t2)}, {kVe, 0.0f}}, {},
       {{At::Process, kEff, 0.9, tTol(t2s) / (1200.0 - t2s)}}},
      {"nozzle exit velocity from efficiency", kNozzle,
       {{kP, 2e5f}, {kT, 500.0f}, {kVe, 0.0f}}, {{kP, 1e5f}}, {{kEff, 0.95f}},
       {{At::Exit, kT, n2, tTol(n2s)}, {At::Exit, kVe, nVe, 2.0 * kCp * tTol(n2s) / nVe}}},
      {"nozzle efficiency from the exit velocity", kNozzle,
       {{kP, 2e5f}, {kT, 500.0f}, {kVe, 0.0f}}, {{kP, 1e5f}, {kVe, static_cast<float>(nVe)}}, {},
       {{At::Exit, kT, n2, 0.01}, {At::Process, kEff, 0.95, tTol(n2s) / (500.0 - n2s)}}},
      {"nozzle exit pressure from the velocity and efficiency", kNozzle,
       {{kP, 2e5f}, {kT, 500.0f}, {kVe, 0.0f}}, {{kVe, static_cast<float>(nVe)}}, {{kEff, 0.95f}},
       {{At::Exit, kT, n2, 0.01}, {At::Exit, kP, 1e5, 1e5 * tTol(n2s) / n2s / a}}},
      {"compressor exit pressure from its temperature and efficiency", kCompressor,
       {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}}, {{kT, static_cast<float>(c2)}, {kVe, 0.0f}}, {{kEff, 0.8f}},
       {{At::Exit, kP, 5e5, 5e5 * tTol(c2s) / c2s / a}, {At::Process, kW, -kCp * (c2 - 300.0), 1.0}}},
      {"diffuser exit pressure from efficiency", kDiffuser,
       {{kP, 1e5f}, {kT, 300.0f}, {kVe, 300.0f}}, {{kVe, 0.0f}}, {{kEff, 0.8f}},
       {{At::Exit, kT, d2, 0.01}, {At::Exit, kP, dP, 5e-3 * dP}}},
      {"diffuser efficiency from the exit pressure", kDiffuser,
       {{kP, 1e5f}, {kT, 300.0f}, {kVe, 300.0f}}, {{kVe, 0.0f}, {kP, static_cast<float>(dP)}}, {},
       {{At::Process, kEff, 0.8, tTol(d2s) / (d2 - 300.0)}}},
  };
  for (const Scenario& c : cases) check(c);
}

TEST_F(ClosedForms, SteadyFlowPathProcesses) {
  // R T ln(P1/P2) with P1/P2 = 1/5, so the value is negative: work goes in. The temperature and so
  // the enthalpy of the gas do not change, which makes the heat equal to the work. Tolerances use
  // -isoW to stay positive.
  const double isoW = kR * 300.0 * std::log(1.0 / 5.0);    // -integral v dP, isothermal
  const double s2 = isentropicT(300.0, 10.0);
  // p2 is a temperature, not a pressure: T2 = T1 (P2/P1)^((n - 1)/n), here 300 * 5^(0.3/1.3),
  // about 435 K.
  const double n = 1.3, p2 = 300.0 * std::pow(5.0, (n - 1.0) / n);
  // Steady-flow work is -integral v dP, which along P v^n = constant comes to -n R (T2 - T1)/(n -
  // 1).
  const double polyW = -n * kR * (p2 - 300.0) / (n - 1.0);
  // Energy balance with both ends at rest: Q = cp (T2 - T1) + W.
  const double polyQ = kCp * (p2 - 300.0) + polyW;
  // For n = 1.5 the exponent (n - 1)/n is 1/3, giving about 513 K; the same n makes g = n/(n - 1)
  // = 3, the factor of R in the heat given to that case.
  const double h2 = 300.0 * std::pow(5.0, 1.0 / 3.0);  // n = 1.5
  // Work of an isobaric process in steady flow: with no change of pressure, -integral v dP is
  // zero.
  const double rest = 0.0;
  const std::vector<Given> inlet = {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}};
  // With n = 1.2, g is 6 and cp - 6 R is negative, so that case gives off heat although the gas
  // warms from 300 K to 400 K. The isochoric cases go from 300 K to 600 K, doubling the pressure:
  // W = -v dP = -R * 300 and Q = cp * 300 - R * 300 = cv * 300.
  const Scenario cases[] = {
      {"isobaric heat from the exit temperature", kIsobaric, inlet, {{kT, 500.0f}, {kVe, 0.0f}}, {},
       {{At::Process, kQ, kCp * 200.0, 1.0}, {At::Process, kW, rest, 1e-3}, {At::Exit, kP, 1e5, 0.01}}},
      {"isobaric exit temperature from heat", kIsobaric, inlet, {{kVe, 0.0f}}, {{kQ, 2e5f}},
       {{At::Exit, kT, 300.0 + 2e5 / kCp, 0.01}}},
      {"isothermal work and heat from the pressures", kIsothermal, inlet, {{kP, 5e5f}, {kVe, 0.0f}}, {},
       {{At::Process, kW, isoW, 1e-4 * -isoW}, {At::Process, kQ, isoW, 1e-4 * -isoW}}},
      {"isothermal exit pressure from heat", kIsothermal, inlet, {{kVe, 0.0f}}, {{kQ, static_cast<float>(isoW)}},
       {{At::Exit, kP, 5e5, 5.0}, {At::Exit, kT, 300.0, 1e-3}}},
      {"isothermal exit pressure from work", kIsothermal, inlet, {{kVe, 0.0f}}, {{kW, static_cast<float>(isoW)}},
       {{At::Exit, kP, 5e5, 5.0}, {At::Process, kQ, isoW, 1e-4 * -isoW}}},
      {"isentropic exit and work from the pressures", kIsentropic, inlet, {{kP, 1e6f}, {kVe, 0.0f}}, {},
       {{At::Exit, kT, s2, tTol(s2)}, {At::Process, kW, -kCp * (s2 - 300.0), 2e-3 * kCp * (s2 - 300.0)}}},
      {"isentropic exit from work", kIsentropic, inlet, {{kVe, 0.0f}},
       {{kW, static_cast<float>(-kCp * (s2 - 300.0))}},
       {{At::Exit, kT, s2, 2e-3 * s2}, {At::Exit, kP, 1e6, 2e-3 / a * 1e6}}},
      {"isochoric heat and work from the exit temperature", kIsochoric, inlet, {{kT, 600.0f}, {kVe, 0.0f}}, {},
       {{At::Exit, kP, 2e5, 0.1}, {At::Process, kW, -kR * 300.0, 0.1}, {At::Process, kQ, kCv * 300.0, 1.0}}},
      {"isochoric exit from heat", kIsochoric, inlet, {{kVe, 0.0f}}, {{kQ, static_cast<float>(kCv * 300.0)}},
       {{At::Exit, kT, 600.0, 0.01}, {At::Exit, kP, 2e5, 10.0}}},
      {"isochoric exit from work", kIsochoric, inlet, {{kVe, 0.0f}}, {{kW, static_cast<float>(-kR * 300.0)}},
       {{At::Exit, kT, 600.0, 0.01}, {At::Process, kQ, kCv * 300.0, 1.0}}},
      {"polytropic exit, work and heat from the pressures", kPolytropic, inlet, {{kP, 5e5f}, {kVe, 0.0f}},
       {{kEff, static_cast<float>(n)}},
       {{At::Exit, kT, p2, 0.01}, {At::Process, kW, polyW, 1.0}, {At::Process, kQ, polyQ, 1.0}}},
      // Q = (cp - g R)(T2 - T1), g = n/(n - 1): above cp/cv the damped heat
      // iteration settles, below it the bracketed search finds the exit.
      {"polytropic exit from heat", kPolytropic, inlet, {{kVe, 0.0f}},
       {{kEff, 1.5f}, {kQ, static_cast<float>((kCp - 3.0 * kR) * (h2 - 300.0))}},
       {{At::Exit, kT, h2, 0.5}, {At::Exit, kP, 5e5, 5e5 * 0.5 / h2 * 3.0}}},
      {"polytropic exit from heat, n = 1.2 below cp/cv", kPolytropic, inlet, {{kVe, 0.0f}},
       {{kEff, 1.2f}, {kQ, static_cast<float>((kCp - 6.0 * kR) * 100.0)}},
       {{At::Exit, kT, 400.0, 0.05}, {At::Exit, kP, 1e5 * std::pow(4.0 / 3.0, 6.0), 6.0 * 0.05 / 400.0 * 5.62e5}}},
      {"polytropic exit from work", kPolytropic, inlet, {{kVe, 0.0f}},
       {{kEff, static_cast<float>(n)}, {kW, static_cast<float>(polyW)}},
       {{At::Exit, kT, p2, 0.01}, {At::Exit, kP, 5e5, 50.0}, {At::Process, kQ, polyQ, 1.0}}},
      {"polytropic exponent from both ends", kPolytropic, inlet,
       {{kP, 5e5f}, {kT, static_cast<float>(p2)}, {kVe, 0.0f}}, {},
       {{At::Process, kEff, n, 1e-4}, {At::Process, kW, polyW, 1.0}}},
      {"polytropic n = 1 is isothermal", kPolytropic, inlet, {{kP, 5e5f}, {kVe, 0.0f}}, {{kEff, 1.0f}},
       {{At::Exit, kT, 300.0, 1e-3}, {At::Process, kW, isoW, 1e-4 * -isoW}, {At::Process, kQ, isoW, 1e-4 * -isoW}}},
      // n = 0.5: T2 = 300 (2)^((n - 1)/n) = 150 K, W = n R dT / (1 - n), Q = cp dT + W.
      {"polytropic n below 1 from the pressures", kPolytropic, inlet, {{kP, 2e5f}, {kVe, 0.0f}}, {{kEff, 0.5f}},
       {{At::Exit, kT, 150.0, 0.01}, {At::Process, kW, -kR * 150.0, 1.0},
        {At::Process, kQ, -kCp * 150.0 - kR * 150.0, 1.0}}},
      {"polytropic n = 0 is isobaric", kPolytropic, inlet, {{kT, 500.0f}, {kVe, 0.0f}}, {{kEff, 0.0f}},
       {{At::Exit, kP, 1e5, 0.01}, {At::Process, kQ, kCp * 200.0, 1.0}, {At::Process, kW, rest, 1e-3}}},
      {"polytropic n = 2e30 is isochoric", kPolytropic, inlet, {{kT, 600.0f}, {kVe, 0.0f}}, {{kEff, 2e30f}},
       {{At::Exit, kP, 2e5, 0.1}, {At::Process, kQ, kCv * 300.0, 1.0}}},
  };
  for (const Scenario& c : cases) check(c);
}

TEST_F(ClosedForms, SteadyFlowIrreversibleAndRayleigh) {
  const std::vector<Given> inlet = {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}};
  // Each case solves Q - W = cp (T2 - T1) + V2^2 / 2 for a different unknown. With Q = 1e5 and W =
  // 2e4, 8e4 J/kg is left to heat the gas; with equal temperatures and no work, Q = 5e3 J/kg gives
  // V2 = sqrt(2 * 5000) = 100 m/s.
  const Scenario cases[] = {
      {"irreversible exit from heat and work", kIrreversible, inlet, {{kP, 1e5f}, {kVe, 0.0f}},
       {{kQ, 1e5f}, {kW, 2e4f}}, {{At::Exit, kT, 300.0 + 8e4 / kCp, 0.01}}},
      {"irreversible work from heat and the exit", kIrreversible, inlet, {{kP, 1e5f}, {kT, 400.0f}, {kVe, 0.0f}},
       {{kQ, 1e5f}}, {{At::Process, kW, 1e5 - kCp * 100.0, 0.1}}},
      {"irreversible exit velocity from the balance", kIrreversible, inlet, {{kP, 1e5f}, {kT, 300.0f}},
       {{kQ, 5e3f}, {kW, 0.0f}}, {{At::Exit, kVe, 100.0, 0.01}}},
  };
  for (const Scenario& c : cases) check(c);
}

TEST_F(ClosedForms, UniformFlowPathProcesses) {
  // Set before the first check(), since SetUp() leaves the document in steady flow and draw()
  // reads the flow type.
  gDoc.flowType = kUSUF;
  const std::vector<Given> inlet = {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}};
  // The same number as in steady flow: on an isotherm v2/v1 = P1/P2, so integral P dv and
  // -integral v dP agree.
  const double isoW = kR * 300.0 * std::log(1.0 / 5.0);  // integral P dv
  const double s2 = isentropicT(300.0, 10.0);
  const double n = 1.3, p2 = 300.0 * std::pow(5.0, (n - 1.0) / n);
  // Integral P dv along P v^n = constant. It is the steady-flow work divided by n, so taking the
  // wrong relation for the flow type would be off by a factor of 1.3.
  const double polyW = kR * (p2 - 300.0) / (1.0 - n);
  // Closed-system balance: the internal energy, hence cv, takes the place of the enthalpy.
  const double polyQ = polyW + kCv * (p2 - 300.0);
  // The isobaric cases tie the two forms together: expanding from 300 K to 600 K delivers W = R *
  // 300 and raises the internal energy by cv * 300, so Q = cp * 300. The irreversible exit divides
  // the same 8e4 J/kg as in steady flow by cv instead of cp.
  const Scenario cases[] = {
      {"isobaric work and heat from the exit temperature", kIsobaric, inlet, {{kT, 600.0f}, {kVe, 0.0f}}, {},
       {{At::Process, kW, kR * 300.0, 0.1}, {At::Process, kQ, kCp * 300.0, 1.0}, {At::Process, kTW, 0.0, 1e-3}}},
      {"isobaric exit from heat", kIsobaric, inlet, {{kVe, 0.0f}}, {{kQ, static_cast<float>(kCp * 300.0)}},
       {{At::Exit, kT, 600.0, 0.01}, {At::Process, kW, kR * 300.0, 0.1}}},
      {"isobaric exit from work", kIsobaric, inlet, {{kVe, 0.0f}}, {{kW, static_cast<float>(kR * 300.0)}},
       {{At::Exit, kT, 600.0, 0.01}, {At::Process, kQ, kCp * 300.0, 1.0}}},
      {"isothermal exit from work", kIsothermal, inlet, {{kVe, 0.0f}}, {{kW, static_cast<float>(isoW)}},
       {{At::Exit, kP, 5e5, 5.0}, {At::Process, kQ, isoW, 1e-3 * -isoW}}},
      {"isentropic work from the pressures", kIsentropic, inlet, {{kP, 1e6f}, {kVe, 0.0f}}, {},
       {{At::Exit, kT, s2, tTol(s2)}, {At::Process, kW, -kCv * (s2 - 300.0), kCv * tTol(s2)}}},
      {"isentropic exit from work", kIsentropic, inlet, {{kVe, 0.0f}},
       {{kW, static_cast<float>(-kCv * (s2 - 300.0))}},
       {{At::Exit, kT, s2, 0.01}, {At::Exit, kP, 1e6, 1e6 * tTol(s2) / s2 / a}}},
      {"isochoric heat from the exit temperature", kIsochoric, inlet, {{kT, 600.0f}, {kVe, 0.0f}},
       {{kW, 0.0f}}, {{At::Process, kQ, kCv * 300.0, 1.0}, {At::Exit, kP, 2e5, 0.1}}},
      {"isochoric exit from heat", kIsochoric, inlet, {{kVe, 0.0f}},
       {{kW, 0.0f}, {kQ, static_cast<float>(kCv * 300.0)}}, {{At::Exit, kT, 600.0, 0.01}}},
      {"polytropic work and heat from the pressures", kPolytropic, inlet, {{kP, 5e5f}, {kVe, 0.0f}},
       {{kEff, static_cast<float>(n)}},
       {{At::Exit, kT, p2, 0.01}, {At::Process, kW, polyW, 0.5}, {At::Process, kQ, polyQ, 1.0}}},
      {"polytropic exit from work", kPolytropic, inlet, {{kVe, 0.0f}},
       {{kEff, static_cast<float>(n)}, {kW, static_cast<float>(polyW)}},
       {{At::Exit, kT, p2, 0.01}, {At::Exit, kP, 5e5, 50.0}}},
      {"polytropic exit from heat, n = 1.3 below cp/cv", kPolytropic, inlet, {{kVe, 0.0f}},
       {{kEff, static_cast<float>(n)}, {kQ, static_cast<float>(polyQ)}},
       {{At::Exit, kT, p2, 0.05}, {At::Exit, kP, 5e5, 5e5 * 0.05 / p2 * n / (n - 1.0)}}},
      {"polytropic n = 1 is isothermal", kPolytropic, inlet, {{kP, 5e5f}, {kVe, 0.0f}}, {{kEff, 1.0f}},
       {{At::Process, kW, isoW, 1e-3 * -isoW}, {At::Process, kQ, isoW, 1e-3 * -isoW}}},
      {"irreversible exit from heat and work", kIrreversible, inlet, {{kVe, 0.0f}, {kP, 2e5f}},
       {{kQ, 1e5f}, {kW, 2e4f}, {kTW, 0.0f}}, {{At::Exit, kT, 300.0 + 8e4 / kCv, 0.01}}},
      {"irreversible heat from the ends", kIrreversible, inlet, {{kVe, 0.0f}, {kP, 2e5f}, {kT, 400.0f}},
       {{kW, 2e4f}, {kTW, 0.0f}}, {{At::Process, kQ, 2e4 + kCv * 100.0, 1.0}}},
  };
  for (const Scenario& c : cases) check(c);
}

// Temperature unknown at both ends, one more value at each end and the heat
// or work: only the end-state iteration finds the path through them.
TEST_F(ClosedForms, PathIterationFindsBothTemperatures) {
  // The answer is chosen first, 400 K from 100 kPa to 300 kPa, and the given exit volume and heat
  // are derived from it. Neither temperature is given, so the iteration has to recover 400 K.
  const double isoV2 = kR * 400.0 / 3e5, isoQ = kR * 400.0 * std::log(1.0 / 3.0);
  // Exit volume of the n = 1.3 path from 300 K at 100 kPa to 500 kPa; p2 is again the exit
  // temperature.
  const double n = 1.3, p2 = 300.0 * std::pow(5.0, (n - 1.0) / n), polyV2 = kR * p2 / 5e5;
  const double polyW = -n * kR * (p2 - 300.0) / (n - 1.0);
  // Volumes at 300 K and 600 K under the same 100 kPa. Their ratio alone says T2 = 2 T1; the heat
  // or work then fixes the level.
  const float v1 = static_cast<float>(kR * 300.0 / 1e5), v2 = static_cast<float>(kR * 600.0 / 1e5);
  // Tolerances are wider than in the direct cases, as the results come from an iteration. In the
  // last case the volume halves at constant pressure, so T2 = T1 / 2, and cp (T2 - T1) = -5e5
  // gives T1 = 1e6 / cp and T2 = 5e5 / cp.
  const Scenario steady[] = {
      {"isothermal through P(i), SV(e) and Q", kIsothermal, {{kP, 1e5f}, {kVe, 0.0f}},
       {{kSV, static_cast<float>(isoV2)}, {kVe, 0.0f}}, {{kQ, static_cast<float>(isoQ)}},
       {{At::Inlet, kT, 400.0, 0.5}, {At::Exit, kP, 3e5, 500.0}}},
      {"polytropic through P(i), SV(e) and W", kPolytropic, {{kP, 1e5f}, {kVe, 0.0f}},
       {{kSV, static_cast<float>(polyV2)}, {kVe, 0.0f}}, {{kEff, static_cast<float>(n)}, {kW, static_cast<float>(polyW)}},
       {{At::Inlet, kT, 300.0, 0.5}, {At::Exit, kT, p2, 0.7}, {At::Exit, kP, 5e5, 2e3}}},
      {"isobaric through SV at both ends and Q", kIsobaric, {{kSV, v1}, {kVe, 0.0f}}, {{kSV, v2}, {kVe, 0.0f}},
       {{kQ, static_cast<float>(kCp * 300.0)}}, {{At::Inlet, kT, 300.0, 0.5}, {At::Exit, kP, 1e5, 200.0}}},
      // From the first guess of 444.4 K the exit would lie below 0 K.
      {"isobaric through SV 2 -> 1 m3/kg giving off 500 kJ/kg", kIsobaric, {{kSV, 2.0f}, {kVe, 0.0f}},
       {{kSV, 1.0f}, {kVe, 0.0f}}, {{kQ, -5e5f}},
       {{At::Inlet, kT, 1e6 / kCp, 0.5}, {At::Exit, kT, 5e5 / kCp, 0.5}, {At::Exit, kP, kR * 5e5 / kCp, 200.0}}},
  };
  for (const Scenario& c : steady) check(c);
  // Switched between the two loops, because draw() reads the flow type for each scenario.
  gDoc.flowType = kUSUF;
  // W = P (v2 - v1) = R * 300 is what singles out 100 kPa, and with it 300 K and 600 K.
  const Scenario unsteady[] = {
      {"unsteady isobaric through SV at both ends and W", kIsobaric, {{kSV, v1}, {kVe, 0.0f}},
       {{kSV, v2}, {kVe, 0.0f}}, {{kW, static_cast<float>(kR * 300.0)}},
       {{At::Inlet, kT, 300.0, 0.5}, {At::Exit, kT, 600.0, 1.0}, {At::Process, kQ, kCp * 300.0, 500.0}}},
  };
  for (const Scenario& c : unsteady) check(c);
}

// A throttle from 1 MPa to 100 kPa and a cooler rejecting heat to 150 K: the
// entropy change of the universe is MA (s2 - s1 - Q/TS) with s from the
// closed form, reported with the total's own text.
TEST_F(ClosedForms, EntropyChangeOfTheUniverse) {
  // p2 and t2 are given at the exit; q, in J/kg, is not given but expected, as the calculation
  // must find the heat itself.
  struct Case {
    const char* name;
    float p2, t2, q;
    double total;  // J/s/K
  };
  // Molar mass times 1 kg-mole/s: the mass flow in kg/s that turns a change per kg into J/s/K.
  const double ma = kMoleWt;  // one kg-mole/s
  // Heat of the cooler, 300 K to 200 K without work; negative because it leaves the gas.
  const double q = kCp * -100.0;
  // The throttle keeps its temperature, so only the pressure term R ln(P1/P2) = R ln 10 remains.
  // In the cooler the pressure is constant and the gas loses entropy, cp ln(200/300), but the
  // reservoir at 150 K gains more, -q/150, so the total is positive.
  const Case cases[] = {
      {"throttle", 1e5f, 300.0f, 0.0f, ma * kR * std::log(10.0)},
      {"cooler", 1e6f, 200.0f, static_cast<float>(q), ma * (kCp * std::log(200.0 / 300.0) - q / 150.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from a fresh document, in steady flow and with no messages; otherwise the
    // second case would build on the first one's results.
    SetUp();
    airState(0, {{kP, 1e6f}, {kT, 300.0f}, {kVe, 0.0f}}, kInfiniteSource);
    airState(1, {{kP, c.p2}, {kT, c.t2}, {kVe, 0.0f}});
    process(0, kIrreversible, 0, 1);
    giveProcess(0, kTS, 150.0f);
    giveProcess(0, kMO, 1.0f);
    // Work given and heat left open, so that the energy balance yields the heat.
    giveProcess(0, kW, 0.0f);
    solveNetwork();
    EXPECT_EQ(calculate(), 1);
    // Checked first, since a wrong heat would also spoil the total through Q/TS.
    EXPECT_NEAR(processValue(0, kQ), c.q, 0.5);
    // Leaves the entropy report as the one message to count and compare.
    shownMessages().clear();
    universeEntropyCheck(1);
    // ASSERT rather than EXPECT, because element 0 is read below and must exist.
    ASSERT_EQ(shownMessages().size(), 1u);
    char expected[96];
    // The whole string is compared, so wording, field width and units have to match exactly, while
    // four decimals in the exponent form leave room for float rounding.
    std::snprintf(expected, sizeof expected, "Total change in Univeral Entropy = %12.4e J/s/K.", c.total);
    EXPECT_EQ(shownMessages()[0], expected);
  }
}

// Two streams of 1 and 2 kg-mole/s at 300 K and 600 K mix to 500 K in steady
// flow (enthalpy) and in uniform flow (internal energy) alike.
TEST_F(ClosedForms, MixerOfTwoStreams) {
  // (1 * 300 + 2 * 600) / 3 = 500 K. cp or cv is a common factor of all streams and cancels, so
  // both flow types must give the same temperature.
  for (int16_t flow : {kSSSF, kUSUF}) {
    SCOPED_TRACE(flow == kSSSF ? "steady" : "uniform");
    SetUp();
    // After SetUp(), which puts the flow type back to steady.
    gDoc.flowType = flow;
    const int16_t source = flow == kSSSF ? kInfiniteSource : kFiniteSource;
    airState(0, {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}}, source);
    airState(1, {{kP, 1e5f}, {kT, 600.0f}, {kVe, 0.0f}}, source);
    airState(2, {{kP, 1e5f}, {kVe, 0.0f}});
    // Both processes end in state 2; sharing an exit is what joins the two streams into one mixer.
    process(0, kMixer, 0, 2);
    process(1, kMixer, 1, 2);
    for (int p = 0; p < 2; ++p) giveProcess(p, kTS, 298.0f);
    // The mole flows are the weights of the mean. Both streams are the same air, so mole and mass
    // weights agree.
    giveProcess(0, kMO, 1.0f);
    giveProcess(1, kMO, 2.0f);
    solveNetwork();
    EXPECT_EQ(calculate(), 1);
    EXPECT_NEAR(stateValue(2, kT), 500.0, 0.01);
  }
}

}  // namespace
