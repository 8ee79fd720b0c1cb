// Running another program (the print queue). Not in the browser build, which
// runs no other programs.
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"

// ===========================================================================
// Other programs (the print queue)
// ===========================================================================
extern char** environ;

int spawnAndWait(const char* const argv[], int timeoutMs) {
  if (!argv || !argv[0]) return -1;
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int started = posix_spawnp(&child, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  if (timeoutMs < 0) {
    for (int tries = 0; tries < 100; ++tries) {  // a signal may interrupt the wait
      if (waitpid(child, &status, 0) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return -1;
  }
  // looked at every few milliseconds until the time is up, then killed (and reaped)
  constexpr int kStepMs = 10;
  for (long waited = 0; waited <= timeoutMs; waited += kStepMs) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0 && errno != EINTR) return -1;
    pollWindow();
    usleep(kStepMs * 1000);
  }
  kill(child, SIGKILL);
  for (int tries = 0; tries < 100 && waitpid(child, &status, 0) != child; ++tries) {
  }
  return kSpawnTimedOut;
}
