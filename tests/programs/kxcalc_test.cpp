// kxcalc, run as a child process on documents the tests save: the numbers of
// a Brayton chain (hand-calculated with constant cp), the report options, the
// JSON object, and the exit status with its message for every failure.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "document/files_fixture.h"
#include "engine/engine.h"
#include "programs/kxcalc_fixture.h"

using namespace files_test;

namespace {

// Hand calculation with cp = 1029.6 J/kg/K and R = 8314.34 / 28.97 = 286.998 J/kg/K:
// T2s = 300 * 10^(R/cp) = 569.99 K, T2 = 300 + (T2s - 300) / 0.85 = 617.64 K,
// T4s = 1400 / 10^(R/cp) = 736.85 K, T4 = 1400 - 0.9 * (1400 - T4s) = 803.17 K.
// The temperature from an entropy is the float nearest the root and the
// report prints five digits, so temperatures agree to 0.05 K and the work
// and heat to cp * 0.05 K.
constexpr double kCp = 1029.6;
constexpr double kT2 = 617.637, kT4 = 803.167;
constexpr double kTempTolerance = 0.05, kEnergyTolerance = kCp * kTempTolerance;
constexpr double kCompressorW = -kCp * (kT2 - 300.0);  // -327039 J/kg
constexpr double kHeat = kCp * (1400.0 - kT2);          // 805521 J/kg
constexpr double kTurbineW = kCp * (1400.0 - kT4);      // 614499 J/kg

class Kxcalc : public ::testing::Test {
 protected:
  void TearDown() override { initDocument(); }
  TempDir dir;
};

// The numbers of a report line after its 21-character label.
std::vector<double> rowValues(const std::string& text, const std::string& label) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(label, 0) != 0) continue;
    std::istringstream values(line.substr(21));
    std::vector<double> out;
    for (double v; values >> v;) out.push_back(v);
    return out;
  }
  return {};
}

}  // namespace

TEST_F(Kxcalc, JsonOfTheBraytonChain) {
  std::string doc = saveBrayton(dir);
  KxcalcRun r = kxcalc(dir, "--json " + doc);
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(r.out);
  std::vector<std::string> keys;
  for (auto& item : j.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"flowType", "result", "abandoned", "messages", "conflicts", "errorCodes", "units", "names",
                                               "unitLabels", "states", "processes", "texts", "version", "view",
                                               "species"}));
  EXPECT_EQ(j["flowType"], 1);
  EXPECT_EQ(j["result"], 1);
  EXPECT_TRUE(j["messages"].empty()) << j["messages"];
  ASSERT_EQ(j["states"].size(), 4u);
  ASSERT_EQ(j["processes"].size(), 3u);
  const nlohmann::ordered_json& s1 = j["states"][1];
  EXPECT_EQ(s1["index"], 1);
  EXPECT_EQ(s1["kind"], kCompressor);
  EXPECT_NEAR(s1["var"][kT].get<double>(), kT2, kTempTolerance);
  EXPECT_EQ(s1["status"].get<std::string>().substr(0, 2), "UC");
  EXPECT_NEAR(s1["moleWt"].get<double>(), 28.97, 1e-4);
  EXPECT_NEAR(s1["gasConst"].get<double>(), 286.998, 1e-3);
  ASSERT_EQ(s1["composition"].size(), 1u);
  EXPECT_EQ(s1["composition"][0]["name"], "AiR");
  EXPECT_EQ(s1["composition"][0]["specie"], 0);
  EXPECT_EQ(s1["composition"][0]["fraction"], 1.0);
  EXPECT_NEAR(j["states"][3]["var"][kT].get<double>(), kT4, kTempTolerance);
  EXPECT_NEAR(j["states"][2]["var"][kP].get<double>(), 1e6, 1.0);
  EXPECT_NEAR(j["states"][0]["var"][kH].get<double>(), kCp * 2.0, 0.01);  // h = cp (T - 298)
  const nlohmann::ordered_json& compressor = j["processes"][0];
  EXPECT_EQ(compressor["name"], "Compressor");
  EXPECT_EQ(compressor["inlet"], 0);
  EXPECT_EQ(compressor["exit"], 1);
  EXPECT_EQ(compressor["status"].get<std::string>().size(), 8u);
  EXPECT_EQ(compressor["status"].get<std::string>()[kQ], 'P');
  EXPECT_NEAR(compressor["var"][kW].get<double>(), kCompressorW, kEnergyTolerance);
  EXPECT_NEAR(j["processes"][1]["var"][kQ].get<double>(), kHeat, kEnergyTolerance);
  EXPECT_NEAR(j["processes"][2]["var"][kW].get<double>(), kTurbineW, kEnergyTolerance);
  for (int p = 0; p < 3; ++p) EXPECT_NEAR(j["processes"][p]["var"][kMA].get<double>(), 28.97, 1e-3) << p;
}

