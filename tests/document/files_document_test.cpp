// Document files: byte layout, round trips, the display adjustment, the
// version note, and damaged files that must fail cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "files_fixture.h"

using namespace files_test;

namespace {

// The tests share one global document, gDoc, so it is reset both before and after each test;
// otherwise species, counts or a screen scale set by one test would show up in the next.
// GoogleTest builds a new fixture object per test, which gives each its own folder.
class DocumentFile : public ::testing::Test {
 protected:
  void SetUp() override { initDocument(); }
  void TearDown() override { initDocument(); }
  TempDir dir;
};

// A full document: every limit reached, every field with its own value.
void buildFullDocument() {
  initDocument();
  gDoc.flowType = kUSUF;
  gDoc.zoom = 2.25f;
  gDoc.panX = -37;
  gDoc.panY = 411;
  gDoc.specieCount = kMaxSpecies;
  // Each value depends on the index, so a record or field read into the wrong slot changes what
  // the tests compare. Both temperature limits move with i but never cross: the last specie runs
  // from 29 to 4981.
  for (int i = 0; i < kMaxSpecies; ++i) {
    SpecieRecord& s = gDoc.species[i];
    std::snprintf(s.name, sizeof s.name, "Sp%02d", i);
    s.moleWt = 2.0f + i;
    s.refH = -1.0e6f * i;
    s.refS = 100.5f * i;
    for (int k = 0; k < 5; ++k) s.cp[k] = 1000.0f / (k + 1) + i;
    s.tMin = 10.0f + i;
    s.tMax = 5000.0f - i;
  }
  gDoc.stateCount = kMaxStates;
  for (int i = 0; i < kMaxStates; ++i) {
    StateRecord& s = gDoc.states[i];
    s.x = static_cast<int16_t>(3 * i);
    s.y = static_cast<int16_t>(-2 * i);
    // Only state 0 is a source. The reader refuses a source as the exit of a process, so the
    // process loop below has to keep its exits away from state 0.
    s.kind = i == 0 ? kFiniteSource : kIsobaric;
    for (int v = 0; v < kStateVars; ++v) {
      s.var[v] = 1.5f * i + 0.25f * v;
      s.varStatus[v] = (i + v) % 2 ? kCalculated : kUser;
    }
    s.refVolume = 0.1f * i;
    s.refU = -3.0f * i;
    s.gasConst = 287.0f + i;
    s.moleWt = 28.0f + i;
    s.refH = 11.0f * i;
    s.refS = 7.0f * i;
    for (int k = 0; k < 5; ++k) s.cp[k] = 0.5f * k + i;
    s.tMin = 50.0f;
    s.tMax = 1e30f;
    // The count runs from 0 up to the limit and starts over: state 20 uses all 20 entries, state
    // 21 none, state 29 eight. One document so covers empty, partial and full compositions.
    s.specieCount = static_cast<int16_t>(i % (kMaxSpecies + 1));
    // The specie index wraps to stay inside the 20-entry table; entry 19 of state 20 refers to (20
    // + 19) % 20 = 19. The fractions 1, 1/2, 1/3 and so on add up to more than 1, and the file
    // still has to load.
    for (int e = 0; e < s.specieCount; ++e)
      s.composition[e] = CompositionEntry{static_cast<int16_t>((i + e) % kMaxSpecies), 1.0f / (e + 1), kCalculated};
    gDoc.stateWorld[i] = WorldPoint{static_cast<int16_t>(10 * i), static_cast<int16_t>(-1200 + 80 * i)};
  }
  gDoc.processCount = kMaxProcesses;
  for (int i = 0; i < kMaxProcesses; ++i) {
    ProcessRecord& p = gDoc.processes[i];
    p.x = static_cast<int16_t>(i);
    p.y = static_cast<int16_t>(i + 1);
    p.type = i % 2 ? kPolytropic : kDiffuser;
    for (int v = 0; v < kProcessVars; ++v) {
      p.var[v] = -2.0f * i + v;
      p.varStatus[v] = v == kQ ? kPreset : kUnknown;
    }
    p.inlet = static_cast<int16_t>(i);
    // The exit must be an existing state, differ from the inlet and not be the source. Process 28
    // leads from 28 to 29; for process 29 the next index wraps to 0, so it is sent to state 1
    // instead.
    p.exit = static_cast<int16_t>((i + 1) % kMaxStates == 0 ? 1 : (i + 1) % kMaxStates);
    gDoc.processWorld[i] = WorldPoint{static_cast<int16_t>(-5 * i), static_cast<int16_t>(7 * i)};
  }
  gDoc.textCount = kMaxTexts;
  for (int i = 0; i < kMaxTexts; ++i) {
    // Each text owns a heap buffer. calloc fills it with zeros, so the bytes behind the terminator
    // have a known value.
    gDoc.texts[i].text = static_cast<char*>(std::calloc(kTextBufferSize, 1));
    // Text 49 is the long one: "label 49 " and 60 x make 69 characters, which with the NUL still
    // fit the 80-byte field of the file. The temporary string lives until the snprintf call has
    // returned, so its c_str() is valid there.
    std::snprintf(gDoc.texts[i].text, kTextBufferSize, "label %d %s", i, i == 49 ? std::string(60, 'x').c_str() : "");
    gDoc.texts[i].x = static_cast<int16_t>(100 + i);
    gDoc.texts[i].y = static_cast<int16_t>(200 + i);
    gDoc.textWorld[i] = WorldPoint{static_cast<int16_t>(i), static_cast<int16_t>(-i)};
  }
}

// The header takes 126 bytes. A process takes 58 and a state 280, each plus 4 for its world point,
// a text 84 plus 4, a specie 70. With all limits reached that is 126 + 1860 + 8520 + 4400 + 1400 =
// 16306 bytes.
constexpr size_t kFullSize = 126 + 62 * 30 + 284 * 30 + 88 * 50 + 70 * 20;

// Offsets in the file of a document with 1 process, 2 states, 1 text and 1 specie.
constexpr size_t kProcessAt = 126, kProcessWorldAt = kProcessAt + 58, kStateAt = kProcessWorldAt + 4;
// State 1 starts at 188 + 280 = 468, the two state points at 748 and the text at 756.
constexpr size_t kState1At = kStateAt + 280, kStateWorldAt = kStateAt + 2 * 280, kTextAt = kStateWorldAt + 8;
// The text's point sits at 840, the specie at 844, and the file ends at 914.
constexpr size_t kTextWorldAt = kTextAt + 84, kSpecieAt = kTextWorldAt + 4, kSmallSize = kSpecieAt + 70;

// This is the smallest document with every kind of record, and it is valid as built, so a test
// that damages one field knows that this field caused the refusal. Changing the counts here moves
// every offset constant above.
void buildOneOfEach() {
  initDocument();
  gDoc.flowType = kSSSF;
  // Only the first built-in specie stays in the table, so 0 is the one valid index for a
  // composition entry and 1 is already out of range.
  gDoc.specieCount = 1;
  gDoc.stateCount = 2;
  gDoc.states[0].kind = kInfiniteSource;
  gDoc.states[1].kind = kTurbine;
  gDoc.states[1].x = 321;
  gDoc.states[1].var[kT] = 450.0f;
  gDoc.states[1].varStatus[kT] = kUser;
  gDoc.states[1].tMax = 3000.0f;
  setComposition(1, {{0, 0.75f, kUser}});
  gDoc.stateWorld[1] = WorldPoint{-4, 77};
  gDoc.processCount = 1;
  gDoc.processes[0].type = kTurbine;
  gDoc.processes[0].inlet = 0;
  gDoc.processes[0].exit = 1;
  gDoc.processes[0].var[kVR] = 12.5f;
  gDoc.processWorld[0] = WorldPoint{5, -6};
  gDoc.textCount = 1;
  gDoc.texts[0].text = static_cast<char*>(std::calloc(kTextBufferSize, 1));
  std::strcpy(gDoc.texts[0].text, "hot end");
  gDoc.texts[0].x = 42;
  gDoc.textWorld[0] = WorldPoint{43, 44};
}

}  // namespace

