// Kalvex in the browser: one program for both editions. The page runs the
// live edition as /kx/kalvex (its arguments as kalvex takes them) and the
// tutorial edition as /kx/kxtutor N. Every message box's text also goes to
// the page's console ("message: ...", "question: ..."), where the page and its
// tests read what the program showed; after every event the main loop
// handled the page looks for files the program wrote (to keep them in the
// browser's storage and offer them for download).
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "shell/shell.h"
#include "ui/ui.h"

EM_JS(void, kxAfterEvent, (), {
  if (Module["onEventHandled"]) Module["onEventHandled"]();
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
  gMessageObserver = [](const char* text, int kind) {
    std::printf("%s: %s\n", kind == 0 ? "question" : "message", text);
    std::fflush(stdout);
  };
  gMainLoopObserver = [](int) { kxAfterEvent(); };
  return runProgram(argc, argv, editionOf(argc > 0 ? argv[0] : nullptr));
}
