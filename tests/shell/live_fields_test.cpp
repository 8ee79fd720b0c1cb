// The live user's value fields, in-process: the whole value is selected when
// a field opens and the first key replaces it; text after the number may be
// a unit the field knows; what is not wholly a number, or not a value the
// variable can hold, is refused with a message and the old value kept. A
// recording of it replays in the tutorial edition to the same document.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "document/document.h"
#include "harness/harness.h"
#include "live_support.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/ui.h"
#include "ui/ui_data_internal.h"

namespace {

// KX_KEEP_SHOTS=DIR keeps the picture the program shows now as DIR/NAME.
void keepPicture(const char* name) {
  if (const char* keep = std::getenv("KX_KEEP_SHOTS")) writePng((std::string(keep) + "/" + name).c_str());
}

using live_test::clickMenu;
using live_test::clickTarget;
using live_test::enter;
using live_test::Steps;

// A fresh Infinite Source at (200, 200) with its data dialog open.
void placeSourceAndOpen(Steps& s) {
  s.then([] { kxtest::pushClick(200, 200); })
      .then([] { kxtest::pushClick(gDoc.states[0].x, gDoc.states[0].y); });
}

// One press on the value of `var` of state 0, then the text and Enter, as
// a person types over the value shown (no emptying first).
void typeOver(Steps& s, int var, const std::string& text) {
  s.then([var, text] {
    int x = 0, y = 0;
    ASSERT_TRUE(dataDialogValuePoint(1, 0, var, x, y));
    kxtest::pushClick(x, y);
    kxtest::pushText(text.c_str());
    enter();
  });
}

struct Typed {
  int var;
  const char* text;
  double si;  // the value stored, SI
};

TEST(LiveFields, TypingOverAValueStoresWhatWasTypedInTheFieldsUnit) {
  // expected SI values from the unit definitions
  const Typed cases[] = {
      {kT, "300", 300.0},                      // into a fresh T
      {kP, "100 kPa", 1.0e5},
      {kP, "1 MPa", 1.0e6},
      {kP, "1.2 bar", 1.2e5},
      {kT, "300 C", 573.15},
      {kT, "80 F", (80.0 + 459.67) * 5.0 / 9.0},
      {kT, "4.000e+02", 400.0},
      {kP, " 2.5e5 ", 2.5e5},
  };
  for (const Typed& c : cases) {
    Steps s;
    placeSourceAndOpen(s);
    typeOver(s, c.var, c.text);
    s.then([] { clickTarget("OK"); });
    kxtest::RunResult r = kxtest::runKalvex({}, s.driver());
    ASSERT_TRUE(s.allUsed()) << c.text;
    EXPECT_TRUE(r.messages.empty()) << c.text << ": " << r.lastMessage;
    EXPECT_NEAR(gDoc.states[0].var[c.var], c.si, 1e-6 * c.si) << c.text;
    EXPECT_EQ(gDoc.states[0].varStatus[c.var], 'U') << c.text;
  }
}

TEST(LiveFields, TheFirstKeyReplacesTheValueAndTheCaretKeysEdit) {
  struct Edit {
    std::vector<std::string> texts;  // typed into T one after the other
    double kelvin;
  };
  const Edit edits[] = {
      {{"300", "4"}, 4.0},             // 4 over 300 is 4, not 4300
      {{"300", "4.000e+02"}, 400.0},
  };
  for (const Edit& e : edits) {
    Steps s;
    placeSourceAndOpen(s);
    for (const std::string& t : e.texts) typeOver(s, kT, t);
    s.then([] { clickTarget("OK"); });
    kxtest::runKalvex({}, s.driver());
    ASSERT_TRUE(s.allUsed());
    EXPECT_NEAR(gDoc.states[0].var[kT], e.kelvin, 1e-9) << e.texts.back();
  }

  // caret keys on the value shown, +3.000e+02: End, Backspace and 1 give
  // +3.000e+01; Home, Delete and 9 give 93.000e+01
  Steps s;
  placeSourceAndOpen(s);
  typeOver(s, kT, "300");
  s.then([] {
    int x = 0, y = 0;
    ASSERT_TRUE(dataDialogValuePoint(1, 0, kT, x, y));
    kxtest::pushClick(x, y);
    kxtest::pushKey(0, pckey::kScanEnd);
    kxtest::pushKey(pckey::kBackspace, pckey::kScanBackspace);
    kxtest::pushText("1");
    kxtest::pushKey(0, pckey::kScanHome);
    kxtest::pushKey(0, pckey::kScanDelete);
    kxtest::pushText("9");
    enter();
  });
  s.then([] { clickTarget("OK"); });
  kxtest::runKalvex({}, s.driver());
  ASSERT_TRUE(s.allUsed());
  EXPECT_NEAR(gDoc.states[0].var[kT], 930.0, 1e-9);
}

TEST(LiveFields, WhatIsNotANumberOrNotAValueIsRefusedAndTheOldValueKept) {
  const struct {
    int var;
    const char* text;
    const char* message;
  } refusals[] = {
      {kP, "abc", "\"abc\" is not a number."},
      {kP, "12abc", "Unknown unit \"abc\" for Pressure [Pa]."},
      {kP, "1e5x3", "Unknown unit \"x3\" for Pressure [Pa]."},
      {kP, "1e5 kPa kPa", "\"1e5 kPa kPa\" is not a number."},
      {kP, "1,5", "\"1,5\" is not a number."},
      {kP, "-5", "State 0: pressure -5.000e+00 Pa is not positive."},
      {kP, "0", "State 0: pressure 0.000e+00 Pa is not positive."},
      {kP, "-100 kPa", "State 0: pressure -1.000e+05 Pa is not positive."},
      {kP, "3 furlongs", "Unknown unit \"furlongs\" for Pressure [Pa]."},
      {kT, "-300 C", "State 0: temperature -2.685e+01 K is not positive."},
  };
  for (const auto& c : refusals) {
    Steps s;
    placeSourceAndOpen(s);
    typeOver(s, c.var, c.var == kP ? "100 kPa" : "300");
    typeOver(s, c.var, c.text);
    s.then([] { enter(); });  // the message
    s.then([] { clickTarget("OK"); });
    kxtest::RunResult r = kxtest::runKalvex({}, s.driver());
    ASSERT_TRUE(s.allUsed()) << c.text;
    EXPECT_TRUE(r.shown(c.message)) << c.text << " showed: " << r.lastMessage;
    EXPECT_EQ(gDoc.states[0].var[c.var], c.var == kP ? 1.0e5f : 300.0f) << c.text << ": the old value is kept";
    EXPECT_EQ(gDoc.states[0].varStatus[c.var], 'U') << c.text;
  }
}

// What the live user typed (a unit, a refusal, a replaced value) is recorded
// as its meaning: kxtutor plays the recording to the same document.
TEST(LiveFields, ARecordingOfTypedValuesReplaysToTheSameDocument) {
  Steps s;
  s.then([] { clickMenu("Misc", "Record"); })
      .then([] {
        clickTarget("name field");
        kxtest::pushText("typed.rec");
        enter();
        enter();
      });
  placeSourceAndOpen(s);
  typeOver(s, kP, "100 kPa");
  typeOver(s, kT, "300");
  typeOver(s, kT, "4");
  typeOver(s, kP, "abc");
  s.then([] { enter(); });
  typeOver(s, kVe, "12.5");
  s.then([] { clickTarget("OK"); }).then([] { kxtest::pushQuit(); }).then([] { enter(); });
  kxtest::RunOptions options;
  options.keepFolder = true;
  kxtest::RunResult live = kxtest::runKalvex({}, s.driver(), options);
  ASSERT_TRUE(s.allUsed());
  const StateRecord liveState = gDoc.states[0];
  const std::vector<uint8_t> recording = kxtest::readFile(live.folder + "typed.rec");
  std::filesystem::remove_all(live.folder);
  EXPECT_EQ(liveState.var[kP], 1.0e5f);
  EXPECT_EQ(liveState.var[kT], 4.0f);
  EXPECT_EQ(liveState.var[kVe], 12.5f);

  kxtest::RunOptions replay;
  replay.rawRecording = recording;
  kxtest::RunResult played = kxtest::runKxtutor(kxtest::Recording{}, replay);
  EXPECT_EQ(played.status, 0);
  for (int v = 0; v < kStateVars; ++v) {
    EXPECT_EQ(gDoc.states[0].var[v], liveState.var[v]) << v;
    EXPECT_EQ(gDoc.states[0].varStatus[v], liveState.varStatus[v]) << v;
  }
}

}  // namespace

