// The program as a whole, driven by recordings: start-up failures, the end
// of playback, the video-type check, pace keys, routing to the drawing area,
// the recovery after a floating-point fault, the temporary files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "document/document.h"
#include "harness/harness.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "thermo/thermo.h"
#include "ui/ui.h"

using kxtest::Recording;
using kxtest::RunOptions;
using kxtest::RunResult;
using kxtest::runKxtutor;

namespace {

// Playback that simply runs out of events ends with this message, so here it marks a run that got
// through its whole recording.
constexpr const char* kBadPlayback = "Bad playback file.";

// A press in the middle of the drawing area, clear of palette and menu bar.
constexpr int kAreaX = 320, kAreaY = 240;

}  // namespace

// Anything but one lesson number 1..5 is refused at once: the usage on
// standard error, status 2, no screen, no event read.
TEST(ProgramStart, AnythingButALessonNumberPrintsUsageAndLeavesTheScreenAlone) {
  const std::vector<std::vector<std::string>> cases = {{}, {"1", "2"}, {"abc"}, {"0"}, {"6"}, {"9"}, {"2x"},
                                                       {"--help"}, {"-1"}, {""}};
  for (const auto& args : cases) {
    RunOptions options;
    options.arguments = args;
    RunResult r = runKxtutor(Recording().move(kAreaX, kAreaY), options);
    const std::string shown = args.empty() ? "(none)" : args[0];
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_TRUE(r.messages.empty()) << shown;
    EXPECT_EQ(r.events, 0) << shown;
    EXPECT_TRUE(r.screen.empty()) << shown << ": no shutdown, the screen was never set up";
  }
  RunOptions three;
  three.arguments = std::vector<std::string>{"3"};
  three.lesson = 3;
  RunResult r = runKxtutor(Recording().move(kAreaX, kAreaY), three);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lastMessage, kBadPlayback);
  EXPECT_EQ(r.events, 1);
}

