// Busy-wait delays calibrated against the 18.2 Hz tick counter, and the four
// short speaker sounds. Where the platform asks for it (the browser, which
// must not be kept busy) the delays sleep on the wall clock instead, with no
// calibration; "CPU_COUNT" = 0 still makes every delay return at once.
#include <cmath>
#include <cstdlib>

#include "platform/platform.h"
#include "input/input.h"

int16_t soundEnabled = 1;

namespace {

unsigned gLoopsPerMs = 0;            // 0 until calibrated: every delay returns at once

constexpr double kTickMs = 54.945055;         // one tick of the 18.2 Hz counter
constexpr int kCalibrationMs = 550;
constexpr long kEstimateTicksWanted = 4;      // the measured delay must span this many ticks
constexpr int kCalibrationTries = 8;
constexpr long long kPollEvery = 1 << 18;     // iterations between looks at the clock
constexpr double kPollSeconds = 0.010;        // the window is kept responsive at this interval
constexpr unsigned long kMaxLoopsPerMs = 4000000000UL;
constexpr unsigned kWallClock = 1;            // loopsPerMs where delays sleep on the wall clock: not 0 (no waiting)

volatile unsigned long long gSink;   // the loop writes here so that it cannot be optimised away

// Waits for the tick counter to move on; bounded by a second of wall time.
long waitForNextTick() {
  const long start = clockTicks();
  const double limit = clockSeconds() + 1.0;
  long now = start;
  while (now == start && clockSeconds() < limit) now = clockTicks();
  return now;
}

void calibrate() {
  if (const char* count = getEnv("CPU_COUNT")) {
    long value = std::strtol(count, nullptr, 10);
    if (value < 0) value = 0;
    if (static_cast<unsigned long>(value) > kMaxLoopsPerMs) value = static_cast<long>(kMaxLoopsPerMs);
    gLoopsPerMs = static_cast<unsigned>(value);
    return;
  }
  if (wallClockDelays()) {
    gLoopsPerMs = kWallClock;
    return;
  }
  // How often the counter can be read during one tick gives a first guess.
  const long tick = waitForNextTick();
  long reads = 0;
  const double limit = clockSeconds() + 1.0;
  while (clockTicks() == tick && reads < 2000000000L) {
    ++reads;
    if ((reads & 0xFFFF) == 0 && clockSeconds() > limit) break;
  }
  unsigned estimate = firstLoopEstimate(reads);
  // Time delay(550) with that guess; a guess so small that the delay ends
  // within a few ticks is raised and timed again.
  for (int attempt = 0; attempt < kCalibrationTries; ++attempt) {
    const long begin = waitForNextTick();
    busyLoop(static_cast<long long>(kCalibrationMs) * estimate);
    const long ticks = clockTicks() - begin;
    if (ticks >= kEstimateTicksWanted || attempt == kCalibrationTries - 1) {
      unsigned loops = loopsFromTicks(estimate, ticks);
      gLoopsPerMs = loops > 0 ? loops : estimate;
      return;
    }
    const long factor = ticks <= 0 ? 16 : (2 * kEstimateTicksWanted + ticks - 1) / ticks;
    unsigned long long raised = static_cast<unsigned long long>(estimate) * static_cast<unsigned long long>(factor);
    estimate = raised > kMaxLoopsPerMs ? static_cast<unsigned>(kMaxLoopsPerMs) : static_cast<unsigned>(raised);
  }
}

void ensureCalibrated() {
  if (gLoopsPerMs == 0) calibrate();
}

// One tone through the speaker's timer divisor, held for `microseconds`.
void tone(double frequency, int microseconds) {
  const double hz = speakerPitch(frequency);
  if (hz > 0.0) soundTone(hz, microseconds);
  microDelay(microseconds);
}

struct SoundStep {
  double frequency;   // asked of the timer, Hz
  int microseconds;
};

constexpr SoundStep kBeep = {20333.0, 20000};       // every message box
constexpr SoundStep kClick = {20333.0, 100};
constexpr SoundStep kChirp = {46000.0, 2000};       // an object taken, the logo
constexpr double kRisingStep = 2533.0;               // sound 1: ten rising tones
constexpr int kRisingPause = 1500;

}  // namespace