namespace {

// Undo and Redo several steps deep: a value changed in a dialog, a second
// source placed, each undone in turn (Ctrl+Z and Edit > Undo) and redone
// (Ctrl+Y); each step leaves the document as it was.
TEST(LiveUndo, UndoAndRedoStepThroughEveryEdit) {
  constexpr int kCtrlZ = 26, kCtrlY = 25;
  Steps s;
  std::vector<int> counts;
  std::vector<float> pressures;
  auto look = [&] {
    counts.push_back(gDoc.stateCount);
    pressures.push_back(gDoc.stateCount > 0 ? gDoc.states[0].var[kP] : -1.0f);
  };
  placeSourceAndOpen(s);
  typeOver(s, kP, "100 kPa");
  s.then([] { clickTarget("OK"); });
  s.then([] {
    int x = 0, y = 0;
    ASSERT_TRUE(paletteToolPoint(kInfiniteSource, x, y));
    kxtest::pushClick(x, y);
    kxtest::pushClick(200, 330);  // a second source
  });
  s.then([&] {
    look();                       // 2 states, 1e5
    kxtest::pushKey(kCtrlZ);      // the second source goes
  });
  s.then([&] {
    look();
    clickMenu("Edit", "Undo");    // the pressure goes
  });
  s.then([&] {
    look();
    kxtest::pushKey(kCtrlY);      // the pressure again
  });
  s.then([&] {
    look();
    clickMenu("Edit", "Redo");    // the second source again
  });
  s.then([&] {
    look();
    kxtest::pushKey(kCtrlY);      // nothing more to redo
  });
  s.then([&] { look(); });
  kxtest::RunResult r = kxtest::runKalvex({}, s.driver());
  ASSERT_TRUE(s.allUsed());
  EXPECT_EQ(counts, (std::vector<int>{2, 1, 1, 1, 2, 2}));
  ASSERT_EQ(pressures.size(), 6u);
  EXPECT_EQ(pressures[0], 1e5f);
  EXPECT_EQ(pressures[1], 1e5f);
  EXPECT_EQ(pressures[2], 0.0f) << "the value as it was before the dialog";
  EXPECT_EQ(pressures[3], 1e5f);
  EXPECT_EQ(r.statuses.back(), "Nothing to redo.");
}

// The status area says what Calculate left, that a save was made and a
// report written.
TEST(LiveFeedback, CalculateAndSaveSayWhatTheyDid) {
  Steps s;
  placeSourceAndOpen(s);
  typeOver(s, kP, "100 kPa");
  s.then([] { clickTarget("OK"); });
  s.then([] { clickMenu("Misc", "Calculate"); });
  s.then([] { clickMenu("File", "Save As..."); });
  s.then([] {
    clickTarget("name field");
    kxtest::pushText("fb.kx1");
    enter();
    enter();
  });
  s.then([] { clickMenu("File", "Write ASCII"); })
      .then([] { enter(); })  // the options as they are
      .then([] {
        clickTarget("name field");
        kxtest::pushText("fb.txt");
        enter();
      });
  kxtest::RunResult r = kxtest::runKalvex({}, s.driver());
  ASSERT_TRUE(s.allUsed());
  ASSERT_GE(r.statuses.size(), 3u);
  EXPECT_NE(r.statuses[0].find("Calculated: "), std::string::npos) << r.statuses[0];
  EXPECT_NE(r.statuses[0].find(" unknown."), std::string::npos) << "T is not given: " << r.statuses[0];
  EXPECT_EQ(r.statuses[1], "Saved fb.kx1");
  EXPECT_EQ(r.statuses[2], "Wrote fb.txt");
}

}  // namespace