// The program folder may lie as deep as the system allows a path to go.
TEST(ProgramStart, ADeepProgramPathIsAccepted) {
  // argument 0 = "/tmp/kxXXXXXX/" (14) + padding + "/kxtutor" (8)
  for (int pathLength : {95, 96, 300}) {
    RunOptions options;
    options.programPath = std::string(static_cast<size_t>(pathLength - 14 - 8), 'd') + "/kxtutor";
    RunResult r = runKxtutor(Recording(), options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Error: can't register font.\n") << pathLength << ": accepted; the folder it names has no fonts";
    EXPECT_TRUE(r.messages.empty());
  }
}

// Missing fonts stop the program with a printed line before any event is read, whereas a missing
// logo is passed over in silence and playback runs to its usual end.
TEST(ProgramStart, MissingDataFiles) {
  RunOptions noFonts;
  noFonts.skipData = {"*.fon"};
  RunResult r = runKxtutor(Recording().move(kAreaX, kAreaY), noFonts);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Error: can't register font.\n");
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(r.events, 0);

  RunOptions noLogo;  // nothing shown for it, the lesson plays
  noLogo.skipData = {"kxlogo.img"};
  r = runKxtutor(Recording().move(kAreaX, kAreaY), noLogo);
  EXPECT_EQ(r.messages, std::vector<std::string>{kBadPlayback});
  EXPECT_EQ(r.out, "");
}

TEST(Playback, MissingRecordingEndsTheProgramAsAFailure) {
  RunOptions options;
  options.writeRecording = false;
  RunResult r = runKxtutor(Recording(), options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.lastMessage, "Can't open playback file.");
  EXPECT_FALSE(r.screen.empty()) << "the orderly shutdown ran";
}

TEST(Playback, RecordingShorterThanItsHeaderCannotBeRead) {
  RunOptions options;
  // One byte short of the 4-byte header that comes before the events.
  options.rawRecording = {0x00, 0x00, 0x80};
  RunResult r = runKxtutor(Recording(), options);
  EXPECT_EQ(r.lastMessage, "Can't read playback file.");
}

TEST(Playback, EndsAfterTheLastCompleteEvent) {
  // 4 + 10k + 6 bytes: k events, then the broken one ends the input.
  for (int k : {0, 1, 5}) {
    Recording rec;
    for (int i = 0; i < k; ++i) rec.move(kAreaX + i, kAreaY);
    std::vector<uint8_t> bytes = rec.bytes();
    // Adds six bytes of a ten-byte event. With k = 5 the file has 4 + 50 + 6 = 60 bytes, and the
    // tail must not be delivered as a sixth event.
    for (int i = 0; i < 6; ++i) bytes.push_back(0);
    RunOptions options;
    options.rawRecording = bytes;
    RunResult r = runKxtutor(rec, options);
    EXPECT_EQ(r.events, k);
    EXPECT_EQ(r.lastMessage, kBadPlayback) << k;
    EXPECT_EQ(r.messages.size(), 1u) << k;
  }
}

TEST(Playback, VideoTypeMustMatchWithin3Percent) {
  struct Case {
    float recorded;
    bool ega;
    const char* last;
  };
  // The recorded scale is compared with the display's: 1.029 is 2.9% over and passes, 0.969 is
  // 3.1% under and is refused. Ordered comparisons with NaN are false, so the last row catches a
  // check that accepts whatever it does not find too far off.
  const Case cases[] = {
      {kxtest::kScale350, false, "RECORD file created with different video type."},  // ratio 0.7292
      {kxtest::kScale480, true, "RECORD file created with different video type."},   // ratio 1.371
      {kxtest::kScale350, true, kBadPlayback},
      {kxtest::kScale480, false, kBadPlayback},
      {1.029f, false, kBadPlayback},
      {0.969f, false, "RECORD file created with different video type."},
      {NAN, false, "RECORD file created with different video type."},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.ega = c.ega;  // the recording is saved as egatuto1.rec then
    RunResult r = runKxtutor(Recording(c.recorded).move(kAreaX, kAreaY), options);
    EXPECT_EQ(r.lastMessage, c.last) << c.recorded << (c.ega ? " on 640x350" : " on 640x480");
    EXPECT_EQ(r.height, c.ega ? 350 : 480);
  }
}

TEST(Playback, PaceKeysStayWithinZeroAndTwenty) {
  struct Case {
    int key;
    int presses;
    int pace;
  };
  // The pace starts at 10; each s adds 1 and each f takes 1 away. Eleven s presses would reach 21
  // and stop at 20, fifteen f presses would reach -5 and stop at 0. Other keys, including the
  // extended key sent as character 0, leave it at 10.
  const Case cases[] = {{'s', 11, 20}, {'f', 15, 0}, {'s', 3, 13}, {'x', 5, 10}, {0, 4, 10}};
  for (const Case& c : cases) {
    Recording rec;
    for (int i = 0; i < 20; ++i) rec.move(kAreaX, kAreaY);
    RunOptions options;
    for (int i = 0; i < c.presses; ++i) options.liveKeys.push_back({c.key, c.key == 0 ? 75 : 0});
    RunResult r = runKxtutor(rec, options);
    EXPECT_EQ(playbackPace(), c.pace) << static_cast<char>(c.key) << " x" << c.presses;
    EXPECT_EQ(r.events, 20);
  }
}

TEST(Playback, EscOnTheKeyboardHalts) {
  Recording rec;
  for (int i = 0; i < 5; ++i) rec.move(kAreaX, kAreaY);
  // alone, behind pace keys, and behind a keyboard buffer already full: no Esc is lost
  const int before[] = {0, 5, 80};
  for (int keys : before) {
    RunOptions options;
    for (int k = 0; k < keys; ++k) options.liveKeys.push_back({'s', 31});
    options.liveKeys.push_back({27, 1});
    RunResult r = runKxtutor(rec, options);
    EXPECT_EQ(r.lastMessage, "User halt.") << keys << " keys before it";
    // Esc takes effect before the first recorded event is delivered, even with 80 pace keys queued
    // ahead of it.
    EXPECT_EQ(r.events, 0) << keys << " keys before it";
    EXPECT_EQ(r.status, 0);
  }
}

TEST(MainLoop, PressInTheDrawingAreaMarksTheDocumentModified) {
  RunResult idle = runKxtutor(Recording().move(kAreaX, kAreaY).release(kAreaX, kAreaY));
  // Read before the next run starts, because gDoc is shared by the runs in this process and each
  // run begins from a fresh state.
  EXPECT_EQ(gDoc.modified, 0) << "moves and releases are not edits";
  RunResult pressed = runKxtutor(Recording().press(kAreaX, kAreaY).release(kAreaX, kAreaY));
  EXPECT_EQ(gDoc.modified, 1);
  EXPECT_EQ(pressed.lastMessage, kBadPlayback);
}

TEST(MainLoop, MenuBarPressesRunTheChosenCommand) {
  // Help > Error with nothing logged answers with a message
  RunResult help = runKxtutor(Recording().menu(5, 1).key(' '));
  EXPECT_EQ(help.messages, (std::vector<std::string>{"No new errors.", kBadPlayback}));
  // beyond the six titles nothing opens and nothing is edited
  RunResult beyond = runKxtutor(Recording().press(400, 5));
  EXPECT_EQ(beyond.messages, std::vector<std::string>{kBadPlayback});
  EXPECT_EQ(gDoc.modified, 0);
}

TEST(MainLoop, UnknownEventKindPrintsErr47AndEnds) {
  RunResult r = runKxtutor(Recording().raw(5, 0, 10, 10, 0).key('a').move(kAreaX, kAreaY));
  EXPECT_EQ(r.out, "ERR 47\n");
  // The unknown event and the key make 2. The move stays unread, and the end-of-playback message
  // does not appear because the program ends first.
  EXPECT_EQ(r.events, 2) << "the key after it was awaited, then the program ended";
  EXPECT_TRUE(r.messages.empty());
}

TEST(MainLoop, EveryRunStartsFromTheSameState) {
  RunOptions dirty;
  dirty.afterEvent = [](int) { recordError(5); };
  runKxtutor(Recording().press(kAreaX, kAreaY), dirty);
  // Makes sure that the first run really left something behind; otherwise the check for an
  // unmodified document would pass without any reset.
  ASSERT_EQ(gDoc.modified, 1);
  RunResult clean = runKxtutor(Recording().move(kAreaX, kAreaY));
  EXPECT_EQ(gDoc.modified, 0);
  EXPECT_EQ(clean.errors.count, 0);
  EXPECT_EQ(playbackPace(), 10);
}

// ---------------------------------------------------------------------------
// Recovery from an abandoned calculation
// ---------------------------------------------------------------------------
namespace {

// A relation result that overflows the float range: the engine raises its
// numeric fault (kinetic energy change of a process at 3e38 m/s).
float overflowingRelation() {
  // The velocity itself fits in a float, whose limit is about 3.4e38, but its square, about 9e76,
  // does not. Only scratch entries are written, so the marker that the recovery test puts in state
  // 0 survives.
  gDoc.states[kScratch].var[kVe] = 3.0e38f;
  gDoc.processes[kScratch].inlet = 0;
  gDoc.processes[kScratch].exit = kScratch;
  return kineticChange(kScratch);
}

constexpr float kMarker = 4321.0f;

}  // namespace

TEST(Recovery, FloatingPointFaultReturnsToTheLoopWithTheSameDocument) {
  int handled = 0;
  bool pointerShownAfterwards = false;
  RunOptions options;
  // The first call stages the fault, the second only records whether the pointer is back. The
  // locals captured by reference outlive runKxtutor, which is where the callback runs.
  options.afterEvent = [&handled, &pointerShownAfterwards](int) {
    if (++handled != 1) {
      pointerShownAfterwards = mouseVisible();
      return;
    }
    // A "calculation" that writes a value, holds a dialog and a file, and
    // then meets an invalid operation.
    gDoc.states[0].var[kP] = kMarker;
    gDoc.states[0].varStatus[kP] = kCalculated;
    SavedBoxGuard box(openSavedBox(100, 300, 100, 200));
    FileHandle file(std::fopen("/dev/null", "rb"));
    // Not undone here, so the pointer can be visible at the second call only if the recovery shows
    // it again.
    hidePointer();
    grSetFillStyle(1, 4);
    grBar(0, 0, screenWidth - 1, screenHeight - 1);  // scribble over the whole screen
    // Volatile forces the result to be stored, so that the overflowing calculation cannot be
    // optimised away as unused.
    volatile float result = overflowingRelation();
    (void)result;
    checkFloatingPoint();
    ADD_FAILURE() << "checkFloatingPoint did not abandon the calculation";
  };
  // the key acknowledges "Unrealistic data set.", the last move reaches the loop
  RunResult r = runKxtutor(Recording().move(kAreaX, kAreaY).key(' ').move(kAreaX, kAreaY), options);
  ASSERT_EQ(r.messages.size(), 2u);
  EXPECT_EQ(r.messages[0], "Unrealistic data set.");
  EXPECT_EQ(r.messages[1], kBadPlayback) << "the loop went on with the next event";
  EXPECT_EQ(r.events, 3);
  // Three events were read but the callback ran only twice: the message box took the key itself,
  // so it did not reach the main loop.
  EXPECT_EQ(handled, 2);
  EXPECT_EQ(r.errors.count, 1);
  EXPECT_EQ(r.errors.codes[0], 0);
  EXPECT_EQ(gDoc.states[0].var[kP], kMarker) << "the document is kept as the calculation left it";
  EXPECT_EQ(r.pixel(kAreaX, kAreaY), 7) << "the screen was drawn afresh";
  EXPECT_TRUE(pointerShownAfterwards) << "the pointer is shown again after the recovery";
}

TEST(Recovery, FaultRaisedBeforeAnEventDoesNotAbandonTheNextCommand) {
  int handled = 0;
  RunOptions options;
  options.afterEvent = [&handled](int) {
    ++handled;
    if (handled == 1) {
      // The fault is left pending here. If it lasted until the second event, the check there would
      // abandon that callback and put "Unrealistic data set." among the messages.
      volatile float result = overflowingRelation();  // raised, never checked
      (void)result;
    } else if (handled == 2) {
      checkFloatingPoint();  // the main loop cleared the fault when it read this event
    }
  };
  RunResult r = runKxtutor(Recording().move(kAreaX, kAreaY).move(kAreaX, kAreaY), options);
  EXPECT_EQ(r.messages, std::vector<std::string>{kBadPlayback});
  EXPECT_EQ(r.errors.count, 0);
}

// ---------------------------------------------------------------------------
// Shutdown
// ---------------------------------------------------------------------------
TEST(Shutdown, DeletesOnlyTheTemporaryFilesOfThisRun) {
  RunOptions options;
  // Keeps the run's folder after the program ends, so that the file checks below have something to
  // look at; the test must then remove it itself.
  options.keepFolder = true;
  options.files = {{"other.xxx", {1, 2, 3}}};
  options.afterEvent = [](int) {
    char path[120];
    pathInProgramDir(path, sizeof path, "kalxxxxx", "xxx");
    kxtest::writeFile(path, {9});
    // Registering the path is what marks the file for deletion. The other file has the same
    // extension but is not registered, so a clean-up by extension would fail this test.
    noteTemporaryFile(path);
  };
  RunResult r = runKxtutor(Recording().move(kAreaX, kAreaY), options);
  EXPECT_FALSE(std::filesystem::exists(r.folder + "kalxxxxx.xxx"));
  EXPECT_TRUE(std::filesystem::exists(r.folder + "other.xxx")) << "not created by this run";
  std::error_code ec;
  std::filesystem::remove_all(r.folder, ec);
}

TEST(Shutdown, FinalScreenShowsTheProgramAndTheTitleFollows) {
  RunResult r = runKxtutor(Recording().move(kAreaX, kAreaY));
  // The size is asserted first because the pixel positions below are meant for a 640 x 480 screen.
  ASSERT_EQ(r.width, 640);
  ASSERT_EQ(r.height, 480);
  EXPECT_EQ(r.pixel(kAreaX, kAreaY), 7) << "drawing area background";
  EXPECT_NE(r.pixel(5, 3), 7) << "menu bar drawn";
  EXPECT_EQ(r.status, 0);
}