double speakerPitch(double frequency) {
  if (!(frequency > 0.0)) return 0.0;
  // The divisor is written as the low nibble followed by the next byte, so the
  // timer runs with (D mod 16) + 256 * ((D / 16) mod 256).
  const long d = static_cast<long>(1193280.0 / frequency);
  const long divisor = (d % 16) + 256 * ((d / 16) % 256);
  if (divisor <= 0) return 0.0;
  return 1193180.0 / static_cast<double>(divisor);
}

unsigned firstLoopEstimate(long reads) {
  if (reads <= 0) return 1;
  const double estimate = std::trunc(std::trunc(static_cast<double>(reads) * 0.0182 + 0.5) * 1.6);
  if (estimate < 1.0) return 1;
  if (estimate > static_cast<double>(kMaxLoopsPerMs)) return static_cast<unsigned>(kMaxLoopsPerMs);
  return static_cast<unsigned>(estimate);
}

unsigned loopsFromTicks(unsigned estimate, long ticks) {
  if (ticks <= 0) return 0;  // the delay ended within the tick: nothing was measured
  const double loops =
      std::trunc(kCalibrationMs / (static_cast<double>(ticks) * kTickMs) * estimate + 0.5);
  if (loops < 1.0) return 1;
  if (loops > static_cast<double>(kMaxLoopsPerMs)) return static_cast<unsigned>(kMaxLoopsPerMs);
  return static_cast<unsigned>(loops);
}

void resetTiming() { gLoopsPerMs = 0; }

unsigned loopsPerMs() { return gLoopsPerMs; }

void busyLoop(long long iterations) {
  double nextPoll = 0.0;
  for (long long i = 0; i < iterations; ++i) {
    gSink = static_cast<unsigned long long>(i);
    if ((i & (kPollEvery - 1)) == kPollEvery - 1) {
      const double now = clockSeconds();
      if (now >= nextPoll) {
        pollWindow();
        if (inputHost().closeRequested && inputHost().closeRequested()) return;  // a closed window does not wait out a pause or the title
        liveKeysDuringWait();
        nextPoll = now + kPollSeconds;
      }
    }
  }
}

void delay(int ms) {
  ensureCalibrated();
  if (ms <= 0 || gLoopsPerMs == 0) return;
  if (wallClockDelays()) {
    sleepMs(ms);
    return;
  }
  busyLoop(static_cast<long long>(ms) * gLoopsPerMs);
}

int delayOrInput(int ms) {
  ensureCalibrated();
  if (ms <= 0 || gLoopsPerMs == 0) return 0;
  const long end = inputClockMs() + ms;
  for (int n = 0; n < 100000; ++n) {
    InputEvent e;
    while (inputPeek(e)) {
      if (e.kind == InputKind::Quit) return 1;  // left for the main loop
      inputNext(e);
      if (e.kind == InputKind::Key || (e.kind == InputKind::Button && e.buttons != 0)) return 1;
    }
    const long now = inputClockMs();
    if (now >= end) return 0;
    inputWait(static_cast<int>(end - now));
  }
  return 0;
}

void microDelay(int us) {
  ensureCalibrated();
  if (us <= 0 || gLoopsPerMs == 0) return;
  if (wallClockDelays()) {
    sleepMs(us / 1000.0);
    return;
  }
  if (gLoopsPerMs < 1000) return;
  busyLoop(static_cast<long long>(us) * (gLoopsPerMs / 1000));
}

void playSound(int kind) {
  if (soundEnabled == -1) return;
  switch (kind) {
    case 1:
      for (int i = 1; i <= 10; ++i) tone(i * kRisingStep, kRisingPause);  // each held until the next
      break;
    case 2: tone(kBeep.frequency, kBeep.microseconds); break;
    case 3: tone(kClick.frequency, kClick.microseconds); break;
    case 4: tone(kChirp.frequency, kChirp.microseconds); break;
    default: break;
  }
}
