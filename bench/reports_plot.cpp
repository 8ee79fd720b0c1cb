// Property plot of a Brayton chain: the whole Plot command (both passes of
// 60 samples per curved process, axes, points, the redraw after the key) and
// one curved process alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "bench_screen.h"
#include "reports/reports.h"
#include "ui/data_fixture.h"

namespace {

void setUpChain() {
  setenv("CPU_COUNT", "0", 1);
  kxbench::startScreen();
  resetCommands();
  autoCalculate = 0;
  kxdata::braytonChainRecords();
}

void BM_PlotDiagram(benchmark::State& state) {
  setUpChain();
  for (auto _ : state) plotDiagram();
  state.counters["plots"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlotDiagram)->Unit(benchmark::kMillisecond);

void BM_SampleHeaterBothPasses(benchmark::State& state) {
  setUpChain();
  gPlotRange = {2800.0f, 4400.0f, 0.0f, 2000.0f};
  for (auto _ : state) {
    sampleProcess(1, true);
    sampleProcess(1, false);
  }
}
BENCHMARK(BM_SampleHeaterBothPasses)->Unit(benchmark::kMicrosecond);

}  // namespace
