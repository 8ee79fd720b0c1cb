// One Rayleigh case solved by a search: the inlet state and the heat are
// given (built-in air, 200 kPa, 400 K, 100 m/s, Q = 80 kJ/kg) and the exit
// pressure is found by the energy-closure search.
#include <benchmark/benchmark.h>

#include "document/document.h"
#include "thermo/thermo.h"

namespace {

void setUpDuct() {
  initDocument();
  gDoc.flowType = kSSSF;
  for (int s = 0; s < 2; ++s) {
    resetState(s);
    gDoc.states[s].composition[0] = CompositionEntry{0, 1.0f, kUser};
    gDoc.states[s].specieCount = 1;
    gDoc.states[s].kind = s == 0 ? kInfiniteSource : kRayleigh;
    setUpMixture(s);
  }
  gDoc.stateCount = 2;
  resetProcess(0);
  ProcessRecord& p = gDoc.processes[0];
  p.type = kRayleigh;
  p.inlet = 0;
  p.exit = 1;
  p.var[kQ] = 80000.0f;
  p.varStatus[kQ] = kUser;
  gDoc.processCount = 1;
  const float given[][2] = {{kP, 200000.0f}, {kT, 400.0f}, {kVe, 100.0f}};
  for (const auto& g : given) {
    gDoc.states[0].var[static_cast<int>(g[0])] = g[1];
    gDoc.states[0].varStatus[static_cast<int>(g[0])] = kUser;
  }
  completeState(0);
}

void BM_RayleighEnergyClosure(benchmark::State& state) {
  setUpDuct();
  const StateRecord inlet = gDoc.states[0], exit = gDoc.states[1];
  float p2 = 0.0f;
  for (auto _ : state) {
    gDoc.states[0] = inlet;
    gDoc.states[1] = exit;
    int result = solveRayleigh(0);
    benchmark::DoNotOptimize(result);
    p2 = gDoc.states[1].var[kP];
    benchmark::ClobberMemory();
  }
  state.counters["exit_pressure_Pa"] = p2;
}
BENCHMARK(BM_RayleighEnergyClosure);

}  // namespace
