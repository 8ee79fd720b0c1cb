// A 1000-point sweep of the Brayton chain's compressor exit pressure with two
// shown values (the aim: under 100 ms), and one point of it.
#include <benchmark/benchmark.h>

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

}  // namespace
