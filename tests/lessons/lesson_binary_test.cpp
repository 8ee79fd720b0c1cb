// The lessons played by the real kxtutor executable: headless for every
// lesson and display, and one lesson in an SDL window on a private X server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lesson_support.h"
#include "platform/platform.h"
#include "platform/platform_test_support.h"

extern char** environ;

namespace {

using lessons::kBadPlayback;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

class LessonBinary : public lessons::LessonAndDisplay {};

// Headless, the executable writes every message-box text on standard error,
// so those lines are the lesson's messages; the document it leaves (asked
// for with KX_DOCUMENT_OUT) is the one the in-process run left.
TEST_P(LessonBinary, PlaysHeadlessToQuitAndLeavesTheInProcessDocument) {
  SKIP_UNLESS_RECORDING_BUILT(lesson(), ega());
  const LessonScript script = lessons::loadScript(lesson());
  kxtest::TempFolder outputs;
  const std::string left = outputs.file("left.kx1");
  kxtest::ScopedEnv documentOut("KX_DOCUMENT_OUT", left.c_str());
  const kxtest::ProcessResult r =
      kxtest::runKxtutorBinary({std::to_string(lesson())}, nullptr, lessons::lessonOptions(lesson(), ega()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.find(kBadPlayback), std::string::npos) << r.err;
  EXPECT_EQ(linesOf(r.err), script.expectedMessages);
  EXPECT_EQ(r.out, "") << "no diagnostic lines";

  const Document& inProcess = *lessons::played(lesson(), ega()).doc;
  ASSERT_EQ(readDocument(left.c_str()), 1);
  ASSERT_EQ(gDoc.stateCount, inProcess.stateCount);
  ASSERT_EQ(gDoc.processCount, inProcess.processCount);
  for (int s = 0; s < gDoc.stateCount; ++s) {
    const StateRecord &a = gDoc.states[s], &b = inProcess.states[s];
    for (int v = 0; v < kStateVars; ++v) {
      EXPECT_EQ(a.var[v], b.var[v]) << "state " << s << " variable " << v;
      EXPECT_EQ(a.varStatus[v], b.varStatus[v]) << "state " << s << " variable " << v;
    }
    ASSERT_EQ(a.specieCount, b.specieCount) << "state " << s;
    for (int k = 0; k < a.specieCount; ++k) {
      EXPECT_EQ(a.composition[k].specie, b.composition[k].specie) << "state " << s << " entry " << k;
      EXPECT_EQ(a.composition[k].fraction, b.composition[k].fraction) << "state " << s << " entry " << k;
    }
  }
  for (int p = 0; p < gDoc.processCount; ++p) {
    const ProcessRecord &a = gDoc.processes[p], &b = inProcess.processes[p];
    EXPECT_TRUE(a.type == b.type && a.inlet == b.inlet && a.exit == b.exit) << "process " << p;
    for (int v = 0; v < kProcessVars; ++v) {
      EXPECT_EQ(a.var[v], b.var[v]) << "process " << p << " variable " << v;
      EXPECT_EQ(a.varStatus[v], b.varStatus[v]) << "process " << p << " variable " << v;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllLessons, LessonBinary, lessons::everyLessonAndDisplay(), lessons::lessonAndDisplayName);

// ---------------------------------------------------------------------------
// In a window
// ---------------------------------------------------------------------------
const char* const kXvfbPaths[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
constexpr int kServerStartMs = 15000;
constexpr int kLessonTimeoutSeconds = 120;

const char* xvfbBinary() {
  for (const char* p : kXvfbPaths)
    if (access(p, X_OK) == 0) return p;
  return nullptr;
}

// An X server of our own; it picks a free display itself and tells its
// number through a pipe once it accepts connections.
class PrivateDisplay {
 public:
  explicit PrivateDisplay(const char* binary) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const char* argv[] = {binary, "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1400x1100x24", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    pid_t pid = 0;
    if (posix_spawn(&pid, binary, &actions, nullptr, const_cast<char* const*>(argv), environ) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    pollfd reader{fds[0], POLLIN, 0};
    for (int i = 0; pid_ > 0 && i < 64 && poll(&reader, 1, kServerStartMs) == 1; ++i) {
      char c = 0;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) name_ = ":" + number;
  }
  ~PrivateDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  const std::string& name() const { return name_; }   // ":N"; empty when the server did not start

 private:
  pid_t pid_ = 0;
  std::string name_;
};

// The environment of this process with some names replaced.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto& c : changes) replaced = replaced || entry.compare(0, c.first.size() + 1, c.first + "=") == 0;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& c : changes)
    if (!c.second.empty()) env.push_back(c.first + "=" + c.second);
  return env;
}

int runAndWait(const std::string& program, const std::vector<std::string>& args, std::vector<std::string> env,
               const std::string& outPath, const std::string& errPath) {
  std::vector<std::string> argStrings = {program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  for (int waited = 0; waited < kLessonTimeoutSeconds * 100; ++waited) {
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

// Lesson 1 in a window ends by itself (File > Quit in the recording); what the
// window shows at the end, read back from it (KX_WINDOW_SHOT), is the program's
// screen scaled 2x with the menu bar along its top.
TEST(LessonWindow, LessonOnePlaysInAWindowThatShowsTheMenuBar) {
  const char* xvfb = xvfbBinary();
  if (xvfb == nullptr) GTEST_SKIP() << "Xvfb is not installed";
  SKIP_UNLESS_RECORDING_BUILT(1, false);
  PrivateDisplay display(xvfb);
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

  kxtest::TempFolder folder, outputs;
  lessons::copyRuntimeData(folder);
  const std::string program = folder.file("kxtutor");
  std::error_code ec;
  std::filesystem::copy_file(std::string(KX_RUNTIME_DIR) + "/kxtutor", program, ec);
  ASSERT_FALSE(ec) << ec.message();
  ASSERT_TRUE(kxtest::writeFile(folder.file("vgatuto1.rec"), lessons::recordingBytes(1, false)));
  // sanitizer builds: the system D-Bus library keeps one buffer for the life
  // of the process once SDL's X11 video has opened it
  const std::string suppressions = outputs.file("lsan.supp");
  ASSERT_TRUE(kxtest::writeFile(suppressions, {'l', 'e', 'a', 'k', ':', 'l', 'i', 'b', 'd', 'b', 'u', 's', '\n'}));
  const std::string shot = outputs.file("window.png");
  const std::vector<std::string> env = environmentWith({{"DISPLAY", display.name()},
                                                        {"KX_DISPLAY", "window"},
                                                        {"KX_WINDOW_SHOT", shot},
                                                        {"KX_SHOTS", ""},
                                                        {"CPU_COUNT", "0"},
                                                        {"KX_ADAPTER", ""},
                                                        {"KX_DOCUMENT_OUT", ""},
                                                        {"LSAN_OPTIONS", "suppressions=" + suppressions}});
  const int status = runAndWait(program, {"1"}, env, outputs.file("out.txt"), outputs.file("err.txt"));
  const std::vector<uint8_t> errBytes = kxtest::readFile(outputs.file("err.txt"));
  const std::string err(errBytes.begin(), errBytes.end());
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(err.find("runs headless"), std::string::npos) << "the window did not open: " << err;
  EXPECT_EQ(err.find(kBadPlayback), std::string::npos) << err;

  const RgbImage window = readPng(shot);
  ASSERT_EQ(window.width, 1280) << "no window picture";
  ASSERT_EQ(window.height, 960);
  // The six menu titles fill x 0..359 of the menu bar (white boxes with light
  // red titles); right of them the bar shows the grey background.
  const int row = 2 * 4;  // inside the title boxes, above the text's middle
  int white = 0, red = 0;
  for (int x = 0; x < 2 * 360; ++x) {
    white += window.at(x, row) == grPaletteRgb(15);
    red += window.at(x, 2 * 8) == grPaletteRgb(12);
  }
  EXPECT_GT(white, 2 * 250) << "no menu titles in the window";
  EXPECT_GT(red, 20) << "no title text in the window";
  for (int x = 2 * 370; x < 2 * 620; x += 7) EXPECT_EQ(window.at(x, row), grPaletteRgb(7)) << x;
}

}  // namespace
