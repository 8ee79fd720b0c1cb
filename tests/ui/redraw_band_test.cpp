// Redrawing a part of the drawing area: every object draws only inside its
// box, a repaint of any rectangle gives back the whole redraw's pixels, and
// after an edit of any kind the band redraw leaves the same picture as a
// whole redraw, byte for byte (also after a series of edits, one band on
// top of the other).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "editor_fixture.h"
#include "ui/ui_editor_internal.h"

namespace kxui {
namespace {

constexpr int16_t kEveryProcess[] = {kCompressor, kTurbine,      kReactor, kMixer,   kRayleigh,
                                     kIsobaric,   kIsothermal,   kIsentropic, kIsochoric, kPolytropic,
                                     kIrreversible, kNozzle,     kDiffuser};

class BandTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    showNumbers = 1;
  }

  // A crowded diagram: 24 states on a grid (sources of both kinds among
  // them), processes of every type in every direction, labels across lines
  // and icons, and three data windows over a part of it.
  void buildBusyDiagram() {
    for (int i = 0; i < 24; ++i) {
      const int x = 90 + (i % 6) * 90 + ((i / 6) % 2) * 25 + (i * 37) % 23, y = 60 + (i / 6) * 90 + (i * 53) % 29;
      addState(x, y, i == 0 ? int{kInfiniteSource} : i == 7 ? int{kFiniteSource} : int{kFreeState});
    }
    for (int p = 0; p < 30; ++p) {
      const int inlet = p % 24;
      link(p, kEveryProcess[p % 13], inlet, (inlet + 1 + (p * 5) % 7) % 24);
    }
    for (int t = 0; t < 20; ++t) {
      char text[kTextBufferSize];
      std::snprintf(text, sizeof text, "label %d over the lines", t);
      addLabel(40 + (t % 3) * 170, 50 + t * 19, text);
    }
    addLabel(gDoc.states[14].x - 30, gDoc.states[14].y - 3, "across state 14");
    ASSERT_EQ(openWindow(60, 190, 240, 400, 1, 3), 1);
    ASSERT_EQ(openWindow(300, 430, 280, 440, 0, 5), 1);
    ASSERT_EQ(openWindow(350, 480, 60, 200, 1, 10), 1);
    ASSERT_EQ(openWindow(380, 510, 170, 300, 1, 12), 1);  // over the two before
  }

  void addLabel(int x, int y, const char* text) {
    const int t = gDoc.textCount;
    gDoc.texts[t].text = static_cast<char*>(std::calloc(kTextBufferSize, 1));
    std::snprintf(gDoc.texts[t].text, kTextBufferSize, "%s", text);
    gDoc.texts[t].x = static_cast<int16_t>(x);
    gDoc.texts[t].y = static_cast<int16_t>(y);
    gDoc.textCount = static_cast<int16_t>(t + 1);
  }

  std::vector<uint8_t> wholeRedraw() {
    redrawDrawingArea();
    return screen();
  }

  // The band after `edit`, against a whole redraw of the same document.
  void expectBandIsWhole(const std::function<void()>& edit, const std::string& what) {
    DiagramLook before;
    takeDiagramLook(before);
    const std::vector<uint8_t> old = screen();
    edit();
    const std::vector<uint8_t> edited = screen();
    redrawChangedBand(before);
    const std::vector<uint8_t> band = screen();
    const std::vector<uint8_t> whole = wholeRedraw();
    EXPECT_TRUE(old != whole || edited != whole) << what << ": nothing for the band to do";
    ASSERT_EQ(band.size(), whole.size());
    size_t wrong = 0, first = 0;
    for (size_t i = 0; i < band.size(); ++i)
      if (band[i] != whole[i] && wrong++ == 0) first = i;
    EXPECT_EQ(wrong, 0u) << what << ": first wrong pixel at " << first % 640 << "," << first / 640;
  }
};

