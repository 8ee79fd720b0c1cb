// What each lesson computes, checked against closed forms worked out here
// from the ideal-gas relations with constant cp, independently of the engine.
//
// Sign convention of the document: work done by the gas and heat taken in by
// the gas are positive (a compressor's W is negative). Values are per kg.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "lesson_support.h"

namespace {

// Built-in air, constant cp
constexpr double kAirMoleWt = 28.97;                  // kg/kg-mole
constexpr double kAirCp = 1029.6;                     // J/kg/K
constexpr double kAirR = 8314.34 / kAirMoleWt;        // J/kg/K
constexpr double kAirCv = kAirCp - kAirR;             // J/kg/K

// Temperatures the engine finds by inverting s(T) or h(T) are the nearest
// floats to the roots, good to 0.01 K after the few float steps around them;
// an energy computed from one such temperature is then good to cp x 0.01 K.
constexpr double kInverseTolerance = 0.01;            // K
constexpr double kInverseEnergyTolerance = kAirCp * kInverseTolerance;  // J/kg
// Relations the engine closes exactly hold to float precision.
constexpr double kRelative = 1e-5;
// Temperatures that follow from a pressure ratio alone (no inverse).
constexpr double kClosedTemperatureTolerance = 0.1;   // K

const Document& lessonDocument(int lesson, bool ega) { return *lessons::played(lesson, ega).doc; }

void expectRelative(double actual, double expected, double relative, const char* what) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * relative) << what;
}

double var(const Document& doc, int state, int v) { return doc.states[state].var[v]; }
double pvar(const Document& doc, int process, int v) { return doc.processes[process].var[v]; }

// T after an adiabatic machine of isentropic efficiency eff from tIn over a
// pressure ratio (exit / inlet), constant-cp air.
double compressorExit(double tIn, double ratio, double eff) {
  return tIn * (1.0 + (std::pow(ratio, kAirR / kAirCp) - 1.0) / eff);
}
double expanderExit(double tIn, double ratio, double eff) {
  return tIn - eff * (tIn - tIn * std::pow(ratio, kAirR / kAirCp));
}

// cp of a specie integrated from a to b, J/kg: the polynomial inside the
// fit's range, its value at the nearer end outside.
double cpIntegral(const SpecieRecord& sp, double a, double b) {
  auto cp = [&](double t) {
    return sp.cp[0] + t * (sp.cp[1] + t * (sp.cp[2] + t * (sp.cp[3] + t * sp.cp[4])));
  };
  auto poly = [&](double t) {
    return t * (sp.cp[0] + t * (sp.cp[1] / 2 + t * (sp.cp[2] / 3 + t * (sp.cp[3] / 4 + t * sp.cp[4] / 5))));
  };
  const double lo = sp.tMin, hi = sp.tMax;
  auto upTo = [&](double t) {   // integral from lo to t
    if (t <= lo) return cp(lo) * (t - lo);
    if (t <= hi) return poly(t) - poly(lo);
    return poly(hi) - poly(lo) + cp(hi) * (t - hi);
  };
  return upTo(b) - upTo(a);
}

int specieIndex(const Document& doc, const char* name) {
  for (int j = 0; j < doc.specieCount; ++j)
    if (std::strcmp(doc.species[j].name, name) == 0) return j;
  return -1;
}

double fractionOf(const Document& doc, int state, const char* name) {
  const StateRecord& s = doc.states[state];
  const int j = specieIndex(doc, name);
  double sum = 0.0;
  for (int k = 0; k < s.specieCount; ++k)
    if (s.composition[k].specie == j) sum += s.composition[k].fraction;
  return sum;
}

// The lesson built the diagram expected: so many states and these process types in order.
::testing::AssertionResult hasDiagram(const Document& doc, int states, std::initializer_list<int> types) {
  if (doc.stateCount != states)
    return ::testing::AssertionFailure() << doc.stateCount << " states instead of " << states;
  if (doc.processCount != static_cast<int>(types.size()))
    return ::testing::AssertionFailure() << doc.processCount << " processes instead of " << types.size();
  int p = 0;
  for (int type : types) {
    if (doc.processes[p].type != type)
      return ::testing::AssertionFailure() << "process " << p << " has type " << doc.processes[p].type;
    ++p;
  }
  return ::testing::AssertionSuccess();
}

