// Data dialogs and data windows: number entry, clamps, visible
// lines, flow coupling, clearing, and the dialog driven by recorded events.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ui/data_fixture.h"
#include "ui/ui_data_internal.h"

namespace {

using kxdata::DataTest;

// --------------------------------------------------------------------------
// Number entry and clamps
// --------------------------------------------------------------------------
TEST(DataEntry, ParseNumber) {
  struct Case {
    const char* text;
    float value;
  };
  const Case cases[] = {
      {"1e40", 1e35f},          // the exponent is limited to 35
      {"-1E40", -1e35f},
      {"2.5e3", 2500.0f},
      {"25e2", 2500.0f},        // the mantissa is brought below 1 first: 0.25e4
      {"+1.000e+00", 1.0f},
      {"-5", -5.0f},
      {"12.5abc", 12.5f},       // the leading number
      {"abc", 0.0f},            // not a number: 0
      {"", 0.0f},
      {"nan", 0.0f},
      {"inf", 0.0f},
      {"e5", 0.0f},             // no mantissa
      {"3e-2", 0.03f},
  };
  // The tolerance is relative, so an expected 0 must come back as exactly 0. A NaN fails the
  // comparison too, which is what the "nan" case relies on.
  for (const Case& c : cases) EXPECT_NEAR(parseNumber(c.text), c.value, std::fabs(c.value) * 1e-6f) << c.text;
}

TEST_F(DataTest, TypedStateValuesAreConvertedAndClamped) {
  oneProcess(kCompressor);
  // The enthalpy bound follows from the lowest temperature and the gas of state 0, so it is
  // computed here instead of being written as a constant.
  const float hLowest = enthalpyAt(1e-10f, 0) + 1.0f;
  struct Case {
    int var;
    const char* text;
    float stored;
  };
  const Case cases[] = {
      {kP, "1e40", 1.01e30f},   // 1e35 from the parser, clamped
      {kT, "-5", 1e-10f},
      {kP, "abc", 1e-10f},      // reads as 0, then clamped
      {kVe, "-3", 0.0f},
      {kA, "0", 1e-15f},
      {kSV, "-2", -2.0f},       // no bounds
      {kH, "-1e40", hLowest},   // h(1e-10 K) + 1
      {kS, "3039.2", 3039.2f},
  };
  // The cases share one state and run in order: P is entered twice, and the second entry replaces
  // the 1.01e30 left by the first.
  for (const Case& c : cases) {
    storeStateEntry(0, c.var, c.text);
    EXPECT_NEAR(gDoc.states[0].var[c.var], c.stored, std::fabs(c.stored) * 1e-6f) << c.text;
    EXPECT_EQ(gDoc.states[0].varStatus[c.var], kUser);
  }
}

TEST_F(DataTest, EnglishEntriesAreStoredInSi) {
  oneProcess(kCompressor);
  // 0 selects English units and 1 SI. Entries are read in the chosen units while the records stay
  // in SI: 540 Rankine / 1.8 = 300 K.
  gDoc.units = 0;
  storeStateEntry(0, kP, "14.503775");  // psia
  storeStateEntry(0, kT, "540");        // Rankine
  EXPECT_NEAR(gDoc.states[0].var[kP], 100000.0f, 1.0f);
  EXPECT_NEAR(gDoc.states[0].var[kT], 300.0f, 1e-3f);
  storeProcessEntry(0, kW, "-1e40");    // BTU/lbm, clamped after conversion
  // The parser stops at -1e35, still far beyond the bound. The bound applies to the converted
  // value, so the record holds exactly -1.01e30.
  EXPECT_EQ(gDoc.processes[0].var[kW], -1.01e30f);
}

TEST_F(DataTest, ProcessClamps) {
  struct Case {
    int var;
    float in, out;
  };
  // The lower bounds differ by variable: TS and MO must stay positive and stop at 1e-10, while W
  // may go down to -1.01e30. Eff passes -3 unchanged; the same variable takes the exponent n of a
  // polytropic process.
  const Case cases[] = {{kW, -2e30f, -1.01e30f}, {kQ, 5.0f, 5.0f},   {kEff, -3.0f, -3.0f},
                        {kTS, -1.0f, 1e-10f},     {kMO, 0.0f, 1e-10f}, {kVR, 2e30f, 1.01e30f}};
  for (const Case& c : cases) EXPECT_EQ(clampProcessValue(c.in, c.var), c.out) << c.var;
}

// --------------------------------------------------------------------------
// Visible lines
// --------------------------------------------------------------------------
TEST_F(DataTest, VisibleLinesFollowTypeAndAnalysis) {
  // The tool picks the analysis along with the source: a finite source gives USUF, an infinite one
  // SSSF. `state` chooses between the lines of the exit state and those of the process.
  struct Case {
    int tool;
    int type;
    bool state;
    std::vector<int> vars;
  };
  const Case cases[] = {
      {kFiniteSource, kIsobaric, true, {kP, kT, kSV, kH, kU, kS, kZ, kVe, kVo}},  // USUF: no A
      {kInfiniteSource, kTurbine, true, {kP, kT, kSV, kH, kU, kS, kZ, kVe, kVo, kA}},
      {kInfiniteSource, kTurbine, false, {kW, kQ, kTS, kEff, kMO, kMA, kVR}},
      {kFiniteSource, kIsobaric, false, {kW, kTW, kQ, kMO, kMA, kVR}},
      {kInfiniteSource, kPolytropic, false, {kW, kQ, kEff, kMO, kMA, kVR}},
      {kInfiniteSource, kMixer, false, {kW, kQ, kTS, kMO, kMA, kVR}},
  };
  for (const Case& c : cases) {
    // oneProcess counts on its source being state 0 and its exit state 1, so each case needs an
    // empty diagram.
    clearDocument();
    oneProcess(c.type, c.tool);
    // Room for the longer of the two lists, the ten lines of a state under SSSF. The comparison
    // below checks their order as well as their number.
    int vars[kStateVars];
    const int n = visibleLines(c.state ? 1 : 0, 0, vars);
    EXPECT_EQ(std::vector<int>(vars, vars + n), c.vars) << c.type << (c.state ? " state" : " process");
  }
}

// --------------------------------------------------------------------------
// Flow rates and clearing
// --------------------------------------------------------------------------
TEST_F(DataTest, MassFlowOfPureAirGivesMoleAndVolumeFlow) {
  oneProcess(kCompressor);
  solveNetwork();
  storeProcessEntry(0, kMA, "28.97");
  const ProcessRecord& p = gDoc.processes[0];
  // 28.97 kg/s of air at 28.97 kg per kg-mole is 1 kg-mole/s, which is 24.14 standard m3/s.
  EXPECT_NEAR(p.var[kMO], 1.0f, 1e-6f);
  // The mole flow is the one kept as the user's value, whichever flow was typed. MA therefore ends
  // as calculated although it was the line entered.
  EXPECT_EQ(p.varStatus[kMO], kUser);
  EXPECT_EQ(p.varStatus[kMA], kCalculated);
  EXPECT_NEAR(p.var[kVR], 24.14f, 1e-4f);
  EXPECT_EQ(p.varStatus[kVR], kCalculated);
}

TEST_F(DataTest, ClearingMassFlowClearsAllThreeFlows) {
  oneProcess(kCompressor);
  solveNetwork();
  storeProcessEntry(0, kMA, "28.97");
  user(1, kP, 200000.0f);
  // Planted by hand as a calculated value, to show below that clearing a flow also frees the
  // results at the ends of the process.
  gDoc.states[1].var[kSV] = 5.0f;
  gDoc.states[1].varStatus[kSV] = kCalculated;
  // MA has the status calculated here, yet its line can be cleared, because the three flows are
  // cleared as one.
  ASSERT_TRUE(clearProcessLine(0, kMA));
  for (int v : {kMO, kMA, kVR}) {
    EXPECT_EQ(gDoc.processes[0].varStatus[v], kUnknown) << v;
    EXPECT_EQ(gDoc.processes[0].var[v], 0.0f);
  }
  EXPECT_EQ(gDoc.states[1].varStatus[kSV], kUnknown);  // calculated values of the ends freed
  EXPECT_EQ(gDoc.states[1].varStatus[kP], kUser);      // the user's stay
}

TEST_F(DataTest, PresetAndUnknownValuesAreNotCleared) {
  oneProcess(kTurbine);
  solveNetwork();
  // Makes sure the turbine really has a preset heat; otherwise the refusal below would prove
  // nothing.
  ASSERT_EQ(gDoc.processes[0].varStatus[kQ], kPreset);
  EXPECT_FALSE(clearProcessLine(0, kQ));
  EXPECT_EQ(gDoc.processes[0].varStatus[kQ], kPreset);
  EXPECT_FALSE(clearStateLine(1, kT));  // '?' already
}

TEST_F(DataTest, LockedLinesAreNotEditable) {
  oneProcess(kRayleigh);
  solveNetwork();
  EXPECT_FALSE(stateLineEditable(1, kS));   // entropy of a Rayleigh exit
  EXPECT_TRUE(stateLineEditable(0, kS));
  for (int v : {kZ, kVo, kA}) EXPECT_FALSE(stateLineEditable(0, v)) << v;
  // Set by hand, because no calculation has run that would give T this status.
  gDoc.states[0].varStatus[kT] = kCalculated;
  EXPECT_FALSE(stateLineEditable(0, kT));   // only '?' and 'U' lines take entries
}

TEST_F(DataTest, PolytropicValueInConflictIsRefused) {
  oneProcess(kPolytropic);
  solveNetwork();
  user(0, kP, 100000.0f);
  user(1, kP, 200000.0f);
  // With n = 0, P v^n = const reduces to P = const, which 100 kPa at the inlet and 200 kPa at the
  // exit contradict.
  storeProcessEntry(0, kEff, "0");  // n = 0 is isobaric, but the pressures differ
  EXPECT_TRUE(saw("Data Conflict: must change an inlet/exit state variable first."));
  EXPECT_EQ(lastError(), 7);
  // The typed number was itself 0, so only the status shows that the entry was not kept.
  EXPECT_EQ(gDoc.processes[0].varStatus[kEff], kUnknown);
  EXPECT_EQ(gDoc.processes[0].var[kEff], 0.0f);
}

// --------------------------------------------------------------------------
// The dialog
// --------------------------------------------------------------------------
class DialogTest : public DataTest {
 protected:
  // The layout that typeInto aims its presses with. A test must set it for the right kind before
  // it records anything; run() computes it again for the kind it opens.
  datadialog::DialogLayout g{};

