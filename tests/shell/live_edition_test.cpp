// The live edition in-process: the user's input through the one event
// source (quit requests, held buttons, double presses, the jitter of a
// press), and the edition's rules for documents that do not load.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/document.h"
#include "harness/harness.h"
#include "harness/harness_xvfb.h"
#include "jsondoc/jsondoc.h"
#include "live_support.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

constexpr const char* kQuitQuestion = "! File Not Saved.  Quit?";  // the tutorial's, which a recording answers
constexpr const char* kSaveQuestion = "Save changes to untitled?";  // the live user's
constexpr const char* kCantOpen = "File not found, or could not be read.";

using live_test::clickMenu;
using live_test::clickTarget;
using live_test::enter;
using live_test::escape;
using live_test::Steps;

void useDataFontOnce() {
  static bool done = false;
  if (!done) kxtest::useDataFont();
  done = true;
}

std::vector<uint8_t> chainDocument() { return kxtest::readFile(KX_TEST_DATA_DIR "/chain.kx1"); }
std::vector<uint8_t> damagedDocument() { return kxtest::readFile(KX_TEST_DATA_DIR "/damaged_truncated.kx1"); }

TEST(LiveQuit, CtrlQAndTheCloseButtonAskFileQuit) {
  Steps s;
  s.then([] { kxtest::pushClick(200, 200); })   // an Infinite Source: the document changes
      .then([] { kxtest::pushQuit(); })         // the close button
      .then([] { escape(); })                   // Cancel: the program goes on
      .then([] { kxtest::pushKey(17, 16); })    // Ctrl+Q
      .then([] { enter(); })                    // Enter is Cancel, the default: still on
      .then([] { kxtest::pushKey(17, 16); })
      .then([] { clickTarget("button:Don't Save"); });  // the program ends
  kxtest::RunResult r = kxtest::runKalvex({}, s.driver());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(s.allUsed());
  EXPECT_EQ(r.messages, (std::vector<std::string>{kSaveQuestion, kSaveQuestion, kSaveQuestion}));
  EXPECT_EQ(gDoc.stateCount, 1);
}

// A close button pressed while a dialog is open cancels the dialog; the main
// loop then runs File > Quit.
TEST(LiveQuit, TheCloseButtonCancelsAnOpenDialogFirst) {
  int calls = 0;
  Steps s;
  s.then([] { clickMenu("Setup", "Units"); })
      .then([] {
        clickTarget("option:English");
        kxtest::pushQuit();
      })
      .then([] { kxtest::pushKey('d'); })  // Units marks the document changed: the question, Don't Save
      .then([] {});           // never reached: the program has ended
  kxtest::LiveDriver counting = [&, inner = s.driver()] {
    ++calls;
    return inner();
  };
  kxtest::RunResult r = kxtest::runKalvex({}, counting);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(r.messages, (std::vector<std::string>{kSaveQuestion}));
  EXPECT_EQ(gDoc.units, 1) << "the cancelled Units dialog changed nothing";
}

// One press of the close button while a name is being typed in a file dialog:
// the edit and the dialog are both cancelled, then File > Quit asks.
TEST(LiveQuit, TheCloseButtonCancelsAFieldBeingEditedAndItsDialog) {
  Steps s;
  s.then([] { kxtest::pushClick(200, 200); })  // an Infinite Source: the document changes
      .then([] { clickMenu("File", "Save As..."); })
      .then([] {
        clickTarget("name field");
        kxtest::pushText("abc");
        kxtest::pushQuit();
      })
      .then([] { clickTarget("button:Don't Save"); })  // the question
      .then([] {});           // never reached: the program has ended
  kxtest::RunResult r = kxtest::runKalvex({}, s.driver());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(s.next, 4u) << "the close button needed more than one press";
  EXPECT_EQ(r.messages, (std::vector<std::string>{kSaveQuestion}));
  EXPECT_STREQ(gDoc.fileName, "") << "the cancelled Save As named the document";
}