TEST_F(Kxcalc, JsonNumbersGiveBackTheSameFloats) {
  buildSmallDiagram();
  const float values[] = {0.1f, 1.0f / 3.0f, 1e-30f, 3.4028235e38f, -2.7182817f, 16777217.0f};
  for (int i = 0; i < 6; ++i) gDoc.states[2].var[i] = values[i];
  std::string path = dir.file("floats.kx1");
  ASSERT_EQ(writeDocument(path.c_str()), 1);
  KxcalcRun r = kxcalc(dir, "--json --no-calc " + path);
  ASSERT_EQ(r.status, 0) << r.err;
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(r.out);
  EXPECT_TRUE(j["result"].is_null());
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(static_cast<float>(j["states"][2]["var"][i].get<double>()), values[i]) << i;
  EXPECT_EQ(j["states"][1]["composition"][1]["status"], "?");
  EXPECT_EQ(j["processes"][1]["name"], "Isobaric");
}

TEST_F(Kxcalc, TextReportsOfTheBraytonChain) {
  std::string doc = saveBrayton(dir);
  KxcalcRun data = kxcalc(dir, doc);
  ASSERT_EQ(data.status, 0) << data.err;
  EXPECT_EQ(data.out.rfind("Kalvex v1.00\nFile: " + doc + "\nTime: ", 0), 0u);
  std::vector<double> t = rowValues(data.out, "Temp    [Kelvin]");
  ASSERT_EQ(t.size(), 4u);
  EXPECT_NEAR(t[1], kT2, kTempTolerance + 0.05);  // and three decimals of the mantissa
  EXPECT_NEAR(t[3], kT4, kTempTolerance + 0.05);
  std::vector<double> w = rowValues(data.out, "Work    [J/kg]");
  ASSERT_EQ(w.size(), 3u);
  EXPECT_NEAR(w[0], kCompressorW, kEnergyTolerance + 500.0);
  EXPECT_NEAR(w[2], kTurbineW, kEnergyTolerance + 500.0);

  KxcalcRun english = kxcalc(dir, "--english --landscape " + doc);
  ASSERT_EQ(english.status, 0) << english.err;
  std::vector<double> rankine = rowValues(english.out, "Temp    [Rankine]");
  ASSERT_EQ(rankine.size(), 4u);
  EXPECT_NEAR(rankine[1], 1.8 * kT2, 1.8 * kTempTolerance + 0.5);

  KxcalcRun tab = kxcalc(dir, "--tab --report flow " + doc);
  ASSERT_EQ(tab.status, 0) << tab.err;
  EXPECT_NE(tab.out.find("Process Flow Summary\n"), std::string::npos);
  EXPECT_NE(tab.out.find("Min Press[Pa]        \t  1.000e+05\t  1.000e+06\t  1.000e+05\n"), std::string::npos);

  // net work 287459 J/kg out of 805521 J/kg heat: 0.3569
  KxcalcRun wq = kxcalc(dir, "--report workheat " + doc);
  ASSERT_EQ(wq.status, 0) << wq.err;
  size_t at = wq.out.find("Overall Efficiency[1]           ");
  ASSERT_NE(at, std::string::npos) << wq.out;
  EXPECT_NEAR(std::stod(wq.out.substr(at + 32)), (kTurbineW + kCompressorW) / kHeat, 3e-3);
}