  void SetUp() override {
    DataTest::SetUp();
    oneProcess(kCompressor);
    solveNetwork();
  }

  // A press on the value of visible line `line` and the keys that replace it.
  kxtest::Recording& typeInto(kxtest::Recording& r, int line, const char* text) {
    r.press(g.box.l + 20, datadialog::lineTop(g, line) + 3);
    r.key(8);                                  // the sign
    // Keys without a character come as 0 plus a scan code; 83 is Delete on the PC keyboard.
    for (int k = 0; k < 11; ++k) r.key(0, 83);  // Delete the rest
    // This Enter ends the entry only; the dialog stays open until a button, another Enter or Esc.
    r.text(text).enter();
    return r;
  }

  static void pressIn(kxtest::Recording& r, const datadialog::Rect& b) { r.press((b.l + b.r) / 2, (b.t + b.b) / 2); }

  // `kind` is 1 for a state and 0 for a process; `window` is the data window the dialog was opened
  // from, or -1 for none. The result is 1 for OK, -1 for CANCEL and 2 for REDUCE.
  int run(int index, int kind, int window, const kxtest::Recording& r) {
    g = datadialog::layoutFor(kind);
    kxtest::PlaybackSource source(r);
    return openDataDialog(index, kind, window);
  }
};

TEST_F(DialogTest, CancelRestoresEveryEntry) {
  g = datadialog::layoutFor(1);
  kxtest::Recording r = feed();
  typeInto(r, 0, "2e5");
  typeInto(r, 1, "400");
  pressIn(r, g.cancel);
  // Recording a press does not play it, so the record is still untouched here and the copy holds
  // the values from before the dialog.
  const StateRecord before = gDoc.states[0];
  EXPECT_EQ(run(0, 1, -1, r), -1);
  EXPECT_EQ(gDoc.states[0].varStatus[kP], before.varStatus[kP]);
  EXPECT_EQ(gDoc.states[0].varStatus[kT], before.varStatus[kT]);
  EXPECT_EQ(gDoc.states[0].var[kP], before.var[kP]);
}

TEST_F(DialogTest, OkKeepsTheEntries) {
  g = datadialog::layoutFor(1);
  kxtest::Recording r = feed();
  typeInto(r, 0, "2e5");
  // Typed entries go through the same clamp as storeStateEntry, so T is kept as 1e-10.
  typeInto(r, 1, "-5");
  pressIn(r, g.ok);
  EXPECT_EQ(run(0, 1, -1, r), 1);
  EXPECT_EQ(gDoc.states[0].var[kP], 200000.0f);
  EXPECT_EQ(gDoc.states[0].var[kT], 1e-10f);
  EXPECT_EQ(gDoc.states[0].varStatus[kT], kUser);
}

TEST_F(DialogTest, EnterIsOkAndEscIsCancel) {
  g = datadialog::layoutFor(0);
  kxtest::Recording ok = feed();
  typeInto(ok, 0, "-100").enter();  // W, then Enter for OK
  EXPECT_EQ(run(0, 0, -1, ok), 1);
  EXPECT_EQ(gDoc.processes[0].var[kW], -100.0f);
  kxtest::Recording cancel = feed();
  // The first Enter has already stored -200 by the time Esc arrives. Cancel must go back to -100,
  // the value from when this dialog opened, not to the one before the first dialog.
  typeInto(cancel, 0, "-200").escape();
  EXPECT_EQ(run(0, 0, -1, cancel), -1);
  EXPECT_EQ(gDoc.processes[0].var[kW], -100.0f);
}

TEST_F(DialogTest, PressOnTheStatusLetterClearsTheValue) {
  user(0, kT, 300.0f);
  g = datadialog::layoutFor(1);
  kxtest::Recording r = feed();
  // The status letters stand to the right of the box, so this press misses the value and starts no
  // entry.
  r.press(g.box.r + 10, datadialog::lineTop(g, 1) + 3);  // the letter of T
  pressIn(r, g.ok);
  EXPECT_EQ(run(0, 1, -1, r), 1);
  EXPECT_EQ(gDoc.states[0].varStatus[kT], kUnknown);
}

TEST_F(DialogTest, PressBelowTheLastLineEditsTheLastLine) {
  ASSERT_TRUE(clearProcessLine(0, kMO));  // VR was calculated from MO: now it takes an entry
  g = datadialog::layoutFor(0);          // compressor: W Q TS 1 MO MA VR, VR last
  kxtest::Recording r = feed();
  // One pixel above the bottom edge of the box, below the text of the last line.
  r.press(g.box.l + 20, g.box.b - 1);
  r.key(8);
  for (int k = 0; k < 11; ++k) r.key(0, 83);
  r.text("48.28").enter();
  pressIn(r, g.ok);
  EXPECT_EQ(run(0, 0, -1, r), 1);
  EXPECT_NEAR(gDoc.processes[0].var[kMO], 2.0f, 1e-6f);  // VR 48.28 standard m3/s = 2 kg-mole/s
  // As with a typed mass flow, the entry is turned into MO, and VR becomes a result of it.
  EXPECT_EQ(gDoc.processes[0].varStatus[kVR], kCalculated);
}

TEST_F(DialogTest, AutoCalculateRunsAfterAnEntry) {
  autoCalculate = 1;
  // P is given beforehand, so the typed T completes the pair that fixes the state. S and H can
  // then only come from the automatic calculation, as the test never calls calculate().
  user(0, kP, 100000.0f);
  g = datadialog::layoutFor(1);
  kxtest::Recording r = feed();
  typeInto(r, 1, "300");
  pressIn(r, g.ok);
  EXPECT_EQ(run(0, 1, -1, r), 1);
  EXPECT_EQ(gDoc.states[0].varStatus[kS], kCalculated);
  EXPECT_EQ(gDoc.states[0].varStatus[kH], kCalculated);
}

// The screen while the process dialog waits before event `captureAt` of `r`.
std::vector<uint8_t> dialogScreen(int index, const kxtest::Recording& r, size_t captureAt) {
  // Plays `r` and keeps a copy of the screen at the moment the dialog asks for event `captureAt`,
  // when all earlier events have been handled.
  kxtest::ScreenWhenAsked feed(r, captureAt);
  openDataDialog(index, 0, -1);
  return feed.screen();
}

// With Auto Calculate off, a typed mass flow changes the mole and volume
// flows beside it and the flows downstream: the dialog and the data
// windows show them at once, as a fresh drawing of them does.
TEST_F(DataTest, AnEntryShowsEveryValueItChanged) {
  autoCalculate = 0;
  for (int units : {1, 0}) {
    gDoc.units = static_cast<int16_t>(units);
    clearDocument();
    braytonChain();
    // Leaves all three flows unknown, so the typed MA has to fill in MO and VR here and the flows
    // of the turbine.
    ASSERT_TRUE(clearProcessLine(0, kMO));
    ASSERT_EQ(openWindow(30, 170, 280, 420, 0, 2), 1);  // the turbine downstream
    redrawScreen();
    const datadialog::DialogLayout g = datadialog::layoutFor(0);
    kxtest::Recording r = feed();
    r.press(g.box.l + 20, datadialog::lineTop(g, 5) + 3).key(8);  // MA of the compressor
    for (int k = 0; k < 11; ++k) r.key(0, 83);
    r.text("28.97").enter();
    // The index of the next event, the press on OK. The screen is thus taken after the entry is
    // finished and while the dialog is still open.
    const size_t afterEntry = static_cast<size_t>(r.size());
    r.press((g.ok.l + g.ok.r) / 2, (g.ok.t + g.ok.b) / 2);
    const std::vector<uint8_t> shown = dialogScreen(0, r, afterEntry);
    ASSERT_EQ(gDoc.processes[0].varStatus[kVR], kCalculated);
    ASSERT_EQ(gDoc.processes[2].varStatus[kMO], kCalculated);
    // The reference picture: everything is drawn anew from the records, and the same dialog is
    // opened again and captured before its first event.
    redrawScreen();
    kxtest::Recording ok = feed();
    ok.press((g.ok.l + g.ok.r) / 2, (g.ok.t + g.ok.b) / 2);
    const std::vector<uint8_t> fresh = dialogScreen(0, ok, 0);
    // If the capture never happened, the loop below would compare nothing and pass.
    ASSERT_FALSE(shown.empty());
    int stale = 0;
    for (size_t i = 0; i < shown.size() && i < fresh.size(); ++i) stale += shown[i] != fresh[i];
    EXPECT_EQ(stale, 0) << (units ? "SI" : "English");
    // The second pass opens the same window again and must start without this one.
    closeWindow(0);
  }
  gDoc.units = 1;
}

TEST_F(DialogTest, ReducePutsTheDataWindowBackWhereItWas) {
  ASSERT_EQ(openWindow(300, 420, 60, 220, 1, 0), 1);
  g = datadialog::layoutFor(1);
  kxtest::Recording r = feed();
  pressIn(r, g.reduce);
  // The last argument but one names window 0 as the origin; reducing must give back that window
  // and not add a second.
  EXPECT_EQ(run(0, 1, 0, r), 2);
  ASSERT_EQ(gWindowCount, 1);
  EXPECT_EQ(gWindows[0].left, 300);
  EXPECT_EQ(gWindows[0].right, 420);
  EXPECT_EQ(gWindows[0].top, 60);
  EXPECT_EQ(gWindows[0].bottom, 220);
  EXPECT_EQ(gWindows[0].kind, 1);
  EXPECT_EQ(gWindows[0].index, 0);
}

// The dialog is opened without a window number (-1), so the open window has to be found by its
// kind and index. The count staying at 1 shows that no second window was made for the same
// process.
TEST_F(DialogTest, ReduceFromShowModifyFindsTheWindowOfTheObject) {
  ASSERT_EQ(openWindow(300, 420, 60, 220, 0, 0), 1);
  g = datadialog::layoutFor(0);
  kxtest::Recording r = feed();
  pressIn(r, g.reduce);
  EXPECT_EQ(run(0, 0, -1, r), 2);
  ASSERT_EQ(gWindowCount, 1);
  EXPECT_EQ(gWindows[0].left, 300);
}

TEST_F(DialogTest, ReduceWithFourWindowsOpenOnlyCloses) {
  // All four show state 1, so none of them belongs to process 0, which is reduced below, and there
  // is no room for a fifth.
  for (int k = 0; k < 4; ++k) ASSERT_EQ(openWindow(40 + 10 * k, 160 + 10 * k, 60, 200, 1, 1), 1);
  g = datadialog::layoutFor(0);
  kxtest::Recording r = feed();
  pressIn(r, g.reduce);
  // The dialog still closes as reduced; only the window is missing, and the message says why.
  EXPECT_EQ(run(0, 0, -1, r), 2);
  EXPECT_EQ(gWindowCount, 4);
  EXPECT_TRUE(saw("Too many windows already open."));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(gWindows[k].index, 1);
}

TEST_F(DialogTest, ReduceFromShowModifyGetsTheDefaultPlace) {
  g = datadialog::layoutFor(1);
  kxtest::Recording r = feed();
  pressIn(r, g.reduce);
  EXPECT_EQ(run(0, 1, -1, r), 2);
  ASSERT_EQ(gWindowCount, 1);
  // The margins are those drawWindow leaves around its inner box: 3 characters on the left, a
  // title line plus 7 pixels on top. The values in the new window therefore land where the dialog
  // showed them.
  EXPECT_EQ(gWindows[0].left, g.box.l - 3 * charWidth);
  EXPECT_EQ(gWindows[0].right, g.box.r + 4 * charWidth);
  EXPECT_EQ(gWindows[0].top, g.box.t - lineHeight - 7);
  EXPECT_EQ(gWindows[0].bottom, g.box.b + 7);
}

TEST_F(DialogTest, ClosingLeavesTheDiagramAsItWas) {
  redrawScreen();
  const std::vector<uint8_t> before = screen();
  g = datadialog::layoutFor(1);
  kxtest::Recording r = feed();
  pressIn(r, g.ok);
  // Nothing is typed, so any pixel that differs afterwards is something the dialog failed to
  // restore.
  EXPECT_EQ(run(0, 1, -1, r), 1);
  EXPECT_EQ(screen(), before);
}

TEST_F(DialogTest, DataWindowShowsOneLinePerVisibleVariable) {
  user(0, kP, 100000.0f);
  ASSERT_EQ(openWindow(300, 420, 60, 240, 1, 0), 1);
  drawWindow(0);
  const int cw = charWidth, ch = lineHeight;
  // The inner box starts 3 characters in and below the title line, and is 11 characters wide plus
  // 4 pixels.
  const int l = 300 + 3 * cw, t = 60 + ch + 7, r = l + 11 * cw + 4;
  EXPECT_EQ(pixel(l, t), 8);  // the inner box's outline
  EXPECT_EQ(pixel(r, t), 8);
  // Ten lines under SSSF: something is written on line 9 (A), nothing below it.
  const int line9 = t + 2 + 9 * (ch + 3);
  // Counts pixels of colour 0, the colour of the text, inside the outline.
  EXPECT_GT(count(0, l + 1, line9, r - 1, line9 + ch - 1), 0);
  // Begins where an eleventh line would start and ends just inside the bottom of the box, so the
  // outline is not counted.
  EXPECT_EQ(count(0, l + 1, line9 + ch + 3, r - 1, 240 - 8), 0);
}

}  // namespace
