// Steady-flow work of the path processes, the machine efficiencies through
// the ideal comparison process, and the mixer energy balance, against the
// closed forms of constant-cp air.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "calc/relations_fixture.h"

using namespace relations_fixture;

namespace {

class FlowRelations : public DiagramTest {
 protected:
  // Inlet and exit given by P and T, completed, with velocities.
  void ends(double p1, double t1, double v1, double p2, double t2, double v2) {
    thermo_fixture::give(0, kP, static_cast<float>(p1));
    thermo_fixture::give(0, kT, static_cast<float>(t1));
    thermo_fixture::give(0, kVe, static_cast<float>(v1));
    thermo_fixture::give(1, kP, static_cast<float>(p2));
    thermo_fixture::give(1, kT, static_cast<float>(t2));
    thermo_fixture::give(1, kVe, static_cast<float>(v2));
    completeBoth(0);
  }
};

double dke(double v1, double v2) { return 0.5 * (v2 * v2 - v1 * v1); }

// ---------------------------------------------------------------------------
// Integral of P dv along an isentrope
// ---------------------------------------------------------------------------
TEST_F(FlowRelations, IsentropicPdvIntegralMatchesClosedForm) {
  airState(0, {});
  for (double ratio : {10.0, 0.1, 1.0 / 3.0, 30.0}) {
    const double p1 = 1e5, v1 = volume(300.0, p1);
    const double p2 = p1 * ratio, v2 = v1 * std::pow(ratio, -1.0 / k());
    const double exact = (p1 * v1 - p2 * v2) / (k() - 1.0);
    EXPECT_NEAR(isentropicPdvIntegral(0, static_cast<float>(p1), static_cast<float>(v1), static_cast<float>(v2)),
                exact, 1e-6 * std::fabs(exact))
        << "pressure ratio " << ratio;
  }
}

// With a polynomial cp the integral is still the drop of u to the end
// temperature of the same entropy (found here by bisection).
TEST_F(FlowRelations, IsentropicPdvIntegralOfAPolynomialMixtureIsTheEnergyDrop) {
  thermo_fixture::loadPolySpecies();
  thermo_fixture::makeState(0, {{0, 0.6f}, {2, 0.2f}, {3, 0.2f}});
  ASSERT_TRUE(setUpMixture(0));
  const double r = gDoc.states[0].gasConst, t1 = 300.0, p1 = 1e5, v1 = r * t1 / p1;
  for (double compression : {8.0, 0.2}) {
    const double v2 = v1 / compression;
    const double s1 = volEntropyPart(static_cast<float>(t1), 0) + r * std::log(v1);
    double lo = 10.0, hi = 5000.0;
    for (int n = 0; n < 60; ++n) {
      const double mid = 0.5 * (lo + hi);
      (volEntropyPart(static_cast<float>(mid), 0) + r * std::log(v2) < s1 ? lo : hi) = mid;
    }
    const double drop = intEnergyAt(static_cast<float>(t1), 0) - intEnergyAt(static_cast<float>(lo), 0);
    EXPECT_NEAR(isentropicPdvIntegral(0, static_cast<float>(p1), static_cast<float>(v1), static_cast<float>(v2)), drop,
                1e-5 * std::fabs(drop))
        << "compression " << compression;
  }
}

// ---------------------------------------------------------------------------
// Reversible steady-flow work and heat of the path processes
// ---------------------------------------------------------------------------
TEST_F(FlowRelations, WorkAndHeatOfPathProcesses) {
  const double v1 = 20.0, v2 = 80.0;
  const double t1 = 300.0, p1 = 1e5;
  struct Case {
    const char* name;
    int type;
    float n;
    double p2, t2;
    double work, heat;  // closed forms: W = -integral v dP - dKE, Q by the path
  };
  const double ti = 400.0, pr = 0.25;  // isothermal expansion
  const double ts = t1 * std::pow(6.0, isentropicExponent());
  const double n = 1.25, tp = t1 * std::pow(4.0, (n - 1.0) / n);
  const Case cases[] = {
      {"isothermal", kIsothermal, kUnknownN, p1 * pr, ti, kR * ti * std::log(1.0 / pr) - dke(v1, v2),
       kR * ti * std::log(1.0 / pr)},
      {"isentropic", kIsentropic, kUnknownN, 6.0 * p1, ts, -kCp * (ts - t1) - dke(v1, v2), 0.0},
      {"isochoric", kIsochoric, kUnknownN, p1 * 1.5, t1 * 1.5, -kR * (0.5 * t1) - dke(v1, v2),
       kCp * 0.5 * t1 - kR * 0.5 * t1},
      {"polytropic", kPolytropic, static_cast<float>(n), 4.0 * p1, tp,
       -n * kR * (tp - t1) / (n - 1.0) - dke(v1, v2), kCp * (tp - t1) + n * kR * (tp - t1) / (1.0 - n)},
      {"isobaric", kIsobaric, kUnknownN, p1, 500.0, -dke(v1, v2), kCp * 200.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    path(c.type, c.n);
    if (c.type == kIsentropic) giveProcess(0, kQ, 0.0f, kPreset);
    ends(p1, c.type == kIsothermal ? ti : t1, v1, c.p2, c.t2, v2);
    EXPECT_GE(flowPathWorkHeat(0), 1);
    ASSERT_TRUE(processKnown(0, kW));
    EXPECT_NEAR(processValue(0, kW), c.work, 2e-4 * std::fabs(c.work) + 0.5);
    ASSERT_TRUE(processKnown(0, kQ));
    EXPECT_NEAR(processValue(0, kQ), c.heat, 2e-4 * std::fabs(c.heat) + 0.5);
  }
}

TEST_F(FlowRelations, IsentropicExitTemperatureFromWork) {
  // W = -(h2 - h1) - dKE on an isentrope: T2 = T1 - (W + dKE)/cp, both ways.
  const double t1 = 400.0, v1 = 30.0, v2 = 90.0;
  for (double w : {-150000.0, 80000.0}) {
    SCOPED_TRACE(testing::Message() << "W " << w);
    path(kIsentropic);
    giveProcess(0, kQ, 0.0f, kPreset);
    giveProcess(0, kW, static_cast<float>(w));
    thermo_fixture::give(0, kP, 2e5f);
    thermo_fixture::give(0, kT, static_cast<float>(t1));
    thermo_fixture::give(0, kVe, static_cast<float>(v1));
    thermo_fixture::give(1, kVe, static_cast<float>(v2));
    completeState(0);
    EXPECT_EQ(flowPathFromWork(0), 1);
    ASSERT_TRUE(stateKnown(1, kT));
    const double dt = (w + dke(v1, v2)) / kCp;
    EXPECT_NEAR(stateValue(1, kT), t1 - dt, 0.002 * std::fabs(dt));
  }
}

TEST_F(FlowRelations, EndStatesFromWorkByPathKind) {
  const double v1 = 10.0, v2 = 10.0, w = 40000.0;
  struct Case {
    const char* name;
    int type;
    float n;
    std::function<void()> given;
    int state, var;
    double expected;
  };
  const Case cases[] = {
      {"isothermal exit pressure", kIsothermal, kUnknownN,
       [] { thermo_fixture::give(0, kT, 400.0f), thermo_fixture::give(0, kP, 5e5f); }, 1, kP,
       5e5 / std::exp(w / (kR * 400.0))},
      {"isothermal temperature", kIsothermal, kUnknownN,
       [] { thermo_fixture::give(0, kP, 5e5f), thermo_fixture::give(1, kP, 1e5f); }, 0, kT,
       w / (kR * std::log(5.0))},
      {"polytropic exit temperature", kPolytropic, 1.3f, [] { thermo_fixture::give(0, kT, 600.0f); }, 1, kT,
       600.0 - w * (1.0 - 1.0 / 1.3) / kR},
      {"isochoric inlet temperature", kIsochoric, kUnknownN, [] { thermo_fixture::give(1, kT, 300.0f); }, 0, kT,
       300.0 + w / kR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    path(c.type, c.n);
    giveProcess(0, kW, static_cast<float>(w));
    thermo_fixture::give(0, kVe, static_cast<float>(v1));
    thermo_fixture::give(1, kVe, static_cast<float>(v2));
    c.given();
    EXPECT_EQ(flowPathFromWork(0), 1);
    ASSERT_TRUE(stateKnown(c.state, c.var));
    EXPECT_NEAR(stateValue(c.state, c.var), c.expected, 1e-5 * std::fabs(c.expected));
  }
}

TEST_F(FlowRelations, WorkThatWouldCoolBelowZeroIsRefused) {
  path(kIsochoric);
  giveProcess(0, kW, 200000.0f);
  thermo_fixture::give(0, kT, 300.0f);
  thermo_fixture::give(0, kVe, 0.0f);
  thermo_fixture::give(1, kVe, 0.0f);
  EXPECT_EQ(flowPathFromWork(0), 0);
  EXPECT_FALSE(stateKnown(1, kT));
  EXPECT_EQ(countShown("Work too large.  End state no. 1 at neg. energy!"), 1);
  EXPECT_EQ(gErrorLog.codes[0], 13);
}

TEST_F(FlowRelations, VelocityFromWorkNeedsARealRoot) {
  path(kIsobaric);
  giveProcess(0, kW, 5000.0f);  // more work out than the inlet kinetic energy holds
  thermo_fixture::give(0, kVe, 10.0f);
  EXPECT_EQ(flowPathFromWork(0), 0);
  EXPECT_FALSE(stateKnown(1, kVe));
  EXPECT_NO_THROW(checkFloatingPoint());
}

// ---------------------------------------------------------------------------
// Machine efficiencies
// ---------------------------------------------------------------------------
class Machines : public FlowRelations {
 protected:
  void machine(int type) {
    path(type);
    giveProcess(0, kQ, 0.0f, kPreset);
    if (type == kNozzle || type == kDiffuser) giveProcess(0, kW, 0.0f, kPreset);
  }
  // A machine with eta, the inlet at (P, T, Ve) and the exit pressure.
  void fromInlet(int type, float eta, float p1, float t1, float v1, float p2) {
    machine(type);
    giveProcess(0, kEff, eta);
    thermo_fixture::give(0, kP, p1);
    thermo_fixture::give(0, kT, t1);
    thermo_fixture::give(0, kVe, v1);
    thermo_fixture::give(1, kP, p2);
  }
  // Runs the efficiency relations the way a sweep does: until nothing new.
  void settle() {
    for (int k = 0; k < 10 && efficiencyRelations(0) > 0; ++k) completeBoth(0);
  }
};

// Compressor and Diffuser: eta = (Ts - T1)/(T2 - T1); Turbine and Nozzle:
// eta = (T2 - T1)/(Ts - T1); Ts on the isentrope at the exit pressure.
double idealExit(double t1, double p1, double p2) { return t1 * std::pow(p2 / p1, isentropicExponent()); }
// The ideal exit temperature comes from the entropy inverse, which returns
// the float nearest the root: good to float precision after a few steps.
double idealTolerance(double ts) { return ts * 1e-5 + 0.01; }
double exitFromEfficiency(int type, double t1, double ts, double eta) {
  return type == kCompressor || type == kDiffuser ? t1 + (ts - t1) / eta : t1 + eta * (ts - t1);
}

struct MachineCase {
  int type;
  double t1, p1, p2, eta;
};
constexpr MachineCase kMachineCases[] = {
    {kCompressor, 300.0, 1e5, 8e5, 0.82},
    {kTurbine, 1300.0, 1.2e6, 1e5, 0.88},
    {kNozzle, 500.0, 3e5, 1e5, 0.95},
    {kDiffuser, 250.0, 0.5e5, 1.5e5, 0.9},
};

TEST_F(Machines, EfficiencyFromEndStates) {
  for (const MachineCase& c : kMachineCases) {
    SCOPED_TRACE(processTypeName(c.type));
    machine(c.type);
    const double ts = idealExit(c.t1, c.p1, c.p2);
    const double t2 = exitFromEfficiency(c.type, c.t1, ts, c.eta);
    ends(c.p1, c.t1, 0.0, c.p2, t2, 0.0);
    EXPECT_EQ(efficiencyRelations(0), 1);
    ASSERT_TRUE(processKnown(0, kEff));
    const double dts = idealTolerance(ts);
    EXPECT_NEAR(processValue(0, kEff), c.eta, 1.1 * c.eta * dts / std::fabs(ts - c.t1));
    EXPECT_NEAR(stateValue(kScratch, kT), ts, dts);
  }
}

TEST_F(Machines, ExitStateFromEfficiency) {
  for (const MachineCase& c : kMachineCases) {
    SCOPED_TRACE(processTypeName(c.type));
    fromInlet(c.type, static_cast<float>(c.eta), static_cast<float>(c.p1), static_cast<float>(c.t1), 0.0f,
              static_cast<float>(c.p2));
    if (c.type == kCompressor || c.type == kTurbine) thermo_fixture::give(1, kVe, 0.0f);
    completeBoth(0);
    settle();
    const double ts = idealExit(c.t1, c.p1, c.p2);
    const double t2 = exitFromEfficiency(c.type, c.t1, ts, c.eta);
    ASSERT_TRUE(stateKnown(1, kT));
    EXPECT_NEAR(stateValue(1, kT), t2, idealTolerance(ts) / c.eta);
    if (c.type == kNozzle) {  // a Diffuser that decelerates from rest cannot exist: no velocity
      ASSERT_TRUE(stateKnown(1, kVe));
      EXPECT_NEAR(stateValue(1, kVe), std::sqrt(2.0 * kCp * (c.t1 - t2)), 1.5);
    }
  }
}

TEST_F(Machines, DiffuserExitPressureFromEfficiency) {
  // Inlet at speed, exit velocity given: the energy balance fixes H(e), the
  // efficiency the ideal enthalpy, and the isentrope the exit pressure.
  const double t1 = 250.0, p1 = 0.5e5, v1 = 300.0, v2 = 40.0, eta = 0.9;
  machine(kDiffuser);
  giveProcess(0, kEff, static_cast<float>(eta));
  thermo_fixture::give(0, kP, static_cast<float>(p1));
  thermo_fixture::give(0, kT, static_cast<float>(t1));
  thermo_fixture::give(0, kVe, static_cast<float>(v1));
  thermo_fixture::give(1, kVe, static_cast<float>(v2));
  completeBoth(0);
  endFromBalance(0);
  completeBoth(0);
  settle();
  const double t2 = t1 - dke(v1, v2) / kCp;
  const double ts = t1 + eta * (t2 - t1);
  ASSERT_TRUE(stateKnown(1, kP));
  EXPECT_NEAR(stateValue(1, kP), p1 * std::pow(ts / t1, 1.0 / isentropicExponent()), 0.002 * p1);
}

TEST_F(Machines, NozzleExitVelocityKeepsTheEnergyBalance) {
  // Air from 300 kPa, 500 K, 10 m/s to 100 kPa at eta 0.95: the real exit
  // keeps h + V^2/2 (about 508 m/s), not the ideal exit velocity (about 522 m/s).
  fromInlet(kNozzle, 0.95f, 3e5f, 500.0f, 10.0f, 1e5f);
  completeBoth(0);
  settle();
  ASSERT_TRUE(stateKnown(1, kVe) && stateKnown(1, kH));
  const double total1 = stateValue(0, kH) + 0.5 * 100.0;
  const double total2 = stateValue(1, kH) + 0.5 * stateValue(1, kVe) * stateValue(1, kVe);
  EXPECT_NEAR(total2, total1, 1.0);
  const double t2 = exitFromEfficiency(kNozzle, 500.0, idealExit(500.0, 3e5, 1e5), 0.95);
  EXPECT_NEAR(stateValue(1, kVe), std::sqrt(100.0 + 2.0 * kCp * (500.0 - t2)), 1.5);
  EXPECT_NEAR(stateValue(1, kVe), 508.0, 2.0);
}

TEST_F(Machines, UnderdeterminedNozzleGetsNoEfficiency) {
  // The exit pressure is unknown, so nothing fixes the ideal exit: its
  // velocity must not be borrowed from the real exit to invent one.
  machine(kNozzle);
  thermo_fixture::give(0, kP, 3e5f);
  thermo_fixture::give(0, kT, 500.0f);
  thermo_fixture::give(0, kVe, 10.0f);
  thermo_fixture::give(1, kVe, 400.0f);
  completeBoth(0);
  endFromBalance(0);
  completeBoth(0);
  settle();
  EXPECT_FALSE(processKnown(0, kEff));
  EXPECT_FALSE(stateKnown(1, kP));
}

TEST_F(Machines, PressureDirectionWarnings) {
  const struct {
    int type;
    double p1, p2;
    const char* text;
  } cases[] = {
      {kCompressor, 5e5, 1e5, "Warning, process no. 0 decreases pressure!"},
      {kDiffuser, 1e5, 1e5, "Warning, process no. 0 decreases pressure!"},
      {kTurbine, 1e5, 5e5, "Process no. 0 increases pressure!"},
      {kNozzle, 1e5, 2e5, "Process no. 0 increases pressure!"},
  };
  for (const auto& c : cases) {
    shownMessages().clear();
    machine(c.type);
    giveProcess(0, kEff, 1.0f);
    ends(c.p1, 400.0, 0.0, c.p2, 400.0, 0.0);
    efficiencyRelations(0);
    EXPECT_EQ(countShown(c.text), 1) << processTypeName(c.type);
  }
  // Compressing the right way: no warning, and eta 1 puts the exit on the ideal one.
  shownMessages().clear();
  fromInlet(kCompressor, 1.0f, 1e5f, 300.0f, 0.0f, 4e5f);
  thermo_fixture::give(1, kVe, 0.0f);
  completeBoth(0);
  settle();
  EXPECT_TRUE(shownMessages().empty());
  EXPECT_NEAR(stateValue(1, kT), idealExit(300.0, 1e5, 4e5), idealTolerance(450.0));
}

TEST_F(Machines, EfficiencyAboveOneIsReportedAndKept) {
  for (int type : {kCompressor, kTurbine}) {
    shownMessages().clear();
    resetErrorLog();
    machine(type);
    const bool up = type == kCompressor;
    const double p2 = up ? 5e5 : 0.2e5;
    const double ts = idealExit(400.0, 1e5, p2);
    // An exit better than the ideal one.
    const double t2 = up ? 400.0 + 0.8 * (ts - 400.0) : 400.0 + 1.2 * (ts - 400.0);
    ends(1e5, 400.0, 0.0, p2, t2, 0.0);
    efficiencyRelations(0);
    EXPECT_GT(processValue(0, kEff), 1.0);
    EXPECT_EQ(countShown(up ? "! Process No. 0 efficiency > 1.0" : "! Process no. 0 efficiency > 1.0"), 1);
    EXPECT_EQ(gErrorLog.codes[0], 13);
  }
}

TEST_F(Machines, TinyEfficiencyDerivesNoIdealEnthalpy) {
  machine(kTurbine);
  giveProcess(0, kEff, 1e-31f);
  ends(5e5, 900.0, 0.0, 1e5, 800.0, 0.0);
  efficiencyRelations(0);
  // Only the entropy and pressure transfers fix the ideal exit; never H(i) + dH/eta.
  EXPECT_NEAR(stateValue(kScratch, kT), idealExit(900.0, 5e5, 1e5), idealTolerance(600.0));
}

// ---------------------------------------------------------------------------
// Mixer balance
// ---------------------------------------------------------------------------
class MixerBalance : public DiagramTest {
 protected:
  // Streams at 300 K and 500 K (1 and 3 kg-mole/s, at rest) into state 2.
  void mixer(std::initializer_list<Given> exit) {
    airState(0, {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}}, 0);
    airState(1, {{kP, 1e5f}, {kT, 500.0f}, {kVe, 0.0f}}, 0);
    airState(2, exit);
    process(0, kMixer, 0, 2);
    process(1, kMixer, 1, 2);
    giveProcess(0, kMO, 1.0f);
    giveProcess(1, kMO, 3.0f);
    completeState(0);
    completeState(1);
  }
  static constexpr double kMixedT = (1.0 * 300.0 + 3.0 * 500.0) / 4.0;
};

TEST_F(MixerBalance, ExitEnergyFromTheStreams) {
  for (int16_t flow : {kSSSF, kUSUF}) {
    SCOPED_TRACE(flow == kSSSF ? "SSSF" : "USUF");
    gDoc.flowType = flow;
    mixer({{kP, 1e5f}, {kVe, 0.0f}});
    EXPECT_EQ(mixerEnergyBalance(0), 1);
    completeState(2);
    EXPECT_NEAR(stateValue(2, kT), kMixedT, 0.01);
  }
}

TEST_F(MixerBalance, UnknownBranchInletFromTheBalance) {
  mixer({{kP, 1e5f}, {kT, 450.0f}, {kVe, 0.0f}});
  resetState(1);
  airState(1, {{kP, 1e5f}, {kVe, 0.0f}}, 0);
  EXPECT_EQ(mixerEnergyBalance(1), 1);
  completeState(1);
  EXPECT_NEAR(stateValue(1, kT), (4.0 * 450.0 - 300.0) / 3.0, 0.01);
}

// Both impossible balances say so and change nothing the user gave.
TEST_F(MixerBalance, VelocityTooLargeChangesNothing) {
  mixer({{kP, 1e5f}, {kVe, 3000.0f}});
  EXPECT_EQ(mixerEnergyBalance(0), -1);
  EXPECT_EQ(countShown("! Velocity too large."), 1);
  EXPECT_EQ(gErrorLog.codes[0], 13);
  EXPECT_FALSE(stateKnown(2, kH));
  EXPECT_EQ(gDoc.states[2].varStatus[kVe], kUser);
  EXPECT_FLOAT_EQ(stateValue(2, kVe), 3000.0f);
  EXPECT_FALSE(stateKnown(2, kT));  // the state was not completed from an impossible energy
}

TEST_F(MixerBalance, ThermalEnergyTooLargeChangesNothing) {
  mixer({{kP, 1e5f}, {kT, 600.0f}});  // hotter than any stream: no velocity can balance it
  EXPECT_EQ(mixerEnergyBalance(0), -1);
  EXPECT_EQ(countShown("! Thermal energy too large."), 1);
  EXPECT_EQ(gDoc.states[2].varStatus[kP], kUser);
  EXPECT_EQ(gDoc.states[2].varStatus[kT], kUser);
  EXPECT_FLOAT_EQ(stateValue(2, kT), 600.0f);
  EXPECT_FALSE(stateKnown(2, kVe));
}

TEST_F(MixerBalance, ExitVelocityFromTheBalance) {
  mixer({{kP, 1e5f}, {kT, 400.0f}});
  EXPECT_EQ(mixerEnergyBalance(0), 1);
  EXPECT_NEAR(stateValue(2, kVe), std::sqrt(2.0 * kCp * (kMixedT - 400.0)), 0.05);
}

TEST_F(MixerBalance, NoBalanceWithoutEveryFlowOrWithANonMixer) {
  mixer({{kP, 1e5f}, {kVe, 0.0f}});
  gDoc.processes[1].varStatus[kMO] = kUnknown;
  EXPECT_EQ(mixerEnergyBalance(0), 0);
  EXPECT_FALSE(stateKnown(2, kH));

  thermo_fixture::DiagnosticCapture out;
  mixer({{kP, 1e5f}, {kVe, 0.0f}});
  gDoc.processes[1].type = kIsobaric;
  EXPECT_EQ(mixerEnergyBalance(0), 0);
  EXPECT_NE(out.text().find("ERR 3211"), std::string::npos);
  EXPECT_EQ(mixerEnergyBalance(1), 0);  // not a Mixer itself
}

}  // namespace
