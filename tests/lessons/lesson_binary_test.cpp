// The lessons played by the real kxtutor executable: headless for every
// lesson and display, and one lesson in an SDL window on a private X server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/harness_xvfb.h"
#include "lesson_support.h"
#include "platform/platform.h"
#include "platform/platform_test_support.h"

namespace {

using lessons::kBadPlayback;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

class LessonBinary : public lessons::LessonAndDisplay {};

// Headless, the executable writes every message-box text on standard error,
// so those lines are the lesson's messages; the document it leaves (asked
// for with KX_DOCUMENT_OUT) is the one the in-process run left.
TEST_P(LessonBinary, PlaysHeadlessToQuitAndLeavesTheInProcessDocument) {
  SKIP_UNLESS_RECORDING_BUILT(lesson(), ega());
  const LessonScript script = lessons::loadScript(lesson());
  kxtest::TempFolder outputs;
  const std::string left = outputs.file("left.kx1");
  kxtest::ScopedEnv documentOut("KX_DOCUMENT_OUT", left.c_str());
  const kxtest::ProcessResult r =
      kxtest::runKxtutorBinary({std::to_string(lesson())}, nullptr, lessons::lessonOptions(lesson(), ega()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.find(kBadPlayback), std::string::npos) << r.err;
  EXPECT_EQ(linesOf(r.err), lessons::echoedMessages(script));
  EXPECT_EQ(r.out, "") << "no diagnostic lines";

  const Document& inProcess = *lessons::played(lesson(), ega()).doc;
  ASSERT_EQ(readDocument(left.c_str()), 1);
  ASSERT_EQ(gDoc.stateCount, inProcess.stateCount);
  ASSERT_EQ(gDoc.processCount, inProcess.processCount);
  for (int s = 0; s < gDoc.stateCount; ++s) {
    const StateRecord &a = gDoc.states[s], &b = inProcess.states[s];
    for (int v = 0; v < kStateVars; ++v) {
      EXPECT_EQ(a.var[v], b.var[v]) << "state " << s << " variable " << v;
      EXPECT_EQ(a.varStatus[v], b.varStatus[v]) << "state " << s << " variable " << v;
    }
    ASSERT_EQ(a.specieCount, b.specieCount) << "state " << s;
    for (int k = 0; k < a.specieCount; ++k) {
      EXPECT_EQ(a.composition[k].specie, b.composition[k].specie) << "state " << s << " entry " << k;
      EXPECT_EQ(a.composition[k].fraction, b.composition[k].fraction) << "state " << s << " entry " << k;
    }
  }
  for (int p = 0; p < gDoc.processCount; ++p) {
    const ProcessRecord &a = gDoc.processes[p], &b = inProcess.processes[p];
    EXPECT_TRUE(a.type == b.type && a.inlet == b.inlet && a.exit == b.exit) << "process " << p;
    for (int v = 0; v < kProcessVars; ++v) {
      EXPECT_EQ(a.var[v], b.var[v]) << "process " << p << " variable " << v;
      EXPECT_EQ(a.varStatus[v], b.varStatus[v]) << "process " << p << " variable " << v;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllLessons, LessonBinary, lessons::everyLessonAndDisplay(), lessons::lessonAndDisplayName);

// ---------------------------------------------------------------------------
// In a window
// ---------------------------------------------------------------------------
// Lesson 1 in a window ends by itself (File > Quit in the recording); what the
// window shows at the end, read back from it (KX_WINDOW_SHOT), is the program's
// screen scaled 2x with the menu bar along its top.
TEST(LessonWindow, LessonOnePlaysInAWindowThatShowsTheMenuBar) {
  kxtest::PrivateXServer server;
  if (!server.installed()) GTEST_SKIP() << "Xvfb is not installed";
  SKIP_UNLESS_RECORDING_BUILT(1, false);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";

  kxtest::TempFolder outputs;
  // sanitizer builds: the system D-Bus library keeps one buffer for the life
  // of the process once SDL's X11 video has opened it
  const std::string suppressions = outputs.file("lsan.supp");
  ASSERT_TRUE(kxtest::writeFile(suppressions, {'l', 'e', 'a', 'k', ':', 'l', 'i', 'b', 'd', 'b', 'u', 's', '\n'}));
  const std::string shot = outputs.file("window.png");
  kxtest::RunOptions options = lessons::lessonOptions(1, false);
  options.environment = {{"DISPLAY", server.display()},
                         {"KX_DISPLAY", "window"},
                         {"KX_WINDOW_SHOT", shot},
                         {"KX_SHOTS", ""},
                         {"KX_DOCUMENT_OUT", ""},
                         {"LSAN_OPTIONS", "suppressions=" + suppressions},
                         {"LD_DEBUG", "libs"}};
  const kxtest::ProcessResult r = kxtest::runKxtutorBinary({"1"}, nullptr, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("/kxwindow.so"), std::string::npos) << "the window module was not loaded";
  EXPECT_NE(r.err.find("libSDL2"), std::string::npos) << "SDL was not loaded";
  EXPECT_EQ(r.err.find("runs headless"), std::string::npos) << "the window did not open: " << r.err;
  EXPECT_EQ(r.err.find(kBadPlayback), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("ALSA"), std::string::npos) << "with a sound device or without, nothing from the sound library";

  const RgbImage window = readPng(shot);
  ASSERT_EQ(window.width, 1280) << "no window picture";
  ASSERT_EQ(window.height, 960);
  // The six menu titles fill x 0..359 of the menu bar (white boxes with light
  // red titles); right of them the bar shows the grey background.
  const int row = 2 * 4;  // inside the title boxes, above the text's middle
  int white = 0, red = 0;
  for (int x = 0; x < 2 * 360; ++x) {
    white += window.at(x, row) == grPaletteRgb(15);
    red += window.at(x, 2 * 8) == grPaletteRgb(12);
  }
  EXPECT_GT(white, 2 * 250) << "no menu titles in the window";
  EXPECT_GT(red, 20) << "no title text in the window";
  for (int x = 2 * 370; x < 2 * 620; x += 7) EXPECT_EQ(window.at(x, row), grPaletteRgb(7)) << x;
}

// ---------------------------------------------------------------------------
// The window module
// ---------------------------------------------------------------------------
// The loader's account of every library it maps (LD_DEBUG=libs) of a kxtutor
// run of lesson 1 with these settings.
kxtest::ProcessResult loadedBy(std::vector<std::pair<std::string, std::string>> environment) {
  kxtest::RunOptions options = lessons::lessonOptions(1, false);
  options.environment = std::move(environment);
  options.environment.emplace_back("LD_DEBUG", "libs");
  return kxtest::runKxtutorBinary({"1"}, nullptr, options);
}

// A lesson that opens no window never maps the window module or SDL, whether
// headless is asked for or there is no display; the loader's account does
// list the libraries the program links (libpng).
TEST(WindowModule, AHeadlessLessonLoadsNoSdl) {
  SKIP_UNLESS_RECORDING_BUILT(1, false);
  const std::vector<std::pair<std::string, std::string>> cases[] = {
      {{"KX_DISPLAY", "headless"}},
      {{"KX_DISPLAY", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
  };
  for (const auto& environment : cases) {
    const kxtest::ProcessResult r = loadedBy(environment);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("libpng16"), std::string::npos) << "no account of the libraries: " << r.err;
    EXPECT_EQ(r.err.find("kxwindow"), std::string::npos) << "the window module was loaded";
    for (const char* gui : {"SDL", "libX11", "xcb", "wayland", "pulse", "asound"})
      EXPECT_EQ(r.err.find(gui), std::string::npos) << gui << " was loaded";
  }
}

// Without the module beside the program a window that is asked for cannot
// open: the program says so in one line and plays the lesson headless to its
// end, with the same messages.
TEST(WindowModule, WithoutTheModuleTheLessonPlaysHeadless) {
  SKIP_UNLESS_RECORDING_BUILT(1, false);
  kxtest::RunOptions options = lessons::lessonOptions(1, false);
  options.skipData = {"kxwindow.so"};
  options.environment = {{"KX_DISPLAY", "window"}, {"DISPLAY", ":9999"}};
  const kxtest::ProcessResult r = kxtest::runKxtutorBinary({"1"}, nullptr, options);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = linesOf(r.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("Kalvex runs headless (the window module window/kxwindow.so could not be loaded: ", 0), 0u)
      << lines[0];
  EXPECT_NE(lines[0].find("kxwindow.so: cannot open shared object file"), std::string::npos) << lines[0];
  lines.erase(lines.begin());
  EXPECT_EQ(lines, lessons::echoedMessages(lessons::loadScript(1)));
}

}  // namespace