TEST_F(Kxcalc, DxfAndOutputFile) {
  std::string doc = saveBrayton(dir), out = dir.file("cycle.dxf");
  KxcalcRun r = kxcalc(dir, "--dxf -o " + out + " " + doc);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  std::string dxf = readText(out);
  EXPECT_EQ(dxf.rfind("  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n", 0), 0u);
  EXPECT_NE(dxf.find(" 20\n-1.050000\n 30\n0.0\n  7\nMONOTXT\n 40\n.25\n  1\nFlow Type: SSSF\n"), std::string::npos);
  EXPECT_EQ(dxf.find('\t'), std::string::npos);
  EXPECT_EQ(dxf.substr(dxf.size() - 19), "  0\nENDSEC\n  0\nEOF\n");
}

TEST_F(Kxcalc, StoppedCalculationExitsOne) {
  std::string doc = saveBrayton(dir);
  ASSERT_EQ(readDocument(doc.c_str()), 1);
  gDoc.processes[0].var[kMO] = -1.0f;  // refused by the input checks
  ASSERT_EQ(writeDocument(doc.c_str()), 1);
  KxcalcRun r = kxcalc(dir, "--json " + doc);
  EXPECT_EQ(r.status, 1);
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(r.out);
  EXPECT_EQ(j["result"], 0);
  ASSERT_FALSE(j["messages"].empty());
  // every message-box text is also a line of standard error
  for (const auto& m : j["messages"]) EXPECT_NE(r.err.find(m.get<std::string>() + "\n"), std::string::npos) << m;

  // a summary that cannot be evaluated is not written
  initDocument();
  buildSmallDiagram();
  gDoc.processes[0].varStatus[kMA] = kUnknown;
  ASSERT_EQ(writeDocument(doc.c_str()), 1);
  KxcalcRun wq = kxcalc(dir, "--no-calc --report workheat " + doc);
  EXPECT_EQ(wq.status, 1);
  EXPECT_EQ(wq.out, "");
  EXPECT_NE(wq.err.find("Can't evaluate Work/Heat. Missing mass flow data.\n"), std::string::npos) << wq.err;
}

// --entropy-check turns Univ. Entropy Check on: the Brayton chain makes
// entropy and passes; a compressor whose exit is typed below the isentropic
// exit temperature (500 K against 570 K: an efficiency of 1.35, which no
// one may type) makes less than none and is named.
TEST_F(Kxcalc, EntropyCheckNamesAProcessThatDecreasesTheUniverse) {
  const std::string doc = saveBrayton(dir);
  const struct {
    float exitT;  // 0: the efficiency 0.85 fixes the exit
    const char* options;
    bool named;
  } cases[] = {
      {0.0f, "--entropy-check --json ", false},
      {500.0f, "--entropy-check --json ", true},
      {500.0f, "--json ", false},  // the check is off by default
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.options << c.exitT);
    ASSERT_EQ(readDocument(doc.c_str()), 1);
    if (c.exitT > 0.0f) {
      gDoc.processes[0].varStatus[kEff] = kUnknown;
      gDoc.processes[0].var[kEff] = 0.0f;
      gDoc.states[1].var[kT] = c.exitT;
      gDoc.states[1].varStatus[kT] = kUser;
    }
    ASSERT_EQ(writeDocument(doc.c_str()), 1);
    KxcalcRun r = kxcalc(dir, c.options + doc);
    EXPECT_EQ(r.status, c.named ? 1 : 0) << r.err;  // a decrease found is a failure of the check
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(r.out);
    std::string text;  // the entropy check's message, if any
    for (const auto& m : j["messages"])
      if (m.get<std::string>().rfind("!Process", 0) == 0) text = m.get<std::string>();
    EXPECT_EQ(!text.empty(), c.named) << j["messages"];
    if (!c.named) continue;
    EXPECT_EQ(j["result"], 1);  // the calculation itself finished
    // The amount of the decrease, a positive number: no "by  -".
    EXPECT_EQ(text.rfind("!Process 0 decreases Univeral Entropy by ", 0), 0u) << text;
    EXPECT_EQ(text.find('-'), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 7), " J/s/K.") << text;
    EXPECT_NE(r.err.find(text + "\n"), std::string::npos) << r.err;
  }
}

