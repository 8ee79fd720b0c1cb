// Diagram editor: placing sources and drawing processes under the connection
// rules, with their messages, error codes and presets.
#include <cmath>

#include "editor_fixture.h"

namespace kxui {
namespace {

class ConnectTest : public UiTest {
 protected:
  // Called at the start of each table row. The message list and the error log have to go along
  // with the document, or saw() and lastError() would still answer for the row before.
  void fresh() {
    clearDocument();
    resetErrorLog();
    messages.clear();
  }
};

TEST_F(ConnectTest, FirstSourceDecidesTheFlowTypeAndTheOtherKindIsRefused) {
  struct Case {
    int first, second, flowType;
  } cases[] = {{kFiniteSource, kInfiniteSource, kUSUF}, {kInfiniteSource, kFiniteSource, kSSSF}};
  for (const Case& c : cases) {
    fresh();
    // The tool has to be chosen again for each click, because it falls back to Show/Modify after
    // an attempt, whether that succeeded or not.
    currentTool = static_cast<int16_t>(c.first);
    onDrawingAreaClick(200, 200);
    ASSERT_EQ(gDoc.stateCount, 1);
    EXPECT_EQ(gDoc.flowType, c.flowType);
    const StateRecord& s = gDoc.states[0];
    EXPECT_EQ(s.kind, c.first);
    EXPECT_EQ(s.x, 219);  // 19 pixels right of the click
    EXPECT_EQ(s.y, 200);
    EXPECT_EQ(s.specieCount, 1);
    EXPECT_EQ(s.composition[0].specie, 0);
    EXPECT_FLOAT_EQ(s.composition[0].fraction, 1.0f);
    EXPECT_EQ(s.composition[0].status, kUser);
    EXPECT_EQ(currentTool, kShowModify);

    currentTool = static_cast<int16_t>(c.second);
    onDrawingAreaClick(300, 300);
    EXPECT_TRUE(saw("! Can't mix steady flow analysis with unsteady."));
    EXPECT_EQ(lastError(), 3);
    EXPECT_EQ(gDoc.stateCount, 1);
    EXPECT_EQ(gDoc.flowType, c.flowType);
    EXPECT_EQ(currentTool, kShowModify);  // a refused attempt falls back too
  }
}

TEST_F(ConnectTest, SourceNeedsMoreThanTenPixelsToTheNearestState) {
  // The distance is truncated to whole pixels and has to exceed 10: (6, 8) gives exactly 10 and is
  // refused, while (8, 8) gives sqrt(128), truncated to 11, and passes.
  struct Case {
    int dx, dy;
    bool accepted;
  } cases[] = {{10, 0, false}, {11, 0, true}, {0, -10, false}, {0, -11, true},
               {6, 8, false},  {8, 7, false},  // sqrt(113) truncates to 10
               {8, 8, true}};
  for (const Case& c : cases) {
    fresh();
    freeState(300, 200);
    // The distance counts from the point passed in, before the source is moved 19 pixels to the
    // right; measured after the move, an offset of 10 would be 29 and be accepted.
    EXPECT_EQ(addSourceState(300 + c.dx, 200 + c.dy, kInfiniteSource), c.accepted ? 1 : 0) << c.dx << "," << c.dy;
    EXPECT_EQ(gDoc.stateCount, c.accepted ? 2 : 1);
    EXPECT_EQ(saw("A source state is already present in this region."), !c.accepted);
    // An empty error log reads as -1.
    EXPECT_EQ(lastError(), c.accepted ? -1 : 6);
    EXPECT_EQ(gDoc.flowType, kSSSF);  // decided before the refusal
  }
}

TEST_F(ConnectTest, SourcePointIsClampedIntoTheDrawingArea) {
  const Layout& l = gLayout;
  ASSERT_EQ(addSourceState(0, 0, kInfiniteSource), 1);
  // The point is clamped first and shifted afterwards. The right margin is 28 and not 14, so that
  // the shifted source still ends 9 pixels inside the drawing area.
  EXPECT_EQ(gDoc.states[0].x, l.drawLeft + 14 + 19);
  EXPECT_EQ(gDoc.states[0].y, l.drawTop + 14);
  ASSERT_EQ(addSourceState(2000, 2000, kInfiniteSource), 1);
  EXPECT_EQ(gDoc.states[1].x, l.drawRight - 28 + 19);
  EXPECT_EQ(gDoc.states[1].y, l.drawBottom - 14);
}

TEST_F(ConnectTest, MustStartAtAState) {
  source(200, 200);
  play(feed().press(400, 200));
  EXPECT_EQ(addProcess(kIsobaric, 220, 200), 0);  // 20 pixels off
  EXPECT_TRUE(saw("Must Start With A State."));
  EXPECT_EQ(lastError(), 4);
  EXPECT_EQ(gDoc.processCount, 0);
}

TEST_F(ConnectTest, ProcessNeedsThirtyPixels) {
  // The limit applies to the straight distance in each direction: 21 and 21 give 441 + 441 = 882,
  // below 30 squared, while 18 and 24 give 324 + 576 = 900.
  struct Case {
    int dx, dy;
    bool accepted;
  } cases[] = {{29, 0, false}, {30, 0, true}, {18, 24, true},  // exactly 900 passes
               {21, 21, false}, {0, -30, true}, {-29, 0, false}};
  for (const Case& c : cases) {
    fresh();
    int a = source(200, 200);
    EXPECT_EQ(process(kIsobaric, a, 200 + c.dx, 200 + c.dy), c.accepted ? 1 : 0) << c.dx << "," << c.dy;
    EXPECT_EQ(saw("Inlet and exit states too close."), !c.accepted);
    EXPECT_EQ(lastError(), c.accepted ? -1 : 6);
    EXPECT_EQ(gDoc.processCount, c.accepted ? 1 : 0);
    EXPECT_EQ(gDoc.stateCount, c.accepted ? 2 : 1);  // a refused short process appends nothing
    if (!c.accepted) continue;
    const ProcessRecord& p = gDoc.processes[0];
    EXPECT_EQ(p.inlet, 0);
    EXPECT_EQ(p.exit, 1);
    EXPECT_EQ(p.type, kIsobaric);
    EXPECT_EQ(p.x, (200 + 200 + c.dx) / 2);
    EXPECT_EQ(p.y, (200 + 200 + c.dy) / 2);
    // A state takes its kind from the process that ends in it.
    EXPECT_EQ(gDoc.states[1].kind, kIsobaric);
    EXPECT_FLOAT_EQ(p.var[kTS], 298.0f);
    EXPECT_EQ(p.varStatus[kTS], kUser);
  }
}

TEST_F(ConnectTest, EndPointWithinTenPixelsSnapsToThatState) {
  // The truncated distance decides here as it does for sources: (6, 8) is 10 and snaps, (-8, -8)
  // is 11 and does not. Without a snap the end point becomes a new state, index 2.
  struct Case {
    int dx, dy;
    bool snaps;
  } cases[] = {{6, 8, true}, {0, 10, true}, {0, 11, false}, {-8, -8, false}};
  for (const Case& c : cases) {
    fresh();
    int a = source(100, 200);
    int b = freeState(300, 200);
    ASSERT_EQ(process(kIsobaric, a, 300 + c.dx, 200 + c.dy), 1);
    EXPECT_EQ(gDoc.stateCount, c.snaps ? 2 : 3);
    EXPECT_EQ(gDoc.processes[0].exit, c.snaps ? b : 2);
    if (c.snaps) {
      // The midpoint is taken from the state's position and not from the press: (100 + 300) / 2 is
      // 200, where a press at 306 would have given 203.
      EXPECT_EQ(gDoc.processes[0].x, 200);
      EXPECT_EQ(gDoc.processes[0].y, 200);
      EXPECT_EQ(gDoc.states[b].kind, kIsobaric);  // the exit now ends this process
    }
  }
}

TEST_F(ConnectTest, OnlyMixersShareAnExit) {
  struct Case {
    int first, second;
    bool accepted;
  } cases[] = {{kCompressor, kCompressor, false},
               {kMixer, kMixer, true},
               {kMixer, kIsobaric, false},
               {kIsobaric, kMixer, false}};
  for (const Case& c : cases) {
    fresh();
    int a = source(100, 150);
    int b = source(100, 300);
    int shared = freeState(300, 220);
    ASSERT_EQ(process(c.first, a, 300, 220), 1);
    EXPECT_EQ(process(c.second, b, 300, 220), c.accepted ? 1 : 0);
    EXPECT_EQ(gDoc.processCount, c.accepted ? 2 : 1);
    EXPECT_EQ(saw("Can only combine MIXER type processes."), !c.accepted);
    EXPECT_EQ(lastError(), c.accepted ? -1 : 7);
    // The exit keeps the kind of the first process even when the second is refused, so a refused
    // attempt must not leave its own type there.
    EXPECT_EQ(gDoc.states[shared].kind, c.first);
    if (!c.accepted) {
      // Record 1 lies behind the process count, but its ends are reset to -1 all the same, so that
      // no half-made connection remains in it.
      EXPECT_EQ(gDoc.processes[1].inlet, -1);
      EXPECT_EQ(gDoc.processes[1].exit, -1);
    }
  }
}

TEST_F(ConnectTest, ProcessMayNotEndInASource) {
  int a = source(100, 200);
  int b = source(300, 200);
  EXPECT_EQ(process(kIsobaric, a, 300, 200), 0);
  EXPECT_TRUE(saw("Sources cannot be used as sinks."));
  EXPECT_EQ(lastError(), 18);
  EXPECT_EQ(gDoc.processCount, 0);
  EXPECT_EQ(gDoc.processes[0].inlet, -1);
  EXPECT_EQ(gDoc.processes[0].exit, -1);
  // A process normally stamps its type on its exit state; a refusal must leave the source a
  // source.
  EXPECT_EQ(gDoc.states[b].kind, kInfiniteSource);
}

TEST_F(ConnectTest, RefusedProcessKeepsTheStateItsEndPointAppended) {
  // a diagram that already breaks the mixer rule refuses every new process
  int a = source(100, 150);
  int b = source(100, 300);
  int shared = freeState(300, 220);
  // link() writes the records directly, which is the way to get two compressors into one exit;
  // drawing the second would be refused.
  link(0, kCompressor, a, shared);
  link(1, kCompressor, b, shared);
  EXPECT_EQ(process(kIsobaric, a, 300, 400), 0);
  EXPECT_TRUE(saw("Can only combine MIXER type processes."));
  EXPECT_EQ(gDoc.processCount, 2);
  // The new end point is far from the other states, so it was appended as state 3 before the rule
  // failed. It stays, unlike the end of a process that is too short.
  ASSERT_EQ(gDoc.stateCount, 4);
  EXPECT_EQ(gDoc.states[3].kind, kIsobaric);
}

TEST_F(ConnectTest, EndPointClampedOntoTheInletIsABadConfiguration) {
  const Layout& l = gLayout;
  // The inlet sits exactly where the point (0, 0) is clamped to, so the end point snaps back to
  // the inlet and both ends would be the same state. The answer is code 5, not the too-close code
  // 6.
  int a = freeState(l.drawLeft + 14, l.drawTop + 14);
  EXPECT_EQ(process(kIsobaric, a, 0, 0), 0);
  EXPECT_TRUE(saw("Bad State Configuration."));
  EXPECT_EQ(lastError(), 5);
  EXPECT_EQ(gDoc.processCount, 0);
  EXPECT_EQ(gDoc.stateCount, 1);
}

TEST_F(ConnectTest, MixerClosingALoopIsRefused) {
  int a = source(100, 200);
  ASSERT_EQ(process(kMixer, a, 250, 200), 1);   // state 1
  ASSERT_EQ(process(kMixer, 1, 400, 200), 1);   // state 2
  messages.clear();
  // State 1 already ends a Mixer, so sharing it is allowed and the closed loop is the one reason
  // for the refusal.
  EXPECT_EQ(process(kMixer, 2, 250, 200), 0);   // back to state 1
  EXPECT_EQ(messages, std::vector<std::string>{"Attempted CLOSED flow loop."});
  EXPECT_EQ(lastError(), 18);
  EXPECT_EQ(gDoc.processCount, 2);
}

TEST_F(ConnectTest, LastFailedRuleGivesTheMessage) {
  int a = source(100, 200);
  ASSERT_EQ(process(kIsobaric, a, 250, 200), 1);
  ASSERT_EQ(process(kIsobaric, 1, 400, 200), 1);
  messages.clear();
  resetErrorLog();
  EXPECT_EQ(process(kMixer, 2, 250, 200), 0);  // shares with an Isobaric and closes a loop
  EXPECT_EQ(messages, std::vector<std::string>{"Attempted CLOSED flow loop."});
  // Two rules fail, with codes 7 and 18, but one message and one log entry result. The loop rule
  // is checked after the mixer rule and so replaces its answer.
  EXPECT_EQ(gErrorLog.count, 1);
  EXPECT_EQ(lastError(), 18);
}

TEST_F(ConnectTest, LoopSearchEndsOnALoopThatAvoidsTheMixer) {
  for (int i = 0; i < 4; ++i) freeState(100 + 60 * i, 200);
  link(0, kMixer, 1, 2);
  link(1, kMixer, 2, 1);  // 1 -> 2 -> 1
  link(2, kMixer, 0, 1);  // the new Mixer feeds that loop
  // The argument is a process index. From state 1 the flow circles through processes 0 and 1 and
  // never comes back to process 2, so a search without a bound would not end; it has to stop and
  // report no loop.
  EXPECT_EQ(closesMixerLoop(2), 0);
  // State 2 now feeds two Mixers, back to state 1 and on to state 0, so the search has to follow
  // both ways out to find the loop.
  link(3, kMixer, 2, 0);  // now 0 -> 1 -> 2 -> 0 passes through process 2
  EXPECT_EQ(closesMixerLoop(2), 1);
}

TEST_F(ConnectTest, LimitsRefuseWithCode2) {
  // Both limits are 30. The last row breaks both and shows that the process limit is reported
  // first; the third shows that even a source is refused when the processes are full.
  struct Case {
    int states, processes, tool;
    const char* message;
  } cases[] = {
      {30, 0, kIsobaric, "Too many States."},
      {30, 0, kInfiniteSource, "Too many States."},
      {2, 30, kInfiniteSource, "Too many Processes."},
      {30, 30, kMixer, "Too many Processes."},
  };
  for (const Case& c : cases) {
    fresh();
    for (int i = 0; i < c.states; ++i) freeState(50 + 15 * (i % 30), 60 + 100 * (i / 30));
    // All the processes join the same two states. This breaks the connection rules, but link()
    // does not ask them and the count is what matters here.
    for (int i = 0; i < c.processes; ++i) link(i, kIsobaric, 0, 1);
    currentTool = static_cast<int16_t>(c.tool);
    // The click falls on an existing state, so a process tool has a valid start and the limit
    // alone can refuse it.
    onDrawingAreaClick(gDoc.states[0].x, gDoc.states[0].y);
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    EXPECT_EQ(lastError(), 2);
    EXPECT_EQ(gDoc.stateCount, c.states);
    EXPECT_EQ(gDoc.processCount, c.processes);
    EXPECT_EQ(currentTool, kShowModify);
  }
  messages.clear();
  // This relies on the 30 states left by the last row. The message differs from the editor's own
  // in its capital M.
  EXPECT_EQ(addState(300, 300, kFreeState), 0);  // the Paste path
  EXPECT_EQ(messages, std::vector<std::string>{"Too Many States."});
}

TEST_F(ConnectTest, ProcessTypesPresetTheirVariables) {
  // These are statuses, preset and unknown, to keep the table short; they are not the pressure and
  // heat variables.
  const int16_t P = kPreset, Q = kUnknown;
  struct Case {
    int type;
    // Chooses the source and with it the flow type. Isochoric needs both rows: its work is preset
    // under USUF but left unknown under SSSF.
    bool unsteady;
    int16_t w, tw, q;
  } cases[] = {
      {kCompressor, false, Q, Q, P}, {kTurbine, false, Q, Q, P},  {kIsentropic, false, Q, Q, P},
      {kRayleigh, false, P, Q, Q},   {kNozzle, false, P, Q, P},   {kDiffuser, false, P, Q, P},
      {kIsochoric, true, P, Q, Q},   {kIsochoric, false, Q, Q, Q}, {kMixer, false, P, P, P},
      {kReactor, false, P, P, P},    {kIsobaric, false, Q, Q, Q},  {kPolytropic, true, Q, Q, Q},
  };
  for (const Case& c : cases) {
    fresh();
    int a = source(100, 200, c.unsteady ? kFiniteSource : kInfiniteSource);
    ASSERT_EQ(process(c.type, a, 300, 200), 1) << processTypeName(c.type);
    const ProcessRecord& p = gDoc.processes[0];
    EXPECT_EQ(p.varStatus[kW], c.w) << processTypeName(c.type);
    EXPECT_EQ(p.varStatus[kTW], c.tw) << processTypeName(c.type);
    EXPECT_EQ(p.varStatus[kQ], c.q) << processTypeName(c.type);
    for (int v : {kW, kTW, kQ})
      if (p.varStatus[v] == kPreset) {
        EXPECT_EQ(p.var[v], 0.0f);
      }
  }
}

TEST_F(ConnectTest, ReactorExitReceivesTheInletComposition) {
  int a = source(100, 200);
  StateRecord& in = gDoc.states[a];
  in.specieCount = 2;
  in.composition[0] = {0, 0.79f, kUser};
  in.composition[1] = {4, 0.21f, kUser};
  // The composition was written by hand, so the mixture has to be set up again before the Reactor
  // copies it.
  ASSERT_TRUE(setUpMixture(a));
  ASSERT_EQ(process(kReactor, a, 300, 200), 1);
  const StateRecord& out = gDoc.states[1];
  ASSERT_EQ(out.specieCount, 2);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(out.composition[k].specie, in.composition[k].specie);
    EXPECT_FLOAT_EQ(out.composition[k].fraction, in.composition[k].fraction);
    EXPECT_EQ(out.composition[k].status, in.composition[k].status);
  }
  // The expected weight is 22.886 + 6.720 = 29.606 kg/kg-mole. Copying the fractions alone would
  // not give it; the derived values of the exit have to be computed too.
  EXPECT_NEAR(out.moleWt, 0.79 * 28.97 + 0.21 * 31.999, 1e-3);  // the exit mixture was set up
}

TEST_F(ConnectTest, ProcessFromASourceCarriesOneMolePerSecond) {
  int a = source(100, 200);
  ASSERT_EQ(process(kIsobaric, a, 300, 200), 1);
  const ProcessRecord& p = gDoc.processes[0];
  EXPECT_FLOAT_EQ(p.var[kMO], 1.0f);
  EXPECT_EQ(p.varStatus[kMO], kUser);
  EXPECT_NEAR(p.var[kMA], 28.97, 1e-3);  // kg/s of AiR at 28.97 kg/kg-mole
  EXPECT_EQ(p.varStatus[kMA], kCalculated);
  EXPECT_NEAR(p.var[kVR], 24.14, 1e-3);  // standard m3/s at 24.14 m3/kg-mole
  EXPECT_EQ(p.varStatus[kVR], kCalculated);

  ASSERT_EQ(process(kIsobaric, 1, 450, 200), 1);  // inlet is no source: MO left to the network
  EXPECT_EQ(gDoc.processes[1].varStatus[kMO], kUnknown);
}

TEST_F(ConnectTest, AutoCalculateRunsAfterAnAddedProcess) {
  for (int on : {0, 1}) {
    fresh();
    autoCalculate = static_cast<int16_t>(on);
    int a = source(100, 200);
    StateRecord& in = gDoc.states[a];
    // P and T fix the inlet, and an Isobaric hands its pressure to the exit, so the exit pressure
    // tells whether a calculation ran.
    in.var[kP] = 200000.0f;
    in.varStatus[kP] = kUser;
    in.var[kT] = 400.0f;
    in.varStatus[kT] = kUser;
    currentTool = kIsobaric;
    // The end press has to be queued before the click, because the click starts the process and
    // reads its end point from the playback.
    play(feed().press(300, 200));
    onDrawingAreaClick(in.x, in.y);
    ASSERT_EQ(gDoc.processCount, 1);
    const StateRecord& out = gDoc.states[1];
    EXPECT_EQ(out.varStatus[kP], on ? kCalculated : kUnknown);
    if (on) {
      EXPECT_FLOAT_EQ(out.var[kP], 200000.0f);
    }
    EXPECT_EQ(currentTool, kShowModify);
  }
}

TEST_F(ConnectTest, RubberBandAndRefusalLeaveTheScreenAsItWas) {
  int a = source(200, 200);
  const std::vector<uint8_t> before = screen();
  // The last point is 10 and 5 pixels from the inlet, 125 against the 900 required, so the process
  // is refused after the band has been drawn to several places, and each of them must be restored.
  play(feed().move(300, 250).move(350, 120).mouse(100, 300, 0).move(210, 205).press(210, 205));
  EXPECT_EQ(addProcess(kIsobaric, 200, 200), 0);  // too close: refused after the band
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(gDoc.stateCount, 1);
  (void)a;
}

}  // namespace
}  // namespace kxui
