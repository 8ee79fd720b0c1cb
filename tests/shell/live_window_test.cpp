// The live edition end to end. One session — an Infinite Source and a
// Compressor, P, T and the efficiency typed, Calculate, Save As, Quit, all of
// it recorded with Misc > Record — is worked out in-process (where every
// press is placed on what the program drew), then given to the real kalvex in
// a window on a private X server by xdotool, as a user would. The saved
// document through kxcalc has the closed-form exit temperature, and the
// recording played back by kxtutor leaves the same document.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "document/document.h"
#include "harness/harness.h"
#include "harness/harness_xvfb.h"
#include "live_support.h"
#include "live_window_support.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

using live_test::kEnter;
using live_test::kEnterScan;
constexpr int kDeleteScan = 83;
constexpr int kEscapeKey = 27, kEscapeScan = 1;
constexpr int kNumberField = 11;                        // characters of a number's edit field
constexpr double kAirCp = 1029.6, kAirR = 8314.34 / 28.97;  // J/kg/K, the built-in air
constexpr double kClosedFormTolerance = 2.0;            // K: constant cp against the polynomial

// T2 of a compressor from 300 K, ratio 10, efficiency 0.85 with constant cp
double compressorExit() {
  const double t2s = 300.0 * std::pow(10.0, kAirR / kAirCp);
  return 300.0 + (t2s - 300.0) / 0.85;
}

// What the user does, kept so that xdotool can do it again.
struct Action {
  enum Kind { Click, Key, Text, Quit } kind;
  int x = 0, y = 0;
  int character = 0, scan = 0;
  std::string text;
};

struct Session : live_test::Steps {
  std::vector<Action> actions;

  void click(int x, int y) {
    actions.push_back({Action::Click, x, y, 0, 0, ""});
    kxtest::pushClick(x, y);
  }
  void key(int character, int scan) {
    actions.push_back({Action::Key, 0, 0, character, scan, ""});
    kxtest::pushKey(character, scan);
  }
  void text(const std::string& t) {
    actions.push_back({Action::Text, 0, 0, 0, 0, t});
    kxtest::pushText(t.c_str());
  }
  void quit() {
    actions.push_back({Action::Quit, 0, 0, 0, 0, ""});
    kxtest::pushQuit();
  }
  void target(const std::string& name) {
    int x = 0, y = 0;
    if (!targetPoint(name.c_str(), x, y)) ADD_FAILURE() << "no target " << name;
    click(x, y);
  }
  void menu(const char* title, const char* item) {
    int x = 0, y = 0, ix = 0, iy = 0;
    if (!menuTitlePoint(title, x, y) || !menuItemPoint(title, item, ix, iy)) ADD_FAILURE() << title << " > " << item;
    click(x, y);
    click(ix, iy);
  }
  void tool(int type) {
    int x = 0, y = 0;
    if (!paletteToolPoint(type, x, y)) ADD_FAILURE() << "no tool " << type;
    click(x, y);
  }
  void name(const std::string& file) {  // the file dialog: type a name over the suggested one, end the field, OK
    target("name field");
    for (int k = 0; k < kNameFieldLength; ++k) key(0, kDeleteScan);
    text(file);
    key(kEnter, kEnterScan);
    key(kEnter, kEnterScan);
  }
  void nameThenOk(const std::string& file) {  // the live file dialog: Enter in the name field is OK
    target("name field");
    for (int k = 0; k < kNameFieldLength; ++k) key(0, kDeleteScan);
    text(file);
    key(kEnter, kEnterScan);
  }
  // a value of the open data dialog typed over the old one
  void set(int kind, int index, int var, const std::string& value) {
    int x = 0, y = 0, fx = 0, fy = 0;
    if (!dataDialogValuePoint(kind, index, var, x, y) || !dataDialogFieldStart(kind, index, var, fx, fy))
      ADD_FAILURE() << "no line " << var;
    click(x, y);
    click(fx, fy);
    for (int k = 0; k <= kNumberField; ++k) key(0, kDeleteScan);
    text(value);
    key(kEnter, kEnterScan);
  }
  static constexpr int kNameFieldLength = 12;  // the program folder's example documents give a suggestion
};

