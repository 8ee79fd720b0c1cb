// The live edition redraws only the band an edit changed after Undo, Redo,
// Cut and Delete: driven as a person, after each of them the picture is the
// whole redraw's, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "harness/harness.h"
#include "live_support.h"
#include "platform/platform.h"
#include "ui/ui.h"

namespace {

using live_test::clickMenu;
using live_test::clickTarget;
using live_test::Steps;

constexpr int kCtrlZ = 26, kCtrlY = 25;

void chooseTool(int tool) {
  int x = 0, y = 0;
  ASSERT_TRUE(paletteToolPoint(tool, x, y)) << "tool " << tool;
  kxtest::pushClick(x, y);
}

TEST(LiveBand, AfterUndoRedoCutAndDeleteThePictureIsTheWholeRedraw) {
  std::vector<std::string> wrong;
  int checked = 0;
  // the picture now against a whole redraw of the same document
  auto same = [&](const char* after) {
    return [&, after] {
      const std::vector<uint8_t> shown = kxtest::screenCopy();
      redrawDrawingArea();
      ++checked;
      if (shown != kxtest::screenCopy()) wrong.push_back(after);
    };
  };
  Steps s;
  s.then([] { kxtest::pushClick(200, 200); });  // an Infinite Source
  s.then([] { chooseTool(kCompressor); });
  s.then([] {
    kxtest::pushClick(gDoc.states[0].x, gDoc.states[0].y);
    kxtest::pushClick(380, 230);  // the compressor to a new state
  });
  s.then([] { chooseTool(kTextTool); });
  s.then([] {
    kxtest::pushClick(gDoc.states[0].x - 30, gDoc.states[0].y - 4);  // a label across the source
    kxtest::pushText("air from the room");
    live_test::enter();
    live_test::escape();  // the next line stays empty
  });
  s.then([] {
    EXPECT_EQ(gDoc.textCount, 1);
    kxtest::pushKey(kCtrlZ);  // the label goes
  });
  s.then(same("Undo of the label"));
  s.then([] { kxtest::pushKey(kCtrlY); });
  s.then(same("Redo of the label"));
  s.then([] {
    EXPECT_EQ(gDoc.textCount, 1);
    kxtest::pushKey(kCtrlZ);
  });
  s.then([] {
    EXPECT_EQ(gDoc.textCount, 0);
    EXPECT_EQ(gDoc.processCount, 1);
    kxtest::pushKey(kCtrlZ);  // the compressor goes
  });
  s.then(same("Undo of the compressor"));
  s.then([] { kxtest::pushKey(kCtrlY); });
  s.then(same("Redo of the compressor"));
  s.then([] {
    EXPECT_EQ(gDoc.processCount, 1);
    clickMenu("Edit", "Cut");
    const ProcessRecord& p = gDoc.processes[0];
    kxtest::pushClick(p.x, p.y);
  });
  s.then([] { chooseTool(kShowModify); });  // the press outside the area ends the cut
  s.then(same("Cut of the compressor"));
  s.then([] { EXPECT_EQ(gDoc.processCount, 0); });
  s.then([] { kxtest::pushKey(kCtrlZ); });
  s.then(same("Undo of the cut"));
  s.then([] { kxtest::pushClick(gDoc.states[1].x, gDoc.states[1].y); });  // its dialog
  s.then([] { clickTarget("OK"); });
  s.then([] { kxtest::pushKey(0, pckey::kScanDelete); });  // the state it opened goes
  s.then(same("Delete of the exit state"));
  s.then([] { EXPECT_EQ(gDoc.stateCount, 1); });
  s.then([] { kxtest::pushKey(kCtrlZ); });
  s.then(same("Undo of the delete"));
  const kxtest::RunResult r = kxtest::runKalvex({}, s.driver());
  ASSERT_TRUE(s.allUsed());
  EXPECT_EQ(checked, 8);
  EXPECT_TRUE(wrong.empty()) << "not the whole redraw after: " << ::testing::PrintToString(wrong);
  EXPECT_EQ(gDoc.stateCount, 2) << "the delete undone";
  EXPECT_EQ(gDoc.processCount, 1);
}

}  // namespace
