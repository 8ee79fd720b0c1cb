// The private X server: Xvfb picks a free display itself and tells its number
// through a pipe once it accepts connections; it is stopped again at the end.
#include "harness_xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace kxtest {

namespace {

const char* const kXvfbPaths[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
constexpr int kServerStartMs = 15000;   // for each byte of the display number
constexpr int kNumberLimit = 64;        // characters of the display number read at most

const char* xvfbBinary() {
  for (const char* p : kXvfbPaths)
    if (access(p, X_OK) == 0) return p;
  return nullptr;
}

}  // namespace

PrivateXServer::PrivateXServer() {
  const char* binary = xvfbBinary();
  int fds[2];
  // Without a binary the pipe is not even opened. This early return leaves pid_ at 0 and display_
  // empty, which the destructor and display() read as "nothing was started".
  if (binary == nullptr || pipe(fds) != 0) return;
  const char* argv[] = {binary, "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1400x1100x24", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The actions run in the child in the order they were added. Descriptor 3 is the one named after
  // -displayfd in argv, so the pipe's write end has to arrive under that number whatever pipe()
  // returned.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  pid_t pid = 0;
  if (posix_spawn(&pid, binary, &actions, nullptr, const_cast<char* const*>(argv), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its own write end: if the server dies early, read() then sees end of
  // file at once, where an open copy here would keep poll() waiting for the full timeout.
  close(fds[1]);
  std::string number;
  pollfd reader{fds[0], POLLIN, 0};
  // A closed pipe also makes poll() return 1; read() then gives 0 and the loop breaks. The bytes
  // "99\n" collect as "99", which becomes the display ":99" below.
  for (int i = 0; pid_ > 0 && i < kNumberLimit && poll(&reader, 1, kServerStartMs) == 1; ++i) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) display_ = ":" + number;
}

PrivateXServer::~PrivateXServer() {
  // A pid of 0 must not reach kill(), which would signal the whole process group of the test.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Reaps the server, so no zombie stays behind and it has really ended before the destructor
  // returns.
  waitpid(pid_, &status, 0);
}

bool PrivateXServer::installed() const { return xvfbBinary() != nullptr; }

int shellStatus(const std::string& command) {
  const int raw = std::system(command.c_str());
  // When system() itself fails it returns -1, which WIFEXITED does not take for a normal exit, so
  // that case gives -1 too.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string shellOutput(const std::string& command) {
  std::string text;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
    pclose(p);
  }
  return text;
}

// Polls about every 10 ms. The child is checked before the limit, so even 0 seconds gives it one
// look. On a timeout status is left untouched and the child is not reaped, so the caller can wait
// again or must end it.
double waitForChild(pid_t child, double seconds, int& status) {
  using Clock = std::chrono::steady_clock;
  const auto from = Clock::now();
  for (;;) {
    const double waited = std::chrono::duration<double>(Clock::now() - from).count();
    int raw = 0;
    if (waitpid(child, &raw, WNOHANG) == child) {
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      return waited;
    }
    if (waited >= seconds) return -1.0;
    usleep(10000);
  }
}

bool pressCloseButton(const std::string& display, unsigned long id) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = id;
  e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // A nonzero result only says that the request could be encoded. It does not tell whether the
  // window exists or reacts.
  const bool sent = XSendEvent(x, id, False, NoEventMask, &e) != 0;
  XFlush(x);
  XCloseDisplay(x);
  return sent;
}

}  // namespace kxtest
