// The engine on its own: this program links the engine library and nothing of
// the GUI or the platform. A Brayton chain built and calculated through the
// embedding API, the notifier's collection of messages, one message per
// Calculate, the abandon returned to the caller, and the engine reset.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_fixture.h"

namespace {

// Hand calculation with cp = 1029.6 J/kg/K and R = 286.998 J/kg/K (air):
// T2s = 300 * 10^(R/cp) = 569.99 K, T2 = 300 + (T2s - 300) / 0.85 = 617.64 K,
// T4s = 1400 / 10^(R/cp) = 736.85 K, T4 = 1400 - 0.9 * (1400 - T4s) = 803.17 K.
// Temperatures found from an entropy agree to about 1 K.
constexpr double kCp = 1029.6;
constexpr double kT2 = 617.637, kT4 = 803.167;
constexpr double kTempTolerance = 1.0, kEnergyTolerance = kCp * kTempTolerance;

class EngineTest : public EngineFixture {
 protected:
  // Air at 1 bar and 300 K through a compressor (ratio 10, 0.85), a heater to
  // 1400 K and a turbine (0.90) back to 1 bar; one kg-mole/s.
  void buildBrayton() {
    const int s0 = addSource(kInfiniteSource, 60, 120);
    ASSERT_EQ(s0, 0);
    const int compressor = addProcess(kCompressor, s0, -1, 110, 120);
    const int heater = addProcess(kIsobaric, gDoc.processes[compressor].exit, -1, 210, 120);
    const int turbine = addProcess(kTurbine, gDoc.processes[heater].exit, -1, 310, 120);
    ASSERT_EQ(turbine, 2);
    for (int s = 0; s < 4; ++s) ASSERT_EQ(setStateValue(s, kVe, 0.0f), 1);
    ASSERT_EQ(setStateValue(0, kP, 1e5f), 1);
    ASSERT_EQ(setStateValue(0, kT, 300.0f), 1);
    ASSERT_EQ(setStateValue(1, kP, 1e6f), 1);
    ASSERT_EQ(setStateValue(2, kT, 1400.0f), 1);
    ASSERT_EQ(setStateValue(3, kP, 1e5f), 1);
    for (int p = 0; p < 3; ++p) ASSERT_EQ(gDoc.processes[p].var[kTS], 298.0f) << "a new process starts with TS 298 K";
    ASSERT_EQ(setProcessValue(compressor, kEff, 0.85f), 1);
    ASSERT_EQ(setProcessValue(turbine, kEff, 0.90f), 1);
    ASSERT_EQ(setProcessValue(compressor, kMO, 1.0f), 1);
  }
};

TEST_F(EngineTest, BraytonChainFromCode) {
  buildBrayton();
  EXPECT_EQ(gDoc.flowType, kSSSF);
  EXPECT_EQ(gDoc.processes[0].varStatus[kQ], kPreset);  // adiabatic by its type
  EXPECT_NEAR(gDoc.processes[0].var[kMA], 28.97, 1e-3);  // mass flow coupled to the mole flow
  ASSERT_EQ(calculateDocument(), 1);
  EXPECT_EQ(messages.count, 0) << messages.texts[0];
  EXPECT_NEAR(gDoc.states[1].var[kT], kT2, kTempTolerance);
  EXPECT_NEAR(gDoc.states[3].var[kT], kT4, kTempTolerance);
  EXPECT_EQ(gDoc.states[1].varStatus[kT], kCalculated);
  EXPECT_NEAR(gDoc.processes[0].var[kW], -kCp * (kT2 - 300.0), kEnergyTolerance);
  EXPECT_NEAR(gDoc.processes[1].var[kQ], kCp * (1400.0 - kT2), kEnergyTolerance);
  EXPECT_NEAR(gDoc.processes[2].var[kW], kCp * (1400.0 - kT4), kEnergyTolerance);
  // a report written to a stream names the turbine
  FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(writeReport(out, ReportKind::StateProcess, ReportFormat{}), 1);
  std::rewind(out);
  std::string text;
  for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);
  EXPECT_NE(text.find("Turbine"), std::string::npos);
}

