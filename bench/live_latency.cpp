// Input latency of the live edition: from a pointer move pushed into SDL's
// event queue to the frame that shows it presented, with the maximal diagram
// open. The whole program runs (kalvex in-process, its window on SDL's dummy
// video driver); each time it waits for the user, the wait observer takes the
// time of the frame just presented and pushes the next move. Every
// benchmark iteration reports one measured latency (manual time).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "harness/maximal_document.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

constexpr int kSamples = 2000;
constexpr int kWindowScale = 2;

struct Measure {
  std::vector<double> latencies;  // seconds
  double pushedAt = -1.0;
  int moves = 0;
};
Measure gMeasure;

Uint32 windowId() {
  for (Uint32 id = 1; id < 1000; ++id)
    if (SDL_GetWindowFromID(id)) return id;
  return 0;
}

// The program waits: the last move's frame is on the screen now.
bool nextMove() {
  Measure& m = gMeasure;
  if (m.pushedAt >= 0.0) m.latencies.push_back(clockSeconds() - m.pushedAt);
  if (m.moves >= kSamples) return false;
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = windowId();
  // across the drawing area and back, in window pixels
  const int step = m.moves % 200;
  e.motion.x = kWindowScale * (100 + 2 * (step < 100 ? step : 200 - step));
  e.motion.y = kWindowScale * (120 + (m.moves % 7) * 30);
  ++m.moves;
  m.pushedAt = clockSeconds();
  SDL_PushEvent(&e);
  return true;
}

void runSession() {
  kxtest::TempFolder folder;
  const std::string document = folder.file("maximal.kx1");
  kxtest::writeMaximalDocument(document);
  kxtest::ScopedEnv video("SDL_VIDEODRIVER", "dummy");
  kxtest::ScopedEnv display("KX_DISPLAY", "window");
  kxtest::ScopedEnv noWaits("CPU_COUNT", "0");
  std::string program = KX_RUNTIME_DIR "/kalvex", scale = std::to_string(kWindowScale), flag = "--scale";
  char* argv[] = {program.data(), flag.data(), scale.data(), const_cast<char*>(document.c_str()), nullptr};
  gMeasure = Measure{};
  auto* const previous = gObservers.liveWait;
  gObservers.liveWait = nextMove;
  runProgram(4, argv, Edition::Live);
  gObservers.liveWait = previous;
}

void BM_PointerMoveToPresentedFrame(benchmark::State& state) {
  runSession();
  std::vector<double> latencies = gMeasure.latencies;
  if (latencies.empty()) {
    state.SkipWithError("the window did not open on the dummy driver");
    return;
  }
  size_t i = 0;
  for (auto _ : state) state.SetIterationTime(latencies[i++ % latencies.size()]);
  std::sort(latencies.begin(), latencies.end());
  state.counters["median_us"] = latencies[latencies.size() / 2] * 1e6;
  state.counters["p99_us"] = latencies[latencies.size() * 99 / 100] * 1e6;
}
BENCHMARK(BM_PointerMoveToPresentedFrame)->UseManualTime()->Iterations(kSamples)->Unit(benchmark::kMicrosecond);

}  // namespace
