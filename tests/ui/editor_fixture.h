// Shared set-up of the editor, layout, window and field-editor tests: a fresh
// document and user interface on a drawn headless screen, the data font,
// message texts collected, and recordings fed straight to readEvent so that
// the modal loops can be driven without running the whole program.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "document/document.h"
#include "harness/harness.h"
#include "platform/platform_test_support.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "thermo/thermo.h"
#include "ui/ui.h"
#include "engine/engine.h"

namespace kxui {

inline std::vector<std::string>* gSeenMessages = nullptr;

class UiTest : public ::testing::Test {
 protected:
  std::vector<std::string> messages;
  kxtest::TempFolder folder;

  // The 640x480 screen; EgaUiTest below uses the 350-line one.
  virtual bool ega() const { return false; }

  void SetUp() override {
    setenv("CPU_COUNT", "0", 1);
    unsetenv("KX_SHOTS");
    resetTiming();
    resetPlayback();
    grSetMode(ega() ? VideoMode::Ega350 : VideoMode::Vga480);
    screenWidth = static_cast<int16_t>(grWidth());
    screenHeight = static_cast<int16_t>(grHeight());
    kxtest::useDataFont();
    resetEngine();
    gDoc.screenScale = ega() ? kxtest::kScale350 : kxtest::kScale480;
    resetUi();
    autoCalculate = 0;
    gSeenMessages = &messages;
    gObservers.message = [](const char* text, int) {
      if (gSeenMessages) gSeenMessages->push_back(text);
    };
    redrawScreen();
  }

  void TearDown() override {
    resetPlayback();
    gObservers.message = nullptr;
    gSeenMessages = nullptr;
    unsetenv("KX_SHOTS");
    clearDocument();
  }

  // The events the next modal loops read.
  void play(const kxtest::Recording& recording) {
    kxtest::Recording r = recording;
    std::string path = folder.file("feed.rec");
    ASSERT_TRUE(r.save(path));
    resetPlayback();
    openPlayback(path.c_str());
  }

  kxtest::Recording feed() const { return kxtest::Recording(gDoc.screenScale); }

  bool saw(const std::string& text) const {
    for (const std::string& m : messages)
      if (m == text) return true;
    return false;
  }

  int lastError() const { return gErrorLog.count > 0 ? gErrorLog.codes[0] : -1; }

  // A free state at a screen point (no process ends there).
  int freeState(int x, int y) {
    addState(x, y, kFreeState);
    return gDoc.stateCount - 1;
  }

  // A source state whose icon sits at (x, y): the click goes 19 pixels left of it.
  int source(int x, int y, int tool = kInfiniteSource) {
    if (!addSourceState(x - 19, y, tool)) return -1;
    return gDoc.stateCount - 1;
  }

  // A process drawn from state `from` to the press at (x, y); 1 when it was added.
  int process(int type, int from, int x, int y) {
    play(feed().move(x, y).press(x, y));
    return addProcess(type, gDoc.states[from].x, gDoc.states[from].y);
  }

  // Process p of the type between two states, written straight into the document.
  void link(int p, int type, int inlet, int exit) {
    resetProcess(p);
    ProcessRecord& r = gDoc.processes[p];
    r.type = static_cast<int16_t>(type);
    r.inlet = static_cast<int16_t>(inlet);
    r.exit = static_cast<int16_t>(exit);
    r.x = static_cast<int16_t>((gDoc.states[inlet].x + gDoc.states[exit].x) / 2);
    r.y = static_cast<int16_t>((gDoc.states[inlet].y + gDoc.states[exit].y) / 2);
    worldFromScreen(r.x, r.y, gDoc.processWorld[p].x, gDoc.processWorld[p].y);
    if (gDoc.processCount <= p) gDoc.processCount = static_cast<int16_t>(p + 1);
  }

  std::vector<uint8_t> screen() const { return kxtest::screenCopy(); }

  int pixel(int x, int y) const { return grGetPixel(x, y); }

  // How many pixels of the colour the rectangle holds.
  int count(int colour, int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        if (grGetPixel(x, y) == colour) ++n;
    return n;
  }
};

class EgaUiTest : public UiTest {
 protected:
  bool ega() const override { return true; }
};

// A screenshot the platform wrote, read back as palette colours (-1 unknown).
struct Shot {
  int width = 0, height = 0;
  std::vector<int> colours;
  int at(int x, int y) const { return colours[static_cast<size_t>(y) * width + x]; }
};

inline Shot readShot(const std::string& path) {
  const RgbImage image = readPng(path);
  Shot shot{image.width, image.height, std::vector<int>(image.pixels.size(), -1)};
  for (size_t i = 0; i < image.pixels.size(); ++i)
    for (int c = 0; c < 16; ++c)
      if (grPaletteRgb(c) == image.pixels[i]) shot.colours[i] = c;
  return shot;
}

}  // namespace kxui
