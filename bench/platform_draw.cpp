// Costs of the screen work that playback repeats on every event: the
// per-event screenshot check when the picture did not change, a full-screen
// flood fill, and a line of data-font text.
#include <benchmark/benchmark.h>

#include "harness/harness.h"
#include "platform/platform.h"

namespace {

void BM_ScreenshotCheckOfAnUnchangedPicture(benchmark::State& state) {
  const kxtest::TempFolder shots;
  const kxtest::ScopedEnv shotsOn("KX_SHOTS", shots.path().c_str());
  grSetMode(VideoMode::Vga480);
  grClear(7);
  long event = 0;
  noteEventDelivered(++event);
  for (auto _ : state) {
    grPutPixel(10, 10, 7);  // drawn, but the same picture: compared, not written
    noteEventDelivered(++event);
  }
}
BENCHMARK(BM_ScreenshotCheckOfAnUnchangedPicture);

void BM_FloodFillWholeScreen(benchmark::State& state) {
  grSetMode(VideoMode::Vga480);
  int colour = 0;
  for (auto _ : state) {
    grSetFillStyle(kFillSolid, colour);
    colour = (colour + 1) % 15;
    grFloodFill(320, 240, 15);
  }
}
BENCHMARK(BM_FloodFillWholeScreen);

void BM_TextLine(benchmark::State& state) {
  grSetMode(VideoMode::Vga480);
  grUnregisterFonts();
  if (grRegisterFonts(KX_RUNTIME_DIR) == 0 || !grSelectFont("t'courier'h10 w10 b")) {
    state.SkipWithError("no fonts in the runtime folder");
    return;
  }
  for (auto _ : state) grOutText(10, 10, "T     +2.980e+02 C  P     +1.000e+05 U  H     -1.234e+06 C");
}
BENCHMARK(BM_TextLine);

}  // namespace