TEST(LiveDocuments, ADocumentOnTheCommandLineOpensAndABadOneLeavesAnEmptyDocument) {
  kxtest::RunOptions options;
  options.files = {{"chain.kx1", chainDocument()}, {"bad.kx1", damagedDocument()}};
  kxtest::RunResult good = kxtest::runKalvex({"chain.kx1"}, [] { return false; }, options);
  EXPECT_EQ(good.status, 0);
  EXPECT_TRUE(good.messages.empty());
  EXPECT_GT(gDoc.stateCount, 0);
  EXPECT_STREQ(gDoc.fileName, "chain.kx1");
  EXPECT_EQ(gDoc.modified, 0);

  Steps s;
  s.then([] { enter(); })                       // the message
      .then([] { kxtest::pushClick(200, 200); });  // the user carries on with the empty document
  kxtest::RunResult bad = kxtest::runKalvex({"bad.kx1"}, s.driver(), options);
  EXPECT_EQ(bad.status, 0);
  EXPECT_EQ(bad.messages, (std::vector<std::string>{kCantOpen}));
  EXPECT_TRUE(s.allUsed());
  EXPECT_EQ(gDoc.stateCount, 1);
  EXPECT_STREQ(gDoc.fileName, "");
}

// File > Open of a damaged file says so and keeps the diagram the user has.
TEST(LiveDocuments, AFailedOpenKeepsTheDocumentAndTheProgram) {
  kxtest::RunOptions options;
  const std::vector<uint8_t> damaged = damagedDocument();
  options.files = {{"bad.kx1", damaged}};
  options.keepFolder = true;
  Steps s;
  s.then([] { kxtest::pushClick(200, 200); })
      .then([] { clickMenu("File", "Open"); })
      .then([] { clickTarget("button:Don't Save"); })  // "Save changes to untitled?"
      .then([] {
        clickTarget("list:bad.kx1");
        enter();
      })
      .then([] { enter(); })                    // the message
      .then([] {                                // still running: a second source
        int x = 0, y = 0;
        ASSERT_TRUE(paletteToolPoint(kInfiniteSource, x, y));
        kxtest::pushClick(x, y);
        kxtest::pushClick(300, 300);
      });
  kxtest::RunResult r = kxtest::runKalvex({}, s.driver(), options);
  const std::vector<uint8_t> after = kxtest::readFile(r.folder + "bad.kx1");
  std::filesystem::remove_all(r.folder);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(s.allUsed());
  EXPECT_EQ(r.messages, (std::vector<std::string>{kSaveQuestion, kCantOpen}));
  EXPECT_EQ(gDoc.stateCount, 2);
  EXPECT_EQ(after, damaged);
}

// File > Open of the JSON form kxcalc writes (its name typed, as the dialog
// lists only .kx1 files) brings the document in unnamed and unsaved; JSON
// that is refused gets the one message and leaves the user's diagram.
TEST(LiveDocuments, FileOpenTakesTheJsonFormAndKeepsTheDiagramWhenItIsRefused) {
  installDocumentFormReader(openJsonDocumentKeeping);
  const std::string json =
      kxtest::shellOutput("cd / && " KX_RUNTIME_DIR "/kxcalc --no-calc --json " KX_TEST_DATA_DIR "/chain.kx1");
  ASSERT_FALSE(json.empty());
  ASSERT_EQ(readDocument(KX_TEST_DATA_DIR "/chain.kx1"), 1);
  const int chainStates = gDoc.stateCount;
  ASSERT_GT(chainStates, 2);
  kxtest::RunOptions options;
  options.files = {{"chain.json", std::vector<uint8_t>(json.begin(), json.end())},
                   {"bad.json", {'{', '"', 'u', 'n', 'i', 't', 's', '"', ':', '1', '}'}}};
  const auto typeName = [](const char* name) {  // over the name the dialog suggests, then OK
    return [name] {
      clickTarget("name field");
      for (int k = 0; k < 12; ++k) kxtest::pushKey(0, 83);  // Delete
      kxtest::pushText(name);
      enter();
      enter();
    };
  };
  Steps good;
  good.then([] { kxtest::pushClick(200, 200); })
      .then([] { clickMenu("File", "Open"); })
      .then([] { kxtest::pushKey('d'); })       // "Save changes to untitled?" Don't Save
      .then(typeName("chain.json"));
  kxtest::RunResult r = kxtest::runKalvex({}, good.driver(), options);
  EXPECT_TRUE(good.allUsed());
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Save changes to untitled?"}));
  EXPECT_EQ(gDoc.stateCount, chainStates);
  EXPECT_STREQ(gDoc.fileName, "") << "File > Save asks for a name";
  EXPECT_EQ(gDoc.modified, 1);

  Steps bad;
  bad.then([] { kxtest::pushClick(200, 200); })
      .then([] { clickMenu("File", "Open"); })
      .then([] { kxtest::pushKey('d'); })
      .then(typeName("bad.json"))
      .then([] { enter(); });                   // the message
  r = kxtest::runKalvex({}, bad.driver(), options);
  installDocumentFormReader(nullptr);
  EXPECT_TRUE(bad.allUsed());
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Save changes to untitled?", kCantOpen}));
  EXPECT_EQ(gDoc.stateCount, 1) << "the user's source stays";
  EXPECT_EQ(gDoc.modified, 1);
}

