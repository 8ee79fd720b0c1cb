// The equilibrium of a flame: lesson 4's methane with stoichiometric air at
// 298 K and 1 bar, adiabatic (the enthalpy-pressure solve, about 2224 K),
// hydrogen with air, one temperature-pressure solve at 2000 K, and the whole
// calculation of the example document with an equilibrium Reactor.
#include <benchmark/benchmark.h>

#include <vector>

#include "calc/calc_equilibrium.h"
#include "engine/engine.h"
#include "harness/harness.h"

namespace {

struct Mixture {
  double moles[kEquilibriumMaxGases] = {};
  double h = 0.0;
};

Mixture mixture(std::initializer_list<std::pair<const char*, double>> parts) {
  Mixture m;
  for (const auto& [name, n] : parts) {
    const int i = findNasaGas(name);
    m.moles[i] += n;
    m.h += n * nasaEnthalpy(i, 298.0);
  }
  return m;
}

void BM_EquilibriumFlameMethaneAir(benchmark::State& state) {
  const Mixture m = mixture({{"CH4", 1.0}, {"O2", 2.0}, {"N2", 7.52}});
  int iterations = 0;
  for (auto _ : state) {
    const EquilibriumResult r = equilibriumAtHP(m.moles, nullptr, m.h, 1e5);
    iterations = r.iterations;
    benchmark::DoNotOptimize(r.temperature);
  }
  state.counters["newton_steps"] = iterations;
}
BENCHMARK(BM_EquilibriumFlameMethaneAir);

void BM_EquilibriumFlameHydrogenAir(benchmark::State& state) {
  const Mixture m = mixture({{"H2", 2.0}, {"O2", 1.0}, {"N2", 3.76}});
  for (auto _ : state) benchmark::DoNotOptimize(equilibriumAtHP(m.moles, nullptr, m.h, 1e5).temperature);
}
BENCHMARK(BM_EquilibriumFlameHydrogenAir);

void BM_EquilibriumAt2000K(benchmark::State& state) {
  const Mixture m = mixture({{"CH4", 1.0}, {"O2", 2.0}, {"N2", 7.52}});
  for (auto _ : state) benchmark::DoNotOptimize(equilibriumAtTP(m.moles, nullptr, 2000.0, 1e5).totalMoles);
}
BENCHMARK(BM_EquilibriumAt2000K);

// ---------------------------------------------------------------------------
// The example document equilib.kx1 (lesson 4's mixture burnt frozen and at
// equilibrium, gases.sp1): Misc > Calculate as the program runs it.
// ---------------------------------------------------------------------------
std::vector<uint8_t> exampleBytes() { return kxtest::readFile(KX_RUNTIME_DIR "/equilib.kx1"); }

// From the file as loaded: the frozen start, the equilibrium, the second calculation.
void BM_EquilibriumDocumentFromTheFile(benchmark::State& state) {
  const std::vector<uint8_t> bytes = exampleBytes();
  resetEngine();
  for (auto _ : state) {
    if (readDocumentData(bytes.data(), static_cast<int>(bytes.size())) != 1) {
      state.SkipWithError("equilib.kx1 does not load");
      break;
    }
    solveNetwork();
    benchmark::DoNotOptimize(calculate());
  }
}
BENCHMARK(BM_EquilibriumDocumentFromTheFile);

// Calculate again: the equilibrium found before is checked, nothing changes.
void BM_EquilibriumDocumentRecalculated(benchmark::State& state) {
  const std::vector<uint8_t> bytes = exampleBytes();
  resetEngine();
  if (readDocumentData(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    state.SkipWithError("equilib.kx1 does not load");
    return;
  }
  solveNetwork();
  calculate();
  for (auto _ : state) {
    solveNetwork();
    benchmark::DoNotOptimize(calculate());
  }
}
BENCHMARK(BM_EquilibriumDocumentRecalculated);

}  // namespace
