// Shared support of the lesson tests.
#include "lesson_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace lessons {

LessonScript loadScript(int lesson) {
  const std::string path = std::string(KX_LESSON_DIR) + "/lesson" + std::to_string(lesson) + ".kxl";
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  LessonScript script;
  std::string error;
  EXPECT_TRUE(in.good() || in.eof()) << "cannot read " << path;
  EXPECT_TRUE(parseLessonScript(text.str(), script, error)) << path << ": " << error;
  return script;
}

std::string recordingPath(int lesson, bool ega) {
  return std::string(KX_RUNTIME_DIR) + "/" + displayName(ega) + "tuto" + std::to_string(lesson) + ".rec";
}

bool recordingBuilt(int lesson, bool ega) {
  std::ifstream in(recordingPath(lesson, ega), std::ios::binary);
  return in.good();
}

std::vector<uint8_t> recordingBytes(int lesson, bool ega) { return kxtest::readFile(recordingPath(lesson, ega)); }

const PlayedLesson& played(int lesson, bool ega) {
  static std::map<std::pair<int, bool>, PlayedLesson> cache;
  const std::pair<int, bool> key{lesson, ega};
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  kxtest::RunOptions options;
  options.lesson = lesson;
  options.ega = ega;
  options.rawRecording = recordingBytes(lesson, ega);
  PlayedLesson& p = cache[key];
  p.run = kxtest::runKxtutor(kxtest::Recording(ega ? kxtest::kScale350 : kxtest::kScale480), options);
  p.doc = std::make_unique<Document>(gDoc);
  for (TextLabel& t : p.doc->texts) t.text = nullptr;
  return p;
}

}  // namespace lessons
