// What the five lessons teach together: every palette tool and every menu
// command of the tutorial edition; the features they leave to the live
// edition are named; the lessons write no files; and the example documents
// the build draws for them hold the diagrams they describe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lesson_support.h"
#include "ui/ui.h"

namespace {

namespace fs = std::filesystem;

std::vector<LessonScript> allScripts() {
  std::vector<LessonScript> scripts;
  for (int n = 1; n <= lessons::kLessonCount; ++n) scripts.push_back(lessons::loadScript(n));
  return scripts;
}

// Menu commands of the live edition only: this edition's Print does nothing,
// and its recordings are played, not made.
bool liveEditionOnly(const std::string& title, const std::string& item) {
  return item == "Print" || (title == "Misc" && (item == "Record" || item == "Playback" || item == "Stop"));
}

std::string itemAsWritten(const char* item) {
  std::string s = item;
  std::replace(s.begin(), s.end(), '\t', ' ');
  return s;
}

TEST(LessonCoverage, TheLessonsPressEveryToolAndEveryMenuCommand) {
  std::set<std::string> tools, menus;
  std::map<std::string, std::set<int>> lessonsOf;
  const std::vector<LessonScript> scripts = allScripts();
  for (size_t k = 0; k < scripts.size(); ++k)
    for (const LessonCommand& c : scripts[k].commands) {
      if (c.verb == "tool") tools.insert(c.args[0]);
      if (c.verb == "open") tools.insert("SHOW/MODIFY");
      if (c.verb == "menu") menus.insert(c.args[0] + " > " + c.args[1]);
      std::string what = c.verb == "menu" ? c.args[1] : c.verb == "button" ? c.args[0] : c.verb;
      lessonsOf[what].insert(static_cast<int>(k) + 1);
    }
  for (int t = 0; t < kProcessTypeCount; ++t) EXPECT_TRUE(tools.count(kProcessTypeNames[t])) << kProcessTypeNames[t];
  for (const MenuRecord& m : kMenus)
    for (int i = 0; i < m.itemCount; ++i) {
      const std::string item = itemAsWritten(m.items[i]);
      const bool taught = menus.count(std::string(m.title) + " > " + item) > 0;
      if (liveEditionOnly(m.title, item))
        EXPECT_FALSE(taught) << m.title << " > " << item << " belongs to the live edition";
      else
        EXPECT_TRUE(taught) << m.title << " > " << item;
    }
  // the everyday commands come back in more than one lesson
  for (const char* what : {"scroll", "Zoom In", "Zoom Out", "Undo", "Cut", "Copy", "Paste", "Clear State Varbls",
                           "Edit Specie Data", "Calculate", "Redraw", "REDUCE"})
    EXPECT_GE(lessonsOf[what].size(), 2u) << what;
  // the last lesson names what only the live edition does
  std::string last;
  for (const LessonCommand& c : scripts.back().commands)
    if (c.verb == "say")
      for (const std::string& line : c.args) last += line + " ";
  for (const char* feature : {"kalvex", "Print", "Record", "Playback", "Stop"})
    EXPECT_NE(last.find(feature), std::string::npos) << feature;
}

// Calculate is taught with Auto Calculate off: the option is pressed before
// Misc > Calculate in the same lesson.
TEST(LessonCoverage, CalculateIsPressedWithAutoCalculateOff) {
  int lessonsWithIt = 0;
  for (const LessonScript& script : allScripts()) {
    bool off = false, taught = false;
    for (const LessonCommand& c : script.commands) {
      if (c.verb == "option" && c.args[0] == "Auto Calculate") off = !off;
      if (c.verb == "menu" && c.args[1] == "Calculate") {
        EXPECT_TRUE(off) << script.title << ": Calculate with Auto Calculate on";
        taught = true;
      }
    }
    EXPECT_FALSE(off) << script.title << " leaves Auto Calculate off";
    lessonsWithIt += taught;
  }
  EXPECT_GE(lessonsWithIt, 2);
}

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
  return names;
}

// A lesson runs where the program is installed and may run again: it leaves
// the program folder and the working folder as it found them.
class LessonFiles : public lessons::LessonAndDisplay {};

