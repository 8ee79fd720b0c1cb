// kxlesson: compiles a lesson script into its two recordings, one for each
// display height, by driving the program itself with the script.
//
//   kxlesson [--check] [-o DIR] [--name NAME] [--document FILE] SCRIPT.kxl
//
// The program's run-time data (fonts, logo, help, example documents, species
// files) are found as the programs find them: beside this tool's real path
// (the build), else in the installation's data folder. docs/lessons.md
// describes the script language.
//
// While writing a lesson: KX_LESSON_TRACE=1 prints the event at which each
// command starts and the document at the end; KX_LESSON_SHOTS=DIR writes the
// screens of each display into DIR/vga and DIR/ega.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "lesson_script.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

constexpr int kScriptError = 2;   // bad arguments or a script the program refuses
constexpr int kSystemError = 1;   // a file that cannot be written, no temporary folder

constexpr const char* kUsage =
    "usage: kxlesson [--check] [-o DIR] [--name NAME] [--document FILE] SCRIPT.kxl\n"
    "Compiles a lesson script into DIR/vgaNAME.rec (640x480) and DIR/egaNAME.rec (640x350).\n"
    "  --check          play the script on both displays and write nothing\n"
    "  -o DIR           folder of the recordings (default: the current folder)\n"
    "  --name NAME      recording name after the vga/ega prefix (default: the script's name)\n"
    "  --document FILE  also write the document the lesson leaves (640x480 run)\n"
    "  --help           this text\n"
    "  --version        the program version\n"
    "A script error is reported as FILE:LINE: reason, with exit status 2.\n"
    "Play a recording with: kalvex --play DIR/vgaNAME.rec\n";

struct Options {
  bool check = false;
  std::string script, outDir = ".", name, document;
};

// Reads the command line; false (after a message) when it is wrong.
bool readOptions(int argc, char** argv, Options& o, bool& help, bool& version) {
  help = version = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kxlesson: %s needs a value\n", a.c_str());
        return false;
      }
      out = argv[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      help = true;
      return true;
    } else if (a == "--version") {
      version = true;
      return true;
    } else if (a == "--check") {
      o.check = true;
    } else if (a == "-o") {
      if (!value(o.outDir)) return false;
    } else if (a == "--name") {
      if (!value(o.name)) return false;
      if (o.name.empty() || o.name.find('/') != std::string::npos) {
        std::fprintf(stderr, "kxlesson: --name takes a plain name\n");
        return false;
      }
    } else if (a == "--document") {
      if (!value(o.document)) return false;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "kxlesson: unknown option %s\n", a.c_str());
      return false;
    } else if (o.script.empty()) {
      o.script = a;
    } else {
      std::fprintf(stderr, "kxlesson: one script at a time\n");
      return false;
    }
  }
  if (o.script.empty()) {
    std::fprintf(stderr, "kxlesson: no script given\n");
    return false;
  }
  if (o.name.empty()) o.name = fs::path(o.script).stem().string();
  return true;
}

// The program refuses to run from a folder with a long path, and this tool
// can be anywhere: the lessons are compiled in a short private folder of
// this run ($XDG_RUNTIME_DIR, $TMPDIR or /tmp) that holds copies of the
// run-time data. "" when there is none; `missing` names the program's
// folder when no data were found for it.
std::string shortProgramFolder(const char* argv0, std::string& missing) {
  char path[512], data[512];
  if (!executablePath(argv0, path, sizeof path)) return "";
  char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return "";
  slash[1] = '\0';
  if (!findDataFolder(path, data, sizeof data)) {
    missing = path;
    return "";
  }
  char folder[96];
  if (!makePrivateFolder(folder, sizeof folder)) return "";
  std::string pattern = folder;
  pattern.pop_back();  // its '/'
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(data, ec)) {
    const std::string ext = entry.path().extension().string();
    const std::string name = entry.path().filename().string();
    const bool programData = ext == ".fon" || name == "kxlogo.img" || name == "kxtutor.hlp";
    const bool userFile = (ext.size() == 4 && (ext.compare(0, 3, ".kx") == 0 || ext.compare(0, 3, ".sp") == 0));
    if (entry.is_regular_file(ec) && (programData || userFile))
      fs::copy_file(entry.path(), fs::path(pattern) / name, fs::copy_options::overwrite_existing, ec);
  }
  return pattern;
}

