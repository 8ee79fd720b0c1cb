// The equilibrium option of a Reactor in document files: absent, the file is
// version 1.0 and the bytes are those of a document without the option; set,
// the file is version 1.1 with one int16 flag per process after the specie
// records; damaged trailers are refused cleanly.
#include <gtest/gtest.h>

#include "files_fixture.h"

using namespace files_test;

namespace {

class EquilibriumFile : public ::testing::Test {
 protected:
  void SetUp() override { initDocument(); }
  void TearDown() override { initDocument(); }
  TempDir dir;

  // Source -> Compressor -> Reactor: states 0, 1, 2, built-in species.
  static void buildReactorLine() {
    initDocument();
    gDoc.flowType = kSSSF;
    gDoc.stateCount = 3;
    gDoc.states[0].kind = kInfiniteSource;
    gDoc.states[1].kind = kCompressor;
    gDoc.states[2].kind = kReactor;
    for (int s = 0; s < 3; ++s) setComposition(s, {{static_cast<int16_t>(s), 1.0f, kUser}});
    gDoc.processCount = 2;
    gDoc.processes[0].type = kCompressor;
    gDoc.processes[0].inlet = 0;
    gDoc.processes[0].exit = 1;
    gDoc.processes[1].type = kReactor;
    gDoc.processes[1].inlet = 1;
    gDoc.processes[1].exit = 2;
  }
  std::vector<uint8_t> saved(const char* name) {
    const std::string path = dir.file(name);
    EXPECT_EQ(writeDocument(path.c_str()), 1);
    return kxtest::readFile(path);
  }
};

constexpr size_t kLineSize = 126 + 62 * 2 + 284 * 3 + 70 * 6;   // the file of buildReactorLine, version 1.0

TEST_F(EquilibriumFile, WithoutTheOptionTheFileIsVersionOneAndUnchanged) {
  buildReactorLine();
  const std::vector<uint8_t> plain = saved("plain.kx1");
  ASSERT_EQ(plain.size(), kLineSize);
  EXPECT_FLOAT_EQ(getF32(plain, 100), 1.0f);
  // the found-flag of a calculation is never written
  gDoc.processes[1].equilibriumFound = 1;
  EXPECT_EQ(saved("found.kx1"), plain);
}

TEST_F(EquilibriumFile, TheOptionMakesVersionOnePointOneWithAFlagPerProcess) {
  buildReactorLine();
  const std::vector<uint8_t> plain = saved("plain.kx1");
  gDoc.processes[1].equilibrium = 1;
  const std::vector<uint8_t> b = saved("equilibrium.kx1");
  ASSERT_EQ(b.size(), kLineSize + 2 + 2 * 2);
  EXPECT_FLOAT_EQ(getF32(b, 100), 1.1f);
  EXPECT_EQ(getI16(b, kLineSize), 2);
  EXPECT_EQ(getI16(b, kLineSize + 2), 0);
  EXPECT_EQ(getI16(b, kLineSize + 4), 1);
  // everything else as the file without it
  for (size_t i = 0; i < kLineSize; ++i) {
    if (i >= 100 && i < 104) continue;   // the version
    ASSERT_EQ(b[i], plain[i]) << "byte " << i;
  }

  initDocument();
  MessageLog log;
  ASSERT_EQ(readDocument(dir.file("equilibrium.kx1").c_str()), 1);
  EXPECT_TRUE(log.shown().empty());   // no version note: this program wrote it
  EXPECT_EQ(gDoc.processes[0].equilibrium, 0);
  EXPECT_EQ(gDoc.processes[1].equilibrium, 1);
  EXPECT_EQ(gDoc.processes[1].equilibriumFound, 0);
  EXPECT_EQ(saved("again.kx1"), b);
  // a 1.0 file leaves every Reactor frozen
  ASSERT_EQ(readDocument(dir.file("plain.kx1").c_str()), 1);
  EXPECT_EQ(gDoc.processes[1].equilibrium, 0);
}

TEST_F(EquilibriumFile, DamagedTrailersAreRefused) {
  buildReactorLine();
  gDoc.processes[1].equilibrium = 1;
  const std::vector<uint8_t> good = saved("good.kx1");
  struct Case {
    const char* what;
    size_t at;
    int16_t value;
    const char* reason;
  };
  const Case cases[] = {
      {"count", kLineSize, 3, "equilibrium flags for 3 processes, not 2"},
      {"flag", kLineSize + 4, 2, "process 1: equilibrium flag 2 not 0 or 1"},
      {"compressor", kLineSize + 2, 1, "process 0: equilibrium flag on a process that is no Reactor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = good;
    putI16(bad, c.at, c.value);
    kxtest::writeFile(dir.file("bad.kx1"), bad);
    EXPECT_EQ(readDocument(dir.file("bad.kx1").c_str()), 0);
    EXPECT_STREQ(lastReadFailure(), c.reason);
    EXPECT_EQ(gDoc.stateCount, 0);
  }
  for (size_t n = kLineSize; n < good.size(); ++n) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
    kxtest::writeFile(dir.file("cut.kx1"), cut);
    EXPECT_EQ(readDocument(dir.file("cut.kx1").c_str()), 0) << "cut after " << n;
  }
  // the option on a process that is no Reactor is not written
  buildReactorLine();
  gDoc.processes[0].equilibrium = 1;
  EXPECT_EQ(saved("compressor.kx1").size(), kLineSize);
}

}  // namespace
