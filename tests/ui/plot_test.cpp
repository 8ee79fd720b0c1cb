// Property plots: rounded steps and ticks, path sampling and the chart.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "reports/reports.h"
#include "ui/data_fixture.h"

namespace {

using kxdata::DataTest;

// A user-typed state of the mixture at rest at 1 bar and t K.
void atRestAtOneBar(int state, float t) {
  kxdata::setUser(state, kP, 100000.0f);
  kxdata::setUser(state, kT, t);
  kxdata::setUser(state, kVe, 0.0f);
}

// --------------------------------------------------------------------------
// Steps and ticks
// --------------------------------------------------------------------------
TEST(PlotSteps, NiceStepRoundsToTheNearestTableEntry) {
  struct Case {
    float raw, step;
  };
  const Case cases[] = {
      {350.0f, 400.0f},   // 35 lies half way between 30 and 40: the upper one
      {0.07f, 0.06f},     // 7 is nearer to 6 than to 10
      {364.0f, 400.0f},   // 36.4 -> 40
      {12.4f, 10.0f},     // 12.4 is nearer to 10 than to 15
      {2.5f, 3.0f},       // a tie between 2 and 3 goes up
      {1.0f, 1.0f},       // 10 exactly, scaled back
      {1.7e6f, 1.5e6f},   // 17 -> 15
      {0.0f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(niceStep(c.raw), c.step, c.step * 1e-6f) << c.raw;
}

TEST(PlotSteps, StepsWithoutAPowerOfTenGiveZero) {
  EXPECT_NEAR(niceStep(3e38f), 3e38f, 1e32f);  // 30 x 10^37, still a float
  EXPECT_EQ(niceStep(INFINITY), 0.0f);         // ERR 103: no power of ten brings it into range
  EXPECT_EQ(niceStep(NAN), 0.0f);
}

TEST(PlotSteps, TemperatureAxisFrom300To1000Kelvin) {
  // 300..1000 K with the 2 % margins: about 286..1014, step 400.
  float min = 286.0f, max = 1014.0f;
  const float step = niceStep(std::fabs(max - min) * 0.5f);
  ASSERT_EQ(step, 400.0f);
  float ticks[kMaxTicks];
  const int n = axisTicks(ticks, step, max, min);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(ticks[0], 0.0f);
  EXPECT_EQ(ticks[1], 800.0f);
  EXPECT_EQ(ticks[2], 1600.0f);
  EXPECT_EQ(min, 0.0f);
  EXPECT_EQ(max, 1600.0f);
}

TEST(PlotSteps, TicksOfARangeAcrossZero) {
  float min = -250.0f, max = 250.0f;
  float ticks[kMaxTicks];
  const int n = axisTicks(ticks, 200.0f, max, min);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(ticks[0], -400.0f);
  EXPECT_EQ(ticks[1], 0.0f);
  EXPECT_EQ(ticks[2], 400.0f);
  EXPECT_EQ(max, 400.0f);
}

TEST(PlotSteps, TicksFarFromZeroStayBoundedAndOrdered) {
  // The lower limit is more than 20000 steps away from 0 and four digits
  // cannot tell neighbouring steps apart.
  float min = 1.0e6f, max = 1.0e6f + 10.0f;
  float ticks[kMaxTicks];
  const int n = axisTicks(ticks, 5.0f, max, min);
  ASSERT_GE(n, 1);
  ASSERT_LE(n, kMaxTicks);
  for (int i = 1; i < n; ++i) EXPECT_GT(ticks[i], ticks[i - 1]);
  EXPECT_LE(min, 1.0e6f);
  EXPECT_TRUE(std::isfinite(max));
}

// --------------------------------------------------------------------------
// Sampling along a process path
// --------------------------------------------------------------------------
int pixelX(float v) {
  int x, y;
  pagePoint(0.25f + 0.5f * (v - gPlotRange.xMin) / (gPlotRange.xMax - gPlotRange.xMin), 0.5f, x, y);
  return x;
}

int pixelY(float v) {
  int x, y;
  pagePoint(0.5f, 0.3f + 0.5f * (v - gPlotRange.yMin) / (gPlotRange.yMax - gPlotRange.yMin), x, y);
  return y;
}

// The colour `colour` within one pixel of (x, y).
bool near(int x, int y, int colour) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (grGetPixel(x + dx, y + dy) == colour) return true;
  return false;
}

TEST_F(DataTest, CompressorIsStraightInColour13AndHeaterFollowsItsIsobar) {
  braytonChain();
  gPlotRange = {2800.0f, 4400.0f, 0.0f, 2000.0f};
  grClear(15);
  sampleProcess(0, false);  // compressor 0 -> 1
  sampleProcess(1, false);  // isobaric heater 1 -> 2
  const StateRecord& s0 = gDoc.states[0];
  const StateRecord& s1 = gDoc.states[1];
  const StateRecord& s2 = gDoc.states[2];
  const float sMid = 0.5f * (s0.var[kS] + s1.var[kS]), tMid = 0.5f * (s0.var[kT] + s1.var[kT]);
  EXPECT_TRUE(near(pixelX(sMid), pixelY(tMid), 13));

  // At constant pressure and constant cp, T(s) = T1 exp((s - s1) / cp): the
  // curve passes below the chord between the end points.
  const float cp = 1029.6f;
  const float sHalf = 0.5f * (s1.var[kS] + s2.var[kS]);
  const float tCurve = s1.var[kT] * std::exp((sHalf - s1.var[kS]) / cp);
  EXPECT_TRUE(near(pixelX(sHalf), pixelY(tCurve), 1));
  const float tChord = 0.5f * (s1.var[kT] + s2.var[kT]);
  ASSERT_GT(pixelY(tCurve) - pixelY(tChord), 3);  // clearly apart on the screen
  EXPECT_FALSE(near(pixelX(sHalf), pixelY(tChord), 1));
}

TEST_F(DataTest, MeasuringAProcessWidensTheRangeToItsEnds) {
  braytonChain();
  gPlotRange = {3.4e38f, -3.4e38f, 3.4e38f, -3.4e38f};
  sampleProcess(1, true);
  EXPECT_NEAR(gPlotRange.yMax, 1200.0f, 0.5f);
  EXPECT_NEAR(gPlotRange.xMax, gDoc.states[2].var[kS], 0.5f);
  // The inlet is not a sample of a curved process; the first sample lies one step on.
  EXPECT_GT(gPlotRange.yMin, gDoc.states[1].var[kT]);
}

TEST_F(DataTest, AvailabilityAxesAreDrivenThroughPressureOrVolume) {
  braytonChain();
  struct Case {
    int x, y;
    int driven;  // the variable that walks from the inlet to the exit
  };
  // The heater keeps P: with T on the other axis T walks; with P on the other
  // axis availability is driven through SV.
  const Case cases[] = {{kZ, kT, kT}, {kT, kZ, kT}, {kP, kZ, kSV}, {kZ, kP, kSV}};
  const StateRecord& exit = gDoc.states[2];
  for (const Case& c : cases) {
    xVariable = static_cast<int16_t>(c.x);
    yVariable = static_cast<int16_t>(c.y);
    gPlotRange = {3.4e38f, -3.4e38f, 3.4e38f, -3.4e38f};
    sampleProcess(1, true);
    const StateRecord& last = gDoc.states[kScratch];
    EXPECT_EQ(last.varStatus[c.driven], kCalculated) << c.x << "," << c.y;
    EXPECT_NEAR(last.var[c.driven], exit.var[c.driven], std::fabs(exit.var[c.driven]) * 1e-4f);
    EXPECT_NEAR(last.var[kZ], exit.var[kZ], std::fabs(exit.var[kZ]) * 1e-3f) << c.x << "," << c.y;
    EXPECT_EQ(xVariable, c.x);
    EXPECT_EQ(yVariable, c.y);
  }
}

TEST_F(DataTest, PolytropicPathUnderUsufEndsOnTheExitState) {
  oneProcess(kPolytropic, kFiniteSource);
  atRestAtOneBar(0, 300.0f);
  user(1, kVe, 0.0f);
  user(1, kP, 1000000.0f);
  userProcess(0, kEff, 1.3f);
  solveNetwork();
  calculate();
  ASSERT_EQ(stateCompleteness(1), 1);
  // T2 = T1 (P2/P1)^((n-1)/n)
  EXPECT_NEAR(gDoc.states[1].var[kT], 300.0 * std::pow(10.0, 0.3 / 1.3), 0.05);
  gPlotRange = {3.4e38f, -3.4e38f, 3.4e38f, -3.4e38f};
  sampleProcess(0, true);
  EXPECT_NEAR(gDoc.states[kScratch].var[kT], gDoc.states[1].var[kT], 0.05f);
  EXPECT_NEAR(gDoc.states[kScratch].var[kS], gDoc.states[1].var[kS], 0.05f);
}

// --------------------------------------------------------------------------
// The chart
// --------------------------------------------------------------------------
// Plots and returns the chart as the screen showed it while it waited.
kxui::Shot plotShot(const kxtest::TempFolder& folder) {
  setenv("KX_SHOTS", folder.path().c_str(), 1);
  {
    kxtest::PlaybackSource source(kxtest::Recording(gDoc.screenScale).key(13));
    plotDiagram();
  }
  unsetenv("KX_SHOTS");
  waitForScreenshots();
  char names[4][100];
  const int n = listDirectory(folder.path().c_str(), "*.png", names, 4);
  if (n != 1) return {};
  return kxui::readShot(folder.file(names[0]));
}

TEST_F(DataTest, OneStateAlonePlotsOneNumberedPoint) {
  ASSERT_EQ(source(60, 120), 0);
  atRestAtOneBar(0, 300.0f);
  completeState(0);
  ASSERT_EQ(stateCompleteness(0), 1);
  kxtest::TempFolder shots;
  const kxui::Shot shot = plotShot(shots);
  ASSERT_GT(shot.width, 0);
  // S = 3039 and T = 300 widened by 10 % and 2 %: x 2723..3355 gives step 300
  // and ticks 2700, 3300, 3900; y 268.8..331.2 gives step 30 and 240, 300, 360.
  EXPECT_NEAR(gPlotRange.xMin, 2700.0f, 1e-3f);
  EXPECT_NEAR(gPlotRange.xMax, 3900.0f, 1e-3f);
  EXPECT_NEAR(gPlotRange.yMin, 240.0f, 1e-3f);
  EXPECT_NEAR(gPlotRange.yMax, 360.0f, 1e-3f);
  const int x = pixelX(gDoc.states[0].var[kS]), y = pixelY(300.0f);
  EXPECT_EQ(shot.at(x, y), 4);  // the cross
  int numberPixels = 0;          // the "0" a quarter character right of and below it
  for (int dy = 0; dy < lineHeight + 4; ++dy)
    for (int dx = 0; dx < charWidth + 4; ++dx)
      if (shot.at(x + charWidth / 4 + dx, y + lineHeight / 4 + dy) == 4) ++numberPixels;
  EXPECT_GT(numberPixels, 4);
}

TEST_F(DataTest, OneStateWithANegativeValueStillGetsAnAxis) {
  ASSERT_EQ(source(60, 120), 0);
  atRestAtOneBar(0, 250.0f);
  completeState(0);
  xVariable = kH;  // h = 1029.6 (250 - 298) = -49420.8 J/kg
  kxtest::TempFolder shots;
  const kxui::Shot shot = plotShot(shots);
  ASSERT_GT(shot.width, 0);
  // -54362.9 .. -44478.7, with margins -54560.6 .. -44277.1: step 5000,
  // ticks -55000, -45000, -35000.
  EXPECT_NEAR(gPlotRange.xMin, -55000.0f, 1e-2f);
  EXPECT_NEAR(gPlotRange.xMax, -35000.0f, 1e-2f);
  EXPECT_EQ(shot.at(pixelX(gDoc.states[0].var[kH]), pixelY(250.0f)), 4);
}

TEST_F(DataTest, BraytonChartShowsStraightMachinesAndCurvedPaths) {
  braytonChain();
  kxtest::TempFolder shots;
  const kxui::Shot shot = plotShot(shots);
  ASSERT_GT(shot.width, 0);
  auto midpointColour = [&](int a, int b) {
    const StateRecord& i = gDoc.states[a];
    const StateRecord& e = gDoc.states[b];
    const int x = pixelX(0.5f * (i.var[kS] + e.var[kS])), y = pixelY(0.5f * (i.var[kT] + e.var[kT]));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (shot.at(x + dx, y + dy) == 13) return 13;
    return shot.at(x, y);
  };
  EXPECT_EQ(midpointColour(0, 1), 13);  // compressor
  EXPECT_EQ(midpointColour(2, 3), 13);  // turbine
  EXPECT_NE(midpointColour(1, 2), 13);  // the heater is a curve in colour 1
  // After the key the chart is gone and the diagram is back.
  EXPECT_EQ(grGetPixel(pixelX(gDoc.states[1].var[kS]), pixelY(gDoc.states[1].var[kT])), 7);
}

TEST_F(DataTest, NothingCompleteDrawsNothing) {
  ASSERT_EQ(source(60, 120), 0);
  const std::vector<uint8_t> before = screen();
  kxtest::PlaybackSource source(feed().key(13));
  plotDiagram();
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(source.consumed(), 0);
}

}  // namespace
