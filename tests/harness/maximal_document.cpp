// The maximal calculable diagram, built record by record.
//
// Stream A: air (O2 0.21, N2 0.79) from source 0 through one process of
// every single-stream type. Stream B: air from the same source compressed,
// mixed with methane from source 1, burnt completely in the Reactor, expanded
// and cooled. Both streams meet in a second Mixer and the mixed gas passes
// one more process of every path and machine type, each found from another
// kind of given value (heat, work, exit temperature, exit velocity).
#include "maximal_document.h"

#include <initializer_list>

#include "calc/calc.h"
#include "document/document.h"
#include "engine/engine.h"

namespace kxtest {

namespace {

constexpr int kAirSpecie = 0, kH2O = 1, kCO2 = 2, kCH4 = 3, kO2 = 4, kN2 = 5;

struct Value {
  int var;
  float value;
};

struct StateSpec {
  int16_t kind;                         // source kind or the type of the process ending here
  std::initializer_list<Value> given;   // user values
};

struct ProcessSpec {
  int16_t type;
  int16_t inlet, exit;
  std::initializer_list<Value> given;   // user values
};

constexpr int16_t kSrc = kInfiniteSource;

// Given values per state, in state order.
const StateSpec kStates[kMaxStates] = {
    {kSrc, {{kP, 1e5f}, {kT, 300.0f}, {kVe, 0.0f}}},          // 0 air
    {kSrc, {{kP, 5e5f}, {kT, 298.0f}, {kVe, 0.0f}}},          // 1 methane
    // stream A
    {kCompressor, {{kP, 8e5f}, {kVe, 0.0f}}},                 // 2
    {kIsobaric, {{kT, 1100.0f}, {kVe, 0.0f}}},                // 3
    {kTurbine, {{kP, 3e5f}, {kVe, 0.0f}}},                    // 4
    {kIsentropic, {{kP, 2e5f}, {kVe, 0.0f}}},                 // 5
    {kIsothermal, {{kP, 2.5e5f}, {kVe, 0.0f}}},               // 6
    {kIsochoric, {{kT, 700.0f}, {kVe, 0.0f}}},                // 7
    {kPolytropic, {{kP, 1.5e5f}, {kVe, 0.0f}}},               // 8
    {kIrreversible, {{kP, 1.5e5f}, {kVe, 0.0f}}},             // 9
    {kNozzle, {{kP, 1.3e5f}}},                                // 10
    {kRayleigh, {}},                                          // 11
    {kDiffuser, {{kVe, 0.0f}}},                               // 12
    // stream B
    {kCompressor, {{kP, 5e5f}, {kVe, 0.0f}}},                 // 13
    {kMixer, {{kP, 5e5f}, {kVe, 0.0f}}},                      // 14 air and methane
    {kReactor, {{kP, 5e5f}, {kVe, 0.0f}}},                    // 15 products
    {kTurbine, {{kP, 1.5e5f}, {kVe, 0.0f}}},                  // 16
    {kIsobaric, {{kT, 700.0f}, {kVe, 0.0f}}},                 // 17
    {kMixer, {{kP, 1.2e5f}, {kVe, 0.0f}}},                    // 18 both streams
    // the mixed gas
    {kIsobaric, {{kVe, 0.0f}}},                               // 19
    {kCompressor, {{kT, 680.0f}, {kVe, 0.0f}}},               // 20
    {kIsentropic, {{kVe, 0.0f}}},                             // 21
    {kIsothermal, {{kVe, 0.0f}}},                             // 22
    {kIsochoric, {{kVe, 0.0f}}},                              // 23
    {kPolytropic, {{kVe, 0.0f}}},                             // 24
    {kTurbine, {{kP, 1e5f}, {kVe, 0.0f}}},                    // 25
    {kIrreversible, {{kP, 1e5f}, {kT, 700.0f}, {kVe, 0.0f}}},  // 26
    {kNozzle, {{kVe, 180.0f}}},                               // 27
    {kRayleigh, {}},                                          // 28
    {kDiffuser, {{kVe, 0.0f}}},                               // 29
};

// In process order; machines, nozzles and diffusers get their preset
// values below. Flows are given where they leave the sources.
const ProcessSpec kProcesses[kMaxProcesses] = {
    {kCompressor, 0, 2, {{kMO, 10.0f}, {kEff, 0.85f}}},       // 0
    {kIsobaric, 2, 3, {}},                                    // 1
    {kTurbine, 3, 4, {{kEff, 0.9f}}},                         // 2
    {kIsentropic, 4, 5, {}},                                  // 3
    {kIsothermal, 5, 6, {}},                                  // 4
    {kIsochoric, 6, 7, {}},                                   // 5
    {kPolytropic, 7, 8, {{kEff, 1.3f}}},                      // 6
    {kIrreversible, 8, 9, {{kQ, 2e4f}, {kW, 1e4f}, {kTS, 1500.0f}}},  // 7
    {kNozzle, 9, 10, {{kEff, 0.95f}}},                        // 8
    {kRayleigh, 10, 11, {{kQ, 5e4f}, {kTS, 2000.0f}}},        // 9
    {kDiffuser, 11, 12, {{kEff, 0.85f}}},                     // 10
    {kCompressor, 0, 13, {{kMO, 15.0f}, {kEff, 0.8f}}},       // 11 (1.6 times the air the methane needs)
    {kMixer, 13, 14, {}},                                     // 12
    {kMixer, 1, 14, {{kMO, 1.0f}}},                           // 13
    {kReactor, 14, 15, {{kQ, 0.0f}, {kW, 0.0f}}},             // 14
    {kTurbine, 15, 16, {{kEff, 0.88f}}},                      // 15
    {kIsobaric, 16, 17, {}},                                  // 16
    {kMixer, 12, 18, {}},                                     // 17
    {kMixer, 17, 18, {}},                                     // 18
    {kIsobaric, 18, 19, {{kQ, -1e5f}}},                       // 19
    {kCompressor, 19, 20, {{kEff, 0.8f}}},                    // 20
    {kIsentropic, 20, 21, {{kW, 5e4f}}},                      // 21
    {kIsothermal, 21, 22, {{kQ, -3e4f}}},                     // 22
    {kIsochoric, 22, 23, {{kQ, 5e4f}}},                       // 23
    {kPolytropic, 23, 24, {{kEff, 1.25f}, {kW, 4e4f}}},       // 24
    {kTurbine, 24, 25, {{kEff, 0.85f}}},                      // 25
    {kIrreversible, 25, 26, {{kQ, -1e4f}}},                   // 26
    {kNozzle, 26, 27, {{kEff, 0.9f}}},                        // 27
    {kRayleigh, 27, 28, {{kQ, 3e4f}, {kTS, 2000.0f}}},        // 28
    {kDiffuser, 28, 29, {{kEff, 0.8f}}},                      // 29
};

void setComposition(StateRecord& s, std::initializer_list<CompositionEntry> entries) {
  s.specieCount = 0;
  for (const CompositionEntry& e : entries) s.composition[s.specieCount++] = e;
}

// Six rows of five states, each process icon between its two states.
void layOut() {
  for (int i = 0; i < kMaxStates; ++i) {
    StateRecord& s = gDoc.states[i];
    s.x = static_cast<int16_t>(70 + (i % 5) * 110 + ((i / 5) % 2) * 30);
    s.y = static_cast<int16_t>(60 + (i / 5) * 65);
    worldFromScreen(s.x, s.y, gDoc.stateWorld[i].x, gDoc.stateWorld[i].y);
  }
  for (int p = 0; p < kMaxProcesses; ++p) {
    ProcessRecord& r = gDoc.processes[p];
    r.x = static_cast<int16_t>((gDoc.states[r.inlet].x + gDoc.states[r.exit].x) / 2);
    r.y = static_cast<int16_t>((gDoc.states[r.inlet].y + gDoc.states[r.exit].y) / 2 + 8);
    worldFromScreen(r.x, r.y, gDoc.processWorld[p].x, gDoc.processWorld[p].y);
  }
}

}  // namespace

void buildMaximalDocument() {
  initDocument();
  gDoc.flowType = kSSSF;
  selectLabelTables();
  (void)kAirSpecie;
  for (int i = 0; i < kMaxStates; ++i) {
    resetState(i);
    StateRecord& s = gDoc.states[i];
    s.kind = kStates[i].kind;
    for (const Value& v : kStates[i].given) {
      s.var[v.var] = v.value;
      s.varStatus[v.var] = kUser;
    }
  }
  setComposition(gDoc.states[0], {{kO2, 0.21f, kUser}, {kN2, 0.79f, kUser}});
  setComposition(gDoc.states[1], {{kCH4, 1.0f, kUser}});
  gDoc.stateCount = kMaxStates;
  for (int p = 0; p < kMaxProcesses; ++p) {
    resetProcess(p);
    ProcessRecord& r = gDoc.processes[p];
    r.type = kProcesses[p].type;
    r.inlet = kProcesses[p].inlet;
    r.exit = kProcesses[p].exit;
    r.var[kTS] = 298.0f;
    r.varStatus[kTS] = kUser;
    applyProcessPresets(p);  // as the editor draws it
    for (const Value& v : kProcesses[p].given) {
      r.var[v.var] = v.value;
      r.varStatus[v.var] = kUser;
    }
    if (isKnown(r.varStatus[kMO])) coupleFlowRates(p, kMO);
  }
  gDoc.processCount = kMaxProcesses;
  setComposition(gDoc.states[15], {{kCO2, 0.0f, kUnknown}, {kH2O, 0.0f, kUnknown}, {kN2, 0.0f, kUnknown},
                                   {kO2, 0.0f, kUnknown}});
  layOut();
}

bool writeMaximalDocument(const std::string& path) {
  buildMaximalDocument();
  return writeDocument(path.c_str()) == 1;
}

}  // namespace kxtest