// Setup > Read Specie Data of a damaged file keeps the table the user has.
TEST(LiveDocuments, AFailedSpeciesReadKeepsTheTable) {
  kxtest::RunOptions options;
  options.files = {{"bad.sp1", {'n', 'o', 't', ' ', 's', 'p', 'e', 'c', 'i', 'e', 's'}}};
  int before = -1;
  Steps s;
  s.then([&] {
     before = gDoc.specieCount;
     clickMenu("Setup", "Read Specie Data");
   })
      .then([] {
        clickTarget("list:bad.sp1");
        enter();
      })
      .then([] { enter(); });  // the message
  kxtest::RunResult r = kxtest::runKalvex({}, s.driver(), options);
  EXPECT_TRUE(s.allUsed());
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Bad or missing species data file."}));
  EXPECT_GT(before, 1);
  EXPECT_EQ(gDoc.specieCount, before);
}

// The list selector takes a second press on the same line as a double press
// only within 400 ms on the event clock.
TEST(LiveInput, ADoublePressOpensAFileOnlyWhenQuick) {
  for (const long gapMs : {120L, 900L}) {
    kxtest::RunOptions options;
    options.files = {{"chain.kx1", chainDocument()}};
    Steps s;
    s.then([] { clickMenu("File", "Open"); }).then([gapMs] {
      int x = 0, y = 0;
      ASSERT_TRUE(targetPoint("list:chain.kx1", x, y));
      const long t = inputClockMs();
      kxtest::pushButtons(x, y, 1, t);
      kxtest::pushButtons(x, y, 0, t + 40);
      kxtest::pushButtons(x, y, 1, t + gapMs);
      kxtest::pushButtons(x, y, 0, t + gapMs + 40);
    });
    if (gapMs > 400) s.then([] { escape(); });  // the selector is still open
    kxtest::RunResult r = kxtest::runKalvex({}, s.driver(), options);
    EXPECT_TRUE(s.allUsed()) << gapMs;
    EXPECT_EQ(gDoc.stateCount > 0, gapMs < 400) << gapMs;
  }
}

// A press on a scroll arrow steps once; held, it repeats 400 ms after the
// press and then 15 times a second, by the time the user held it (the
// pointer may wander on the arrow meanwhile), however fast the program runs.
TEST(LiveInput, AHeldScrollArrowRepeatsAtAHumanRate) {
  // hold in ms, steps: 1 for the press, then one at 400 ms and every 66 ms after
  for (const auto& [holdMs, steps] : {std::pair{80, 1}, {399, 1}, {400, 2}, {470, 3}, {1000, 11}}) {
    Steps s;
    int16_t panY = 0;
    s.then([holdMs = holdMs] {
      const int x = gLayout.drawRight + 5, y = gLayout.drawBottom - 3;  // the down arrow
      const long t = inputClockMs();  // the times it happened come with the events: nothing waits for the clock
      kxtest::pushPointer(x, y, 0, t);
      kxtest::pushButtons(x, y, 1, t);
      for (int k = 0; k < 3; ++k) kxtest::pushPointer(x, y - 1 - 5 * k, 1, t + holdMs * k / 4);
      kxtest::pushButtons(x, y, 0, t + holdMs);
    });
    s.then([&] { panY = gDoc.panY; });
    kxtest::runKalvex({}, s.driver());
    ASSERT_TRUE(s.allUsed());
    EXPECT_EQ(panY, steps * 20) << holdMs << " ms";  // 20 world units a step
  }
}

