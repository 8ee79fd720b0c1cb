// The four inverses against reference roots: for mixtures of constant and
// of polynomial cp, with the root inside the range and beyond either end,
// each answer is the float nearest the root (found here by bisection to
// 1e-9), so no search that stops at the 1 J/kg tolerance can come closer.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>

#include "thermo/thermo.h"
#include "thermo/thermo_fixture.h"
#include "thermo/thermo_internal.h"

using namespace thermo_fixture;

namespace {

struct Inverse {
  const char* name;
  double (*kernel)(double, const StateRecord&);
  float (*inverse)(float, int);
};
const Inverse kInverses[] = {
    {"h", thermo_internal::enthalpyOf, tempFromEnthalpy},
    {"u", thermo_internal::intEnergyOf, tempFromIntEnergy},
    {"s0", thermo_internal::entropyPartOf, tempFromEntropyPart},
    {"phi", thermo_internal::volEntropyPartOf, tempFromVolEntropyPart},
};

// The T with kernel(T) = x of an increasing kernel, to 1e-9 of T.
double referenceRoot(const Inverse& f, const StateRecord& s, double x) {
  double lo = 1e-3, hi = 1e7;
  for (int n = 0; n < 200 && hi - lo > 1e-9 * lo; ++n) {
    const double mid = 0.5 * (lo + hi);
    (f.kernel(mid, s) < x ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

struct Mixture {
  const char* name;
  std::function<void()> build;  // state 0
};
void PrintTo(const Mixture& m, std::ostream* os) { *os << m.name; }

class InverseSweep : public ::testing::TestWithParam<Mixture> {
 protected:
  void SetUp() override {
    initDocument();
    GetParam().build();
    ASSERT_TRUE(setUpMixture(0));
  }
};

// Targets: the property at 300 temperatures spread evenly in ln T from 2 K
// to 40000 K, halfway between floats' values so the root is no float.
TEST_P(InverseSweep, EveryAnswerIsTheFloatNearestTheRoot) {
  const StateRecord& s = gDoc.states[0];
  for (const Inverse& f : kInverses) {
    int worse = 0;
    for (int i = 0; i < 300; ++i) {
      const double t = 2.0 * std::pow(20000.0, (i + 0.37) / 300.0);
      const float x = static_cast<float>(f.kernel(t, s));
      const double root = referenceRoot(f, s, x);
      if (f.kernel(root, s) < -1e30 || root < 1e-2 || root > 9e6) continue;  // outside the reference bracket
      const float found = f.inverse(x, 0);
      const double ulp = std::nextafter(static_cast<float>(root), FLT_MAX) - static_cast<float>(root);
      const double error = std::fabs(found - root);
      if (!(error <= 0.5 * ulp + 1e-9 * root)) {
        if (++worse <= 3) ADD_FAILURE() << f.name << " x " << x << ": " << found << " against " << root;
      }
    }
    EXPECT_EQ(worse, 0) << f.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mixtures, InverseSweep,
    ::testing::Values(
        Mixture{"BuiltInAir", [] { makeState(0, {{0, 1.0f}}); }},
        Mixture{"BuiltInCombustionGas", [] { makeState(0, {{1, 0.12f}, {2, 0.06f}, {4, 0.1f}, {5, 0.72f}}); }},
        Mixture{"ConstantCpFrom500K", [] {
                  linearSpecie(6, 30.0f, 2000.0f, 5000.0f, 1250.0f, 0.0f, 500.0f, 5000.0f);
                  makeState(0, {{6, 1.0f}});
                }},
        Mixture{"SixPolynomials", [] {
                  loadPolySpecies();
                  makeState(0, {{0, 0.6f}, {1, 0.15f}, {2, 0.1f}, {3, 0.1f}, {4, 0.03f}, {5, 0.02f}});
                }},
        Mixture{"HydrogenRichPolynomials", [] {
                  loadPolySpecies();
                  makeState(0, {{4, 0.7f}, {3, 0.2f}, {5, 0.1f}});
                }},
        Mixture{"LinearCp200To1000K", [] {
                  linearSpecie(6, 30.0f, 1000.0f, 5000.0f, 1000.0f, 0.5f, 200.0f, 1000.0f);
                  makeState(0, {{6, 1.0f}});
                }},
        Mixture{"LinearCpFrom500K", [] {
                  linearSpecie(6, 30.0f, 2000.0f, 5000.0f, 1000.0f, 0.5f, 500.0f, 5000.0f);
                  makeState(0, {{6, 1.0f}});
                }}),
    [](const ::testing::TestParamInfo<Mixture>& info) { return std::string(info.param.name); });

// Mixtures outside the direct methods (an empty range) keep the search from
// the range ends and its tolerance.
TEST(InverseFallback, DisjointRangesStillMeetTheTolerance) {
  initDocument();
  linearSpecie(6, 30.0f, 0.0f, 5000.0f, 1000.0f, 1.0f, 50.0f, 300.0f);
  linearSpecie(7, 30.0f, 0.0f, 5000.0f, 2000.0f, 0.0f, 400.0f, 5000.0f);
  makeState(0, {{6, 0.5f}, {7, 0.5f}});
  ASSERT_TRUE(setUpMixture(0));
  for (const Inverse& f : kInverses) {
    for (double t : {120.0, 350.0, 900.0, 2500.0}) {
      const float x = static_cast<float>(f.kernel(t, gDoc.states[0]));
      const float found = f.inverse(x, 0);
      EXPECT_LT(std::fabs(f.kernel(found, gDoc.states[0]) - x), kInverseTolerance) << f.name << " at " << t;
    }
  }
}

}  // namespace