TEST_F(Kxcalc, BadArgumentsAndUnreadableDocumentsExitTwo) {
  std::string doc = saveBrayton(dir);
  std::string missing = dir.file("missing.kx1"), damaged = std::string(KX_TEST_DATA_DIR) + "/damaged_inlet.kx1";
  struct Case {
    std::string arguments, message;
  };
  const Case cases[] = {
      {missing, "kxcalc: cannot read document '" + missing + "': no such file\n"},
      {damaged, "kxcalc: cannot read document '" + damaged + "': not a readable Kalvex document"},
      {"--bogus " + doc, "kxcalc: unknown option '--bogus'\nTry 'kxcalc --help'.\n"},
      {"--report nope " + doc, "kxcalc: unknown report 'nope' (data, flow or workheat)\n"},
      {doc + " --report", "kxcalc: option '--report' needs a value\n"},
      {doc + " -o", "kxcalc: option '-o' needs a value\n"},
      {"--json", "kxcalc: no document given\n"},
      {doc + " " + doc, "kxcalc: more than one document given"},
      {"--dxf --tab " + doc, "kxcalc: --dxf writes space-delimited text"},
      {"--dxf --json " + doc, "kxcalc: --dxf and --json cannot be combined\n"},
      {"--report flow --json " + doc, "kxcalc: --report and --json cannot be combined\n"},
      {"-o " + dir.file("no/such/folder.txt") + " " + doc, "kxcalc: cannot write '" + dir.file("no/such/folder.txt")},
  };
  for (const Case& c : cases) {
    KxcalcRun r = kxcalc(dir, c.arguments);
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.arguments;
  }
}

