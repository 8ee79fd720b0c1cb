// The whole calculation of the maximal diagram (30 states, 30 processes,
// every type, two Mixer junctions, a Reactor): the Calculate command's
// solveNetwork + calculate, and each of the two alone. Both start from the
// user's data every time (they discard what they calculated before); the
// network puts back the solution it kept while its inputs are the same, and
// BM_SolveNetworkAfterAFlowEdit solves it anew each time. Then
// the engine's whole Calculate (calculateAll: the check of the given values,
// the network, the driver, the check of every result and the cp range
// notes) and the check of the results alone, whose cost is its share.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "harness/maximal_document.h"

namespace {

// No notifier is installed: a message (there should be none) goes nowhere.
void setUp() {
  resetEngine();
  kxtest::buildMaximalDocument();
}

// Counts the states left incomplete: 0 when the calculation did all it should.
void countIncomplete(benchmark::State& state) {
  int open = 0;
  for (int s = 0; s < gDoc.stateCount; ++s) open += stateCompleteness(s) == 1 ? 0 : 1;
  state.counters["incomplete_states"] = open;
}

void BM_SolveNetworkAndCalculate(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    solveNetwork();
    benchmark::DoNotOptimize(calculate());
  }
  countIncomplete(state);
}
BENCHMARK(BM_SolveNetworkAndCalculate)->Unit(benchmark::kMicrosecond);

void BM_SolveNetwork(benchmark::State& state) {
  setUp();
  for (auto _ : state) solveNetwork();
  calculate();
  countIncomplete(state);
}
BENCHMARK(BM_SolveNetwork)->Unit(benchmark::kMicrosecond);

// The network solved anew each time: a given flow alternates between two
// values, so the solution kept from the previous call never applies.
void BM_SolveNetworkAfterAFlowEdit(benchmark::State& state) {
  setUp();
  int given = -1;
  for (int p = 0; p < gDoc.processCount && given < 0; ++p)
    if (gDoc.processes[p].varStatus[kMO] == kUser) given = p;
  if (given < 0) {
    state.SkipWithError("the maximal diagram gives no flow");
    return;
  }
  const float flows[2] = {gDoc.processes[given].var[kMO], 1.01f * gDoc.processes[given].var[kMO]};
  int k = 0;
  for (auto _ : state) {
    gDoc.processes[given].var[kMO] = flows[k ^= 1];
    solveNetwork();
  }
  gDoc.processes[given].var[kMO] = flows[0];
  solveNetwork();
  calculate();
  countIncomplete(state);
}
BENCHMARK(BM_SolveNetworkAfterAFlowEdit)->Unit(benchmark::kMicrosecond);

void BM_Calculate(benchmark::State& state) {
  setUp();
  solveNetwork();
  for (auto _ : state) benchmark::DoNotOptimize(calculate());
  countIncomplete(state);
}
BENCHMARK(BM_Calculate)->Unit(benchmark::kMicrosecond);

void BM_CalculateAllWithChecks(benchmark::State& state) {
  setUp();
  for (auto _ : state) benchmark::DoNotOptimize(calculateAll());
  state.counters["conflicts"] = conflictCount();
  countIncomplete(state);
}
BENCHMARK(BM_CalculateAllWithChecks)->Unit(benchmark::kMicrosecond);

// The check of every result on the calculated diagram: its cost against BM_Calculate.
void BM_CheckResults(benchmark::State& state) {
  setUp();
  solveNetwork();
  calculate();
  for (auto _ : state) {
    benchmark::DoNotOptimize(checkResults());
    noteTemperatureRanges();
  }
  state.counters["conflicts"] = conflictCount();
}
BENCHMARK(BM_CheckResults)->Unit(benchmark::kMicrosecond);

}  // namespace
