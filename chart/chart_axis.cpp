// Axes with round ticks: steps of 1, 2 or 5 times a power of ten, limits on
// a tick, labels with as many decimals as the step needs; decades on a log
// axis. And the thinning of a long line to the pixels that can show it.
#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/numbers.h"
#include "chart/chart.h"

namespace {

constexpr int kMaxDecimals = 12;      // a label never needs more
constexpr int kStepTries = 40;        // 1-2-5 candidates tried per axis
constexpr double kSmallest = 1e-30;   // below this a range is taken as a single value
constexpr double kMargin = 0.05;      // room beyond the data on either side, of the range (of its log)

// The smallest 1-2-5 step at or above `raw`.
double stepAtLeast(double raw) {
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * p >= raw * (1.0 - 1e-9)) return m * p;
  return 10.0 * p;
}

// The next larger 1-2-5 step.
double nextStep(double step) {
  const double p = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double m = step / p;
  if (m < 1.5) return 2.0 * p;
  if (m < 3.5) return 5.0 * p;
  return 10.0 * p;
}

// The power of ten, a multiple of three, that labels of ticks this large are
// divided by (as an engineer writes x10^6); 0 when they read well as they are.
int labelExponent(double largest) {
  if (largest <= 0.0 || (largest >= 1e-2 && largest < 1e5)) return 0;
  return static_cast<int>(std::floor(std::log10(largest) / 3.0)) * 3;
}

std::string fixedLabel(double v, int decimals) {
  char text[48];
  if (std::fabs(v) < 0.5 * std::pow(10.0, -decimals)) v = 0.0;  // no "-0"
  return std::string(text, writeNumber(text, text + sizeof text, v, std::chars_format::fixed, decimals));
}

void labelLinear(ChartAxis& a, double step) {
  double largest = 0.0;
  for (double t : a.ticks) largest = std::max(largest, std::fabs(t));
  a.exponent = labelExponent(largest);
  const double scale = std::pow(10.0, -a.exponent);
  const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step * scale) - 1e-9)), 0, kMaxDecimals);
  for (double t : a.ticks) a.labels.push_back(fixedLabel(t * scale, decimals));
}

// m x 10^e as a label: plainly near 1, else "10⁶" or "2×10⁵".
std::string powerLabel(int m, int e) {
  if (e >= -3 && e <= 4) return fixedLabel(m * std::pow(10.0, e), e < 0 ? -e : 0);
  static const char* const kDigits[] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                        "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
  std::string text = m == 1 ? "10" : std::to_string(m) + "\u00d710";
  if (e < 0) text += "\u207b";
  for (char c : std::to_string(e < 0 ? -e : e)) text += kDigits[c - '0'];
  return text;
}

// Decades inside the limits; an axis that holds fewer than two of them has
// its 2s and 5s labelled too, and one that holds fewer still every 1..9.
ChartAxis logAxis(double lo, double hi) {
  ChartAxis a;
  a.log = true;
  if (!(lo > 0.0)) lo = hi > 0.0 ? hi / 10.0 : 1.0;
  if (!(hi > 0.0)) hi = lo * 10.0;
  if (hi / lo < 1.0 + 1e-9) {
    lo /= 1.2;
    hi *= 1.2;
  }
  const double margin = std::pow(hi / lo, kMargin);
  a.lo = lo / margin;
  a.hi = hi * margin;
  const int e0 = static_cast<int>(std::floor(std::log10(a.lo)));
  const int e1 = static_cast<int>(std::ceil(std::log10(a.hi)));
  const int decades = e1 - e0;
  const int every = decades > 12 ? (decades + 5) / 6 : (decades > 7 ? 2 : 1);
  auto inside = [&](double v) { return v >= a.lo * (1 - 1e-12) && v <= a.hi * (1 + 1e-12); };
  int decadeTicks = 0;
  for (int e = e0; e <= e1; ++e)
    if (inside(std::pow(10.0, e))) ++decadeTicks;
  for (int e = e0; e <= e1; ++e) {
    const double d = std::pow(10.0, e);
    for (int m = 1; m <= 9; ++m) {
      const double v = m * d;
      if (!inside(v)) continue;
      const bool labelled = m == 1 ? (e - e0) % every == 0
                                   : (decadeTicks < 2 && (m == 2 || m == 5)) || (decadeTicks == 0 && a.hi / a.lo < 4.0);
      if (labelled) {
        a.ticks.push_back(v);
        a.labels.push_back(powerLabel(m, e));
      } else if (decades <= 7) {
        a.minor.push_back(v);
      }
    }
  }
  return a;
}

}  // namespace