TEST_F(Kxcalc, HelpAndVersion) {
  KxcalcRun help = kxcalc(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: kxcalc [options] DOCUMENT\n", 0), 0u);
  KxcalcRun version = kxcalc(dir, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kxcalc (Kalvex) " KX_RELEASE "\n");
}

// The command line as people type it: -h, --opt=value, "-o -" for standard
// output, "--" before a document whose name starts with a dash.
TEST_F(Kxcalc, OptionsAsPeopleTypeThem) {
  const std::string doc = saveBrayton(dir);
  const KxcalcRun plain = kxcalc(dir, "--report flow " + doc);
  ASSERT_EQ(plain.status, 0) << plain.err;
  const auto sameReport = [&](const KxcalcRun& r) {
    // the "Time:" line differs from run to run
    const auto body = [](const std::string& t) { return t.substr(t.find('\n', t.find("Time:"))); };
    return r.status == 0 && !r.out.empty() && body(r.out) == body(plain.out);
  };
  EXPECT_TRUE(sameReport(kxcalc(dir, "--report=flow " + doc)));
  EXPECT_TRUE(sameReport(kxcalc(dir, "--report=flow -o - " + doc)));
  EXPECT_TRUE(sameReport(kxcalc(dir, "--report flow --output=- " + doc)));
  EXPECT_TRUE(sameReport(kxcalc(dir, doc + " --report=flow")));
  const KxcalcRun help = kxcalc(dir, "-h");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: kxcalc [options] DOCUMENT\n", 0), 0u);
  // a document named like an option
  std::filesystem::copy_file(doc, dir.file("-cycle.kx1"));
  const std::string dashed = "cd " + dir.path() + " && " KX_RUNTIME_DIR "/kxcalc --report=flow -- -cycle.kx1 >" +
                             dir.file("dashed.txt") + " 2>/dev/null";
  EXPECT_EQ(std::system(dashed.c_str()), 0);
  EXPECT_NE(readText(dir.file("dashed.txt")).find("Process Flow Summary"), std::string::npos) << readText(dir.file("dashed.txt"));
  const KxcalcRun unknown = kxcalc(dir, "--report=flow --frob=3 " + doc);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("kxcalc: unknown option '--frob'"), std::string::npos) << unknown.err;
}

// Nothing is written until the calculation and the report exist: a report
// that cannot be made, or an -o that cannot be written, saves no document.
TEST_F(Kxcalc, NoOutputBeforeTheReportExists) {
  const std::string doc = saveBrayton(dir);
  ASSERT_EQ(readDocument(doc.c_str()), 1);
  gDoc.processes[0].varStatus[kMO] = kUnknown;  // no mass flow: the work/heat summary cannot be evaluated
  ASSERT_EQ(writeDocument(doc.c_str()), 1);
  const std::string saved = dir.file("saved.kx1"), report = dir.file("report.txt");
  KxcalcRun r = kxcalc(dir, "--report workheat -o " + report + " --save " + saved + " " + doc);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_FALSE(std::filesystem::exists(saved)) << "--save waited for the report";
  EXPECT_FALSE(std::filesystem::exists(report));
  r = kxcalc(dir, "-o " + dir.file("no/such/folder.txt") + " --save " + saved + " " + doc);
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(std::filesystem::exists(saved)) << "--save waited for -o";
  r = kxcalc(dir, "-o " + report + " --save " + saved + " " + doc);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(saved));
  EXPECT_TRUE(std::filesystem::exists(report));
}

TEST_F(Kxcalc, JsonNamesTextLabelsAndUnits) {
  std::string doc = saveBrayton(dir);
  ASSERT_EQ(readDocument(doc.c_str()), 1);
  ASSERT_EQ(addText("Brayton cycle", 120, 60), 0);
  ASSERT_EQ(writeDocument(doc.c_str()), 1);
  gDoc.units = 0;
  const double englishT = toDisplayFactor(kT, false), englishW = toDisplayFactor(kW, true);
  initDocument();
  KxcalcRun si = kxcalc(dir, "--json " + doc), english = kxcalc(dir, "--english --json " + doc);
  ASSERT_EQ(si.status, 0) << si.err;
  ASSERT_EQ(english.status, 0) << english.err;
  const nlohmann::json a = nlohmann::json::parse(si.out), b = nlohmann::json::parse(english.out);
  EXPECT_EQ(a["units"], "si");
  EXPECT_EQ(b["units"], "english");
  EXPECT_EQ(a["names"]["state"], (std::vector<std::string>{"P", "T", "SV", "H", "U", "S", "Z", "Ve", "Vo", "A"}));
  EXPECT_EQ(a["names"]["process"], (std::vector<std::string>{"W", "TW", "Q", "TS", "eff", "MO", "MA", "VR"}));
  EXPECT_EQ(a["unitLabels"]["state"][kP], "[Pa]");
  EXPECT_NE(b["unitLabels"]["state"][kP], "[Pa]");
  ASSERT_EQ(a["texts"].size(), 1u);
  EXPECT_EQ(a["texts"][0]["text"], "Brayton cycle");
  EXPECT_EQ(a["texts"][0]["x"], 120);
  EXPECT_EQ(a["texts"][0]["y"], 60);
  // the same results, shown in the other units
  EXPECT_NEAR(b["states"][1]["var"][kT].get<double>(), a["states"][1]["var"][kT].get<double>() * englishT, 0.01);
  EXPECT_NEAR(b["processes"][0]["var"][kW].get<double>(), a["processes"][0]["var"][kW].get<double>() * englishW,
              1e-3 * std::fabs(kCompressorW * englishW));
  EXPECT_NE(englishT, 1.0);
}