// A pointer that wanders a pixel or two while a press is held is the press,
// not a drag: the pull-down menu stays open for the next click.
TEST(LiveInput, JitterOfAPressIsNoSecondPress) {
  Steps s;
  s.then([] {
    int x = 0, y = 0;
    ASSERT_TRUE(menuTitlePoint("Setup", x, y));
    kxtest::pushPointer(x, y);
    kxtest::pushButtons(x, y, 1);
    kxtest::pushPointer(x + 2, y + 1, 1);
    kxtest::pushButtons(x + 2, y + 1, 0);
  })
      .then([] {
        int x = 0, y = 0;
        ASSERT_TRUE(menuItemPoint("Setup", "Units", x, y));
        kxtest::pushClick(x, y);
      })
      .then([] {
        clickTarget("option:English");
        enter();
      });
  kxtest::runKalvex({}, s.driver());
  EXPECT_TRUE(s.allUsed());
  EXPECT_EQ(gDoc.units, 0) << "Units was chosen from the menu and English taken";
}

}  // namespace

// ---------------------------------------------------------------------------
// Recordings in the live edition: they play, then the user carries on
// ---------------------------------------------------------------------------
namespace {

constexpr const char* kHandOver = "The recording has ended: the diagram is yours now.";

void placeSource(int x, int y) {
  int tx = 0, ty = 0;
  ASSERT_TRUE(paletteToolPoint(kInfiniteSource, tx, ty));
  kxtest::pushClick(tx, ty);
  kxtest::pushClick(x, y);
}

// Three Infinite Sources placed with the palette, as a recording.
kxtest::Recording threeSources() {
  kxtest::Recording r;
  int tx = 0, ty = 0;
  useDataFontOnce();
  computeLayout();  // 640x480, as the program will lay it out
  paletteToolPoint(kInfiniteSource, tx, ty);
  for (int k = 0; k < 3; ++k) r.click(tx, ty).click(150 + 100 * k, 200);
  return r;
}

TEST(LiveRecordings, ALessonPlaysToItsEndAndThenTakesALiveClick) {
  kxtest::RunOptions options;
  options.files = {{"vgatuto1.rec", kxtest::readFile(KX_RUNTIME_DIR "/vgatuto1.rec")}};
  ASSERT_FALSE(options.files[0].bytes.empty()) << "lesson 1 is not built";
  int statesAtHandOver = -1;
  Steps s;
  s.then([&] {
     statesAtHandOver = gDoc.stateCount;
     enter();  // the hand-over message
   }).then([] { placeSource(500, 380); });
  kxtest::RunResult r = kxtest::runKalvex({"--lesson", "1"}, s.driver(), options);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(s.allUsed());
  ASSERT_FALSE(r.messages.empty());
  EXPECT_EQ(r.messages.back(), kHandOver);
  EXPECT_TRUE(r.shown(kQuitQuestion)) << "the lesson's own Quit, answered by the lesson";
  EXPECT_GE(statesAtHandOver, 2);
  EXPECT_EQ(gDoc.stateCount, statesAtHandOver + 1) << "the student's click placed a source";
}

TEST(LiveRecordings, PlaybackFromTheMenuHandsOverAndEscStopsItAtOnce) {
  const kxtest::Recording demo = threeSources();
  for (const bool esc : {false, true}) {
    kxtest::RunOptions options;
    options.files = {{"demo.rec", demo.bytes()}};
    Steps s;
    s.then([] { clickMenu("Misc", "Playback"); }).then([esc] {
      clickTarget("list:demo.rec");
      clickTarget("OK");
      if (esc) escape();  // waits in the queue: the first recorded event meets it
    });
    s.then([] { enter(); }).then([] { placeSource(300, 380); });
    kxtest::RunResult r = kxtest::runKalvex({}, s.driver(), options);
    EXPECT_EQ(r.status, 0) << esc;
    EXPECT_TRUE(s.allUsed()) << esc;
    EXPECT_EQ(r.messages, (std::vector<std::string>{kHandOver})) << esc;
    EXPECT_EQ(gDoc.stateCount, esc ? 1 : 4) << esc;
  }
}

TEST(LiveRecordings, ARecordingThatDoesNotOpenLeavesTheUserAnEmptyDiagram) {
  kxtest::RunOptions options;
  kxtest::Recording ega(kxtest::kScale350);
  options.files = {{"ega.rec", ega.bytes()}, {"short.rec", {0x00, 0x00}}};
  const struct {
    const char* file;
    const char* message;
  } cases[] = {{"missing.rec", "Can't open playback file."},
               {"short.rec", "Can't read playback file."},
               {"ega.rec", "RECORD file created with different video type."}};
  for (const auto& c : cases) {
    Steps s;
    s.then([] { enter(); }).then([] { placeSource(300, 300); });
    kxtest::RunResult r = kxtest::runKalvex({"--play", c.file}, s.driver(), options);
    EXPECT_EQ(r.status, 0) << c.file;
    EXPECT_EQ(r.messages, (std::vector<std::string>{c.message})) << c.file;
    EXPECT_TRUE(s.allUsed()) << c.file;
    EXPECT_EQ(gDoc.stateCount, 1) << c.file;
  }
}

// What leftButtonHeld answered live is in the recording: kxtutor's playback
// repeats the held scroll arrow as often.
TEST(LiveRecordings, AHeldButtonReplaysAsHeld) {
  Steps s;
  s.then([] { clickMenu("Misc", "Record"); })
      .then([] {
        clickTarget("name field");
        kxtest::pushText("held.rec");
        enter();
        enter();
      })
      .then([] {
        const int x = gLayout.drawRight + 5, y = gLayout.drawBottom - 3;
        const long t = inputClockMs();
        kxtest::pushPointer(x, y, 0, t);
        kxtest::pushButtons(x, y, 1, t);
        for (int k = 0; k < 4; ++k) kxtest::pushPointer(x, y - 5 * k - 4, 1, t + 100 * k);
        kxtest::pushButtons(x, y - 20, 0, t + 700);  // held 700 ms: the press and 5 repeats
      })
      .then([] { kxtest::pushQuit(); });
  kxtest::RunOptions options;
  options.keepFolder = true;
  kxtest::RunResult live = kxtest::runKalvex({}, s.driver(), options);
  const int16_t livePan = gDoc.panY;
  const std::vector<uint8_t> recording = kxtest::readFile(live.folder + "held.rec");
  std::filesystem::remove_all(live.folder);
  EXPECT_EQ(livePan, 6 * 20);
  ASSERT_GT(recording.size(), 4u);

  kxtest::RunOptions replay;
  replay.rawRecording = recording;
  kxtest::RunResult played = kxtest::runKxtutor(kxtest::Recording{}, replay);
  EXPECT_EQ(played.status, 0);
  EXPECT_EQ(gDoc.panY, livePan);
}

}  // namespace

