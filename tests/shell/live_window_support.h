// The real kalvex in a window of a private X server, driven by xdotool as a
// person drives it: the program copied with its data into a folder of its
// own, started in a working folder, its window found and focused, its title
// read, its end awaited (and a program that does not end killed).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "harness/harness_xvfb.h"

namespace live_test {

struct KalvexWindow {
  kxtest::PrivateXServer server;
  kxtest::TempFolder programFolder, work;
  std::string why, x, id;  // x: "DISPLAY=... xdotool "
  pid_t child = -1;
  int scale = 1, status = -1;

  static int run(const std::string& command) { return kxtest::shellStatus(command); }
  static std::string output(const std::string& command) { return kxtest::shellOutput(command); }

  bool available() {
    if (!server.installed()) why = "Xvfb is not installed";
    else if (run("command -v xdotool >/dev/null") != 0) why = "xdotool is not installed";
    else if (server.display().empty()) why = "Xvfb did not start";
    x = "DISPLAY=" + server.display() + " xdotool ";
    return why.empty();
  }
  // kalvex ARGUMENTS with lesson 1's recording beside it; `shots` (when not
  // empty) collects a picture of every screen. True once its window waits.
  bool start(const std::vector<std::string>& arguments, const std::string& shots = "") {
    kxtest::copyRuntimeData(programFolder);
    const std::string program = programFolder.file("kalvex");
    std::error_code ec;
    std::filesystem::copy_file(KX_RUNTIME_DIR "/kalvex", program, std::filesystem::copy_options::overwrite_existing, ec);
    std::filesystem::copy_file(std::filesystem::path(KX_RUNTIME_DIR) / "vgatuto1.rec", programFolder.file("vgatuto1.rec"), ec);
    const std::string suppressions = work.file("lsan.supp");
    kxtest::writeFile(suppressions, {'l', 'e', 'a', 'k', ':', 'l', 'i', 'b', 'd', 'b', 'u', 's', '\n'});
    std::vector<std::string> args = {program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    child = fork();
    if (child < 0) return false;
    if (child == 0) {
      if (chdir(work.path().c_str()) != 0) _exit(126);
      setenv("DISPLAY", server.display().c_str(), 1);
      setenv("KX_DISPLAY", "window", 1);
      setenv("CPU_COUNT", "0", 1);
      setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
      setenv("KX_DOCUMENT_OUT", work.file("out.kx1").c_str(), 1);
      unsetenv("KX_ADAPTER");
      if (shots.empty()) unsetenv("KX_SHOTS");
      else setenv("KX_SHOTS", shots.c_str(), 1);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    id = output(x + "search --sync --name 'Kalvex' 2>/dev/null | head -1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    if (id.empty()) return false;
    const std::string geometry = output(x + "getwindowgeometry --shell " + id);
    const size_t at = geometry.find("WIDTH=");
    scale = at == std::string::npos ? 1 : std::max(1, std::atoi(geometry.substr(at + 6).c_str()) / 640);
    run(x + "windowfocus --sync " + id + " 2>/dev/null");
    titleWithout("", 10);  // the program has set its own title: the window is up and waits for the user
    return true;
  }
  std::string title() {
    std::string t = output(x + "getwindowname " + id + " 2>/dev/null");
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
  }
  // the title once the program has set its own (not the window's first
  // "Kalvex") and it no longer holds `passing`, within `seconds`
  std::string titleWithout(const std::string& passing, int seconds) {
    std::string t;
    for (int waited = 0; waited < seconds * 10; ++waited) {
      t = title();
      if (!t.empty() && t != "Kalvex" && (passing.empty() || t.find(passing) == std::string::npos)) break;
      usleep(100000);
    }
    return t;
  }
  // xdotool's words that move the pointer to picture pixel (px, py)
  std::string at(int px, int py) const {
    return "mousemove --window " + id + " " + std::to_string(px * scale + scale / 2) + " " +
           std::to_string(py * scale + scale / 2) + " ";
  }
  bool ended() {
    const bool done = kxtest::waitForChild(child, 30.0, status) >= 0.0;
    if (!done) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      status = -1;
    }
    child = -1;
    return done;
  }
  ~KalvexWindow() {
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  }
};

}  // namespace live_test
