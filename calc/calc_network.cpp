// The flow network: every process carries a mole flow MO from its inlet to its
// exit state and every state holds a mixture. solveNetwork spreads the
// species from the sources, balances species and flows at every junction,
// mixer and reactor, and checks that the mass leaving the diagram is the mass
// that enters it.
//
// Sections:
//   1. Stream and specie lists (shared with the balance and reactor files)
//   2. Clearing and composition checks
//   3. The network sweeps
//   4. Mass conservation
#include <cfloat>
#include <cmath>
#ifdef KX_VERIFY_REUSE
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#endif

#include "calc/calc.h"
#include "calc/calc_network_internal.h"
#include "document/document.h"
#include "notify/notify.h"
#include "thermo/thermo.h"

// Solves the flow diagram by repeated sweeps that write their findings straight into gDoc, marked
// kCalculated so that a later run can discard them. solveNetwork first clears old results, then
// spreads specie lists downstream, then visits the open states until a sweep finds nothing more.
// Each state is classified by its kind and its inflows and handed to an ordinary, mixer or reactor
// balance. finalPass is shared with the balance code: while it is 0, messages sent through
// reportOnFinalPass are held back, since a value lacking now may be found in a later sweep. The
// stream lists come from an index that lives as long as the outermost StreamIndexScope.
int16_t finalPass = 1;

using namespace network;

namespace {

constexpr float kSumTolerance = 3.5762787e-7f;       // of a composition's fraction sum
constexpr float kMassTolerance = 2.3841858e-7f;      // relative, of mass in against mass out
constexpr int kSweepLimit = 99;
// The extra 1 leaves room for the last pass, which adds nothing and ends the loop.
constexpr int kPropagationLimit = kMaxStates * kMaxSpecies + 1;  // every pass adds an entry

constexpr const char* kMsgFreeState = "Before editing, all states must be connected to a source.";
constexpr const char* kMsgReactorInput = "Input species to reactor unknown--can't solve reactor process.";
constexpr const char* kMsgMassNotConserved = "Overall Mass Not Conserved!";
constexpr int kCodeOutOfMemory = 1;
constexpr int kCodeOverSpecified = 11;
constexpr int kCodeUnderSpecified = 15;

bool isSource(int state) { return gDoc.states[state].kind == kInfiniteSource || gDoc.states[state].kind == kFiniteSource; }

// Entries in use, within the array even for a damaged count.
int entriesOf(const StateRecord& s) { return s.specieCount < 0 ? 0 : s.specieCount > kMaxSpecies ? kMaxSpecies : s.specieCount; }

// Closes the gap and keeps the order of the rest. The state must have at least one entry. A caller
// that loops over the entries must look at the same index again, because the next entry has moved
// into it.
void removeEntry(StateRecord& s, int entry) {
  const int n = entriesOf(s);
  for (int k = entry; k + 1 < n; ++k) s.composition[k] = s.composition[k + 1];
  s.specieCount = static_cast<int16_t>(n - 1);
  s.composition[n - 1] = CompositionEntry{-1, 0.0f, kUnknown};
}

// Duplicates are sorted out before the capacity test, so a full list overflows only on a specie it
// does not hold yet.
void addSpecie(SpecieList& list, int16_t specie, bool& overflow) {
  for (int k = 0; k < list.count; ++k) {
    if (list.specie[k] == specie) return;
  }
  if (list.count >= kMaxSpecies) {
    overflow = true;
    return;
  }
  list.specie[list.count++] = specie;
}

}  // namespace

