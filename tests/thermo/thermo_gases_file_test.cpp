// The species file gases.sp1 that the build places beside the program: every
// gas read back through readSpecies and evaluated by the property engine
// (cp, h, s of a one-gas state) against published tables that share nothing
// with the polynomials the file was made from; and the converter's refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "document/files_fixture.h"
#include "thermo/thermo.h"
#include "thermo/thermo_fixture.h"

using namespace thermo_fixture;
using files_test::MessageLog;

namespace {

const std::string kGasesFile = std::string(KX_RUNTIME_DIR) + "/gases.sp1";
const std::string kConverter = std::string(KX_RUNTIME_DIR) + "/gastable";

// One published point: cp in kJ/kg-mole/K, h − h(298.15 K) in MJ/kg-mole,
// absolute s at 1 bar in kJ/kg-mole/K (the same numbers as J/mol units).
struct Point {
  double t, cp, dh, s;
};

// Tolerances: cp relative; h absolute (MJ/kg-mole) on formation enthalpy plus
// h − h298; s absolute. The defaults cover the file's one polynomial per gas
// from 300 to 3500 K, held within 1 % of its source's cp and here seen within
// 0.9 % of the tables' (0.2 MJ/kg-mole in h), the sources' own spread from
// the tables (0.2 % in cp), and the older 1 atm standard state of some
// sources (0.11 kJ/kg-mole/K in s).
struct Tolerance {
  double cp = 0.01, h = 0.25, s = 0.25;
};

constexpr int kMaxPoints = 6;

struct Gas {
  const char* name;
  double hf;                 // formation enthalpy at 298.15 K, MJ/kg-mole
  Point points[kMaxPoints];  // up to the first with t = 0
  Tolerance tolerance;
};

// NIST-JANAF Thermochemical Tables, 4th ed. (M. W. Chase, J. Phys. Chem. Ref.
// Data Monograph 9, 1998). Argon's cp is exactly 5/2 R, so its h and s follow
// from S(298.15) = 154.846 in closed form.
// Ethane and propane: cp from W. Chao, R. C. Wilhoit, K. R. Hall, J. Phys.
// Chem. Ref. Data 2, 427 (1973); h and s from their cp table (100 K steps)
// integrated by the trapezoid rule from S(298.15) = 229.12 and 270.31;
// formation enthalpies from Pittam and Pilcher, J. Chem. Soc. Faraday Trans. 1
// 68, 2224 (1972). The fits' source takes -74.6 for methane (the CODATA value)
// and -103.85 for propane (Prosen and Rossini): hence their wider h bands.
// Methane's source runs 2.5 % above JANAF's cp at 1000 K. Above 1000 K the
// points are those at 1500, 2000 and 2500 K where the tables' cp, h and s
// agree with each other (h and s integrated from 1000 K) within 0.02; the
// hydrocarbons have none here.
const Gas kGases[] = {
    {"N2", 0.0,
     {{300, 29.125, 0.054, 191.788}, {600, 30.107, 8.894, 212.176}, {1000, 32.697, 21.463, 228.170},
      {1500, 34.852, 38.405, 241.880}, {2000, 36.011, 56.137, 252.074}, {2500, 36.666, 74.324, 260.176}},
     {}},
    {"O2", 0.0,
     {{300, 29.385, 0.054, 205.329}, {600, 32.090, 9.244, 226.451}, {1000, 34.870, 22.707, 243.578},
      {1500, 36.546, 40.599, 258.068}, {2000, 37.788, 59.199, 268.748}},
     {}},
    {"H2", 0.0,
     {{300, 28.849, 0.053, 130.858}, {600, 29.326, 8.811, 151.077}, {1000, 30.205, 20.680, 166.226},
      {1500, 32.298, 36.290, 178.846}, {2000, 34.280, 52.951, 188.418}, {2500, 35.842, 70.504, 196.243}},
     {}},
    {"H2O", -241.826,
     {{300, 33.596, 0.062, 189.042}, {600, 36.325, 10.501, 213.052}, {1000, 41.268, 26.000, 232.738},
      {1500, 47.073, 48.151, 250.620}},
     {}},
    {"CO", -110.527,
     {{300, 29.142, 0.054, 197.838}, {600, 30.443, 8.942, 218.319}, {1000, 33.183, 21.697, 234.538},
      {1500, 35.338, 38.850, 248.426}, {2000, 36.250, 56.744, 258.714}},
     {}},
    {"CO2", -393.522,
     {{300, 37.221, 0.069, 214.025}, {600, 47.321, 12.907, 243.283}, {1000, 54.308, 33.397, 269.299},
      {1500, 58.379, 61.706, 292.199}, {2000, 60.614, 91.439, 309.293}},
     {}},
    {"CH4", -74.873,
     {{300, 35.765, 0.066, 186.472}, {600, 52.227, 13.130, 215.987}, {1000, 71.795, 38.179, 247.549}},
     {0.035, 1.0, 1.0}},
    // argon: cp = 5/2 R exactly
    {"Ar", 0.0,
     {{300, 20.786, 0.038, 154.975}, {600, 20.786, 6.274, 169.383}, {1000, 20.786, 14.590, 180.001},
      {1500, 20.786, 24.982, 188.429}, {2000, 20.786, 35.375, 194.408}, {2500, 20.786, 45.768, 199.047}},
     {}},
    {"C2H6", -83.8, {{300, 52.85, 0.097, 229.446}, {600, 89.19, 21.539, 277.640}, {1000, 122.55, 64.405, 331.712}},
     {0.015, 0.5, 0.5}},
    {"C3H8", -104.7, {{300, 73.93, 0.136, 270.766}, {600, 128.70, 30.928, 339.833}, {1000, 174.60, 92.372, 417.388}},
     {0.01, 1.2, 0.5}},
};

// Dry air against the air tables of Cengel and Boles, Thermodynamics,
// Table A-17 (after Keenan, Chao and Kaye, Gas Tables): h and s0 in kJ/kg,
// kJ/kg/K, with h(298) = 298.18 and s0(298) = 1.69528; cp in kJ/kg/K from
// Incropera and DeWitt, Table A.4.
struct AirPoint {
  double t, cp, h, s0;
};
constexpr AirPoint kAir[] = {{300, 1.007, 300.19, 1.70203}, {600, 1.051, 607.02, 2.40902}, {1000, 1.141, 1046.04, 2.96770}};
constexpr double kAirH298 = 298.18, kAirS298 = 1.69528;

class GasesFile : public ::testing::Test {
 protected:
  void SetUp() override {
    initDocument();
    MessageLog log;
    ASSERT_EQ(readSpecies(kGasesFile.c_str()), 1) << kGasesFile;
    EXPECT_TRUE(log.shown().empty());
  }
  void TearDown() override { initDocument(); }