TEST_F(EngineTest, BuildingRefusesWhatTheEditorRefuses) {
  const int s0 = addSource(kInfiniteSource, 60, 120);
  EXPECT_EQ(addSource(kFiniteSource, 60, 200), -1);        // USUF beside SSSF
  EXPECT_EQ(addProcess(kCompressor, s0, s0, 100, 120), -1);  // inlet and exit the same
  const int p = addProcess(kCompressor, s0, -1, 110, 120);
  ASSERT_EQ(p, 0);
  EXPECT_EQ(addProcess(kTurbine, s0, gDoc.processes[p].exit, 110, 160), -1);  // only Mixers share an exit
  EXPECT_EQ(addProcess(kCompressor, 7, -1, 0, 0), -1);
  EXPECT_EQ(setStateValue(0, kT, NAN), 0);
  EXPECT_EQ(setStateValue(0, kStateVars, 1.0f), 0);
  EXPECT_EQ(setProcessValue(3, kW, 1.0f), 0);
  const int species[2] = {findSpecie("O2"), findSpecie("N2")};
  const float fractions[2] = {0.21f, 0.79f};
  ASSERT_GE(species[0], 0);
  ASSERT_GE(species[1], 0);
  EXPECT_EQ(setComposition(0, species, fractions, 2), 1);
  EXPECT_EQ(gDoc.states[0].specieCount, 2);
  const int twice[2] = {species[0], species[0]};
  EXPECT_EQ(setComposition(0, twice, fractions, 2), 0);
  EXPECT_EQ(findSpecie("no such gas"), -1);
}

// Through the API a diagram meets the editor's and the data window's rules,
// with the editor's words; a refused call leaves the diagram as it was.
TEST_F(EngineTest, TheApiRefusesWithTheEditorsReasons) {
  // a Mixer loop s1 -> s2 -> s1, which the editor refuses
  const int s0 = addSource(kInfiniteSource, 60, 120);
  const int a = addProcess(kMixer, s0, -1, 110, 120);
  ASSERT_GE(a, 0);
  const int s1 = gDoc.processes[a].exit;
  const int b = addProcess(kMixer, s1, -1, 160, 120);
  ASSERT_GE(b, 0);
  const int s2 = gDoc.processes[b].exit;
  const int states = gDoc.stateCount, processes = gDoc.processCount;
  EXPECT_EQ(addProcess(kMixer, s2, s1, 210, 120), -1);
  EXPECT_STREQ(lastRefusal(), "Attempted CLOSED flow loop.");
  EXPECT_EQ(gDoc.stateCount, states);
  EXPECT_EQ(gDoc.processCount, processes);
  EXPECT_EQ(gDoc.states[s1].kind, kMixer) << "the exit keeps its kind";
  EXPECT_EQ(addProcess(kCompressor, s2, s0, 210, 120), -1);
  EXPECT_STREQ(lastRefusal(), "Sources cannot be used as sinks.");
  EXPECT_EQ(addProcess(kCompressor, s0, s1, 210, 120), -1);
  EXPECT_STREQ(lastRefusal(), "Can only combine MIXER type processes.");
  EXPECT_GE(addProcess(kCompressor, s2, -1, 260, 120), 0);
  EXPECT_STREQ(lastRefusal(), "");
  // positions the document cannot hold, and none that overflows on the way
  const int before = gDoc.stateCount;
  EXPECT_EQ(addProcess(kCompressor, s2, -1, INT_MAX, 120), -1);
  EXPECT_NE(std::string(lastRefusal()).find("position x 2147483647 lies outside the diagram"), std::string::npos);
  EXPECT_EQ(addText("far", 0, -kPositionLimit - 1), -1);
  EXPECT_EQ(appendState(kFreeState, kPositionLimit + 1, 0), -1);
  EXPECT_EQ(gDoc.stateCount, before);
  EXPECT_GE(addProcess(kCompressor, gDoc.processes[gDoc.processCount - 1].exit, -1, kPositionLimit, 120), 0)
      << "a new exit beside the last column stays inside";

  // tools the closed-system analysis does not allow
  resetEngine();
  const int f0 = addSource(kFiniteSource, 60, 120);
  ASSERT_EQ(f0, 0);
  for (int type : {kCompressor, kTurbine, kRayleigh}) {
    EXPECT_EQ(addProcess(type, f0, -1, 110, 120), -1) << processTypeName(type);
    EXPECT_STREQ(lastRefusal(), "Process type not possible for USUF process.");
  }
  EXPECT_EQ(gDoc.stateCount, 1);
  EXPECT_EQ(addSource(kInfiniteSource, 60, 300), -1);
  EXPECT_STREQ(lastRefusal(), "! Can't mix steady flow analysis with unsteady.");
}

