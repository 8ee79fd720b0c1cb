// Path-process relations of both analyses and the unsteady-flow balances,
// against the closed forms of constant-cp air.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "calc/relations_fixture.h"

using namespace relations_fixture;

namespace {

using PathRelations = DiagramTest;

// ---------------------------------------------------------------------------
// The property that stays equal along the path
// ---------------------------------------------------------------------------
struct EqualCase {
  int type;
  // kUnknownN makes path() leave the exponent ungiven. The value goes into the kEff slot, which
  // holds the polytropic exponent here and the efficiency for machines.
  float n;
  int var;
};

TEST_F(PathRelations, EqualPropertyIsCopiedEitherWay) {
  // With P v^n constant, n = 0 leaves P constant, n = 1 leaves P v and so T constant, and a huge n
  // leaves v constant. The entries 1.000005 and 0.000005 check that an exponent very close to a
  // limit is handled as the limit itself.
  const EqualCase cases[] = {
      {kIsobaric, kUnknownN, kP},   {kIsothermal, kUnknownN, kT}, {kIsochoric, kUnknownN, kSV},
      {kIsentropic, kUnknownN, kS}, {kPolytropic, 0.0f, kP},      {kPolytropic, 1.0f, kT},
      {kPolytropic, 2e30f, kSV},    {kPolytropic, 1.000005f, kT}, {kPolytropic, 0.000005f, kP},
  };
  for (const EqualCase& c : cases) {
    // Either end can be the known one, so the copy is tested from inlet to exit and from exit to
    // inlet.
    for (int from = 0; from < 2; ++from) {
      SCOPED_TRACE(testing::Message() << "type " << c.type << " n " << c.n << " from state " << from);
      path(c.type, c.n);
      // The number only has to survive a copy. 123.5 is exact in a float and need not be a
      // realistic pressure, volume or entropy.
      thermo_fixture::give(from, c.var, 123.5f);
      EXPECT_EQ(pathEqualities(0), 1);
      EXPECT_TRUE(stateKnown(1 - from, c.var));
      EXPECT_FLOAT_EQ(stateValue(1 - from, c.var), 123.5f);
      EXPECT_EQ(gDoc.states[1 - from].varStatus[c.var], kCalculated);
      EXPECT_EQ(pathEqualities(0), 0);  // both known now: nothing more
    }
  }
}

TEST_F(PathRelations, PathKindFollowsTheLimitingExponents) {
  const struct {
    int type;
    float n;
    // None is a polytropic process whose exponent is not known yet, while NotPath is a type
    // without path relations. The mixer entry carries n = 1.3 to show that a value in the exponent
    // slot does not turn another type into a path.
    PathKind kind;
  } cases[] = {
      {kIsobaric, kUnknownN, PathKind::Isobaric},   {kPolytropic, kUnknownN, PathKind::None},
      {kPolytropic, 9e-6f, PathKind::Isobaric},     {kPolytropic, 1.000009f, PathKind::Isothermal},
      {kPolytropic, -2e30f, PathKind::Isochoric},   {kPolytropic, 1.3f, PathKind::Polytropic},
      {kCompressor, kUnknownN, PathKind::NotPath},  {kMixer, 1.3f, PathKind::NotPath},
  };
  for (const auto& c : cases) {
    path(c.type, c.n);
    EXPECT_EQ(pathKind(0), c.kind) << "type " << c.type << " n " << c.n;
  }
}

// ---------------------------------------------------------------------------
// Polytropic P-SV-T relations: P v^n constant
// ---------------------------------------------------------------------------
TEST_F(PathRelations, PolytropicEndStateFollowsPvN) {
  const struct {
    float n;
    // For n = 1.3 and a ratio of 5, T2 = 300 * 5^(0.3/1.3), about 434.9 K, and the volume falls
    // from 0.861 to about 0.250 m3/kg. For n = -0.5 and a ratio of 2, T2/T1 = 2^3 = 8 and v2/v1 =
    // 2^2 = 4, so pressure and volume rise together.
    double pressureRatio;  // P2/P1 of the reference end state
    int given;             // the one exit variable given
  } cases[] = {
      {1.3f, 5.0, kP}, {1.3f, 5.0, kT}, {1.3f, 5.0, kSV}, {0.7f, 3.0, kT},
      {0.7f, 0.5, kP}, {2.0f, 0.25, kSV}, {-0.5f, 2.0, kT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << " given " << c.given);
    const double n = c.n, p1 = 1e5, t1 = 300.0;
    const double p2 = p1 * c.pressureRatio;
    const double t2 = t1 * std::pow(c.pressureRatio, (n - 1.0) / n);
    const double sv2 = volume(t1, p1) * std::pow(c.pressureRatio, -1.0 / n);
    path(kPolytropic, c.n);
    thermo_fixture::give(0, kP, 1e5f);
    thermo_fixture::give(0, kT, 300.0f);
    completeState(0);
    const double expected[] = {p2, t2, sv2};
    // Same order as expected[], which lets one index serve both arrays. The nested conditional
    // below maps a variable code to that index, so the three places have to change together.
    const int vars[] = {kP, kT, kSV};
    thermo_fixture::give(1, c.given, static_cast<float>(expected[c.given == kP ? 0 : c.given == kT ? 1 : 2]));
    // The result is 1 although the two missing exit variables both become known, so it is not a
    // count of the variables written.
    EXPECT_EQ(pathEqualities(0), 1);
    for (int k = 0; k < 3; ++k) {
      ASSERT_TRUE(stateKnown(1, vars[k])) << "variable " << vars[k];
      EXPECT_NEAR(stateValue(1, vars[k]), expected[k], 2e-5 * expected[k]) << "variable " << vars[k];
    }
  }
}

TEST_F(PathRelations, PolytropicExponentFromEndStates) {
  path(kPolytropic);
  const double n = 1.25, t1 = 300.0, p1 = 1e5, p2 = 8e5;
  thermo_fixture::give(0, kP, 1e5f);
  thermo_fixture::give(0, kT, 300.0f);
  thermo_fixture::give(1, kP, 8e5f);
  // The exit temperature is built from n, so the rule has to invert it: ln(T2/T1)/ln(P2/P1) = (n -
  // 1)/n = 0.2, which gives n = 1/(1 - 0.2) = 1.25.
  thermo_fixture::give(1, kT, static_cast<float>(t1 * std::pow(p2 / p1, (n - 1.0) / n)));
  EXPECT_EQ(polytropicExponentRule(0), 1);
  EXPECT_NEAR(processValue(0, kEff), n, 1e-5);
  EXPECT_EQ(gDoc.processes[0].varStatus[kEff], kCalculated);
}

TEST_F(PathRelations, PolytropicEntropySearchLandsOnThePolytrope) {
  const double n = 1.3, p1 = 1e5, t1 = 300.0, ratio = 4.0;
  const double p2 = p1 * ratio, t2 = t1 * std::pow(ratio, (n - 1.0) / n);
  // The constant P v^n of the curve, taken at the inlet. It is the same at the exit, so it serves
  // for both search directions.
  const double c = p1 * std::pow(volume(t1, p1), n);
  for (int target = 0; target < 2; ++target) {
    SCOPED_TRACE(testing::Message() << "target state " << target);
    path(kPolytropic, 1.3f);
    const int other = 1 - target;
    // The second letter tells the ends apart: o is the end with known P and SV, t the one to be
    // found. Both lie on the same polytrope, so swapping them reverses the search without changing
    // the reference states.
    const double po = target == 1 ? p1 : p2, to = target == 1 ? t1 : t2;
    const double pt = target == 1 ? p2 : p1, tt = target == 1 ? t2 : t1;
    thermo_fixture::give(other, kP, static_cast<float>(po));
    thermo_fixture::give(other, kSV, static_cast<float>(volume(to, po)));
    const double s = entropy(tt, pt);
    // Entropy is the only property given at the target, so P, SV and T there have to come from the
    // polytrope together with the gas law. From 300 K at 1e5 Pa to about 413 K at 4e5 Pa, s drops
    // from about 3039 to 2971 J/kg/K.
    thermo_fixture::give(target, kS, static_cast<float>(s));
    EXPECT_EQ(pathEqualities(0), 1);
    ASSERT_TRUE(stateKnown(target, kSV) && stateKnown(target, kP) && stateKnown(target, kT));
    const double v = stateValue(target, kSV), p = stateValue(target, kP), t = stateValue(target, kT);
    EXPECT_NEAR(p * std::pow(v, n), c, 1e-5 * c);       // on the polytrope
    EXPECT_NEAR(p * v, kR * t, 1e-5 * p * v);            // an ideal-gas state
    // The entropy bound is about 3 J/kg/K, against an entropy change of about 68 between the ends.
    // It is looser than the two checks before it, so the result may miss the given entropy
    // slightly but must stay on the curve and obey the gas law.
    EXPECT_LT(std::fabs(entropy(t, p) - s), 0.001 * s);  // with the entropy given
  }
}

TEST_F(PathRelations, PolytropicEntropySearchWithInfiniteExponentCopiesVolume) {
  path(kPolytropic, 5e30f);
  thermo_fixture::give(0, kP, 1e5f);
  thermo_fixture::give(0, kSV, 0.9f);
  // The entropy at the exit would normally start the search. With an exponent this large the
  // volume is constant, so the exit volume has to equal the inlet's whatever entropy is given.
  thermo_fixture::give(1, kS, 3500.0f);
  EXPECT_EQ(pathEqualities(0), 1);
  EXPECT_FLOAT_EQ(stateValue(1, kSV), 0.9f);
}

TEST_F(PathRelations, CheckPolytropicValueComparesTheEqualVariable) {
  const struct {
    float n;
    int var;
    // Applied to 1000 in float, where neighbouring values are about 6e-5 apart. A difference of
    // 1e-8 rounds away and leaves equal numbers, while 1e-6 is about 16 steps and has to be
    // rejected. For n = 1.3 neither P, T nor SV is constant, so even a difference of one half is
    // accepted.
    double relativeDifference;
    int expected;
  } cases[] = {
      {0.0f, kP, 1e-8, 1},  {0.0f, kP, 1e-6, 0},  {1.0f, kT, 1e-8, 1}, {1.0f, kT, 1e-5, 0},
      {3e30f, kSV, 1e-5, 0}, {1.3f, kP, 0.5, 1},
  };
  for (const auto& c : cases) {
    path(kPolytropic, c.n);
    thermo_fixture::give(0, c.var, static_cast<float>(1000.0 * (1.0 + c.relativeDifference)));
    thermo_fixture::give(1, c.var, 1000.0f);
    EXPECT_EQ(checkPolytropicValue(0), c.expected) << "n " << c.n << " difference " << c.relativeDifference;
  }
  path(kPolytropic);
  EXPECT_EQ(checkPolytropicValue(0), 1);  // n unknown
}

// ---------------------------------------------------------------------------
// Heat of the path
// ---------------------------------------------------------------------------
TEST_F(PathRelations, HeatRelationsAgainstClosedForms) {
  const double q = 50000.0, t = 400.0, p = 5e5;
  // Heat over R T, the logarithm of the isothermal volume ratio: 50000 / (286.998 * 400) is about
  // 0.436. The exit pressure is then 5e5 / e^0.436, about 323 kPa, and a volume of 0.25 grows to
  // about 0.386 m3/kg.
  const double x = q / (kR * t);
  struct HeatCase {
    const char* name;
    int type;
    float n;
    std::function<void()> given;
    int var, state;
    // The tolerance is absolute and in the unit of the variable sought, so it differs between
    // pressures, volumes and temperatures.
    double expected, tolerance;
  };
  // The polytropic entries use Q = (cp - g R)(T(e) - T(i)) with g = n/(n - 1), which is the
  // enthalpy change less the integral of v dP. For n = 0.5, g is -1, the factor is 1316.6 J/kg/K
  // and the exit is at about 338 K. For n = 2, g is 2, the factor is 455.6 and the inlet is at
  // about 390.3 K.
  const HeatCase cases[] = {
      {"isobaric exit", kIsobaric, kUnknownN, [] { thermo_fixture::give(0, kT, 300.0f); }, kT, 1,
       300.0 + q / kCp, 1e-3},
      {"isobaric inlet", kIsobaric, kUnknownN, [] { thermo_fixture::give(1, kT, 500.0f); }, kT, 0,
       500.0 - q / kCp, 1e-3},
      {"isochoric", kIsochoric, kUnknownN, [] { thermo_fixture::give(0, kU, 1000.0f); }, kU, 1, 1000.0 + q, 1e-2},
      {"isothermal pressure", kIsothermal, kUnknownN,
       [] { thermo_fixture::give(0, kT, 400.0f), thermo_fixture::give(0, kP, 5e5f); }, kP, 1, p / std::exp(x),
       1e-6 * p},
      {"isothermal volume", kIsothermal, kUnknownN,
       [] { thermo_fixture::give(0, kT, 400.0f), thermo_fixture::give(0, kSV, 0.25f); }, kSV, 1, 0.25 * std::exp(x),
       1e-6},
      {"isothermal temperature", kIsothermal, kUnknownN,
       [] { thermo_fixture::give(0, kP, 5e5f), thermo_fixture::give(1, kP, 2e5f); }, kT, 0,
       q / (kR * std::log(2.5)), 1e-3},
      {"polytropic n 0.5", kPolytropic, 0.5f, [] { thermo_fixture::give(0, kT, 300.0f); }, kT, 1,
       300.0 + q / (kCp - 0.5 * kR / (0.5 - 1.0)), 0.1},
      {"polytropic n 2 inlet", kPolytropic, 2.0f, [] { thermo_fixture::give(1, kT, 500.0f); }, kT, 0,
       500.0 - q / (kCp - 2.0 * kR), 1.0},
  };
  for (const HeatCase& c : cases) {
    SCOPED_TRACE(c.name);
    path(c.type, c.n);
    giveProcess(0, kQ, static_cast<float>(q));
    c.given();
    // Only a lower bound, because one call may determine more than the variable checked here, such
    // as a pressure after a temperature.
    EXPECT_GE(pathHeatRelations(0), 1);
    ASSERT_TRUE(stateKnown(c.state, c.var));
    EXPECT_NEAR(stateValue(c.state, c.var), c.expected, c.tolerance);
  }
}

TEST_F(PathRelations, PolytropicHeatGivesExitPressureFromTemperatures) {
  const double n = 0.5, q = 50000.0;
  path(kPolytropic, 0.5f);
  giveProcess(0, kQ, 50000.0f);
  thermo_fixture::give(0, kT, 300.0f);
  thermo_fixture::give(0, kP, 1e5f);
  EXPECT_EQ(pathHeatRelations(0), 2);  // T(e), then P(e)
  const double t2 = 300.0 + q / (kCp - n * kR / (n - 1.0));
  // The pressure exponent n/(n - 1) is -1 here, so heating from 300 K to about 338 K lowers the
  // pressure to about 88.8 kPa.
  EXPECT_NEAR(stateValue(1, kP), 1e5 * std::pow(t2 / 300.0, n / (n - 1.0)), 50.0);
}

// For air the damped iteration on the flow-work term runs away for
// 1 < n < about 1.39 (g R above cp); the bracketed search still finds the end
// temperature of Q = (cp - g R)(T(e) - T(i)), g = n/(n - 1), at either end.
TEST_F(PathRelations, PolytropicHeatFindsTheEndBelowTheIsentropicExponent) {
  for (float n : {1.2f, 1.3f, 1.38f}) {
    for (int unknownEnd : {1, 0}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " unknown end " << unknownEnd);
      const double g = n / (n - 1.0);
      // The factor cp - g R is negative in this range, so the air gives off heat while it warms.
      // For n = 1.2, g = 6 and q is about -69200 J/kg. For n = 1.38 the factor is only about -12.7
      // J/kg/K and q about -1270 J/kg, so a small error in the heat moves the temperature a lot.
      const double q = (kCp - g * kR) * (400.0 - 300.0);   // air from 300 K to 400 K
      path(kPolytropic, n);
      giveProcess(0, kQ, static_cast<float>(q));
      thermo_fixture::give(1 - unknownEnd, kT, unknownEnd == 1 ? 300.0f : 400.0f);
      thermo_fixture::give(0, kP, 1e5f);
      EXPECT_GE(pathHeatRelations(0), 1);
      ASSERT_TRUE(stateKnown(unknownEnd, kT));
      EXPECT_NEAR(stateValue(unknownEnd, kT), unknownEnd == 1 ? 400.0 : 300.0, 0.01);
      if (unknownEnd == 1) {
        const double p2 = 1e5 * std::pow(400.0 / 300.0, g);
        // Since P varies as T^g, a relative error in T appears g times larger in P. For n = 1.2
        // the 0.01 K allowed on 400 K becomes 6 * 0.01 / 400, or 0.015 percent of the pressure.
        EXPECT_NEAR(stateValue(1, kP), p2, p2 * g * 0.01 / 400.0);  // the 0.01 K of T(e)
      }
    }
  }
}

