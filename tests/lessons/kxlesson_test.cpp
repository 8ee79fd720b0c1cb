// kxlesson, the lesson compiler as teachers use it: small scripts with one
// fault each are refused with the line and the reason, never a crash or a
// recording; good scripts give recordings that play; the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "harness/harness.h"
#include "lesson_script.h"
#include "lesson_support.h"
#include "ui/ui.h"

namespace {

// Filled in two steps by compileText: when parsing fails, ok stays false and result stays as
// constructed. Both steps report through the same error, so a test can read it without knowing
// which one refused the script.
struct Compiled {
  bool parsed = false, ok = false;
  LessonError error;
  LessonResult result;
  LessonScript script;
};

// Compiles a script in-process for one display, as kxlesson does.
Compiled compileText(const std::string& text, bool ega = true) {
  Compiled c;
  c.parsed = parseLessonScript(text, c.script, c.error);
  if (!c.parsed) return c;
  // These guards are named objects because they have to live until the function returns: they must
  // still hold while compileLesson runs, so that settings in the tester's own shell do not change
  // the outcome.
  kxtest::ScopedEnv adapter("KX_ADAPTER", nullptr), display("KX_DISPLAY", nullptr), cpu("CPU_COUNT", nullptr);
  kxtest::ScopedEnv shots("KX_SHOTS", nullptr), lessonShots("KX_LESSON_SHOTS", nullptr);
  kxtest::ScopedEnv trace("KX_LESSON_TRACE", nullptr), documentOut("KX_DOCUMENT_OUT", nullptr);
  kxtest::TempFolder folder;
  kxtest::copyRuntimeData(folder);
  const std::string program = folder.file("kxtutor");
  // The program path handed to compileLesson names an empty file beside the copied runtime data.
  // The folder is a local too, so c.result must not be expected to lead to files in it after the
  // return.
  kxtest::writeFile(program, {});
  c.ok = compileLesson(c.script, ega, program.c_str(), c.result, c.error);
  return c;
}

// The bytes of a recording file of compiled events.
std::vector<uint8_t> recordingFile(const std::vector<LessonEvent>& events, bool ega) {
  // The scale has to belong to the display the events were compiled for: the 350-line one for EGA,
  // the 480-line one otherwise. The events are passed on raw, with their positions and pauses
  // unchanged.
  kxtest::Recording recording(ega ? kxtest::kScale350 : kxtest::kScale480);
  for (const LessonEvent& e : events) recording.raw(e.kind, e.data, e.x, e.y, e.pause);
  return recording.bytes();
}

// The start of most scripts: narration, and an air source (state 0).
const std::string kSource =
    "say \"A test lesson.\"\n"          // line 1
    "tool \"Infinite Source\"\n"        // line 2
    "click 60 70\n";                    // line 3

struct BadScript {
  const char* what;
  std::string text;
  // Counted from 1; 0 stands for a fault of the script as a whole, as in the row with no commands.
  int line;                              // where the fault is reported
  const char* reason;                    // a part of the reason
};

const BadScript kBadScripts[] = {
    // words the parser refuses before anything runs
    {"unknown command", kSource + "frobnicate 3\n", 4, "unknown command \"frobnicate\""},
    {"unknown tool", "tool \"Blender\"\n", 1, "unknown tool \"Blender\""},
    {"unknown menu item", "menu \"File\" \"Printer\"\n", 1, "no menu item File > Printer"},
    {"missing argument", "open state\n", 1, "usage: open state|process N"},
    {"not a number", kSource + "open state 0\nset P \"1 bar\"\n", 5, "is not a number the data field takes"},
    {"unterminated text", "say \"no end\n", 1, "unterminated text"},
    {"unknown key", "key Hyper\n", 1, "unknown key \"Hyper\""},
    {"wait too long", "wait 900000\n", 1, "wait takes 0 to 300000 milliseconds"},
    {"narration too long", "say \"" + std::string(80, 'x') + "\"\n", 1, "at most 79 characters"},
    {"empty script", "# nothing\n\n", 0, "no commands"},
    // targets that are not on the screen at that moment
    {"button of no dialog", kSource + "button \"OK\"\n", 4, "the button OK is not on the screen now"},
    {"set without a dialog", kSource + "set P \"1e5\"\n", 4, "needs an open data dialog"},
    {"state that does not exist", kSource + "open state 4\n", 4, "there is no state 4"},
    {"dialog line after the dialog closed", kSource + "open state 0\nbutton \"OK\"\nset P \"1e5\"\n", 6,
     "is not on the screen now"},
    {"menu while a dialog is open", kSource + "open state 0\nmenu \"File\" \"Quit\"\n", 5, "needs the diagram"},
    {"option of no option list", kSource + "option \"SI\"\n", 4, "the option SI is not on the screen now"},
    {"file name without a file dialog", kSource + "file \"a.kx1\"\n", 4, "no file dialog is on the screen"},
    {"file name in the help index", kSource + "menu \"Help\" \"Index\"\nfile \"a.kx1\"\n", 5,
     "no file dialog is on the screen"},
    // message boxes
    {"message the script does not expect", kSource + "tool \"Compressor\"\nclick 400 100\nwait 100\n", 6,
     "which the script does not expect here"},
    {"another message than expected", kSource + "tool \"Compressor\"\nclick 400 100\nmessage \"Hello.\"\n", 6,
     "expected message \"Hello.\", program shows \"Must Start With A State.\""},
    {"message that never comes", kSource + "message \"Hello.\"\n", 4, "no message box is open for: Hello."},
    // values the field refuses
    {"negative velocity", kSource + "open state 0\nset Ve \"-5\"\nbutton \"OK\"\n", 5, "the field refuses -5 and keeps 0"},
    {"preset value", kSource + "tool \"Compressor\"\ndrag state 0 to 79 210\nopen process 0\nset Q \"5\"\n", 7,
     "does not take a value now"},
    // the narration and the lesson's length
    {"narration moved by Zoom", kSource + "menu \"Edit\" \"Zoom In\"\nwait 100\n", 4, "the narration moved"},
    {"longer than the limit", kSource + "wait 300000\nwait 300000\nwait 300000\nwait 300000\nwait 300000\n"
     "tool \"Compressor\"\n", 9, "longer than 20 minutes"},
    {"ends with a dialog open", kSource + "open state 0\n", 4, "ends while a menu, dialog or chart is still open"},
};

class KxlessonBadScript : public ::testing::TestWithParam<BadScript> {};

TEST_P(KxlessonBadScript, IsRefusedWithItsLineAndReason) {
  const BadScript& bad = GetParam();
  const Compiled c = compileText(bad.text);
  // One check serves both kinds of row, those the parser refuses and those that fail only when the
  // lesson is run, because either one leaves parsed && ok false.
  EXPECT_FALSE(c.parsed && c.ok) << bad.what << ": compiled";
  EXPECT_EQ(c.error.line, bad.line) << bad.what << ": " << c.error.reason;
  // The row holds only a part of the reason, so wording around that part may change without
  // breaking the test.
  EXPECT_NE(c.error.reason.find(bad.reason), std::string::npos) << bad.what << ": " << c.error.reason;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name and wants each name
// once. "set without a dialog" becomes "set_without_a_dialog"; two descriptions that differ only
// in punctuation would collide. The cast to unsigned char is needed because isalnum is undefined
// for negative values.
INSTANTIATE_TEST_SUITE_P(Faults, KxlessonBadScript, ::testing::ValuesIn(kBadScripts),
                         [](const ::testing::TestParamInfo<BadScript>& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

// A window drawn over the narration fails the lesson at the command that
// drew it: the flow summary of five gases reaches the narration at 640x350.
TEST(Kxlesson, AWindowOverTheNarrationFailsTheLesson) {
  // Line count: kSource is 1 to 3, these commands are 4 to 6, two lines for each of five gases are
  // 7 to 16, the two OK buttons 17 and 18, the tool 19, the drag 20 and the menu 21. Adding a gas
  // or a command moves the expected line below. The five fractions of 0.2 add up to 1.
  std::string script = kSource + "open state 0\nbutton \"SPECIES\"\nspecie \"AiR\" toggle\n";
  for (const char* gas : {"CH4", "O2", "N2", "CO2", "H2O"})
    script += std::string("specie \"") + gas + "\" toggle\nspecie \"" + gas + "\" fraction \"0.2\"\n";
  script += "button \"OK\"\nbutton \"OK\"\ntool \"Compressor\"\ndrag state 0 to 79 210\n"
            "menu \"List\" \"PFSummary\"\nkey Enter\n";   // the menu is line 21
  const Compiled c = compileText(script, true);
  // The script has to get through the parser, otherwise the refusal below would come from its
  // wording and say nothing about the screen.
  ASSERT_TRUE(c.parsed);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.error.line, 21);
  EXPECT_NE(c.error.reason.find("a window covers narration line 1"), std::string::npos) << c.error.reason;
  // The same text on the other display is the counter-check: it shows that only the height of the
  // screen makes the lesson fail.
  EXPECT_TRUE(compileText(script, false).ok) << "the 480-line screen has room for both";
}

// A teacher's lesson for `kalvex --play` may end on the diagram: it compiles,
// says it has no Quit, and its recording plays to the end of its events.
TEST(Kxlesson, ALessonWithoutQuitHandsTheDiagramOver) {
  for (bool ega : {false, true}) {
    const Compiled c = compileText(kSource + "open state 0\nset P \"2e5\"\nset T \"350\"\nset Ve \"0\"\nbutton \"OK\"\n"
                                             "say \"Now it is yours.\"\n",
                                   ega);
    ASSERT_TRUE(c.ok) << c.error.line << ": " << c.error.reason;
    EXPECT_FALSE(c.result.quit);
    EXPECT_TRUE(c.result.messages.empty());
    // Compiling runs the lesson in this process, so gDoc still holds the diagram it left. These
    // checks have to come before runKxtutor, which works on the same global.
    EXPECT_EQ(gDoc.stateCount, 1);
    EXPECT_EQ(gDoc.states[0].var[kP], 2e5f);
    EXPECT_EQ(gDoc.states[0].var[kT], 350.0f);

    kxtest::Recording recording(ega ? kxtest::kScale350 : kxtest::kScale480);
    kxtest::RunOptions options;
    options.ega = ega;
    // The compiled events travel in the options; the Recording object passed along has had no
    // events added to it.
    options.rawRecording = recordingFile(c.result.events, ega);
    options.lesson = 1;
    const kxtest::RunResult r = kxtest::runKxtutor(recording, options);
    // Equal counts mean that playback reached the last event and did not stop early at one it
    // could not follow.
    EXPECT_EQ(r.events, static_cast<long>(c.result.events.size()));
    EXPECT_EQ(r.lastMessage, lessons::kBadPlayback) << "kxtutor ends when the recording does";
    EXPECT_EQ(gDoc.states[0].var[kT], 350.0f);
  }
}

// A pause longer than an event holds is carried by pointer-only events.
TEST(Kxlesson, LongWaitsFitTheRecording) {
  const Compiled c = compileText(kSource + "wait 300000\nwait 200000\ntool \"Compressor\"\n");
  ASSERT_TRUE(c.ok) << c.error.reason;
  long units = 0;
  for (const LessonEvent& e : c.result.events) {
    // The two waits ask for 500 seconds together, more than one event carries. A pause that
    // wrapped around in its field could turn up as a negative value here.
    EXPECT_GE(e.pause, 0);
    units += e.pause;
  }
  // 500 seconds against 50000 units puts a unit at 10 ms. It is a lower bound because the other
  // commands may add pauses of their own, and for the same reason the seconds below must exceed
  // 500.
  EXPECT_GE(units, 50000);
  EXPECT_GT(c.result.seconds, 500.0);
}

// The lesson to copy in docs/lessons.md.
std::string guideLesson() {
  // Cuts the text between the first kxl fence and the next fence out of the guide, so the tests
  // below follow the document when it is edited. On failure it returns an empty string, which the
  // compiler refuses as a script without commands.
  const std::vector<uint8_t> bytes = kxtest::readFile(std::string(KX_DOCS_DIR) + "/lessons.md");
  const std::string guide(bytes.begin(), bytes.end());
  const size_t start = guide.find("```kxl\n");
  // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot stand in a
  // function that returns a string. The search for the end therefore still runs after a miss; npos
  // + 7 wraps round to 6, a harmless start, and the test before substr catches the case.
  EXPECT_NE(start, std::string::npos) << "no ```kxl block in docs/lessons.md";
  const size_t end = guide.find("```", start + 7);
  EXPECT_NE(end, std::string::npos);
  if (start == std::string::npos || end == std::string::npos) return "";
  // The opening fence with its newline is 7 characters long. With start at 100 and end at 160 the
  // lesson is the 53 characters from 107 on, including its last newline.
  return guide.substr(start + 7, end - start - 7);
}

// The complete lesson of docs/lessons.md compiles on both displays and
// leaves the compressor it describes.
TEST(Kxlesson, TheLessonOfTheGuideCompiles) {
  const std::string script = guideLesson();
  for (bool ega : {false, true}) {
    const Compiled c = compileText(script, ega);
    ASSERT_TRUE(c.parsed && c.ok) << c.error.line << ": " << c.error.reason;
    EXPECT_FALSE(c.result.quit);
    ASSERT_EQ(gDoc.processCount, 1);
    EXPECT_EQ(gDoc.processes[0].type, kCompressor);
    EXPECT_EQ(gDoc.processes[0].var[kEff], 0.8f);
    EXPECT_EQ(gWindowCount, 1) << "the data window of the compressor";
    EXPECT_GT(gDoc.states[1].var[kT], 450.0f);   // 300 K x (5^(R/cp) - 1) / 0.8 + 300, about 498 K
  }
}

// The guide's lesson played by the live edition: `kalvex --play` shows it to
// the end, hands the diagram over, and the student goes on from it.
TEST(Kxlesson, KalvexPlaysATeachersLessonAndHandsTheDiagramOver) {
  const Compiled c = compileText(guideLesson(), false);
  ASSERT_TRUE(c.ok) << c.error.line << ": " << c.error.reason;
  kxtest::RunOptions options;
  // The recording is supplied under the same relative name that the command line gives after
  // --play; the two have to match.
  options.files = {{"mine.rec", recordingFile(c.result.events, false)}};
  int calls = 0;
  const kxtest::RunResult r = kxtest::runKalvex({"--play", "mine.rec"}, [&calls] {
    // The counter is 0 on the first call only: that call queues the key and returns true, and
    // later calls return false. It is captured by reference, so it must outlive runKalvex, as it
    // does here.
    if (calls++ > 0) return false;
    kxtest::pushKey(13, 28);   // the student acknowledges the hand-over
    return true;
  }, options);
  EXPECT_EQ(r.status, 0);
  // The whole list is compared, so an additional message during playback fails the test as well as
  // a missing one.
  EXPECT_EQ(r.messages, std::vector<std::string>{"The recording has ended: the diagram is yours now."});
  // Checked after the hand-over, so this is the diagram the student goes on with and not just what
  // compiling left behind.
  ASSERT_EQ(gDoc.processCount, 1);
  EXPECT_EQ(gDoc.processes[0].type, kCompressor);
  EXPECT_EQ(gDoc.processes[0].var[kEff], 0.8f);
}

// ---------------------------------------------------------------------------
// The command line
// ---------------------------------------------------------------------------
struct ToolRun {
  // Stays -1 when the tool did not exit normally, so a crash cannot pass for one of the exit
  // statuses the tests expect.
  int status = -1;
  std::string out, err;
};

// kxlesson run from `workingFolder` ("" for the test's own)
ToolRun kxlesson(const kxtest::TempFolder& dir, const std::string& arguments, const std::string& workingFolder = "") {
  const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
  const std::string command = (workingFolder.empty() ? "" : "cd '" + workingFolder + "' && ") +
      "KX_LESSON_TRACE= KX_LESSON_SHOTS= " KX_RUNTIME_DIR "/kxlesson " + arguments + " >" + out + " 2>" + err + " </dev/null";
  const int raw = std::system(command.c_str());
  ToolRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  const std::vector<uint8_t> o = kxtest::readFile(out), e = kxtest::readFile(err);
  r.out.assign(o.begin(), o.end());
  r.err.assign(e.begin(), e.end());
  return r;
}

void writeText(const std::string& path, const std::string& text) {
  // ASSERT needs a function without a return value, which is why this helper has none. A failure
  // here leaves only the helper; the calling test goes on.
  ASSERT_TRUE(kxtest::writeFile(path, std::vector<uint8_t>(text.begin(), text.end())));
}

TEST(KxlessonCommand, WritesBothRecordingsAndChecksWithoutWriting) {
  kxtest::TempFolder dir;
  const std::string script = dir.file("mine.kxl");
  writeText(script, kSource + "menu \"File\" \"Quit\"\nanswer OK \"! File Not Saved.  Quit?\"\n");
  ToolRun r = kxlesson(dir, "--check " + script);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("vgamine.rec")));
  // The name option replaces the script's own name in both files: mine.kxl would give vgamine.rec,
  // and with tuto7 the pair is vgatuto7.rec and egatuto7.rec.
  r = kxlesson(dir, script + " -o " + dir.path() + " --name tuto7");
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* name : {"vgatuto7.rec", "egatuto7.rec"}) {
    const std::vector<uint8_t> bytes = kxtest::readFile(dir.file(name));
    ASSERT_GT(bytes.size(), 4u) << name;
    // A recording is a header of 4 bytes followed by records of 10, so three events take 34 bytes.
    // A remainder would mean a record was cut off.
    EXPECT_EQ((bytes.size() - 4) % 10, 0u) << name;
  }
  EXPECT_NE(r.out.find("s at the initial pace"), std::string::npos) << r.out;
}