TEST_F(DocumentFile, EmptyDocumentIsTheHeaderAloneAndReadsBack) {
  clearDocument();
  // clearDocument leaves six species in place, as the next test shows, so the count is zeroed by
  // hand to get a file of the header alone.
  gDoc.specieCount = 0;
  gDoc.zoom = 1.5f;
  gDoc.panX = -40;
  gDoc.panY = 25;
  gDoc.flowType = kUSUF;
  std::string path = dir.file("empty.kx1");
  ASSERT_EQ(writeDocument(path.c_str()), 1);
  std::vector<uint8_t> b = kxtest::readFile(path);
  ASSERT_EQ(b.size(), 126u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "Kalvex");
  // The comparison above stops at the first NUL and so has already proved byte 6 to be zero; the
  // loop covers the rest of the 100-byte title field.
  for (size_t i = 7; i < 100; ++i) EXPECT_EQ(b[i], 0) << "title byte " << i;
  EXPECT_EQ(getF32(b, 100), 1.0f);
  EXPECT_EQ(getF32(b, 104), 1.0f);
  EXPECT_EQ(getF32(b, 108), 1.5f);
  EXPECT_EQ(getI16(b, 112), -40);
  EXPECT_EQ(getI16(b, 114), 25);
  EXPECT_EQ(getI16(b, 116), kUSUF);
  // These are the four int16 counts, in the order processes, states, texts, species.
  for (size_t at = 118; at < 126; at += 2) EXPECT_EQ(getI16(b, at), 0);

  // a document without a specie table of its own keeps the current one
  initDocument();
  ASSERT_EQ(readDocument(path.c_str()), 1);
  EXPECT_FLOAT_EQ(gDoc.zoom, 1.5f);
  EXPECT_EQ(gDoc.panX, -40);
  EXPECT_EQ(gDoc.panY, 25);
  EXPECT_EQ(gDoc.flowType, kUSUF);
  EXPECT_EQ(gDoc.stateCount + gDoc.processCount + gDoc.textCount, 0);
  // The six built-in species come from the initDocument before the read; a specie count of 0 in
  // the file must not empty the table.
  EXPECT_EQ(gDoc.specieCount, 6);
  EXPECT_STREQ(varLabel(kW, true), "PdV Work");  // label tables follow the loaded flow type
}