// Like every other path given an impossible heat, the polytrope stops with
// the negative-temperature message and writes no end temperature.
TEST_F(PathRelations, PolytropicHeatWithoutAnEndAboveZeroAbandons) {
  for (bool exitGiven : {false, true}) {
    path(kPolytropic, 1.3f);
    // The messages of the first pass would otherwise add to the count of the second, which expects
    // exactly one.
    shownMessages().clear();
    // The heat changes sign with the given end because T(i) = T(e) - Q/(cp - g R) while T(e) =
    // T(i) + Q/(cp - g R). Both passes therefore ask for the same temperature below zero.
    giveProcess(0, kQ, exitGiven ? -100000.0f : 100000.0f);  // T = 300 K + Q / (cp - g R) = -166 K at the other end
    thermo_fixture::give(exitGiven ? 1 : 0, kT, 300.0f);
    EXPECT_THROW(pathHeatRelations(0), CalcAbort) << exitGiven;
    EXPECT_FALSE(stateKnown(exitGiven ? 0 : 1, kT));
    EXPECT_EQ(countShown("End state at neg. temperature!"), 1);
  }
}

// The same polytrope losing the heat instead reaches a positive exit
// temperature: with constant cp = 1029.6 and R = 286.998 J/kg/K,
// T(e) = 300 K + Q / (cp - g R) with g = n / (n - 1).
TEST_F(PathRelations, PolytropicHeatWithARootAboveZeroIsFound) {
  path(kPolytropic, 1.3f);
  giveProcess(0, kQ, -50000.0f);
  thermo_fixture::give(0, kT, 300.0f);
  EXPECT_GE(pathHeatRelations(0), 1);
  ASSERT_TRUE(stateKnown(1, kT));
  // The slope is about -214 J/kg/K, so removing 50000 J/kg raises the temperature by about 234 K,
  // to about 534 K.
  const double slope = 1029.6 - 1.3 / 0.3 * 286.998;
  EXPECT_NEAR(gDoc.states[1].var[kT], 300.0 - 50000.0 / slope, 0.5);
  EXPECT_TRUE(shownMessages().empty());
}