TEST(KxlessonCommand, ABadScriptGivesFileLineReasonAndStatusTwo) {
  kxtest::TempFolder dir;
  const std::string script = dir.file("bad.kxl");
  writeText(script, kSource + "button \"OK\"\n");
  ToolRun r = kxlesson(dir, script + " -o " + dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(script + ":4: the button OK is not on the screen now"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("vgabad.rec")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("egabad.rec")));

  writeText(script, "tool \"Blender\"\n");
  r = kxlesson(dir, "--check " + script);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(script + ":1: unknown tool \"Blender\""), std::string::npos) << r.err;
}

// The script runs in a working folder of its own: a lesson that saves over
// one of the user's files, and one that saves a new file, both compile (on
// both displays) and the user's folder stays as it was, --check or not.
TEST(KxlessonCommand, TheScriptRunsInAWorkingFolderOfItsOwn) {
  kxtest::TempFolder dir, out;
  const std::vector<uint8_t> mine = {9, 9, 9};
  ASSERT_TRUE(kxtest::writeFile(dir.file("mine.kx1"), mine));
  const std::string script = dir.file("saves.kxl");
  writeText(script, kSource + "menu \"File\" \"Save As...\"\nfile \"mine.kx1\"\nbutton \"OK\"\n"
                              "menu \"File\" \"Save As...\"\nfile \"new.kx1\"\nbutton \"OK\"\n");
  const auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      if (entry.path().filename() != "stdout.txt" && entry.path().filename() != "stderr.txt")
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = listing();
  for (const std::string& arguments : {std::string("--check saves.kxl"), "saves.kxl -o " + out.path()}) {
    const ToolRun r = kxlesson(dir, arguments, dir.path());
    EXPECT_EQ(r.status, 0) << arguments << "\n" << r.err;
    EXPECT_EQ(kxtest::readFile(dir.file("mine.kx1")), mine) << arguments;
    EXPECT_EQ(listing(), before) << arguments;
  }
  EXPECT_TRUE(std::filesystem::exists(out.file("vgasaves.rec")));
  const ToolRun document = kxlesson(dir, "--check --document left.kx1 saves.kxl", dir.path());
  EXPECT_EQ(document.status, 0) << document.err;
  EXPECT_TRUE(std::filesystem::exists(dir.file("left.kx1"))) << "--document is named from the folder the tool started in";
  for (const auto& entry : std::filesystem::directory_iterator("/tmp"))
    EXPECT_FALSE(entry.is_directory() && entry.path().filename().string().rfind("kxlesson", 0) == 0 &&
                 std::filesystem::exists(entry.path() / "work-vga"))
        << "a working folder left: " << entry.path();
}