TEST_F(DocumentFile, EmptyDocumentCarriesItsSpecieTable) {
  clearDocument();
  std::string path = dir.file("species.kx1");
  std::strcpy(gDoc.species[2].name, "Xe");
  gDoc.species[2].moleWt = 131.29f;
  ASSERT_EQ(writeDocument(path.c_str()), 1);
  EXPECT_EQ(kxtest::readFile(path).size(), 126u + 6 * 70);
  initDocument();
  ASSERT_EQ(readDocument(path.c_str()), 1);
  EXPECT_EQ(gDoc.specieCount, 6);
  EXPECT_STREQ(gDoc.species[2].name, "Xe");
  EXPECT_FLOAT_EQ(gDoc.species[2].moleWt, 131.29f);
}

TEST_F(DocumentFile, FieldsSitAtTheirOffsets) {
  buildOneOfEach();
  std::string path = dir.file("small.kx1");
  ASSERT_EQ(writeDocument(path.c_str()), 1);
  std::vector<uint8_t> b = kxtest::readFile(path);
  ASSERT_EQ(b.size(), kSmallSize);
  EXPECT_EQ(getI16(b, 118), 1);  // P
  EXPECT_EQ(getI16(b, 120), 2);  // S
  EXPECT_EQ(getI16(b, 122), 1);  // T
  EXPECT_EQ(getI16(b, 124), 1);  // N
  EXPECT_EQ(getI16(b, kProcessAt + 4), kTurbine);
  // A status is stored as a letter widened to int16. Eight of them fill bytes 6 to 21 of a
  // process, the eight float values follow from 22, and inlet and exit close the record at 54 and
  // 56.
  EXPECT_EQ(getI16(b, kProcessAt + 6), '?');
  EXPECT_EQ(getF32(b, kProcessAt + 22 + 4 * kVR), 12.5f);
  EXPECT_EQ(getI16(b, kProcessAt + 54), 0);
  EXPECT_EQ(getI16(b, kProcessAt + 56), 1);
  EXPECT_EQ(getI16(b, kProcessWorldAt), 5);
  EXPECT_EQ(getI16(b, kProcessWorldAt + 2), -6);
  EXPECT_EQ(getI16(b, kStateAt + 4), kInfiniteSource);
  EXPECT_EQ(getI16(b, kState1At), 321);
  EXPECT_EQ(getI16(b, kState1At + 4), kTurbine);
  EXPECT_EQ(getI16(b, kState1At + 6), 1);
  // A state has ten statuses from byte 8 and ten values from byte 28, so variable v is found at 8
  // + 2v and 28 + 4v.
  EXPECT_EQ(getI16(b, kState1At + 8 + 2 * kT), 'U');
  EXPECT_EQ(getF32(b, kState1At + 28 + 4 * kT), 450.0f);
  EXPECT_EQ(getF32(b, kState1At + 116), 3000.0f);
  EXPECT_EQ(getI16(b, kState1At + 120), 0);        // composition[0].specie
  EXPECT_EQ(getF32(b, kState1At + 122), 0.75f);    // composition[0].fraction
  EXPECT_EQ(getI16(b, kState1At + 126), 'U');      // composition[0].status
  // A composition entry takes 8 bytes: specie, fraction, status. All 20 are stored whatever the
  // count, and an entry not in use carries specie -1.
  EXPECT_EQ(getI16(b, kState1At + 128), -1);       // composition[1].specie
  // State 1 has the second 4-byte point of the block, hence the offsets 4 and 6.
  EXPECT_EQ(getI16(b, kStateWorldAt + 4), -4);
  EXPECT_EQ(getI16(b, kStateWorldAt + 6), 77);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[kTextAt])), "hot end");
  for (size_t i = 7; i < 80; ++i) EXPECT_EQ(b[kTextAt + i], 0);
  EXPECT_EQ(getI16(b, kTextAt + 80), 42);
  EXPECT_EQ(getI16(b, kTextWorldAt), 43);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[kSpecieAt])), "AiR");
  EXPECT_EQ(getF32(b, kSpecieAt + 30), 28.97f);
  EXPECT_EQ(getF32(b, kSpecieAt + 38), 3032.3f);
  EXPECT_EQ(getF32(b, kSpecieAt + 42), 1029.6f);
  EXPECT_EQ(getF32(b, kSpecieAt + 66), 1e30f);
}