// ===========================================================================
// 1. Stream and specie lists
// ===========================================================================
namespace network {

bool validState(int state) { return state >= 0 && state < gDoc.stateCount; }
// False for NaN and infinity, and for finite doubles such as 1e39 that a float cannot hold. Test a
// result with it before casting.
bool fitsFloat(double x) { return std::isfinite(x) && std::fabs(x) <= FLT_MAX; }
bool flowKnown(int process) { return isKnown(gDoc.processes[process].varStatus[kMO]); }

// Stores MO only; MA follows later, when checkMassConservation couples the rates. The old value
// and status are overwritten, so call it for a flow that is unknown or is itself a trial value.
void setFlow(int process, double mo) {
  gDoc.processes[process].var[kMO] = static_cast<float>(mo);
  gDoc.processes[process].varStatus[kMO] = kCalculated;
}

void reportOnFinalPass(const char* text, int code) {
  if (finalPass != 1) return;
  notifyMessage(text, code);
}

namespace {

// The processes ending in and starting from each state, in index order.
struct StreamIndex {
  // While this is true streamsOf trusts the lists, so no process may be added, removed or
  // reconnected inside the scope.
  bool active = false;
  int8_t count[2][kMaxStates];                 // [0] inflows, [1] outflows
  int16_t process[2][kMaxStates][kMaxProcesses];
};
StreamIndex gStreamIndex;

// One list, built where the caller keeps it (a copy of a list just written
// element by element would wait for those writes to reach memory).
StreamList streamsOf(int state, bool inflows) {
  StreamList list;
  list.count = 0;
  list.unknownFlows = 0;
  if (!gStreamIndex.active || state < 0 || state >= kMaxStates) {
    for (int p = 0; p < gDoc.processCount && p < kMaxProcesses; ++p) {
      const ProcessRecord& pr = gDoc.processes[p];
      if ((inflows ? pr.exit : pr.inlet) != state) continue;
      list.process[list.count++] = static_cast<int16_t>(p);
      if (!flowKnown(p)) ++list.unknownFlows;
    }
    return list;
  }
  const int side = inflows ? 0 : 1;
  list.count = gStreamIndex.count[side][state];
  for (int j = 0; j < list.count; ++j) {
    const int16_t p = gStreamIndex.process[side][state][j];
    list.process[j] = p;
    if (!flowKnown(p)) ++list.unknownFlows;
  }
  return list;
}

}  // namespace

StreamIndexScope::StreamIndexScope() : outermost_(!gStreamIndex.active) {
  // A nested scope neither rebuilds the index nor switches it off; the outermost one does both.
  if (!outermost_) return;
  StreamIndex& index = gStreamIndex;
  for (int side = 0; side < 2; ++side)
    for (int s = 0; s < kMaxStates; ++s) index.count[side][s] = 0;
  for (int p = 0; p < gDoc.processCount && p < kMaxProcesses; ++p) {
    const ProcessRecord& pr = gDoc.processes[p];
    for (int side = 0; side < 2; ++side) {
      const int s = side == 0 ? pr.exit : pr.inlet;
      if (s >= 0 && s < kMaxStates) index.process[side][s][index.count[side][s]++] = static_cast<int16_t>(p);
    }
  }
  index.active = true;
}

StreamIndexScope::~StreamIndexScope() {
  if (outermost_) gStreamIndex.active = false;
}

StreamList inflowsOf(int state) { return streamsOf(state, true); }
StreamList outflowsOf(int state) { return streamsOf(state, false); }

SpecieList inputSpecies(int state) {
  SpecieList list{};
  bool overflow = false;
  const StreamList in = inflowsOf(state);
  for (int j = 0; j < in.count; ++j) {
    const int inlet = gDoc.processes[in.process[j]].inlet;
    if (!validState(inlet)) continue;
    const StateRecord& s = gDoc.states[inlet];
    for (int k = 0; k < s.specieCount && k < kMaxSpecies; ++k) addSpecie(list, s.composition[k].specie, overflow);
  }
  if (overflow) reportOnFinalPass(msg::kOutOfMemory, kCodeOutOfMemory);
  return list;
}

SpecieList stateSpecies(int state) {
  SpecieList list{};
  const StateRecord& s = gDoc.states[state];
  for (int k = 0; k < s.specieCount && k < kMaxSpecies; ++k) list.specie[list.count++] = s.composition[k].specie;
  return list;
}

// The state index is not checked here, so it must be valid. -1 means the specie is not listed,
// which the balances treat as a fraction of zero.
int findEntry(int state, int specie) {
  const StateRecord& s = gDoc.states[state];
  for (int k = 0; k < s.specieCount && k < kMaxSpecies; ++k) {
    if (s.composition[k].specie == specie) return k;
  }
  return -1;
}

}  // namespace network

