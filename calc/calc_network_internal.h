// Private helpers of the flow network and reactor balances
// (calc_network*.cpp, calc_reactor*.cpp).
#pragma once

#include <cstdint>

#include "document/document.h"

namespace network {

constexpr float kSmallestNormal = 1.1754944e-38f;   // smallest normal float: flows and fractions below it are zero
constexpr int kMaxStreams = 20;                      // streams of one junction balance

// The processes that end in (inflows) or start from (outflows) a state, in
// process index order, with the count of those whose MO is unknown.
struct StreamList {
  int16_t process[kMaxProcesses];
  int count;
  int unknownFlows;
};
StreamList inflowsOf(int state);
StreamList outflowsOf(int state);

// While one lives, inflowsOf and outflowsOf take the processes of each state
// from one scan made when the outermost began (a calculation never connects
// or removes processes); only the flows' status is read afresh.
class StreamIndexScope {
 public:
  StreamIndexScope();
  ~StreamIndexScope();
  StreamIndexScope(const StreamIndexScope&) = delete;
  StreamIndexScope& operator=(const StreamIndexScope&) = delete;

 private:
  bool outermost_;
};

// Specie indexes in order of first appearance, at most kMaxSpecies.
struct SpecieList {
  int16_t specie[kMaxSpecies];
  int count;
};
SpecieList inputSpecies(int state);                  // union of the species of the inflows' inlet states
SpecieList stateSpecies(int state);                  // the state's composition, in entry order
int findEntry(int state, int specie);                // composition entry of the specie, or -1

bool validState(int state);                          // 0..stateCount-1
bool flowKnown(int process);                         // MO is not '?'
void setFlow(int process, double mo);                // MO with status 'C' (a value that fits a float)
bool fitsFloat(double x);                            // finite and within the float range
void reportOnFinalPass(const char* text, int code);  // message and error code, only in the final sweep

// The last solution found without a word, with what it was found from
// (calc_network_reuse.cpp): reuseSolution puts it back when the network's
// inputs are the same now, after the calculated flows were cleared, and
// notes those inputs either way; keepSolution keeps what the network found
// from them when nothing was said since `notificationsBefore`.
bool reuseSolution();
void keepSolution(long notificationsBefore);

}  // namespace network
