// logogen OUTPUT: draws the Kalvex logo -- a temperature-entropy chart of a
// gas-turbine cycle above the product name in stroke letters -- into the
// framebuffer and writes the 381 x 253 screen image to OUTPUT.
//
// logogen --icon SIZE OUTPUT.png: the same chart alone on a rounded panel,
// the desktop icon, drawn large and averaged down to SIZE x SIZE pixels.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr int kLeft = 130;     // where the program puts the logo on a 640x480 screen
constexpr int kTop = 110;
constexpr int kWidth = 381;
constexpr int kHeight = 253;

constexpr int kPanel = 15, kEdge = 8, kInner = 7;
constexpr int kAxis = 0, kCycle = 4, kCycleFill = 14, kPoint = 1;
constexpr int kName = 1, kShadow = 8, kRule = 12;

int gOriginX = kLeft, gOriginY = kTop;  // where the drawing's (0, 0) lies on the screen

int px(double x) { return gOriginX + static_cast<int>(std::lround(x)); }
int py(double y) { return gOriginY + static_cast<int>(std::lround(y)); }

void thickLine(double x1, double y1, double x2, double y2, int half, int colour) {
  grSetColor(colour);
  for (int dx = -half; dx <= half; ++dx) {
    for (int dy = -half; dy <= half; ++dy) grLine(px(x1) + dx, py(y1) + dy, px(x2) + dx, py(y2) + dy);
  }
}

void thickArc(double cx, double cy, int startDeg, int endDeg, double rx, double ry, int half, int colour) {
  grSetColor(colour);
  for (int k = -half; k <= half; ++k) {
    grEllipse(px(cx), py(cy), startDeg, endDeg, static_cast<int>(rx) + k, static_cast<int>(ry) + k);
    grEllipse(px(cx) + 1, py(cy), startDeg, endDeg, static_cast<int>(rx) + k, static_cast<int>(ry) + k);
  }
}

// ---------------------------------------------------------------------------
// The chart: T against s of a Brayton cycle (isentropes vertical, isobars
// s = cp ln T + const), drawn from the closed forms.
// ---------------------------------------------------------------------------
constexpr double kT1 = 300.0, kT2 = 600.0, kT3 = 1400.0;   // K
constexpr double kT4 = kT3 * kT1 / kT2;
constexpr double kSMin = -0.15, kSMax = 1.05;               // entropy axis, cp units
constexpr double kTMin = 200.0, kTMax = 1500.0;
struct ChartBox {
  double left, right, top, bottom;
};
constexpr ChartBox kLogoChart = {58.0, 345.0, 18.0, 135.0};
ChartBox gChart = kLogoChart;

double chartX(double s) { return gChart.left + (s - kSMin) / (kSMax - kSMin) * (gChart.right - gChart.left); }
double chartY(double t) { return gChart.bottom - (t - kTMin) / (kTMax - kTMin) * (gChart.bottom - gChart.top); }

// The cycle's corners: 1-2 compression, 2-3 heating, 3-4 expansion, 4-1 cooling.
constexpr double kS12 = 0.0;
const double kS34 = std::log(kT3 / kT2);

// Lines of the cycle are drawn `half` pixels to each side of the path.
void cycleLine(double x1, double y1, double x2, double y2, int half) {
  for (int dx = -half; dx <= half; ++dx) {
    for (int dy = -half; dy <= half; ++dy) grLine(px(x1) + dx, py(y1) + dy, px(x2) + dx, py(y2) + dy);
  }
}

void isobar(double tFrom, double tTo, double tRef, int half = 0) {
  constexpr int kSteps = 40;
  grSetColor(kCycle);
  for (int i = 0; i < kSteps; ++i) {
    const double ta = tFrom + (tTo - tFrom) * i / kSteps;
    const double tb = tFrom + (tTo - tFrom) * (i + 1) / kSteps;
    cycleLine(chartX(std::log(ta / tRef)), chartY(ta), chartX(std::log(tb / tRef)), chartY(tb), half);
  }
}