TEST_F(DocumentFile, FullDocumentReadsBackUnchanged) {
  buildFullDocument();
  std::string first = dir.file("full.kx1"), second = dir.file("again.kx1");
  ASSERT_EQ(writeDocument(first.c_str()), 1);
  ASSERT_EQ(kxtest::readFile(first).size(), kFullSize);
  initDocument();
  ASSERT_EQ(readDocument(first.c_str()), 1);
  EXPECT_EQ(gDoc.stateCount, 30);
  EXPECT_EQ(gDoc.processCount, 30);
  EXPECT_EQ(gDoc.textCount, 50);
  EXPECT_EQ(gDoc.specieCount, 20);
  EXPECT_FLOAT_EQ(gDoc.zoom, 2.25f);
  EXPECT_EQ(gDoc.panY, 411);
  EXPECT_EQ(std::string(gDoc.texts[49].text), "label 49 " + std::string(60, 'x'));
  EXPECT_EQ(gDoc.texts[49].y, 249);
  EXPECT_STREQ(gDoc.species[19].name, "Sp19");
  EXPECT_FLOAT_EQ(gDoc.states[29].var[kA], 1.5f * 29 + 0.25f * 9);
  // State 20 is the only one with all 20 entries in use, so its last entry shows that the
  // composition array is read to its end.
  EXPECT_EQ(gDoc.states[20].composition[19].specie, (20 + 19) % 20);
  EXPECT_EQ(gDoc.processes[29].exit, 1);
  EXPECT_EQ(gDoc.stateWorld[0].y, -1200);
  // everything read comes back out byte for byte
  ASSERT_EQ(writeDocument(second.c_str()), 1);
  // Comparing bytes also covers the fields not checked one by one. It would miss a value written
  // wrongly in the same way twice, which is what the single checks above are for.
  EXPECT_EQ(kxtest::readFile(first), kxtest::readFile(second));
}

