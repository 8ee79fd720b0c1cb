// Shared support of the lesson tests: the scripts, the built recordings, one
// cached in-process run per lesson and display, and checks that every
// document a run leaves must pass.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "document/document.h"
#include "harness/harness.h"
#include "lesson_script.h"

namespace lessons {

constexpr int kLessonCount = 5;
constexpr int kHeaderBytes = 4;    // float32 screen scale
constexpr int kEventBytes = 10;    // five int16 fields

// Texts the program shows at the end of a run
constexpr const char* kQuitQuestion = "! File Not Saved.  Quit?";
constexpr const char* kBadPlayback = "Bad playback file.";
constexpr const char* kUserHalt = "User halt.";

inline const char* displayName(bool ega) { return ega ? "ega" : "vga"; }

// data/lessons/lessonN.kxl, parsed; a failure is reported to the calling test.
LessonScript loadScript(int lesson);
// What a headless run writes on standard error for the script's expected
// boxes: "message: TEXT" for a message, "question: TEXT -> OK" (or CANCEL)
// for an answered question.
std::vector<std::string> echoedMessages(const LessonScript& script);

// vgatutoN.rec / egatutoN.rec in the folder of the executables.
std::string recordingPath(int lesson, bool ega);
bool recordingBuilt(int lesson, bool ega);
std::vector<uint8_t> recordingBytes(int lesson, bool ega);

// The options that play the built recording of a lesson.
kxtest::RunOptions lessonOptions(int lesson, bool ega);

// What one in-process run of a lesson showed and a copy of the document it
// left (without the text label buffers, which the next run frees).
struct PlayedLesson {
  kxtest::RunResult run;
  std::unique_ptr<Document> doc;
};
PlayedLesson playRecording(int lesson, bool ega, const std::vector<uint8_t>& bytes);

// The run of the full lesson on one display, made once per test executable.
const PlayedLesson& played(int lesson, bool ega);

// No NaN or infinity stored, every process joins two distinct states.
void expectSaneDocument(const Document& doc, const std::string& context);

// Tests run for every lesson on both displays: (lesson, ega).
class LessonAndDisplay : public ::testing::TestWithParam<std::tuple<int, bool>> {
 protected:
  int lesson() const { return std::get<0>(GetParam()); }
  bool ega() const { return std::get<1>(GetParam()); }
  std::string name() const { return "lesson " + std::to_string(lesson()) + " " + displayName(ega()); }
};
inline auto everyLessonAndDisplay() {
  return ::testing::Combine(::testing::Range(1, kLessonCount + 1), ::testing::Bool());
}
inline std::string lessonAndDisplayName(const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
  return "Lesson" + std::to_string(std::get<0>(info.param)) + "_" + displayName(std::get<1>(info.param));
}

}  // namespace lessons

// Skips the test while the build has not compiled that lesson's recording.
#define SKIP_UNLESS_RECORDING_BUILT(lesson, ega)                                   \
  do {                                                                             \
    if (!lessons::recordingBuilt(lesson, ega))                                     \
      GTEST_SKIP() << lessons::recordingPath(lesson, ega) << " is not built yet"; \
  } while (0)