namespace {

// The lesson's narration labels do not stay in the diagram the student takes
// over (the tutorial edition's lesson ends with them on the screen).
TEST(LiveHandOver, TheLessonsNarrationLeavesTheStudentsDiagram) {
  const std::vector<uint8_t> lesson = kxtest::readFile(KX_RUNTIME_DIR "/vgatuto1.rec");
  if (lesson.empty()) GTEST_SKIP() << "lesson 1 is not built";
  auto narration = [] {
    int n = 0;
    for (int t = 0; t < gDoc.textCount; ++t)
      if (gDoc.texts[t].x == gLayout.drawLeft + 10 && gDoc.texts[t].y > gLayout.drawBottom - 4 * gLayout.charHeight) ++n;
    return n;
  };
  kxtest::RunOptions options;
  options.files = {{"vgatuto1.rec", lesson}};
  int atHandOver = -1, statesAtHandOver = -1;
  Steps s;
  s.then([&] {
    atHandOver = narration();
    statesAtHandOver = gDoc.stateCount;
    enter();
  });
  kxtest::RunResult r = kxtest::runKalvex({"--lesson", "1"}, s.driver(), options);
  ASSERT_TRUE(s.allUsed());
  EXPECT_EQ(atHandOver, 0);
  EXPECT_GE(statesAtHandOver, 2) << "the lesson's diagram stays";

  kxtest::RunOptions tutorial;
  tutorial.rawRecording = lesson;
  kxtest::runKxtutor(kxtest::Recording{}, tutorial);
  EXPECT_GT(narration(), 0) << "the tutorial's lesson ends with its narration";
}

}  // namespace