TEST_F(PathRelations, IsentropicHeatIsReportedOnlyWhenNotZero) {
  for (float q : {5.0f, 0.0f}) {
    thermo_fixture::DiagnosticCapture out;
    path(kIsentropic);
    giveProcess(0, kQ, q);
    thermo_fixture::give(0, kT, 300.0f);
    // No property is determined in either pass. Only the diagnostic differs, and comparing its
    // presence with q != 0 also fails the test if a zero heat is reported.
    EXPECT_EQ(pathHeatRelations(0), 0);
    EXPECT_EQ(out.text().find("ERR 3b") != std::string::npos, q != 0.0f) << "Q " << q;
  }
}

TEST_F(PathRelations, IsothermalHeatAtNegativeTemperatureAbandons) {
  path(kIsothermal);
  // T = Q/(R ln(P(i)/P(e))) = -50000 / (286.998 * ln 2.5), about -190 K. An isothermal expansion
  // has to take heat in, so these inputs contradict each other.
  giveProcess(0, kQ, -50000.0f);  // heat out while the pressure falls
  thermo_fixture::give(0, kP, 5e5f);
  thermo_fixture::give(1, kP, 2e5f);
  EXPECT_THROW(pathHeatRelations(0), CalcAbort);
  EXPECT_EQ(countShown("End state at neg. temperature!"), 1);
}