// ---------------------------------------------------------------------------
// Data windows: a click opens the object, a held press drags the window
// ---------------------------------------------------------------------------
namespace {

// A source with its data window reduced to a data window, then the press
// on that window: released at once, or held and moved by (30, 20). Recorded,
// and played back by kxtutor to the same place.
struct WindowPress {
  int windows = 0;
  WindowRecord before{}, after{}, replayed{};
  std::vector<std::string> messages;
};

WindowPress pressDataWindow(bool drag, bool jump = false) {
  WindowPress w;
  Steps s;
  s.then([] { clickMenu("Misc", "Record"); })
      .then([] {
        clickTarget("name field");
        kxtest::pushText("window.rec");
        enter();
        enter();
      })
      .then([] { kxtest::pushClick(200, 200); })
      .then([] { kxtest::pushClick(gDoc.states[0].x, gDoc.states[0].y); })  // SHOW/MODIFY: the data dialog
      .then([] { clickTarget("REDUCE"); })
      .then([&w, drag, jump] {
        w.before = gWindows[0];
        const int x = (w.before.left + w.before.right) / 2, y = (w.before.top + w.before.bottom) / 2;
        kxtest::pushPointer(x, y);
        kxtest::pushButtons(x, y, 1);
        if (jump) {  // a fast hand: the first motion the window hears is already far from the press
          kxtest::pushPointer(x + 40, y + 30, 1);
          kxtest::pushPointer(x + 60, y + 40, 1);
          kxtest::pushButtons(x + 60, y + 40, 0);
        } else if (drag) {
          for (int k = 0; k <= 3; ++k) kxtest::pushPointer(x + 10 * k, y + 20 * k / 3, 1);
          kxtest::pushButtons(x + 30, y + 20, 0);
        } else {
          kxtest::pushButtons(x, y, 0);
        }
      })
      .then([&w] {
        w.windows = gWindowCount;
        w.after = gWindows[0];
        escape();  // the data dialog a click opens (nothing when dragged)
      })
      .then([] { kxtest::pushQuit(); })
      .then([] { enter(); });
  kxtest::RunOptions options;
  options.keepFolder = true;
  kxtest::RunResult live = kxtest::runKalvex({}, s.driver(), options);
  w.messages = live.messages;
  const std::vector<uint8_t> recording = kxtest::readFile(live.folder + "window.rec");
  std::filesystem::remove_all(live.folder);
  kxtest::RunOptions replay;
  replay.rawRecording = recording;
  replay.afterEvent = [&w](int) {
    if (gWindowCount > 0) w.replayed = gWindows[0];
  };
  kxtest::runKxtutor(kxtest::Recording{}, replay);
  return w;
}

TEST(LiveInput, AHeldPressDragsADataWindowAndAClickOpensIt) {
  const WindowPress drag = pressDataWindow(true);
  EXPECT_EQ(drag.windows, 1);
  EXPECT_EQ(drag.after.left, drag.before.left + 30);
  EXPECT_EQ(drag.after.top, drag.before.top + 20);
  EXPECT_EQ(drag.replayed.left, drag.after.left) << "kxtutor replays the drag";
  EXPECT_EQ(drag.replayed.top, drag.after.top);

  // the window follows the pointer exactly, its first movement too
  const WindowPress jump = pressDataWindow(true, true);
  EXPECT_EQ(jump.after.left, jump.before.left + 60);
  EXPECT_EQ(jump.after.top, jump.before.top + 40);
  EXPECT_EQ(jump.replayed.left, jump.after.left) << "kxtutor replays the drag";
  EXPECT_EQ(jump.replayed.top, jump.after.top);

  const WindowPress click = pressDataWindow(false);
  EXPECT_EQ(click.windows, 0) << "the click opened the data dialog in the window's place";
  EXPECT_EQ(click.replayed.left, click.before.left);
}

}  // namespace

