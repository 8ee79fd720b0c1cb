// The private X server: Xvfb spawned on a display nobody uses, and stopped again.
#include "harness_xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "harness.h"

extern char** environ;

namespace kxtest {

namespace {

const char* const kXvfbPaths[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
constexpr int kFirstDisplay = 93, kDisplayLimit = 160;
constexpr int kSocketPolls = 750;              // of 20 ms: up to 15 s for the server's socket
constexpr auto kSocketPollInterval = std::chrono::milliseconds(20);

const char* xvfbBinary() {
  const char* binary = nullptr;
  for (const char* p : kXvfbPaths)
    if (access(p, X_OK) == 0) binary = p;
  return binary;
}

}  // namespace

PrivateXServer::PrivateXServer() {
  const char* binary = xvfbBinary();
  if (binary == nullptr) return;
  for (int display = kFirstDisplay; display < kDisplayLimit && pid_ <= 0; ++display) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
    const std::string lock = "/tmp/.X" + std::to_string(display) + "-lock";
    if (access(socket.c_str(), F_OK) == 0 || access(lock.c_str(), F_OK) == 0) continue;
    if (start(binary, display, socket, lock)) display_ = ":" + std::to_string(display);
  }
}

PrivateXServer::~PrivateXServer() { stop(); }

bool PrivateXServer::installed() const { return xvfbBinary() != nullptr; }

// Another test may race us for the same number: the server that owns the
// display is the one whose process id the lock file holds.
bool PrivateXServer::ownsDisplay(const std::string& lock) const {
  const std::vector<uint8_t> text = readFile(lock);
  return std::atol(std::string(text.begin(), text.end()).c_str()) == pid_;
}

bool PrivateXServer::start(const char* binary, int display, const std::string& socket, const std::string& lock) {
  const std::string name = ":" + std::to_string(display);
  const char* argv[] = {binary, name.c_str(), "-nolisten", "tcp", "-screen", "0", "1400x1100x24", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, binary, &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  pid_ = pid;
  // Wait for the server's socket; give up early if the server died.
  for (int i = 0; i < kSocketPolls; ++i) {
    if (access(socket.c_str(), F_OK) == 0) {
      if (ownsDisplay(lock)) return true;
      break;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      return false;
    }
    std::this_thread::sleep_for(kSocketPollInterval);
  }
  stop();
  return false;
}

void PrivateXServer::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = 0;
}

}  // namespace kxtest