// ---------------------------------------------------------------------------
// Unsteady-flow balances
// ---------------------------------------------------------------------------
// One consistent first-law set: Q = W + TW + dU + dKE.
struct FirstLaw {
  double ui = 200000.0, ue = 150000.0, vi = 20.0, ve = 50.0, w = 1000.0, tw = -500.0;
  // With the defaults, q = 1000 - 500 - 50000 + 0.5 * (2500 - 400) = -49500 + 1050 = -48450 J/kg.
  // Computing it here keeps the set balanced when a default is changed.
  double q() const { return w + tw + (ue - ui) + 0.5 * (ve * ve - vi * vi); }
};

TEST_F(PathRelations, UnsteadyFirstLawFindsTheOneUnknown) {
  const FirstLaw f;
  struct BalanceCase {
    const char* name;
    // The relation that should solve for the missing term. Heat, work and state unknowns are
    // handled by different functions, so the table names the one to call.
    int (*rule)(int);
    // Selects where the unknown lives: in a state, or in process 0, for which the state index is
    // -1 and must not be used.
    bool stateVar;
    int state, var;
    double expected;
  };
  const BalanceCase cases[] = {
      {"Q", usufHeatBalance, false, -1, kQ, f.q()},  {"W", usufWorkBalance, false, -1, kW, f.w},
      {"TW", usufWorkBalance, false, -1, kTW, f.tw}, {"U(i)", usufStateBalance, true, 0, kU, f.ui},
      {"Ve(i)", usufStateBalance, true, 0, kVe, f.vi}, {"Ve(e)", usufStateBalance, true, 1, kVe, f.ve},
      {"U(e)", usufStateBalance, true, 1, kU, f.ue},
  };
  for (const BalanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    gDoc.flowType = kUSUF;
    path(kIrreversible);
    thermo_fixture::give(0, kU, static_cast<float>(f.ui));
    thermo_fixture::give(1, kU, static_cast<float>(f.ue));
    thermo_fixture::give(0, kVe, static_cast<float>(f.vi));
    thermo_fixture::give(1, kVe, static_cast<float>(f.ve));
    giveProcess(0, kW, static_cast<float>(f.w));
    giveProcess(0, kTW, static_cast<float>(f.tw));
    giveProcess(0, kQ, static_cast<float>(f.q()));
    // The full set is given first and then one term is removed. Clearing the value as well as the
    // status ensures that a match below was computed and not left over.
    if (c.stateVar) {
      gDoc.states[c.state].varStatus[c.var] = kUnknown;
      gDoc.states[c.state].var[c.var] = 0.0f;
    } else {
      gDoc.processes[0].varStatus[c.var] = kUnknown;
      gDoc.processes[0].var[c.var] = 0.0f;
    }
    EXPECT_EQ(c.rule(0), 1);
    const double got = c.stateVar ? stateValue(c.state, c.var) : processValue(0, c.var);
    // Floats near the energies of 150000 and 200000 J/kg are 1/64 apart, so the bound is only
    // about three rounding steps.
    EXPECT_NEAR(got, c.expected, 0.05);
  }
}