TEST_F(DocumentFile, DisplayAdjustmentRescalesWorldYOnly) {
  struct Case {
    float fileScale, currentScale;
    int16_t y, expectedY;
  };
  // The larger scale decides the direction: a file from a larger scale is multiplied by the
  // current one, a file from a smaller scale is divided by its own. So the 0.70 case gives 100 /
  // 0.70 = 142.9, rounded to 143, and not 100 * 0.7292 / 0.70 = 104.
  const Case cases[] = {
      {1.0f, 0.7292f, 100, 73},       // trunc(72.92 + 0.5)
      {1.0f, 0.7292f, -3, -1},        // trunc(-2.19 + 0.5): toward zero
      {1.0f, 0.7292f, 2000, 1280},    // 1458 clamped
      {0.7292f, 1.0f, 100, 137},      // 100 / 0.7292 = 137.1
      {0.7292f, 1.0f, -1200, -1280},  // -1645 clamped
      {1.0f, 1.0f, 2000, 2000},       // same display: untouched, not even clamped
      {0.7292f, 0.7292f, 100, 100},
      {0.72f, 0.7292f, 100, 100},     // within 3 %
      {0.70f, 0.7292f, 100, 143},     // beyond 3 %: 100 / 0.70
  };
  for (const Case& c : cases) {
    buildOneOfEach();
    // The writer stores this scale in the header. The current scale is set only after initDocument
    // further down, so that the reset cannot replace it before the read.
    gDoc.screenScale = c.fileScale;
    gDoc.stateWorld[1] = WorldPoint{-4, c.y};
    gDoc.processWorld[0] = WorldPoint{5, c.y};
    gDoc.textWorld[0] = WorldPoint{43, c.y};
    std::string path = dir.file("scaled.kx1");
    ASSERT_EQ(writeDocument(path.c_str()), 1);
    initDocument();
    gDoc.screenScale = c.currentScale;
    ASSERT_EQ(readDocument(path.c_str()), 1);
    SCOPED_TRACE(testing::Message() << c.fileScale << " on " << c.currentScale << ", y " << c.y);
    EXPECT_EQ(gDoc.stateWorld[1].y, c.expectedY);
    EXPECT_EQ(gDoc.processWorld[0].y, c.expectedY);
    EXPECT_EQ(gDoc.textWorld[0].y, c.expectedY);
    EXPECT_EQ(gDoc.stateWorld[1].x, -4);
    EXPECT_EQ(gDoc.textWorld[0].x, 43);
    if (c.expectedY != c.y) {  // screen positions follow the new world positions
      int16_t sx, sy;
      screenFromWorld(gDoc.stateWorld[1].x, gDoc.stateWorld[1].y, sx, sy);
      EXPECT_EQ(gDoc.states[1].y, sy);
      EXPECT_EQ(gDoc.states[1].x, sx);
    } else {
      // 321 was set by buildOneOfEach independently of the world x of -4, so finding it again
      // shows that the stored screen position came through.
      EXPECT_EQ(gDoc.states[1].x, 321);
    }
  }
}

TEST_F(DocumentFile, OtherVersionShowsTheNoteAndLoads) {
  buildOneOfEach();
  gDoc.version = 2.0f;
  std::string path = dir.file("v2.kx1");
  ASSERT_EQ(writeDocument(path.c_str()), 1);
  initDocument();
  // The log starts after the save and the reset, so it holds only what the read shows. Its
  // destructor puts the previous notifier back.
  MessageLog log;
  ASSERT_EQ(readDocument(path.c_str()), 1);
  ASSERT_EQ(log.shown().size(), 1u);
  EXPECT_EQ(log.shown()[0], "Note: File created with Kalvex version 2.00");
  EXPECT_EQ(gDoc.stateCount, 2);
}

TEST_F(DocumentFile, UnopenableFileLeavesTheDocumentUntouched) {
  buildOneOfEach();
  // A file that cannot be opened is reported before anything is cleared. This differs from a
  // damaged file, which opens but leaves an empty diagram.
  EXPECT_EQ(readDocument(dir.file("missing.kx1").c_str()), 0);
  EXPECT_EQ(gDoc.stateCount, 2);
  EXPECT_EQ(gDoc.textCount, 1);
}

TEST_F(DocumentFile, FailedSaveKeepsThePreviousFile) {
  buildOneOfEach();
  std::string path = dir.file("keep.kx1");
  // Three arbitrary bytes play the earlier file; they are too short to be a document, so any write
  // to the file would show in the comparison.
  kxtest::writeFile(path, {1, 2, 3});
  // a read-only file is refused (the superuser too) and stays as it was
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  EXPECT_EQ(writeDocument(path.c_str()), 0);
  EXPECT_STRNE(lastWriteFailure(), "");
  EXPECT_EQ(kxtest::readFile(path), (std::vector<uint8_t>{1, 2, 3}));
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_EQ(writeDocument(path.c_str()), 1);
  EXPECT_EQ(kxtest::readFile(path).size(), kSmallSize);
  // nothing but the document is left in the folder, and its mode is kept
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(writeDocument(dir.file("no/such/folder.kx1").c_str()), 0);
}

