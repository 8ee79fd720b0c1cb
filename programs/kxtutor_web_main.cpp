// Kalvex in the browser: one program for both editions. The page runs the
// live edition as /kx/kalvex (its arguments as kalvex takes them) and the
// tutorial edition as /kx/kxtutor N. Every message box's text also goes to
// the page's console ("message: ...", "question: ..."), where the page and its
// tests read what the program showed; after every event the main loop
// handled the page looks for files the program wrote (to keep them in the
// browser's storage and offer them for download).
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "shell/shell.h"
#include "ui/ui.h"

// A fault of the page's own must not end the program: it is said on the
// console and the program goes on.
EM_JS(void, kxAfterEvent, (), {
  try {
    if (Module["onEventHandled"]) Module["onEventHandled"]();
  } catch (e) {
    console.warn("page: " + e + (e && e.errno ? " (errno " + e.errno + ")" : "") + (e && e.stack ? " " + e.stack : ""));
  }
});

namespace {

// The live edition is the program named kalvex.
Edition editionOf(const char* argv0) {
  const char* name = argv0 ? std::strrchr(argv0, '/') : nullptr;
  name = name ? name + 1 : (argv0 ? argv0 : "");
  return std::strcmp(name, "kalvex") == 0 ? Edition::Live : Edition::Tutorial;
}

}  // namespace

int main(int argc, char** argv) {
  // The toolchain's processes start with the file creation mask 0777, which
  // would leave every file the program makes unreadable to itself; 022 as
  // a login gives.
  umask(022);
  gObservers.message = [](const char* text, int kind) {
    std::printf("%s: %s\n", kind == 0 ? "question" : "message", text);
    std::fflush(stdout);
  };
  gObservers.mainLoop = [](int) { kxAfterEvent(); };
  return runProgram(argc, argv, editionOf(argc > 0 ? argv[0] : nullptr));
}
