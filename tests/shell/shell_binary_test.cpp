// The real kxtutor executable run as a child process.
#include <gtest/gtest.h>

#include "harness/harness.h"

TEST(Executable, WrongArgumentCountPrintsTheUsageLine) {
  const std::vector<std::vector<std::string>> cases = {{}, {"1", "2"}};
  for (const auto& args : cases) {
    const kxtest::ProcessResult r = kxtest::runKxtutorBinary(args, nullptr);
    EXPECT_EQ(r.status, 0) << args.size() << " arguments";
    EXPECT_EQ(r.out, "Usage: kxtutor #    (# = 1,2,3,4, or 5)\n");
  }
}

TEST(Executable, PlaysARecordingToItsEnd) {
  kxtest::Recording rec;
  rec.move(300, 200).press(320, 240).release(320, 240);
  const kxtest::ProcessResult r = kxtest::runKxtutorBinary({"1"}, &rec);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "") << "nothing on standard output";
  EXPECT_NE(r.err.find("Bad playback file.\n"), std::string::npos) << r.err;
}
