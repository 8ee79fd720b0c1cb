// Process and network calculation: the calculation driver, the relations of
// path, unsteady, machine and mixer processes, the path end-state iteration,
// the Rayleigh process, the steady-flow energy balance and the flow network
// with its species and reactor balances.
#pragma once

#include <cstdint>

// ===========================================================================
// Flow network
// ===========================================================================
extern int16_t finalPass;                  // 1 outside the network sweeps and in their last sweep: messages shown only then
void solveNetwork();                       // compositions and mole flows from the sources, junction/mixer/reactor balances, mass check
void clearFlowResults();                   // calculated MO/MA/VR and non-user composition entries freed
int propagateCompositions();               // every input specie listed at each state; -1 when a free state exists
int checkCompositionSums(int state);       // state or -1 for all: 1 when an over/under-specified state was reported
int stateFlowBalance(int state);           // mole flows <-> Vo, SV, A, Ve at one state; count of values determined
void checkMassConservation();              // mass in vs mass out of the diagram; frees calculated flows when they differ
void clearCalculatedFlows();               // every MO, MA, VR with status 'C' becomes 0.0 with '?'
int isProcessVarSpecifiable(int process, int var);  // 1 when the data window may accept a value for that variable
int compositionKnown(int state);           // 1 when the state has entries and none is '?'
void coupleFlowRates(int process, int var);  // MO, MA (kg/s), VR (standard m3/s) made consistent with var 5, 6 or 7
int junctionBalance(int state);            // species balance without reaction at one state; values written, -1 unsolvable
int mixerFlowFromTemperature(int state);   // the one unknown mixer branch MO from the exit temperature; 1 found, -1 failed
void dropZeroSpecies(int state);           // removes composition entries with a zero fraction

// ===========================================================================
// Reactor
// ===========================================================================
struct ElementCount {
  char symbol[3];                          // one capital letter and an optional lower-case letter, NUL-terminated
  int16_t atoms;                           // atoms of the element in the specie
};
int elementSymbol(const char* name, ElementCount* out, int capacity);  // element symbols of a specie name in order; count found
int reactorSpeciesBalance(int exitState);  // unknown reactor exit fractions from the element balance; 1 found, 0 failed
int reactorMassBalance(int exitState);     // the one unknown MO around a reactor from mass conservation; 1 found, 0 otherwise
// A Reactor whose exit is at chemical equilibrium (ProcessRecord::equilibrium):
int setReactorEquilibrium(int process, int on);  // the option of a Reactor: 1 set, 0 refused (no Reactor); off: its exit lists the complete-combustion products again
bool anyEquilibriumReactor();              // some Reactor of the document has the option on
bool equilibriumExit(int state);           // the state is the exit of such a Reactor
bool equilibriumHeld(int state);           // ... and holds the equilibrium the last calculation found
int equilibriumStartProducts(int exitState, int16_t status);  // the exit's composition: the complete-combustion products of its inlet ('C': their amounts, '?': to be found); 1 set, 0 not possible
int settleReactorEquilibria();             // every such exit's equilibrium from its inlet as calculated (messages when not found); count of exits whose composition changed
const char* reactorExitMode(int process);  // what a Reactor's exit is, as every view says it: "Frozen", "Equilibrium", "Eq. pending", "Eq. failed"; "" for no Reactor
void checkEquilibriumTemperatures();       // a message for an exit whose temperature by the specie data is more than 20 K off the equilibrium's

// ===========================================================================
// Path and machine relations (declared for the path iteration)
// ===========================================================================
int pathHeatRelations(int process);        // end-state values of a path process from its known Q; count determined
int flowPathFromWork(int process);         // SSSF: end-state values of a path process from its known W; count determined
int usufPathFromWork(int process);         // USUF: end-state values of a path process from its known W or TW; count determined