TEST_F(PathRelations, UnsteadyStateBalanceIsNotForMixers) {
  gDoc.flowType = kUSUF;
  path(kMixer);
  // Everything except U(e) is known, and with equal velocities and no heat or work the first law
  // would give U(e) = 1000 J/kg. The process type is thus the only reason for the rule to do
  // nothing.
  thermo_fixture::give(0, kU, 1000.0f);
  thermo_fixture::give(0, kVe, 10.0f);
  thermo_fixture::give(1, kVe, 10.0f);
  giveProcess(0, kW, 0.0f);
  giveProcess(0, kTW, 0.0f);
  giveProcess(0, kQ, 0.0f);
  EXPECT_EQ(usufStateBalance(0), 0);
  EXPECT_FALSE(stateKnown(1, kU));
}

TEST_F(PathRelations, UnsteadyPathWorkByKind) {
  const double sv1 = 0.5;
  struct WorkCase {
    const char* name;
    int type;
    float n;
    std::function<void()> given;
    double expected;
  };
  // The expected values are the integral of P dv: R T ln(v2/v1) at constant T, R (T2 - T1)/(1 - n)
  // on a polytrope, about 95700 J/kg here, and R (T2 - T1) at constant P. The isentropic work is
  // the drop in U, and the isochoric work is zero without any state value.
  const WorkCase cases[] = {
      {"isothermal", kIsothermal, kUnknownN,
       [] { thermo_fixture::give(0, kT, 400.0f), thermo_fixture::give(0, kSV, 0.5f), thermo_fixture::give(1, kSV, 1.0f); },
       kR * 400.0 * std::log(1.0 / sv1)},
      {"polytropic", kPolytropic, 1.3f,
       [] { thermo_fixture::give(0, kT, 400.0f), thermo_fixture::give(1, kT, 300.0f); }, kR * -100.0 / (1.0 - 1.3)},
      {"isobaric", kIsobaric, kUnknownN,
       [] { thermo_fixture::give(0, kT, 300.0f), thermo_fixture::give(1, kT, 400.0f); }, kR * 100.0},
      {"isentropic", kIsentropic, kUnknownN,
       [] { thermo_fixture::give(0, kU, 5000.0f), thermo_fixture::give(1, kU, 8000.0f); }, -3000.0},
      {"isochoric", kIsochoric, kUnknownN, [] {}, 0.0},
  };
  for (const WorkCase& c : cases) {
    SCOPED_TRACE(c.name);
    gDoc.flowType = kUSUF;
    path(c.type, c.n);
    c.given();
    EXPECT_EQ(usufPathWork(0), 1);
    ASSERT_TRUE(processKnown(0, kW));
    // The fixed part of the tolerance is needed for the isochoric case, whose expected work of
    // zero would otherwise allow no difference at all.
    EXPECT_NEAR(processValue(0, kW), c.expected, 1e-3 * std::fabs(c.expected) + 1e-3);
  }
}