TEST_F(EngineTest, TheApiRefusesTheValuesTheDataWindowRefuses) {
  const int s0 = addSource(kInfiniteSource, 60, 120);
  const int p = addProcess(kCompressor, s0, -1, 110, 120);
  ASSERT_EQ(p, 0);
  struct Case {
    bool process;
    int index, var;
    float value;
    const char* reason;
  };
  const Case cases[] = {
      {false, 0, kP, -1e5f, "State 0: pressure -1.000e+05 Pa is not positive."},
      {false, 0, kT, 0.0f, "State 0: temperature 0.000e+00 K is not positive."},
      {false, 0, kSV, -0.5f, "State 0: specific volume -5.000e-01 m3/kg is not positive."},
      {false, 0, kVe, -50.0f, "State 0: velocity -5.000e+01 m/s is negative."},
      {false, 0, kT, 1e36f, "State 0: temperature 1.000e+36 K is out of range."},
      {false, 0, kZ, 1.0f, "always calculated"},
      {true, 0, kQ, 1.0f, "preset by the process type"},
      {true, 0, kTW, 1.0f, "does not belong to a Compressor"},
      {true, 0, kMO, -1.0f, "Process 0: mole flow -1.000e+00 kg-mole/s is not positive."},
      {true, 0, kEff, 0.0f, "Process 0: efficiency 0.000e+00 is not above 0 and at most 1."},
      {true, 0, kEff, 1.35f, "Process 0: efficiency 1.350e+00 is not above 0 and at most 1."},
  };
  for (const Case& c : cases) {
    const float before = c.process ? gDoc.processes[c.index].var[c.var] : gDoc.states[c.index].var[c.var];
    const int stored = c.process ? setProcessValue(c.index, c.var, c.value) : setStateValue(c.index, c.var, c.value);
    EXPECT_EQ(stored, 0) << c.reason;
    EXPECT_NE(std::string(lastRefusal()).find(c.reason), std::string::npos) << lastRefusal();
    const float after = c.process ? gDoc.processes[c.index].var[c.var] : gDoc.states[c.index].var[c.var];
    EXPECT_EQ(after, before) << "nothing stored: " << c.reason;
  }
  EXPECT_EQ(setStateValue(0, kP, 1e5f), 1);
  EXPECT_STREQ(lastRefusal(), "");
  EXPECT_EQ(setProcessValue(0, kEff, 1.0f), 1) << "an ideal machine";
  // what the calculation itself stores is not a given value
  EXPECT_EQ(setStateValue(1, kZ, 5.0f, kCalculated), 1);
}

