// The summary panels in both unit systems and both display heights: on every
// pixel row, the labels and unit texts (colour 1) end at least a character
// cell before the values (colour 4) begin, so no unit text runs into a value.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "reports/reports.h"
#include "ui/data_fixture.h"

namespace {

constexpr int kLabelColour = 1, kValueColour = 4;

// Pixel rows (within left..right) where label ink comes closer than a
// character cell to the value ink to its right.
int crowdedRows(const std::vector<uint8_t>& screen, int width, int left, int right, int top, int bottom) {
  int crowded = 0;
  for (int y = top; y <= bottom; ++y) {
    int lastLabel = -1, firstValue = -1;
    for (int x = left; x <= right; ++x) {
      const int c = screen[static_cast<size_t>(y) * width + x];
      if (c == kValueColour && firstValue < 0) firstValue = x;
      if (c == kLabelColour && (firstValue < 0 || x < firstValue)) lastLabel = x;
    }
    if (lastLabel >= 0 && firstValue >= 0 && firstValue - lastLabel <= charWidth) ++crowded;
  }
  return crowded;
}

template <class Base>
class SummaryOverlap : public Base {
 protected:
  void check() {
    this->braytonChain();
    struct Panel {
      const char* what;
      std::function<void()> show;
      int top, bottom;
    } panels[] = {
        {"flow summary", [] { showFlowSummary(); }, 30, 260},
        {"work/heat summary", [] { showWorkHeatSummary(); }, 30, 170},
        {"reference properties", [] { showReferenceProperties(1); }, 132, 238},
    };
    for (int units : {1, 0}) {
      gDoc.units = static_cast<int16_t>(units);
      for (const Panel& p : panels) {
        redrawScreen();
        std::vector<uint8_t> shown;
        {
          kxtest::ScreenWhenAsked feed(this->feed().key(' '), 0);
          p.show();
          shown = feed.screen();
        }
        ASSERT_FALSE(shown.empty()) << p.what;
        // the panels lie between the palette and the scroll bar
        EXPECT_EQ(crowdedRows(shown, screenWidth, gLayout.drawLeft, gLayout.drawRight, p.top, p.bottom), 0)
            << p.what << (units ? ", SI" : ", English") << ", " << screenHeight << " lines";
      }
    }
    gDoc.units = 1;
  }
};

using Summary480 = SummaryOverlap<kxdata::DataTest>;
using Summary350 = SummaryOverlap<kxdata::EgaDataTest>;
TEST_F(Summary480, NoUnitTextRunsIntoAValue) { check(); }
TEST_F(Summary350, NoUnitTextRunsIntoAValue) { check(); }

}  // namespace
