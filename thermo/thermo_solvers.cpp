// The closed-form cubic solver (Cardano, trigonometric form for three real
// roots), the dense linear solver with partial pivoting, and the bracketed
// search of a temperature at which a relation holds.
#include <algorithm>
#include <cmath>

#include "notify/notify.h"
#include "thermo/thermo.h"

namespace {

constexpr double kSmallestPivot = 1e-33;
constexpr double kGridRatio = 1.1;              // neighbouring points of the temperature grid
constexpr int kGridSteps = 130;                 // covers the span from any start, each way
constexpr int kRefineLimit = 100;               // regula falsi steps on one bracket
constexpr double kNarrowestBracket = 1e-7;      // relative width at which a sign change is a jump, not a root
constexpr const char* kNoPivotText = "error exiting mtrx_tri()";

// The most recent decomposition: row permutation and multipliers, rows of
// the same layout as the coefficient matrix (index 0 unused).
struct Decomposition {
  int order;  // 0 before the first decomposition
  int perm[kLinearMaxOrder + 1];
  float lower[kLinearMaxOrder + 1][kLinearMaxOrder + 1];
};
Decomposition gLast{};

void decompose(int n, float (*a)[kLinearMaxOrder + 1]) {
  int* perm = gLast.perm;
  auto& l = gLast.lower;
  gLast.order = n;
  for (int i = 1; i <= n; ++i) perm[i] = i;
  for (int k = 1; k < n; ++k) {
    double largest = 0.0;
    int pivot = k;
    for (int i = k; i <= n; ++i) {
      const double v = std::fabs(a[perm[i]][k]);
      if (v > largest) largest = v, pivot = i;
    }
    if (largest == 0.0) {
      diagnostic(kNoPivotText);
      return;
    }
    std::swap(perm[k], perm[pivot]);
    const double u = a[perm[k]][k];
    for (int i = k + 1; i <= n; ++i) {
      const int r = perm[i];
      l[r][k] = static_cast<float>(-a[r][k] / u);
      for (int j = k + 1; j <= n; ++j) a[r][j] = static_cast<float>(a[r][j] + static_cast<double>(a[perm[k]][j]) * l[r][k]);
    }
  }
}

}  // namespace

int solveCubic(double& root1, double& root2, double& root3, double a, double b, double c) {
  const double third = a / 3.0;
  const double pBar = a * a / 3.0 - b;  // -p of the reduced cubic t^3 + p t + q
  const double m = pBar / 3.0;
  const double r = (a * a * (-2.0 / 27.0) + b / 3.0) * a - c;  // -q
  const double h = r / 2.0;
  const double d = h * h - m * m * m;
  if (d > 0.0) {
    const double root = std::sqrt(d);
    root1 = std::cbrt(h + root) + std::cbrt(h - root) - third;
    root2 = root3 = 0.0;
    return 1;
  }
  if (d == 0.0) {
    const double cube = std::cbrt(h);
    root1 = 2.0 * cube - third;
    root2 = root3 = -third - cube;
    return 3;
  }
  const double pi = std::acos(-1.0);
  const double sm = std::sqrt(m);
  // |h| < m^1.5 when d < 0; rounding may still put the ratio a hair outside.
  const double theta = std::acos(std::clamp(h / (sm * m), -1.0, 1.0));
  root1 = 2.0 * sm * std::cos(theta / 3.0) - third;
  root2 = 2.0 * sm * std::cos(theta / 3.0 + pi * 4.0 / 3.0) - third;
  root3 = 2.0 * sm * std::cos(theta / 3.0 + pi * 2.0 / 3.0) - third;
  return 3;
}

