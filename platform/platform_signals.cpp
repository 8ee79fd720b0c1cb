// The signals that ask the program to end (SIGTERM, SIGHUP, SIGINT). The
// handler only notes the signal; the program looks at the note where it
// waits for its next event and ends in order from there (its files closed,
// its temporary files removed, the window closed). A second signal of the
// kind, while the first is still being acted on, ends the program at once.
#include <csignal>

#include "platform/platform.h"

namespace {

volatile std::sig_atomic_t gSignal = 0;
constexpr int kWatched[] = {SIGTERM, SIGHUP, SIGINT};

extern "C" void noteSignal(int sig) {
  if (gSignal != 0) {
    std::signal(sig, SIG_DFL);  // async-signal-safe, as raise is
    std::raise(sig);
    return;
  }
  gSignal = sig;
}

}  // namespace

void watchTerminationSignals() {
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait is cut short and the note seen at once
  for (int sig : kWatched) {
    struct sigaction previous {};
    // a signal the caller ignores (nohup) stays ignored
    if (sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
}

int terminationSignal() { return gSignal; }

void clearTerminationSignal() { gSignal = 0; }
