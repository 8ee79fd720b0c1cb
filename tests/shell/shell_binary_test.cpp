// The real kxtutor executable run as a child process.
#include <gtest/gtest.h>

#include "harness/harness.h"

TEST(Executable, AnythingButALessonNumberPrintsTheUsageLineAndExitsTwo) {
  const std::vector<std::vector<std::string>> cases = {{}, {"1", "2"}, {"abc"}, {"0"}, {"9"}, {"--help"}};
  for (const auto& args : cases) {
    const kxtest::ProcessResult r = kxtest::runKxtutorBinary(args, nullptr);
    EXPECT_EQ(r.status, 2) << args.size() << " arguments";
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Usage: kxtutor #    (# = 1,2,3,4, or 5)\n");
  }
}

TEST(Executable, AMissingRecordingExitsOneWithItsMessage) {
  kxtest::RunOptions options;
  options.writeRecording = false;
  const kxtest::ProcessResult r = kxtest::runKxtutorBinary({"1"}, nullptr, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Can't open playback file."), std::string::npos) << r.err;
}

TEST(Executable, PlaysARecordingToItsEnd) {
  kxtest::Recording rec;
  rec.move(300, 200).press(320, 240).release(320, 240);
  const kxtest::ProcessResult r = kxtest::runKxtutorBinary({"1"}, &rec);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "") << "nothing on standard output";
  EXPECT_NE(r.err.find("message: Bad playback file.\n"), std::string::npos) << r.err;
}

// Headless, a question shows with the answer the recording gave it.
TEST(Executable, EchoesMessagesAndTheAnswersToQuestions) {
  struct Case {
    bool ok;
    const char* err;
  } cases[] = {
      {true, "question: ! File Not Saved.  Quit? -> OK\n"},
      {false, "question: ! File Not Saved.  Quit? -> CANCEL\nmessage: Bad playback file.\n"},
  };
  for (const Case& c : cases) {
    kxtest::Recording rec;
    rec.press(320, 240).release(320, 240).menu(0, 6);  // a change, then File > Quit
    if (c.ok)
      rec.enter();
    else
      rec.escape();
    const kxtest::ProcessResult r = kxtest::runKxtutorBinary({"1"}, &rec);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
  }
}