// Every number a lesson's narration states is checked here against its closed
// form: the narration holds `phrase`, and the closed form rounds to `stated`
// within half of the last digit written (`halfUnit`).
void expectNarrated(int lesson, const std::string& phrase, double closedForm, double stated, double halfUnit) {
  const LessonScript script = lessons::loadScript(lesson);
  bool found = false;
  for (const LessonCommand& c : script.commands)
    if (c.verb == "say")
      for (const std::string& line : c.args) found = found || line.find(phrase) != std::string::npos;
  EXPECT_TRUE(found) << "lesson " << lesson << " does not say \"" << phrase << "\"";
  EXPECT_NEAR(closedForm, stated, halfUnit) << "lesson " << lesson << " says \"" << phrase << "\"";
}

class LessonResults : public ::testing::TestWithParam<bool> {
 protected:
  bool ega() const { return GetParam(); }
};

// Lesson 1: air compressor, 100 kPa / 300 K to 1 MPa, efficiency 0.85.
TEST_P(LessonResults, Lesson1CompressorExitStateAndWork) {
  SKIP_UNLESS_RECORDING_BUILT(1, ega());
  const Document& doc = lessonDocument(1, ega());
  ASSERT_TRUE(hasDiagram(doc, 2, {kCompressor}));
  const double t2 = compressorExit(300.0, 10.0, 0.85);   // about 617.6 K
  EXPECT_NEAR(var(doc, 1, kT), t2, kInverseTolerance);
  EXPECT_EQ(var(doc, 1, kP), 1e6);
  EXPECT_NEAR(pvar(doc, 0, kW), -kAirCp * (t2 - 300.0), kInverseEnergyTolerance);
  EXPECT_LT(pvar(doc, 0, kW), 0.0) << "work goes into the gas";
  EXPECT_EQ(pvar(doc, 0, kQ), 0.0);
  // first law with the document's own enthalpies (no kinetic energy)
  EXPECT_NEAR(pvar(doc, 0, kW), var(doc, 0, kH) - var(doc, 1, kH), 1.0);
  EXPECT_EQ(pvar(doc, 0, kMO), 1.0);
  EXPECT_NEAR(pvar(doc, 0, kMA), kAirMoleWt, kAirMoleWt * kRelative);
  expectNarrated(1, "about 618 K", t2, 618.0, 0.5);
}

// Lesson 2: Brayton cycle, pressure ratio 10, compressor 0.85, an
// Irreversible heater (W = 0) to 1400 K with its heat from a 1700 K flame,
// turbine 0.9.
TEST_P(LessonResults, Lesson2BraytonCycleWorkHeatAndEfficiency) {
  SKIP_UNLESS_RECORDING_BUILT(2, ega());
  const Document& doc = lessonDocument(2, ega());
  ASSERT_TRUE(hasDiagram(doc, 4, {kCompressor, kIrreversible, kTurbine}));
  EXPECT_EQ(doc.units, 1) << "back to SI";

  const double t2 = compressorExit(300.0, 10.0, 0.85);
  const double t4 = expanderExit(1400.0, 0.1, 0.9);       // about 803.2 K
  const double wCompressor = -kAirCp * (t2 - 300.0);
  const double wTurbine = kAirCp * (1400.0 - t4);
  const double heatIn = kAirCp * (1400.0 - t2);
  const double source = 1700.0;
  EXPECT_NEAR(var(doc, 1, kT), t2, kInverseTolerance);
  EXPECT_NEAR(var(doc, 3, kT), t4, kInverseTolerance);
  EXPECT_EQ(var(doc, 2, kP), 1e6) << "heated at constant pressure";
  EXPECT_NEAR(pvar(doc, 1, kQ), heatIn, kInverseEnergyTolerance);
  EXPECT_EQ(pvar(doc, 1, kW), 0.0);
  EXPECT_EQ(pvar(doc, 1, kTS), source);
  EXPECT_NEAR(pvar(doc, 2, kW), wTurbine, kInverseEnergyTolerance);
  EXPECT_EQ(pvar(doc, 2, kEff), 0.9f);

  const double net = pvar(doc, 0, kW) + pvar(doc, 1, kW) + pvar(doc, 2, kW);
  EXPECT_NEAR(net, wCompressor + wTurbine, 2 * kInverseEnergyTolerance);
  // efficiency: two temperatures in the numerator, one in the heat
  EXPECT_NEAR(net / pvar(doc, 1, kQ), (wCompressor + wTurbine) / heatIn, 0.003);
  expectNarrated(2, "net work about 287 kJ/kg", (wCompressor + wTurbine) / 1000.0, 287.0, 0.5);
  expectNarrated(2, "heat in about 806 kJ/kg", heatIn / 1000.0, 806.0, 0.5);
  expectNarrated(2, "efficiency about 0.36", (wCompressor + wTurbine) / heatIn, 0.36, 0.005);

  // the entropy made per second at 1 kg-mole/s: by the two machines, and by
  // the heat that flows from the 1700 K flame into the colder gas
  const double massFlow = kAirMoleWt;
  const double made = massFlow * (kAirCp * std::log(t2 / 300.0) - kAirR * std::log(10.0)) +
                      massFlow * (kAirCp * std::log(1400.0 / t2) - heatIn / source) +
                      massFlow * (kAirCp * std::log(t4 / 1400.0) - kAirR * std::log(0.1));
  const double perKelvin = massFlow * kAirCp * (1.0 / t2 + 1.0 / t4) + massFlow * kAirCp / source;
  const std::string prefix = "Total change in Univeral Entropy =";
  const kxtest::RunResult& run = lessons::played(2, ega()).run;
  double shown = NAN;
  for (const std::string& m : run.messages)
    if (m.compare(0, prefix.size(), prefix) == 0) shown = std::atof(m.c_str() + prefix.size());
  ASSERT_FALSE(std::isnan(shown)) << "no entropy total shown";
  EXPECT_NEAR(shown, made, perKelvin * kInverseTolerance);   // about 1.56e4 J/s/K
  EXPECT_GT(shown, 0.0) << "second law";
}