// ---------------------------------------------------------------------------
// Damaged files
// ---------------------------------------------------------------------------
namespace {

// The bytes are returned for patching, while gDoc stays filled as a side effect. EXPECT is used
// because a gtest ASSERT returns without a value and cannot stand in a function that returns one.
std::vector<uint8_t> smallDocumentBytes(const TempDir& dir) {
  buildOneOfEach();
  std::string path = dir.file("good.kx1");
  EXPECT_EQ(writeDocument(path.c_str()), 1);
  return kxtest::readFile(path);
}

// Loads the bytes over a loaded document; true when the load failed cleanly.
bool failsCleanly(const TempDir& dir, const std::vector<uint8_t>& bytes) {
  std::string path = dir.file("bad.kx1");
  kxtest::writeFile(path, bytes);
  // The full document gives the failed load something to clear. The marker name differs from "AiR"
  // in the damaged files, so a table replaced too early is noticed even if its count were the
  // same.
  buildFullDocument();
  std::strcpy(gDoc.species[0].name, "Kept");
  int result = readDocument(path.c_str());
  bool cleared = gDoc.stateCount == 0 && gDoc.processCount == 0 && gDoc.textCount == 0;
  // the specie table is replaced only by a file that loaded
  bool speciesKept = gDoc.specieCount == kMaxSpecies && std::strcmp(gDoc.species[0].name, "Kept") == 0;
  return result == 0 && cleared && speciesKept;
}

}  // namespace

TEST_F(DocumentFile, TruncatedAnywhereFailsCleanly) {
  std::vector<uint8_t> good = smallDocumentBytes(dir);
  ASSERT_EQ(good.size(), kSmallSize);
  // Every prefix is tried, from the empty file to one byte short of 914, so the cuts fall inside
  // each field as well as between records.
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
    EXPECT_TRUE(failsCleanly(dir, cut)) << "cut after " << n << " bytes";
  }
  initDocument();
  // The uncut bytes must load through the same path; without this check a reader that refused
  // everything would pass the loop.
  kxtest::writeFile(dir.file("bad.kx1"), good);
  EXPECT_EQ(readDocument(dir.file("bad.kx1").c_str()), 1);
}

// A zoom an earlier build saved (its Zoom Out stepped by 0.7) opens at the
// smallest zoom of today's steps instead of being refused.
TEST_F(DocumentFile, AnOlderSmallZoomOpensAtTheSmallestZoom) {
  struct Case {
    float stored, opened;
  };
  // Values below kMinZoom are raised to it, the others kept. The tolerance has an end: 0.1 still
  // opens, while the broken-field test expects 0.09 to be refused.
  const Case cases[] = {{0.343f, kMinZoom}, {0.49f, 0.49f}, {0.1f, kMinZoom}, {kMaxZoom, kMaxZoom}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = smallDocumentBytes(dir);
    putF32(bytes, 108, c.stored);
    kxtest::writeFile(dir.file("old.kx1"), bytes);
    ASSERT_EQ(readDocument(dir.file("old.kx1").c_str()), 1) << c.stored;
    EXPECT_FLOAT_EQ(gDoc.zoom, c.opened) << c.stored;
  }
}

