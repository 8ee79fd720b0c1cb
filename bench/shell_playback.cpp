// Headless playback speed: a synthetic recording of 10,000 events played
// through the whole program at CPU_COUNT=0 (start-up and shutdown included).
#include <benchmark/benchmark.h>

#include "harness/harness.h"
#include "ui/ui.h"

namespace {

kxtest::Recording syntheticRecording(int events) {
  kxtest::Recording rec;
  for (int i = 0; i < events; ++i) {
    const int x = 40 + (i * 7) % 560;
    const int y = 40 + (i * 3) % 400;
    if (i % 4 == 3) {
      rec.release(x, y);       // routed, nothing pressed
    } else if (i % 4 == 2) {
      rec.key('a' + i % 26);   // not routed
    } else {
      rec.move(x, y);          // pointer shape follows the region
    }
  }
  return rec;
}

void BM_HeadlessPlayback(benchmark::State& state) {
  setMessageEcho(false);  // each run ends with "Bad playback file.": only the table is printed
  const int events = static_cast<int>(state.range(0));
  const kxtest::Recording rec = syntheticRecording(events);
  long delivered = 0;
  for (auto _ : state) {
    const kxtest::RunResult r = kxtest::runKxtutor(rec);
    delivered += r.events;
    benchmark::DoNotOptimize(r.status);
  }
  state.counters["events"] = benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_HeadlessPlayback)->Arg(10000)->Unit(benchmark::kMillisecond);