TEST_P(LessonFiles, ALessonWritesNoFiles) {
  SKIP_UNLESS_RECORDING_BUILT(lesson(), ega());
  kxtest::TempFolder work;
  kxtest::RunOptions options = lessons::lessonOptions(lesson(), ega());
  options.workingFolder = work.path();
  options.environment = {{"KX_DOCUMENT_OUT", ""}, {"KX_SHOTS", ""}};
  const kxtest::ProcessResult r = kxtest::runKxtutorBinary({std::to_string(lesson())}, nullptr, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(namesIn(work.path()).empty()) << "the lesson left files in the working folder";
}

INSTANTIATE_TEST_SUITE_P(AllLessons, LessonFiles, lessons::everyLessonAndDisplay(), lessons::lessonAndDisplayName);

// ---------------------------------------------------------------------------
// The example documents beside the program
// ---------------------------------------------------------------------------
constexpr double kAirCp = 1029.6, kAirR = 8314.34 / 28.97;

bool readExample(const char* name) {
  const std::string path = std::string(KX_RUNTIME_DIR) + "/" + name;
  return fs::exists(path) && readDocument(path.c_str()) == 1;
}

TEST(ExampleDocuments, TheBraytonCycle) {
  ASSERT_TRUE(readExample("brayton.kx1"));
  ASSERT_EQ(gDoc.stateCount, 4);
  ASSERT_EQ(gDoc.processCount, 3);
  EXPECT_EQ(gDoc.processes[1].type, kIsobaric);
  const double t2 = 300.0 * (1.0 + (std::pow(10.0, kAirR / kAirCp) - 1.0) / 0.85);
  const double t4 = 1400.0 - 0.9 * (1400.0 - 1400.0 * std::pow(0.1, kAirR / kAirCp));
  EXPECT_NEAR(gDoc.states[1].var[kT], t2, 1.0);
  EXPECT_NEAR(gDoc.states[3].var[kT], t4, 1.0);
  EXPECT_EQ(gDoc.textCount, 1) << "its title label";
}

TEST(ExampleDocuments, TheClosedSystemCycle) {
  ASSERT_TRUE(readExample("closed.kx1"));
  ASSERT_EQ(gDoc.flowType, kUSUF);
  ASSERT_EQ(gDoc.stateCount, 5);
  const double k = kAirR / kAirCp;
  const double t1 = 300.0 * std::pow(20.0, k);            // isentropic to 2 MPa
  const double p2 = 2e6 * 1800.0 / t1;                     // constant volume to 1800 K
  const double t3 = 1800.0 * std::pow(1e5 / p2, k);        // isentropic to 100 kPa
  EXPECT_NEAR(gDoc.states[1].var[kT], t1, 1.0);
  EXPECT_NEAR(gDoc.states[2].var[kP], p2, p2 * 1e-3);
  EXPECT_NEAR(gDoc.states[3].var[kT], t3, 1.0);
  EXPECT_EQ(gDoc.states[4].var[kT], 300.0f);
}

TEST(ExampleDocuments, TheCombustorWithExcessAir) {
  ASSERT_TRUE(readExample("combustor.kx1"));
  ASSERT_EQ(gDoc.processCount, 3);
  ASSERT_EQ(gDoc.processes[2].type, kReactor);
  // CH4 + 3 (O2 + 3.762 N2): CO2 1, H2O 2, O2 1, N2 11.28 of 15.28
  const int burnt = gDoc.processes[2].exit;
  const StateRecord& s = gDoc.states[burnt];
  const struct {
    const char* name;
    double moles;
  } products[] = {{"CO2", 1.0}, {"H2O", 2.0}, {"O2", 14.28 * 0.21 - 2.0}, {"N2", 14.28 * 0.79}};
  for (const auto& p : products) {
    double x = 0.0;
    for (int e = 0; e < s.specieCount; ++e)
      if (std::strcmp(gDoc.species[s.composition[e].specie].name, p.name) == 0) x = s.composition[e].fraction;
    EXPECT_NEAR(x, p.moles / 15.28, 1e-5) << p.name;
  }
  EXPECT_GT(s.var[kT], 1500.0f);
  EXPECT_LT(s.var[kT], 2200.0f) << "excess air cools the flame";
}

}  // namespace
