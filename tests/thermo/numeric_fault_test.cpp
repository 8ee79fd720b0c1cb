// Overflow-checked arithmetic and the numeric fault: an overflow raises it,
// a NaN (the engine's "no value") and a guarded zero divisor do not.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "notify/notify.h"
#include "thermo/thermo.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NumericFault, FloatRoundingRaisesItOnlyForAnInfinity) {
  struct Case {
    double x;
    bool fault;
  };
  // -FLT_MAX is the largest magnitude that still passes. 1e-50 underflows to zero as a float, and
  // that loss raises no fault.
  const Case cases[] = {{1.0, false},  {-FLT_MAX, false}, {1e39, true}, {-1e300, true},
                        {kInf, true},  {kNaN, false},     {1e-50, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    clearFloatingPoint();
    const float f = finiteFloat(c.x);
    EXPECT_EQ(numericFault(), c.fault);
    // NaN is left out because it never compares equal, even to itself; for the overflowing inputs
    // only the fault is checked.
    if (std::isfinite(c.x) && !c.fault) {
      EXPECT_EQ(f, static_cast<float>(c.x));
    }
  }
}

TEST(NumericFault, QuotientRefusesAZeroDivisorAndFaultsOnOverflow) {
  struct Case {
    double num, den;
    bool ok, fault;
  };
  // 1e300 / 1e-300 would be 1e600, beyond even a double. An infinite numerator faults too, while a
  // NaN is refused quietly, like a zero divisor.
  const Case cases[] = {{6.0, 3.0, true, false},   {1.0, 0.0, false, false}, {0.0, 0.0, false, false},
                        {1e300, 1e-300, false, true}, {kNaN, 2.0, false, false}, {kInf, 2.0, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.num << " / " << c.den);
    clearFloatingPoint();
    // Differs from 2, the quotient of the one accepted case, so an output left unwritten is
    // noticed.
    double out = -7.0;
    EXPECT_EQ(finiteQuotient(c.num, c.den, out), c.ok);
    EXPECT_EQ(numericFault(), c.fault);
    if (c.ok) {
      EXPECT_EQ(out, c.num / c.den);
    }
  }
}

TEST(NumericFault, StaysRaisedUntilCleared) {
  clearFloatingPoint();
  finiteFloat(1e40);
  // A good conversion after the overflow must not hide it.
  finiteFloat(1.0);
  EXPECT_TRUE(numericFault());
  clearFloatingPoint();
  EXPECT_FALSE(numericFault());
}

}  // namespace
