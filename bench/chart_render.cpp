// Charts written out: the document's T-s chart (paths of a Brayton chain) as
// data, as SVG text and as a 1200-pixel PNG through the cairo module, and
// the chart of a 100,000-point sweep (thinning, SVG).
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "chart/chart.h"
#include "chartdraw/chartdraw.h"
#include "study/study.h"
#include "ui/data_fixture.h"

namespace {

// Each benchmark calls this before its timed loop, so building the chain stays out of the figures.
void setUpChain() {
  resetEngine();
  kxdata::braytonChainRecords();
}

void BM_DocumentChart(benchmark::State& state) {
  setUpChain();
  bool empty = true;
  for (auto _ : state) benchmark::DoNotOptimize(documentChart(kS, kT, false, false, empty));
}
BENCHMARK(BM_DocumentChart)->Unit(benchmark::kMillisecond);

void BM_DocumentChartSvg(benchmark::State& state) {
  setUpChain();
  bool empty = true;
  // Built once ahead of the loop: only the conversion to SVG text is timed.
  const Chart c = documentChart(kS, kT, false, false, empty);
  size_t bytes = 0;
  for (auto _ : state) bytes = chartSvg(c).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DocumentChartSvg)->Unit(benchmark::kMicrosecond);

void BM_DocumentChartPng(benchmark::State& state) {
  setUpChain();
  bool empty = true;
  const Chart c = documentChart(kS, kT, false, false, empty);
  // A writable array, because mkstemps replaces the six X's in place; its 4 is the length of
  // ".png", the suffix left after them.
  char path[] = "/tmp/kxbench-chart-XXXXXX.png";
  const int fd = mkstemps(path, 4);
  // Only the unique name is needed, as the writer takes a path; every iteration writes to that
  // same path.
  if (fd >= 0) close(fd);
  std::string why;
  for (auto _ : state)
    if (!writeChartFile({c}, path, ChartFormat::Png, ChartSize{}, why)) state.SkipWithError(why.c_str());
  unlink(path);
}
BENCHMARK(BM_DocumentChartPng)->Unit(benchmark::kMillisecond);

void BM_SweepChartSvg100k(benchmark::State& state) {
  setUpChain();
  SweepPlan plan;
  std::string why;
  parseSweepPlan("state 1 P 2e5 2e6 100000", false, plan, why);
  ValueRef w;
  parseValueRef("process 0 W", w, why);
  std::vector<SweepRow> rows(100000);
  // The rows are made up rather than calculated, so no sweep is run: a smooth logarithmic curve
  // from 0 at i = 0 to about -7.19e5 at i = 99999, with one value per row for the single shown
  // reference w.
  for (int i = 0; i < 100000; ++i) {
    rows[static_cast<size_t>(i)].swept = sweepPoint(plan, i);
    rows[static_cast<size_t>(i)].values = {-3e5 * std::log(1.0 + i * 1e-4)};
  }
  size_t bytes = 0;
  // Unlike BM_DocumentChartSvg, this times building the chart as well as writing it.
  for (auto _ : state) bytes = chartSvg(sweepChart(plan, {w}, rows)).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SweepChartSvg100k)->Unit(benchmark::kMillisecond);

}  // namespace
