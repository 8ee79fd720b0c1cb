// The flow network's last solution, kept with what it was found from. The
// network reads the diagram's connections, the given flows, the compositions,
// the specie table and, at a Mixer junction, the values of the junction and
// of its inlets (a branch flow found from the exit temperature); it writes
// flows and compositions, and sets up each state's mixture. When everything
// it reads is as it was for the last solution, that solution is put back
// instead of being found again: a sweep over a pressure or a temperature, or
// a second Calculate without an edit, solves the network once.
//
// Only a solution found without a message, a diagnostic or a numeric fault
// is kept, so putting it back leaves nothing unsaid. The inputs are compared
// by content, so no edit has to announce itself.
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "calc/calc_network_internal.h"
#include "document/document.h"
#include "notify/notify.h"

namespace network {
namespace {

// Whether the network reads each state's values: at a Mixer junction and at
// the inlets of the processes into one.
struct ValuesRead {
  bool at[kMaxStates] = {};
  static ValuesRead ofDocument() {
    ValuesRead read;
    for (int s = 0; s < gDoc.stateCount && s < kMaxStates; ++s) read.at[s] = gDoc.states[s].kind == kMixer;
    for (int p = 0; p < gDoc.processCount && p < kMaxProcesses; ++p) {
      const ProcessRecord& pr = gDoc.processes[p];
      if (pr.inlet >= 0 && pr.inlet < kMaxStates && validState(pr.exit) && gDoc.states[pr.exit].kind == kMixer)
        read.at[pr.inlet] = true;
    }
    return read;
  }
};

// Everything the network reads, as bytes: the counts and the analysis, the
// specie table, the process records and the state records with the
// composition entries in use (their values zeroed where they are not read).
class Inputs {
 public:
  void take() {
    const int species = clamp(gDoc.specieCount, kMaxSpecies);
    const int processes = clamp(gDoc.processCount, kMaxProcesses);
    const int states = clamp(gDoc.stateCount, kMaxStates);
    size_t size = kHeaderSize + species * sizeof(SpecieRecord) + processes * sizeof(ProcessRecord);
    for (int s = 0; s < states; ++s) size += kStateHead + entries(s) * sizeof(CompositionEntry);
    bytes_.resize(size);
    read_ = ValuesRead::ofDocument();
    unsigned char* at = bytes_.data();
    const int16_t header[4] = {gDoc.stateCount, gDoc.processCount, gDoc.flowType, gDoc.specieCount};
    at = put(at, header, sizeof header);
    at = put(at, gDoc.species, species * sizeof(SpecieRecord));
    at = put(at, gDoc.processes, processes * sizeof(ProcessRecord));
    for (int s = 0; s < states; ++s) {
      const StateRecord& st = gDoc.states[s];
      unsigned char* head = at;
      at = put(at, &st, kStateHead);
      at = put(at, st.composition, entries(s) * sizeof(CompositionEntry));
      if (read_.at[s]) continue;
      std::memset(head + offsetof(StateRecord, varStatus), 0, sizeof st.varStatus);
      std::memset(head + offsetof(StateRecord, var), 0, sizeof st.var);
    }
  }
  bool operator==(const Inputs& other) const { return bytes_ == other.bytes_; }
  void swap(Inputs& other) {
    bytes_.swap(other.bytes_);
    std::swap(read_, other.read_);
  }
  bool valuesRead(int s) const { return read_.at[s]; }

 private:
  static constexpr size_t kHeaderSize = 4 * sizeof(int16_t);
  static constexpr size_t kStateHead = offsetof(StateRecord, composition);  // the record before its composition
  static int entries(int s) { return clamp(gDoc.states[s].specieCount, kMaxSpecies); }
  static int clamp(int count, int most) { return count < 0 ? 0 : count > most ? most : count; }
  static unsigned char* put(unsigned char* at, const void* from, size_t size) {
    std::memcpy(at, from, size);
    return at + size;
  }
  std::vector<unsigned char> bytes_;
  ValuesRead read_;
};

struct Solution {
  bool valid = false;
  Inputs inputs;                            // what the kept solution was found from
  Inputs now;                               // the inputs of the present call
  std::vector<ProcessRecord> processes;     // as the network left them
  std::vector<StateRecord> states;          // as the network left them (values only where it reads them)
};
Solution gSolution;

}  // namespace

bool reuseSolution() {
  gSolution.now.take();
  if (!gSolution.valid || !(gSolution.now == gSolution.inputs)) return false;
  for (size_t p = 0; p < gSolution.processes.size(); ++p) gDoc.processes[p] = gSolution.processes[p];
  for (size_t s = 0; s < gSolution.states.size(); ++s) {
    StateRecord& st = gDoc.states[s];
    const StateRecord& kept = gSolution.states[s];
    if (gSolution.now.valuesRead(static_cast<int>(s))) {  // the network completes these states
      st = kept;
      continue;
    }
    int16_t status[kStateVars];
    float var[kStateVars];
    std::memcpy(status, st.varStatus, sizeof status);
    std::memcpy(var, st.var, sizeof var);
    st = kept;
    std::memcpy(st.varStatus, status, sizeof status);
    std::memcpy(st.var, var, sizeof var);
  }
  return true;
}

void keepSolution(long notificationsBefore) {
  gSolution.valid = false;
  if (notificationsRaised() != notificationsBefore || numericFault()) return;
  gSolution.inputs.swap(gSolution.now);
  const int processes = gDoc.processCount < kMaxProcesses ? gDoc.processCount : kMaxProcesses;
  const int states = gDoc.stateCount < kMaxStates ? gDoc.stateCount : kMaxStates;
  gSolution.processes.assign(gDoc.processes, gDoc.processes + (processes > 0 ? processes : 0));
  gSolution.states.assign(gDoc.states, gDoc.states + (states > 0 ? states : 0));
  gSolution.valid = true;
}

}  // namespace network
