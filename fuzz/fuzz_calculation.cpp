// Fuzzes the calculation on every document the reader accepts: the
// engine's Calculate (the check of the given values, the flow network, the
// driver and the check of every result) must end, and must never store a
// NaN or an infinity.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "fuzz_input.h"
#include "notify/notify.h"
#include "shell/shell.h"

namespace {

void requireFinite(float v, const char* what, int index) {
  if (std::isfinite(v)) return;
  std::fprintf(stderr, "non-finite %s of %d\n", what, index);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::freshProgram();
  if (readDocument(fuzz::writeInput(data, size, ".kx1")) != 1) return 0;
  clearFloatingPoint();
  try {
    calculateAll();
  } catch (const CalcAbort&) {
    clearFloatingPoint();
  }
  for (int s = 0; s < gDoc.stateCount; ++s) {
    for (float v : gDoc.states[s].var) requireFinite(v, "state value", s);
    for (const CompositionEntry& c : gDoc.states[s].composition) requireFinite(c.fraction, "fraction", s);
  }
  for (int p = 0; p < gDoc.processCount; ++p)
    for (float v : gDoc.processes[p].var) requireFinite(v, "process value", p);
  return 0;
}