double ChartAxis::fraction(double v) const {
  if (log) {
    if (!(v > 0.0)) return -1.0;
    return (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
  }
  return (v - lo) / (hi - lo);
}

ChartAxis roundAxis(double lo, double hi, bool log, int maxTicks) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = hi = 0.0;
  if (lo > hi) std::swap(lo, hi);
  if (log) return logAxis(lo, hi);
  if (hi - lo <= kSmallest * std::max(1.0, std::fabs(lo))) {
    const double d = std::fabs(lo) > kSmallest ? 0.1 * std::fabs(lo) : 1.0;
    lo -= d;
    hi += d;
  } else {
    // A little room either side, so no curve runs along the frame.
    const double m = kMargin * (hi - lo);
    lo -= m;
    hi += m;
  }
  maxTicks = std::max(maxTicks, 3);
  // The finest 1-2-5 step that puts at most maxTicks ticks inside the limits.
  double step = stepAtLeast((hi - lo) / maxTicks);
  double first = 0.0;
  long n = 0;
  for (int tries = 0; tries < kStepTries; ++tries) {
    first = std::ceil(lo / step - 1e-9) * step;
    n = static_cast<long>(std::floor((hi - first) / step + 1e-9));
    if (n + 1 <= maxTicks) break;
    step = nextStep(step);
  }
  ChartAxis a;
  a.lo = lo;
  a.hi = hi;
  for (long i = 0; i <= n; ++i) {
    const double t = first + static_cast<double>(i) * step;
    a.ticks.push_back(std::fabs(t) < step * 1e-9 ? 0.0 : t);
  }
  labelLinear(a, step);
  return a;
}

ChartSeries thinnedSeries(const ChartSeries& s, double xLo, double xHi, bool logX, int columns) {
  if (columns < 1 || s.points.size() <= static_cast<size_t>(4 * columns) || !(xHi > xLo)) return s;
  ChartAxis x;
  x.lo = xLo;
  x.hi = xHi;
  x.log = logX;
  ChartSeries out = s;
  out.points.clear();
  out.breaks.clear();
  size_t nextBreak = 0;
  size_t i = 0;
  const size_t n = s.points.size();
  while (i < n) {
    // One column of one run: first, lowest, highest, last, in their order.
    const bool runStarts = nextBreak < s.breaks.size() && s.breaks[nextBreak] == i;
    if (runStarts) {
      ++nextBreak;
      if (!out.points.empty()) out.breaks.push_back(out.points.size());
    }
    const long column = std::lround(std::floor(std::clamp(x.fraction(s.points[i].x), 0.0, 1.0) * columns));
    size_t j = i, low = i, high = i;
    const size_t runEnd = nextBreak < s.breaks.size() ? s.breaks[nextBreak] : n;
    while (j + 1 < runEnd &&
           std::lround(std::floor(std::clamp(x.fraction(s.points[j + 1].x), 0.0, 1.0) * columns)) == column) {
      ++j;
      if (s.points[j].y < s.points[low].y) low = j;
      if (s.points[j].y > s.points[high].y) high = j;
    }
    size_t keep[4] = {i, std::min(low, high), std::max(low, high), j};
    size_t last = n;
    for (size_t k : keep)
      if (k != last) {
        out.points.push_back(s.points[k]);
        last = k;
      }
    i = j + 1;
  }
  return out;
}
