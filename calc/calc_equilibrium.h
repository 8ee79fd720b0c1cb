// Chemical equilibrium of an ideal-gas mixture: the composition of least Gibbs
// energy over the gases that can form from the elements of a given mixture,
// at a given temperature and pressure, or at a given enthalpy and pressure
// (the adiabatic flame). Gas data are the two-range NASA 7-coefficient
// polynomials of data/species/gases.txt and flame.txt (GRI-Mech 3.0), used
// directly, generated into the program by the build (tools/gastable).
//
// Amounts are kg-mole (any consistent scale), temperatures K, pressures Pa,
// enthalpies J on the kg-mole basis with Ru = kGasConstant.
#pragma once

#include <cstdint>

constexpr int kNasaCoefficients = 7;
constexpr int kNasaMaxParts = 4;       // gases of one mixture entry, at most

// One gas: cp/R = a1 + a2 T + a3 T^2 + a4 T^3 + a5 T^4, h/(R T) and s/R from
// a6 and a7 (h with the enthalpy of formation, s absolute at 100 kPa); the
// low range runs tMin..tMid, the high range tMid..tMax. The one-quartic fit
// a specie record of the program carries comes with it.
struct NasaSpecies {
  const char* name;
  double moleWt;                         // kg/kg-mole
  double tMin, tMid, tMax;               // K
  double low[kNasaCoefficients], high[kNasaCoefficients];
  float refH, refS;                      // the specie record: J/kg and J/kg/K at 298 K
  float cp[5];                           // J/kg/K polynomial
  float fitMin, fitMax;                  // K
};

// A mixture of the table's gases by mole fraction ("AiR").
struct NasaMixture {
  const char* name;
  int parts;
  int gas[kNasaMaxParts];                // indexes into the gas table
  double fraction[kNasaMaxParts];
};

constexpr int kEquilibriumMaxGases = 24;   // gases of the table, at most

int nasaGasCount();                                  // gases of the table
const NasaSpecies& nasaGas(int i);                   // gas i, 0 <= i < nasaGasCount()
int findNasaGas(const char* name);                   // index of the gas of that name; -1 when none
int nasaMixtureCount();                              // mixtures of the table
const NasaMixture& nasaMixture(int i);
int findNasaMixture(const char* name);               // index of the mixture of that name; -1 when none
double nasaCpOverR(int gas, double t);               // cp/R of a gas at T (the range of T; beyond tMax the high range)
double nasaEnthalpy(int gas, double t);              // h(T), J/kg-mole, with the enthalpy of formation
double nasaEntropy(int gas, double t);               // s(T) at 100 kPa, J/kg-mole/K

enum class EquilibriumOutcome {
  Converged,          // the composition of least Gibbs energy, elements conserved
  NoElementBalance,   // no amounts of the allowed gases hold the mixture's elements (or nothing to hold)
  NotConverged,       // the iteration did not settle within its bound
  OutOfRange,         // the enthalpy asks for a temperature outside the data (200 .. 5000 K)
};

struct EquilibriumResult {
  EquilibriumOutcome outcome = EquilibriumOutcome::NotConverged;
  double temperature = 0.0;                   // K
  double moles[kEquilibriumMaxGases] = {};    // kg-mole of each gas of the table, same scale as the input
  double totalMoles = 0.0;
  double elementError = 0.0;                  // largest |atoms out - atoms in| / largest atoms in
  int iterations = 0;                         // Newton steps, all temperatures together
};

// The mixture's elements: amounts of the table's gases (kg-mole, indexed as
// the table, non-negative). `allowed` (nullptr: every gas) limits the gases
// the equilibrium may hold; a gas is considered only when all its elements
// are in the mixture.
EquilibriumResult equilibriumAtTP(const double* moles, const bool* allowed, double t, double p);
// At the enthalpy h of the given amounts (J, kg-mole basis) and pressure p.
EquilibriumResult equilibriumAtHP(const double* moles, const bool* allowed, double h, double p);
// The products of complete combustion of the same mixture: carbon to CO and
// hydrogen to H2O as far as the oxygen goes, CO on to CO2 with the oxygen
// left, the rest of the hydrogen H2, of the oxygen O2, nitrogen N2, argon Ar
// (a lean or stoichiometric mixture: CO2, H2O, O2, N2). Amounts per gas of
// the table; false as above, or when they cannot hold the elements (more
// carbon than oxygen, a product not allowed).
bool completeCombustion(const double* moles, const bool* allowed, double* products);
const char* equilibriumOutcomeText(EquilibriumOutcome outcome);   // what went wrong, for messages
