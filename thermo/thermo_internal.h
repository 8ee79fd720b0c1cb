// Helpers shared by the files of the property engine: index checks, the
// store-with-check of calculated values, and the double-precision property
// kernels behind the float operations of thermo.h.
#pragma once

#include <cfloat>
#include <cmath>

#include "document/document.h"
#include "notify/notify.h"

namespace thermo_internal {

inline bool validState(int state) { return state >= 0 && state <= kScratch; }
inline bool validProcess(int process) { return process >= 0 && process <= kScratch; }

// A value that can be stored in a float field: finite and within float range.
inline bool fitsFloat(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

inline bool varKnown(const StateRecord& s, int var) { return isKnown(s.varStatus[var]); }

// A value about to be stored: false when it does not fit a float; an
// infinity raises the numeric fault besides.
inline bool storableValue(double v) {
  if (fitsFloat(v)) return true;
  if (std::isinf(v)) noteNumericFault();
  return false;
}

// Writes v into the state variable with status 'C' when it fits a float;
// 1 when written, 0 (nothing written) otherwise.
inline int storeStateVar(StateRecord& s, int var, double v) {
  if (!storableValue(v)) return 0;
  s.var[var] = static_cast<float>(v);
  s.varStatus[var] = kCalculated;
  return 1;
}

inline int storeProcessVar(ProcessRecord& p, int var, double v) {
  if (!storableValue(v)) return 0;
  p.var[var] = static_cast<float>(v);
  p.varStatus[var] = kCalculated;
  return 1;
}

// The inlet and exit records of a process whose indexes are all in range.
inline bool processEnds(int process, StateRecord*& inlet, StateRecord*& exit) {
  if (!validProcess(process)) return false;
  const ProcessRecord& p = gDoc.processes[process];
  if (!validState(p.inlet) || !validState(p.exit)) return false;
  inlet = &gDoc.states[p.inlet];
  exit = &gDoc.states[p.exit];
  return true;
}

// "End state at neg. temperature!", code 13, and the calculation abandoned.
[[noreturn]] void abandonBelowZero();

// While one lives, an end state below 0 K fails only the trial: the
// negative-temperature check returns NaN (nothing is stored) instead of
// abandoning the calculation. Nests.
class TemperatureTrial {
 public:
  TemperatureTrial();
  ~TemperatureTrial();
  TemperatureTrial(const TemperatureTrial&) = delete;
  TemperatureTrial& operator=(const TemperatureTrial&) = delete;
  bool wentBelowZero() const;   // some end state of this trial fell below 0 K

 private:
  int start_;
};

// Property kernels over a set-up mixture, in double (thermo_properties.cpp).
double cpOf(double t, const StateRecord& s);            // clamped cp, J/kg/K
double enthalpyOf(double t, const StateRecord& s);      // J/kg
double intEnergyOf(double t, const StateRecord& s);     // h - R T, J/kg
double entropyPartOf(double t, const StateRecord& s);   // s0(T), J/kg/K, t > 0
double volEntropyPartOf(double t, const StateRecord& s);  // phi(T), J/kg/K, t > 0

}  // namespace thermo_internal