// ===========================================================================
// 2. Clearing and composition checks
// ===========================================================================
int compositionKnown(int state) {
  // Indices up to kScratch are accepted, not just those below stateCount as in validState.
  if (state < 0 || state > kScratch) return 0;
  const StateRecord& s = gDoc.states[state];
  // An empty list counts as unknown; otherwise the loop below would find nothing unknown and
  // report success.
  if (s.specieCount < 1) return 0;
  for (int k = 0; k < s.specieCount && k < kMaxSpecies; ++k) {
    if (!isKnown(s.composition[k].status)) return 0;
  }
  return 1;
}

void clearCalculatedFlows() {
  for (int p = 0; p < gDoc.processCount && p < kMaxProcesses; ++p) {
    ProcessRecord& pr = gDoc.processes[p];
    for (int v : {kMO, kMA, kVR}) {
      if (pr.varStatus[v] == kCalculated) {
        pr.var[v] = 0.0f;
        pr.varStatus[v] = kUnknown;
      }
    }
  }
}

void clearFlowResults() {
  clearCalculatedFlows();
  for (int i = 0; i < gDoc.stateCount && i < kMaxStates; ++i) {
    StateRecord& s = gDoc.states[i];
    // The equilibrium a Reactor's exit was last found at stays until the next is found.
    if (s.kind == kReactor && equilibriumExit(i) && equilibriumHeld(i)) continue;
    for (int k = 0; k < s.specieCount && k < kMaxSpecies;) {
      if (s.composition[k].status == kUser) {
        ++k;
      } else if (s.kind == kReactor) {
        // A reactor exit keeps its list of products, to be found again.
        s.composition[k].fraction = 0.0f;
        s.composition[k].status = kUnknown;
        ++k;
      } else {
        removeEntry(s, k);
      }
    }
  }
}

void dropZeroSpecies(int state) {
  if (state < 0 || state > kScratch) return;
  StateRecord& s = gDoc.states[state];
  for (int k = 0; k < s.specieCount && k < kMaxSpecies;) {
    // The unknown products of an unsolved reactor stay listed.
    const bool pendingProduct = s.kind == kReactor && s.composition[k].status == kUnknown;
    // This also removes unknown entries outside reactors, since they carry the fraction 0. Call it
    // only when the search for fractions is over for the state.
    if (s.composition[k].fraction < kSmallestNormal && !pendingProduct) {
      removeEntry(s, k);
    } else {
      ++k;
    }
  }
}

int propagateCompositions() {
  for (int pass = 0; pass < kPropagationLimit; ++pass) {
    int added = 0;
    for (int j = 0; j < gDoc.stateCount && j < kMaxStates; ++j) {
      StateRecord& s = gDoc.states[j];
      if (isSource(j)) continue;
      if (s.kind == kFreeState) {
        notifyMessage(kMsgFreeState);
        return -1;
      }
      const SpecieList in = inputSpecies(j);
      if (s.kind == kReactor) continue;
      bool overflow = false;
      for (int k = 0; k < in.count; ++k) {
        if (findEntry(j, in.specie[k]) >= 0) continue;
        const int n = entriesOf(s);
        if (n >= kMaxSpecies) {
          overflow = true;
          break;
        }
        s.composition[n] = CompositionEntry{in.specie[k], 0.0f, kUnknown};
        s.specieCount = static_cast<int16_t>(n + 1);
        ++added;
      }
      if (overflow) reportOnFinalPass(msg::kOutOfMemory, kCodeOutOfMemory);
    }
    if (added == 0) break;
  }
  return 1;
}

