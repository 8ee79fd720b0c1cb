// Property plots: the chart of two state properties with every complete
// state as a numbered point and every process drawn along its computed path.
//
//   1. Axis variables and page coordinates
//   2. Rounded steps and ticks
//   3. Sampling a process path (the points come from chart/)
//   4. The chart
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chart/chart.h"
#include "document/document.h"
#include "notify/notify.h"
#include "platform/platform.h"
#include "thermo/thermo.h"
#include "ui/ui.h"

// ===========================================================================
// 1. Axis variables and page coordinates
// ===========================================================================
const char* const kPlotVariableItems[7] = {
    "P Pressure", "T Temperature", "V Specific Volume", "H Enthalpy",
    "U Int. Energy", "S Entropy", "Z Availability"};

int16_t xVariable = kS;
int16_t yVariable = kT;
// The value range of both axes, shared by the whole chart: plotDiagram starts it, widen stretches
// it, addMargins and axisTicks open it outwards, and pageX and pageY divide by its width. Nothing
// can be placed before each maximum lies above its minimum.
PlotRange gPlotRange = {0.0f, 0.0f, 0.0f, 0.0f};

namespace {

constexpr float kHuge = 3.4028235e38f;
constexpr float kFrameLeft = 0.25f, kFrameBottom = 0.3f, kFrameSize = 0.5f;
constexpr int kStraightColour = 13;
constexpr int kPathColour = 1;
constexpr int kTextColour = 4;
constexpr int kFrameColour = 8;
constexpr int kLimitSteps = 20000;     // steps from 0 to the lower axis limit

float pageX(float v) {
  const PlotRange& r = gPlotRange;
  // The minimum lands on 0.25 and the maximum on 0.75. In a range of 100 to 300 the value 200
  // gives 0.25 + 0.5 * 100 / 200 = 0.5.
  return kFrameLeft + kFrameSize * (v - r.xMin) / (r.xMax - r.xMin);
}

float pageY(float v) {
  const PlotRange& r = gPlotRange;
  return kFrameBottom + kFrameSize * (v - r.yMin) / (r.yMax - r.yMin);
}

void widen(float x, float y) {
  PlotRange& r = gPlotRange;
  // Four separate tests, not else-if pairs, because the first point has to replace both ends of
  // the reversed starting range. A NaN fails them all and leaves the range as it was.
  if (x < r.xMin) r.xMin = x;
  if (x > r.xMax) r.xMax = x;
  if (y < r.yMin) r.yMin = y;
  if (y > r.yMax) r.yMax = y;
}

void pageLine(float px1, float py1, float px2, float py2) {
  int x1, y1, x2, y2;
  pagePoint(px1, py1, x1, y1);
  pagePoint(px2, py2, x2, y2);
  grLine(x1, y1, x2, y2);
}

void valueLine(float x1, float y1, float x2, float y2) {
  pageLine(pageX(x1), pageY(y1), pageX(x2), pageY(y2));
}

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

void pagePoint(float px, float py, int& x, int& y) {
  const int w = screenWidth - 1, h = screenHeight - 1;
  // Out-of-range page values (far outside the frame) must not overflow int.
  const double dx = std::fmax(-1.0, std::fmin(2.0, static_cast<double>(px)));
  const double dy = std::fmax(-1.0, std::fmin(2.0, static_cast<double>(py)));
  x = clampInt(static_cast<int>(w * dx), 0, w);
  // Page values grow upwards but screen rows downwards: on 480 rows, 0 gives row 479 and 1 gives
  // row 0.
  y = clampInt(h - static_cast<int>(h * dy), 0, h);
}

void plotText(float px, float py, int alignment, int angle, int colour, const char* format, ...) {
  // Longer texts are cut to 95 characters. Alignment below 0 starts the text at the point, 0
  // centres it and above 0 ends it there; an angle other than 90 counts as level.
  char text[96];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  const char* start = text;
  while (*start == ' ') ++start;
  // Blanks are cut at both ends because the tick labels come padded to 13 characters, which would
  // spoil the centring and right alignment worked out from the width.
  size_t n = std::strlen(start);
  while (n > 0 && start[n - 1] == ' ') --n;
  char trimmed[96];
  std::snprintf(trimmed, sizeof trimmed, "%.*s", static_cast<int>(n), start);

  int x, y;
  pagePoint(px, py, x, y);
  const int width = grTextWidth(trimmed);
  const int height = grCharHeight();
  grSetColor(colour);
  if (angle == 90) {
    // Turned text reads upwards from its starting point: centred, it starts
    // half its length below the page point; alignment 1 ends it there.
    int start = y + width / 2;
    if (alignment < 0) start = y;
    if (alignment > 0) start = y + width;
    grSetTextDirection(true);
    grOutText(x, start, trimmed);
    // The direction is a lasting setting, so it is put back before later level text is drawn.
    grSetTextDirection(false);
    return;
  }
  // Level text stands on the page point (its baseline).
  int left = x - width / 2;
  if (alignment < 0) left = x;
  if (alignment > 0) left = x - width;
  grOutText(left, y - height, trimmed);
}

// ===========================================================================
// 2. Rounded steps and ticks
// ===========================================================================
float niceStep(float x) {
  static constexpr double kSteps[] = {0, 1, 2, 3, 4, 5, 6, 10, 15, 20, 25, 30, 40, 50, 60, 80, 100};
  // Scales x into 2 to 100, takes the nearer of the two table entries around it and scales back.
  // 0.37 becomes 3.7 with k = -1, lies nearer to 4 than to 3, and gives 0.4. A tie goes to the
  // larger entry.
  if (x == 0.0f) return 0.0f;
  double v = x;
  int k = 0;
  while (v < 2.0 && k > -100) {
    v *= 10.0;
    --k;
  }
  while (v > 100.0 && k < 100) {
    v /= 10.0;
    ++k;
  }
  // A negative x does not climb to 2 and an infinite one does not fall to 100, so both run k to
  // its limit and end here, as NaN does through isfinite. Zero tells drawAxes that there is no
  // usable step.
  if (k <= -100 || k >= 100 || !std::isfinite(v)) {
    diagnostic("ERR 103");
    return 0.0f;
  }
  constexpr int n = sizeof kSteps / sizeof kSteps[0];
  int i = 1;
  while (i < n - 1 && kSteps[i] < v) ++i;
  double entry = kSteps[i];
  if (v - kSteps[i - 1] < entry - v) entry = kSteps[i - 1];
  return static_cast<float>(entry * std::pow(10.0, k));
}

float roundTo4Digits(float x) {
  char text[32];
  // Rounds by printing and reading back: 1234.56 becomes 1235.
  std::snprintf(text, sizeof text, "%-13.4g", static_cast<double>(x));
  return std::strtof(text, nullptr);
}

int axisTicks(float* ticks, float step, float& max, float& min) {
  // Moves min and max outwards to the first and last tick and returns the number of ticks, or 0
  // for a step that is not positive and finite. The array needs room for kMaxTicks values. Written
  // as a negated comparison, the test also catches NaN.
  if (!(step > 0.0f) || !std::isfinite(step)) return 0;
  // Lower limit: the first multiple of the step at or below min.
  if (min < -1e-30f) {
    float v = 0.0f;
    int n = 0;
    while (v > min && n < kLimitSteps) {
      v -= step;
      ++n;
    }
    // A limit too many steps away from zero is not counted down to; one step below min is taken
    // instead.
    min = (n >= kLimitSteps) ? min - step : v;
  } else if (min > 1e-30f) {
    float v = 0.0f;
    int n = 0;
    while (v < min && n < kLimitSteps) {
      v += step;
      ++n;
    }
    // The loop stops at or above min, so one step is taken off again: 130 with a step of 150 stops
    // at 150 and gives 0.
    min = (n >= kLimitSteps) ? min - step : v - step;
  }
  float rounded = roundTo4Digits(min);
  // Rounding to four digits can lift the limit above min and push points out of the frame, so
  // steps come off until the rounded limit is at or below it.
  for (int n = 0; rounded > min && n < kLimitSteps; ++n) {
    min -= step;
    rounded = roundTo4Digits(min);
  }
  min = rounded;

  // The tick increment: a whole number of steps that the 4-digit labels can
  // tell apart from the lower limit.
  float inc = step;
  for (int n = 0; n < kLimitSteps; ++n) {
    const float next = roundTo4Digits(min + inc);
    // Compares with next when min is 0, to avoid dividing by zero.
    const float d = (min == 0.0f) ? next : min;
    if (d != 0.0f && std::fabs(next - min) / std::fabs(d) > 1e-4f) {
      // One more step is added even on success. With min 0 and a step of 150 the increment becomes
      // 300, and a max of 470 gets the ticks 0, 300 and 600.
      inc += step;
      break;
    }
    if (next > max) break;
    inc += step;
  }

  int count = 1;
  ticks[0] = min;
  // Runs until a tick reaches max, so the last one lies at or past it unless kMaxTicks ends the
  // loop first.
  while (count < kMaxTicks && ticks[count - 1] < max) {
    ticks[count] = ticks[count - 1] + inc;
    ++count;
  }
  max = roundTo4Digits(ticks[count - 1]);
  return count;
}

// ===========================================================================
// 3. Sampling a process path
// ===========================================================================
namespace {

struct Walk {
  bool measureOnly;
  float prevX, prevY;
};

void takePathPoint(float x, float y, void* context) {
  Walk& w = *static_cast<Walk*>(context);
  if (w.measureOnly)
    widen(x, y);
  else
    valueLine(w.prevX, w.prevY, x, y);
  w.prevX = x;
  w.prevY = y;
}

}  // namespace

int sampleProcess(int process, bool measureOnly) {
  if (processPathEmpty(process, xVariable, yVariable)) return 1;
  const ProcessRecord& p = gDoc.processes[process];
  const StateRecord& si = gDoc.states[p.inlet];
  const bool straight = isStraightProcess(p.type);
  grSetColor(straight ? kStraightColour : kPathColour);
  if (straight && measureOnly) widen(si.var[xVariable], si.var[yVariable]);
  Walk walk{measureOnly, si.var[xVariable], si.var[yVariable]};
  walkProcessPath(process, xVariable, yVariable, takePathPoint, &walk);
  return 1;
}

// ===========================================================================
// 4. The chart
// ===========================================================================
namespace {

void axisTitle(int var, char* out, size_t capacity) {
  // Skips the letter and the blank, so "T Temperature" gives "Temperature".
  std::snprintf(out, capacity, "%s %s", kPlotVariableItems[var] + 2, unitsLabel(var, false));
}

bool drawAxes() {
  PlotRange& r = gPlotRange;
  drawRaisedBox(40, 600, static_cast<int>(30 * gDoc.screenScale), static_cast<int>(400 * gDoc.screenScale));
  // Half the range is rounded to a step: a range of 340 gives 170, which becomes 150.
  const float xStep = niceStep(std::fabs(r.xMax - r.xMin) * 0.5f);
  const float yStep = niceStep(std::fabs(r.yMax - r.yMin) * 0.5f);
  // If all values on an axis are 0, addMargins leaves the range empty and the step is 0.
  if (xStep == 0.0f || yStep == 0.0f) {
    diagnostic("ERR 102");
    return false;
  }
  float xTicks[kMaxTicks], yTicks[kMaxTicks];
  // axisTicks changes the range, so both calls must come before the first use of pageX or pageY.
  const int xCount = axisTicks(xTicks, xStep, r.xMax, r.xMin);
  const int yCount = axisTicks(yTicks, yStep, r.yMax, r.yMin);
  if (xCount == 0 || yCount == 0 || !(r.xMax > r.xMin) || !(r.yMax > r.yMin)) {
    diagnostic("ERR 102");
    return false;
  }

  grSetColor(kFrameColour);
  int l, t, rt, b;
  pagePoint(kFrameLeft, kFrameBottom + kFrameSize, l, t);
  pagePoint(kFrameLeft + kFrameSize, kFrameBottom, rt, b);
  grRectangle(l, t, rt, b);
  for (int i = 0; i < xCount; ++i) {
    const float px = pageX(roundTo4Digits(xTicks[i]));
    pageLine(px, kFrameBottom, px, kFrameBottom + 0.015f);
  }
  for (int i = 0; i < yCount; ++i) {
    const float py = pageY(roundTo4Digits(yTicks[i]));
    pageLine(kFrameLeft, py, kFrameLeft + 0.01f, py);
  }

  // Positions stay in the stored units; the factor goes only into the printed numbers.
  const double xFactor = toDisplayFactor(xVariable, false);
  const double yFactor = toDisplayFactor(yVariable, false);
  for (int i = 0; i < xCount; ++i)
    plotText(pageX(roundTo4Digits(xTicks[i])), kFrameBottom - 0.027f, 0, 0, kTextColour, "%-13.4g",
             xTicks[i] * xFactor);
  for (int i = 0; i < yCount; ++i)
    plotText(kFrameLeft, pageY(roundTo4Digits(yTicks[i])) - 0.012f, 1, 0, kTextColour, "%-13.4g",
             yTicks[i] * yFactor);

  char title[64];
  axisTitle(xVariable, title, sizeof title);
  plotText(0.5f, kFrameBottom - 0.085f, 0, 0, kTextColour, "%s", title);
  axisTitle(yVariable, title, sizeof title);
  plotText(kFrameLeft - 0.165f, 0.55f, 0, 90, kTextColour, "%s", title);

  grSetColor(kTextColour);
  // A zero line is drawn only when zero is in the range, since pagePoint would otherwise clamp it
  // to somewhere outside the frame.
  if (r.xMin <= 0.0f && 0.0f <= r.xMax) valueLine(0.0f, r.yMin, 0.0f, r.yMax);
  if (r.yMin <= 0.0f && 0.0f <= r.yMax) valueLine(r.xMin, 0.0f, r.xMax, 0.0f);
  return true;
}

void drawStatePoints() {
  const int cw = grCharWidth(), ch = grCharHeight();
  for (int s = 0; s < gDoc.stateCount; ++s) {
    if (stateCompleteness(s) < 0) continue;
    const float px = pageX(gDoc.states[s].var[xVariable]);
    const float py = pageY(gDoc.states[s].var[yVariable]);
    int x, y;
    pagePoint(px, py, x, y);
    char number[8];
    std::snprintf(number, sizeof number, "%d", s);
    grSetColor(kTextColour);
    grOutText(x + cw / 4, y + ch / 4, number);
    pageLine(px - 0.005f, py, px + 0.005f, py);
    pageLine(px, py - 0.005f, px, py + 0.005f);
  }
}

// The measured range of one axis opened for the chart: a single value gets
// 10 % either side of it (of its size, so that a negative value keeps the
// lower limit below the upper one), then 2 % of the range goes on each end.
void addMargins(float& min, float& max) {
  // A single value of 400 opens to 360 and 440, and the margins make it 358.4 and 441.632; the
  // upper one is taken from the range already lowered.
  if (min >= max) {
    const float m = std::fabs(min);
    max = min + 0.1f * m;
    min = min - 0.1f * m;
  }
  min -= 0.02f * (max - min);
  max += 0.02f * (max - min);
}

}  // namespace

PlotKeys gPlotKeys;

namespace {

constexpr float kFootLine = 0.185f;    // page height of the line under the chart
constexpr int kChartActions = 1000;    // saves and prints while one chart is shown

// The measured chart drawn: axes, curves, states and the foot line; false
// when the axes cannot be made.
bool drawChart() {
  if (!drawAxes()) return false;
  for (int p = 0; p < gDoc.processCount; ++p)
    if (processPlottable(p)) sampleProcess(p, false);
  drawStatePoints();
  if (gPlotKeys.footLine) plotText(0.5f, kFootLine, 0, 0, kTextColour, "%s", gPlotKeys.footLine);
  return true;
}

}  // namespace

void plotDiagram() {
  hidePointer();
  PlotRange& r = gPlotRange;
  r = {kHuge, -kHuge, kHuge, -kHuge};
  int counted = 0;
  for (int p = 0; p < gDoc.processCount; ++p) {
    if (!processPlottable(p)) continue;
    sampleProcess(p, true);
    ++counted;
  }
  for (int s = 0; s < gDoc.stateCount; ++s) {
    if (stateCompleteness(s) < 0) continue;
    widen(gDoc.states[s].var[xVariable], gDoc.states[s].var[yVariable]);
    ++counted;
  }
  if (counted == 0) {
    showPointer();
    return;
  }
  addMargins(r.xMin, r.xMax);
  addMargins(r.yMin, r.yMax);
  const PlotRange measured = r;
  if (!drawChart()) {
    showPointer();
    redrawDrawingArea();
    return;
  }
  showPointer();
  int16_t x, y;
  for (int action = 0; action < kChartActions; ++action) {
    const int c = waitPressOrKey(x, y);
    void (*answer)() = (c == 'S' || c == 's') ? gPlotKeys.save : (c == 'P' || c == 'p') ? gPlotKeys.print : nullptr;
    if (!answer) break;
    answer();
    // A dialog covered the chart: the same chart again.
    hidePointer();
    r = measured;
    redrawDrawingArea();
    drawChart();
    showPointer();
  }
  redrawDrawingArea();
}
