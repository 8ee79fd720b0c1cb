// The maximal diagram of the shared fixture: every process type, both
// junction kinds and a reactor, calculated completely and without a message,
// also after a round trip through a document file.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "calc/calc_fixture.h"
#include "harness/harness.h"
#include "harness/maximal_document.h"
#include "thermo/thermo.h"

namespace {

using calc_fixture::shownMessages;

class MaximalDocument : public calc_fixture::CalcTest {
 protected:
  // Calculates gDoc with the entropy check on and checks that nothing is left open.
  void expectCompleteAndQuiet() {
    entropyCheckOn = 1;
    solveNetwork();
    EXPECT_EQ(calculate(), 1);
    for (const std::string& m : shownMessages()) ADD_FAILURE() << "message: " << m;
    EXPECT_EQ(gErrorLog.count, 0);
    for (int s = 0; s < gDoc.stateCount; ++s) {
      EXPECT_EQ(stateCompleteness(s), 1) << "state " << s;
      for (int v = 0; v < kStateVars; ++v) {
        if (isKnown(gDoc.states[s].varStatus[v])) {
          EXPECT_TRUE(std::isfinite(gDoc.states[s].var[v])) << "state " << s << " var " << v;
        }
      }
    }
    for (int p = 0; p < gDoc.processCount; ++p) {
      EXPECT_EQ(processComplete(p), 1) << "process " << p;
      EXPECT_TRUE(isKnown(gDoc.processes[p].varStatus[kW])) << "process " << p;
    }
  }
};

TEST_F(MaximalDocument, HoldsEveryProcessTypeAtFullCapacity) {
  kxtest::buildMaximalDocument();
  EXPECT_EQ(gDoc.stateCount, kMaxStates);
  EXPECT_EQ(gDoc.processCount, kMaxProcesses);
  std::set<int> types;
  for (int p = 0; p < gDoc.processCount; ++p) types.insert(gDoc.processes[p].type);
  EXPECT_EQ(types, (std::set<int>{kCompressor, kTurbine, kReactor, kMixer, kRayleigh, kIsobaric, kIsothermal,
                                  kIsentropic, kIsochoric, kPolytropic, kIrreversible, kNozzle, kDiffuser}));
  EXPECT_EQ(gDoc.processes[kxtest::kMaximalDocumentReactor].type, kReactor);
  EXPECT_EQ(exitsAreMixers(), 1);
  EXPECT_EQ(noSourceAsExit(), 1);
}

TEST_F(MaximalDocument, CalculatesEveryValueWithoutAMessage) {
  kxtest::buildMaximalDocument();
  expectCompleteAndQuiet();
  // Methane burnt in 15 kg-mole of air (O2 0.21, N2 0.79) per kg-mole:
  // CO2 1, H2O 2, N2 11.85 and O2 1.15 of 16 kg-mole, and mass kept.
  const ProcessRecord& reactor = gDoc.processes[kxtest::kMaximalDocumentReactor];
  const StateRecord& products = gDoc.states[reactor.exit];
  const double expected[][2] = {{2, 1.0 / 16}, {1, 2.0 / 16}, {5, 11.85 / 16}, {4, 1.15 / 16}};
  ASSERT_EQ(products.specieCount, 4);
  for (const auto& e : expected) {
    bool found = false;
    for (int k = 0; k < products.specieCount; ++k) {
      if (products.composition[k].specie != static_cast<int>(e[0])) continue;
      EXPECT_NEAR(products.composition[k].fraction, e[1], 1e-6) << "specie " << e[0];
      found = true;
    }
    EXPECT_TRUE(found) << "specie " << e[0];
  }
  EXPECT_NEAR(reactor.var[kMO], 16.0, 1e-4);
  EXPECT_NEAR(gDoc.processes[29].var[kMA], gDoc.processes[0].var[kMA] + gDoc.processes[11].var[kMA] +
                                               gDoc.processes[13].var[kMA], 1e-3);
}

TEST_F(MaximalDocument, CalculatesTheSameAfterAFileRoundTrip) {
  const kxtest::TempFolder folder;
  const std::string path = folder.file("maximal.kx1");
  ASSERT_TRUE(kxtest::writeMaximalDocument(path));
  solveNetwork();
  calculate();
  const Document built = gDoc;
  initDocument();
  ASSERT_EQ(readDocument(path.c_str()), 1);
  expectCompleteAndQuiet();
  for (int s = 0; s < kMaxStates; ++s) {
    for (int v = 0; v < kStateVars; ++v) EXPECT_EQ(gDoc.states[s].var[v], built.states[s].var[v]) << s << " " << v;
  }
}

}  // namespace
