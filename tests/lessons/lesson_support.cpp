// Shared support of the lesson tests.
#include "lesson_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>


namespace lessons {

// These helpers parse a lesson script, locate and read the built recordings, play them in-process
// through the harness, and check the document left behind. playRecording fills a PlayedLesson from
// the run result and the global gDoc, so the copy must be taken before another run changes gDoc.
// played keeps one result per lesson and display, which lets many tests share one run. A failed
// parse is a non-fatal expectation, so the caller still receives a script.
LessonScript loadScript(int lesson) {
  const std::string path = std::string(KX_LESSON_DIR) + "/lesson" + std::to_string(lesson) + ".kxl";
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::stringstream text;
  text << in.rdbuf();
  LessonScript script;
  LessonError error;
  EXPECT_TRUE(parseLessonScript(text.str(), script, error)) << path << ":" << error.line << ": " << error.reason;
  return script;
}

std::string recordingPath(int lesson, bool ega) {
  return std::string(KX_RUNTIME_DIR) + "/" + displayName(ega) + "tuto" + std::to_string(lesson) + ".rec";
}

bool recordingBuilt(int lesson, bool ega) {
  struct stat info {};
  // The mode is read only when stat succeeds, and a folder with the same name does not count as a
  // recording.
  return stat(recordingPath(lesson, ega).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<uint8_t> recordingBytes(int lesson, bool ega) { return kxtest::readFile(recordingPath(lesson, ega)); }

kxtest::RunOptions lessonOptions(int lesson, bool ega) {
  kxtest::RunOptions options;
  options.lesson = lesson;
  options.ega = ega;
  options.rawRecording = recordingBytes(lesson, ega);
  return options;
}

PlayedLesson playRecording(int lesson, bool ega, const std::vector<uint8_t>& bytes) {
  kxtest::RunOptions options = lessonOptions(lesson, ega);
  // lessonOptions has loaded the built recording; the caller's bytes replace it, so altered
  // recordings can be played with otherwise equal options.
  options.rawRecording = bytes;
  PlayedLesson p;
  p.run = kxtest::runKxtutor(kxtest::Recording(ega ? kxtest::kScale350 : kxtest::kScale480), options);
  p.doc = std::make_unique<Document>(gDoc);
  for (TextLabel& t : p.doc->texts) t.text = nullptr;
  return p;
}

const PlayedLesson& played(int lesson, bool ega) {
  static std::map<std::pair<int, bool>, PlayedLesson> cache;
  const std::pair<int, bool> key{lesson, ega};
  auto found = cache.find(key);
  // The run happens only on a miss. Later insertions into a std::map leave its elements in place,
  // so references handed out earlier stay valid.
  if (found == cache.end()) found = cache.emplace(key, playRecording(lesson, ega, recordingBytes(lesson, ega))).first;
  return found->second;
}

void expectSaneDocument(const Document& doc, const std::string& context) {
  // The counts are asserted first because the loops below index the arrays with them. A fatal
  // failure leaves only this function, and the calling test goes on.
  ASSERT_GE(doc.stateCount, 0) << context;
  ASSERT_LE(doc.stateCount, kMaxStates) << context;
  ASSERT_GE(doc.processCount, 0) << context;
  ASSERT_LE(doc.processCount, kMaxProcesses) << context;
  for (int s = 0; s < doc.stateCount; ++s)
    for (int v = 0; v < kStateVars; ++v)
      EXPECT_TRUE(std::isfinite(doc.states[s].var[v])) << context << ": state " << s << " variable " << v;
  for (int p = 0; p < doc.processCount; ++p) {
    const ProcessRecord& pr = doc.processes[p];
    for (int v = 0; v < kProcessVars; ++v)
      EXPECT_TRUE(std::isfinite(pr.var[v])) << context << ": process " << p << " variable " << v;
    EXPECT_TRUE(pr.inlet >= 0 && pr.inlet < doc.stateCount && pr.exit >= 0 && pr.exit < doc.stateCount &&
                pr.inlet != pr.exit)
        << context << ": process " << p << " joins " << pr.inlet << " and " << pr.exit;
  }
}

std::vector<std::string> echoedMessages(const LessonScript& script) {
  std::vector<std::string> lines;
  for (const LessonCommand& c : script.commands) {
    // front() and back() need at least one argument. For example, answer OK "Quit?" becomes
    // "question: Quit? -> OK".
    if (c.args.empty()) continue;
    if (c.verb == "message") lines.push_back("message: " + c.args.back());
    if (c.verb == "answer") lines.push_back("question: " + c.args.back() + " -> " + c.args.front());
  }
  return lines;
}

}  // namespace lessons
