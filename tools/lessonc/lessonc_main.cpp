// lessonc: compiles a lesson script into the two recordings of a lesson,
// "vgatutoN.rec" (640x480) and "egatutoN.rec" (640x350).
//
//   lessonc SCRIPT N OUTDIR
//
// The program itself is driven with the script, so this tool must live beside
// the run-time data (fonts) in the folder of the executables.
//
// While writing a lesson: KX_LESSON_TRACE=1 prints the event at which each
// command starts and the document at the end; KX_LESSON_SHOTS=DIR writes the
// screens of each display into DIR/vga and DIR/ega.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "lesson_script.h"

namespace fs = std::filesystem;

// The program refuses to run from a folder with a long path, and a build folder
// can be anywhere: the lessons are compiled in a short temporary folder that
// holds copies of the run-time data beside this tool.
std::string shortProgramFolder(const char* argv0) {
  char pattern[] = "/tmp/kxlessonXXXXXX";
  if (!mkdtemp(pattern)) return "";
  std::error_code ec;
  const fs::path here = fs::weakly_canonical(fs::absolute(argv0, ec), ec).parent_path();
  for (const fs::directory_entry& entry : fs::directory_iterator(here, ec)) {
    const std::string ext = entry.path().extension().string();
    const std::string name = entry.path().filename().string();
    if (ext == ".fon" || name == "kxlogo.img" || name == "kxtutor.hlp")
      fs::copy_file(entry.path(), fs::path(pattern) / name, fs::copy_options::overwrite_existing, ec);
  }
  return pattern;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: lessonc SCRIPT N OUTDIR\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "lessonc: cannot read %s\n", argv[1]);
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  LessonScript script;
  std::string error;
  if (!parseLessonScript(text.str(), script, error)) {
    std::fprintf(stderr, "%s:%s\n", argv[1], error.c_str());
    return 1;
  }
  const std::string folder = shortProgramFolder(argv[0]);
  if (folder.empty()) {
    std::fprintf(stderr, "lessonc: cannot make a temporary folder\n");
    return 1;
  }
  const std::string program = folder + "/kxtutor";
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup{folder};
  for (int ega = 0; ega <= 1; ++ega) {
    LessonResult result;
    if (!compileLesson(script, ega == 1, program.c_str(), result, error)) {
      std::fprintf(stderr, "%s (%s): %s\n", argv[1], ega ? "640x350" : "640x480", error.c_str());
      return 1;
    }
    std::string path = std::string(argv[3]) + "/" + (ega ? "ega" : "vga") + "tuto" + argv[2] + ".rec";
    if (!writeRecording(path.c_str(), ega ? 0.7292f : 1.0f, result.events)) {
      std::fprintf(stderr, "lessonc: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s: %zu events, %.0f s at the initial pace\n", path.c_str(), result.events.size(),
                result.seconds);
  }
  return 0;
}
