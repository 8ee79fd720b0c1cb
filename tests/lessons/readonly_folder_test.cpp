// The real kxtutor in a program folder its user cannot write, as an installed
// copy is: Cut writes the undo snapshot and Write ASCII > DXF its report to
// temporary files, which must go to a private folder of the run and be gone
// at the end, while nothing new appears beside the program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "document/document.h"
#include "harness/harness.h"
#include "lesson_script.h"
#include "lesson_support.h"

namespace {

namespace fs = std::filesystem;

// The state is placed, cut (snapshot written), and brought back by Undo
// (snapshot read); then the DXF export writes its report and converts it.
constexpr const char* kScript = R"(title "Temporary files"
pause 5
tool "Infinite Source"
click 60 70
menu "Edit" "Cut"
click 79 70
click 400 2
menu "Edit" "Undo"
menu "File" "Write ASCII"
option "DXF"
button "OK"
key Enter
menu "File" "Quit"
answer OK "! File Not Saved.  Quit?"
)";

constexpr int kLesson = 5;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The file dialog offers the suggested name only when the working folder
// lists a file.
constexpr const char* kListedFile = "notes.txt";

// Compiled in-process in a folder of its own: the run writes its DXF file
// into its working folder.
kxtest::Recording compiled(std::vector<std::string>& messages) {
  LessonScript script;
  LessonError error;
  EXPECT_TRUE(parseLessonScript(kScript, script, error)) << error.line << ": " << error.reason;
  kxtest::ScopedEnv adapter("KX_ADAPTER", nullptr), display("KX_DISPLAY", nullptr), cpu("CPU_COUNT", nullptr);
  kxtest::ScopedEnv shots("KX_SHOTS", nullptr), lessonShots("KX_LESSON_SHOTS", nullptr);
  kxtest::TempFolder folder, work;
  kxtest::copyRuntimeData(folder);
  kxtest::writeFile(work.file(kListedFile), {'a'});
  const std::string program = folder.file("kxtutor");
  EXPECT_TRUE(kxtest::writeFile(program, {}));
  const fs::path here = fs::current_path();
  fs::current_path(work.path());
  LessonResult result;
  const bool ok = compileLesson(script, false, program.c_str(), result, error);
  fs::current_path(here);
  EXPECT_TRUE(ok) << error.line << ": " << error.reason;
  EXPECT_EQ(result.messages, script.expectedMessages);
  messages = lessons::echoedMessages(script);
  kxtest::Recording recording;
  for (const LessonEvent& e : result.events) recording.raw(e.kind, e.data, e.x, e.y, e.pause);
  return recording;
}

TEST(ReadOnlyProgramFolder, TemporaryFilesGoToAPrivateFolderAndAreGoneAtTheEnd) {
  std::vector<std::string> messages;
  const kxtest::Recording recording = compiled(messages);
  ASSERT_GT(recording.size(), 50);

  kxtest::TempFolder work, tmp;
  kxtest::childMayWrite(work);
  kxtest::childMayWrite(tmp);
  kxtest::writeFile(work.file(kListedFile), {'a'});
  kxtest::RunOptions options;
  options.lesson = kLesson;
  options.readOnlyFolder = true;
  options.workingFolder = work.path();
  options.environment = {{"TMPDIR", tmp.path()}, {"XDG_RUNTIME_DIR", ""}, {"KX_DOCUMENT_OUT", work.file("left.kx1")}};
  const kxtest::ProcessResult r = kxtest::runKxtutorBinary({std::to_string(kLesson)}, &recording, options);

  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(linesOf(r.err), messages) << "no message the writable run did not show";
  EXPECT_EQ(r.out, "") << "no diagnostic lines";

  // Undo could read the snapshot back: the state is there again.
  ASSERT_EQ(readDocument(work.file("left.kx1").c_str()), 1);
  EXPECT_EQ(gDoc.stateCount, 1);
  // The DXF export found its report (the suggested name of an unnamed
  // document is "untitled.DXF").
  const std::vector<uint8_t> dxf = kxtest::readFile(work.file("untitled.DXF"));
  EXPECT_NE(std::string(dxf.begin(), dxf.end()).find("\nTEXT\n"), std::string::npos);

  kxtest::TempFolder reference;
  kxtest::copyRuntimeData(reference);
  std::set<std::string> expected = {"kxtutor", "vgatuto" + std::to_string(kLesson) + ".rec"};
  for (const fs::directory_entry& entry : fs::directory_iterator(reference.path())) {
    expected.insert(entry.path().filename().string());
  }
  EXPECT_EQ(std::set<std::string>(r.folderFiles.begin(), r.folderFiles.end()), expected)
      << "nothing written beside the program";
  EXPECT_TRUE(fs::is_empty(tmp.path())) << "the private folder and its files are gone";
}

}  // namespace