namespace {

// Esc closes a pulled-down menu; a menu chosen by pressing on its title,
// dragging down and letting go over the item runs the item.
TEST(LiveMenus, EscClosesAMenuAndPressDragReleaseChooses) {
  Steps s;
  s.then([] {
     int x = 0, y = 0;
     ASSERT_TRUE(menuTitlePoint("Setup", x, y));
     kxtest::pushClick(x, y);  // click: the menu stays down
   })
      .then([] { live_test::escape(); })       // ... and Esc closes it
      .then([] { kxtest::pushClick(200, 200); })  // the drawing area takes presses again: a source
      .then([] {
        int x = 0, y = 0, ix = 0, iy = 0;
        ASSERT_TRUE(menuTitlePoint("Setup", x, y) && menuItemPoint("Setup", "Units", ix, iy));
        const long t = inputClockMs();
        kxtest::pushPointer(x, y, 0, t);
        kxtest::pushButtons(x, y, 1, t);
        for (int k = 1; k <= 5; ++k) kxtest::pushPointer(x + (ix - x) * k / 5, y + (iy - y) * k / 5, 1, t + 30 * k);
        kxtest::pushButtons(ix, iy, 0, t + 180);
      })
      .then([] {
        clickTarget("option:English");
        enter();
      });
  kxtest::runKalvex({}, s.driver());
  ASSERT_TRUE(s.allUsed());
  EXPECT_EQ(gDoc.stateCount, 1) << "the press after Esc placed a source";
  EXPECT_EQ(gDoc.units, 0) << "Units chosen by press, drag and release";
}

// The close button while a data dialog is open asks at once; Cancel keeps the
// dialog and what was typed in it.
TEST(LiveQuit, CancellingTheCloseButtonKeepsTheOpenDialogsEdits) {
  Steps s;
  placeSourceAndOpen(s);
  typeOver(s, kP, "100 kPa");
  s.then([] { kxtest::pushQuit(); })
      .then([] {
        keepPicture("save-changes.png");
        clickTarget("button:Cancel");
      })
      .then([] { clickTarget("OK"); })  // the dialog is still open
      .then([] { kxtest::pushQuit(); })
      .then([] { clickTarget("button:Don't Save"); });
  kxtest::RunResult r = kxtest::runKalvex({}, s.driver());
  EXPECT_TRUE(s.allUsed());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(gDoc.states[0].var[kP], 1.0e5f) << "the dialog's edit survived the cancelled Quit";
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Save changes to untitled?", "Save changes to untitled?"}));
}

}  // namespace

