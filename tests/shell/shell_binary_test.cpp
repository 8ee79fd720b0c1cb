// The real kxtutor executable run as a child process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "harness/harness.h"

// The command line is checked before any playback, so no recording is passed (nullptr). The cases
// cover too few and too many arguments, text that is no number, the numbers 0 and 9 outside the
// lessons, and an option. The usage line goes to standard error and standard output stays empty.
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
  // Lesson 1 passes the argument check, so the run gets as far as opening the recording that was
  // not written. Status 1 tells this failure from the 2 of a bad command line.
  options.writeRecording = false;
  const kxtest::ProcessResult r = kxtest::runKxtutorBinary({"1"}, nullptr, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Can't open playback file."), std::string::npos) << r.err;
}

TEST(Executable, PlaysARecordingToItsEnd) {
  kxtest::Recording rec;
  // The recording holds no Quit, so playback runs out of events. That ends the run with "Bad
  // playback file." on standard error but still counts as success, status 0.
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
  // Standard error is compared whole. After OK the program quits, so the question is its only
  // line; after CANCEL it carries on, finds no more events and adds the playback message.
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

// kalvex with a recording it cannot play, headless: nobody is there to carry
// on, so the run fails with the recording's message.
TEST(Executable, KalvexHeadlessWithAMissingRecordingExitsOne) {
  kxtest::TempFolder folder;
  // kalvex takes 9 as a lesson number and fails only when it opens the recording, while kxtutor
  // answers 9 with its usage line and status 2.
  for (const std::string& arguments : {std::string("--play ") + folder.file("missing.rec"), std::string("--lesson 9")}) {
    const std::string err = folder.file("err");
    const std::string command = "KX_DISPLAY=headless CPU_COUNT=0 " KX_RUNTIME_DIR "/kalvex " + arguments +
                                " >/dev/null 2>" + err + " </dev/null";
    // std::system returns a wait status, not the exit code: on Linux an exit with 1 arrives as
    // 256. WIFEXITED has to hold before WEXITSTATUS means anything.
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << arguments;
    const std::vector<uint8_t> said = kxtest::readFile(err);
    EXPECT_NE(std::string(said.begin(), said.end()).find("Can't open playback file."), std::string::npos) << arguments;
  }
}

// KX_DOCUMENT_OUT that cannot be written fails the run.
TEST(Executable, ADocumentOutThatCannotBeWrittenFailsTheRun) {
  kxtest::TempFolder folder;
  kxtest::Recording rec;
  rec.move(300, 200).press(320, 240).release(320, 240);
  kxtest::RunOptions options;
  // The folders in this path do not exist in the new temporary folder, so the file cannot be
  // created. The same events end with status 0 in PlaysARecordingToItsEnd, so the 1 here comes
  // from the failed write.
  options.environment = {{"KX_DOCUMENT_OUT", folder.file("no/such/folder/left.kx1")}};
  const kxtest::ProcessResult r = kxtest::runKxtutorBinary({"1"}, &rec, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}