// The session, step by step: each step runs when the program waits for the
// user, so it can look at what is on the screen.
void buildSession(Session& s) {
  s.then([&s] { s.menu("Misc", "Record"); })
      .then([&s] { s.name("session.rec"); })
      .then([&s] { s.click(200, 150); })  // the Infinite Source tool is chosen at start
      .then([&s] { s.tool(kCompressor); })
      .then([&s] { s.click(gDoc.states[0].x, gDoc.states[0].y); })
      .then([&s] { s.click(360, 150); })
      .then([&s] { s.click(gDoc.states[0].x, gDoc.states[0].y); })  // SHOW/MODIFY: the data dialog
      .then([&s] { s.set(1, 0, kP, "1e5"); })
      .then([&s] { s.set(1, 0, kT, "300"); })
      .then([&s] { s.set(1, 0, kVe, "0"); })
      .then([&s] { s.target("OK"); })
      .then([&s] { s.click(gDoc.states[1].x, gDoc.states[1].y); })
      .then([&s] { s.set(1, 1, kP, "1e6"); })
      .then([&s] { s.set(1, 1, kVe, "0"); })
      .then([&s] { s.target("OK"); })
      .then([&s] { s.click(gDoc.processes[0].x, gDoc.processes[0].y); })
      .then([&s] { s.set(0, 0, kEff, "0.85"); })
      .then([&s] { s.target("OK"); })
      .then([&s] { s.menu("Misc", "Calculate"); })
      .then([&s] { s.menu("File", "Save As..."); })
      .then([&s] { s.name("cycle.kx1"); })
      .then([&s] { s.quit(); });
}

std::string xdotoolKey(const Action& a) {
  if (a.character == kEnter) return "Return";
  if (a.character == kEscapeKey) return "Escape";
  if (a.character == 0 && a.scan == kDeleteScan) return "Delete";
  if (a.character == ' ') return "space";
  return std::string(1, static_cast<char>(a.character));
}

int run(const std::string& command) { return kxtest::shellStatus(command); }

std::string output(const std::string& command) { return kxtest::shellOutput(command); }

double exitTemperature(const std::string& document) {
  const std::string json = output(std::string(KX_RUNTIME_DIR "/kxcalc --no-calc --json ") + document + " 2>/dev/null");
  if (json.empty()) return -1.0;
  return nlohmann::json::parse(json)["states"][1]["var"][kT].get<double>();
}

// The document a recording saves as cycle.kx1 when kxtutor plays it.
std::vector<uint8_t> replayedDocument(const std::vector<uint8_t>& recording) {
  kxtest::RunOptions replay;
  replay.rawRecording = recording;
  replay.keepFolder = true;
  kxtest::TempFolder work;
  const fs::path before = fs::current_path();
  fs::current_path(work.path());
  kxtest::RunResult played = kxtest::runKxtutor(kxtest::Recording{}, replay);
  fs::current_path(before);
  fs::remove_all(played.folder);
  EXPECT_TRUE(played.messages.empty()) << played.lastMessage;
  return kxtest::readFile(work.file("cycle.kx1"));
}

// kalvex in a window on a private X server, in a program folder of its own
// and a working folder apart, driven by xdotool.
struct WindowProgram : live_test::KalvexWindow {
  void act(const Action& a) {
    std::string command;
    switch (a.kind) {
      case Action::Click: command = at(a.x, a.y) + "click 1"; break;
      case Action::Key: command = "key " + xdotoolKey(a); break;
      case Action::Text: command = "type --delay 5 '" + a.text + "'"; break;
      case Action::Quit: command = "key ctrl+q"; break;
    }
    EXPECT_EQ(run(x + command + " 2>/dev/null"), 0) << command;
    usleep(20000);
  }
};

