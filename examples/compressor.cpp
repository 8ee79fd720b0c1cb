// A program that embeds the Kalvex engine: it builds a compressor from code,
// calculates it and prints its work, then the State/Process report.
//
//   air at 100 kPa and 300 K  --Compressor, efficiency 0.85-->  1 MPa
//
// Build: link the kx_engine library (no window, sound or platform needed).
#include <cstdio>

#include "engine/engine.h"

int main() {
  resetEngine();  // a fresh document with the built-in species, SI units

  // Messages the user would see in message boxes are collected here.
  MessageCollector messages;
  Notifier notifier;
  collectMessages(messages, notifier);

  const int inlet = addSource(kInfiniteSource, 100, 200);    // pure air (specie 0)
  const int compressor = addProcess(kCompressor, inlet, -1, 160, 200);
  const int exit = gDoc.processes[compressor].exit;
  setStateValue(inlet, kP, 100000.0f);  // Pa
  setStateValue(inlet, kT, 300.0f);     // K
  setStateValue(inlet, kVe, 0.0f);      // m/s
  setStateValue(exit, kP, 1000000.0f);
  setStateValue(exit, kVe, 0.0f);
  setProcessValue(compressor, kEff, 0.85f);
  setProcessValue(compressor, kMO, 1.0f);  // kg-mole/s

  const int result = calculateDocument();
  for (int i = 0; i < messages.count; ++i) std::printf("message: %s\n", messages.texts[i]);
  if (result != 1) {
    std::printf("the calculation stopped\n");
    return 1;
  }
  const ProcessRecord& p = gDoc.processes[compressor];
  std::printf("exit temperature %.1f K (%c)\n", static_cast<double>(gDoc.states[exit].var[kT]),
              static_cast<char>(gDoc.states[exit].varStatus[kT]));
  std::printf("work %.1f kJ/kg, power %.1f kW for %.2f kg/s\n", static_cast<double>(p.var[kW]) / 1000.0,
              static_cast<double>(p.var[kW] * p.var[kMA]) / 1000.0, static_cast<double>(p.var[kMA]));
  std::printf("\n");
  return writeReport(stdout, ReportKind::StateProcess, ReportFormat{}) == 1 ? 0 : 1;
}
