// Cost of the property calls, their inverses and the completion of one state,
// for built-in air (constant cp) and a six-specie mixture with full
// fourth-degree polynomials.
#include <benchmark/benchmark.h>

#include "thermo/thermo.h"
#include "thermo/thermo_fixture.h"

using namespace thermo_fixture;

namespace {

enum Mixture : int { kAirMixture = 0, kPolyMixture = 1 };

// State 0 holds the chosen mixture; returns its index.
int prepare(int64_t mixture) {
  initDocument();
  if (mixture == kPolyMixture) {
    loadPolySpecies();
    makeState(0, {{0, 0.6f}, {1, 0.15f}, {2, 0.1f}, {3, 0.1f}, {4, 0.03f}, {5, 0.02f}});
  } else {
    makeState(0, {{0, 1.0f}});
  }
  setUpMixture(0);
  return 0;
}

constexpr float kTemperatures[] = {250.0f, 410.0f, 733.0f, 1280.0f, 2150.0f, 3600.0f, 298.0f, 900.0f};
constexpr int kTemperatureCount = 8;

template <typename Call>
void cycleTemperatures(benchmark::State& state, Call call) {
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(call(kTemperatures[i]));
    i = (i + 1) % kTemperatureCount;
  }
}

void BM_CpAt(benchmark::State& state) {
  const int s = prepare(state.range(0));
  cycleTemperatures(state, [s](float t) { return cpAt(t, s); });
}

void BM_EnthalpyAt(benchmark::State& state) {
  const int s = prepare(state.range(0));
  cycleTemperatures(state, [s](float t) { return enthalpyAt(t, s); });
}

void BM_EntropyAt(benchmark::State& state) {
  const int s = prepare(state.range(0));
  cycleTemperatures(state, [s](float t) { return entropyAt(t, 250000.0f, s); });
}

// Inverses of the property values at the cycle's temperatures.
template <float (*Property)(float, int), float (*Inverse)(float, int)>
void inverseBenchmark(benchmark::State& state) {
  const int s = prepare(state.range(0));
  float targets[kTemperatureCount];
  for (int i = 0; i < kTemperatureCount; ++i) targets[i] = Property(kTemperatures[i], s);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Inverse(targets[i], s));
    i = (i + 1) % kTemperatureCount;
  }
}

void BM_TempFromEnthalpy(benchmark::State& state) { inverseBenchmark<enthalpyAt, tempFromEnthalpy>(state); }
void BM_TempFromEntropyPart(benchmark::State& state) { inverseBenchmark<entropyTempPart, tempFromEntropyPart>(state); }

// completeState from two given variables; the state is reset from a copy
// before every call (the copy is part of the measured time).
void completion(benchmark::State& state, int var1, float value1, int var2, float value2) {
  const int s = prepare(state.range(0));
  give(s, var1, value1);
  give(s, var2, value2);
  const StateRecord start = gDoc.states[s];
  for (auto _ : state) {
    gDoc.states[s] = start;
    benchmark::DoNotOptimize(completeState(s));
  }
}

void BM_CompleteStateFromPT(benchmark::State& state) { completion(state, kP, 250000.0f, kT, 733.0f); }
void BM_CompleteStateFromPSv(benchmark::State& state) { completion(state, kP, 250000.0f, kSV, 0.8f); }

}  // namespace

BENCHMARK(BM_CpAt)->Arg(kAirMixture)->Arg(kPolyMixture);
BENCHMARK(BM_EnthalpyAt)->Arg(kAirMixture)->Arg(kPolyMixture);
BENCHMARK(BM_EntropyAt)->Arg(kAirMixture)->Arg(kPolyMixture);
BENCHMARK(BM_TempFromEnthalpy)->Arg(kAirMixture)->Arg(kPolyMixture);
BENCHMARK(BM_TempFromEntropyPart)->Arg(kAirMixture)->Arg(kPolyMixture);
BENCHMARK(BM_CompleteStateFromPT)->Arg(kAirMixture)->Arg(kPolyMixture);
BENCHMARK(BM_CompleteStateFromPSv)->Arg(kAirMixture)->Arg(kPolyMixture);
