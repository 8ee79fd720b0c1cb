// Menu commands: their effect on `modified`, the questions they ask, cut,
// copy, paste and undo, Read Specie Data, Write ASCII and the option lists.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "reports/reports.h"
#include "ui/data_fixture.h"

namespace {

using kxdata::DataTest;

constexpr int kCut = 257, kCopy = 258, kPaste = 259, kUndo = 256;

class CommandTest : public DataTest {
 protected:
  char savedDir[512] = "";

  void SetUp() override {
    DataTest::SetUp();
    std::snprintf(programDir, sizeof programDir, "%s", folder.path().c_str());
    // The file dialog lists the current folder.
    ASSERT_NE(getcwd(savedDir, sizeof savedDir), nullptr);
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
  }
  void TearDown() override {
    if (savedDir[0]) (void)chdir(savedDir);
    DataTest::TearDown();
  }

  int command(int code, const kxtest::Recording& r) {
    kxtest::PlaybackSource source(r);
    return runCommand(code);
  }

  // A press on item `k` of an option list of `count` items.
  void option(kxtest::Recording& r, int count, int k) const {
    const int mbh = gLayout.menuBarHeight;
    const int top = screenHeight / 2 - count * mbh / 2 - 7;
    const int height = count <= 3 ? 3 * mbh + 14 : count * mbh + 7;
    const int first = top + (height - count * mbh) / 2;
    r.press(screenWidth / 2 - 100 + 30, first + k * mbh + mbh / 2);
  }