// The closed cycle in the chart box, filled, with its four states marked.
void drawCycle(int half, int pointRadius) {
  grSetColor(kCycle);
  cycleLine(chartX(kS12), chartY(kT1), chartX(kS12), chartY(kT2), half);
  isobar(kT2, kT3, kT2, half);
  grSetColor(kCycle);
  cycleLine(chartX(kS34), chartY(kT3), chartX(kS34), chartY(kT4), half);
  isobar(kT1, kT4, kT1, half);
  grSetFillStyle(1, kCycleFill);
  grFloodFill(px(chartX(0.4)), py(chartY(700.0)), kCycle);
  grSetFillStyle(1, kPoint);
  grSetColor(kPoint);
  const double points[4][2] = {{kS12, kT1}, {kS12, kT2}, {kS34, kT3}, {kS34, kT4}};
  for (const auto& p : points) grFillEllipse(px(chartX(p[0])), py(chartY(p[1])), pointRadius, pointRadius);
}

void drawChart() {
  // axes with arrow heads
  thickLine(40, 140, 40, 12, 0, kAxis);
  thickLine(40, 140, 352, 140, 0, kAxis);
  thickLine(40, 12, 36, 20, 0, kAxis);
  thickLine(40, 12, 44, 20, 0, kAxis);
  thickLine(352, 140, 344, 136, 0, kAxis);
  thickLine(352, 140, 344, 144, 0, kAxis);
  // axis letters: T at the top, s at the right
  thickLine(20, 12, 30, 12, 0, kAxis);
  thickLine(25, 12, 25, 26, 0, kAxis);
  thickArc(358, 147, 0, 180, 3, 2, 0, kAxis);
  thickLine(355, 147, 361, 151, 0, kAxis);
  thickArc(358, 153, 180, 360, 3, 2, 0, kAxis);
  drawCycle(0, 3);
}

// ---------------------------------------------------------------------------
// "Kalvex" in stroke letters on a 4 x 8 grid (y down, x-height from 3)
// ---------------------------------------------------------------------------
struct Stroke {
  double x1, y1, x2, y2;
};

constexpr double kUnit = 7.0;
constexpr double kLetterStep = 6.2;   // grid units from one letter to the next
constexpr int kHalf = 2;              // strokes are 5 pixels wide

void drawStrokes(double ox, double oy, const std::vector<Stroke>& strokes, int colour) {
  for (const Stroke& s : strokes)
    thickLine(ox + s.x1 * kUnit, oy + s.y1 * kUnit, ox + s.x2 * kUnit, oy + s.y2 * kUnit, kHalf, colour);
}

void drawName(double ox, double oy, int colour) {
  double x = ox;
  drawStrokes(x, oy, {{0, 0, 0, 8}, {4, 0, 0.3, 4.6}, {1.6, 3.2, 4, 8}}, colour);  // K
  x += kLetterStep * kUnit;
  thickArc(x + 1.9 * kUnit, oy + 5.6 * kUnit, 0, 360, 1.9 * kUnit, 2.3 * kUnit, kHalf, colour);  // a
  drawStrokes(x, oy, {{3.9, 3.2, 3.9, 8}}, colour);
  x += kLetterStep * kUnit;
  drawStrokes(x, oy, {{1, 0, 1, 8}}, colour);  // l
  x += 0.55 * kLetterStep * kUnit;
  drawStrokes(x, oy, {{0, 3.2, 2, 8}, {2, 8, 4, 3.2}}, colour);  // v
  x += kLetterStep * kUnit;
  drawStrokes(x, oy, {{0.1, 5.6, 3.8, 5.6}}, colour);  // e
  thickArc(x + 1.95 * kUnit, oy + 5.6 * kUnit, 0, 320, 1.95 * kUnit, 2.3 * kUnit, kHalf, colour);
  x += kLetterStep * kUnit;
  drawStrokes(x, oy, {{0, 3.2, 4, 8}, {4, 3.2, 0, 8}}, colour);  // x
}