TEST_F(PathRelations, UnsteadyMotiveWorkFollowsVelocitiesEvenWithWorkKnown) {
  gDoc.flowType = kUSUF;
  path(kIsochoric);
  // With the work already known, the single result counted below has to be the motive work.
  // Speeding up from 10 to 30 m/s costs 400 J/kg, hence TW = -400.
  giveProcess(0, kW, 0.0f, kPreset);
  thermo_fixture::give(0, kVe, 10.0f);
  thermo_fixture::give(1, kVe, 30.0f);
  EXPECT_EQ(usufPathWork(0), 1);
  EXPECT_NEAR(processValue(0, kTW), -0.5 * (900.0 - 100.0), 1e-3);
}

TEST_F(PathRelations, UnsteadyEndStatesFromWork) {
  gDoc.flowType = kUSUF;
  path(kIsothermal);
  giveProcess(0, kW, 30000.0f);
  thermo_fixture::give(0, kT, 400.0f);
  thermo_fixture::give(0, kSV, 0.5f);
  EXPECT_EQ(usufPathFromWork(0), 1);
  // The isothermal work R T ln(v2/v1) is solved for the volume: 30000 / 114799 is about 0.261, so
  // 0.5 grows to about 0.649 m3/kg.
  EXPECT_NEAR(stateValue(1, kSV), 0.5 * std::exp(30000.0 / (kR * 400.0)), 1e-6);

  path(kPolytropic, 1.4f);
  giveProcess(0, kW, 20000.0f);
  thermo_fixture::give(0, kT, 500.0f);
  EXPECT_EQ(usufPathFromWork(0), 1);
  // Work done by the gas cools it, because 1 - n is negative: 20000 * (-0.4) / 286.998 is about
  // -27.9 K, which leaves about 472.1 K.
  EXPECT_NEAR(stateValue(1, kT), 500.0 + 20000.0 * (1.0 - 1.4) / kR, 1e-3);

  path(kIsentropic);
  // Motive work alone fixes the exit velocity, without W or a temperature. The inlet holds 1250
  // J/kg of kinetic energy, 400 of it is given up, and the remaining 850 corresponds to about 41.2
  // m/s.
  giveProcess(0, kTW, 400.0f);
  thermo_fixture::give(0, kVe, 50.0f);
  EXPECT_EQ(usufPathFromWork(0), 1);
  EXPECT_NEAR(stateValue(1, kVe), std::sqrt(2500.0 - 800.0), 1e-4);
}

