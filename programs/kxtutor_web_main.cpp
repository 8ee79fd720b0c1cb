// kxtutor in the browser: the same program. Every message box's text also
// goes to the page's console ("message: ...", "question: ..."), where the
// page and its tests read what the lesson showed.
#include <cstdio>

#include "shell/shell.h"
#include "ui/ui.h"

int main(int argc, char** argv) {
  gObservers.message = [](const char* text, int kind) {
    std::printf("%s: %s\n", kind == 0 ? "question" : "message", text);
    std::fflush(stdout);
  };
  return runProgram(argc, argv);
}
