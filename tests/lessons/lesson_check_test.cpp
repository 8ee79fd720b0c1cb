// The check of every result finds nothing in what the lessons and the example
// documents build: each document a lesson leaves, and each example, is
// calculated again through the engine's Calculate with its check, and no
// relation of any state or process is contradicted, no value is out of range
// and nothing is said that the lesson's own calculation did not say.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "lesson_support.h"

namespace {

namespace fs = std::filesystem;

struct Collected {
  MessageCollector messages{};
  Notifier notifier{};
  std::string all() const {
    std::string s;
    for (int i = 0; i < messages.count; ++i) s += std::string(messages.texts[i]) + "\n";
    return s;
  }
};

// Calculates gDoc as Misc > Calculate does and expects no conflict and no
// message of the check.
void expectNothingFound(const std::string& context) {
  SCOPED_TRACE(context);
  Collected c;
  collectMessages(c.messages, c.notifier);
  const int result = calculateDocument();
  EXPECT_EQ(conflictCount(), 0) << (conflictCount() ? conflictAt(0)->text : "");
  EXPECT_NE(result, -1) << c.all();
  for (int i = 0; i < c.messages.count; ++i) {
    const std::string text = c.messages.texts[i];
    EXPECT_EQ(text.find(" given."), std::string::npos) << text;
    EXPECT_EQ(text.find(" is not positive."), std::string::npos) << text;
    EXPECT_EQ(text.find("outside the cp data"), std::string::npos) << text;
  }
  setNotifier(nullptr);
}

class LessonCheck : public lessons::LessonAndDisplay {};

TEST_P(LessonCheck, TheDocumentItLeavesHoldsEveryRelation) {
  SKIP_UNLESS_RECORDING_BUILT(lesson(), ega());
  const lessons::PlayedLesson& run = lessons::played(lesson(), ega());
  ASSERT_TRUE(run.doc);
  resetEngine();
  gDoc = *run.doc;
  gDoc.textCount = 0;  // the copy holds no label buffers
  expectNothingFound(name());
  resetEngine();
}

INSTANTIATE_TEST_SUITE_P(EveryLesson, LessonCheck, lessons::everyLessonAndDisplay(), lessons::lessonAndDisplayName);

TEST(ExampleCheck, EveryExampleHoldsEveryRelation) {
  for (const char* name : {"brayton.kx1", "closed.kx1", "combustor.kx1"}) {
    const std::string path = std::string(KX_RUNTIME_DIR) + "/" + name;
    if (!fs::exists(path)) GTEST_SKIP() << path << " is not built yet";
    resetEngine();
    ASSERT_EQ(readDocument(path.c_str()), 1) << name;
    expectNothingFound(name);
  }
  resetEngine();
}

}  // namespace
