// What is missing: under-determined, over-specified and complete documents.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "study/study.h"
#include "study_fixture.h"

namespace {

using studytest::StudyTest;

// Builds a diagram in the global gDoc, calculates it and compares the advice that explainDocument
// gives with the expected wording. The calculation has to come first, because the messages it
// leaves in the fixture's collector are copied into strings and handed to the explanation as its
// input. A test then looks for its line wherever it stands in the result, and a failing check
// prints the whole list.
std::vector<std::string> explainAfterCalculating(const MessageCollector& m) {
  calculateDocument();
  std::vector<std::string> texts;
  for (int i = 0; i < m.count; ++i) texts.push_back(m.texts[i]);
  return explainDocument(texts);
}

bool has(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST_F(StudyTest, CompleteDocumentExplainsNothing) {
  studytest::brayton();
  const auto lines = explainAfterCalculating(messages);
  EXPECT_TRUE(lines.empty()) << joined(lines);
}

// A compressor whose ends know only their pressures: each end needs one more
// value; the work alone fixes nothing until an end is known.
TEST_F(StudyTest, MissingStateValuesNameWhatWouldFixThem) {
  studytest::chain({kCompressor});
  studytest::giveState(0, kP, 100000.0f);
  studytest::giveState(1, kP, 800000.0f);
  studytest::giveProcess(0, kEff, 0.8f);
  const auto lines = explainAfterCalculating(messages);
  EXPECT_TRUE(has(lines, "state 0: give one of T, SV, H, U or S")) << joined(lines);
  EXPECT_TRUE(has(lines, "state 1: give one of T, SV, H, U or S")) << joined(lines);
  EXPECT_TRUE(has(lines, "process 0 (Compressor): give W, then one more")) << joined(lines);
  EXPECT_EQ(lines.size(), 3u) << joined(lines);
}

// With the inlet and the exit pressure known, one value fixes the compressor:
// the efficiency, the work (through the energy balance) or one exit value.
TEST_F(StudyTest, AnUndeterminedMachineNamesItsChoices) {
  studytest::chain({kCompressor});
  studytest::giveState(0, kP, 100000.0f);
  studytest::giveState(0, kT, 300.0f);
  studytest::giveState(1, kP, 800000.0f);
  const auto lines = explainAfterCalculating(messages);
  EXPECT_TRUE(has(lines, "process 0 (Compressor): give one of W or Effic")) << joined(lines);
  EXPECT_TRUE(has(lines, "state 1: give one of T, SV, H, U or S")) << joined(lines);
}

// A compressor with its efficiency but no exit pressure: either P or T alone
// fixes the exit (the case: "give two of" led to a conflict).
TEST_F(StudyTest, AnEfficiencyLeavesOneExitValue) {
  studytest::chain({kCompressor});
  studytest::giveState(0, kP, 100000.0f);
  studytest::giveState(0, kT, 300.0f);
  studytest::giveProcess(0, kEff, 0.85f);
  const auto lines = explainAfterCalculating(messages);
  ASSERT_EQ(lines.size(), 2u) << joined(lines);
  EXPECT_EQ(lines[0].rfind("state 1: give one of P, T", 0), 0u) << joined(lines);
  EXPECT_EQ(lines[1], "process 0 (Compressor): give W") << joined(lines);
}

// The isobaric exit keeps the inlet's P: one more exit value or the heat
// fixes it, never the work (-dKE, already known with the velocities); the
// isentropic exit after it is fixed by its entropy alone.
TEST_F(StudyTest, PathProcessesSayWhatTheyKeep) {
  studytest::chain({kIsobaric, kIsentropic});
  studytest::giveState(0, kP, 100000.0f);
  studytest::giveState(0, kT, 300.0f);
  const auto lines = explainAfterCalculating(messages);
  EXPECT_TRUE(has(lines, "process 0 (Isobaric): give Q")) << joined(lines);
  EXPECT_TRUE(has(lines, "state 1: give one of T, SV, H, U or S")) << joined(lines);
  EXPECT_TRUE(has(lines, "state 2: give S")) << joined(lines);
}

// An equilibrium Reactor's exit follows from its heat (the energy balance at
// the exit's pressure): the advice names Q, and following it finds the
// equilibrium.
TEST_F(StudyTest, AnEquilibriumReactorSaysWhatItsProductsFollowFrom) {
  studytest::chain({kReactor});
  studytest::giveState(0, kP, 100000.0f);
  studytest::giveState(0, kT, 300.0f);
  applyProcessPresets(0);   // the exit starts as a copy of the inlet, as the editor leaves it
  gDoc.processes[0].varStatus[kQ] = kUnknown;
  ASSERT_EQ(setReactorEquilibrium(0, 1), 1);
  const auto lines = explainAfterCalculating(messages);
  ASSERT_TRUE(has(lines, "process 0 (Reactor): give Q")) << joined(lines);
  EXPECT_EQ(gDoc.processes[0].equilibriumFound, 0);   // neither Q nor T: still to be found
  studytest::giveProcess(0, kQ, 0.0f);
  EXPECT_TRUE(explainAfterCalculating(messages).empty()) << "the advice followed leaves nothing unknown";
}

TEST_F(StudyTest, AnUnknownFlowNamesTheStatesItRunsThrough) {
  studytest::brayton();
  // All three forms of the flow are cleared on process 0, the process on which chain() gave its 1
  // kg-mole/s.
  gDoc.processes[0].varStatus[kMO] = kUnknown;
  gDoc.processes[0].var[kMO] = 0.0f;
  gDoc.processes[0].varStatus[kMA] = kUnknown;
  gDoc.processes[0].varStatus[kVR] = kUnknown;
  const auto lines = explainAfterCalculating(messages);
  EXPECT_TRUE(has(lines, "the flow through states 0–4 is unknown: give MO, MA or VR of any one of its processes"))
      << joined(lines);
}

TEST_F(StudyTest, OverSpecifiedStatesAndSpeciesAreNamed) {
  studytest::brayton();
  // The third value also contradicts the other two: at 300 K and 100 kPa, air has about 0.861
  // m3/kg, not 0.9.
  studytest::giveState(0, kSV, 0.9f);  // P, T and SV all given
  gDoc.states[0].specieCount = 2;
  gDoc.states[0].composition[0] = {0, 0.7f, kUser};
  gDoc.states[0].composition[1] = {1, 0.6f, kUser};  // fractions add to 1.3
  const auto lines = explainAfterCalculating(messages);
  EXPECT_TRUE(has(lines,
                  "state 0 is over-specified: P, T and SV are all given, and two independent ones fix the state; clear the rest"))
      << joined(lines);
  // Only the start of the species line is compared, so the rest of its wording can change without
  // breaking this test.
  const bool species = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("state 0: its species are over-specified", 0) == 0;
  });
  EXPECT_TRUE(species) << joined(lines);
}

}  // namespace