// While the program runs headless it echoes every message box on standard
// error; the tool's own lines are the ones a teacher reads, so the echo is
// dropped (unless KX_LESSON_TRACE asks for the whole story).
class QuietProgram {
 public:
  QuietProgram() {
    const char* trace = std::getenv("KX_LESSON_TRACE");
    if (trace && *trace) return;
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietProgram() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietProgram(const QuietProgram&) = delete;
  QuietProgram& operator=(const QuietProgram&) = delete;

 private:
  int saved_ = -1;
};

// The script runs in a working folder of its own: copies of the user's files
// it names (a file it opens or picks from a list), nothing else. A file the
// lesson saves lands there and goes with it, so the user's folder never
// changes and each display starts from the same files.
bool makeWorkFolder(const fs::path& work, const LessonScript& script, const fs::path& userFolder) {
  std::error_code ec;
  fs::remove_all(work, ec);
  if (!fs::create_directory(work, ec)) return false;
  for (const LessonCommand& command : script.commands) {
    for (std::string word : command.args) {
      if (!word.empty() && word[0] == '\x01') word.erase(0, 1);
      const fs::path name(word);
      if (word.empty() || name.is_absolute()) continue;
      bool climbs = false;
      for (const fs::path& part : name) climbs |= part == "..";
      std::error_code typeError;
      if (climbs || !fs::is_regular_file(userFolder / name, typeError)) continue;
      fs::create_directories((work / name).parent_path(), ec);
      fs::copy_file(userFolder / name, work / name, fs::copy_options::overwrite_existing, ec);
    }
  }
  return true;
}

// Runs `compile` with `work` as the working folder, then returns to where it was.
template <typename Compile>
bool compileIn(const fs::path& work, Compile compile) {
  const int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (here < 0 || chdir(work.c_str()) != 0) {
    if (here >= 0) close(here);
    return false;
  }
  const bool compiled = compile();
  const bool back = fchdir(here) == 0;
  close(here);
  return compiled && back;
}

// A signal noted during the compile: the temporary folders are removed by
// the caller's guard first, then the signal ends the tool as it would have.
[[noreturn]] void endOnSignal(int sig) {
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  std::_Exit(128 + sig);
}

void report(const std::string& script, const LessonError& e, const char* display) {
  if (e.line > 0)
    std::fprintf(stderr, "%s:%d: %s (%s)\n", script.c_str(), e.line, e.reason.c_str(), display);
  else
    std::fprintf(stderr, "%s: %s (%s)\n", script.c_str(), e.reason.c_str(), display);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool help = false, version = false;
  if (!readOptions(argc, argv, o, help, version)) {
    std::fputs(kUsage, stderr);
    return kScriptError;
  }
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (version) {
    std::fputs("kxlesson (Kalvex) " KX_RELEASE "\n", stdout);
    return 0;
  }
  std::ifstream in(o.script, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "kxlesson: cannot read %s\n", o.script.c_str());
    return kScriptError;
  }
  std::stringstream text;
  text << in.rdbuf();
  LessonScript script;
  LessonError error;
  if (!parseLessonScript(text.str(), script, error)) {
    if (error.line > 0)
      std::fprintf(stderr, "%s:%d: %s\n", o.script.c_str(), error.line, error.reason.c_str());
    else
      std::fprintf(stderr, "%s: %s\n", o.script.c_str(), error.reason.c_str());
    return kScriptError;
  }
  watchTerminationSignals();
  std::error_code folderError;
  const fs::path userFolder = fs::current_path(folderError);
  // every path of the command line is taken from the folder the tool was started in
  const std::string shownOutDir = o.outDir;
  o.outDir = fs::absolute(o.outDir, folderError).string();
  if (!o.document.empty()) o.document = fs::absolute(o.document, folderError).string();
  if (const char* shots = std::getenv("KX_LESSON_SHOTS"); shots && *shots)
    setenv("KX_LESSON_SHOTS", fs::absolute(shots, folderError).c_str(), 1);
  if (!o.check && !fs::is_directory(o.outDir, folderError)) {
    std::fprintf(stderr, "kxlesson: cannot write into %s: no such folder\n", shownOutDir.c_str());
    return kSystemError;
  }
  std::string missing;
  const std::string folder = shortProgramFolder(argv[0], missing);
  if (!missing.empty()) {
    std::fprintf(stderr, "kxlesson: no program data (fonts, help file) in %s or the installation's data folder\n",
                 missing.c_str());
    return kSystemError;
  }
  if (folder.empty()) {
    std::fprintf(stderr, "kxlesson: cannot make a temporary folder\n");
    return kSystemError;
  }
  const std::string program = folder + "/kxtutor";
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup{folder};
  // Both displays compile before anything is written: a script that fails on
  // one leaves the files of an earlier run as they were.
  const char* const displays[2] = {"640x480", "640x350"};
  const std::string documentOut = o.document.empty() ? "" : folder + "/left.kx1";
  LessonResult results[2];
  for (int ega = 0; ega <= 1; ++ega) {
    // the document is written at the end of the run, and kept only when the run compiled
    if (!ega && !documentOut.empty())
      setenv("KX_DOCUMENT_OUT", documentOut.c_str(), 1);
    else
      unsetenv("KX_DOCUMENT_OUT");
    if (const int sig = terminationSignal()) {  // noted before this run, which would forget it
      std::error_code ec;
      fs::remove_all(cleanup.dir, ec);
      endOnSignal(sig);
    }
    const fs::path work = fs::path(folder) / (ega ? "work-ega" : "work-vga");
    if (!makeWorkFolder(work, script, userFolder)) {
      std::fprintf(stderr, "kxlesson: cannot make a working folder in %s\n", folder.c_str());
      return kSystemError;
    }
    bool compiled;
    {
      QuietProgram quiet;
      compiled = compileIn(work, [&] { return compileLesson(script, ega == 1, program.c_str(), results[ega], error); });
    }
    unsetenv("KX_DOCUMENT_OUT");
    if (const int sig = terminationSignal()) {
      std::error_code ec;
      fs::remove_all(cleanup.dir, ec);
      endOnSignal(sig);
    }
    if (!compiled) {
      report(o.script, error, displays[ega]);
      return kScriptError;
    }
  }
  if (!documentOut.empty()) {
    FileHandle left(std::fopen(documentOut.c_str(), "rb"));
    if (!left || !replaceFileFrom(o.document.c_str(), left.get())) {
      std::fprintf(stderr, "kxlesson: cannot write %s: %s\n", o.document.c_str(),
                   left ? lastWriteFailure() : "the lesson left no document");
      return kSystemError;
    }
  }
  for (int ega = 0; ega <= 1; ++ega) {
    const LessonResult& result = results[ega];
    const std::string file = std::string(ega ? "ega" : "vga") + o.name + ".rec";
    const std::string path = o.outDir + "/" + file, shown = shownOutDir + "/" + file;
    if (!o.check && !writeRecording(path.c_str(), ega ? 0.7292f : 1.0f, result.events)) {
      std::fprintf(stderr, "kxlesson: cannot write %s: %s\n", shown.c_str(), lastWriteFailure());
      return kSystemError;
    }
    std::printf("%s: %zu events, %.0f s at the initial pace%s\n", o.check ? displays[ega] : shown.c_str(),
                result.events.size(), result.seconds,
                result.quit ? "" : " (ends without File > Quit: kalvex --play hands the diagram over)");
    std::fflush(stdout);
  }
  if (const int sig = terminationSignal()) {
    std::error_code ec;
    fs::remove_all(cleanup.dir, ec);
    endOnSignal(sig);
  }
  return 0;
}
