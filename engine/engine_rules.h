// The rules a diagram obeys, in one room: which tools an analysis allows,
// which connections a new process may make, what a new process presets, and
// which values may be given and in what range. The diagram editor, the tool
// palette, the data windows, the studies, the JSON reader, the Python module
// and the C++ API all ask here, so that they can never disagree.
#pragma once

#include <string>

// A refusal: the message the user sees and the error code it records.
struct Refusal {
  const char* text;
  int code;
};
constexpr Refusal kTooManyProcesses{"Too many Processes.", 2};
constexpr Refusal kTooManyStatesTool{"Too many States.", 2};
constexpr Refusal kTooManyStates{"Too Many States.", 2};
constexpr Refusal kFlowTypeMix{"! Can't mix steady flow analysis with unsteady.", 3};
constexpr Refusal kNoInlet{"Must Start With A State.", 4};
constexpr Refusal kSameState{"Bad State Configuration.", 5};
constexpr Refusal kSourceTaken{"A source state is already present in this region.", 6};
constexpr Refusal kTooClose{"Inlet and exit states too close.", 6};
constexpr Refusal kSharedExit{"Can only combine MIXER type processes.", 7};
constexpr Refusal kSourceAsSink{"Sources cannot be used as sinks.", 18};
constexpr Refusal kClosedLoop{"Attempted CLOSED flow loop.", 18};
constexpr Refusal kToolNotForUsuf{"Process type not possible for USUF process.", -1};

// ===========================================================================
// Tools and connections
// ===========================================================================
constexpr float kSinkTemperature = 298.0f;    // K, TS of a new process
const Refusal* toolRefusal(int type, int flowType);  // Compressor, Turbine and Rayleigh are SSSF only; nullptr: allowed
const Refusal* sourceRefusal(int kind, int flowType);  // a source of the other analysis; nullptr: allowed
const Refusal* connectionRefusal(int process);  // the placed process p: shared exit, source as sink, closed Mixer loop; nullptr: accepted
int closesMixerLoop(int process);             // 1 when Mixer p's exit leads back to p
int exitsAreMixers();                         // 0 when two processes share an exit and one is not a Mixer
int noSourceAsExit();                         // 0 when a process ends in a source state (kind 0 or 1)
void applyProcessPresets(int process);        // 'P' values of the process type (and a Reactor's exit composition)
constexpr int kPositionLimit = 1280;          // px: a position lies within +-1280 of the drawing area's corner
bool positionAccepted(long long x, long long y, std::string* why);  // both within the limit; the reason names the one that is not
void applyNewProcessDefaults(int process);    // what a new process starts with: TS 298 K given, MO unknown

// ===========================================================================
// Values
// ===========================================================================
// Whether a value may be given at all (not always calculated, not preset,
// shown for the process type, not in conflict with the values given).
bool stateValueGivable(int state, int var, std::string* why);
bool processValueGivable(int process, int var, std::string* why);
// Whether an SI value is one the variable can hold: finite and within the
// largest typed magnitude; P, T, SV and S above zero, Ve zero or more; TS, TW
// and the flows above zero; the efficiency of a Compressor, Turbine, Nozzle or
// Diffuser above 0 and at most 1. The reason names the state or process, the value
// and its unit: "State 0: pressure -1.000e+05 Pa is not positive."
bool valueInRange(bool process, int index, int var, double si, std::string* why);
constexpr double kLargestGiven = 1e35;        // the largest magnitude a given value can have

// The API's voice: why its last refused call was refused ("" after a success).
const char* lastRefusal();
void noteRefusal(const char* text);           // kept for lastRefusal (nullptr or "": none)