// A file that is not a document, or a folder, is named as such and nothing
// else is said (no version note of whatever bytes stand where the version would).
TEST_F(Kxcalc, NotADocumentAndAFolderSaySoAlone) {
  const std::string text = dir.file("notes.kx1");
  std::string bytes(300, 'x');
  kxtest::writeFile(text, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  const std::string folder = dir.file("folder.kx1");
  std::filesystem::create_directory(folder);
  struct Case {
    std::string path, line;
  };
  const Case cases[] = {
      {text, "kxcalc: cannot read document '" + text + "': not a Kalvex document\n"},
      {folder, "kxcalc: cannot read document '" + folder + "': is a folder\n"},
  };
  for (const Case& c : cases) {
    KxcalcRun r = kxcalc(dir, c.path);
    EXPECT_EQ(r.status, 2) << c.path;
    EXPECT_EQ(r.err, c.line);
    EXPECT_EQ(r.out, "");
  }
}

// Three damages, three reasons: on standard error after kxcalc's own line,
// and in the JSON object.
TEST_F(Kxcalc, DamagedDocumentsSayWhy) {
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"damaged_inlet.kx1", "process 0: inlet state 5 beyond the 3 states"},
      {"damaged_text.kx1", "text label 0 not terminated"},
      {"damaged_truncated.kx1", "truncated after 214 bytes"},
  };
  for (const Case& c : cases) {
    const std::string path = std::string(KX_TEST_DATA_DIR) + "/" + c.file;
    KxcalcRun r = kxcalc(dir, path), j = kxcalc(dir, "--json " + path);
    EXPECT_EQ(r.status, 2) << c.file;
    EXPECT_EQ(r.err, "kxcalc: cannot read document '" + path +
                         "': not a readable Kalvex document (damaged, truncated or over the limits)\nkxcalc: " +
                         c.reason + "\n");
    EXPECT_EQ(j.status, 2) << c.file;
    const nlohmann::json failure = nlohmann::json::parse(j.out, nullptr, false);
    ASSERT_FALSE(failure.is_discarded()) << j.out;
    EXPECT_EQ(failure["reason"], c.reason);
    EXPECT_TRUE(failure["result"].is_null());
  }
}

// kxcalc links the engine alone: no window, sound, X11 or PNG library is
// loaded with it.
TEST(KxcalcLinking, LoadsNoGuiLibrary) {
  const std::string binary = KX_RUNTIME_DIR "/kxcalc";
  TempDir dir;
  const std::string out = dir.file("ldd.txt");
  ASSERT_EQ(std::system(("ldd " + binary + " >" + out + " 2>&1").c_str()), 0);
  const std::string libraries = readText(out);
  ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
  for (const char* gui : {"SDL", "X11", "xcb", "wayland", "pulse", "asound", "png", "libz."})
    EXPECT_EQ(libraries.find(gui), std::string::npos) << gui << " in\n" << libraries;
}

