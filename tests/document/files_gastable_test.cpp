// Species files: layout and round trip, the 20-specie limit, the version
// check with its fallback table, damaged files, and the replace question.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "files_fixture.h"

using namespace files_test;

namespace {

// Checks the binary species file by writing the global document's species table, changing bytes or
// document fields, and reading the file back. All tests share gDoc, so the fixture resets it
// before and after each one, and tests reset it again between writing and reading so that old
// contents cannot pass for a result. A failed read must return 0, show its messages in order and
// leave the one-specie fallback table.
class SpeciesFile : public ::testing::Test {
 protected:
  void SetUp() override { initDocument(); }
  void TearDown() override { initDocument(); }
  TempDir dir;
};

const char* const kBadSpecies = "Bad or missing species data file.";

// The ASSERT on the count leaves only this helper, not the calling test; it keeps the field checks
// from running on a table of the wrong size.
void expectFallbackTable() {
  ASSERT_EQ(gDoc.specieCount, 1);
  const SpecieRecord& s = gDoc.species[0];
  EXPECT_STREQ(s.name, "AiR");
  EXPECT_FLOAT_EQ(s.moleWt, 28.97f);
  EXPECT_FLOAT_EQ(s.refH, 0.0f);
  EXPECT_FLOAT_EQ(s.refS, 3032.3f);
  EXPECT_FLOAT_EQ(s.cp[0], 1029.6f);
  for (int k = 1; k < 5; ++k) EXPECT_FLOAT_EQ(s.cp[k], 0.0f);
  EXPECT_FLOAT_EQ(s.tMin, 1.0f);
  EXPECT_FLOAT_EQ(s.tMax, 1e30f);
}

// The built-in table written to a species file, as bytes.
std::vector<uint8_t> builtInSpeciesBytes(const TempDir& dir) {
  std::string path = dir.file("builtin.sp1");
  // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
  EXPECT_EQ(writeSpecies(path.c_str()), 1);
  return kxtest::readFile(path);
}

}  // namespace

TEST_F(SpeciesFile, LayoutAndRoundTrip) {
  std::vector<uint8_t> b = builtInSpeciesBytes(dir);
  // A 106-byte header (text, version at 100, count at 104) and six 70-byte records make 526 bytes.
  ASSERT_EQ(b.size(), 106u + 6 * 70);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "Kalvex");
  EXPECT_EQ(getF32(b, 100), 1.0f);
  EXPECT_EQ(getI16(b, 104), 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[106 + 70])), "H2O");
  EXPECT_EQ(getF32(b, 106 + 70 + 34), -1.34236e7f);  // refH of H2O
  EXPECT_EQ(getF32(b, 106 + 70 + 38), 10482.0f);     // refS of H2O, 188.83 kJ/kg-mole/K
  EXPECT_EQ(getF32(b, 106 + 5 * 70 + 42), 1039.6f);  // Cp0 of N2, 29.12 kJ/kg-mole/K

  std::string path = dir.file("builtin.sp1");
  // Replaces the six species in memory, so the checks below can pass only if the read brings them
  // back.
  loadFallbackSpecie();
  MessageLog log;
  ASSERT_EQ(readSpecies(path.c_str()), 1);
  EXPECT_TRUE(log.shown().empty());
  EXPECT_EQ(gDoc.specieCount, 6);
  EXPECT_STREQ(gDoc.species[3].name, "CH4");
  EXPECT_FLOAT_EQ(gDoc.species[3].refS, 11609.7f);
  EXPECT_FLOAT_EQ(gDoc.species[5].tMin, 50.0f);
}

// tests/data/gastable_three.sp1 was put together byte by byte outside this program.
TEST_F(SpeciesFile, ReadsAFileWrittenElsewhere) {
  ASSERT_EQ(readSpecies(KX_TEST_DATA_DIR "/gastable_three.sp1"), 1);
  ASSERT_EQ(gDoc.specieCount, 3);
  EXPECT_STREQ(gDoc.species[2].name, "O2");
  EXPECT_FLOAT_EQ(gDoc.species[2].moleWt, 31.999f);
  EXPECT_FLOAT_EQ(gDoc.species[2].cp[0], 921.6f);
  EXPECT_FLOAT_EQ(gDoc.species[0].tMax, 1e30f);
}