// Lesson 3: closed system of 1 kg-mole of air: polytropic compression
// (n = 1.3) to 800 kPa, isochoric heating to 1200 K, isothermal expansion to
// 200 kPa, isentropic expansion to 100 kPa, isobaric cooling to 300 K; all
// at rest.
TEST_P(LessonResults, Lesson3ClosedSystemWorkAndHeat) {
  SKIP_UNLESS_RECORDING_BUILT(3, ega());
  const Document& doc = lessonDocument(3, ega());
  ASSERT_EQ(doc.flowType, kUSUF);
  ASSERT_TRUE(hasDiagram(doc, 6, {kPolytropic, kIsochoric, kIsothermal, kIsentropic, kIsobaric}));

  const double n = 1.3;
  const double t2 = 300.0 * std::pow(8.0, (n - 1.0) / n);        // about 484.8 K
  const double wPoly = kAirR * (t2 - 300.0) / (1.0 - n);          // negative: work into the gas
  const double qPoly = wPoly + kAirCv * (t2 - 300.0);             // negative: heat given off
  const double p3 = 8e5 * 1200.0 / t2;                            // isochoric: P/T stays
  const double energy = kAirR * kClosedTemperatureTolerance / (n - 1.0) + kAirCv * kClosedTemperatureTolerance;
  EXPECT_NEAR(var(doc, 1, kT), t2, kClosedTemperatureTolerance);
  EXPECT_NEAR(pvar(doc, 0, kW), wPoly, energy);
  EXPECT_NEAR(pvar(doc, 0, kQ), qPoly, energy);
  EXPECT_LT(pvar(doc, 0, kW), 0.0);
  EXPECT_LT(pvar(doc, 0, kQ), 0.0);
  EXPECT_EQ(pvar(doc, 0, kTW), 0.0) << "at rest: no motive work";

  expectRelative(var(doc, 2, kSV), var(doc, 1, kSV), kRelative, "isochoric volume");
  expectRelative(var(doc, 2, kP), p3, 1e-3, "isochoric end pressure");   // about 1.98 MPa
  EXPECT_EQ(pvar(doc, 1, kW), 0.0);
  EXPECT_NEAR(pvar(doc, 1, kQ), kAirCv * (1200.0 - t2), energy);

  const double wIso = kAirR * 1200.0 * std::log(p3 / 2e5);         // about 790 kJ/kg
  EXPECT_EQ(var(doc, 3, kT), 1200.0);
  expectRelative(pvar(doc, 2, kW), wIso, 1e-3, "isothermal work");
  expectRelative(pvar(doc, 2, kQ), pvar(doc, 2, kW), kRelative, "isothermal heat equals work");
  EXPECT_EQ(pvar(doc, 0, kMO), 1.0);

  // isentropic: no heat, the work is the internal energy given up
  const double t5 = 1200.0 * std::pow(0.5, kAirR / kAirCp);         // about 989 K
  EXPECT_NEAR(var(doc, 4, kT), t5, kInverseTolerance);
  EXPECT_EQ(pvar(doc, 3, kQ), 0.0);
  EXPECT_NEAR(pvar(doc, 3, kW), kAirCv * (1200.0 - t5), kAirCv * kInverseTolerance);
  expectNarrated(3, "about 989 K", t5, 989.0, 0.5);
  // isobaric back to the start: PdV work R dT, heat cp dT; the cycle closes
  EXPECT_EQ(var(doc, 5, kT), 300.0);
  EXPECT_EQ(var(doc, 5, kP), 1e5);
  expectRelative(var(doc, 5, kSV), var(doc, 0, kSV), kRelative, "back to the first state's volume");
  EXPECT_NEAR(pvar(doc, 4, kW), kAirR * (300.0 - t5), kAirR * kInverseTolerance);
  EXPECT_NEAR(pvar(doc, 4, kQ), kAirCp * (300.0 - t5), kInverseEnergyTolerance);
}

