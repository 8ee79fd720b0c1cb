// Chemical equilibrium: the gas data against the JANAF tables, flame
// temperatures and compositions against published equilibrium results, the
// complete-combustion and lean limits against closed forms, element
// conservation, and the refusals.
//
// References: M. W. Chase, NIST-JANAF Thermochemical Tables, 4th ed. (1998),
// for the gas data at 298.15 K; the adiabatic flame temperatures and lesson
// 4's equilibrium products are those of an independent Gibbs minimisation on
// the GRI-Mech 3.0 data (methane-air 2224 K is 2226 K in S. R. Turns, An
// Introduction to Combustion, table of adiabatic flame temperatures).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "calc/calc_equilibrium.h"

namespace {

constexpr double kRu = 8314.339637756348;   // J/kg-mole/K, the program's constant
constexpr double kTableT = 298.15;

int gas(const char* name) {
  const int i = findNasaGas(name);
  EXPECT_GE(i, 0) << name;
  return i;
}

// cp/R, h/RT and s/R of one range of the raw coefficients
double cpR(const double* a, double t) { return a[0] + a[1] * t + a[2] * t * t + a[3] * t * t * t + a[4] * t * t * t * t; }
double hRT(const double* a, double t) {
  return a[0] + a[1] * t / 2 + a[2] * t * t / 3 + a[3] * t * t * t / 4 + a[4] * t * t * t * t / 5 + a[5] / t;
}
double sR(const double* a, double t) {
  return a[0] * std::log(t) + a[1] * t + a[2] * t * t / 2 + a[3] * t * t * t / 3 + a[4] * t * t * t * t / 4 + a[6];
}

TEST(EquilibriumGases, EachGasMatchesTheJanafTablesAt298KAndItsTwoRangesMeet) {
  struct Janaf {
    const char* name;
    double cp;      // J/mol/K at 298.15 K
    double hf;      // kJ/mol, enthalpy of formation
    double s;       // J/mol/K at 298.15 K, 1 bar
    double hfTolerance;
  };
  // GRI-Mech 3.0 takes OH's enthalpy of formation from an evaluation older
  // than JANAF's 4th edition (39.35 against 38.99 kJ/mol) and NO2's from one
  // older still (34.19 against 33.10), and methane's from a newer one (-74.60,
  // as Gurvich, against -74.87): those three carry wider bounds.
  const Janaf table[] = {
      {"OH", 29.886, 38.987, 183.740, 0.5},  {"H", 20.786, 217.999, 114.716, 0.05},
      {"O", 21.911, 249.173, 161.059, 0.05}, {"NO", 29.845, 91.271, 210.758, 0.05},
      {"N", 20.786, 472.683, 153.301, 0.05}, {"NO2", 36.974, 33.095, 240.034, 1.2},
      {"H2O", 33.590, -241.826, 188.834, 0.05}, {"CO2", 37.129, -393.522, 213.795, 0.05},
      {"CO", 29.142, -110.527, 197.653, 0.05},  {"O2", 29.376, 0.0, 205.147, 0.05},
      {"N2", 29.124, 0.0, 191.609, 0.05},       {"H2", 28.836, 0.0, 130.680, 0.05},
      {"CH4", 35.695, -74.873, 186.251, 0.3},  {"Ar", 20.786, 0.0, 154.846, 0.05},
  };
  for (const Janaf& j : table) {
    SCOPED_TRACE(j.name);
    const int i = gas(j.name);
    if (i < 0) continue;
    const NasaSpecies& g = nasaGas(i);
    EXPECT_NEAR(cpR(g.low, kTableT) * kRu / 1000.0, j.cp, 0.01 * j.cp);
    EXPECT_NEAR(hRT(g.low, kTableT) * kRu * kTableT / 1e6, j.hf, j.hfTolerance);
    EXPECT_NEAR(sR(g.low, kTableT) * kRu / 1000.0, j.s, 0.25);
    // a mistyped coefficient shows where the ranges meet
    const double t = g.tMid;
    EXPECT_NEAR(cpR(g.high, t), cpR(g.low, t), 1e-5 * cpR(g.low, t));
    EXPECT_NEAR(hRT(g.high, t), hRT(g.low, t), 1e-5 * (std::fabs(hRT(g.low, t)) + cpR(g.low, t)));
    EXPECT_NEAR(sR(g.high, t), sR(g.low, t), 1e-5 * sR(g.low, t));
    // the public properties are the table's
    EXPECT_NEAR(nasaEnthalpy(i, 2000.0), hRT(g.high, 2000.0) * kRu * 2000.0, 1e-6 * kRu * 2000.0);
    EXPECT_NEAR(nasaEntropy(i, 500.0), sR(g.low, 500.0) * kRu, 1e-9 * kRu);
  }
}

TEST(EquilibriumGases, AirIsAMixtureOfTheTablesGases) {
  const int air = findNasaMixture("AiR");
  ASSERT_GE(air, 0);
  const NasaMixture& m = nasaMixture(air);
  double sum = 0.0;
  for (int k = 0; k < m.parts; ++k) sum += m.fraction[k];
  EXPECT_NEAR(sum, 1.0, 1e-4);
  EXPECT_STREQ(nasaGas(m.gas[0]).name, "N2");
  EXPECT_EQ(findNasaGas("XYZ"), -1);
  EXPECT_EQ(findNasaMixture("N2"), -1);
}

// ---------------------------------------------------------------------------
// Mixtures and what the tests count themselves
// ---------------------------------------------------------------------------
struct Amounts {
  double moles[kEquilibriumMaxGases] = {};
};

Amounts amounts(std::initializer_list<std::pair<const char*, double>> parts) {
  Amounts a;
  for (const auto& [name, n] : parts) a.moles[gas(name)] += n;
  return a;
}

double enthalpyAt(const Amounts& a, double t) {
  double h = 0.0;
  for (int j = 0; j < nasaGasCount(); ++j)
    if (a.moles[j] > 0.0) h += a.moles[j] * nasaEnthalpy(j, t);
  return h;
}

// Atoms of C, H, O, N, Ar counted from the names by the test itself.
std::map<std::string, double> atoms(const double* moles) {
  const std::map<std::string, std::map<std::string, int>> formula = {
      {"H2O", {{"H", 2}, {"O", 1}}}, {"CO2", {{"C", 1}, {"O", 2}}}, {"CH4", {{"C", 1}, {"H", 4}}},
      {"O2", {{"O", 2}}},            {"N2", {{"N", 2}}},            {"CO", {{"C", 1}, {"O", 1}}},
      {"H2", {{"H", 2}}},            {"C2H6", {{"C", 2}, {"H", 6}}}, {"C3H8", {{"C", 3}, {"H", 8}}},
      {"Ar", {{"Ar", 1}}},           {"OH", {{"O", 1}, {"H", 1}}},  {"H", {{"H", 1}}},
      {"O", {{"O", 1}}},             {"NO", {{"N", 1}, {"O", 1}}},  {"N", {{"N", 1}}},
      {"NO2", {{"N", 1}, {"O", 2}}},
  };
  std::map<std::string, double> count;
  for (int j = 0; j < nasaGasCount(); ++j) {
    const auto f = formula.find(nasaGas(j).name);
    EXPECT_NE(f, formula.end()) << nasaGas(j).name;
    if (f == formula.end()) continue;
    for (const auto& [element, n] : f->second) count[element] += n * moles[j];
  }
  return count;
}

void expectElementsConserved(const Amounts& in, const EquilibriumResult& r) {
  const auto a = atoms(in.moles), b = atoms(r.moles);
  double largest = 0.0;
  for (const auto& [element, n] : a) largest = std::fmax(largest, n);
  for (const auto& [element, n] : a) EXPECT_NEAR(b.at(element), n, 1e-9 * largest) << element;
  for (const auto& [element, n] : b) {
    if (!a.count(element)) {
      EXPECT_EQ(n, 0.0) << element;
    }
  }
  EXPECT_LE(r.elementError, 1e-9);
}

double fraction(const EquilibriumResult& r, const char* name) { return r.moles[gas(name)] / r.totalMoles; }

// The frozen flame: the given products at the inlet's enthalpy, by bisection.
double frozenFlame(const Amounts& products, double h) {
  double lo = 300.0, hi = 4000.0;
  for (int i = 0; i < 100; ++i) {
    const double mid = 0.5 * (lo + hi);
    (enthalpyAt(products, mid) > h ? hi : lo) = mid;
  }
  return 0.5 * (lo + hi);
}

// ---------------------------------------------------------------------------
// Flames at given enthalpy and pressure
// ---------------------------------------------------------------------------
TEST(Equilibrium, Lesson4MethaneWithStoichiometricAirGivesThePublishedFlameAndProducts) {
  const Amounts in = amounts({{"CH4", 1.0}, {"O2", 2.0}, {"N2", 7.52}});
  const EquilibriumResult r = equilibriumAtHP(in.moles, nullptr, enthalpyAt(in, 298.0), 1e5);
  ASSERT_EQ(r.outcome, EquilibriumOutcome::Converged) << equilibriumOutcomeText(r.outcome);
  EXPECT_NEAR(r.temperature, 2224.0, 3.0);
  const struct {
    const char* name;
    double x;
  } expected[] = {{"CO2", 0.0854}, {"H2O", 0.1835}, {"N2", 0.7086}, {"CO", 0.0090},
                  {"O2", 0.0046},  {"H2", 0.0036},  {"OH", 0.0029}, {"NO", 0.0019}};
  for (const auto& e : expected) EXPECT_NEAR(fraction(r, e.name), e.x, 0.05 * e.x) << e.name;
  EXPECT_NEAR(fraction(r, "H"), 0.0004, 0.0002);
  expectElementsConserved(in, r);
  // the frozen flame of the same data lies about 100 K above
  const double frozen = frozenFlame(amounts({{"CO2", 1.0}, {"H2O", 2.0}, {"N2", 7.52}}), enthalpyAt(in, 298.0));
  EXPECT_NEAR(frozen, 2325.5, 1.0);
}

TEST(Equilibrium, PublishedFlameTemperaturesOfOtherMixtures) {
  struct Case {
    const char* what;
    Amounts in;
    double flame;   // K
  };
  const Case cases[] = {
      {"methane, 50 % excess air", amounts({{"CH4", 1.0}, {"O2", 3.0}, {"N2", 11.28}}), 1781.0},
      {"hydrogen and air 2 : 1 : 3.76", amounts({{"H2", 2.0}, {"O2", 1.0}, {"N2", 3.76}}), 2379.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EquilibriumResult r = equilibriumAtHP(c.in.moles, nullptr, enthalpyAt(c.in, 298.0), 1e5);
    ASSERT_EQ(r.outcome, EquilibriumOutcome::Converged) << equilibriumOutcomeText(r.outcome);
    EXPECT_NEAR(r.temperature, c.flame, 3.0);
    expectElementsConserved(c.in, r);
  }
}

TEST(Equilibrium, ALeanFlameHardlyDissociatesAndEqualsTheFrozenOne) {
  // methane with four times the air it needs: about 1000 K
  const Amounts in = amounts({{"CH4", 1.0}, {"O2", 8.0}, {"N2", 30.08}});
  const double h = enthalpyAt(in, 298.0);
  const EquilibriumResult r = equilibriumAtHP(in.moles, nullptr, h, 1e5);
  ASSERT_EQ(r.outcome, EquilibriumOutcome::Converged);
  const double frozen = frozenFlame(amounts({{"CO2", 1.0}, {"H2O", 2.0}, {"O2", 6.0}, {"N2", 30.08}}), h);
  EXPECT_NEAR(r.temperature, frozen, 10.0);
  EXPECT_LT(r.temperature, 1200.0);
  expectElementsConserved(in, r);
}

TEST(Equilibrium, AirWithPreheatedInletsAndOtherPressures) {
  // dissociation falls with pressure: the flame is hotter at 10 bar, cooler at 0.1 bar
  const Amounts in = amounts({{"CH4", 1.0}, {"O2", 2.0}, {"N2", 7.52}});
  const double h = enthalpyAt(in, 298.0);
  const EquilibriumResult low = equilibriumAtHP(in.moles, nullptr, h, 1e4);
  const EquilibriumResult mid = equilibriumAtHP(in.moles, nullptr, h, 1e5);
  const EquilibriumResult high = equilibriumAtHP(in.moles, nullptr, h, 1e6);
  ASSERT_EQ(low.outcome, EquilibriumOutcome::Converged);
  ASSERT_EQ(high.outcome, EquilibriumOutcome::Converged);
  EXPECT_LT(low.temperature, mid.temperature - 20.0);
  EXPECT_GT(high.temperature, mid.temperature + 20.0);
  expectElementsConserved(in, low);
  expectElementsConserved(in, high);
  // a rich flame: CO and H2 in place of O2
  const Amounts rich = amounts({{"CH4", 1.0}, {"O2", 1.5}, {"N2", 5.64}});
  const EquilibriumResult r = equilibriumAtHP(rich.moles, nullptr, enthalpyAt(rich, 298.0), 1e5);
  ASSERT_EQ(r.outcome, EquilibriumOutcome::Converged);
  EXPECT_GT(fraction(r, "CO"), 0.05);
  EXPECT_GT(fraction(r, "H2"), 0.05);
  EXPECT_LT(fraction(r, "O2"), 1e-4);
  expectElementsConserved(rich, r);
}

TEST(Equilibrium, FuelsBurntInPureOxygenReachThePublishedFlames) {
  // Turns, An Introduction to Combustion, adiabatic flame temperatures at
  // 1 atm: hydrogen-oxygen 3079 K, methane-oxygen 3054 K (1 atm against 1 bar
  // and the tables' older data: about 10 K)
  struct Case {
    const char* what;
    Amounts in;
    double flame;
  };
  const Case cases[] = {
      {"hydrogen-oxygen", amounts({{"H2", 2.0}, {"O2", 1.0}}), 3079.0},
      {"methane-oxygen", amounts({{"CH4", 1.0}, {"O2", 2.0}}), 3054.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EquilibriumResult r = equilibriumAtHP(c.in.moles, nullptr, enthalpyAt(c.in, 298.15), 101325.0);
    ASSERT_EQ(r.outcome, EquilibriumOutcome::Converged) << equilibriumOutcomeText(r.outcome);
    EXPECT_NEAR(r.temperature, c.flame, 10.0);
    expectElementsConserved(c.in, r);
  }
}

TEST(Equilibrium, EveryMixtureFromLeanToRichAtEveryPressureConverges) {
  // methane with air from a fifth to three times the fuel it can burn, and
  // preheated air, from 1 kPa to 10 MPa
  for (double phi : {0.2, 0.5, 0.8, 1.0, 1.2, 1.5, 2.0, 3.0}) {
    for (double inletT : {298.0, 800.0}) {
      for (double p : {1e3, 1e5, 1e7}) {
        SCOPED_TRACE(std::to_string(phi) + " " + std::to_string(inletT) + " K " + std::to_string(p) + " Pa");
        const Amounts in = amounts({{"CH4", phi}, {"O2", 2.0}, {"N2", 7.52}});
        const EquilibriumResult r = equilibriumAtHP(in.moles, nullptr, enthalpyAt(in, inletT), p);
        ASSERT_EQ(r.outcome, EquilibriumOutcome::Converged) << equilibriumOutcomeText(r.outcome);
        double h = 0.0;
        for (int j = 0; j < nasaGasCount(); ++j) h += r.moles[j] * nasaEnthalpy(j, r.temperature);
        EXPECT_NEAR(h, enthalpyAt(in, inletT), 1e-6 * std::fabs(enthalpyAt(in, inletT)) + 1.0);
        expectElementsConserved(in, r);
        EXPECT_GT(r.temperature, inletT);
        EXPECT_LT(r.iterations, 400);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Given temperature and pressure
// ---------------------------------------------------------------------------
TEST(Equilibrium, AtRoomTemperatureTheProductsAreThoseOfCompleteCombustion) {
  const Amounts in = amounts({{"CH4", 1.0}, {"O2", 2.0}, {"N2", 7.52}});
  const EquilibriumResult r = equilibriumAtTP(in.moles, nullptr, 298.15, 1e5);
  ASSERT_EQ(r.outcome, EquilibriumOutcome::Converged);
  EXPECT_NEAR(r.totalMoles, 10.52, 1e-9);
  EXPECT_NEAR(fraction(r, "CO2"), 1.0 / 10.52, 1e-9);
  EXPECT_NEAR(fraction(r, "H2O"), 2.0 / 10.52, 1e-9);
  EXPECT_LT(fraction(r, "NO"), 1e-12);
  expectElementsConserved(in, r);
}

TEST(Equilibrium, WaterDissociatesAsItsEquilibriumConstantSays) {
  // H2O = H2 + 1/2 O2 with only those three gases allowed: at 3000 K and
  // 1 bar Kp = x_H2 x_O2^0.5 / x_H2O follows from the table's g of each gas.
  const Amounts in = amounts({{"H2O", 1.0}});
  bool allowed[kEquilibriumMaxGases] = {};
  for (const char* name : {"H2O", "H2", "O2"}) allowed[gas(name)] = true;
  const double t = 3000.0;
  const EquilibriumResult r = equilibriumAtTP(in.moles, allowed, t, 1e5);
  ASSERT_EQ(r.outcome, EquilibriumOutcome::Converged);
  auto g = [&](const char* name) { return nasaEnthalpy(gas(name), t) - t * nasaEntropy(gas(name), t); };
  const double kp = std::exp(-(g("H2") + 0.5 * g("O2") - g("H2O")) / (kRu * t));
  const double x = fraction(r, "H2"), y = fraction(r, "O2"), w = fraction(r, "H2O");
  EXPECT_NEAR(x * std::sqrt(y) / w, kp, 1e-8 * kp);
  EXPECT_NEAR(x, 2.0 * y, 1e-12);   // H2 and O2 formed 2 : 1
  EXPECT_EQ(fraction(r, "OH"), 0.0); // not allowed
  expectElementsConserved(in, r);
}

TEST(Equilibrium, AirBetweenRoomTemperatureAndTheLimitOfTheData) {
  // 79 % N2, 21 % O2 from 300 K to 5000 K: always converged, elements kept,
  // NO peaking where a hot flame lies
  const Amounts in = amounts({{"N2", 0.79}, {"O2", 0.21}});
  double noAt2000 = 0.0;
  for (double t = 300.0; t <= 5000.0; t += 100.0) {
    SCOPED_TRACE(t);
    const EquilibriumResult r = equilibriumAtTP(in.moles, nullptr, t, 1e5);
    ASSERT_EQ(r.outcome, EquilibriumOutcome::Converged);
    expectElementsConserved(in, r);
    if (t == 2000.0) noAt2000 = fraction(r, "NO");
  }
  EXPECT_NEAR(noAt2000, 0.0080, 0.0010);   // about 0.8 % NO in air at 2000 K
}

// ---------------------------------------------------------------------------
// Refusals
// ---------------------------------------------------------------------------
TEST(Equilibrium, CompleteCombustionProductsBalanceTheElementsOrAreRefused) {
  struct Case {
    const char* what;
    Amounts in;
    std::map<std::string, double> products;   // empty: refused
  };
  const Case cases[] = {
      {"stoichiometric", amounts({{"CH4", 1.0}, {"O2", 2.0}, {"N2", 7.52}}), {{"CO2", 1.0}, {"H2O", 2.0}, {"N2", 7.52}}},
      {"lean", amounts({{"CH4", 1.0}, {"O2", 3.0}}), {{"CO2", 1.0}, {"H2O", 2.0}, {"O2", 1.0}}},
      {"rich: the water first", amounts({{"CH4", 1.0}, {"O2", 1.5}}), {{"CO", 1.0}, {"H2O", 2.0}}},
      {"richer", amounts({{"CH4", 1.0}, {"O2", 1.0}}), {{"CO", 1.0}, {"H2O", 1.0}, {"H2", 1.0}}},
      {"carbon beyond the oxygen", amounts({{"CH4", 1.0}, {"O2", 0.25}}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double products[kEquilibriumMaxGases] = {};
    const bool made = completeCombustion(c.in.moles, nullptr, products);
    ASSERT_EQ(made, !c.products.empty());
    if (!made) continue;
    for (int j = 0; j < nasaGasCount(); ++j) {
      const auto expected = c.products.find(nasaGas(j).name);
      EXPECT_NEAR(products[j], expected == c.products.end() ? 0.0 : expected->second, 1e-12) << nasaGas(j).name;
    }
  }
}

TEST(Equilibrium, FailuresAreSaidNeverHidden) {
  const Amounts none;
  EXPECT_EQ(equilibriumAtTP(none.moles, nullptr, 2000.0, 1e5).outcome, EquilibriumOutcome::NoElementBalance);
  EXPECT_EQ(equilibriumAtHP(none.moles, nullptr, 0.0, 1e5).outcome, EquilibriumOutcome::NoElementBalance);
  const Amounts n2 = amounts({{"N2", 1.0}});
  EXPECT_EQ(equilibriumAtHP(n2.moles, nullptr, enthalpyAt(n2, 6000.0), 1e5).outcome, EquilibriumOutcome::OutOfRange);
  EXPECT_EQ(equilibriumAtHP(n2.moles, nullptr, enthalpyAt(n2, 100.0), 1e5).outcome, EquilibriumOutcome::OutOfRange);
  EXPECT_EQ(equilibriumAtTP(n2.moles, nullptr, 2000.0, 0.0).outcome, EquilibriumOutcome::OutOfRange);
  EXPECT_EQ(equilibriumAtTP(n2.moles, nullptr, NAN, 1e5).outcome, EquilibriumOutcome::OutOfRange);
  EXPECT_EQ(equilibriumAtHP(n2.moles, nullptr, NAN, 1e5).outcome, EquilibriumOutcome::OutOfRange);
  for (EquilibriumOutcome o : {EquilibriumOutcome::NoElementBalance, EquilibriumOutcome::NotConverged,
                               EquilibriumOutcome::OutOfRange})
    EXPECT_GT(std::strlen(equilibriumOutcomeText(o)), 10u);
}

}  // namespace
