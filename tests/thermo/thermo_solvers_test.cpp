// The cubic and linear equation solvers and the temperature search on cases
// with known roots.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "thermo/thermo.h"
#include "thermo/thermo_fixture.h"

namespace {

TEST(CubicSolver, RootsOfKnownCubics) {
  struct Case {
    const char* what;
    double a, b, c;
    int count;
    double r1, r2, r3;
  };
  // x^3 - 3x + 3 = 0 has the one real root -(cbrt(1.5 + sqrt(1.25)) + cbrt(1.5 - sqrt(1.25))).
  const double single = -(std::cbrt(1.5 + std::sqrt(1.25)) + std::cbrt(1.5 - std::sqrt(1.25)));
  const Case cases[] = {
      {"(x-1)(x-2)(x-3)", -6.0, 11.0, -6.0, 3, 3.0, 2.0, 1.0},
      {"x^3 - 3x + 3", 0.0, -3.0, 3.0, 1, single, 0.0, 0.0},
      {"x^3", 0.0, 0.0, 0.0, 3, 0.0, 0.0, 0.0},
      {"(x-1)^2 (x+2)", 0.0, -3.0, 2.0, 3, -2.0, 1.0, 1.0},
      {"(x+1)(x-4)(x-5)", -8.0, 11.0, 20.0, 3, 5.0, 4.0, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double r1 = -99, r2 = -99, r3 = -99;
    EXPECT_EQ(solveCubic(r1, r2, r3, c.a, c.b, c.c), c.count);
    EXPECT_NEAR(r1, c.r1, 1e-9);
    EXPECT_NEAR(r2, c.r2, 1e-9);
    EXPECT_NEAR(r3, c.r3, 1e-9);
  }
  EXPECT_NEAR(single, -2.1038, 1e-4);
}

using Matrix = float[kLinearMaxOrder + 1][kLinearMaxOrder + 1];

TEST(LinearSolver, OneByOne) {
  Matrix a{};
  float x[kLinearMaxOrder + 1] = {}, b[kLinearMaxOrder + 1] = {};
  a[1][1] = 4.0f;
  b[1] = 2.0f;
  ASSERT_EQ(solveLinear(1, 1, a, x, b), 1);
  EXPECT_FLOAT_EQ(x[1], 0.5f);
  a[1][1] = 1e-34f;
  b[1] = 2.0f;
  EXPECT_EQ(solveLinear(1, 1, a, x, b), -1);
}

TEST(LinearSolver, PivotsAndSolvesLargerSystems) {
  // Rows (0, 1 | 2) and (1, 1 | 3) need a swap in the first column.
  Matrix a{};
  float x[kLinearMaxOrder + 1] = {}, b[kLinearMaxOrder + 1] = {};
  a[1][1] = 0.0f, a[1][2] = 1.0f, b[1] = 2.0f;
  a[2][1] = 1.0f, a[2][2] = 1.0f, b[2] = 3.0f;
  ASSERT_EQ(solveLinear(2, 1, a, x, b), 1);
  EXPECT_FLOAT_EQ(x[1], 1.0f);
  EXPECT_FLOAT_EQ(x[2], 2.0f);

  // A 20 x 20 system with a known solution x[i] = i: diagonal 10, the rest 1.
  Matrix big{};
  float bigX[kLinearMaxOrder + 1] = {}, bigB[kLinearMaxOrder + 1] = {};
  for (int i = 1; i <= kLinearMaxOrder; ++i) {
    for (int j = 1; j <= kLinearMaxOrder; ++j) {
      big[i][j] = (i == j) ? 10.0f : 1.0f;
      bigB[i] += big[i][j] * static_cast<float>(j);
    }
  }
  ASSERT_EQ(solveLinear(kLinearMaxOrder, 1, big, bigX, bigB), 1);
  for (int i = 1; i <= kLinearMaxOrder; ++i) EXPECT_NEAR(bigX[i], i, 1e-4) << i;
}

TEST(LinearSolver, SingularAndInvalidSystemsFail) {
  Matrix a{};
  float x[kLinearMaxOrder + 1] = {}, b[kLinearMaxOrder + 1] = {};
  a[1][2] = 1.0f, a[2][2] = 2.0f;  // the first column is all zero
  b[1] = 1.0f, b[2] = 2.0f;
  {
    thermo_fixture::DiagnosticCapture capture;
    EXPECT_EQ(solveLinear(2, 1, a, x, b), -1);
    EXPECT_EQ(capture.text(), "error exiting mtrx_tri()\n");
  }
  // Dependent rows (1, 2) and (2, 4): the last pivot vanishes.
  Matrix d{};
  d[1][1] = 1.0f, d[1][2] = 2.0f, d[2][1] = 2.0f, d[2][2] = 4.0f;
  EXPECT_EQ(solveLinear(2, 1, d, x, b), -1);
  EXPECT_EQ(solveLinear(0, 1, d, x, b), -1);
  EXPECT_EQ(solveLinear(kLinearMaxOrder + 1, 1, d, x, b), -1);
  EXPECT_EQ(solveLinear(3, 0, d, x, b), -1);  // no decomposition of order 3 to reuse
}

// The temperature search: the root nearest to the start, across stretches
// that cannot be evaluated, never a jump of sign, nothing outside the span.
struct Residual {
  const char* what;
  double (*f)(double t, void* context);
  double start;
  bool found;
  double root;
};

double linear(double t, void*) { return t - 971.2; }
double twoRoots(double t, void*) { return (t - 200.0) * (t - 2000.0); }
double holeBelow700(double t, void*) { return t < 700.0 ? std::numeric_limits<double>::quiet_NaN() : t - 900.0; }
double jumpAt500(double t, void*) { return t < 500.0 ? -1.0 : 1.0; }
double belowSpan(double t, void*) { return t + 166.0; }
double counted(double t, void* context) {
  ++*static_cast<int*>(context);
  return std::log(t / 1e6);
}

TEST(TemperatureSearch, FindsTheNearestRootAndOnlyRoots) {
  const Residual cases[] = {
      {"root above the start", linear, 444.4, true, 971.2},
      {"root below the start", linear, 5000.0, true, 971.2},
      {"nearer root of two", twoRoots, 300.0, true, 200.0},
      {"other root of two", twoRoots, 1500.0, true, 2000.0},
      {"past a stretch that cannot be evaluated", holeBelow700, 444.4, true, 900.0},
      {"a jump of sign is no root", jumpAt500, 444.4, false, 0.0},
      {"root below the span", belowSpan, 444.4, false, 0.0},
  };
  for (const Residual& c : cases) {
    SCOPED_TRACE(c.what);
    double root = -1.0;
    EXPECT_EQ(searchTemperature(c.f, nullptr, c.start, 1e-6, root), c.found);
    if (c.found) {
      EXPECT_NEAR(root, c.root, 1e-6 * c.root);
    }
  }
  int evaluations = 0;
  double root;
  EXPECT_FALSE(searchTemperature(counted, &evaluations, 444.4, 1e-9, root));  // root 1e6 K, above the span
  EXPECT_LT(evaluations, 300);
}

}  // namespace