TEST_F(PathRelations, IsochoricUnsteadyWorkMustBeZero) {
  gDoc.flowType = kUSUF;
  for (int16_t status : {kUser, kPreset}) {
    thermo_fixture::DiagnosticCapture out;
    path(kIsochoric);
    // Value and status change together: a user's 5 J/kg contradicts a constant volume and is
    // reported, while a preset zero agrees with it and stays silent. Neither one yields an exit
    // temperature.
    giveProcess(0, kW, status == kUser ? 5.0f : 0.0f, status);
    thermo_fixture::give(0, kT, 300.0f);
    EXPECT_EQ(usufPathFromWork(0), 0);
    EXPECT_EQ(out.text().find("ERR 3a") != std::string::npos, status == kUser);
    EXPECT_FALSE(stateKnown(1, kT));
  }
}

// ---------------------------------------------------------------------------
// Relations that cannot be evaluated determine nothing
// ---------------------------------------------------------------------------
TEST_F(PathRelations, UnevaluableRelationsDetermineNothing) {
  struct GuardCase {
    const char* name;
    int type;
    float n;
    int16_t flowType;
    std::function<void()> given;
    int (*rule)(int);
  };
  const GuardCase cases[] = {
      {"exponent with equal pressures", kPolytropic, kUnknownN, kSSSF,
       [] {
         // Equal pressures make ln(P2/P1) zero while the temperatures differ, so the exponent
         // formula would divide by zero.
         thermo_fixture::give(0, kP, 1e5f), thermo_fixture::give(1, kP, 1e5f);
         thermo_fixture::give(0, kT, 300.0f), thermo_fixture::give(1, kT, 400.0f);
       },
       polytropicExponentRule},
      {"isothermal heat with equal pressures", kIsothermal, kUnknownN, kSSSF,
       [] {
         giveProcess(0, kQ, 1000.0f);
         // Here T = Q/(R ln(P(i)/P(e))) has a zero divisor. The next case reaches the same formula
         // with a pressure of zero, whose logarithm is not finite.
         thermo_fixture::give(0, kP, 1e5f), thermo_fixture::give(1, kP, 1e5f);
       },
       pathHeatRelations},
      {"isothermal heat with a zero pressure", kIsothermal, kUnknownN, kSSSF,
       [] {
         giveProcess(0, kQ, 1000.0f);
         thermo_fixture::give(0, kP, 0.0f), thermo_fixture::give(1, kP, 1e5f);
       },
       pathHeatRelations},
      {"isothermal heat with an exponential beyond range", kIsothermal, kUnknownN, kSSSF,
       [] {
         // Q/(R T) is about 1.2e25, far beyond what an exponential can take in float or double, so
         // no exit pressure can be formed.
         giveProcess(0, kQ, 1e30f);
         thermo_fixture::give(0, kT, 300.0f), thermo_fixture::give(0, kP, 1e5f);
       },
       pathHeatRelations},
      {"unsteady velocity with negative kinetic energy", kIrreversible, kUnknownN, kUSUF,
       [] {
         // With equal internal energies and no heat, the work must come from the inlet's 50 J/kg
         // of kinetic energy. Taking out 5000 would leave -4950, which has no real velocity.
         giveProcess(0, kQ, 0.0f), giveProcess(0, kW, 5000.0f), giveProcess(0, kTW, 0.0f);
         thermo_fixture::give(0, kU, 1000.0f), thermo_fixture::give(1, kU, 1000.0f);
         thermo_fixture::give(0, kVe, 10.0f);
       },
       usufStateBalance},
      {"motive work beyond the inlet kinetic energy", kIsobaric, kUnknownN, kUSUF,
       [] { giveProcess(0, kTW, 5000.0f), thermo_fixture::give(0, kVe, 10.0f); }, usufPathFromWork},
      {"polytropic relation with a zero temperature", kPolytropic, 1.3f, kSSSF,
       [] {
         // The temperature ratio between the ends would have zero in it, so neither the inlet
         // pressure nor the volume can follow from the exit values.
         thermo_fixture::give(0, kT, 0.0f), thermo_fixture::give(1, kT, 400.0f);
         thermo_fixture::give(1, kP, 1e5f);
       },
       pathEqualities},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.name);
    gDoc.flowType = c.flowType;
    path(c.type, c.n);
    c.given();
    EXPECT_EQ(c.rule(0), 0);
    // Returning 0 is not enough: the refused calculation must also leave nothing that makes
    // checkFloatingPoint throw.
    EXPECT_NO_THROW(checkFloatingPoint());
    // Both states are scanned in full, whatever the status of a variable, so an infinity or NaN
    // stored without being marked known is found too.
    for (int s = 0; s < 2; ++s)
      for (int v = 0; v < kStateVars; ++v) EXPECT_TRUE(std::isfinite(gDoc.states[s].var[v]));
  }
}

}  // namespace
