// Fuzzes the recording reader: openPlayback on the input, then every event
// readEvent delivers until the end. A refused recording ends the program,
// which arrives here as ProgramExit.
#include "fuzz_input.h"
#include "shell/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::freshProgram();
  resetPlayback();
  const char* path = fuzz::writeInput(data, size, ".rec");
  try {
    openPlayback(path);
    int16_t x = 0, y = 0, buttons = 0, key = 0;
    // every event is 10 bytes, so the file bounds the loop
    for (size_t events = 0; events <= size / 10 + 1; ++events)
      if (readEvent(x, y, buttons, key) == -2) break;
  } catch (const ProgramExit&) {
  }
  resetPlayback();
  return 0;
}