// A state drawn alone (with its number and source icon), a process in each
// direction, a label: no pixel outside the box the redraw culls with.
TEST_F(BandTest, EveryObjectDrawsInsideItsBox) {
  const Layout& l = gLayout;
  auto expectInside = [&](const ScreenBox& box, const std::string& what) {
    int outside = 0, inside = 0;
    for (int y = l.drawTop; y <= l.drawBottom; ++y)
      for (int x = l.drawLeft; x <= l.drawRight; ++x) {
        if (pixel(x, y) == 7) continue;
        if (x < box.l || x > box.r || y < box.t || y > box.b)
          ++outside;
        else
          ++inside;
      }
    EXPECT_EQ(outside, 0) << what;
    EXPECT_GT(inside, 0) << what;
  };
  for (const int kind : {int{kInfiniteSource}, int{kFiniteSource}, int{kFreeState}, int{kIsobaric}}) {
    clearDocument();
    for (int i = 0; i < 12; ++i) addState(300, 240, kind);  // state 11: a two-digit number
    fillRect(l.drawLeft, l.drawTop, l.drawRight, l.drawBottom, 7);
    drawState(11);
    expectInside(stateBox(300, 240), "state kind " + std::to_string(kind));
  }
  const int ends[][2] = {{120, 0}, {-120, 0}, {0, 110}, {0, -110}, {90, 70}, {-90, 70}, {90, -70}, {-90, -70}, {30, 5}};
  for (const int16_t type : kEveryProcess)
    for (const auto& end : ends) {
      clearDocument();
      addState(300, 240, kFreeState);
      addState(300 + end[0], 240 + end[1], kFreeState);
      for (int p = 0; p < 12; ++p) link(p, type, 0, 1);  // process 11: a two-digit number
      fillRect(l.drawLeft, l.drawTop, l.drawRight, l.drawBottom, 7);
      drawProcess(11);
      expectInside(processBox(300, 240, 300 + end[0], 240 + end[1]),
                   "process type " + std::to_string(type) + " to " + std::to_string(end[0]) + "," + std::to_string(end[1]));
    }
  clearDocument();
  addLabel(100, 200, "gjpqy|_ descenders and ^~ tops");
  fillRect(l.drawLeft, l.drawTop, l.drawRight, l.drawBottom, 7);
  drawTextLabel(0, 0);
  expectInside(labelBox(100, 200, gDoc.texts[0].text), "label");
}

