// One Rayleigh case solved by the energy closure: the inlet state and the
// heat are given (200 kPa, 400 K, 100 m/s, Q = 80 kJ/kg) and the exit is
// found along the line of the inlet. /0 is the built-in air (constant cp:
// the closed form), /1 a polynomial mixture of N2 and O2 (cp of fourth degree:
// Newton steps).
#include <benchmark/benchmark.h>

#include "document/document.h"
#include "calc/calc.h"
#include "thermo/thermo.h"
#include "thermo/thermo_fixture.h"

namespace {

void setUpDuct(bool polynomial) {
  initDocument();
  gDoc.flowType = kSSSF;
  if (polynomial) thermo_fixture::loadPolySpecies();
  for (int s = 0; s < 2; ++s) {
    if (polynomial) {
      thermo_fixture::makeState(s, {{0, 0.79f}, {1, 0.21f}});
    } else {
      thermo_fixture::makeState(s, {{0, 1.0f}});
    }
    gDoc.states[s].kind = s == 0 ? kInfiniteSource : kRayleigh;
    setUpMixture(s);
  }
  resetProcess(0);
  ProcessRecord& p = gDoc.processes[0];
  p.type = kRayleigh;
  p.inlet = 0;
  p.exit = 1;
  p.var[kQ] = 80000.0f;
  p.varStatus[kQ] = kUser;
  gDoc.processCount = 1;
  thermo_fixture::give(0, kP, 200000.0f);
  thermo_fixture::give(0, kT, 400.0f);
  thermo_fixture::give(0, kVe, 100.0f);
  completeState(0);
}

void BM_RayleighEnergyClosure(benchmark::State& state) {
  setUpDuct(state.range(0) == 1);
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
  if (!isKnown(gDoc.states[1].varStatus[kP])) state.SkipWithError("the exit pressure was not found");
  state.counters["exit_pressure_Pa"] = p2;
}
BENCHMARK(BM_RayleighEnergyClosure)->Arg(0)->Arg(1);

}  // namespace
