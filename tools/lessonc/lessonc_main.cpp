// lessonc: compiles a lesson script into the two recordings of a lesson,
// "vgatutoN.rec" (640x480) and "egatutoN.rec" (640x350).
//
//   lessonc SCRIPT N OUTDIR
//
// The program itself is driven with the script, so this tool must live beside
// the run-time data (fonts) in the folder of the executables.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "lesson_script.h"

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
  for (int ega = 0; ega <= 1; ++ega) {
    LessonResult result;
    if (!compileLesson(script, ega == 1, argv[0], result, error)) {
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