TEST_F(DocumentFile, BrokenFieldsFailCleanly) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    size_t at;
    bool isFloat;
    // The one float also carries the integer cases, which are cast to int16 before patching; NaN
    // and infinity may therefore appear only in rows with isFloat set.
    float value;
  };
  // The bounds follow from the small document: with two states, index 2 is the first inlet out of
  // range, and with one specie, index 1 is. The exit is state 1, so inlet 1 makes both ends equal.
  // An entry not in use is still refused for a NaN fraction, though a stale specie index there is
  // tolerated.
  const Case cases[] = {
      {"process count negative", 118, false, -1},
      {"state count negative", 120, false, -2},
      {"flow type out of range", 116, false, 2},
      {"zoom zero", 108, true, 0.0f},
      {"zoom NaN", 108, true, nan},
      {"zoom 1e-30", 108, true, 1e-30f},
      {"zoom below what any build could reach", 108, true, 0.09f},
      {"zoom above six Zoom Ins", 108, true, 11.5f},
      {"zoom infinite", 108, true, inf},
      {"screen scale zero", 104, true, 0.0f},
      {"version infinite", 100, true, inf},
      {"process type a palette tool", kProcessAt + 4, false, kTextTool},
      {"process type cleared", kProcessAt + 4, false, -1},
      {"process type beyond the table", kProcessAt + 4, false, 17},
      {"process status not a letter", kProcessAt + 6, false, 'X'},
      {"process value NaN", kProcessAt + 22, true, nan},
      {"inlet beyond the states", kProcessAt + 54, false, 2},
      {"inlet unset", kProcessAt + 54, false, -1},
      {"inlet equals exit", kProcessAt + 54, false, 1},
      {"exit beyond the states", kProcessAt + 56, false, 7},
      {"state kind unknown", kStateAt + 4, false, 50},
      {"state composition count over 20", kState1At + 6, false, 21},
      {"state composition count negative", kState1At + 6, false, -1},
      {"state value infinite", kState1At + 28, true, -inf},
      {"state mixture cache NaN", kState1At + 76, true, nan},
      {"composition specie beyond the table", kState1At + 120, false, 1},
      {"composition specie unset in use", kState1At + 120, false, -1},
      {"composition fraction NaN", kState1At + 122, true, nan},
      {"composition status not a letter", kState1At + 126, false, 0},
      {"unused composition entry with a NaN fraction", kState1At + 130, true, nan},
      {"specie value NaN", kSpecieAt + 34, true, nan},
  };
  std::vector<uint8_t> good = smallDocumentBytes(dir);
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so exactly one field is wrong at a time.
    std::vector<uint8_t> bad = good;
    if (c.isFloat) putF32(bad, c.at, c.value);
    else putI16(bad, c.at, static_cast<int16_t>(c.value));
    EXPECT_TRUE(failsCleanly(dir, bad)) << c.what;
  }
  std::vector<uint8_t> reversed = good;  // state 1 -> source state 0
  // Both ends are swapped, because setting only the exit to 0 would make it equal to the inlet and
  // be refused for that reason instead.
  putI16(reversed, kProcessAt + 54, 1);
  putI16(reversed, kProcessAt + 56, 0);
  EXPECT_TRUE(failsCleanly(dir, reversed)) << "a source as the exit";
  // texts and specie names must end within their buffers
  std::vector<uint8_t> text = good;
  // All 80 bytes are filled, leaving no room for a terminator; the position that follows keeps its
  // value.
  std::fill(text.begin() + kTextAt, text.begin() + kTextAt + 80, 'A');
  EXPECT_TRUE(failsCleanly(dir, text)) << "text without its NUL";
  std::vector<uint8_t> name = good;
  std::fill(name.begin() + kSpecieAt, name.begin() + kSpecieAt + 30, 'B');
  EXPECT_TRUE(failsCleanly(dir, name)) << "specie name without its NUL";
}

// Earlier builds left entries not in use with a specie beyond the table; such
// a file opens, and the entry is cleared.
TEST_F(DocumentFile, UnusedEntryBeyondTheTableIsClearedOnReading) {
  std::vector<uint8_t> bad = smallDocumentBytes(dir);
  // Entry 1 lies beyond the count of 1 and names specie 9 in a table of one. Its fraction and
  // status are valid by themselves, so the index is the only thing out of order.
  putI16(bad, kState1At + 128, 9);
  putF32(bad, kState1At + 130, 0.5f);
  putI16(bad, kState1At + 134, kUser);
  kxtest::writeFile(dir.file("stale.kx1"), bad);
  ASSERT_EQ(readDocument(dir.file("stale.kx1").c_str()), 1);
  const CompositionEntry& e = gDoc.states[1].composition[1];
  EXPECT_EQ(e.specie, -1);
  EXPECT_EQ(e.fraction, 0.0f);
  EXPECT_EQ(gDoc.states[1].specieCount, 1);
  // The cleanup must stop at entries not in use: the count and entry 0 stay as stored.
  EXPECT_EQ(gDoc.states[1].composition[0].specie, 0);
}