// ---------------------------------------------------------------------------
// Following the advice
// ---------------------------------------------------------------------------
namespace follow {

// Under-specified documents of the common kinds: each built complete (its
// reference solution), then with `removed` values taken away again.
struct Given {
  bool process;
  int index, var;
};
struct Case {
  const char* name;
  void (*build)();
  std::vector<Given> removed;
};

void compressor() {
  studytest::chain({kCompressor});
  studytest::giveState(0, kP, 1e5f);
  studytest::giveState(0, kT, 300.0f);
  studytest::giveState(1, kP, 1e6f);
  studytest::giveProcess(0, kEff, 0.85f);
}
void nozzle() {
  studytest::chain({kNozzle});
  gDoc.processes[0].varStatus[kW] = kPreset;
  studytest::giveState(0, kP, 3e5f);
  studytest::giveState(0, kT, 500.0f);
  gDoc.states[1].varStatus[kVe] = kUnknown;  // the exit velocity follows from the balance
  studytest::giveState(1, kP, 1e5f);
  studytest::giveProcess(0, kEff, 0.95f);
}
void rayleigh() {
  studytest::chain({kRayleigh});
  gDoc.processes[0].varStatus[kQ] = kUnknown;
  gDoc.processes[0].var[kW] = 0.0f;
  gDoc.processes[0].varStatus[kW] = kPreset;
  studytest::giveState(0, kP, 1.5e5f);
  studytest::giveState(0, kT, 400.0f);
  studytest::giveState(0, kVe, 100.0f);
  gDoc.states[1].varStatus[kVe] = kUnknown;
  studytest::giveProcess(0, kQ, 1e5f);
}
void polytrope() {
  studytest::chain({kPolytropic});
  gDoc.processes[0].varStatus[kQ] = kUnknown;
  studytest::giveState(0, kP, 1e5f);
  studytest::giveState(0, kT, 300.0f);
  studytest::giveState(1, kP, 5e5f);
  studytest::giveProcess(0, kEff, 1.3f);
}
void heater() {
  studytest::chain({kIrreversible});
  gDoc.processes[0].varStatus[kQ] = kUnknown;
  studytest::giveState(0, kP, 1e5f);
  studytest::giveState(0, kT, 300.0f);
  studytest::giveState(1, kP, 1e5f);
  studytest::giveState(1, kT, 600.0f);
  studytest::giveProcess(0, kW, 0.0f);
}
// Two air streams (1 and 3 kg-mole/s, 300 K and 500 K) mixed at 100 kPa.
void mixer() {
  studytest::chain({kMixer, kMixer});
  gDoc.processes[1].inlet = 2;
  gDoc.processes[1].exit = 1;
  gDoc.states[1].kind = kMixer;
  gDoc.states[2].kind = kInfiniteSource;
  gDoc.states[2].specieCount = 1;
  gDoc.states[2].composition[0] = {0, 1.0f, kUser};
  gDoc.states[1].specieCount = 0;
  for (int p = 0; p < 2; ++p)
    for (int v : {kW, kTW, kQ}) {
      gDoc.processes[p].var[v] = 0.0f;
      gDoc.processes[p].varStatus[v] = kPreset;
    }
  studytest::giveState(0, kP, 1e5f);
  studytest::giveState(0, kT, 300.0f);
  studytest::giveState(2, kP, 1e5f);
  studytest::giveState(2, kT, 500.0f);
  studytest::giveState(1, kP, 1e5f);
  studytest::giveProcess(1, kMO, 3.0f);
  coupleFlowRates(1, kMO);
}

const Case kCases[] = {
    {"compressor without its exit", compressor, {{false, 1, kP}, {true, 0, kEff}}},
    {"compressor without its exit pressure", compressor, {{false, 1, kP}}},
    {"nozzle without its exit pressure", nozzle, {{false, 1, kP}}},
    {"nozzle without its efficiency", nozzle, {{true, 0, kEff}}},
    {"rayleigh without its heat", rayleigh, {{true, 0, kQ}}},
    {"polytrope without its exit pressure", polytrope, {{false, 1, kP}}},
    {"polytrope without its exponent", polytrope, {{true, 0, kEff}}},
    {"heater without its exit", heater, {{false, 1, kT}, {false, 1, kP}}},
    {"mixer without a branch flow", mixer, {{true, 1, kMO}}},
    {"brayton without two values", studytest::brayton, {{true, 0, kEff}, {false, 2, kT}}},
};

bool complete() {
  for (int s = 0; s < gDoc.stateCount; ++s)
    for (int v : {kP, kT, kSV, kH, kU, kS, kVe})
      if (!isKnown(gDoc.states[s].varStatus[v])) return false;
  for (int p = 0; p < gDoc.processCount; ++p)
    for (int v : {kW, kQ, kMO})
      if (!isKnown(gDoc.processes[p].varStatus[v])) return false;
  return true;
}

// The first value a line advises: "state 1: give one of P, T or H" gives
// state 1 P; "process 2 (Mixer): give MO ..." gives process 2 MO.
bool firstAdvice(const std::vector<std::string>& lines, Given& out) {
  for (const std::string& line : lines) {
    char kind[16] = {}, code[16] = {};
    int index = -1;
    const bool state = std::sscanf(line.c_str(), "%15s %d", kind, &index) == 2;
    const size_t give = line.find(": give ");
    if (!state || give == std::string::npos) continue;
    std::string rest = line.substr(give + 7);
    if (rest.rfind("one of ", 0) == 0) rest = rest.substr(7);
    if (std::sscanf(rest.c_str(), "%15[A-Za-z]", code) != 1) continue;
    const bool process = std::string(kind) == "process";
    const int var = findVariable(process, code);
    if (var < 0) continue;
    out = {process, index, var};
    return true;
  }
  return false;
}

float& value(const Given& g) {
  return g.process ? gDoc.processes[g.index].var[g.var] : gDoc.states[g.index].var[g.var];
}
int16_t& status(const Given& g) {
  return g.process ? gDoc.processes[g.index].varStatus[g.var] : gDoc.states[g.index].varStatus[g.var];
}

}  // namespace follow

