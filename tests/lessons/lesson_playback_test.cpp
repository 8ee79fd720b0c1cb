// Every lesson played in-process on both displays: how it ends, the messages
// it shows, how long it plays, and what a damaged (cut) recording does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lesson_support.h"

namespace {

using lessons::kBadPlayback;
using lessons::kQuitQuestion;
using lessons::kUserHalt;
using lessons::PlayedLesson;
constexpr int kQuestionKind = 0;

// Playing time at the initial pace that a lesson is meant to take.
constexpr double kShortestLessonSeconds = 120.0;
constexpr double kLongestLessonSeconds = 300.0;
// Milliseconds per pace unit at the initial pace, and while the Text tool is selected.
constexpr double kPaceMs = 10.0;
constexpr double kTextToolMs = 2.0;

int16_t le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int16_t>(b[at] | (b[at + 1] << 8));
}

std::vector<LessonEvent> eventsOf(const std::vector<uint8_t>& bytes) {
  std::vector<LessonEvent> events;
  for (size_t at = lessons::kHeaderBytes; at + lessons::kEventBytes <= bytes.size(); at += lessons::kEventBytes)
    events.push_back({le16(bytes, at), le16(bytes, at + 2), le16(bytes, at + 4), le16(bytes, at + 6),
                      le16(bytes, at + 8)});
  return events;
}

class LessonPlayback : public lessons::LessonAndDisplay {};

TEST_P(LessonPlayback, EndsThroughQuitAfterExactlyTheScriptsMessages) {
  SKIP_UNLESS_RECORDING_BUILT(lesson(), ega());
  const LessonScript script = lessons::loadScript(lesson());
  const std::vector<uint8_t> bytes = lessons::recordingBytes(lesson(), ega());
  ASSERT_EQ((bytes.size() - lessons::kHeaderBytes) % lessons::kEventBytes, 0u) << "whole events only";
  const PlayedLesson& p = lessons::played(lesson(), ega());
  const kxtest::RunResult& r = p.run;

  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lastMessage, kQuitQuestion);
  ASSERT_FALSE(r.messageKinds.empty());
  EXPECT_EQ(r.messageKinds.back(), kQuestionKind);
  EXPECT_FALSE(r.shown(kBadPlayback));
  EXPECT_FALSE(r.shown(kUserHalt));
  EXPECT_EQ(r.messages, script.expectedMessages);
  // answering the Quit question is the recording's last event
  EXPECT_EQ(r.events, static_cast<long>(eventsOf(bytes).size()));
  EXPECT_EQ(r.out.find("ERR"), std::string::npos) << "internal check failed: " << r.out;
  lessons::expectSaneDocument(*p.doc, name());
}

// Compiling the script again gives the same recording (the program replays
// deterministically), and its playing time is within the lesson's budget.
TEST_P(LessonPlayback, CompilesAgainToTheBuiltRecordingInTwoToFiveMinutes) {
  SKIP_UNLESS_RECORDING_BUILT(lesson(), ega());
  const LessonScript script = lessons::loadScript(lesson());
  const std::vector<LessonEvent> built = eventsOf(lessons::recordingBytes(lesson(), ega()));

  // compileLesson sets these for its run; they are put back afterwards
  kxtest::ScopedEnv adapter("KX_ADAPTER", nullptr), display("KX_DISPLAY", nullptr), cpu("CPU_COUNT", nullptr);
  kxtest::ScopedEnv shots("KX_SHOTS", nullptr), lessonShots("KX_LESSON_SHOTS", nullptr);
  kxtest::TempFolder folder;
  kxtest::copyRuntimeData(folder);
  const std::string program = folder.file("kxtutor");
  ASSERT_TRUE(kxtest::writeFile(program, {}));
  LessonResult result;
  LessonError error;
  ASSERT_TRUE(compileLesson(script, ega(), program.c_str(), result, error)) << error.line << ": " << error.reason;

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_TRUE(result.quit) << "a lesson of kxtutor ends through File > Quit";
  EXPECT_EQ(result.messages, script.expectedMessages);
  ASSERT_EQ(result.events.size(), built.size());
  for (size_t k = 0; k < built.size(); ++k) {
    const LessonEvent& a = result.events[k];
    const LessonEvent& b = built[k];
    ASSERT_TRUE(a.kind == b.kind && a.data == b.data && a.x == b.x && a.y == b.y && a.pause == b.pause)
        << "event " << k << " differs";
  }
  EXPECT_GE(result.seconds, kShortestLessonSeconds);
  EXPECT_LE(result.seconds, kLongestLessonSeconds);
  // every pause is played at 2 or 10 ms a unit
  long units = 0;
  for (const LessonEvent& e : built) units += e.pause;
  EXPECT_GE(result.seconds * 1000.0, kTextToolMs * static_cast<double>(units) - 1e-6);
  EXPECT_LE(result.seconds * 1000.0, kPaceMs * static_cast<double>(units) + 1e-6);
}

// A recording that ends early (a file cut short, also inside an event) ends
// the lesson with "Bad playback file." after whole events only, having shown
// the first of the lesson's messages, and leaves a sound document.
TEST_P(LessonPlayback, ACutRecordingEndsWithBadPlaybackFile) {
  SKIP_UNLESS_RECORDING_BUILT(lesson(), ega());
  const LessonScript script = lessons::loadScript(lesson());
  const std::vector<uint8_t> bytes = lessons::recordingBytes(lesson(), ega());
  const long eventCount = static_cast<long>(eventsOf(bytes).size());
  const struct {
    double fraction;   // of the events kept
    int extraBytes;    // of the next event
  } cuts[] = {{0.25, 0}, {0.25, 6}, {0.5, 0}, {0.5, 3}, {0.75, 0}, {0.75, 9}};
  for (const auto& cut : cuts) {
    const long kept = static_cast<long>(eventCount * cut.fraction);
    const size_t size = lessons::kHeaderBytes + static_cast<size_t>(kept) * lessons::kEventBytes + cut.extraBytes;
    SCOPED_TRACE(name() + ": " + std::to_string(kept) + " events and " + std::to_string(cut.extraBytes) + " bytes");
    const PlayedLesson p =
        lessons::playRecording(lesson(), ega(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + size));
    const kxtest::RunResult& r = p.run;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lastMessage, kBadPlayback);
    EXPECT_EQ(r.events, kept);
    EXPECT_FALSE(r.shown(kUserHalt));
    ASSERT_FALSE(r.messages.empty());
    const std::vector<std::string> before(r.messages.begin(), r.messages.end() - 1);
    ASSERT_LE(before.size(), script.expectedMessages.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), script.expectedMessages.begin()))
        << "the messages before the end are the lesson's first ones";
    EXPECT_EQ(r.out.find("ERR"), std::string::npos) << r.out;
    lessons::expectSaneDocument(*p.doc, name());
  }
}

INSTANTIATE_TEST_SUITE_P(AllLessons, LessonPlayback, lessons::everyLessonAndDisplay(), lessons::lessonAndDisplayName);

}  // namespace
