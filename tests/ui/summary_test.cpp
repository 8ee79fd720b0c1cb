// Summary windows: flow-summary columns and paging, the work/heat totals as
// shown, and the reference properties of a state.
#include <gtest/gtest.h>

#include <cmath>

#include "reports/reports.h"
#include "ui/data_fixture.h"

namespace {

using kxdata::DataTest;

TEST_F(DataTest, FlowColumnOrdersTheEndValues) {
  braytonChain();
  // The compressor raises P and T; the turbine lowers both: MIN is the exit there.
  const FlowColumn compressor = flowSummaryColumn(0);
  EXPECT_EQ(compressor.pMin, 100000.0f);
  EXPECT_EQ(compressor.pMax, 1000000.0f);
  EXPECT_EQ(compressor.tMin, 300.0f);
  EXPECT_EQ(compressor.tMax, gDoc.states[1].var[kT]);
  const FlowColumn turbine = flowSummaryColumn(2);
  EXPECT_EQ(turbine.pMin, gDoc.states[3].var[kP]);
  EXPECT_EQ(turbine.pMax, gDoc.states[2].var[kP]);
  EXPECT_EQ(turbine.tMin, gDoc.states[3].var[kT]);
  EXPECT_EQ(turbine.tMax, 1200.0f);
}

TEST_F(DataTest, EnglishUnitsConvertEverythingButTheMolecularWeight) {
  braytonChain();
  const FlowColumn si = flowSummaryColumn(0);
  gDoc.units = 0;
  const FlowColumn english = flowSummaryColumn(0);
  EXPECT_FLOAT_EQ(english.moleWt, 28.97f);
  EXPECT_EQ(english.moleWt, si.moleWt);
  EXPECT_NEAR(english.pMin, 100000.0f * 1.4503775e-4f, 1e-3f);  // 14.5 psia
  EXPECT_NEAR(english.tMin, 540.0f, 1e-3f);                      // 300 K in R
  EXPECT_NEAR(english.mass, 28.97f * 2.2046225f, 1e-3f);
}

TEST_F(DataTest, FlowSummaryShowsItsProcessesPageByPage) {
  braytonChain();
  // With 8-pixel characters the columns start at 264 and 12 characters apart:
  // 264, 360 and 456 fit before x 560, so 4 processes need two pages.
  ASSERT_EQ(charWidth, 8);
  EXPECT_EQ(flowSummaryColumnsPerPage(), 3);
  kxtest::PlaybackSource source(feed().key(' ').key(' ').key(' '));
  showFlowSummary();
  EXPECT_EQ(source.consumed(), 2);  // one key after the first page, one after the last
}

TEST_F(DataTest, FlowSummaryOfAnEmptyDiagramShowsNothing) {
  const std::vector<uint8_t> before = screen();
  kxtest::PlaybackSource source(feed().key(' '));
  showFlowSummary();
  showWorkHeatSummary();
  EXPECT_EQ(source.consumed(), 0);
  EXPECT_EQ(screen(), before);
}

TEST(SummarySpecies, ListedInOrderOfFirstAppearance) {
  initDocument();
  gDoc.stateCount = 3;
  for (int s = 0; s < 3; ++s) resetState(s);
  const int16_t species[3][3] = {{3, 1, -1}, {1, 4, 3}, {0, -1, -1}};
  for (int s = 0; s < 3; ++s)
    for (int e = 0; e < 3 && species[s][e] >= 0; ++e) {
      gDoc.states[s].composition[e] = {species[s][e], 0.5f, kUser};
      gDoc.states[s].specieCount = static_cast<int16_t>(e + 1);
    }
  int16_t list[kMaxSpecies];
  ASSERT_EQ(speciesInUse(list, kMaxSpecies), 4);
  EXPECT_EQ(list[0], 3);
  EXPECT_EQ(list[1], 1);
  EXPECT_EQ(list[2], 4);
  EXPECT_EQ(list[3], 0);
}

// --------------------------------------------------------------------------
// Work and heat
// --------------------------------------------------------------------------
// The Brayton chain with round numbers: W -100, 0, 250, 0 and Q 0, 400, 0,
// -300 J/kg, 2 kg/s through every process, 2 kg/s entering from the source.
void roundNumbers() {
  const float w[4] = {-100.0f, 0.0f, 250.0f, 0.0f}, q[4] = {0.0f, 400.0f, 0.0f, -300.0f};
  for (int p = 0; p < 4; ++p) {
    kxdata::setUserProcess(p, kW, w[p]);
    kxdata::setUserProcess(p, kQ, q[p]);
    kxdata::setUserProcess(p, kMA, 2.0f);
  }
}

TEST_F(DataTest, WorkHeatValuesInBothUnitSystems) {
  braytonChain();
  roundNumbers();
  struct Case {
    int16_t units;
    float energy;  // J/kg to the shown unit
    float mass;    // kg to the shown unit
  };
  const Case cases[] = {{1, 1.0f, 1.0f}, {0, 4.2959111e-4f, 2.2046225f}};
  for (const Case& c : cases) {
    gDoc.units = c.units;
    WorkHeatTotals t{};
    ASSERT_EQ(evaluateWorkHeat(t), 1);
    float v[10];
    bool efficiencyKnown = false;
    workHeatValues(t, v, efficiencyKnown);
    const float expected[10] = {100.0f * c.energy, 250.0f * c.energy, 150.0f * c.energy,
                                400.0f * c.energy, 300.0f * c.energy, 100.0f * c.energy,
                                0.375f,            v[7],              2.0f * c.mass, v[9]};
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(v[k], expected[k], std::fabs(expected[k]) * 1e-5f) << k;
    EXPECT_TRUE(efficiencyKnown);
  }
}

TEST_F(DataTest, EfficiencyIsNotAvailableWithoutHeatInput) {
  braytonChain();
  roundNumbers();
  kxdata::setUserProcess(1, kQ, -50.0f);
  WorkHeatTotals t{};
  ASSERT_EQ(evaluateWorkHeat(t), 1);
  float v[10];
  bool efficiencyKnown = true;
  workHeatValues(t, v, efficiencyKnown);
  EXPECT_FALSE(efficiencyKnown);
}

TEST_F(DataTest, MissingMassFlowShowsTheMessageAndNoValues) {
  braytonChain();
  gDoc.processes[3].varStatus[kMA] = kUnknown;
  kxtest::PlaybackSource source(feed().key(' ').key(' '));
  showWorkHeatSummary();
  EXPECT_TRUE(saw("Can't evaluate Work/Heat. Missing mass flow data."));
  EXPECT_EQ(source.consumed(), 1);  // the key that acknowledges the message; no values to wait on
}

TEST_F(DataTest, ZeroMassFromTheSourcesIsRefusedNotDivided) {
  braytonChain();
  kxdata::setUserProcess(0, kMA, 0.0f);
  kxtest::PlaybackSource source(feed().key(' '));
  showWorkHeatSummary();  // a division by zero would abandon through checkFloatingPoint
  checkFloatingPoint();
  EXPECT_TRUE(saw("Can't evaluate Work/Heat. Missing mass flow data."));
}

// --------------------------------------------------------------------------
// Reference properties
// --------------------------------------------------------------------------
TEST_F(DataTest, ReferencePropertiesOfPureAir) {
  braytonChain();
  float v[9];
  referenceValues(2, v);  // 1200 K, pure air: cp constant 1029.6
  const float r = 1000.0f * 8.31434f / 28.97f;
  EXPECT_NEAR(v[0], 0.0f, 1e-3f);              // Ref H
  EXPECT_EQ(v[1], 100000.0f);                  // Ref P
  EXPECT_EQ(v[2], 298.0f);                     // Ref T
  EXPECT_NEAR(v[3], -r * 298.0f, 0.05f);       // Ref U = h_ref - R T0
  EXPECT_NEAR(v[4], 3032.3f, 1e-2f);           // Ref S of one specie, no mixing term
  EXPECT_NEAR(v[5], r, 1e-3f);                 // gas constant
  EXPECT_NEAR(v[6], 1029.6f, 1e-3f);           // cp at 298 K
  EXPECT_NEAR(v[7], 1029.6f, 1e-3f);           // cp at the state's 1200 K
  EXPECT_NEAR(v[8], 28.97f, 1e-4f);
}

TEST_F(DataTest, ReferencePropertiesPanelRestoresTheScreen) {
  braytonChain();
  redrawScreen();
  const std::vector<uint8_t> before = screen();
  kxtest::PlaybackSource source(feed().press(300, 200).release(300, 200));
  showReferenceProperties(1);
  EXPECT_EQ(source.consumed(), 1);
  EXPECT_EQ(screen(), before);
}

}  // namespace