// Each document is calculated and explained; the first value advised is
// given (first with a value 3 % off the reference, which must not conflict
// either: an advised value never follows from the rest, then with the
// reference value), and so on until nothing is left to advise. The result is
// complete, free of conflicts, and agrees with the reference solution.
TEST_F(StudyTest, FollowingTheAdviceCompletesWithoutConflicts) {
  for (const follow::Case& c : follow::kCases) {
    SCOPED_TRACE(c.name);
    c.build();
    ASSERT_EQ(calculateDocument(), 1) << messages.texts[0];
    ASSERT_TRUE(follow::complete());
    const Document reference = gDoc;
    for (const follow::Given& g : c.removed) {
      follow::status(g) = kUnknown;
      follow::value(g) = 0.0f;
      if (g.process && g.var == kMO) coupleFlowRates(g.index, kMO);
    }
    int steps = 0;
    for (; steps < 12; ++steps) {
      clearCollector(messages);
      calculateDocument();
      ASSERT_EQ(conflictCount(), 0) << conflictAt(0)->text;
      const std::vector<std::string> lines = explainDocument({});
      if (lines.empty()) break;
      follow::Given g{};
      ASSERT_TRUE(follow::firstAdvice(lines, g)) << joined(lines);
      const Document before = gDoc;
      const float truth = g.process ? reference.processes[g.index].var[g.var] : reference.states[g.index].var[g.var];
      follow::value(g) = truth == 0.0f ? 10.0f : truth * 1.03f;
      follow::status(g) = kUser;
      if (g.process && g.var == kMO) coupleFlowRates(g.index, kMO);
      calculateDocument();
      EXPECT_EQ(conflictCount(), 0) << joined(lines) << (conflictCount() ? conflictAt(0)->text : "");
      gDoc = before;
      follow::value(g) = truth;
      follow::status(g) = kUser;
      if (g.process && g.var == kMO) coupleFlowRates(g.index, kMO);
    }
    EXPECT_LT(steps, 12);
    EXPECT_EQ(calculateDocument(), 1);
    EXPECT_TRUE(follow::complete()) << joined(explainDocument({}));
    for (int s = 0; s < gDoc.stateCount; ++s)
      EXPECT_NEAR(gDoc.states[s].var[kT], reference.states[s].var[kT], 2e-3 * reference.states[s].var[kT]) << s;
  }
}

// A Mixer branch without its flow is named by its process; the mixed state
// cannot be advised on before it (its energy needs every branch).
TEST_F(StudyTest, AMixerBranchWithoutFlowIsNamed) {
  follow::mixer();
  gDoc.processes[1].varStatus[kMO] = kUnknown;
  gDoc.processes[1].var[kMO] = 0.0f;
  coupleFlowRates(1, kMO);
  const auto lines = explainAfterCalculating(messages);
  EXPECT_TRUE(has(lines, "process 1 (Mixer): give MO (or MA or VR), the flow of this branch into state 1")) << joined(lines);
  EXPECT_FALSE(has(lines, "process 0 (Mixer): give MO (or MA or VR), the flow of this branch into state 1")) << joined(lines);
}
