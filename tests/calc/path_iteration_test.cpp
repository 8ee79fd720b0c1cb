// End-state iteration of the path processes: convergence on closed-form
// cases, the first-guess and no-convergence diagnostics, guesses below 0 K,
// and the processes that do not take part or find nothing (left exactly as
// they were).
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "notify/notify.h"
#include "harness/engine_tap.h"
#include "thermo/thermo.h"
#include "thermo/thermo_fixture.h"

using namespace thermo_fixture;

namespace {

constexpr double kAirCp = 1029.6;
constexpr float kNoN = -1.0f;  // polytropic value not given

struct Given {
  int var;
  float value;
};

class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initDocument();
    makeState(0, {{0, 1.0f}});
    makeState(1, {{0, 1.0f}});
    setUpMixture(0);
    setUpMixture(1);
    r = gDoc.states[0].gasConst;
    gDoc.stateCount = 2;
    gDoc.processCount = 1;
    gDoc.flowType = kSSSF;
  }
  void makeProcess(int16_t type, float n, std::initializer_list<Given> inlet, std::initializer_list<Given> exit) {
    ProcessRecord& p = gDoc.processes[0];
    resetProcess(0);
    p.type = type;
    p.inlet = 0;
    p.exit = 1;
    if (n != kNoN) {
      p.var[kEff] = n;
      p.varStatus[kEff] = kUser;
    }
    for (const Given& g : inlet) give(0, g.var, g.value);
    for (const Given& g : exit) give(1, g.var, g.value);
  }
  void giveProcess(int var, float v, int16_t status = kUser) {
    gDoc.processes[0].var[var] = v;
    gDoc.processes[0].varStatus[var] = status;
  }
  int iterate() { return gDoc.flowType == kSSSF ? iteratePathSteady(0) : iteratePathUnsteady(0); }
  double r = 0.0;
};