namespace {

// Tab takes the value and opens the next line's field, Shift+Tab the one
// before; a recording of it replays to the same values.
TEST(LiveFields, TabAndShiftTabMoveBetweenTheFields) {
  Steps s;
  s.then([] { clickMenu("Misc", "Record"); })
      .then([] {
        clickTarget("name field");
        kxtest::pushText("tab.rec");
        enter();
      });
  placeSourceAndOpen(s);
  s.then([] {
    int x = 0, y = 0;
    ASSERT_TRUE(dataDialogValuePoint(1, 0, kP, x, y));
    kxtest::pushClick(x, y);
    kxtest::pushText("100 kPa");
    kxtest::pushKey(pckey::kTab, pckey::kScanTab);  // to T
    kxtest::pushText("350");
    kxtest::pushKey(pckey::kTab, pckey::kScanTab);  // to v
    kxtest::pushKey(0, pckey::kScanTab);            // Shift+Tab: back to T
    kxtest::pushText("360");
    enter();
  });
  // while a recording is made the tutorial's question is asked (it replays)
  s.then([] { clickTarget("OK"); }).then([] { kxtest::pushQuit(); }).then([] { enter(); });
  kxtest::RunOptions options;
  options.keepFolder = true;
  kxtest::RunResult live = kxtest::runKalvex({}, s.driver(), options);
  ASSERT_TRUE(s.allUsed());
  EXPECT_TRUE(live.shown("! File Not Saved.  Quit?"));
  const StateRecord state = gDoc.states[0];
  const std::vector<uint8_t> recording = kxtest::readFile(live.folder + "tab.rec");
  std::filesystem::remove_all(live.folder);
  EXPECT_EQ(state.var[kP], 1.0e5f);
  EXPECT_EQ(state.var[kT], 360.0f);

  kxtest::RunOptions replay;
  replay.rawRecording = recording;
  kxtest::runKxtutor(kxtest::Recording{}, replay);
  EXPECT_EQ(gDoc.states[0].var[kP], state.var[kP]);
  EXPECT_EQ(gDoc.states[0].var[kT], state.var[kT]);
  EXPECT_EQ(gDoc.states[0].varStatus[kSV], state.varStatus[kSV]);
}

}  // namespace

namespace {

// The file dialog: Up and Down walk the list, Enter takes the name.
TEST(LiveFiles, ArrowsWalkTheList) {
  const std::vector<uint8_t> chain = kxtest::readFile(KX_TEST_DATA_DIR "/chain.kx1");
  ASSERT_FALSE(chain.empty());
  kxtest::RunOptions options;
  options.files = {{"0a.kx1", chain}, {"0b.kx1", chain}, {"0c.kx1", chain}, {"0d.kx1", chain}};  // before the examples
  Steps s;
  s.then([] { clickMenu("File", "Open"); })
      .then([&] {
        kxtest::pushKey(0, pckey::kScanDown);
        kxtest::pushKey(0, pckey::kScanDown);
        kxtest::pushKey(0, pckey::kScanUp);
        kxtest::pushKey(0, pckey::kScanDown);
        enter();
      });
  kxtest::runKalvex({}, s.driver(), options);
  ASSERT_TRUE(s.allUsed());
  EXPECT_STREQ(gDoc.fileName, "0c.kx1") << "0a, down 0b, down 0c, up 0b, down 0c";
}

}  // namespace

namespace {

// Help > Lessons lists the lessons and plays the chosen one, which hands its
// diagram over; Help > Index shows the live edition's own topics.
TEST(LiveHelp, LessonsFromTheHelpMenuAndTheLiveEditionsTopics) {
  const std::vector<uint8_t> lesson = kxtest::readFile(KX_RUNTIME_DIR "/vgatuto1.rec");
  if (lesson.empty()) GTEST_SKIP() << "lesson 1 is not built";
  kxtest::RunOptions options;
  options.files = {{"vgatuto1.rec", lesson}};
  int lessonsListed = 0, statesAtHandOver = -1;
  bool liveTopics = false, tutorialTopic = true;
  Steps s;
  s.then([] { clickMenu("Help", "Index"); })
      .then([&] {
        int x = 0, y = 0;
        liveTopics = targetPoint("list:Start here", x, y) && targetPoint("list:Typing values", x, y) &&
                     targetPoint("list:Undo, Redo", x, y) && targetPoint("list:SSSF flow", x, y);
        keepPicture("help-index.png");
        tutorialTopic = targetPoint("list:The lessons", x, y);
        live_test::escape();
      })
      .then([] { clickMenu("Help", "Lessons"); })
      .then([&] {
        for (int k = 1; k <= 5; ++k) {
          int x = 0, y = 0;
          const std::string prefix = std::to_string(k) + " ";
          for (const char* name : {"1 States and a process", "2 A Brayton cycle", "3 Closed systems",
                                   "4 Mixing and combustion", "5 High-speed flow and charts"})
            if (std::string(name).rfind(prefix, 0) == 0 && targetPoint((std::string("list:") + name).c_str(), x, y))
              ++lessonsListed;
        }
        clickTarget("list:1 States and a process");
        enter();
      })
      .then([&] {  // the hand-over message
        statesAtHandOver = gDoc.stateCount;
        enter();
      });
  kxtest::RunResult r = kxtest::runKalvex({}, s.driver(), options);
  ASSERT_TRUE(s.allUsed());
  EXPECT_TRUE(liveTopics);
  EXPECT_FALSE(tutorialTopic) << "the tutorial's own topic is not the live edition's";
  EXPECT_EQ(lessonsListed, 5);
  EXPECT_GE(statesAtHandOver, 2) << "lesson 1 played";
  EXPECT_TRUE(r.shown("The recording has ended: the diagram is yours now."));
}

}  // namespace