// The known fractions of one state against 1; fills a single unknown entry,
// except at a reactor exit, whose unknown entries only the element balance
// decides (a lone product filled up to 1 would hide the elements it lacks).
static int checkOneCompositionSum(int state) {
  StateRecord& s = gDoc.states[state];
  double sum = 0.0;
  int unknown = 0, lastUnknown = -1;
  for (int k = 0; k < s.specieCount && k < kMaxSpecies; ++k) {
    if (isKnown(s.composition[k].status)) {
      sum += s.composition[k].fraction;
    } else {
      ++unknown;
      lastUnknown = k;
    }
  }
  const float total = static_cast<float>(sum);
  char text[80];
  if (total > 1.0f + kSumTolerance || (total > 1.0f - kSumTolerance && unknown > 0)) {
    snprintf(text, sizeof text, msg::kSpeciesOverSpecified, state);
    notifyMessage(text, kCodeOverSpecified);
    return 1;
  }
  if ((total < 1.0f - kSumTolerance && unknown == 0) || s.specieCount < 1) {
    snprintf(text, sizeof text, msg::kSpeciesUnderSpecified, state);
    notifyMessage(text, kCodeUnderSpecified);
    return 1;
  }
  if (total < 1.0f && unknown == 1 && s.kind != kReactor) {
    s.composition[lastUnknown].fraction = 1.0f - total;
    s.composition[lastUnknown].status = isSource(state) ? kUser : kCalculated;
  }
  return 0;
}

// Returns 1 for a fault and 0 otherwise. A negative argument checks the whole diagram and stops at
// the first faulty state, so one message appears at a time. The check also fills in a single
// missing fraction.
int checkCompositionSums(int state) {
  if (state >= 0) return validState(state) ? checkOneCompositionSum(state) : 0;
  for (int i = 0; i < gDoc.stateCount && i < kMaxStates; ++i) {
    if (checkOneCompositionSum(i)) return 1;
  }
  return 0;
}