// ---------------------------------------------------------------------------
// The icon: the chart on a rounded white panel, drawn on a 384-pixel square
// and averaged down, so its edges are smooth at every size.
// ---------------------------------------------------------------------------
constexpr int kIconSide = 384;
constexpr int kIconClear = 5;    // a colour the icon does not use: transparent

void roundedPanel(int inset, int radius, int colour) {
  const int l = inset, t = inset, r = kIconSide - 1 - inset, b = kIconSide - 1 - inset;
  grSetFillStyle(1, colour);
  grSetColor(colour);
  grBar(l + radius, t, r - radius, b);
  grBar(l, t + radius, r, b - radius);
  for (const int cx : {l + radius, r - radius}) {
    for (const int cy : {t + radius, b - radius}) grFillEllipse(cx, cy, radius, radius);
  }
}

void drawIcon() {
  gOriginX = 0;
  gOriginY = 0;
  grClear(kIconClear);
  roundedPanel(8, 64, kEdge);
  roundedPanel(26, 48, kPanel);
  constexpr double kAxisX = 76, kAxisY = 314, kAxisTop = 60, kAxisRight = 330;
  constexpr int kAxisHalf = 6;
  grSetColor(kAxis);
  cycleLine(kAxisX, kAxisY, kAxisX, kAxisTop, kAxisHalf);
  cycleLine(kAxisX, kAxisY, kAxisRight, kAxisY, kAxisHalf);
  cycleLine(kAxisX, kAxisTop - 6, kAxisX - 20, kAxisTop + 24, kAxisHalf);
  cycleLine(kAxisX, kAxisTop - 6, kAxisX + 20, kAxisTop + 24, kAxisHalf);
  cycleLine(kAxisRight + 6, kAxisY, kAxisRight - 24, kAxisY - 20, kAxisHalf);
  cycleLine(kAxisRight + 6, kAxisY, kAxisRight - 24, kAxisY + 20, kAxisHalf);
  gChart = {112.0, 318.0, 66.0, 300.0};
  drawCycle(7, 18);
}

int writeIcon(const char* sizeText, const char* path) {
  const int size = std::atoi(sizeText);
  if (size <= 0 || kIconSide % size != 0) {
    std::fprintf(stderr, "logogen: the icon size must divide %d\n", kIconSide);
    return 2;
  }
  drawIcon();
  if (!writeIconPng(path, 0, 0, kIconSide, size, kIconClear)) {
    std::fprintf(stderr, "logogen: cannot write %s\n", path);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--icon") == 0) return writeIcon(argv[2], argv[3]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: logogen OUTPUT | logogen --icon SIZE OUTPUT.png\n");
    return 2;
  }
  grClear(kInner);
  grSetFillStyle(1, kPanel);
  grBar(px(0), py(0), px(kWidth - 1), py(kHeight - 1));
  grSetColor(kEdge);
  grRectangle(px(0), py(0), px(kWidth - 1), py(kHeight - 1));
  grSetColor(kInner);
  grRectangle(px(1), py(1), px(kWidth - 2), py(kHeight - 2));

  drawChart();
  const double nameLeft = 77.0, nameTop = 162.0;
  drawName(nameLeft + 3, nameTop + 3, kShadow);
  drawName(nameLeft, nameTop, kName);
  thickLine(60, 234, 320, 234, 1, kRule);

  const long size = grImageSize(px(0), py(0), px(kWidth - 1), py(kHeight - 1));
  std::vector<uint8_t> image(static_cast<size_t>(size > 0 ? size : 0));
  if (image.empty()) {
    std::fprintf(stderr, "logogen: no image size\n");
    return 1;
  }
  grGetImage(px(0), py(0), px(kWidth - 1), py(kHeight - 1), image.data());
  FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::fprintf(stderr, "logogen: cannot create %s\n", argv[1]);
    return 1;
  }
  const bool written = std::fwrite(image.data(), 1, image.size(), out) == image.size();
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "logogen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