TEST(LiveWindow, ASessionWithTheMouseAndKeyboardSavesRecordsAndReplays) {
  // 1. in-process: the session's presses, and the document it leaves
  Session session;
  buildSession(session);
  kxtest::RunOptions options;
  options.keepFolder = true;
  kxtest::RunResult inProcess = kxtest::runKalvex({}, session.driver(), options);
  const std::string folder = inProcess.folder;
  ASSERT_EQ(session.next, session.steps.size()) << "the session stopped early";
  EXPECT_EQ(inProcess.status, 0);
  EXPECT_TRUE(inProcess.messages.empty()) << inProcess.messages.front();
  const std::vector<uint8_t> saved = kxtest::readFile(folder + "cycle.kx1");
  const std::vector<uint8_t> recording = kxtest::readFile(folder + "session.rec");
  fs::remove_all(folder);
  ASSERT_FALSE(saved.empty());
  ASSERT_GT(recording.size(), 4u + 10u * 50u);

  // the recording played back in-process by the tutorial edition gives the same file
  EXPECT_EQ(replayedDocument(recording), saved) << "kxtutor's playback saved another document";

  // 2. the real program in a window, driven by xdotool
  WindowProgram window;
  if (!window.available()) GTEST_SKIP() << window.why;
  ASSERT_TRUE(window.start({}));
  EXPECT_EQ(window.titleWithout("", 10), "untitled - Kalvex");
  for (const Action& a : session.actions) window.act(a);
  ASSERT_TRUE(window.ended()) << "kalvex did not quit";
  EXPECT_EQ(window.status, 0);
  kxtest::TempFolder& work = window.work;

  const std::string document = work.file("cycle.kx1");
  EXPECT_EQ(kxtest::readFile(document), saved) << "the window session saved another document";
  EXPECT_NEAR(exitTemperature(document), compressorExit(), kClosedFormTolerance);
  const std::vector<uint8_t> windowRecording = kxtest::readFile(work.file("session.rec"));
  ASSERT_GT(windowRecording.size(), 4u + 10u * 50u) << "nothing recorded";
  EXPECT_EQ(replayedDocument(windowRecording), saved) << "the window's recording replays to another document";
}

}  // namespace