namespace {

// The chart's labels at the origin: the first x label starts at the corner
// where the lowest y label ends, so the two never overlap (T-s of the
// example Brayton cycle, whose first x label is wide). Below the lowest y
// label's rows, nothing is written left of the corner.
TEST(LiveChart, TheOriginLabelsStayApart) {
  std::vector<uint8_t> picture;
  Steps s;
  s.then([] { clickMenu("File", "Open"); })
      .then([] {
        clickTarget("list:brayton.kx1");
        enter();
      })
      .then([] { clickMenu("Misc", "Plot"); })
      .then([&] {
        picture = kxtest::screenCopy();
        keepPicture("chart-live.png");
        enter();
      });
  kxtest::runKalvex({}, s.driver());
  ASSERT_TRUE(s.allUsed());
  ASSERT_EQ(picture.size(), 640u * 480u);
  const int w = 640, h = 480, ch = gLayout.charHeight;
  const int cornerX = static_cast<int>((w - 1) * 0.25), cornerY = (h - 1) - static_cast<int>((h - 1) * 0.3);
  const int yLabelBottom = (h - 1) - static_cast<int>((h - 1) * (0.3 - 0.012));  // its baseline
  int leftOfCorner = 0, xLabel = 0;
  for (int y = yLabelBottom + 1; y <= cornerY + 3 * ch && y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (picture[static_cast<size_t>(y) * w + x] != 4) continue;  // the labels' colour
      if (x < cornerX - 1) ++leftOfCorner;
      else if (x < cornerX + 10 * gLayout.charWidth) ++xLabel;
    }
  EXPECT_GT(xLabel, 0) << "the first x label is there";
  EXPECT_EQ(leftOfCorner, 0) << "the first x label runs under the lowest y label";
}

}  // namespace

namespace {

// A process dragged from a state to a point too close to it is refused, and
// the refusal stays on the screen until it is read: the drag that caused it
// does not close it.
TEST(LiveInput, ARefusalOutlivesTheDragThatCausedIt) {
  bool boxOpen = false, backInMainLoop = false;
  Steps s;
  s.then([] { kxtest::pushClick(200, 200); })
      .then([] {
        int x = 0, y = 0;
        ASSERT_TRUE(paletteToolPoint(kCompressor, x, y));
        kxtest::pushClick(x, y);
        const int sx = gDoc.states[0].x, sy = gDoc.states[0].y;
        const long t = inputClockMs();
        kxtest::pushPointer(sx, sy, 0, t);
        kxtest::pushButtons(sx, sy, 1, t);
        for (int k = 1; k <= 4; ++k) kxtest::pushPointer(sx + 2 * k, sy + k, 1, t + 20 * k);
        kxtest::pushButtons(sx + 8, sy + 4, 0, t + 100);
      })
      .then([&] {
        boxOpen = !mainLoopWaiting();
        enter();  // read
      })
      .then([&] { backInMainLoop = mainLoopWaiting(); });
  kxtest::RunResult r = kxtest::runKalvex({}, s.driver());
  ASSERT_TRUE(s.allUsed());
  EXPECT_TRUE(r.shown("Inlet and exit states too close."));
  EXPECT_TRUE(boxOpen) << "the refusal was closed by the drag";
  EXPECT_TRUE(backInMainLoop);
  EXPECT_EQ(gDoc.processCount, 0);
}

}  // namespace