// A script that plays at 640x480 but not at 640x350 writes neither recording,
// so the pair of an earlier run stays as it was.
TEST(KxlessonCommand, AScriptThatFailsOnOneDisplayWritesNothing) {
  kxtest::TempFolder dir;
  const std::string script = dir.file("five.kxl");
  // The commands of AWindowOverTheNarrationFailsTheLesson again, this time through the tool, which
  // has to have both displays succeed before it writes.
  std::string text = kSource + "open state 0\nbutton \"SPECIES\"\nspecie \"AiR\" toggle\n";
  for (const char* gas : {"CH4", "O2", "N2", "CO2", "H2O"})
    text += std::string("specie \"") + gas + "\" toggle\nspecie \"" + gas + "\" fraction \"0.2\"\n";
  text += "button \"OK\"\nbutton \"OK\"\ntool \"Compressor\"\ndrag state 0 to 79 210\n"
          "menu \"List\" \"PFSummary\"\nkey Enter\n";  // the summary covers the narration at 640x350 only
  writeText(script, text);
  // Four arbitrary bytes play the recording of an earlier run. Comparing them afterwards shows
  // that the file was not touched, which a mere check for its existence could not.
  const std::vector<uint8_t> earlier = {1, 2, 3, 4};
  ASSERT_TRUE(kxtest::writeFile(dir.file("vgafive.rec"), earlier));
  const ToolRun r = kxlesson(dir, script + " -o " + dir.path() + " --document " + dir.file("left.kx1"));
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("(640x350)"), std::string::npos) << r.err;
  EXPECT_EQ(kxtest::readFile(dir.file("vgafive.rec")), earlier) << "the 640x480 recording was replaced";
  EXPECT_FALSE(std::filesystem::exists(dir.file("egafive.rec")));
  // The document asked for with --document is held back as well, not only the recordings.
  EXPECT_FALSE(std::filesystem::exists(dir.file("left.kx1")));
}