namespace {

// Misc > Plot in a window: S and a name ending .png write the chart there.
TEST(LiveWindow, TheShownChartIsSavedAsPng) {
  Session session;
  session.then([&session] { session.menu("Misc", "Calculate"); })
      .then([&session] { session.menu("Misc", "Plot"); })
      .then([&session] { session.key('s', 31); })
      .then([&session] { session.name("cycle.png"); })
      .then([&session] { session.key(' ', 57); })
      .then([&session] { session.quit(); });
  kxtest::RunOptions options;
  options.keepFolder = true;
  kxtest::RunResult inProcess = kxtest::runKalvex({"brayton.kx1"}, session.driver(), options);
  ASSERT_EQ(session.next, session.steps.size()) << "the session stopped early";
  const std::vector<uint8_t> inProcessPng = kxtest::readFile(inProcess.folder + "cycle.png");
  fs::remove_all(inProcess.folder);
  ASSERT_GT(inProcessPng.size(), 20000u);

  WindowProgram window;
  if (!window.available()) GTEST_SKIP() << window.why;
  std::error_code ec;
  fs::copy_file(KX_RUNTIME_DIR "/brayton.kx1", window.work.file("brayton.kx1"), ec);
  ASSERT_TRUE(window.start({"brayton.kx1"}));
  for (const Action& a : session.actions) window.act(a);
  ASSERT_TRUE(window.ended()) << "kalvex did not quit";
  EXPECT_EQ(window.status, 0);
  const std::vector<uint8_t> png = kxtest::readFile(window.work.file("cycle.png"));
  ASSERT_GT(png.size(), 20000u) << "no chart in cycle.png";  // a blank picture of that size packs to a few KB
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  EXPECT_EQ(png[16] << 24 | png[17] << 16 | png[18] << 8 | png[19], 1200);
}

// kalvex --lesson 1 in a window: the lesson plays to its end (the title stops
// saying so), then the student's clicks place a source in the lesson's diagram.
TEST(LiveWindow, LessonOneHandsTheDiagramToTheStudent) {
  if (!fs::exists(KX_RUNTIME_DIR "/vgatuto1.rec")) GTEST_SKIP() << "lesson 1 is not built";
  WindowProgram window;
  if (!window.available()) GTEST_SKIP() << window.why;
  // the points, from the layout the program computes
  kxtest::useDataFont();
  computeLayout();
  int tx = 0, ty = 0;
  ASSERT_TRUE(paletteToolPoint(kInfiniteSource, tx, ty));
  ASSERT_TRUE(window.start({"--lesson", "1"}));
  EXPECT_EQ(window.titleWithout("playing", 60), "untitled * - Kalvex") << "the lesson did not end";
  const Action enter{Action::Key, 0, 0, kEnter, kEnterScan, ""};
  window.act(enter);                                          // the hand-over message
  window.act({Action::Click, tx, ty, 0, 0, ""});
  window.act({Action::Click, 500, 380, 0, 0, ""});
  window.act({Action::Quit, 0, 0, 0, 0, ""});
  window.act({Action::Key, 0, 0, 'd', 0, ""});                 // "Save changes to untitled?": Don't Save
  ASSERT_TRUE(window.ended());
  EXPECT_EQ(window.status, 0);

  // the same lesson in-process tells how many states it leaves
  const std::vector<uint8_t> out = kxtest::readFile(window.work.file("out.kx1"));
  ASSERT_FALSE(out.empty()) << "no document written at the end";
  const std::string path = window.work.file("out.kx1");
  ASSERT_EQ(readDocument(path.c_str()), 1);
  const int student = gDoc.stateCount;
  kxtest::RunOptions options;
  options.files = {{"vgatuto1.rec", kxtest::readFile(KX_RUNTIME_DIR "/vgatuto1.rec")}};
  kxtest::runKalvex({"--lesson", "1"}, [] { return false; }, options);
  EXPECT_EQ(student, gDoc.stateCount + 1);
}

}  // namespace

