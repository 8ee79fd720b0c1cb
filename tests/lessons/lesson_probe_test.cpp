/*
 * Prints what each built recording of lessons 1 to 5 leaves on both displays, first the run's
 * status and messages, then the document's states and processes; it expects nothing, so the output
 * is for reading.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "lesson_support.h"
TEST(Probe, Dump) {
  for (int l = 1; l <= 5; ++l) for (int e = 0; e < 2; ++e) {
    // Passing over one absent recording here, instead of skipping the test, still prints the
    // others.
    if (!lessons::recordingBuilt(l, e)) continue;
    const auto& p = lessons::played(l, e);
    std::printf("lesson %d %s status %d events %ld last '%s' msgs %zu\n", l, lessons::displayName(e), p.run.status, p.run.events, p.run.lastMessage.c_str(), p.run.messages.size());
    for (auto& m : p.run.messages) std::printf("   msg '%s'\n", m.c_str());
    std::printf("   out '%s'\n", p.run.out.c_str());
    const Document& d = *p.doc;
    for (int i = 0; i < d.stateCount; ++i) {
      std::printf("  S%d kind %d:", i, d.states[i].kind);
      for (int v = 0; v < 10; ++v) std::printf(" %.6g%c", d.states[i].var[v], d.states[i].varStatus[v]);
      std::printf(" | M %.5g R %.6g |", d.states[i].moleWt, d.states[i].gasConst);
      // Specie index, fraction and status character: specie 3 at 0.21 prints as 3:0.21 with its
      // status right behind.
      for (int k = 0; k < d.states[i].specieCount; ++k) std::printf(" %d:%.6g%c", d.states[i].composition[k].specie, d.states[i].composition[k].fraction, d.states[i].composition[k].status);
      std::printf("\n");
    }
    for (int i = 0; i < d.processCount; ++i) {
      // Inlet and exit are state indices, so 0->1 runs from S0 to S1 above.
      std::printf("  P%d type %d %d->%d:", i, d.processes[i].type, d.processes[i].inlet, d.processes[i].exit);
      for (int v = 0; v < 8; ++v) std::printf(" %.6g%c", d.processes[i].var[v], d.processes[i].varStatus[v]);
      std::printf("\n");
    }
  }
}