// Messages that the network and the driver, or every sweep of the driver,
// met again: one message and one code per Calculate.
TEST_F(EngineTest, EachDistinctMessageOncePerCalculate) {
  struct Case {
    const char* text;
    int code;             // -1: the message records none
    void (*damage)();     // what makes the Brayton chain say it
  };
  const Case cases[] = {
      {"Species over-specified in state 0", 11,
       [] {
         const int species[2] = {0, 1};
         const float fractions[2] = {0.7f, 0.7f};
         setComposition(0, species, fractions, 2);
       }},
      {"Warning, process no. 0 decreases pressure!", -1, [] { setStateValue(1, kP, 5e4f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    resetEngine();
    clearCollector(messages);
    buildBrayton();
    c.damage();
    calculateDocument();
    EXPECT_EQ(shown(c.text), 1);
    if (c.code >= 0) {
      EXPECT_EQ(logged(c.code), 1);
    }
    calculateDocument();  // the next Calculate tells it again, once
    EXPECT_EQ(shown(c.text), 2);
    if (c.code >= 0) {
      EXPECT_EQ(logged(c.code), 2);
    }
  }
}

// Within one calculation a repeated text is left out, with its code; other
// texts keep their order and their codes.
TEST_F(EngineTest, RepeatsAreLeftOutInTheOrderFirstMet) {
  {
    const CalculationScope calculation;
    notifyMessage("first", 11);
    notifyMessage("second", 12);
    {
      const CalculationScope driver;  // the driver inside the Calculate: the same calculation
      notifyMessage("first", 11);
    }
    notifyMessage("second", 12);
  }
  ASSERT_EQ(messages.count, 2);
  EXPECT_STREQ(messages.texts[0], "first");
  EXPECT_STREQ(messages.texts[1], "second");
  EXPECT_EQ(logged(11), 1);
  EXPECT_EQ(logged(12), 1);
}

// Heat taken out of an isothermal expansion asks for a temperature below 0 K:
// the calculation is abandoned and control comes back to the caller.
TEST_F(EngineTest, AnAbandonedCalculationReturnsToTheCaller) {
  const int s0 = addSource(kInfiniteSource, 60, 120);
  const int p = addProcess(kIsothermal, s0, -1, 110, 120);
  setStateValue(s0, kP, 5e5f);
  setStateValue(gDoc.processes[p].exit, kP, 2e5f);
  setProcessValue(p, kQ, -5e4f);
  EXPECT_EQ(calculateDocument(), -1);
  EXPECT_EQ(shown("Unrealistic data set."), 1);
  EXPECT_EQ(logged(0), 1);
  EXPECT_THROW(calculateAll(), CalcAbort);  // the throwing form, for a caller with its own recovery
}

TEST_F(EngineTest, ResetEngineBringsTheWholeStateBack) {
  buildBrayton();
  gDoc.units = 0;
  autoCalculate = 0;
  entropyCheckOn = 1;
  recordError(5);
  resetEngine();
  EXPECT_EQ(gDoc.stateCount, 0);
  EXPECT_EQ(gDoc.processCount, 0);
  EXPECT_EQ(gDoc.units, 1);
  EXPECT_EQ(gDoc.flowType, kUndecided);
  EXPECT_EQ(gErrorLog.count, 0);
  EXPECT_EQ(autoCalculate, 1);
  EXPECT_EQ(entropyCheckOn, 0);
  EXPECT_EQ(currentNotifier(), &notifier);  // the client's notifier stays installed
}

TEST_F(EngineTest, NotifierCollectsAsksAndPassesDiagnostics) {
  messages.questionAnswer = 0;
  EXPECT_EQ(notifyQuestion("! Replace x File?"), 0);
  notifyMessage("first", 3);
  EXPECT_EQ(messages.count, 2);
  EXPECT_STREQ(messages.texts[1], "first");
  EXPECT_EQ(logged(3), 1);
  for (int i = 0; i < kMaxCollectedMessages + 5; ++i) notifyMessage("again");  // outside a calculation: every time
  EXPECT_EQ(messages.count, kMaxCollectedMessages);
  EXPECT_EQ(messages.dropped, 7);
  static std::string line;
  notifier.diagnostic = [](const char* text, void*) { line = text; };
  diagnostic("ERR %d", 47);
  EXPECT_EQ(line, "ERR 47");
  setNotifier(nullptr);
  EXPECT_EQ(notifyQuestion("! Quit?"), 1);  // nobody to ask: OK
}

// A saved document loads back; a cut one is refused with its reason, and
// what is not a document at all is named so before anything is read.
TEST_F(EngineTest, LoadingSaysWhyAFileIsRefused) {
  char folder[] = "/tmp/kx_engine_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/brayton.kx1", cut = std::string(folder) + "/cut.kx1";
  buildBrayton();
  ASSERT_EQ(writeDocument(path.c_str()), 1);
  resetEngine();
  ASSERT_EQ(loadDocument(path.c_str()), 1);
  EXPECT_EQ(gDoc.stateCount, 4);
  EXPECT_STREQ(lastReadFailure(), "");
  FILE* in = std::fopen(path.c_str(), "rb");
  FILE* out = std::fopen(cut.c_str(), "wb");
  ASSERT_TRUE(in && out);
  char bytes[400];
  const size_t n = std::fread(bytes, 1, sizeof bytes, in);
  ASSERT_EQ(n, sizeof bytes);
  std::fwrite(bytes, 1, n, out);
  std::fclose(in);
  std::fclose(out);
  EXPECT_EQ(loadDocument(cut.c_str()), 0);
  EXPECT_STREQ(lastReadFailure(), "truncated after 400 bytes");
  EXPECT_EQ(loadDocument(folder), 0);
  EXPECT_STREQ(lastReadFailure(), "is a folder");
  EXPECT_EQ(loadDocument((std::string(folder) + "/none.kx1").c_str()), 0);
  EXPECT_STREQ(lastReadFailure(), "no such file");
  EXPECT_EQ(messages.count, 0);  // no version note for any of them
  std::remove(path.c_str());
  std::remove(cut.c_str());
  rmdir(folder);
}

}  // namespace

// An isentropic compression from 1 to 5 bar given W = -50 kJ/kg, whose work
// relation cannot apply at the guesses of the path iteration: the engine
// says nothing unless asked, and when asked each line once, not once a guess.
TEST_F(EngineTest, DiagnosticsOnlyWhenAskedAndOncePerIteration) {
  auto build = [] {
    resetEngine();
    const int s0 = addSource(kInfiniteSource, 60, 120);
    const int p = addProcess(kIsentropic, s0, -1, 110, 120);
    ASSERT_EQ(p, 0);
    ASSERT_EQ(setStateValue(0, kP, 1e5f), 1);
    ASSERT_EQ(setStateValue(0, kVe, 0.0f), 1);
    ASSERT_EQ(setStateValue(1, kP, 5e5f), 1);
    ASSERT_EQ(setStateValue(1, kVe, 0.0f), 1);
    ASSERT_EQ(setProcessValue(p, kW, -5e4f), 1);
  };
  // nobody asked: standard output stays empty
  build();
  setNotifier(nullptr);
  std::fflush(stdout);
  FILE* capture = std::tmpfile();
  ASSERT_NE(capture, nullptr);
  const int saved = dup(fileno(stdout));
  dup2(fileno(capture), fileno(stdout));
  calculateDocument();
  std::fflush(stdout);
  dup2(saved, fileno(stdout));
  close(saved);
  EXPECT_EQ(std::ftell(capture), 0L) << "the engine printed into the host's output";
  std::fclose(capture);

  // asked through the notifier: a few lines, none repeated
  static std::vector<std::string> lines;
  lines.clear();
  build();
  collectMessages(messages, notifier);
  notifier.diagnostic = [](const char* text, void*) { lines.emplace_back(text); };
  calculateDocument();
  EXPECT_LE(lines.size(), 6u);
  for (size_t i = 0; i < lines.size(); ++i)
    for (size_t j = i + 1; j < lines.size(); ++j) EXPECT_NE(lines[i], lines[j]) << "said twice in one iteration";
}