TEST_F(SpeciesFile, CountOverTwentyReadsTheFirstTwenty) {
  gDoc.specieCount = kMaxSpecies;
  for (int i = 0; i < kMaxSpecies; ++i) std::snprintf(gDoc.species[i].name, 30, "S%d", i);
  std::string path = dir.file("many.sp1");
  ASSERT_EQ(writeSpecies(path.c_str()), 1);
  std::vector<uint8_t> b = kxtest::readFile(path);
  putI16(b, 104, 25);
  for (int extra = 0; extra < 5; ++extra) b.insert(b.end(), b.end() - 70, b.end());
  kxtest::writeFile(path, b);
  initDocument();
  ASSERT_EQ(readSpecies(path.c_str()), 1);
  EXPECT_EQ(gDoc.specieCount, 20);
  EXPECT_STREQ(gDoc.species[19].name, "S19");
}

TEST_F(SpeciesFile, OtherVersionGivesTheFallbackAfterTwoMessages) {
  // The version goes out with the file; initDocument below then restores the program's own, so the
  // two differ on reading.
  gDoc.version = 1.1f;
  std::string path = dir.file("old.sp1");
  ASSERT_EQ(writeSpecies(path.c_str()), 1);
  initDocument();
  MessageLog log;
  EXPECT_EQ(readSpecies(path.c_str()), 0);
  ASSERT_EQ(log.shown().size(), 2u);
  EXPECT_EQ(log.shown()[0], "Species file created with different Kalvex version.");
  EXPECT_EQ(log.shown()[1], kBadSpecies);
  expectFallbackTable();
}

TEST_F(SpeciesFile, DamagedFilesGiveTheFallback) {
  std::vector<uint8_t> good = builtInSpeciesBytes(dir);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // The cuts fall in the text, the version and the count, right after the header, and one byte
  // short of the first and last records: 106 + 5 * 70 + 69 = 525 of 526.
  for (size_t n : {0, 50, 103, 105, 106, 106 + 69, 106 + 5 * 70 + 69})
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n))});
  std::vector<uint8_t> b = good;
  putI16(b, 104, 0);
  cases.push_back({"count zero", b});
  // Overwrites the same two bytes, so no new copy of the good file is needed.
  putI16(b, 104, -3);
  cases.push_back({"count negative", b});
  b = good;
  // Tmin lies 62 bytes into a record; this is the third one.
  putF32(b, 106 + 2 * 70 + 62, std::numeric_limits<float>::quiet_NaN());
  cases.push_back({"Tmin NaN", b});
  b = good;
  // Fills all 30 bytes of the first name, leaving no room for a terminator.
  std::fill(b.begin() + 106, b.begin() + 106 + 30, 'Z');
  cases.push_back({"name without its NUL", b});
  for (const Case& c : cases) {
    std::string path = dir.file("bad.sp1");
    kxtest::writeFile(path, c.bytes);
    // Brings back the six-specie table, so a fallback left by the previous case cannot satisfy
    // this one.
    initDocument();
    MessageLog log;
    EXPECT_EQ(readSpecies(path.c_str()), 0) << c.what;
    EXPECT_EQ(log.shown(), std::vector<std::string>{kBadSpecies}) << c.what;
    expectFallbackTable();
  }
  initDocument();
  MessageLog log;
  EXPECT_EQ(readSpecies(dir.file("missing.sp1").c_str()), 0);
  EXPECT_EQ(log.shown(), std::vector<std::string>{kBadSpecies});
  expectFallbackTable();
}

TEST_F(SpeciesFile, ExistingFileIsReplacedOnlyAfterTheQuestion) {
  std::string path = dir.file("Kalvex.sp");
  // Three bytes are enough to make the file exist; the full size checked at the end shows they
  // were replaced.
  kxtest::writeFile(path, {9, 9, 9});
  MessageLog log;
  // headless, with nothing to answer it, the question counts as OK
  ASSERT_EQ(writeSpecies(path.c_str()), 1);
  ASSERT_EQ(log.shown().size(), 1u);
  EXPECT_EQ(log.shown()[0], "! Replace " + path + " File?");
  EXPECT_EQ(kxtest::readFile(path).size(), 106u + 6 * 70);
}
