// Overflow-checked arithmetic: results that overflow raise the engine's
// numeric fault, so that a calculation is abandoned at the same point on
// every machine, with or without floating-point exception flags.
#include <cmath>

#include "notify/notify.h"
#include "thermo/thermo.h"

float finiteFloat(double x) {
  const float f = static_cast<float>(x);
  if (std::isinf(f)) noteNumericFault();
  return f;
}

bool finiteQuotient(double num, double den, double& out) {
  if (den == 0.0) return false;
  out = num / den;
  if (std::isfinite(out)) return true;
  if (std::isinf(out)) noteNumericFault();
  return false;
}
