// The connection rules of the rules room on hand-made diagrams: only Mixers
// share an exit, no process ends in a source, and a process without an exit
// is reported and passed over.
#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/engine.h"
#include "thermo/thermo_fixture.h"

namespace {

// Each test writes processes and states straight into gDoc, then asks exitsAreMixers and
// noSourceAsExit for their verdicts, 1 for a rule kept and 0 for one broken. Since gDoc outlives a
// test, the engine is reset before and after each one.
class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override { resetEngine(); }
  void TearDown() override { resetEngine(); }
};

TEST_F(RulesTest, SharedExitsAndSourcesAsSinks) {
  struct Link {
    int16_t type, inlet, exit;
  };
  struct Case {
    const char* what;
    std::initializer_list<Link> links;
    int16_t exitKind;  // kind of state 2
    int mixers, noSource;
  };
  // The third row gives 0 for mixers although state 2 has kind kMixer: the Turbine that also ends
  // there breaks the rule.
  const Case cases[] = {
      {"chain", {{kCompressor, 0, 1}, {kTurbine, 1, 2}}, kFreeState, 1, 1},
      {"two mixers into one", {{kMixer, 0, 2}, {kMixer, 1, 2}}, kMixer, 1, 1},
      {"mixer and turbine into one", {{kMixer, 0, 2}, {kTurbine, 1, 2}}, kMixer, 0, 1},
      {"process into a source", {{kCompressor, 0, 2}}, kInfiniteSource, 1, 0},
      {"process into a finite source", {{kCompressor, 0, 2}}, kFiniteSource, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearDocument();
    int n = 0;
    for (const Link& l : c.links) {
      gDoc.processes[n].type = l.type;
      gDoc.processes[n].inlet = l.inlet;
      gDoc.processes[n].exit = l.exit;
      ++n;
    }
    gDoc.processCount = static_cast<int16_t>(n);
    gDoc.stateCount = 3;
    // States 0 and 1 are the same in every row, so only the links and the kind of state 2 decide
    // the result.
    gDoc.states[0].kind = kInfiniteSource;
    gDoc.states[1].kind = kCompressor;
    gDoc.states[2].kind = c.exitKind;
    EXPECT_EQ(exitsAreMixers(), c.mixers);
    EXPECT_EQ(noSourceAsExit(), c.noSource);
  }
}

TEST_F(RulesTest, AnUnconnectedExitIsReportedAndSkipped) {
  clearDocument();
  gDoc.processes[0] = ProcessRecord{};
  gDoc.processes[0].type = kTurbine;
  gDoc.processes[0].inlet = 0;
  gDoc.processes[0].exit = -1;
  gDoc.processCount = 1;
  thermo_fixture::DiagnosticCapture capture;
  EXPECT_EQ(exitsAreMixers(), 1);
  EXPECT_EQ(noSourceAsExit(), 1);
  // Two checks met the same exit of -1, yet exactly one line is expected.
  EXPECT_EQ(capture.text(), "ERR 539\n");
}

}  // namespace
