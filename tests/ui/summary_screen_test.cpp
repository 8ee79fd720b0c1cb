// The flow summary of a mixture of many species on the 350-line screen: its
// panel reaches below the drawing area, and closing it must give back the
// status boxes and the scroll bar it covered.
#include <gtest/gtest.h>

#include <cstdio>

#include "reports/reports.h"
#include "ui/data_fixture.h"

namespace {

class EgaSummaryScreenTest : public kxdata::EgaDataTest {
 protected:
  // The Brayton chain with its air split into `count` species of air's data.
  void manySpecies(int count) {
    braytonChain();
    for (int k = 0; k < count; ++k) {
      gDoc.species[k] = gDoc.species[0];
      std::snprintf(gDoc.species[k].name, sizeof gDoc.species[k].name, "GAS%d", k);
    }
    gDoc.specieCount = static_cast<int16_t>(count);
    for (int s = 0; s < gDoc.stateCount; ++s) {
      StateRecord& st = gDoc.states[s];
      st.specieCount = static_cast<int16_t>(count);
      for (int k = 0; k < count; ++k) st.composition[k] = {static_cast<int16_t>(k), 1.0f / count, kCalculated};
    }
  }
};

TEST_F(EgaSummaryScreenTest, PanelBelowTheDrawingAreaIsRepaintedOnClosing) {
  for (int count : {1, 12}) {
    manySpecies(count);
    redrawScreen();
    const std::vector<uint8_t> before = screen();
    {
      kxtest::PlaybackSource source(feed().key(' '));
      showFlowSummary();
    }
    EXPECT_EQ(screen(), before) << count << " species";
  }
}

}  // namespace
