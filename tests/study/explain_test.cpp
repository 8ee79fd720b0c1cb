// What is missing: under-determined, over-specified and complete documents.
#include <algorithm>
#include <string>
#include <vector>

#include "study/study.h"
#include "study_fixture.h"

namespace {

using studytest::StudyTest;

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

TEST_F(StudyTest, MissingStateValuesNameWhatWouldFixThem) {
  studytest::chain({kCompressor});
  studytest::giveState(0, kP, 100000.0f);
  studytest::giveState(1, kP, 800000.0f);
  studytest::giveProcess(0, kEff, 0.8f);
  const auto lines = explainAfterCalculating(messages);
  EXPECT_TRUE(has(lines, "state 0: give one more of T, SV, H, U or S (it has P)")) << joined(lines);
  EXPECT_TRUE(has(lines, "state 1: give one more of T, SV, H, U or S (it has P)")) << joined(lines);
  EXPECT_EQ(lines.size(), 2u) << joined(lines);  // the compressor waits for its inlet
}

TEST_F(StudyTest, AnUndeterminedMachineNamesItsChoices) {
  studytest::chain({kCompressor});
  studytest::giveState(0, kP, 100000.0f);
  studytest::giveState(0, kT, 300.0f);
  studytest::giveState(1, kP, 800000.0f);
  const auto lines = explainAfterCalculating(messages);
  EXPECT_TRUE(has(lines, "process 0 (Compressor): give Effic, W, or the exit's T, H or S")) << joined(lines);
  EXPECT_TRUE(has(lines, "state 1: give one more of T, SV, H, U or S (it has P)")) << joined(lines);
}

TEST_F(StudyTest, PathProcessesSayWhatTheyKeep) {
  studytest::chain({kIsobaric, kIsentropic});
  studytest::giveState(0, kP, 100000.0f);
  studytest::giveState(0, kT, 300.0f);
  const auto lines = explainAfterCalculating(messages);
  EXPECT_TRUE(has(lines, "process 0 (Isobaric): the exit keeps the inlet's P; give W or Q, or the exit's T, SV, H, U or S"))
      << joined(lines);
  EXPECT_TRUE(has(lines, "state 2: give two of P, T, SV, H, U, S")) << joined(lines);
}

TEST_F(StudyTest, AnEquilibriumReactorSaysWhatItsProductsFollowFrom) {
  studytest::chain({kReactor});
  studytest::giveState(0, kP, 100000.0f);
  studytest::giveState(0, kT, 300.0f);
  applyProcessPresets(0);   // the exit starts as a copy of the inlet, as the editor leaves it
  gDoc.processes[0].varStatus[kQ] = kUnknown;
  ASSERT_EQ(setReactorEquilibrium(0, 1), 1);
  auto lines = explainAfterCalculating(messages);
  EXPECT_TRUE(has(lines, "process 0 (Reactor): give the exit's P (the products are the chemical equilibrium at the "
                         "exit's P and H, or its T)"))
      << joined(lines);
  studytest::giveState(1, kP, 100000.0f);
  lines = explainAfterCalculating(messages);
  EXPECT_TRUE(has(lines, "process 0 (Reactor): give Q, or the exit's T (the products are the chemical equilibrium at the "
                         "exit's P and H, or that T)"))
      << joined(lines);
  EXPECT_EQ(gDoc.processes[0].equilibriumFound, 0);   // neither Q nor T: still to be found
}

TEST_F(StudyTest, AnUnknownFlowNamesTheStatesItRunsThrough) {
  studytest::brayton();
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
  studytest::giveState(0, kSV, 0.9f);  // P, T and SV all given
  gDoc.states[0].specieCount = 2;
  gDoc.states[0].composition[0] = {0, 0.7f, kUser};
  gDoc.states[0].composition[1] = {1, 0.6f, kUser};  // fractions add to 1.3
  const auto lines = explainAfterCalculating(messages);
  EXPECT_TRUE(has(lines,
                  "state 0 is over-specified: P, T and SV are all given, and two independent ones fix the state; clear the rest"))
      << joined(lines);
  const bool species = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("state 0: its species are over-specified", 0) == 0;
  });
  EXPECT_TRUE(species) << joined(lines);
}

}  // namespace
