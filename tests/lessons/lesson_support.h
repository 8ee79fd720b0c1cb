// Shared support of the lesson tests: the scripts, the built recordings and
// one cached in-process run per lesson and display.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "harness/harness.h"
#include "lesson_script.h"

namespace lessons {

constexpr int kLessonCount = 5;

// data/lessons/lessonN.kxl, parsed; fails the calling test when it cannot be.
LessonScript loadScript(int lesson);

// vgatutoN.rec / egatutoN.rec in the folder of the executables.
std::string recordingPath(int lesson, bool ega);
bool recordingBuilt(int lesson, bool ega);
std::vector<uint8_t> recordingBytes(int lesson, bool ega);

// What one in-process run of a lesson showed and the document it left
// (text label buffers are not kept).
struct PlayedLesson {
  kxtest::RunResult run;
  std::unique_ptr<Document> doc;
};

// The run of a lesson on one display, made once per test executable.
const PlayedLesson& played(int lesson, bool ega);

// "vga" or "ega", for test names and messages.
inline const char* displayName(bool ega) { return ega ? "ega" : "vga"; }

}  // namespace lessons

// Skips the test while the build has not compiled that lesson's recording.
#define SKIP_UNLESS_RECORDING_BUILT(lesson, ega)                                   \
  do {                                                                             \
    if (!lessons::recordingBuilt(lesson, ega))                                     \
      GTEST_SKIP() << lessons::recordingPath(lesson, ega) << " is not built yet"; \
  } while (0)
