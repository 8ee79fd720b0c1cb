// A 1000-point sweep of the Brayton chain's compressor exit pressure with two
// shown values, and beside it the floor: the same cycle by hand in closed
// form (constant-cp air, the compressor work and exit temperature at each
// point), which is all the arithmetic a sweep point needs.
#include <benchmark/benchmark.h>

#include <cmath>

#include "study/study.h"
#include "study/study_fixture.h"

namespace {

std::vector<ValueRef> shownValues() {
  std::vector<ValueRef> shown(2);
  std::string why;
  parseValueRef("process 0 W", shown[0], why);
  parseValueRef("state 1 T", shown[1], why);
  return shown;
}

void BM_BraytonSweep(benchmark::State& state) {
  studytest::brayton();
  SweepPlan plan;
  std::string why;
  parseSweepPlan("state 1 P 2e5 2e6 " + std::to_string(state.range(0)), false, plan, why);
  const std::vector<ValueRef> shown = shownValues();
  int failed = 0;
  for (auto _ : state) {
    const std::vector<SweepRow> rows = runSweep(plan, shown);
    for (const SweepRow& r : rows) failed += r.calculated ? 0 : 1;
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["failed_points"] = failed;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BraytonSweep)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

// The chain's numbers by hand: air with cp 1029.6 J/kg/K, R = Ru/28.97; the
// compressor (0.85) from 100 kPa and 300 K to P2, the turbine (0.9) from
// 1200 K at P2 back to 100 kPa.
void BM_BraytonClosedForm(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  constexpr double kCp = 1029.6, kR = 8314.339637756348 / 28.97, kT1 = 300.0, kP1 = 1e5, kT3 = 1200.0;
  double sum = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < points; ++i) {
      const double p2 = 2e5 + (2e6 - 2e5) * i / (points - 1);
      const double t2s = kT1 * std::pow(p2 / kP1, kR / kCp);
      const double t2 = kT1 + (t2s - kT1) / 0.85;
      const double t4s = kT3 * std::pow(kP1 / p2, kR / kCp);
      const double t4 = kT3 - 0.9 * (kT3 - t4s);
      sum += -kCp * (t2 - kT1) + t2 + t4;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_BraytonClosedForm)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
