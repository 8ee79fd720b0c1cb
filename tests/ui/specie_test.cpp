// Specie editors: the table operations, the specie table dialog and the
// composition editor driven by recorded events.
#include <gtest/gtest.h>

#include "ui/data_fixture.h"
#include "ui/ui_data_internal.h"

namespace {

using kxdata::DataTest;
using datadialog::Rect;

void pressIn(kxtest::Recording& r, const Rect& b) { r.press((b.l + b.r) / 2, (b.t + b.b) / 2); }

// Replace the number under the press: remove the sign and the rest, type.
void replaceNumber(kxtest::Recording& r, int x, int y, const char* text) {
  r.press(x, y).key(8);
  for (int k = 0; k < 11; ++k) r.key(0, 83);
  r.text(text).enter();
}

// --------------------------------------------------------------------------
// Table operations
// --------------------------------------------------------------------------
TEST_F(DataTest, AddStopsAtNineteenSpecies) {
  gDoc.specieCount = 18;
  EXPECT_EQ(addSpecie(), 18);
  EXPECT_STREQ(gDoc.species[18].name, "NEW");
  EXPECT_EQ(gDoc.specieCount, 19);
  EXPECT_EQ(gDoc.speciesModified, 1);
  EXPECT_EQ(addSpecie(), -1);
  EXPECT_EQ(gDoc.specieCount, 19);
}

TEST_F(DataTest, DeleteRenumbersEveryComposition) {
  gDoc.stateCount = 2;
  for (int s = 0; s < 2; ++s) resetState(s);
  const int16_t species[2][4] = {{0, 2, 3, 5}, {2, 4, -1, -1}};
  for (int s = 0; s < 2; ++s)
    for (int e = 0; e < 4 && species[s][e] >= 0; ++e) {
      gDoc.states[s].composition[e] = {species[s][e], 0.1f * (e + 1), kUser};
      gDoc.states[s].specieCount = static_cast<int16_t>(e + 1);
    }
  ASSERT_TRUE(deleteSpecie(2));
  EXPECT_EQ(gDoc.specieCount, 5);
  EXPECT_STREQ(gDoc.species[2].name, "CH4");  // the one after moved into place
  const StateRecord& a = gDoc.states[0];
  ASSERT_EQ(a.specieCount, 3);
  EXPECT_EQ(a.composition[0].specie, 0);
  EXPECT_EQ(a.composition[1].specie, 2);  // was 3
  EXPECT_FLOAT_EQ(a.composition[1].fraction, 0.3f);
  EXPECT_EQ(a.composition[2].specie, 4);  // was 5
  EXPECT_EQ(a.composition[3].specie, -1);
  const StateRecord& b = gDoc.states[1];
  ASSERT_EQ(b.specieCount, 1);
  EXPECT_EQ(b.composition[0].specie, 3);  // was 4
}

// A Reactor drawn to a state that held more species, then a specie deleted:
// the saved document must open again (no entry may name a specie beyond the
// table, in use or not).
TEST_F(DataTest, ADocumentSavedAfterAReactorAndADeletedSpecieOpensAgain) {
  kxtest::TempFolder dir;
  gDoc.flowType = kSSSF;
  gDoc.stateCount = 2;
  for (int s = 0; s < 2; ++s) resetState(s);
  gDoc.states[0].kind = kInfiniteSource;
  gDoc.states[0].composition[0] = {0, 1.0f, kUser};
  gDoc.states[0].specieCount = 1;
  gDoc.states[1].kind = kReactor;
  gDoc.states[1].composition[0] = {0, 0.5f, kUser};
  gDoc.states[1].composition[1] = {5, 0.5f, kUser};
  gDoc.states[1].specieCount = 2;
  gDoc.processCount = 1;
  resetProcess(0);
  gDoc.processes[0].type = kReactor;
  gDoc.processes[0].inlet = 0;
  gDoc.processes[0].exit = 1;
  applyProcessPresets(0);
  EXPECT_EQ(gDoc.states[1].specieCount, 1);
  EXPECT_EQ(gDoc.states[1].composition[1].specie, -1);
  // an entry out of use that still names a specie is renumbered or cleared
  gDoc.states[0].composition[3] = {5, 0.0f, kUnknown};
  gDoc.states[0].composition[4] = {2, 0.0f, kUnknown};
  ASSERT_TRUE(deleteSpecie(2));
  EXPECT_EQ(gDoc.states[0].composition[3].specie, 4);
  EXPECT_EQ(gDoc.states[0].composition[4].specie, -1);
  const std::string path = dir.file("reactor.kx1");
  ASSERT_EQ(writeDocument(path.c_str()), 1);
  EXPECT_EQ(readDocument(path.c_str()), 1);
  EXPECT_EQ(gDoc.stateCount, 2);
}

TEST_F(DataTest, TheLastSpecieCannotBeDeleted) {
  gDoc.specieCount = 1;
  EXPECT_FALSE(deleteSpecie(0));
  EXPECT_TRUE(saw("Can't delete last specie."));
  EXPECT_EQ(gDoc.specieCount, 1);
}

TEST_F(DataTest, SpecieLeavesEveryStateDownstream) {
  oneProcess(kCompressor);
  ASSERT_EQ(process(kTurbine, 1, 340, 120), 1);
  for (int s = 0; s < 3; ++s) {
    gDoc.states[s].composition[0] = {0, 0.5f, kUser};
    gDoc.states[s].composition[1] = {1, 0.5f, kUser};
    gDoc.states[s].specieCount = 2;
  }
  removeSpecieDownstream(1, 0);
  EXPECT_EQ(gDoc.states[0].specieCount, 2);  // the state itself keeps it
  for (int s = 1; s < 3; ++s) {
    ASSERT_EQ(gDoc.states[s].specieCount, 1) << s;
    EXPECT_EQ(gDoc.states[s].composition[0].specie, 0);
  }
}

// --------------------------------------------------------------------------
// The specie table dialog
// --------------------------------------------------------------------------
class SpecieDialogTest : public DataTest {
 protected:
  datadialog::DialogLayout g{};