TEST(KxlessonCommand, AnOutputFolderThatIsNotThereIsNamed) {
  kxtest::TempFolder dir;
  const std::string script = dir.file("mine.kxl");
  writeText(script, kSource);
  const ToolRun r = kxlesson(dir, script + " -o " + dir.file("missing"));
  // The script is good and only the destination is not, which the tool tells apart: 1 here,
  // against 2 for a bad script or bad arguments.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write into " + dir.file("missing") + ": no such folder"), std::string::npos) << r.err;
  // The tool must not create the folder to get round the problem.
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

TEST(KxlessonCommand, BadArgumentsGiveUsageAndStatusTwo) {
  kxtest::TempFolder dir;
  // Each row is a complete argument string; the first one starts the tool with none at all. The
  // message is searched for in the error output, so it may be surrounded by other text.
  const struct {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"", "no script given"},
      {"--frob x.kxl", "unknown option --frob"},
      {"-o", "-o needs a value"},
      {"a.kxl b.kxl", "one script at a time"},
      {"/nonexistent/x.kxl", "cannot read /nonexistent/x.kxl"},
  };
  for (const auto& c : cases) {
    const ToolRun r = kxlesson(dir, c.arguments);
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << ": " << r.err;
  }
  // Help that was asked for is a success: status 0 and the text on standard output, where the
  // refusals above go to standard error.
  const ToolRun help = kxlesson(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: kxlesson"), std::string::npos);
}

}  // namespace
