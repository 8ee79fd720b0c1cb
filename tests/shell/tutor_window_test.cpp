// The tutorial edition in a window on a private X server, as a viewer meets
// it: the window's title names the lesson; Esc (typed with xdotool) halts
// with "User halt.", which waits for its key before the title screen; the
// window's close button ends the program at once, with no box to answer and
// no title screen to sit through.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "harness/harness.h"
#include "harness/harness_xvfb.h"

namespace fs = std::filesystem;

namespace {

int run(const std::string& command) { return kxtest::shellStatus(command); }

// What the command printed, without the line end.
std::string output(const std::string& command) {
  std::string out = kxtest::shellOutput(command);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// kxtutor 1 in its own program folder, its window found by the lesson's title.
struct TutorWindow {
  kxtest::PrivateXServer server;
  kxtest::TempFolder folder;
  std::string why, x, id;
  pid_t child = -1;
  int status = -1;

  bool available() {
    if (!server.installed()) why = "Xvfb is not installed";
    else if (run("command -v xdotool >/dev/null") != 0) why = "xdotool is not installed";
    else if (!fs::exists(KX_RUNTIME_DIR "/vgatuto1.rec")) why = "lesson 1 is not built";
    else if (server.display().empty()) why = "Xvfb did not start";
    x = "DISPLAY=" + server.display() + " xdotool ";
    return why.empty();
  }
  bool start() {
    kxtest::copyRuntimeData(folder);
    std::error_code ec;
    fs::copy_file(KX_RUNTIME_DIR "/kxtutor", folder.file("kxtutor"), fs::copy_options::overwrite_existing, ec);
    fs::copy_file(KX_RUNTIME_DIR "/vgatuto1.rec", folder.file("vgatuto1.rec"), ec);
    const std::string program = folder.file("kxtutor");
    // sanitizer builds: the system D-Bus library keeps one buffer for the life
    // of the process once SDL's X11 video has opened it
    const std::string suppressions = folder.file("lsan.supp");
    kxtest::writeFile(suppressions, {'l', 'e', 'a', 'k', ':', 'l', 'i', 'b', 'd', 'b', 'u', 's', '\n'});
    child = fork();
    if (child < 0) return false;
    if (child == 0) {
      setenv("DISPLAY", server.display().c_str(), 1);
      setenv("KX_DISPLAY", "window", 1);
      unsetenv("CPU_COUNT");  // real pauses: the lesson is still playing when the viewer acts
      unsetenv("KX_ADAPTER");
      unsetenv("KX_SHOTS");
      setenv("KX_DOCUMENT_OUT", folder.file("left.kx1").c_str(), 1);
      setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
      execl(program.c_str(), program.c_str(), "1", static_cast<char*>(nullptr));
      _exit(127);
    }
    id = output(x + "search --sync --onlyvisible --name 'Kalvex - Lesson 1: States and a process' 2>/dev/null | head -1");
    if (id.empty()) return false;
    run(x + "windowfocus --sync " + id + " 2>/dev/null");
    return true;
  }
  bool running() { return child > 0 && waitpid(child, nullptr, WNOHANG) == 0; }
  // Waits up to `seconds` for the end; the seconds it took, or -1.
  double ended(double seconds) {
    const double took = kxtest::waitForChild(child, seconds, status);
    if (took >= 0.0) child = -1;
    return took;
  }
  ~TutorWindow() {
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  }
};

TEST(TutorWindow, EscHaltsWithItsBoxAndTheCloseButtonEndsAtOnce) {
  // Esc: the "User halt." box waits for its key, then the title screen
  TutorWindow esc;
  if (!esc.available()) GTEST_SKIP() << esc.why;
  ASSERT_TRUE(esc.start()) << "no window titled with the lesson";
  usleep(1000000);
  ASSERT_EQ(run(esc.x + "windowfocus --sync " + esc.id + " key Escape 2>/dev/null"), 0);
  usleep(1500000);
  EXPECT_TRUE(esc.running()) << "the halt box must wait for its key";
  ASSERT_EQ(run(esc.x + "windowfocus --sync " + esc.id + " key Return 2>/dev/null"), 0);
  const double afterBox = esc.ended(30.0);
  ASSERT_GE(afterBox, 0.0) << "kxtutor did not end after the halt box";
  EXPECT_EQ(esc.status, 0);

  // the close button: no box, no title screen, the orderly end
  TutorWindow closed;
  ASSERT_TRUE(closed.available());
  ASSERT_TRUE(closed.start()) << "no window titled with the lesson";
  usleep(500000);
  ASSERT_TRUE(kxtest::pressCloseButton(closed.server.display(), std::stoul(closed.id)));
  const double afterClose = closed.ended(30.0);
  ASSERT_GE(afterClose, 0.0) << "the close button did not end kxtutor";
  EXPECT_EQ(closed.status, 0);
  EXPECT_LT(afterClose, afterBox / 2) << "the close button sat through the title screen";
  EXPECT_TRUE(fs::exists(closed.folder.file("left.kx1"))) << "the orderly shutdown did not run";
}

}  // namespace