  static std::string content(const std::string& path) {
    std::vector<uint8_t> b = kxtest::readFile(path);
    return std::string(b.begin(), b.end());
  }
};

TEST_F(CommandTest, QuitWithNothingChangedReturnsAtOnce) {
  EXPECT_EQ(command(6, feed().escape()), -1);
  EXPECT_TRUE(messages.empty());
}

TEST_F(CommandTest, QuitAfterChangesAsks) {
  gDoc.modified = 1;
  EXPECT_EQ(command(6, feed().escape()), 1);
  EXPECT_TRUE(saw("! File Not Saved.  Quit?"));
  EXPECT_EQ(command(6, feed().enter()), -1);
}

TEST_F(CommandTest, CommandsThatLeaveModifiedAlone) {
  braytonChain();
  const int codes[] = {260, 261, 513, 514, 1024, 1025, 769, 770, 5};
  for (int code : codes) {
    gDoc.modified = 0;
    command(code, feed().escape().key(' ').key(' ').key(' '));
    EXPECT_EQ(gDoc.modified, 0) << code;
  }
}

TEST_F(CommandTest, CopySetsModifiedEvenWhenNothingChanges) {
  braytonChain();
  gDoc.modified = 0;
  command(kCopy, feed().press(160, 120));
  EXPECT_EQ(gDoc.modified, 1);
  EXPECT_EQ(clipboardKind(), 0);
  EXPECT_TRUE(clipboardValid());
  EXPECT_EQ(gDoc.stateCount, 5);
}

TEST_F(CommandTest, CutOfAConnectedStateAndUndo) {
  braytonChain();
  const StateRecord exit = gDoc.states[2];
  command(kCut, feed().press(160, 120).press(100, 5));  // state 1, then the menu bar ends it
  EXPECT_EQ(gDoc.stateCount, 4);
  EXPECT_EQ(gDoc.processCount, 2);  // the compressor that made it and the heater it fed
  EXPECT_TRUE(undoAvailable());
  char snapshot[kFileNameSize];
  undoSnapshotPath(snapshot, sizeof snapshot);
  EXPECT_TRUE(fileExists(snapshot));

  command(kUndo, feed());
  EXPECT_EQ(gDoc.stateCount, 5);
  EXPECT_EQ(gDoc.processCount, 4);
  EXPECT_EQ(gDoc.processes[1].inlet, 1);
  EXPECT_EQ(gDoc.states[2].var[kT], exit.var[kT]);
  EXPECT_EQ(gDoc.modified, 1);
  EXPECT_FALSE(undoAvailable());
}

TEST_F(CommandTest, UndoKeepsTheDocumentName) {
  braytonChain();
  std::snprintf(gDoc.fileName, sizeof gDoc.fileName, "cycle.kx1");
  command(kCut, feed().press(560, 120).press(100, 5));
  command(kUndo, feed());
  EXPECT_STREQ(gDoc.fileName, "cycle.kx1");
  EXPECT_EQ(gDoc.stateCount, 5);
}

// Cut in one document, then Open or Close: Undo must not bring the first
// document back under the second one's name, nor let Save write it there.
TEST_F(CommandTest, UndoAfterOpenOrCloseKeepsTheDocumentThatCameIn) {
  braytonChain();
  deleteState(4);
  std::snprintf(gDoc.fileName, sizeof gDoc.fileName, "b.kx1");
  command(3, feed());
  const std::vector<uint8_t> b = kxtest::readFile("b.kx1");
  ASSERT_FALSE(b.empty());
  struct Case {
    const char* what;
    int code;
    int states;  // after the command and Undo
  } cases[] = {{"Open", 0, 4}, {"Close", 1, 0}};
  for (const Case& c : cases) {
    clearDocument();
    braytonChain();  // unnamed, so that the file dialog offers b.kx1
    command(kCut, feed().press(60, 120).press(100, 5));  // the source and the compressor
    ASSERT_TRUE(undoAvailable()) << c.what;
    command(c.code, feed().enter().enter());  // the question, then the one document listed
    EXPECT_FALSE(undoAvailable()) << c.what;
    command(kUndo, feed());
    EXPECT_EQ(gDoc.stateCount, c.states) << c.what;
    if (c.code == 0) {
      EXPECT_STREQ(gDoc.fileName, "b.kx1");
      command(3, feed());
      EXPECT_EQ(kxtest::readFile("b.kx1"), b) << "Save after Undo";
    }
  }
}

// A document that comes in under USUF does not keep a tool USUF refuses.
TEST_F(CommandTest, OpenChecksTheSelectedToolAgainstTheFlowType) {
  gDoc.flowType = kUSUF;
  std::snprintf(gDoc.fileName, sizeof gDoc.fileName, "u.kx1");
  command(3, feed());
  for (int tool : {kCompressor, kTurbine, kRayleigh, kIsobaric}) {
    clearDocument();
    selectTool(tool);
    messages.clear();
    command(0, feed().enter().key(' '));
    ASSERT_EQ(gDoc.flowType, kUSUF);
    const bool refused = tool != kIsobaric;
    EXPECT_EQ(saw("Process type not possible for USUF process."), refused) << tool;
    EXPECT_EQ(currentTool, refused ? kShowModify : tool) << tool;
  }
}

// A label pasted over the palette, a bar or the menu bar lands inside the
// drawing area, where it can be picked again.
TEST_F(CommandTest, PastedTextStaysInsideTheDrawingArea) {
  char* text = static_cast<char*>(std::calloc(kTextBufferSize, 1));
  std::snprintf(text, kTextBufferSize, "inlet air");
  gDoc.texts[0] = {text, 200, 200};
  gDoc.textCount = 1;
  command(kCopy, feed().press(205, 203));
  const Layout& l = gLayout;
  const int points[][2] = {{10, 200}, {300, screenHeight - 3}, {screenWidth - 3, 200}, {300, 3}, {1, 1}};
  for (const auto& p : points) {
    command(kPaste, feed().move(p[0], p[1]).press(p[0], p[1]));
    const TextLabel& t = gDoc.texts[gDoc.textCount - 1];
    EXPECT_GE(t.x, l.drawLeft) << p[0] << "," << p[1];
    EXPECT_LE(t.x + 9 * charWidth, l.drawRight) << p[0] << "," << p[1];
    EXPECT_GE(t.y, l.drawTop) << p[0] << "," << p[1];
    EXPECT_LE(t.y + lineHeight, l.drawBottom) << p[0] << "," << p[1];
    int32_t distance = 0;
    EXPECT_EQ(findTextAt(t.x + 4, t.y + lineHeight / 2, distance), gDoc.textCount - 1);
  }
}

TEST_F(CommandTest, PasteOfAProducedStateGivesAFreeState) {
  braytonChain();
  command(kCopy, feed().press(260, 120));  // state 2, the heater's exit
  command(kPaste, feed().move(300, 300).press(300, 300));
  ASSERT_EQ(gDoc.stateCount, 6);
  const StateRecord& pasted = gDoc.states[5];
  EXPECT_EQ(pasted.kind, kFreeState);
  EXPECT_EQ(pasted.x, 300);
  EXPECT_EQ(pasted.y, 300);
  EXPECT_EQ(pasted.var[kT], 1200.0f);
  EXPECT_EQ(gDoc.modified, 1);
}

TEST_F(CommandTest, PasteOfASourceIntoTheOtherAnalysisIsRefused) {
  braytonChain();
  command(kCopy, feed().press(60, 120));  // the Infinite Source
  ASSERT_EQ(clipboardKind(), 0);
  gDoc.flowType = kUSUF;                  // pretend the document is unsteady
  command(kPaste, feed().press(300, 300));
  EXPECT_TRUE(saw("! Can't mix steady flow analysis with unsteady."));
  EXPECT_EQ(gDoc.stateCount, 5);
}

TEST_F(CommandTest, PasteWithoutCutOrCopy) {
  command(kPaste, feed().key(' '));
  EXPECT_TRUE(saw("No previous cut or copy operation."));
}

TEST_F(CommandTest, CopyOfNothingSaysSo) {
  braytonChain();
  command(kCopy, feed().press(300, 300).key(' ').press(100, 5));
  EXPECT_TRUE(saw("No data selected."));
  EXPECT_FALSE(clipboardValid());
}

TEST_F(CommandTest, CutAndPasteOfATextLabel) {
  char* text = static_cast<char*>(std::calloc(kTextBufferSize, 1));
  std::snprintf(text, kTextBufferSize, "inlet air");
  gDoc.texts[0] = {text, 200, 200};
  gDoc.textCount = 1;
  command(kCut, feed().press(205, 203).press(100, 5));
  EXPECT_EQ(gDoc.textCount, 0);
  command(kPaste, feed().move(250, 260).press(300, 300));
  ASSERT_EQ(gDoc.textCount, 1);
  EXPECT_STREQ(gDoc.texts[0].text, "inlet air");
  EXPECT_EQ(gDoc.texts[0].x, 300);
  EXPECT_EQ(gDoc.texts[0].y, 300 - lineHeight / 2);
}

TEST_F(CommandTest, ReadSpecieDataPrunesTheCompositions) {
  ASSERT_TRUE(kxtest::writeFile("three.sp1", kxtest::readFile(std::string(KX_TEST_DATA_DIR) + "/gastable_three.sp1")));
  gDoc.stateCount = 2;
  for (int s = 0; s < 2; ++s) resetState(s);
  const int16_t species[2][3] = {{0, 4, 2}, {5, 1, -1}};
  for (int s = 0; s < 2; ++s)
    for (int e = 0; e < 3 && species[s][e] >= 0; ++e) {
      gDoc.states[s].composition[e] = {species[s][e], 0.25f, kUser};
      gDoc.states[s].specieCount = static_cast<int16_t>(e + 1);
    }
  command(517, feed().enter().key(' '));  // the only species file, then the message
  ASSERT_EQ(gDoc.specieCount, 3);
  EXPECT_TRUE(saw("Some state specie sets have been modified."));
  ASSERT_EQ(gDoc.states[0].specieCount, 2);
  EXPECT_EQ(gDoc.states[0].composition[0].specie, 0);
  EXPECT_EQ(gDoc.states[0].composition[1].specie, 2);
  EXPECT_EQ(gDoc.states[0].composition[2].specie, -1);
  ASSERT_EQ(gDoc.states[1].specieCount, 1);
  EXPECT_EQ(gDoc.states[1].composition[0].specie, 1);
}

// The species file the build ships beside the program: a diagram drawn with
// the built-in table keeps its gases, which now carry polynomial heat capacities.
TEST_F(CommandTest, ReadSpecieDataTakesTheShippedGases) {
  ASSERT_TRUE(kxtest::writeFile("gases.sp1", kxtest::readFile(std::string(KX_RUNTIME_DIR) + "/gases.sp1")));
  gDoc.stateCount = 1;
  resetState(0);
  gDoc.states[0].composition[0] = {0, 0.5f, kUser};   // built-in AiR
  gDoc.states[0].composition[1] = {5, 0.5f, kUser};   // built-in N2
  gDoc.states[0].specieCount = 2;
  command(517, feed().enter());  // the only species file
  ASSERT_EQ(gDoc.specieCount, 11);
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(gDoc.states[0].specieCount, 2);
  EXPECT_STREQ(gDoc.species[gDoc.states[0].composition[0].specie].name, "AiR");
  EXPECT_STREQ(gDoc.species[gDoc.states[0].composition[1].specie].name, "N2");
  EXPECT_NE(gDoc.species[5].cp[1], 0.0f);
}

TEST_F(CommandTest, WriteAsciiAsksBeforeReplacingAFile) {
  braytonChain();
  std::snprintf(gDoc.fileName, sizeof gDoc.fileName, "cycle.kx1");
  ASSERT_TRUE(kxtest::writeFile("cycle.TXT", {'o', 'l', 'd'}));
  command(4, feed().enter().enter().escape());  // options OK, the suggested name, CANCEL
  EXPECT_TRUE(saw("! Replace File?"));
  EXPECT_EQ(content("cycle.TXT"), "old");
  command(4, feed().enter().enter().enter());
  const std::string report = content("cycle.TXT");
  EXPECT_EQ(report.rfind("Kalvex v1.00\nFile: cycle.kx1\nTime: ", 0), 0u);
  const size_t time = report.find("Time: ");
  EXPECT_EQ(report.find('\n', time) - time, 6u + 24u);  // the date and time as 24 characters
}

// A report that cannot be written is said to have failed, and the old file stays.
TEST_F(CommandTest, WriteAsciiSaysSoWhenTheReportCannotBeWritten) {
  braytonChain();
  std::snprintf(gDoc.fileName, sizeof gDoc.fileName, "cycle.kx1");
  ASSERT_TRUE(kxtest::writeFile("cycle.TXT", {'o', 'l', 'd'}));
  chmod("cycle.TXT", 0444);
  command(4, feed().enter().enter().enter().enter());  // options OK, the suggested name, replace OK, the message
  EXPECT_TRUE(saw("! Replace File?"));
  EXPECT_TRUE(saw("Can't Save File."));
  EXPECT_EQ(content("cycle.TXT"), "old");
  chmod("cycle.TXT", 0644);
}

// An unnamed document's report is offered under a visible name, and names
// are matched whatever their case.
TEST_F(CommandTest, WriteAsciiOfAnUnnamedDocumentSuggestsAVisibleName) {
  braytonChain();
  ASSERT_TRUE(kxtest::writeFile("NOTES.TXT", {'n'}));  // the dialog suggests a name when it lists files
  command(4, feed().enter().enter());                    // options OK, the suggested name
  EXPECT_EQ(content("untitled.TXT").rfind("Kalvex v1.00\n", 0), 0u);
  EXPECT_EQ(content("NOTES.TXT"), "n");
}

TEST_F(CommandTest, SaveAsCancelledLeavesNameAndModified) {
  std::snprintf(gDoc.fileName, sizeof gDoc.fileName, "a.kx1");
  gDoc.modified = 1;
  command(2, feed().escape());
  EXPECT_STREQ(gDoc.fileName, "a.kx1");
  EXPECT_EQ(gDoc.modified, 1);
  command(3, feed());  // Save writes to the name it has
  EXPECT_EQ(gDoc.modified, 0);
  EXPECT_TRUE(fileExists("a.kx1"));
}

TEST_F(CommandTest, OpenReadsTheChosenDocument) {
  braytonChain();
  std::snprintf(gDoc.fileName, sizeof gDoc.fileName, "b.kx1");
  command(3, feed());
  clearDocument();
  command(0, feed().enter());  // the one document in the folder
  EXPECT_STREQ(gDoc.fileName, "b.kx1");
  EXPECT_EQ(gDoc.stateCount, 5);
  EXPECT_EQ(gDoc.modified, 0);
}

TEST_F(CommandTest, ClearStateVariables) {
  braytonChain();
  gDoc.modified = 0;
  command(262, feed());
  for (int s = 0; s < gDoc.stateCount; ++s)
    for (int v = 0; v < kStateVars; ++v) {
      EXPECT_EQ(gDoc.states[s].varStatus[v], kUnknown);
      EXPECT_EQ(gDoc.states[s].var[v], 0.0f);
    }
  EXPECT_EQ(gDoc.modified, 1);
}

TEST_F(CommandTest, MiscOptionsSetTheFlags) {
  kxtest::Recording r = feed();
  option(r, 4, 0);  // Auto Calculate on (the fixture starts with it off)
  option(r, 4, 1);  // Show Numbers on
  option(r, 4, 3);  // Sound off
  r.enter();
  command(515, r);
  EXPECT_EQ(autoCalculate, 1);
  EXPECT_EQ(showNumbers, 1);
  EXPECT_EQ(entropyCheckOn, 0);
  EXPECT_EQ(soundEnabled, -1);
  EXPECT_EQ(gDoc.modified, 1);
  soundEnabled = 1;
}

TEST_F(CommandTest, UnitsAndPlotAxes) {
  kxtest::Recording units = feed();
  option(units, 2, 0);  // English
  units.enter();
  command(512, units);
  EXPECT_EQ(gDoc.units, 0);
  kxtest::Recording x = feed();
  option(x, 7, 3);  // H
  x.enter();
  command(513, x);
  EXPECT_EQ(xVariable, kH);
  command(514, feed().escape());
  EXPECT_EQ(yVariable, kT);
  kxtest::Recording print = feed();
  option(print, 7, 3);  // COM2
  print.enter();
  command(516, print);
  EXPECT_EQ(printerPort, 3);
}

}  // namespace