namespace {

// A document deep in a folder tree opens from the command line (the path
// as long as the system allows), and one too long for any system is said in
// the window, not only on standard error.
TEST(LiveStart, ADeepDocumentPathOpensAndAnImpossibleOneIsSaidInTheWindow) {
  kxtest::TempFolder folder;
  std::string deep = folder.path();
  for (int i = 0; i < 12; ++i) deep += std::string(40, static_cast<char>('a' + i)) + "/";
  std::filesystem::create_directories(deep);
  const std::string path = deep + "chain.kx1";
  ASSERT_GT(path.size(), 500u);
  ASSERT_TRUE(kxtest::writeFile(path, kxtest::readFile(KX_TEST_DATA_DIR "/chain.kx1")));
  kxtest::RunResult r = kxtest::runKalvex({path}, [] { return false; });
  EXPECT_TRUE(r.messages.empty()) << r.lastMessage;
  EXPECT_GT(gDoc.stateCount, 0);
  EXPECT_EQ(std::string(gDoc.fileName), path);

  const std::string impossible(5000, 'x');
  r = kxtest::runKalvex({impossible}, [] { return false; });
  EXPECT_EQ(r.messages, std::vector<std::string>{"Document name too long."});
  EXPECT_EQ(gDoc.stateCount, 0);
}

}  // namespace
