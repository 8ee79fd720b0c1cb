// Text labels written or edited across the diagram: the edit field paints its
// background over the lines and icons it crosses, and once the edit is over
// the drawing area shows them again, as a fresh redraw does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "ui/data_fixture.h"
#include "ui/screen_support.h"

namespace {

using TextLabelScreenTest = kxdata::DataTest;
using kxqa::staleAgainstRedraw;

// The Brayton chain runs along y = 120 with the compressor icon at x = 110;
// a label starting at (120, 114) lies across both.
TEST_F(TextLabelScreenTest, DiagramUnderALabelComesBackAfterTheEdit) {
  constexpr int kDelete = 83;
  struct Case {
    const char* what;
    bool typed;                 // typed with the Text tool, else edited with SHOW/MODIFY
    kxtest::Recording keys;
    const char* text;           // the label afterwards
  } cases[] = {
      {"typed, Enter then Esc", true, feed().text("over the line").enter().escape(), "over the line"},
      {"edited, ended by Enter", false, feed().key(0, kDelete).key(0, kDelete).enter(), "er the line"},
      {"edited, ended by Esc", false, feed().key(0, kDelete).key(0, kDelete).escape(), "over the line"},
  };
  for (const Case& c : cases) {
    clearDocument();
    braytonChain();
    if (!c.typed) {
      char* text = static_cast<char*>(std::calloc(kTextBufferSize, 1));
      std::snprintf(text, kTextBufferSize, "over the line");
      gDoc.texts[0] = {text, 120, 114};
      gDoc.textCount = 1;
    }
    redrawScreen();
    selectTool(c.typed ? kTextTool : kShowModify);
    {
      kxtest::PlaybackSource source(c.keys);
      onDrawingAreaClick(c.typed ? 120 : 123, c.typed ? 114 : 117);
    }
    ASSERT_EQ(gDoc.textCount, 1) << c.what;
    EXPECT_STREQ(gDoc.texts[0].text, c.text) << c.what;
    EXPECT_EQ(staleAgainstRedraw(), 0) << c.what;
  }
}

}  // namespace