  void SetUp() override {
    DataTest::SetUp();
    g = datadialog::layoutFor(2);  // after the screen and the data font are set up
  }
  int lineY(int k) const { return datadialog::lineTop(g, k) + 3; }
  int run(int specie, const kxtest::Recording& r) {
    kxtest::PlaybackSource source(r);
    return openSpecieDialog(specie);
  }
};

TEST_F(SpecieDialogTest, NextAfterTheLastShowsSpecieZero) {
  kxtest::Recording r = feed();
  pressIn(r, g.species);                        // NEXT from specie 5
  replaceNumber(r, g.box.l + 20, lineY(0), "30");  // Mole.Wt. of the specie now shown
  pressIn(r, g.ok);
  r.escape();                                   // "! Save changes to specie data?" CANCEL
  EXPECT_EQ(run(5, r), 1);
  EXPECT_EQ(gDoc.species[0].moleWt, 30.0f);
  EXPECT_EQ(gDoc.species[5].moleWt, 28.013f);
  EXPECT_TRUE(saw("! Save changes to specie data?"));
  EXPECT_EQ(gDoc.speciesModified, 0);
}

TEST_F(SpecieDialogTest, ValuesAreStoredUnconvertedAndUnclamped) {
  gDoc.units = 0;
  kxtest::Recording r = feed();
  replaceNumber(r, g.box.l + 20, lineY(3), "-5e40");  // Cp0
  r.escape();                                         // refused: changes made
  run(0, r);
  EXPECT_EQ(gDoc.species[0].cp[0], -5e34f);  // the parser's -0.5e35
  EXPECT_TRUE(saw("Too many changes--cannot restore data."));
}

TEST_F(SpecieDialogTest, CancelWithoutChangesCloses) {
  kxtest::Recording r = feed();
  pressIn(r, g.cancel);
  EXPECT_EQ(run(0, r), -1);
  EXPECT_TRUE(messages.empty());
}

TEST_F(SpecieDialogTest, NextOnBadDataStays) {
  gDoc.species[2].tMin = 0.0f;  // below 1e-10
  kxtest::Recording r = feed();
  pressIn(r, g.species);
  r.key(' ');                                      // acknowledges the message
  replaceNumber(r, g.box.l + 20, lineY(8), "50");  // repair Tmin of the specie still shown
  pressIn(r, g.species);
  replaceNumber(r, g.box.l + 20, lineY(0), "17");  // now specie 3
  run(2, r);
  EXPECT_TRUE(saw("Current specie data is bad."));
  EXPECT_EQ(lastError(), 13);
  EXPECT_EQ(gDoc.species[2].tMin, 50.0f);
  EXPECT_EQ(gDoc.species[3].moleWt, 17.0f);
}

TEST_F(SpecieDialogTest, OkWithBadDataStaysOpen) {
  kxtest::Recording r = feed();
  replaceNumber(r, g.box.l + 20, lineY(9), "10");  // Tmax 10 below Tmin 50
  pressIn(r, g.ok);
  EXPECT_EQ(run(1, r), -1);  // still open when the events ran out
  EXPECT_TRUE(saw("Some specie data is bad."));
  EXPECT_FALSE(saw("! Save changes to specie data?"));
}

TEST_F(SpecieDialogTest, AddAndDeleteThroughTheButtons) {
  kxtest::Recording r = feed();
  pressIn(r, g.add);     // specie 6 "NEW"
  pressIn(r, g.remove);  // and away again: the previous one is shown
  pressIn(r, g.remove);  // N2 goes
  run(0, r);
  EXPECT_EQ(gDoc.specieCount, 5);
  EXPECT_STREQ(gDoc.species[4].name, "O2");
}

TEST_F(SpecieDialogTest, EmptyNameIsRefused) {
  const int x = g.titleX + 4, y = g.titleY + g.pitch + 2;
  kxtest::Recording r = feed();
  r.press(x, y);
  for (int k = 0; k < 4; ++k) r.key(0, 83);
  r.enter();
  r.press(x, y).key(0, 83).key(0, 83).key(0, 83).text("Air").enter();
  run(0, r);
  EXPECT_STREQ(gDoc.species[0].name, "Air");
  EXPECT_EQ(gDoc.speciesModified, 1);
}

// --------------------------------------------------------------------------
// The composition editor
// --------------------------------------------------------------------------
class CompositionTest : public DataTest {
 protected:
  Rect list{}, ok{}, cancel{};
  int pitch = 0;