// Lesson 4: 1 CH4 + 2 O2 + 7.52 N2 mixed at 298 K and burnt adiabatically.
TEST_P(LessonResults, Lesson4ReactorProductsAndAdiabaticFlameTemperature) {
  SKIP_UNLESS_RECORDING_BUILT(4, ega());
  const Document& doc = lessonDocument(4, ega());
  ASSERT_TRUE(hasDiagram(doc, 5, {kMixer, kMixer, kMixer, kReactor}));
  const int mixed = doc.processes[3].inlet, burnt = doc.processes[3].exit;
  const double total = 1.0 + 2.0 + 7.52;
  const struct {
    int state;
    const char* specie;
    double fraction;
  } fractions[] = {
      {mixed, "CH4", 1.0 / total}, {mixed, "O2", 2.0 / total},  {mixed, "N2", 7.52 / total},
      {mixed, "CO2", 0.0},         {burnt, "CO2", 1.0 / total}, {burnt, "H2O", 2.0 / total},
      {burnt, "N2", 7.52 / total}, {burnt, "CH4", 0.0},         {burnt, "O2", 0.0},
  };
  for (const auto& f : fractions)
    EXPECT_NEAR(fractionOf(doc, f.state, f.specie), f.fraction, kRelative) << "state " << f.state << " " << f.specie;
  EXPECT_NEAR(var(doc, mixed, kT), 298.0, kInverseTolerance) << "mixing at one temperature";
  EXPECT_NEAR(pvar(doc, 3, kMO), total, total * kRelative);
  EXPECT_EQ(pvar(doc, 3, kW), 0.0);
  EXPECT_EQ(pvar(doc, 3, kQ), 0.0);

  // The adiabatic flame temperature, per kg-mole of fuel: the products'
  // enthalpy at T equals the reactants' at 298 K. Each specie's h is refH
  // plus its cp integrated from 298 K, cp held at its value at the ends of
  // the fit's range outside it (constant for the built-in table).
  const SpecieRecord* table = doc.species;
  SpecieRecord builtIn[kMaxSpecies + 1];
  loadBuiltInSpecies();
  std::memcpy(builtIn, gDoc.species, sizeof builtIn);
  struct Amount {
    const char* specie;
    double moles;
  };
  const Amount reactants[] = {{"CH4", 1.0}, {"O2", 2.0}, {"N2", 7.52}};
  const Amount products[] = {{"CO2", 1.0}, {"H2O", 2.0}, {"N2", 7.52}};
  auto flameTemperature = [&](const SpecieRecord* species, int count) {
    auto find = [&](const char* name) -> const SpecieRecord& {
      for (int j = 0; j < count; ++j)
        if (std::strcmp(species[j].name, name) == 0) return species[j];
      ADD_FAILURE() << "no specie " << name;
      return species[0];
    };
    auto enthalpy = [&](const Amount* amounts, int n, double t) {
      double sum = 0.0;
      for (int k = 0; k < n; ++k) {
        const SpecieRecord& sp = find(amounts[k].specie);
        sum += amounts[k].moles * sp.moleWt * (sp.refH + cpIntegral(sp, 298.0, t));
      }
      return sum;
    };
    const double target = enthalpy(reactants, 3, 298.0);
    double lo = 298.0, hi = 6000.0;
    for (int k = 0; k < 200; ++k) {
      const double mid = 0.5 * (lo + hi);
      (enthalpy(products, 3, mid) < target ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
  };
  const double flame = flameTemperature(table, doc.specieCount);
  EXPECT_NEAR(var(doc, burnt, kT), flame, kInverseTolerance);
  EXPECT_GT(table[specieIndex(doc, "N2")].cp[1], 0.0f) << "the lesson ends with gases.sp1's polynomials";
  // the narration's figures: first with the built-in constant cp, then with
  // cp growing with temperature
  const double constantCp = flameTemperature(builtIn, 6);
  expectNarrated(4, "adiabatic flame temperature, about 2778 K", constantCp, 2778.0, 0.5);
  expectNarrated(4, "to about 2323 K", flame, 2323.0, 0.5);
  EXPECT_LT(flame, constantCp - 200.0);
}

// Lesson 5: a nozzle (efficiency 0.95) from 300 kPa / 500 K / 10 m/s to
// 100 kPa, a Rayleigh duct heating air at 100 kPa / 300 K / 100 m/s to 600 K,
// and a diffuser (efficiency 0.9) slowing the heated stream to 20 m/s.
TEST_P(LessonResults, Lesson5NozzleVelocityAndRayleighBalances) {
  SKIP_UNLESS_RECORDING_BUILT(5, ega());
  const Document& doc = lessonDocument(5, ega());
  ASSERT_TRUE(hasDiagram(doc, 5, {kNozzle, kRayleigh, kDiffuser}));

  const double t2 = expanderExit(500.0, 1.0 / 3.0, 0.95);
  const double v2 = std::sqrt(10.0 * 10.0 + 2.0 * kAirCp * (500.0 - t2));   // about 508 m/s
  EXPECT_NEAR(var(doc, 1, kT), t2, kInverseTolerance);
  const double mach = v2 / std::sqrt(kAirCp / kAirCv * kAirR * t2);
  expectNarrated(5, "about 508 m/s", v2, 508.0, 0.5);
  expectNarrated(5, "about Mach 1.3", mach, 1.3, 0.05);
  EXPECT_GT(mach, 1.0) << "supersonic: a converging-diverging nozzle";
  // dV = cp dT / V
  EXPECT_NEAR(var(doc, 1, kVe), v2, kAirCp * kInverseTolerance / v2);
  EXPECT_EQ(pvar(doc, 0, kW), 0.0);
  EXPECT_EQ(pvar(doc, 0, kQ), 0.0);

  // Rayleigh: inlet 2, exit 3
  const int in = doc.processes[1].inlet, out = doc.processes[1].exit;
  const double vIn = var(doc, in, kVe), vOut = var(doc, out, kVe);
  const double svIn = var(doc, in, kSV), svOut = var(doc, out, kSV);
  const double pIn = var(doc, in, kP), pOut = var(doc, out, kP);
  expectRelative(vOut / svOut, vIn / svIn, kRelative, "mass flux");
  expectRelative(pOut + vOut * vOut / svOut, pIn + vIn * vIn / svIn, kRelative, "momentum");
  expectRelative(var(doc, out, kH) + vOut * vOut / 2.0, var(doc, in, kH) + vIn * vIn / 2.0 + pvar(doc, 1, kQ),
                 kRelative, "energy");
  EXPECT_EQ(pvar(doc, 1, kW), 0.0);
  EXPECT_EQ(var(doc, out, kT), 600.0);
  // the engine's end-pressure search stops within 0.1 %, so the exit holds
  // the gas law and the closed-form pressure to that
  expectRelative(pOut * svOut, kAirR * 600.0, 1e-3, "gas law at the exit");
  const double flux = 100.0 / (kAirR * 300.0 / 1e5);
  const double c = 1e5 + flux * 100.0;
  const double pClosed = (c + std::sqrt(c * c - 4.0 * flux * flux * kAirR * 600.0)) / 2.0;   // about 83.9 kPa
  expectRelative(pOut, pClosed, 1e-3, "exit pressure");
  // heating a subsonic stream speeds it up, lowers its pressure, keeps it subsonic
  const double k = kAirCp / kAirCv;
  EXPECT_LT(vIn / std::sqrt(k * kAirR * var(doc, in, kT)), 1.0);
  EXPECT_LT(vOut / std::sqrt(k * kAirR * 600.0), 1.0);
  EXPECT_GT(vOut, vIn);
  EXPECT_LT(pOut, pIn);

  // Diffuser: energy gives the exit temperature, the efficiency the pressure
  const int dIn = doc.processes[2].inlet, dOut = doc.processes[2].exit;
  EXPECT_EQ(dIn, out);
  EXPECT_EQ(var(doc, dOut, kVe), 20.0);
  const double t4 = 600.0 + (vOut * vOut - 20.0 * 20.0) / (2.0 * kAirCp);
  const double t4s = 600.0 + 0.9 * (t4 - 600.0);
  EXPECT_NEAR(var(doc, dOut, kT), t4, kInverseTolerance);
  expectRelative(var(doc, dOut, kP), pOut * std::pow(t4s / 600.0, kAirCp / kAirR), 2e-3, "diffuser exit pressure");
  EXPECT_GT(var(doc, dOut, kP), pOut) << "the kinetic energy turns into pressure";
  EXPECT_EQ(pvar(doc, 2, kW), 0.0);
}

INSTANTIATE_TEST_SUITE_P(BothDisplays, LessonResults, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(lessons::displayName(info.param));
                         });

}  // namespace