namespace {

// The command line: bad arguments get the usage line and status 2, before
// any window opens; --help and --version answer on standard output.
TEST(LiveCommandLine, BadArgumentsGiveTheUsageAndStatusTwo) {
  kxtest::TempFolder folder;
  const std::string out = folder.file("out"), err = folder.file("err");
  const auto kalvex = [&](const std::string& arguments) {
    return run("KX_DISPLAY=headless CPU_COUNT=0 " KX_RUNTIME_DIR "/kalvex " + arguments + " >" + out + " 2>" + err +
               " </dev/null");
  };
  const char* usage = "Usage: kalvex [--scale N] [DOCUMENT | --lesson N | --play FILE.rec]\n";
  for (const char* bad : {"--scale 0", "--scale 17", "--scale", "--scale 1.25", "--scale 1,5", "--lesson x", "--lesson 0", "--play", "a.kx1 b.kx1",
                          "--lesson 1 --play a.rec", "--frobnicate"}) {
    EXPECT_EQ(kalvex(bad), 2) << bad;
    const std::vector<uint8_t> said = kxtest::readFile(err);
    EXPECT_EQ(std::string(said.begin(), said.end()), usage) << bad;
  }
  EXPECT_EQ(kalvex("--help"), 0);
  const std::vector<uint8_t> help = kxtest::readFile(out);
  EXPECT_EQ(std::string(help.begin(), help.end()).rfind(usage, 0), 0u);
  EXPECT_EQ(kalvex("--version"), 0);
  const std::vector<uint8_t> version = kxtest::readFile(out);
  EXPECT_EQ(std::string(version.begin(), version.end()), "kalvex (Kalvex) " KX_RELEASE "\n");
}

// kalvex DOCUMENT takes the JSON form kxcalc writes as the document itself
// (the run leaves the very bytes of the binary file it was written from), and
// says nothing about versions or limits; JSON it refuses gets the one message
// of a document that cannot be read, and an empty diagram.
TEST(LiveCommandLine, OpensTheJsonFormOfADocument) {
  kxtest::TempFolder folder;
  const std::string json = folder.file("cycle.json"), left = folder.file("left.kx1"), err = folder.file("err");
  ASSERT_EQ(run(KX_RUNTIME_DIR "/kxcalc --no-calc --json " KX_RUNTIME_DIR "/brayton.kx1 >" + json), 0);
  const auto kalvex = [&](const std::string& document) {
    std::error_code ec;
    fs::remove(left, ec);
    return run("cd " + folder.path() + " && KX_DISPLAY=headless CPU_COUNT=0 KX_DOCUMENT_OUT=" + left + " " KX_RUNTIME_DIR
               "/kalvex " + document + " 2>" + err + " </dev/null");
  };
  ASSERT_EQ(kalvex("cycle.json"), 0);
  EXPECT_EQ(kxtest::readFile(left), kxtest::readFile(KX_RUNTIME_DIR "/brayton.kx1"));
  const std::vector<uint8_t> said = kxtest::readFile(err);
  EXPECT_EQ(std::string(said.begin(), said.end()), "") << "no message for a document that opens";

  kxtest::writeFile(folder.file("bad.json"), {'{', '"', 'f', 'l', 'o', 'w', 'T', 'y', 'p', 'e', '"', ':', '7', '}'});
  ASSERT_EQ(kalvex("bad.json"), 0);
  const std::vector<uint8_t> refused = kxtest::readFile(err);
  EXPECT_EQ(std::string(refused.begin(), refused.end()), "message: File not found, or could not be read.\n");
  ASSERT_EQ(readDocument(left.c_str()), 1);
  EXPECT_EQ(gDoc.stateCount, 0);
  EXPECT_EQ(gDoc.processCount, 0);
}

// The window opens at the scale asked for, and by default at the largest that
// fits the display (two on the private server's 1400x1100 screen).
TEST(LiveWindow, OpensAtTheScaleAskedForOrTheLargestThatFits) {
  for (const auto& [arguments, width] :
       {std::pair<std::vector<std::string>, int>{{"--scale", "1"}, 640}, {{"--scale", "1.5"}, 960}, {{}, 1280}}) {
    WindowProgram window;
    if (!window.available()) GTEST_SKIP() << window.why;
    ASSERT_TRUE(window.start(arguments));
    const std::string geometry = output(window.x + "getwindowgeometry --shell " + window.id);
    EXPECT_NE(geometry.find("WIDTH=" + std::to_string(width) + "\n"), std::string::npos) << geometry;
    window.act({Action::Quit, 0, 0, 0, 0, ""});
    EXPECT_TRUE(window.ended());
    EXPECT_EQ(window.status, 0);
  }
}

}  // namespace