  void SetUp() override {
    DataTest::SetUp();
    const int W = screenWidth, H = screenHeight, cw = charWidth;
    pitch = lineHeight + 3;
    list = {W / 2 - 147, H / 2 - 81, W / 2 - 147 + 23 * cw, H / 2 + 50};
    ok = {W / 2 + 150 - 3 * cw - 10, H / 2 - 88 + 7, W / 2 + 140, H / 2 - 88 + 7 + pitch};
    cancel = {W / 2 + 150 - 7 * cw - 10, H / 2 + 50 - pitch, W / 2 + 140, H / 2 + 50};
  }
  int y(int line) const { return list.t + 2 + line * pitch + 3; }
  int nameX() const { return list.l + 10; }
  int fractionX() const { return list.r - 20; }
  int run(int state, const kxtest::Recording& r) {
    kxtest::PlaybackSource source(r);
    return editComposition(state);
  }
};

TEST_F(CompositionTest, FractionsAreLimitedAndZeroLeavesTheMixture) {
  oneProcess(kCompressor);
  kxtest::Recording r = feed();
  r.press(nameX(), y(1));                       // H2O joins with '?'
  replaceNumber(r, fractionX(), y(1), "1.5");   // limited to 1.0, 'U'
  pressIn(r, ok);                               // over-specified with AiR 1.0: stays open
  r.key(' ');                                   // acknowledges the message
  replaceNumber(r, fractionX(), y(0), "0");     // AiR leaves the mixture
  pressIn(r, ok);
  EXPECT_EQ(run(0, r), 1);
  EXPECT_TRUE(saw("Species over-specified in state 0"));
  const StateRecord& s = gDoc.states[0];
  ASSERT_EQ(s.specieCount, 1);
  EXPECT_EQ(s.composition[0].specie, 1);
  EXPECT_EQ(s.composition[0].fraction, 1.0f);
  EXPECT_EQ(s.composition[0].status, kUser);
}

TEST_F(CompositionTest, PressOnAGivenSpecieRemovesIt) {
  oneProcess(kCompressor);
  gDoc.states[0].composition[0].fraction = 0.79f;
  gDoc.states[0].composition[1] = {4, 0.21f, kUser};
  gDoc.states[0].specieCount = 2;
  kxtest::Recording r = feed();
  r.press(nameX(), y(4));                      // O2 out, fraction 0
  r.press(nameX(), y(5));                      // N2 in, to be found
  pressIn(r, ok);
  EXPECT_EQ(run(0, r), 1);
  const StateRecord& s = gDoc.states[0];
  ASSERT_EQ(s.specieCount, 2);
  EXPECT_EQ(s.composition[0].specie, 0);
  EXPECT_EQ(s.composition[1].specie, 5);
  EXPECT_EQ(s.composition[1].status, kUser);  // the one unknown fraction was completed
  EXPECT_NEAR(s.composition[1].fraction, 0.21f, 1e-6f);
}

TEST_F(CompositionTest, ATurbineExitCannotBeChanged) {
  oneProcess(kTurbine);
  solveNetwork();
  const StateRecord before = gDoc.states[1];
  kxtest::Recording r = feed();
  r.press(nameX(), y(1));
  replaceNumber(r, fractionX(), y(0), "0.5");
  pressIn(r, ok);
  EXPECT_EQ(run(1, r), 1);
  ASSERT_EQ(gDoc.states[1].specieCount, before.specieCount);
  EXPECT_EQ(gDoc.states[1].composition[0].fraction, before.composition[0].fraction);
  EXPECT_EQ(gDoc.states[1].composition[0].status, before.composition[0].status);
}

TEST_F(CompositionTest, OnlySourcesAndReactorExitsAreEditable) {
  struct Case {
    int16_t kind;
    bool editable;
  };
  const Case cases[] = {{kInfiniteSource, true}, {kFiniteSource, true}, {kReactor, true},
                        {kTurbine, false},       {kMixer, false},       {kFreeState, false}};
  for (const Case& c : cases) {
    clearDocument();
    ASSERT_EQ(freeState(200, 200), 0);
    gDoc.states[0].kind = c.kind;
    gDoc.states[0].specieCount = 1;
    gDoc.states[0].composition[0] = {0, 1.0f, kUser};
    kxtest::Recording r = feed();
    r.press(nameX(), y(0));                       // AiR out ...
    r.press(nameX(), y(5));                       // ... N2 in, its fraction to be found
    pressIn(r, ok);
    run(0, r);
    EXPECT_EQ(gDoc.states[0].composition[0].specie, c.editable ? 5 : 0) << c.kind;
  }
}

TEST_F(CompositionTest, AStateWithoutSpeciesItCannotChangeDoesNotHoldTheEditor) {
  oneProcess(kTurbine);  // the exit has no composition before the network is solved
  ASSERT_EQ(gDoc.states[1].specieCount, 0);
  kxtest::Recording r = feed();
  pressIn(r, cancel);
  r.key(' ');  // acknowledges "Species under-specified in state 1"
  pressIn(r, cancel);
  kxtest::PlaybackSource source(r);
  EXPECT_EQ(editComposition(1), -1);
  EXPECT_TRUE(saw("Species under-specified in state 1"));
  EXPECT_EQ(source.consumed(), 2);  // closed after the message, the last press is left
}

TEST_F(CompositionTest, CancelKeepsTheComposition) {
  oneProcess(kCompressor);
  kxtest::Recording r = feed();
  r.press(nameX(), y(0));  // AiR out
  pressIn(r, cancel);
  EXPECT_EQ(run(0, r), -1);
  ASSERT_EQ(gDoc.states[0].specieCount, 1);
  EXPECT_EQ(gDoc.states[0].composition[0].fraction, 1.0f);
}

// The composition editor's scroll bar looks as the list selector's: arrows
// filled with colour 1, a hatched thumb (colour 12 on 15) below the up arrow.
TEST_F(CompositionTest, TheScrollBarHasFilledArrowsAndAHatchedThumb) {
  oneProcess(kCompressor);
  redrawScreen();
  std::vector<uint8_t> shown;
  {
    kxtest::ScreenWhenAsked feed(this->feed().escape(), 0);
    editComposition(0);
    shown = feed.screen();
  }
  ASSERT_FALSE(shown.empty());
  const int left = list.r + 2, right = list.r + 2 + pitch;
  auto count = [&](int colour, int top, int bottom) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left + 3; x <= right - 3; ++x) n += shown[static_cast<size_t>(y) * screenWidth + x] == colour;
    return n;
  };
  EXPECT_GT(count(1, list.t + 2, list.t + pitch - 2), pitch) << "up arrow filled";
  EXPECT_GT(count(1, list.b - pitch + 2, list.b - 2), pitch) << "down arrow filled";
  const int thumbTop = list.t + pitch, thumbBottom = thumbTop + pitch;
  EXPECT_GT(count(12, thumbTop + 1, thumbBottom - 1), 0) << "thumb";
  EXPECT_GT(count(15, thumbTop + 1, thumbBottom - 1), 0) << "the thumb is hatched, not solid";
}

TEST_F(CompositionTest, TheScreenUnderTheEditorComesBack) {
  oneProcess(kCompressor);
  redrawScreen();
  const std::vector<uint8_t> before = screen();
  kxtest::Recording r = feed();
  r.escape();
  EXPECT_EQ(run(0, r), -1);
  EXPECT_EQ(screen(), before);
}

}  // namespace
