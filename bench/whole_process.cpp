// Whole-program runs, start-up and shutdown included: every lesson played
// headless by the kxtutor executable at CPU_COUNT=0 (no waits), and kxcalc
// on the maximal diagram; lesson 1 also with a screenshot of every picture. The executables and their data are copied once
// into a temporary folder; each iteration is one child process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "harness/maximal_document.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The program folder: run-time data, recordings, both executables and the
// maximal document.
const kxtest::TempFolder& programFolder() {
  static const kxtest::TempFolder folder;
  static bool ready = false;
  if (!ready) {
    ready = true;
    kxtest::copyRuntimeData(folder);
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(KX_RUNTIME_DIR, ec)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() == ".rec" || name == "kxtutor" || name == "kxcalc")
        fs::copy_file(entry.path(), folder.file(name), fs::copy_options::overwrite_existing, ec);
    }
    kxtest::writeMaximalDocument(folder.file("maximal.kx1"));
  }
  return folder;
}

// Runs the program with its output thrown away; its exit status, -1 when it
// could not start or did not end normally. peakKiB, when given, receives the
// child's peak resident set.
int run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
        long* peakKiB = nullptr) {
  std::vector<std::string> args = arguments;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = environment;
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  int started = 0;
  if (peakKiB) {
    // A spawned child shares this process's memory until it starts the
    // program, and the kernel would count this process's resident set as
    // the child's peak; a forked copy holds only this process's private pages.
    posix_spawn_file_actions_destroy(&actions);
    child = fork();
    if (child == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    started = child > 0 ? 0 : -1;
  } else {
    started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
  }
  if (started != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return -1;
  if (peakKiB) *peakKiB = usage.ru_maxrss;
  return WEXITSTATUS(status);
}

void BM_LessonHeadless(benchmark::State& state) {
  const kxtest::TempFolder& folder = programFolder();
  const std::vector<std::string> args = {folder.file("kxtutor"), std::to_string(state.range(0))};
  const std::vector<std::string> env = {"KX_DISPLAY=headless", "CPU_COUNT=0", "KX_SHOTS=", "KX_ADAPTER=vga"};
  for (auto _ : state) {
    if (run(args, env) != 0) {
      state.SkipWithError("kxtutor did not end with status 0");
      break;
    }
  }
}
BENCHMARK(BM_LessonHeadless)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Lesson 1 with every changed screen written as a PNG file (KX_SHOTS).
void BM_LessonOneWithScreenshots(benchmark::State& state) {
  const kxtest::TempFolder& folder = programFolder();
  const kxtest::TempFolder shots;
  const std::vector<std::string> args = {folder.file("kxtutor"), "1"};
  const std::vector<std::string> env = {"KX_DISPLAY=headless", "CPU_COUNT=0", "KX_SHOTS=" + shots.path(),
                                        "KX_ADAPTER=vga"};
  for (auto _ : state) {
    if (run(args, env) != 0) {
      state.SkipWithError("kxtutor did not end with status 0");
      break;
    }
  }
  long files = 0;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(shots.path(), ec)) files += entry.is_regular_file(ec);
  state.counters["pictures"] = static_cast<double>(files);
}
BENCHMARK(BM_LessonOneWithScreenshots)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_KxcalcMaximalDocument(benchmark::State& state) {
  const kxtest::TempFolder& folder = programFolder();
  const std::vector<std::string> args = {folder.file("kxcalc"), folder.file("maximal.kx1")};
  for (auto _ : state) {
    if (run(args, {}) != 0) {
      state.SkipWithError("kxcalc did not end with status 0");
      break;
    }
  }
}
BENCHMARK(BM_KxcalcMaximalDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

// kxcalc --json on the maximal diagram, start to exit; the peak resident set
// of one more run (forked, outside the timing: a fork is slower to start).
void BM_KxcalcJsonMaximalDocument(benchmark::State& state) {
  const kxtest::TempFolder& folder = programFolder();
  const std::vector<std::string> args = {folder.file("kxcalc"), "--json", folder.file("maximal.kx1")};
  for (auto _ : state) {
    if (run(args, {}) != 0) {
      state.SkipWithError("kxcalc did not end with status 0");
      break;
    }
  }
  long peak = 0;
  if (run(args, {}, &peak) != 0) state.SkipWithError("kxcalc did not end with status 0");
  state.counters["peakRssKiB"] = static_cast<double>(peak);
}
BENCHMARK(BM_KxcalcJsonMaximalDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

// kxtutor given no lesson it has (N = 9): the usage, and the end at once.
void BM_KxtutorWithoutAValidLesson(benchmark::State& state) {
  const kxtest::TempFolder& folder = programFolder();
  const std::vector<std::string> args = {folder.file("kxtutor"), "9"};
  const std::vector<std::string> env = {"KX_DISPLAY=headless", "CPU_COUNT=0"};
  for (auto _ : state) {
    if (run(args, env) < 0) {
      state.SkipWithError("kxtutor did not end normally");
      break;
    }
  }
}
BENCHMARK(BM_KxtutorWithoutAValidLesson)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of every whole-program figure: a process that starts, links the
// C library and ends (/bin/true).
void BM_ProcessThatDoesNothing(benchmark::State& state) {
  const std::vector<std::string> args = {"/bin/true"};
  for (auto _ : state) {
    if (run(args, {}) != 0) {
      state.SkipWithError("/bin/true did not end with status 0");
      break;
    }
  }
}
BENCHMARK(BM_ProcessThatDoesNothing)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of kxcalc's figures: a C++ program that loads the shared C++
// runtime (with the maths and unwinding libraries it needs) and ends.
void BM_CxxProcessThatDoesNothing(benchmark::State& state) {
  const std::vector<std::string> args = {KX_NOTHING_CXX};
  for (auto _ : state) {
    if (run(args, {}) != 0) {
      state.SkipWithError("the C++ program that does nothing did not end with status 0");
      break;
    }
  }
}
BENCHMARK(BM_CxxProcessThatDoesNothing)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