namespace {

// The specie table's numbers are typed the same way: 2 over Cp0 1030 is 2,
// not 21030; text that is no number is refused.
TEST(LiveFields, TheSpecieTableTakesTypedNumbersTheSameWay) {
  constexpr int kCp0Line = 3;
  float cp0 = -1.0f, afterRefusal = -1.0f;
  auto typeCp0 = [](const char* text) {
    const datadialog::DialogLayout g = datadialog::layoutFor(2);
    kxtest::pushClick(g.box.l + 4 * charWidth, datadialog::lineTop(g, kCp0Line) + g.pitch / 2);
    kxtest::pushText(text);
    enter();
  };
  Steps s;
  s.then([] { clickMenu("Edit", "Edit Specie Data"); })
      .then([&] { typeCp0("2"); })
      .then([&] {
        cp0 = gDoc.species[0].cp[0];
        typeCp0("x2");
      })
      .then([] { enter(); })  // the refusal
      .then([&] {
        afterRefusal = gDoc.species[0].cp[0];
        live_test::escape();
      })
      .then([] { enter(); });  // "Too many changes--cannot restore data."
  kxtest::RunResult r = kxtest::runKalvex({}, s.driver());
  EXPECT_EQ(cp0, 2.0f);
  EXPECT_EQ(afterRefusal, 2.0f);
  EXPECT_TRUE(r.shown("\"x2\" is not a number."));
}

}  // namespace

namespace {

// Delete removes the object whose data window was opened last (a state with
// its processes); Undo brings it back.
TEST(LiveKeys, DeleteRemovesTheObjectOpenedLastAndUndoBringsItBack) {
  int afterDelete = -1, afterUndo = -1;
  Steps s;
  placeSourceAndOpen(s);
  s.then([] { clickTarget("OK"); })
      .then([] { kxtest::pushKey(0, pckey::kScanDelete); })
      .then([&] {
        afterDelete = gDoc.stateCount;
        kxtest::pushKey(26);
      })
      .then([&] {
        afterUndo = gDoc.stateCount;
        kxtest::pushKey(0, pckey::kScanDelete);  // nothing is selected any more
      });
  kxtest::RunResult r = kxtest::runKalvex({}, s.driver());
  ASSERT_TRUE(s.allUsed());
  EXPECT_EQ(afterDelete, 0);
  EXPECT_EQ(afterUndo, 1);
  EXPECT_EQ(gDoc.stateCount, 1);
  EXPECT_EQ(r.statuses.back(), "Open an object first.");
}

}  // namespace

namespace {

// After Edit > Cut, the press on a menu title that ends the cutting also
// opens that menu; a recording of it replays to the same document.
TEST(LiveInput, ThePressThatEndsCutOpensTheMenuPressed) {
  Steps s;
  s.then([] { clickMenu("Misc", "Record"); })
      .then([] {
        clickTarget("name field");
        kxtest::pushText("cut.rec");
        enter();
      })
      .then([] { kxtest::pushClick(200, 200); })
      .then([] {
        int x = 0, y = 0;
        ASSERT_TRUE(paletteToolPoint(kInfiniteSource, x, y));
        kxtest::pushClick(x, y);
        kxtest::pushClick(200, 330);
      })
      .then([] { clickMenu("Edit", "Cut"); })
      .then([] { kxtest::pushClick(gDoc.states[1].x, gDoc.states[1].y); })  // the second source goes
      .then([] {
        int x = 0, y = 0, ix = 0, iy = 0;
        ASSERT_TRUE(menuTitlePoint("Setup", x, y) && menuItemPoint("Setup", "Units", ix, iy));
        kxtest::pushClick(x, y);    // ends Cut and opens Setup
        kxtest::pushClick(ix, iy);  // Units
      })
      .then([] {
        clickTarget("option:English");
        enter();
      })
      .then([] { kxtest::pushQuit(); })
      .then([] { enter(); });
  kxtest::RunOptions options;
  options.keepFolder = true;
  kxtest::RunResult live = kxtest::runKalvex({}, s.driver(), options);
  ASSERT_TRUE(s.allUsed());
  const int states = gDoc.stateCount, units = gDoc.units;
  const std::vector<uint8_t> recording = kxtest::readFile(live.folder + "cut.rec");
  std::filesystem::remove_all(live.folder);
  EXPECT_EQ(states, 1);
  EXPECT_EQ(units, 0) << "the press that ended Cut opened Setup";

  kxtest::RunOptions replay;
  replay.rawRecording = recording;
  kxtest::runKxtutor(kxtest::Recording{}, replay);
  EXPECT_EQ(gDoc.stateCount, states);
  EXPECT_EQ(gDoc.units, units);
}

}  // namespace