// Effective kind of a path process (types 7..11); a Polytropic process with a
// limiting exponent behaves as the matching special case.
enum class PathKind { NotPath, None, Isobaric, Isothermal, Isochoric, Isentropic, Polytropic };
PathKind pathKind(int process);            // NotPath outside types 7..11; None for a Polytropic with n unknown
int pathEqualities(int process);           // equal P/T/SV/S along the path, polytropic P-SV-T relations and entropy search; 1 if any
int polytropicExponentRule(int process);   // n of a Polytropic process from P and T at both ends; 1 if found
int checkPolytropicValue(int process);     // 1 when a known n agrees with the end states (0 = conflict)
int usufPathHeat(int process);             // USUF: Q = W + dU of a path process; 1 if found
int usufHeatBalance(int process);          // USUF first law: Q = W + TW + dU + dKE (any type); 1 if found
int usufWorkBalance(int process);          // USUF first law: W, else TW (any type); 1 if found
int usufStateBalance(int process);         // USUF first law: U or Ve of an end state (not for a Mixer); 1 if found
int usufPathWork(int process);             // USUF: TW = -dKE and the PdV work W of a path process; count found
int flowPathWorkHeat(int process);         // SSSF: reversible shaft work W, else heat Q, of a path process; count found
float isentropicPdvIntegral(int state, float p1, float sv1, float sv2);  // integral of P dv along the isentrope from (p1, sv1) to sv2, J/kg
int efficiencyRelations(int process);      // SSSF machine efficiency through the ideal process in slots 30; 1 if the real process gained a value
int mixerEnergyBalance(int process);       // energy balance over all Mixers into one state; 1 found, 0 nothing, -1 impossible (message shown; the calculation stops)
float lowestEnthalpy(int state);           // h(1e-10 K) of the state's mixture, J/kg

// ===========================================================================
// Steady-flow energy balance (calc_balance.cpp)
// ===========================================================================
int heatFromBalance(int process);                     // Q = W + dH + dKE; 1 if filled in
int workFromBalance(int process);                     // W = Q - dKE - dH; 1 if filled in
int endFromBalance(int process);                      // end H or Ve from Q, W and the other terms; count filled in

// ===========================================================================
// Path end-state iteration (calc_path_iteration.cpp)
// ===========================================================================
// Without convergence (or a form that cannot run) both end states are left as they were.
int iteratePathSteady(int process);                   // SSSF end-state iteration of a path process; 1 if converged
int iteratePathUnsteady(int process);                 // USUF end-state iteration of a path process; 1 if converged
void forgetPathFailures();                            // a new calculation: iterations that found nothing run again

// ===========================================================================
// Rayleigh (calc_rayleigh.cpp)
// ===========================================================================
int solveRayleigh(int process);                       // one pass of the Rayleigh relations; 0 normal, -1 after an error message
int rayleighLine(int inlet, int exit, double v1, double v2, double sv1, double sv2,
                 double p1, double p2);               // mass and momentum with trial values (m/s, m3/kg, Pa); 1 found, 0 none, -1 impossible
int checkRayleighVelocities();                        // 0 (after its message) when a Rayleigh end has a known velocity <= 0
bool rayleighStopped();                               // such a velocity was met in this calculation: it stops

// ===========================================================================
// Check of the results (calc_check.cpp)
// ===========================================================================
// After a calculation every state and process whose values are known is
// tested against its own relations (state relations, path law, path work,
// energy balances, machine efficiency, mixer species and energy, Rayleigh
// mass and momentum, reactor element rows). A relation that does not hold is
// a conflict: a message names the process, the value given and the value
// implied, and the conflict is kept until the next check. Nothing is written.
struct CalcConflict {
  int process;               // process index, -1 for a state's own relation
  int state;                 // state of a state variable or of a composition, -1 for a process variable
  char variable[32];         // "Eff", "T", "Q", a specie name or an element symbol
  double given, implied;     // the value given (an element: atoms that enter) and the value the rest implies (SI)
  char text[200];            // the message shown
};
int checkResults();                        // every relation of the document; count of conflicts (each one message)
int conflictCount();                       // conflicts of the last check
const CalcConflict* conflictAt(int k);     // the k-th, nullptr out of range
void clearConflicts();                     // none
int noteTemperatureRanges();               // a note per state whose T leaves a gas's cp data; count of notes

// ===========================================================================
// Calculation driver
// ===========================================================================
extern int16_t autoCalculate;              // "Auto Calculate" check mark; 1 at start-up
extern int16_t entropyCheckOn;             // "Univ. Entropy Check" check mark; 0 at start-up
void resetCalculationOptions();            // both check marks to their start-up values
int calculate();                           // fill every determinable unknown ('C'); 1 finished, 0 stopped by a check, a mixture set-up or an impossible balance
void clearCalculated();                    // calculated W, TW, Q, TS, n/eff and state variables back to 0.0 '?'
void clearCalculatedState(int state);      // the same for the ten variables of one state
int checkCalculationInputs();              // compositions known, flow signs, composition sums; 1 when all pass
int checkCompositionsKnown();              // 0 (after a message) at the first state with an incomplete composition
int checkFlowSigns();                      // 0 (after a message, code 12) at the first known negative mole flow
void universeEntropyCheck(int mode);       // entropy change of the universe: 0 warn at the first decrease, 1 report all and the total
int lastEntropyDecreases();                // groups the last universeEntropyCheck found decreasing it (0: none)
float mixtureMolarRefEntropy(int state);   // molar reference entropy of the state's mixture, J/kg-mole/K
