// kxcalc with an equilibrium Reactor: the example document's two flames
// (frozen about 2323 K, equilibrium near the published 2224 K) as the GUI
// that drew it left them and as kxcalc calculates them, the option
// set and cleared from the command line, the JSON keys read back, the
// explanation, and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "programs/kxcalc_fixture.h"

using namespace files_test;

namespace {

class KxcalcEquilibrium : public ::testing::Test {
 protected:
  void TearDown() override { initDocument(); }
  TempDir dir;
  const std::string example = KX_RUNTIME_DIR "/equilib.kx1";

  static double exitT(const nlohmann::ordered_json& j, int state) { return j["states"][state]["var"][kT].get<double>(); }
};

TEST_F(KxcalcEquilibrium, TheExampleBurnsFrozenAndAtEquilibrium) {
  KxcalcRun r = kxcalc(dir, "--json " + example);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::ordered_json::parse(r.out);
  EXPECT_TRUE(j["messages"].empty()) << j["messages"];
  EXPECT_NEAR(exitT(j, 1), 2323.0, 3.0);
  EXPECT_NEAR(exitT(j, 3), 2224.0, 3.0);
  EXPECT_FALSE(j["processes"][0].contains("equilibrium"));
  EXPECT_EQ(j["processes"][1]["equilibrium"], true);
  EXPECT_EQ(j["processes"][1]["equilibriumFound"], true);

  // the program drew the example and calculated it as the user would: the
  // values it stored are the GUI's answers
  KxcalcRun stored = kxcalc(dir, "--no-calc --json " + example);
  ASSERT_EQ(stored.status, 0) << stored.err;
  const auto gui = nlohmann::ordered_json::parse(stored.out);
  EXPECT_NEAR(exitT(gui, 1), exitT(j, 1), 0.01);
  EXPECT_NEAR(exitT(gui, 3), exitT(j, 3), 0.01);

  // the same from the command line, both ways
  r = kxcalc(dir, "--json --reactor '0 equilibrium' --reactor '1 frozen' " + example);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto swapped = nlohmann::ordered_json::parse(r.out);
  EXPECT_NEAR(exitT(swapped, 1), exitT(j, 3), 0.01);
  EXPECT_NEAR(exitT(swapped, 3), exitT(j, 1), 0.01);

  // the report says what each Reactor's exit is
  r = kxcalc(dir, "--report flow " + example);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Reactor Exit            Frozen       Equilibrium"), std::string::npos) << r.out;
}

TEST_F(KxcalcEquilibrium, TheOptionTravelsThroughJsonAndTheBinaryFile) {
  KxcalcRun r = kxcalc(dir, "--no-calc --json --reactor '0 equilibrium' " + example);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string json = dir.file("doc.json"), saved = dir.file("doc.kx1");
  {
    FileHandle f(std::fopen(json.c_str(), "w"));
    ASSERT_TRUE(f);
    std::fputs(r.out.c_str(), f.get());
  }
  r = kxcalc(dir, "--no-calc --save " + saved + " " + json);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> bytes = kxtest::readFile(saved);
  ASSERT_GT(bytes.size(), 104u);
  EXPECT_FLOAT_EQ(getF32(bytes, 100), 1.1f);
  r = kxcalc(dir, "--json " + saved);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::ordered_json::parse(r.out);
  EXPECT_NEAR(exitT(j, 1), 2224.0, 3.0);
  EXPECT_NEAR(exitT(j, 3), 2224.0, 3.0);
}

TEST_F(KxcalcEquilibrium, BinaryToJsonToBinaryGivesTheSameFile) {
  const std::string json = dir.file("example.json"), again = dir.file("again.kx1");
  KxcalcRun r = kxcalc(dir, "--no-calc --json -o " + json + " " + example);
  ASSERT_EQ(r.status, 0) << r.err;
  r = kxcalc(dir, "--no-calc --save " + again + " " + json);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(kxtest::readFile(again), kxtest::readFile(example));
}

TEST_F(KxcalcEquilibrium, ASweepOfTheExitPressureFindsTheEquilibriumAtEveryPoint) {
  // dissociation falls as the pressure rises: the equilibrium flame warms,
  // the frozen one stays
  const KxcalcRun r =
      kxcalc(dir, "--sweep 'state 3 P 1e4 1e6 3' --log --show 'state 3 T' --show 'state 1 T' " + example);
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream in(r.out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "state 3 P [Pa],state 3 T [Kelvin],state 1 T [Kelvin],messages");
  double previous = 0.0, frozen = -1.0;
  for (int point = 0; point < 3 && std::getline(in, line); ++point) {
    double p = 0.0, t = 0.0, t1 = 0.0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,", &p, &t, &t1), 3) << line;
    EXPECT_GT(t, previous + 30.0) << line;
    EXPECT_LT(t, t1 - 50.0) << line;
    if (frozen < 0.0) frozen = t1;
    EXPECT_DOUBLE_EQ(t1, frozen);
    previous = t;
  }
}

TEST_F(KxcalcEquilibrium, BadReactorOptionsAreRefused) {
  const struct {
    const char* option;
    const char* says;
  } cases[] = {
      {"'5 equilibrium'", "process 5 is no Reactor of the document"},
      {"'1 hot'", "give a process number and equilibrium or frozen"},
      {"'equilibrium'", "give a process number and equilibrium or frozen"},
      {"'1 equilibrium extra'", "give a process number and equilibrium or frozen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const KxcalcRun r = kxcalc(dir, std::string("--reactor ") + c.option + " " + example);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  const KxcalcRun missing = kxcalc(dir, "--reactor");
  EXPECT_EQ(missing.status, 2);
}

}  // namespace