// ===========================================================================
// 3. The network sweeps
// ===========================================================================
namespace {

enum class Junction { None, Ordinary, Mixer, Reactor, Bad };

Junction classify(int state, const StreamList& in) {
  const int kind = gDoc.states[state].kind;
  if (kind == kInfiniteSource || kind == kFiniteSource || kind == kFreeState) return Junction::None;
  if (kind == kReactor) return Junction::Reactor;
  // A mixer with one inflow has nothing to mix, so the ordinary balance serves it.
  if (kind == kMixer) return in.count == 1 ? Junction::Ordinary : Junction::Mixer;
  // Relies on the order of the kind constants. A kind outside this range and not tested above ends
  // as Bad, which stops the whole solution.
  if (kind >= kCompressor && kind <= kDiffuser) return Junction::Ordinary;
  return Junction::Bad;
}

// Something about the state is still to be found.
bool stillOpen(int state, Junction junction, const StreamList& in, const StreamList& out) {
  if (!compositionKnown(state) || in.unknownFlows > 0 || out.unknownFlows > 0) return true;
  // The test below looks at the inlet of the first inflow only, so a mixer stays open for the sake
  // of its other inlets. A solved one adds no progress and does not keep the sweeps going.
  if (junction == Junction::Mixer) return true;
  return in.count > 0 && !compositionKnown(gDoc.processes[in.process[0]].inlet);
}

int ordinaryJunction(int state) {
  if (inputSpecies(state).count == 0 || stateSpecies(state).count == 0) {
    diagnostic("ERR 55");
    return 0;
  }
  // A failed balance (-1) counts as no progress, so it cannot cancel progress made at other
  // states.
  return junctionBalance(state) > 0 ? 1 : 0;
}

int mixerJunction(int state, const StreamList& in) {
  if (in.count == 0) {
    diagnostic("ERR MI1");
    return 0;
  }
  if (inputSpecies(state).count == 0 || stateSpecies(state).count == 0) {
    diagnostic("ERR 9");
    return 0;
  }
  int progress = 0;
  // The temperature search comes first because it can bring the unknown flows down to what the
  // balance can solve. With one branch and the only outflow unknown there are two; once the branch
  // is found, the balance gives the outflow.
  if (in.unknownFlows == 1 && mixerFlowFromTemperature(state) == 1) ++progress;
  // Counted again, because the search may just have made a flow known.
  const StreamList inNow = inflowsOf(state), outNow = outflowsOf(state);
  if (inNow.unknownFlows + outNow.unknownFlows < 2 && junctionBalance(state) > 0) ++progress;
  return progress;
}

int reactorExit(int state, const StreamList& in) {
  if (in.count == 0) return 0;
  const int inlet = gDoc.processes[in.process[0]].inlet;
  if (!validState(inlet)) return 0;
  if (!compositionKnown(inlet)) {
    reportOnFinalPass(kMsgReactorInput, -1);
    return 0;
  }
  if (in.count > 1) diagnostic("ERR 3785");
  int progress = 0;
  if (compositionKnown(state)) {
    progress = reactorMassBalance(state);
  } else if (equilibriumExit(state) && equilibriumStartProducts(state, kCalculated) == 1) {
    // an equilibrium exit starts from the complete-combustion products
    progress = reactorMassBalance(state);
  } else if (inputSpecies(state).count > 0 && stateSpecies(state).count > 0 && reactorSpeciesBalance(state) == 1) {
    progress = reactorMassBalance(state);
  } else {
    return 0;
  }
  dropZeroSpecies(state);
  return progress;
}

// One sweep over every state; false when a state of an unknown kind stops it.
bool sweep(int& progress) {
  progress = 0;
  for (int j = 0; j < gDoc.stateCount && j < kMaxStates; ++j) {
    // Taken when the state is reached, so values found earlier in the same sweep are already used.
    const StreamList in = inflowsOf(j), out = outflowsOf(j);
    const Junction junction = classify(j, in);
    if (junction == Junction::None) continue;
    if (junction == Junction::Bad) {
      diagnostic("ERR PT1");
      return false;
    }
    if (!stillOpen(j, junction, in, out)) continue;
    switch (junction) {
      case Junction::Ordinary: progress += ordinaryJunction(j); break;
      case Junction::Mixer: progress += mixerJunction(j, in); break;
      case Junction::Reactor: progress += reactorExit(j, in); break;
      default: break;
    }
  }
  return true;
}

}  // namespace