// Zooms that Zoom In and Zoom Out reach from 1.0 are read back.
TEST_F(DocumentFile, EveryReachableZoomReadsBack) {
  std::vector<uint8_t> good = smallDocumentBytes(dir);
  // Two steps out give 1.5^-2 = 0.444 and six steps in 1.5^6 = 11.39. Both must come back
  // unchanged, so kMinZoom may not be above the first, nor the upper limit below the second.
  for (int k = -2; k <= 6; ++k) {
    const float zoom = static_cast<float>(std::pow(1.5, k));
    putF32(good, 108, zoom);
    kxtest::writeFile(dir.file("zoom.kx1"), good);
    ASSERT_EQ(readDocument(dir.file("zoom.kx1").c_str()), 1) << "1.5^" << k;
    EXPECT_FLOAT_EQ(gDoc.zoom, zoom);
  }
}

TEST_F(DocumentFile, CountsOverTheLimitsAreRefusedWithTheMessage) {
  // Each count is one over its limit of 30 processes, 30 states, 50 texts or 20 species; the last
  // case is the largest int16. The file is not made longer, so the expected message has to come
  // from the count and not from running out of data.
  const std::pair<size_t, int16_t> cases[] = {{118, 31}, {120, 31}, {122, 51}, {124, 21}, {120, 32767}};
  std::vector<uint8_t> good = smallDocumentBytes(dir);
  for (auto [at, count] : cases) {
    std::vector<uint8_t> bad = good;
    putI16(bad, at, count);
    // A new log per case keeps the expected number of messages at one.
    MessageLog log;
    EXPECT_TRUE(failsCleanly(dir, bad)) << "count at " << at;
    ASSERT_EQ(log.shown().size(), 1u);
    EXPECT_EQ(log.shown()[0], "File contains more data than this version permits");
  }
}

// tests/data/chain.kx1 was put together byte by byte outside this program.
TEST_F(DocumentFile, ReadsAFileWrittenElsewhere) {
  // The path is joined by the compiler, so KX_TEST_DATA_DIR has to be a string literal.
  ASSERT_EQ(readDocument(KX_TEST_DATA_DIR "/chain.kx1"), 1);
  EXPECT_EQ(gDoc.flowType, kSSSF);
  ASSERT_EQ(gDoc.processCount, 2);
  ASSERT_EQ(gDoc.stateCount, 3);
  EXPECT_EQ(gDoc.processes[0].type, kCompressor);
  EXPECT_EQ(gDoc.processes[1].inlet, 1);
  EXPECT_EQ(gDoc.processes[1].exit, 2);
  EXPECT_EQ(gDoc.processes[0].varStatus[kQ], kPreset);
  EXPECT_FLOAT_EQ(gDoc.processes[0].var[kEff], 0.85f);
  EXPECT_EQ(gDoc.states[0].kind, kInfiniteSource);
  EXPECT_FLOAT_EQ(gDoc.states[0].var[kP], 1e5f);
  EXPECT_EQ(gDoc.states[0].varStatus[kT], kUser);
  EXPECT_EQ(gDoc.states[0].specieCount, 1);
  EXPECT_FLOAT_EQ(gDoc.states[0].composition[0].fraction, 1.0f);
  EXPECT_EQ(gDoc.stateWorld[2].x, 400);
  ASSERT_EQ(gDoc.textCount, 1);
  EXPECT_STREQ(gDoc.texts[0].text, "inlet");
  EXPECT_EQ(gDoc.texts[0].y, 180);
  // The two species of the file replace the six built-in ones; they are not merged with them.
  ASSERT_EQ(gDoc.specieCount, 2);
  EXPECT_STREQ(gDoc.species[1].name, "H2O");
  EXPECT_FLOAT_EQ(gDoc.species[1].refH, -1.34236e7f);
  // A document keeps the specie data it stores, also where the built-in table
  // of new documents has since been corrected.
  EXPECT_FLOAT_EQ(gDoc.species[1].refS, 8834.2f);
}

TEST_F(DocumentFile, DamagedFixturesFailCleanly) {
  const char* fixtures[] = {"damaged_truncated.kx1", "damaged_inlet.kx1", "damaged_text.kx1"};
  for (const char* name : fixtures) {
    std::vector<uint8_t> bytes = kxtest::readFile(std::string(KX_TEST_DATA_DIR) + "/" + name);
    // An empty file also fails cleanly, so without this check a fixture with no bytes would pass
    // unnoticed.
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_TRUE(failsCleanly(dir, bytes)) << name;
  }
}