namespace {

// --------------------------------------------------------------------------
// Whole runs through the menus
// --------------------------------------------------------------------------
TEST(CommandRuns, QuitThroughTheMenuEndsTheRun) {
  kxtest::Recording r;
  r.menu(0, 6).menu(0, 6);  // File > Quit: nothing changed, no question
  const kxtest::RunResult result = kxtest::runKxtutor(r);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.events, 2);
  EXPECT_TRUE(result.messages.empty());
}

TEST(CommandRuns, HelpIndexShowsTheBuiltHelpFile) {
  kxtest::Recording r;
  r.menu(5, 0).enter().key(' ').escape();  // the first topic, close it, cancel the list
  const kxtest::RunResult result = kxtest::runKxtutor(r);
  EXPECT_EQ(result.lastMessage, "Bad playback file.");  // the recording ran to its end
  EXPECT_FALSE(result.shown("Can't find help file."));
  EXPECT_EQ(result.events, 5);
}

TEST(CommandRuns, HelpIndexWithoutAHelpFileEndsTheProgram) {
  kxtest::Recording r;
  r.menu(5, 0).key(' ');
  kxtest::RunOptions options;
  options.skipData = {"kxtutor.hlp"};
  const kxtest::RunResult result = kxtest::runKxtutor(r, options);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.shown("Can't find help file."));
  EXPECT_FALSE(result.shown("Bad playback file."));
}

}  // namespace
