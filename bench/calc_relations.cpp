// Cost of the isentropic P dv integral and of one call of the efficiency
// relations on a compressor (ideal process set up in the scratch slots and
// passes until nothing new is found).
#include <benchmark/benchmark.h>

#include "calc/calc.h"
#include "document/document.h"
#include "thermo/thermo.h"
#include "thermo/thermo_fixture.h"

namespace {

void airState(int s) {
  thermo_fixture::makeState(s, {{0, 1.0f}});
  setUpMixture(s);
}

void BM_IsentropicPdvIntegral(benchmark::State& state) {
  initDocument();
  airState(0);
  const float sv1 = 0.861f, sv2 = 0.166f;  // about a 10:1 compression from 100 kPa, 300 K
  for (auto _ : state) benchmark::DoNotOptimize(isentropicPdvIntegral(0, 1e5f, sv1, sv2));
}
BENCHMARK(BM_IsentropicPdvIntegral);

// A compressor from 100 kPa, 300 K to 1 MPa at eta 0.85: each run starts from
// the unknown exit temperature and finds it.
void BM_EfficiencyRelationsCompressor(benchmark::State& state) {
  initDocument();
  gDoc.flowType = kSSSF;
  airState(0);
  airState(1);
  resetProcess(0);
  ProcessRecord& p = gDoc.processes[0];
  p.type = kCompressor;
  p.inlet = 0;
  p.exit = 1;
  gDoc.processCount = 1;
  p.var[kQ] = 0.0f;
  p.varStatus[kQ] = kPreset;
  p.var[kEff] = 0.85f;
  p.varStatus[kEff] = kUser;
  thermo_fixture::give(0, kP, 1e5f);
  thermo_fixture::give(0, kT, 300.0f);
  thermo_fixture::give(0, kVe, 0.0f);
  completeState(0);
  for (auto _ : state) {
    state.PauseTiming();
    airState(1);
    thermo_fixture::give(1, kP, 1e6f);
    thermo_fixture::give(1, kVe, 0.0f);
    gDoc.processes[0].varStatus[kW] = kUnknown;
    state.ResumeTiming();
    benchmark::DoNotOptimize(efficiencyRelations(0));
  }
}
BENCHMARK(BM_EfficiencyRelationsCompressor);

}  // namespace