// Repainting a rectangle of a whole redraw gives back its pixels: the
// objects left out are those that could not set one there, and text cut at
// a cell's edge is drawn as far as it reaches.
TEST_F(BandTest, ARepaintOfAnyRectangleGivesBackTheWholeRedraw) {
  buildBusyDiagram();
  const std::vector<uint8_t> whole = wholeRedraw();
  const Layout& l = gLayout;
  uint32_t seed = 2027;
  auto next = [&](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  for (int k = 0; k < 200; ++k) {
    const int left = l.drawLeft + next(l.drawRight - l.drawLeft), top = l.drawTop + next(l.drawBottom - l.drawTop);
    const int right = std::min(static_cast<int>(l.drawRight), left + next(k < 100 ? 40 : 400));
    const int bottom = std::min(static_cast<int>(l.drawBottom), top + next(k < 100 ? 30 : 300));
    eraseRectangle(left, top, right, bottom);
    ASSERT_EQ(screen(), whole) << "rectangle " << left << "," << top << " .. " << right << "," << bottom;
  }
}

// One edit of each kind, each after a whole redraw.
TEST_F(BandTest, AfterEachKindOfEditTheBandIsTheWholeRedraw) {
  const struct {
    const char* what;
    std::function<void()> edit;
  } edits[] = {
      {"a state moved", [] { gDoc.states[8].x = static_cast<int16_t>(gDoc.states[8].x + 23); }},
      {"a source moved", [] { gDoc.states[0].y = static_cast<int16_t>(gDoc.states[0].y + 40); }},
      {"a label's text typed over", [] { std::snprintf(gDoc.texts[4].text, kTextBufferSize, "T = 618 K"); }},
      {"a label lengthened", [] { std::snprintf(gDoc.texts[9].text, kTextBufferSize, "label 9 over the lines, and more of it"); }},
      {"a label moved", [] { gDoc.texts[2].y = static_cast<int16_t>(gDoc.texts[2].y + 100); }},
      {"a label deleted (the others move up)", [] { deleteText(3); }},
      {"a process's type changed", [] { gDoc.processes[29].type = kNozzle; }},
      {"a process deleted", [] { deleteProcess(12); }},
      {"the last state deleted", [] { deleteState(gDoc.stateCount - 1); }},
      {"a state deleted (the others renumbered)", [] { deleteState(5); }},
      {"a state placed and drawn over a label",
       [] {
         addState(gDoc.texts[1].x + 20, gDoc.texts[1].y + 4, kFreeState);
         drawState(gDoc.stateCount - 1);
       }},
      {"a state's icon erased by hand", [] { eraseStateIcon(14); }},
      {"a state drawn again over a label (as a new connection's end)", [] { drawState(14); }},
      {"a data window closed", [] { closeWindow(1); }},
      {"a data window moved", [] { gWindows[0].left += 60, gWindows[0].right += 60; }},
      {"a data window's object changed", [] { gWindows[2].index = 11; }},
      {"a value shown in a window under others",
       [] {
         gDoc.processes[5].var[kW] = 287e3f;
         gDoc.processes[5].varStatus[kW] = kUser;
       }},
      {"a value shown in the top window", [] { gDoc.states[12].var[kT] = 618.0f; }},
      {"the numbers hidden", [] { showNumbers = 0; }},
      {"everything cleared", [] { clearDocument(); }},
  };
  for (const auto& e : edits) {
    clearDocument();
    buildBusyDiagram();
    wholeRedraw();
    expectBandIsWhole(e.edit, e.what);
    showNumbers = 1;
  }
}

// Edits one after the other, each followed by a band redraw only: the
// picture stays the whole redraw's (what a band left is where the next
// band starts).
TEST_F(BandTest, ASeriesOfBandsStaysTheWholeRedraw) {
  buildBusyDiagram();
  wholeRedraw();
  uint32_t seed = 31;
  auto next = [&](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  std::string log;
  for (int step = 0; step < 120; ++step) {
    DiagramLook before;
    takeDiagramLook(before);
    const int kind = next(8);
    if (kind == 0 && gDoc.stateCount > 2) {
      StateRecord& s = gDoc.states[next(gDoc.stateCount)];
      s.x = static_cast<int16_t>(std::clamp(s.x + next(81) - 40, 60, 580));
      s.y = static_cast<int16_t>(std::clamp(s.y + next(81) - 40, 50, 420));
    } else if (kind == 1 && gDoc.textCount > 0) {
      std::snprintf(gDoc.texts[next(gDoc.textCount)].text, kTextBufferSize, "value %d", next(100000));
    } else if (kind == 2 && gDoc.stateCount < kMaxStates) {
      addState(60 + next(520), 50 + next(370), next(3) == 0 ? int{kInfiniteSource} : int{kFreeState});
      drawState(gDoc.stateCount - 1);
    } else if (kind == 3 && gDoc.processCount > 0) {
      deleteProcess(next(gDoc.processCount));
    } else if (kind == 4 && gDoc.textCount < kMaxTexts) {
      addLabel(40 + next(400), 40 + next(380), "a new label");
      drawTextLabel(gDoc.textCount - 1, 0);
    } else if (kind == 5 && gDoc.stateCount > 3) {
      deleteState(next(gDoc.stateCount));
    } else if (kind == 6 && gDoc.stateCount > 1 && gDoc.processCount < kMaxProcesses) {
      const int a = next(gDoc.stateCount), b = (a + 1 + next(gDoc.stateCount - 1)) % gDoc.stateCount;
      link(gDoc.processCount, kEveryProcess[next(13)], a, b);
      drawProcess(gDoc.processCount - 1);
    } else if (kind == 7 && gDoc.stateCount > 0) {
      drawState(next(gDoc.stateCount));  // as the ends of a new connection are
    }
    log += std::to_string(kind) + " ";
    redrawChangedBand(before);
  }
  const std::vector<uint8_t> band = screen();
  EXPECT_EQ(band, wholeRedraw()) << "edits " << log;
}

// The band is a band: an edit in one place leaves the rows above and below
// it as they were (marked first to see) and paints the rows of the change.
TEST_F(BandTest, OnlyTheRowsOfTheChangeArePainted) {
  buildBusyDiagram();
  wholeRedraw();
  const Layout& l = gLayout;
  const int width = l.drawRight - l.drawLeft + 1;
  const int y = gDoc.texts[0].y + 2;  // a row through the first label
  grSetColor(13);
  for (const int row : {static_cast<int>(l.drawTop), y, static_cast<int>(l.drawBottom)}) grLine(l.drawLeft, row, l.drawRight, row);
  DiagramLook before;
  takeDiagramLook(before);
  std::snprintf(gDoc.texts[0].text, kTextBufferSize, "changed");
  redrawChangedBand(before);
  EXPECT_EQ(count(13, l.drawLeft, l.drawTop, l.drawRight, l.drawTop), width);
  EXPECT_EQ(count(13, l.drawLeft, l.drawBottom, l.drawRight, l.drawBottom), width);
  EXPECT_EQ(count(13, l.drawLeft, y, l.drawRight, y), 0);
}

}  // namespace
}  // namespace kxui