int solveLinear(int n, int mode, float (*a)[kLinearMaxOrder + 1], float* x, float* b) {
  if (n < 1 || n > kLinearMaxOrder || !a || !x || !b) return -1;
  if (mode == 1) decompose(n, a);
  else if (gLast.order != n) return -1;  // nothing of this order to reuse
  const int* perm = gLast.perm;
  const auto& l = gLast.lower;
  for (int k = 1; k < n; ++k)
    for (int i = k + 1; i <= n; ++i) b[perm[i]] = static_cast<float>(b[perm[i]] + static_cast<double>(l[perm[i]][k]) * b[perm[k]]);
  if (std::fabs(a[perm[n]][n]) < kSmallestPivot) return -1;
  x[n] = static_cast<float>(static_cast<double>(b[perm[n]]) / a[perm[n]][n]);
  for (int k = n - 1; k >= 1; --k) {
    double sum = b[perm[k]];
    for (int j = k + 1; j <= n; ++j) sum -= static_cast<double>(a[perm[k]][j]) * x[j];
    x[k] = static_cast<float>(sum);
    if (std::fabs(a[perm[k]][k]) < kSmallestPivot) return -1;
    x[k] = static_cast<float>(sum / a[perm[k]][k]);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Temperature search
// ---------------------------------------------------------------------------
namespace {

bool opposite(double a, double b) { return (a < 0.0) != (b < 0.0); }

// Regula falsi with the Illinois halving on [a, b], whose residuals have
// opposite signs; false when the bracket closes on a jump or cannot be evaluated.
bool refineBracket(TemperatureResidual f, void* context, double a, double fa, double b, double fb,
                   double tolerance, double& root) {
  for (int k = 0; k < kRefineLimit; ++k) {
    double c = b - fb * (b - a) / (fb - fa);
    if (!(c > std::min(a, b) && c < std::max(a, b))) c = 0.5 * (a + b);
    double fc = f(c, context);
    if (!std::isfinite(fc)) {
      c = 0.5 * (a + b);
      fc = f(c, context);
      if (!std::isfinite(fc)) return false;
    }
    if (std::fabs(fc) <= tolerance) {
      root = c;
      return true;
    }
    if (opposite(fc, fb)) {
      a = b;
      fa = fb;
    } else {
      fa *= 0.5;
    }
    b = c;
    fb = fc;
    if (std::fabs(b - a) < kNarrowestBracket * std::max(std::fabs(a), std::fabs(b))) return false;
  }
  return false;
}

// One step of the grid walk from (t, ft) to next; true when it found the root.
bool gridStep(TemperatureResidual f, void* context, double& t, double& ft, double next, double tolerance,
              double& root) {
  const double fn = f(next, context);
  const double lastT = t, lastF = ft;
  t = next;
  ft = fn;
  if (!std::isfinite(fn)) return false;
  if (std::fabs(fn) <= tolerance) {
    root = next;
    return true;
  }
  return std::isfinite(lastF) && opposite(lastF, fn) && refineBracket(f, context, lastT, lastF, next, fn, tolerance, root);
}

}  // namespace

bool searchTemperature(TemperatureResidual f, void* context, double start, double tolerance, double& root) {
  if (!std::isfinite(start)) start = std::sqrt(kSearchLowest * kSearchHighest);
  start = std::clamp(start, kSearchLowest, kSearchHighest);
  const double f0 = f(start, context);
  if (std::isfinite(f0) && std::fabs(f0) <= tolerance) {
    root = start;
    return true;
  }
  // Outward from the start, a step up and a step down in turn, so that the
  // sign change nearest to the start is met first.
  double up = start, fUp = f0, down = start, fDown = f0;
  for (int k = 0; k < kGridSteps && (up < kSearchHighest || down > kSearchLowest); ++k) {
    if (up < kSearchHighest && gridStep(f, context, up, fUp, std::min(up * kGridRatio, kSearchHighest), tolerance, root))
      return true;
    if (down > kSearchLowest && gridStep(f, context, down, fDown, std::max(down / kGridRatio, kSearchLowest), tolerance, root))
      return true;
  }
  return false;
}