namespace {

// The sweeps from the cleared flows; false when a state of an unknown kind
// stopped them.
bool findSolution() {
  bool usable = propagateCompositions() != -1 && checkCompositionSums(-1) == 0;
  if (usable) {
    finalPass = 0;
    for (int count = 1;; ++count) {
      int progress = 0;
      if (!sweep(progress)) {
        finalPass = 1;  // the flag keeps its meaning outside the sweeps
        return false;
      }
      if (count == kSweepLimit) diagnostic("ERR 1197");
      if (progress == 0 || count >= kSweepLimit) {
        if (finalPass == 1) break;
        finalPass = 1;
      }
    }
  }
  finalPass = 1;
  for (int i = 0; i < gDoc.stateCount && i < kMaxStates; ++i) {
    dropZeroSpecies(i);
    setUpMixture(i);
  }
  checkCompositionSums(-1);
  checkMassConservation();
  return true;
}

#ifdef KX_VERIFY_REUSE
// A reused solution must be the one the sweeps find: every field the
// network writes or the calculation reads, compared.
bool sameSolution(const Document& a, const Document& b) {
  for (int p = 0; p < gDoc.processCount; ++p) {
    const ProcessRecord &x = a.processes[p], &y = b.processes[p];
    if (std::memcmp(x.var, y.var, sizeof x.var) || std::memcmp(x.varStatus, y.varStatus, sizeof x.varStatus) ||
        x.equilibriumFound != y.equilibriumFound)
      return false;
  }
  for (int s = 0; s < gDoc.stateCount; ++s) {
    const StateRecord &x = a.states[s], &y = b.states[s];
    if (x.specieCount != y.specieCount || std::memcmp(x.var, y.var, sizeof x.var) ||
        std::memcmp(x.varStatus, y.varStatus, sizeof x.varStatus) ||
        std::memcmp(&x.refVolume, &y.refVolume, offsetof(StateRecord, composition) - offsetof(StateRecord, refVolume)))
      return false;
    for (int k = 0; k < x.specieCount && k < kMaxSpecies; ++k) {
      const CompositionEntry &c = x.composition[k], &d = y.composition[k];
      if (c.specie != d.specie || c.status != d.status || std::memcmp(&c.fraction, &d.fraction, sizeof c.fraction))
        return false;
    }
  }
  return true;
}

// The checking build keeps the document as it stood with the flows cleared,
// finds the solution again from it after a reuse and stops the program when
// the two differ.
Document gCleared;
void noteCleared() { std::memcpy(static_cast<void*>(&gCleared), &gDoc, sizeof gDoc); }

void verifyReused() {
  static Document reused;
  std::memcpy(static_cast<void*>(&reused), &gDoc, sizeof gDoc);
  std::memcpy(static_cast<void*>(&gDoc), &gCleared, sizeof gDoc);
  findSolution();
  if (!sameSolution(reused, gDoc)) {
    std::fprintf(stderr, "the network's reused solution differs from the one found\n");
    std::abort();
  }
}
#else
void noteCleared() {}
void verifyReused() {}
#endif

}  // namespace

void solveNetwork() {
  const CalculationScope scope;  // each distinct message once
  const StreamIndexScope streams;
  clearFlowResults();
  const long said = notificationsRaised();
  noteCleared();
  if (reuseSolution()) {
    verifyReused();
    return;
  }
  if (findSolution()) keepSolution(said);
}

// ===========================================================================
// 4. Mass conservation
// ===========================================================================
namespace {

// Couples MO into MA for every process of the list and adds up the masses;
// false when some MA stays unknown.
bool addCoupledMasses(const StreamList& list, double& total) {
  bool complete = true;
  for (int j = 0; j < list.count; ++j) {
    const int p = list.process[j];
    // MA must be coupled before it is read; the sweeps set only MO.
    coupleFlowRates(p, kMO);
    complete = complete && isKnown(gDoc.processes[p].varStatus[kMA]);
    total += gDoc.processes[p].var[kMA];
  }
  return complete;
}

}  // namespace

void checkMassConservation() {
  double in = 0.0, out = 0.0;
  bool complete = true;
  for (int i = 0; i < gDoc.stateCount && i < kMaxStates; ++i) {
    const StreamList inflows = inflowsOf(i), outflows = outflowsOf(i);
    // The call stands before complete, so that the flows of this state are coupled even when an
    // earlier one was incomplete. States without inflows are where mass enters, and those without
    // outflows are where it leaves.
    if (inflows.count == 0) complete = addCoupledMasses(outflows, in) && complete;
    if (outflows.count == 0) complete = addCoupledMasses(inflows, out) && complete;
  }
  // With an unknown mass flow the two sums cannot be compared, so no verdict is given.
  if (!complete) return;
  // Relative to the mass leaving: 10 in against 10.00001 out differs by 1e-6, which is above the
  // tolerance.
  if (out > kSmallestNormal && std::fabs((out - in) / out) > kMassTolerance) {
    notifyMessage(kMsgMassNotConserved);
    // Calculated MO, MA and VR are discarded; user flows and the compositions stay.
    clearCalculatedFlows();
  }
}
