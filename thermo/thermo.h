// Thermodynamic property engine: mixture constants and caloric properties,
// their inverses, the completion of one state from its own variables and the
// cubic and linear solvers. Process relations live in calc/.
//
// Property operations take a temperature in K and a state index (the state's
// mixture cache, set up by setUpMixture). Values are stored as float; the
// arithmetic inside runs in double.
#pragma once

#include <cstdint>

#include "document/document.h"

// ===========================================================================
// Mixture constants and properties (thermo_mixture.cpp, thermo_properties.cpp)
// ===========================================================================
constexpr float kGasConstant = 8.314339637756348f;   // Ru, kJ/(kg-mole K)
constexpr float kInverseTolerance = 1.0f;             // |f(T) - target| of every inverse, J/kg or J/kg/K
constexpr int kEnthalpyInverseLimit = 1000;           // evaluations of the h and u inverses
constexpr int kEntropyInverseLimit = 1000;            // evaluations of the s and phi inverses (safety limit)

bool setUpMixture(int state);                         // mixture constants of the state from its composition; false: unusable
float cpAt(float t, int state);                       // cp(T), clamped to the mixture range, J/kg/K
float enthalpyAt(float t, int state);                 // h(T) = h_ref + integral of cp from 298 K, J/kg
float intEnergyAt(float t, int state);                // u(T) = h(T) - R*T, J/kg
float entropyTempPart(float t, int state);            // s0(T) = integral of cp/T from 298 K, J/kg/K (t > 0)
float entropyAt(float t, float p, int state);         // s(T, P) = s0(T) + s_ref - R ln(P/1e5), J/kg/K (p > 0)
float volEntropyPart(float t, int state);             // phi(T) = s0(T) - R ln(T/298), J/kg/K (t > 0)
// The four inverses return the float nearest the root (closed forms where cp
// is constant, Halley steps inside the range of a polynomial), NaN when no
// temperature can be found (check before storing), and abandon the
// calculation through checkTemperature below 0 K.
float tempFromEntropyPart(float x, int state);        // T with s0(T) = x, K
float tempFromVolEntropyPart(float x, int state);     // T with phi(T) = x, K
float tempFromEnthalpy(float h, int state);           // T with h(T) = h, K
float tempFromIntEnergy(float u, int state);          // T with u(T) = u, K
float checkTemperature(float t);                      // t; below 0 K: "End state at neg. temperature!", code 13, abandon
bool checkSpecie(int specie);                         // the specie's data are usable (builds scratch state 30)
void copyComposition(int destination, int source);    // specieCount and every entry (specie, fraction, status)
float varChange(int process, int var);                // var[exit] - var[inlet] of state variable 0..9
float kineticChange(int process);                     // 0.5 (Ve_exit^2 - Ve_inlet^2), J/kg
float kineticEnergy(int state);                       // 0.5 Ve^2, J/kg
int flowAvailability(int state);                      // Z = (H-h_ref) + (s_ref-S)*298 + Ve^2/2 when unknown; 1 if filled in
int nonFlowAvailability(int state);                   // Z = (U-u_ref) + (SV-v_ref)*1e5 + (s_ref-S)*298 + Ve^2/2; 1 if filled in

// ===========================================================================
// Overflow-checked arithmetic (thermo_faults.cpp): the numeric fault of
// notify/notify.h for a result that overflows
// ===========================================================================
float finiteFloat(double x);                          // x rounded to float; the numeric fault when that is an infinity
bool finiteQuotient(double num, double den, double& out);  // out = num/den when finite; false for den 0 or a NaN, the fault for an infinity

// ===========================================================================
// State solver (thermo_state.cpp)
// ===========================================================================
// Fills in what the state's own known variables fix; 1 if anything. The
// check of a state whose P..Z are all known (the usual call once a diagram
// is solved) is inline; the rest is completeOpenState.
int completeOpenState(int state);
inline bool allPtoZKnown(const StateRecord& s) {
  const int16_t* status = s.varStatus;
  const bool open = (status[kP] == kUnknown) | (status[kT] == kUnknown) | (status[kSV] == kUnknown) |
                    (status[kH] == kUnknown) | (status[kU] == kUnknown) | (status[kS] == kUnknown) |
                    (status[kZ] == kUnknown);
  return !open;
}
inline int completeState(int state) {
  if (state < 0 || state > kScratch) return 0;
  return allPtoZKnown(gDoc.states[state]) ? 0 : completeOpenState(state);
}
int isStateVarKnown(int state, int var);              // 1 when state variable 0..9 is not '?'
int isProcessVarKnown(int process, int var);          // 1 when process variable 0..7 is not '?'
int stateCompleteness(int state);                     // 1 P..Z and Ve known; 0 P..Z known, Ve not; -2 some of P..Z unknown
int processComplete(int process);                     // 1 both ends complete (1) and TS, Q, MA, MO known

// ===========================================================================
// Equation solvers (thermo_solvers.cpp)
// ===========================================================================
constexpr int kLinearMaxOrder = 20;                   // largest order of solveLinear; rows hold 21 floats (index 0 unused)
int solveCubic(double& root1, double& root2, double& root3,
               double a, double b, double c);        // real roots of x^3 + a x^2 + b x + c = 0: 1 or 3 reported
int solveLinear(int n, int mode, float (*a)[kLinearMaxOrder + 1], float* x,
                float* b);                           // A x = b, 1-based, mode 1 decomposes A; 1 ok, -1 singular
// A temperature at which a relation holds: the residual's sign change nearest
// to the start on a grid over the span (ratio 1.1), then regula falsi.
constexpr double kSearchLowest = 1.0;                 // K, the span of searchTemperature
constexpr double kSearchHighest = 1.0e5;              // K (property fits extrapolate beyond their range)
using TemperatureResidual = double (*)(double t, void* context);  // NaN where the relation cannot be evaluated
bool searchTemperature(TemperatureResidual f, void* context, double start, double tolerance,
                       double& root);                // |f(root)| <= tolerance; false: no root in the span