namespace {

// The window's close button works while a menu is pulled down.
TEST(LiveQuit, TheCloseButtonWorksWithAMenuDown) {
  Steps s;
  s.then([] {
     int x = 0, y = 0;
     ASSERT_TRUE(menuTitlePoint("Edit", x, y));
     kxtest::pushClick(x, y);
   })
      .then([] { kxtest::pushQuit(); })
      .then([] {});  // never reached: the unchanged document goes without a question
  kxtest::RunResult r = kxtest::runKalvex({}, s.driver());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(s.next, 2u) << "the close button did not end the program";
  EXPECT_TRUE(r.messages.empty());
}

}  // namespace

namespace {

// Text labels are typed in the live field too: two lines, Enter between,
// Esc after the last; the labels hold what was typed.
TEST(LiveFields, TextLabelsAreTypedLineByLine) {
  Steps s;
  s.then([] {
     int x = 0, y = 0;
     ASSERT_TRUE(paletteToolPoint(kTextTool, x, y));
     kxtest::pushClick(x, y);
     kxtest::pushClick(220, 200);
     kxtest::pushText("Air in");
     enter();
     kxtest::pushText("at 300 K");
     enter();
     live_test::escape();
   }).then([] { keepPicture("labels.png"); });
  kxtest::runKalvex({}, s.driver());
  ASSERT_TRUE(s.allUsed());
  ASSERT_GE(gDoc.textCount, 2);
  EXPECT_STREQ(gDoc.texts[0].text, "Air in");
  EXPECT_STREQ(gDoc.texts[1].text, "at 300 K");
}

}  // namespace

namespace {

// The document box of the status area shows the start of a long name.
TEST(LiveFiles, TheStatusAreaShowsTheNamesStart) {
  kxtest::RunOptions options;
  options.files = {{"after-lesson2.kx1", kxtest::readFile(KX_TEST_DATA_DIR "/chain.kx1")}};
  std::vector<uint8_t> live;
  Steps s;
  s.then([&] {
    live = kxtest::screenCopy();
    keepPicture("long-name.png");
  });
  kxtest::runKalvex({"after-lesson2.kx1"}, s.driver(), options);
  ASSERT_TRUE(s.allUsed());
  ASSERT_EQ(live.size(), 640u * 480u);
  // the box's text begins as "after-l" does in the data font: compare with
  // the same name's start drawn by the program itself
  kxtest::RunOptions other;
  other.files = {{"after-l.kx1", kxtest::readFile(KX_TEST_DATA_DIR "/chain.kx1")}};
  std::vector<uint8_t> shortName;
  Steps t;
  t.then([&] { shortName = kxtest::screenCopy(); });
  kxtest::runKalvex({"after-l.kx1"}, t.driver(), other);
  ASSERT_TRUE(t.allUsed());
  // the box's first seven characters are alike in both pictures
  const int left = gLayout.drawLeft + 127 + 4, top = gLayout.drawBottom + 2, cw = gLayout.charWidth;
  int differing = 0;
  for (int y = top; y < 480; ++y)
    for (int x = left; x < left + 6 * cw; ++x)
      if (live[static_cast<size_t>(y) * 640 + x] != shortName[static_cast<size_t>(y) * 640 + x]) ++differing;
  EXPECT_EQ(differing, 0) << "the box shows another start than \"after-l\"";
}

}  // namespace

namespace {

// A click whose pointer wanders a few pixels on a menu title is still a
// click: the menu stays down for the item.
TEST(LiveMenus, ASloppyClickOnATitleKeepsTheMenuDown) {
  Steps s;
  s.then([] {
     int x = 0, y = 0;
     ASSERT_TRUE(menuTitlePoint("Setup", x, y));
     const long t = inputClockMs();
     kxtest::pushPointer(x, y, 0, t);
     kxtest::pushButtons(x, y, 1, t);
     kxtest::pushPointer(x + 4, y + 1, 1, t + 40);  // beyond the press jitter
     kxtest::pushButtons(x + 5, y + 1, 0, t + 80);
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
  EXPECT_EQ(gDoc.units, 0);
}

}  // namespace