// Isobaric (X = P): T_e = T_i + Q/cp and T_i/SV_i = T_e/SV_e give
// T_i = SV_i Q / (cp (SV_e - SV_i)) = 400 K for SV 0.8 -> 1.0, Q = 100 cp.
// Isothermal (X = P SV): SV_e = SV_i exp(Q/(R T)) and P_i SV_i = P_e SV_e
// give T = Q / (R ln(P_i/P_e)) = 400 K for Q = R 400 ln 2, P 2e5 -> 1e5.
TEST_F(PathTest, ConvergesOnClosedFormCases) {
  struct Case {
    const char* what;
    int16_t flowType, type;
    float n;
    bool isobaric;
    double tolerance;  // K; from the relative path-value tolerance 0.0005
  };
  const Case cases[] = {
      {"isobaric SSSF", kSSSF, kIsobaric, kNoN, true, 2.1},
      {"isobaric USUF", kUSUF, kIsobaric, kNoN, true, 2.1},
      {"polytropic n = 0.000005 as isobaric", kSSSF, kPolytropic, 0.000005f, true, 2.1},
      {"isothermal", kSSSF, kIsothermal, kNoN, false, 0.3},
      {"polytropic n = 1.000005 as isothermal", kSSSF, kPolytropic, 1.000005f, false, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    gDoc.flowType = c.flowType;
    if (c.isobaric) {
      makeProcess(c.type, c.n, {{kSV, 0.8f}, {kVe, 0.0f}}, {{kSV, 1.0f}, {kVe, 0.0f}});
      giveProcess(kQ, static_cast<float>(100.0 * kAirCp));
    } else {
      makeProcess(c.type, c.n, {{kP, 200000.0f}, {kVe, 0.0f}}, {{kP, 100000.0f}, {kVe, 0.0f}});
      giveProcess(kQ, static_cast<float>(r * 400.0 * std::log(2.0)));
    }
    ASSERT_EQ(iterate(), 1);
    const StateRecord& in = gDoc.states[0];
    const StateRecord& out = gDoc.states[1];
    EXPECT_EQ(in.varStatus[kT], kCalculated);
    EXPECT_NEAR(in.var[kT], 400.0, c.tolerance);
    if (c.isobaric) {
      EXPECT_NEAR(out.var[kT] - in.var[kT], 100.0, 0.01);
      EXPECT_LT(std::fabs(out.var[kP] - in.var[kP]) / in.var[kP], 0.0005);
    } else {
      EXPECT_LT(std::fabs(out.var[kP] * out.var[kSV] - in.var[kP] * in.var[kSV]) / (in.var[kP] * in.var[kSV]), 0.0005);
    }
  }
}

// The solution at the first guess of 444.4 K (Q = 111.1 cp) converges after
// one evaluation, which still prints the limit diagnostic.
TEST_F(PathTest, ConvergingAtTheFirstGuessPrintsTheDiagnostic) {
  for (int16_t flowType : {kSSSF, kUSUF}) {
    SCOPED_TRACE(flowType);
    SetUp();
    gDoc.flowType = flowType;
    makeProcess(kIsobaric, kNoN, {{kSV, 0.8f}, {kVe, 0.0f}}, {{kSV, 1.0f}, {kVe, 0.0f}});
    giveProcess(kQ, static_cast<float>(111.1 * kAirCp));
    DiagnosticCapture capture;
    EXPECT_EQ(iterate(), 1);
    EXPECT_FLOAT_EQ(gDoc.states[0].var[kT], 444.4f);
    EXPECT_EQ(capture.text(), flowType == kSSSF ? "ERR 44H2\n" : "ERR 44H1\n");
  }
}

std::vector<std::string>& shownMessages() {
  static std::vector<std::string> shown;
  return shown;
}

// Messages the engine shows from now on land in shownMessages().
void tapMessages() {
  shownMessages().clear();
  kxtest::tapEngineMessages([](const char* text, int) { shownMessages().push_back(text); });
}

void expectUnchanged(const StateRecord& before, const StateRecord& after) {
  for (int v = 0; v < kStateVars; ++v) {
    EXPECT_EQ(after.varStatus[v], before.varStatus[v]) << v;
    EXPECT_EQ(after.var[v], before.var[v]) << v;
  }
}

// Equal volumes at both ends with heat added: no inlet temperature puts both
// ends on one isobar. After the 1000 evaluations of the heat form and the
// search over the span both ends are as they were (a value marked C is
// always a result).
TEST_F(PathTest, NoSolutionLeavesBothEndsAsTheyWere) {
  makeProcess(kIsobaric, kNoN, {{kSV, 1.0f}, {kVe, 0.0f}}, {{kSV, 1.0f}, {kVe, 0.0f}});
  giveProcess(kQ, static_cast<float>(100.0 * kAirCp));
  const StateRecord in = gDoc.states[0], out = gDoc.states[1];
  DiagnosticCapture capture;
  EXPECT_EQ(iterate(), 0);
  EXPECT_EQ(capture.text(), "ERR 44H2\n");
  expectUnchanged(in, gDoc.states[0]);
  expectUnchanged(out, gDoc.states[1]);
}

// A form that cannot run (an isentropic path without W, an SSSF isobar with
// only W) returns at once and leaves both ends as they were.
TEST_F(PathTest, FormThatCannotRunLeavesBothEnds) {
  struct Case {
    const char* what;
    int16_t type;
    bool heat, work;
  };
  const Case cases[] = {
      {"isentropic without work", kIsentropic, true, false},
      {"isobaric SSSF with only W", kIsobaric, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.type == kIsentropic)
      makeProcess(c.type, kNoN, {{kP, 200000.0f}, {kVe, 0.0f}}, {{kP, 100000.0f}, {kVe, 0.0f}});
    else
      makeProcess(c.type, kNoN, {{kSV, 0.8f}, {kVe, 0.0f}}, {{kSV, 1.0f}, {kVe, 0.0f}});
    if (c.heat) giveProcess(kQ, 0.0f, kPreset);
    if (c.work) giveProcess(kW, 5000.0f);
    const StateRecord in = gDoc.states[0], out = gDoc.states[1];
    EXPECT_EQ(iterate(), 0);
    expectUnchanged(in, gDoc.states[0]);
    expectUnchanged(out, gDoc.states[1]);
  }
}

// Isobaric from SV 2 to 1 m3/kg giving off 500 kJ/kg: T(e) = T(i) - Q/cp and
// T(e) = T(i)/2 give T(i) = 2 Q/cp = 971.2 K. From the first guess of 444.4 K
// the exit would lie below 0 K: that guess fails, the search finds the answer,
// and nothing is shown to the user.
TEST_F(PathTest, GuessesThatLeadBelowZeroAreNotTheUsersFault) {
  const double q = 500000.0, t1 = 2.0 * q / kAirCp;
  for (int16_t flowType : {kSSSF, kUSUF}) {
    SCOPED_TRACE(flowType);
    SetUp();
    gDoc.flowType = flowType;
    makeProcess(kIsobaric, kNoN, {{kSV, 2.0f}, {kVe, 0.0f}}, {{kSV, 1.0f}, {kVe, 0.0f}});
    giveProcess(kQ, static_cast<float>(-q));
    resetErrorLog();
    tapMessages();
    EXPECT_EQ(iterate(), 1);
    kxtest::tapEngineMessages(nullptr);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(gErrorLog.count, 0);
    const StateRecord& in = gDoc.states[0];
    const StateRecord& out = gDoc.states[1];
    EXPECT_EQ(in.varStatus[kT], kCalculated);
    EXPECT_NEAR(in.var[kT], t1, 0.0005 * t1);
    EXPECT_NEAR(out.var[kT], in.var[kT] - q / kAirCp, 0.01);
    EXPECT_LT(std::fabs(out.var[kP] - in.var[kP]) / in.var[kP], 0.0005);
  }
}

// Heat taken out beyond what any inlet temperature of the span holds: every
// guess leads below 0 K, so the data are impossible and the calculation is
// abandoned with the message, as an end state below 0 K always is.
TEST_F(PathTest, EveryGuessBelowZeroAbandons) {
  makeProcess(kIsobaric, kNoN, {{kSV, 2.0f}, {kVe, 0.0f}}, {{kSV, 1.0f}, {kVe, 0.0f}});
  giveProcess(kQ, static_cast<float>(-2e5 * kAirCp));  // T(e) = T(i) - 200000 K
  const StateRecord in = gDoc.states[0], out = gDoc.states[1];
  resetErrorLog();
  tapMessages();
  EXPECT_THROW(iterate(), CalcAbort);
  kxtest::tapEngineMessages(nullptr);
  EXPECT_EQ(shownMessages(), std::vector<std::string>{"End state at neg. temperature!"});
  ASSERT_EQ(gErrorLog.count, 1);
  EXPECT_EQ(gErrorLog.codes[0], 13);
  expectUnchanged(in, gDoc.states[0]);
  expectUnchanged(out, gDoc.states[1]);
}

TEST_F(PathTest, ProcessesThatDoNotTakePartAreLeftAlone) {
  struct Case {
    const char* what;
    int16_t type;
    float n;
    std::initializer_list<Given> inlet, exit;
    bool heat, work;
  };
  const Case cases[] = {
      {"compressor", kCompressor, kNoN, {{kSV, 0.8f}, {kVe, 0.0f}}, {{kSV, 1.0f}, {kVe, 0.0f}}, true, false},
      {"both temperatures known", kIsobaric, kNoN, {{kT, 300.0f}, {kVe, 0.0f}}, {{kT, 400.0f}, {kVe, 0.0f}}, true, false},
      {"isentropic with S known", kIsentropic, kNoN, {{kS, 3000.0f}, {kVe, 0.0f}}, {{kSV, 1.0f}, {kVe, 0.0f}}, false, true},
      {"isobaric with P known", kIsobaric, kNoN, {{kP, 200000.0f}, {kVe, 0.0f}}, {{kSV, 1.0f}, {kVe, 0.0f}}, true, false},
      {"n = 0.000005 with P known", kPolytropic, 0.000005f, {{kP, 200000.0f}, {kVe, 0.0f}}, {{kSV, 1.0f}, {kVe, 0.0f}}, true, false},
      {"n = 2e30 with SV known", kPolytropic, 2e30f, {{kP, 200000.0f}, {kVe, 0.0f}}, {{kSV, 1.0f}, {kVe, 0.0f}}, true, false},
      {"polytropic without n", kPolytropic, kNoN, {{kSV, 0.8f}, {kVe, 0.0f}}, {{kSV, 1.0f}, {kVe, 0.0f}}, true, false},
      {"velocity unknown", kIsobaric, kNoN, {{kSV, 0.8f}}, {{kSV, 1.0f}, {kVe, 0.0f}}, true, false},
      {"neither Q nor W", kIsobaric, kNoN, {{kSV, 0.8f}, {kVe, 0.0f}}, {{kSV, 1.0f}, {kVe, 0.0f}}, false, false},
      {"exit lacks two values", kIsobaric, kNoN, {{kSV, 0.8f}, {kVe, 0.0f}}, {{kVe, 0.0f}}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    makeProcess(c.type, c.n, c.inlet, c.exit);
    if (c.heat) giveProcess(kQ, c.type == kIsentropic ? 0.0f : 5000.0f, c.type == kIsentropic ? kPreset : kUser);
    if (c.work) giveProcess(kW, 5000.0f);
    completeState(0);
    completeState(1);
    const StateRecord in = gDoc.states[0], out = gDoc.states[1];
    EXPECT_EQ(iterate(), 0);
    expectUnchanged(in, gDoc.states[0]);
    expectUnchanged(out, gDoc.states[1]);
  }
}

}  // namespace
