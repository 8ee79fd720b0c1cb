// The whole calculation of the maximal diagram (30 states, 30 processes,
// every type, two Mixer junctions, a Reactor): the Calculate command's
// solveNetwork + calculate, and each of the two alone. Both start from the
// user's data every time (they discard what they calculated before).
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

void BM_Calculate(benchmark::State& state) {
  setUp();
  solveNetwork();
  for (auto _ : state) benchmark::DoNotOptimize(calculate());
  countIncomplete(state);
}
BENCHMARK(BM_Calculate)->Unit(benchmark::kMicrosecond);

}  // namespace
