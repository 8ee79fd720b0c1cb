// The engine's whole-state reset and the Calculate command as a library call.
#include "engine/engine.h"

namespace {

constexpr const char* kUnrealistic = "Unrealistic data set.";
constexpr int kCodeUnrealistic = 0;

}  // namespace

void resetEngine() {
  initDocument();
  resetErrorLog();
  resetCalculationOptions();
  resetNotify();
  finalPass = 1;
  clearFloatingPoint();
}

int calculateAll() {
  const CalculationScope scope;  // the network and the driver count as one calculation
  solveNetwork();
  return calculate();
}

int calculateDocument() {
  clearFloatingPoint();
  try {
    return calculateAll();
  } catch (const CalcAbort&) {
    clearFloatingPoint();
    notifyMessage(kUnrealistic, kCodeUnrealistic);
    return -1;
  }
}