namespace {

// Misc > Record over the user's own recording, in a real window: the program
// asks "! Replace File?" and CANCEL keeps the file as it was (were nothing
// asked, the recording would replace it when the program quits).
TEST(LiveWindow, RecordOverAnExistingRecordingAsksAndCancelKeepsIt) {
  const std::vector<uint8_t> mine = {0, 0, 128, 63, 1, 0, 0, 0, 10, 0, 20, 0, 0, 0};
  Session session;
  session.then([&session] { session.menu("Misc", "Record"); })
      .then([&session] { session.nameThenOk("mine.rec"); })
      .then([&session] { session.key(kEscapeKey, kEscapeScan); })  // CANCEL
      .then([&session] { session.quit(); });
  kxtest::RunOptions options;
  options.files = {{"mine.rec", mine}};
  options.keepFolder = true;
  kxtest::RunResult inProcess = kxtest::runKalvex({}, session.driver(), options);
  ASSERT_EQ(session.next, session.steps.size());
  EXPECT_EQ(inProcess.messages, std::vector<std::string>{"! Replace File?"});
  EXPECT_EQ(kxtest::readFile(inProcess.folder + "mine.rec"), mine);
  fs::remove_all(inProcess.folder);

  WindowProgram window;
  if (!window.available()) GTEST_SKIP() << window.why;
  ASSERT_TRUE(kxtest::writeFile(window.work.file("mine.rec"), mine));
  ASSERT_TRUE(window.start({}));
  for (const Action& a : session.actions) window.act(a);
  ASSERT_TRUE(window.ended()) << "kalvex did not quit";
  EXPECT_EQ(window.status, 0);
  EXPECT_EQ(kxtest::readFile(window.work.file("mine.rec")), mine) << "CANCEL kept the recording";
  for (const auto& entry : fs::directory_iterator(window.work.path()))
    EXPECT_EQ(entry.path().filename().string().find(".kxtmp"), std::string::npos) << entry.path();
}

}  // namespace

namespace {

std::vector<uint8_t> encodedDocument() {
  std::vector<uint8_t> bytes(kMaxDocumentFileBytes);
  bytes.resize(static_cast<size_t>(encodeDocument(gDoc, bytes.data(), kMaxDocumentFileBytes)));
  return bytes;
}

// SIGTERM in the middle of an edit in a real window: the program ends in
// order (no temporary file left, status 128 + 15) and keeps the edit, which
// the next start offers and brings back as it was.
TEST(LiveWindow, SigtermDuringAnEditKeepsItForTheNextStart) {
  Session session;
  session.then([&session] { session.click(200, 150); })  // an Infinite Source
      .then([&session] { session.tool(kCompressor); })
      .then([&session] { session.click(gDoc.states[0].x, gDoc.states[0].y); })
      .then([&session] { session.click(360, 150); });
  kxtest::runKalvex({}, session.driver());
  ASSERT_EQ(session.next, session.steps.size());
  const std::vector<uint8_t> edited = encodedDocument();
  ASSERT_GT(gDoc.processCount, 0);

  WindowProgram window;
  if (!window.available()) GTEST_SKIP() << window.why;
  kxtest::TempFolder state;
  {
    kxtest::ScopedEnv home("XDG_STATE_HOME", state.path().c_str());
    ASSERT_TRUE(window.start({}));
  }
  for (const Action& a : session.actions) window.act(a);
  std::string title;
  for (int waited = 0; waited < 100 && title.find(" *") == std::string::npos; ++waited) {
    title = window.title();
    usleep(100000);
  }
  EXPECT_EQ(title, "untitled * - Kalvex");
  usleep(300000);  // the last click handled
  ASSERT_EQ(kill(window.child, SIGTERM), 0);
  ASSERT_TRUE(window.ended()) << "kalvex did not end on SIGTERM";
  EXPECT_EQ(window.status, 128 + SIGTERM);
  for (const std::string& folder : {window.work.path(), window.programFolder.path()})
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".kxtmp"), std::string::npos) << name;
      EXPECT_EQ(name.find(".xxx"), std::string::npos) << name;
    }

  kxtest::ScopedEnv home("XDG_STATE_HOME", state.path().c_str());
  std::vector<uint8_t> recovered;
  live_test::Steps next;
  next.then([] { live_test::enter(); })
      .then([&] {
        recovered = encodedDocument();
        return false;
      });
  kxtest::RunResult again = kxtest::runKalvex({}, next.driver());
  ASSERT_FALSE(again.messages.empty());
  EXPECT_EQ(again.messages[0], "Recover unsaved changes to untitled?");
  EXPECT_EQ(recovered, edited) << "the document offered is the one edited";
}

}  // namespace
