// Redrawing the drawing area of a maximal diagram: 30 states, 30 processes,
// 50 text labels and 4 data windows; the whole area, or the band an edit
// changed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_screen.h"
#include "document/document.h"
#include "platform/platform.h"
#include "ui/ui.h"

namespace {

void buildMaximalDiagram() {
  kxbench::startScreen();
  showNumbers = 1;
  // six rows of five states, each state feeding the next one
  for (int i = 0; i < kMaxStates; ++i) {
    int x = 70 + (i % 5) * 110 + ((i / 5) % 2) * 30;
    int y = 60 + (i / 5) * 65;
    addState(x, y, i == 0 ? kInfiniteSource : kIsobaric);
  }
  const int16_t types[] = {kCompressor, kTurbine, kReactor, kMixer,      kRayleigh,  kIsobaric,    kIsothermal, kIsentropic,
                           kIsochoric,  kPolytropic, kIrreversible, kNozzle, kDiffuser};
  for (int p = 0; p < kMaxProcesses; ++p) {
    ProcessRecord& r = gDoc.processes[p];
    resetProcess(p);
    r.type = types[p % 13];
    r.inlet = static_cast<int16_t>(p == 29 ? 0 : p);
    r.exit = static_cast<int16_t>(p == 29 ? 15 : p + 1);
    r.x = static_cast<int16_t>((gDoc.states[r.inlet].x + gDoc.states[r.exit].x) / 2);
    r.y = static_cast<int16_t>((gDoc.states[r.inlet].y + gDoc.states[r.exit].y) / 2);
    gDoc.processCount = static_cast<int16_t>(p + 1);
  }
  for (int t = 0; t < kMaxTexts; ++t) {
    TextLabel& label = gDoc.texts[t];
    label.text = static_cast<char*>(std::calloc(kTextBufferSize, 1));
    std::snprintf(label.text, kTextBufferSize, "label %d of the maximal diagram", t);
    label.x = static_cast<int16_t>(40 + (t % 2) * 290);
    label.y = static_cast<int16_t>(40 + (t / 2) * 16);
    gDoc.textCount = static_cast<int16_t>(t + 1);
  }
  for (int w = 0; w < kMaxWindows; ++w)
    openWindow(40 + w * 140, 40 + w * 140 + 130, 250, 430, w % 2, w);
  redrawScreen();
}

void BM_RedrawDrawingArea(benchmark::State& state) {
  buildMaximalDiagram();
  for (auto _ : state) {
    redrawDrawingArea();
    benchmark::DoNotOptimize(frameBuffer()[320 * 640 + 200]);
  }
  clearDocument();
}
BENCHMARK(BM_RedrawDrawingArea)->Unit(benchmark::kMicrosecond);

// After an edit only the band of rows it changed is redrawn: the look of
// the diagram taken before the edit, the band found and painted, the data
// windows drawn over it. A label's text typed over (one text row of the
// area), and a state moved back and forth by 12 pixels (the rows of its
// processes: the state, its two lines, their icons and arrowheads).
void BM_RedrawBandAfterALabelTyped(benchmark::State& state) {
  buildMaximalDiagram();
  int n = 0;
  for (auto _ : state) {
    DiagramLook before;
    takeDiagramLook(before);
    std::snprintf(gDoc.texts[7].text, kTextBufferSize, "T = %d K", 600 + (n++ & 1));
    redrawChangedBand(before);
    benchmark::DoNotOptimize(frameBuffer()[320 * 640 + 200]);
  }
  clearDocument();
}
BENCHMARK(BM_RedrawBandAfterALabelTyped)->Unit(benchmark::kMicrosecond);

void BM_RedrawBandAfterAStateMoved(benchmark::State& state) {
  buildMaximalDiagram();
  int n = 0;
  for (auto _ : state) {
    DiagramLook before;
    takeDiagramLook(before);
    gDoc.states[7].x = static_cast<int16_t>(gDoc.states[7].x + ((n++ & 1) ? -12 : 12));
    redrawChangedBand(before);
    benchmark::DoNotOptimize(frameBuffer()[320 * 640 + 200]);
  }
  clearDocument();
}
BENCHMARK(BM_RedrawBandAfterAStateMoved)->Unit(benchmark::kMicrosecond);

// The floor of a redraw: every pixel of the frame set once.
void BM_ClearFrame(benchmark::State& state) {
  buildMaximalDiagram();
  for (auto _ : state) {
    grClear(0);
    benchmark::DoNotOptimize(frameBuffer()[320 * 640 + 200]);
  }
  clearDocument();
}
BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMicrosecond);

// One screenshot of that screen as a PNG file (what KX_SHOTS writes after
// every event that changed the picture); the file's size is a counter.
void BM_ScreenshotPng(benchmark::State& state) {
  buildMaximalDiagram();
  const kxtest::TempFolder folder;
  const std::string path = folder.file("shot.png");
  for (auto _ : state) benchmark::DoNotOptimize(writePng(path.c_str()));
  state.counters["bytes"] = static_cast<double>(kxtest::readFile(path).size());
  clearDocument();
}
BENCHMARK(BM_ScreenshotPng)->Unit(benchmark::kMicrosecond);

}  // namespace
