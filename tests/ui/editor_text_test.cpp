// Diagram editor: text labels entered line by line with the Text tool and
// edited in place from SHOW/MODIFY.
#include <cstdlib>
#include <cstring>

#include "editor_fixture.h"

namespace kxui {
namespace {

class TextTest : public UiTest {
 protected:
  std::string text(int i) const { return gDoc.texts[i].text ? gDoc.texts[i].text : "<none>"; }
};

TEST_F(TextTest, LinesAreStoredOneLabelEach) {
  const int ch = lineHeight;
  play(feed().text("AB").enter().enter().text("CD").key(26).text("E").escape());
  EXPECT_EQ(enterTextLabels(100, 150), 1);
  ASSERT_EQ(gDoc.textCount, 3);
  EXPECT_EQ(text(0), "AB");
  EXPECT_EQ(text(1), "CD");  // the empty line between is not kept, but moved the next line down
  EXPECT_EQ(text(2), "E");
  EXPECT_EQ(gDoc.texts[0].y, 150);
  EXPECT_EQ(gDoc.texts[1].y, 150 + 2 * ch);
  EXPECT_EQ(gDoc.texts[2].y, 150 + 3 * ch);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(gDoc.texts[i].x, 100);
    int16_t x, y;
    screenFromWorld(gDoc.textWorld[i].x, gDoc.textWorld[i].y, x, y);
    EXPECT_EQ(x, gDoc.texts[i].x);
    EXPECT_EQ(y, gDoc.texts[i].y);
  }
}

TEST_F(TextTest, EntryEndsOnEscOrAPressOutside) {
  struct Case {
    const char* typed;
    bool pressOutside;
    int labels;
  } cases[] = {{"", false, 0}, {"xy", false, 1}, {"", true, 0}, {"xy", true, 1}};
  for (const Case& c : cases) {
    clearDocument();
    kxtest::Recording r = feed().text(c.typed);
    if (c.pressOutside)
      r.press(400, 400);
    else
      r.escape();
    r.text("more");
    play(r);
    EXPECT_EQ(enterTextLabels(100, 150), 1);
    EXPECT_EQ(gDoc.textCount, c.labels) << c.typed;
    if (c.labels) {
      EXPECT_EQ(text(0), c.typed);
    }
    EXPECT_EQ(gDoc.texts[c.labels].text, nullptr);  // an empty line's buffer is freed
  }
}

TEST_F(TextTest, FiftiethLabelEndsEntry) {
  for (int i = 0; i < 49; ++i) {
    gDoc.texts[i].text = static_cast<char*>(std::calloc(kTextBufferSize, 1));
    gDoc.texts[i].text[0] = 'a';
    gDoc.textCount = static_cast<int16_t>(i + 1);
  }
  play(feed().text("last").enter().text("never"));
  EXPECT_EQ(enterTextLabels(100, 100), 0);
  ASSERT_EQ(gDoc.textCount, 50);
  EXPECT_EQ(text(49), "last");
  EXPECT_EQ(eventsDelivered(), 5);  // "never" was not read

  currentTool = kTextTool;
  onDrawingAreaClick(200, 200);  // a 51st click does nothing
  EXPECT_EQ(gDoc.textCount, 50);
  EXPECT_EQ(eventsDelivered(), 5);
  EXPECT_EQ(currentTool, kTextTool);  // the Text tool stays selected
  EXPECT_TRUE(messages.empty());
}

TEST_F(TextTest, InPlaceEditKeepsOrRestores) {
  struct Case {
    bool escape;
    const char* result;
  } cases[] = {{false, "Xbc"}, {true, "abc"}};
  for (const Case& c : cases) {
    clearDocument();
    play(feed().text("xyz").enter());
    enterTextLabels(100, 100);
    std::snprintf(gDoc.texts[0].text, kTextBufferSize, "abc");
    redrawDrawingArea();
    kxtest::Recording r = feed().text("X");
    if (c.escape)
      r.key(0, 83).escape();  // delete a character, then give up
    else
      r.enter();
    play(r);
    editTextLabel(0);
    EXPECT_EQ(text(0), c.result);
    const std::vector<uint8_t> edited = screen();
    redrawDrawingArea();
    EXPECT_EQ(screen(), edited) << "the label on the screen is the stored one";
  }
}

}  // namespace
}  // namespace kxui