namespace {

// Given values that contradict one another: exit 1, each conflict once on
// standard error and in the JSON with its process, variable and values; the
// document saved afterwards holds the values as given.
TEST_F(Kxcalc, ContradictionsExitOneAndAreListed) {
  const std::string doc = saveBrayton(dir);
  ASSERT_EQ(readDocument(doc.c_str()), 1);
  known(1, kT, 500.0f);  // below the isentrope from 300 K to 1 MPa (570 K)
  ASSERT_EQ(writeDocument(doc.c_str()), 1);
  KxcalcRun r = kxcalc(dir, "--json --save " + dir.file("after.kx1") + " " + doc);
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string text = "Compressor 0: exit T 500 K implies efficiency 1.35; 0.85 given.";
  EXPECT_NE(r.err.find(text + "\n"), std::string::npos) << r.err;
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(r.out);
  EXPECT_EQ(j["result"], 0);
  ASSERT_EQ(j["conflicts"].size(), 1u) << j["conflicts"];
  const auto& c = j["conflicts"][0];
  EXPECT_EQ(c["process"], 0);
  EXPECT_TRUE(c["state"].is_null());
  EXPECT_EQ(c["variable"], "Eff");
  EXPECT_FLOAT_EQ(c["given"].get<float>(), 0.85f);
  // (T2s - T1) / (T2 - T1) with T2s = 300 K * 10^(R/cp), constant cp air.
  const double t2s = 300.0 * std::pow(10.0, 8314.34 / 28.97 / 1029.6);
  EXPECT_NEAR(c["implied"].get<double>(), (t2s - 300.0) / 200.0, 2e-3);
  EXPECT_EQ(c["message"], text);
  ASSERT_EQ(readDocument(dir.file("after.kx1").c_str()), 1);
  EXPECT_EQ(gDoc.states[1].var[kT], 500.0f);
  EXPECT_EQ(gDoc.states[1].varStatus[kT], kUser);
  EXPECT_EQ(gDoc.processes[0].var[kEff], 0.85f);
}

// A file may carry a value the data window refuses: it is still read and
// written (so that it can be mended), and a calculation stops on it.
TEST_F(Kxcalc, AValueOutOfRangeIsReadAndStopsTheCalculation) {
  const std::string doc = saveBrayton(dir);
  ASSERT_EQ(readDocument(doc.c_str()), 1);
  known(0, kP, -1e5f);
  ASSERT_EQ(writeDocument(doc.c_str()), 1);
  KxcalcRun stored = kxcalc(dir, "--no-calc --json " + doc);
  EXPECT_EQ(stored.status, 0) << stored.err;
  KxcalcRun r = kxcalc(dir, "--json " + doc);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("State 0: pressure -1.000e+05 Pa is not positive.\n"), std::string::npos) << r.err;
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(r.out);
  EXPECT_EQ(j["states"][0]["var"][0], -100000.0);
  EXPECT_EQ(j["states"][1]["status"].get<std::string>()[1], '?');  // nothing calculated
  KxcalcRun report = kxcalc(dir, doc);
  EXPECT_NE(report.out.find("Temp    [Kelvin]         3.000e+02      unknown"), std::string::npos) << report.out;
}

// Six trips through English units, JSON and back to a binary document give
// the same bytes every time, as the SI trip does.
TEST_F(Kxcalc, EnglishRoundTripsAreExact) {
  std::string doc = saveBrayton(dir);
  KxcalcRun calculated = kxcalc(dir, "--save " + dir.file("trip0.kx1") + " " + doc);
  ASSERT_EQ(calculated.status, 0) << calculated.err;
  std::string firstJson;
  for (int trip = 1; trip <= 6; ++trip) {
    SCOPED_TRACE(trip);
    const std::string from = dir.file("trip" + std::to_string(trip - 1) + ".kx1");
    const std::string json = dir.file("trip" + std::to_string(trip) + ".json");
    const std::string to = dir.file("trip" + std::to_string(trip) + ".kx1");
    KxcalcRun r = kxcalc(dir, "--no-calc --english --json -o " + json + " " + from);
    ASSERT_EQ(r.status, 0) << r.err;
    KxcalcRun back = kxcalc(dir, "--no-calc --save " + to + " " + json);
    ASSERT_EQ(back.status, 0) << back.err;
    if (trip == 1) firstJson = readText(json);
    EXPECT_EQ(readText(json), firstJson);
    if (trip > 1) {
      EXPECT_EQ(readText(to), readText(dir.file("trip1.kx1")));
    }
  }
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(firstJson);
  EXPECT_EQ(j["units"], "english");
  EXPECT_EQ(j["states"][2]["var"][1], 2520.0);  // 1400 K in degrees Rankine, read back exactly
}

}  // namespace