  // State 0 holds the named gas alone; its molecular weight, or 0 if absent.
  double useGas(const char* name) {
    for (int i = 0; i < gDoc.specieCount; ++i) {
      if (std::string(gDoc.species[i].name) != name) continue;
      makeState(0, {{i, 1.0f}});
      return setUpMixture(0) ? gDoc.species[i].moleWt : 0.0;
    }
    return 0.0;
  }
};

TEST_F(GasesFile, HoldsTheCommonGasesWithTheirFitRanges) {
  // the built-in table's six first and in its order, so diagrams keep their gases
  const char* order[] = {"AiR", "H2O", "CO2", "CH4", "O2", "N2", "CO", "H2", "C2H6", "C3H8", "Ar"};
  ASSERT_EQ(gDoc.specieCount, 11);
  for (int i = 0; i < 11; ++i) {
    const SpecieRecord& s = gDoc.species[i];
    EXPECT_STREQ(s.name, order[i]);
    EXPECT_EQ(s.tMin, 300.0f) << s.name;
    EXPECT_EQ(s.tMax, std::string(s.name) == "CH4" ? 2000.0f : 3500.0f) << s.name;
    EXPECT_TRUE(checkSpecie(i)) << s.name;
  }
}

TEST_F(GasesFile, EveryGasAgreesWithPublishedTables) {
  for (const Gas& g : kGases) {
    SCOPED_TRACE(g.name);
    const double m = useGas(g.name);
    ASSERT_GT(m, 0.0);
    // h(298.15) of the tables against the file's h at its reference 298 K:
    // 0.15 K of cp is 5 kJ/kg-mole at most, far inside the bands.
    EXPECT_NEAR(enthalpyAt(298.0f, 0) * m * 1e-6, g.hf, g.tolerance.h);
    for (const Point& p : g.points) {
      if (p.t == 0.0) break;
      const float t = static_cast<float>(p.t);
      EXPECT_NEAR(cpAt(t, 0) * m * 1e-3, p.cp, p.cp * g.tolerance.cp) << p.t << " K";
      EXPECT_NEAR(enthalpyAt(t, 0) * m * 1e-6, g.hf + p.dh, g.tolerance.h) << p.t << " K";
      EXPECT_NEAR(entropyAt(t, 1e5f, 0) * m * 1e-3, p.s, g.tolerance.s) << p.t << " K";
    }
  }
}

TEST_F(GasesFile, AirAgreesWithTheAirTables) {
  const double m = useGas("AiR");
  ASSERT_GT(m, 0.0);
  EXPECT_NEAR(m, 28.964, 0.002);
  EXPECT_NEAR(enthalpyAt(298.15f, 0), 0.0, 50.0);   // J/kg: air is a mixture of elements
  for (const AirPoint& p : kAir) {
    const float t = static_cast<float>(p.t);
    EXPECT_NEAR(cpAt(t, 0) * 1e-3, p.cp, p.cp * 0.012) << p.t << " K";
    EXPECT_NEAR((enthalpyAt(t, 0) - enthalpyAt(298.0f, 0)) * 1e-3, p.h - kAirH298, 0.01 * (p.h - kAirH298) + 0.05)
        << p.t << " K";
    EXPECT_NEAR(entropyTempPart(t, 0) * 1e-3, p.s0 - kAirS298, 0.004 * (p.s0 - kAirS298) + 0.0002) << p.t << " K";
  }
  // Absolute entropy: the gases' entropies at 1 bar plus that of mixing,
  // about 198.7 kJ/kg-mole/K.
  EXPECT_NEAR(entropyAt(298.0f, 1e5f, 0) * m * 1e-3, 198.7, 0.3);
}

// A mixture of the file's gases behaves as the same mixture made in a state.
TEST_F(GasesFile, AirIsTheMixtureOfItsGases) {
  int n2 = -1, o2 = -1, ar = -1;
  for (int i = 0; i < gDoc.specieCount; ++i) {
    const std::string name = gDoc.species[i].name;
    if (name == "N2") n2 = i;
    if (name == "O2") o2 = i;
    if (name == "Ar") ar = i;
  }
  ASSERT_TRUE(n2 >= 0 && o2 >= 0 && ar >= 0);
  ASSERT_GT(useGas("AiR"), 0.0);
  makeState(1, {{n2, 0.7808f}, {o2, 0.2095f}, {ar, 0.0097f}});
  ASSERT_TRUE(setUpMixture(1));
  for (float t : {300.0f, 700.0f, 1000.0f, 2000.0f, 3000.0f}) {
    EXPECT_NEAR(cpAt(t, 0), cpAt(t, 1), 0.01) << t;
    EXPECT_NEAR(enthalpyAt(t, 0), enthalpyAt(t, 1), 1.0) << t;
    EXPECT_NEAR(entropyAt(t, 2e5f, 0), entropyAt(t, 2e5f, 1), 0.05) << t;
  }
}

// The converter refuses a damaged table with the line at fault and writes nothing.
// The O2 line is the shipped one, damaged one field at a time.
constexpr const char* kO2Fields[] = {
    "gas",             "O2",              "31.9988",         "300",             "3500",
    "200",             "1000",            "3500",            "3.78245636E+00",  "-2.99673416E-03",
    "9.84730201E-06",  "-9.68129509E-09", "3.24372837E-12",  "-1.06394356E+03", "3.65767573E+00",
    "3.28253784E+00",  "1.48308754E-03",  "-7.57966669E-07", "2.09470555E-10",  "-2.16717794E-14",
    "-1.08845772E+03", "5.45323129E+00"};
constexpr int kO2FieldCount = sizeof kO2Fields / sizeof kO2Fields[0];

// The O2 line with field `field` (0 = "gas") replaced, or cut before it when
// `value` is null.
std::string o2Line(int field = -1, const char* value = "") {
  std::string line;
  for (int i = 0; i < kO2FieldCount; ++i) {
    if (i == field && value == nullptr) break;
    line += std::string(i == field ? value : kO2Fields[i]) + " ";
  }
  return line + "\n";
}

TEST(GasTableConverter, RefusesDamagedTables) {
  const std::string gas = "gas N2x 28 300 3500 300 1000 5000 3.5 0 0 0 0 -1043.5 4.0 3.5 0 0 0 0 -1043.5 4.0\n";
  const struct {
    std::string text, because;
  } cases[] = {
      {gas + o2Line(9, nullptr), "a gas needs"},
      {gas + o2Line(10, "x"), "not a number: x"},
      {gas + o2Line(2, "-1"), "molecular weight"},
      {gas + o2Line(6, "100"), "the ranges must run upwards"},
      {gas + o2Line(3, "150"), "the fit's range FROM..TO must run upwards inside TMIN..TMAX"},
      {gas + o2Line(4, "4000"), "the fit's range FROM..TO must run upwards inside TMIN..TMAX"},
      {gas + o2Line(8, "-3.78"), "cp is not positive"},
      // one digit mistyped in the high range: its cp, h or s no longer meets the low range's
      {gas + o2Line(16, "1.58308754E-03"), "gases.txt:2: O2: the two ranges disagree at 1000 K in cp"},
      {gas + o2Line(20, "-1.09845772E+03"), "gases.txt:2: O2: the two ranges disagree at 1000 K in h"},
      {gas + o2Line(21, "5.46323129E+00"), "gases.txt:2: O2: the two ranges disagree at 1000 K in s"},
      // from 200 K no quartic follows O2's cp within 1 %
      {gas + o2Line(3, "200"), "gases.txt:2: O2: the fitted cp is 1.1"},
      {gas + gas, "listed twice: N2x"},
      {gas + "mix AiR 0.79 N2x 0.21 O3\n", "not a gas of this file: O3"},
      {gas + o2Line() + "mix AiR 0.79 N2x 0.2 O2\n", "do not add up"},
      {gas + "mix AiR 0.79\n", "pairs"},
      {gas + "specie H2 2 200 1000 2.3 0 0 0 0 0 0\n", "starts with gas, mix or #"},
      {"# nothing\n", "no gas listed"},
      {gas + std::string(2000, ' ') + "\n", "line too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.because);
    files_test::TempDir dir;
    const std::string input = dir.file("gases.txt"), output = dir.file("gases.sp1"), err = dir.file("err.txt");
    ASSERT_TRUE(kxtest::writeFile(input, std::vector<uint8_t>(c.text.begin(), c.text.end())));
    const std::string command = kConverter + " " + input + " " + output + " 2>" + err + " </dev/null";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
    const std::string said = files_test::readText(err);
    EXPECT_NE(said.find(c.because), std::string::npos) << said;
    EXPECT_NE(said.find("gases.txt:"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(output));
  }
}

}  // namespace
