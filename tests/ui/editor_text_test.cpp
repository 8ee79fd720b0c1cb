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
  void entryStopsAtTheLastLineThatFits();
};

class EgaTextTest : public TextTest {
 protected:
  bool ega() const override { return true; }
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

// Every Enter moves the field one line down, but never below the drawing
// area: entry ends with the last line that fits, in both display heights.
void TextTest::entryStopsAtTheLastLineThatFits() {
  const int ch = lineHeight;
  const int lastTop = gLayout.drawBottom - ch;
  struct Case {
    const char* what;
    int y;           // where the Text tool was pressed
    int labels;      // stored before the entry ends
    int firstY;      // where the first one went
  } cases[] = {
      {"three lines above the bottom", lastTop - 2 * ch, 3, lastTop - 2 * ch},
      {"on the last line", lastTop, 1, lastTop},
      {"below the last line", gLayout.drawBottom - 2, 1, lastTop},
  };
  for (const Case& c : cases) {
    clearDocument();
    play(feed().text("a").enter().text("b").enter().text("c").enter().text("d").enter().text("e").escape());
    EXPECT_EQ(enterTextLabels(100, c.y), 1) << c.what;
    ASSERT_EQ(gDoc.textCount, c.labels) << c.what;
    EXPECT_EQ(gDoc.texts[0].y, c.firstY) << c.what;
    for (int i = 0; i < gDoc.textCount; ++i) EXPECT_LE(gDoc.texts[i].y + ch, gLayout.drawBottom) << c.what;
    EXPECT_EQ(eventsDelivered(), 2 * c.labels) << c.what << ": the keys after the last line were not read";
  }
}
TEST_F(TextTest, EntryStopsAtTheLastLineThatFits) { entryStopsAtTheLastLineThatFits(); }
TEST_F(EgaTextTest, EntryStopsAtTheLastLineThatFits) { entryStopsAtTheLastLineThatFits(); }

// A label edited down to nothing would be invisible and unpickable but count
// toward the limit and be saved: it goes.
TEST_F(TextTest, ALabelEditedToNothingIsDeleted) {
  play(feed().text("first").enter().text("second").escape());
  enterTextLabels(100, 100);
  ASSERT_EQ(gDoc.textCount, 2);
  play(feed().key(0, 83).key(0, 83).key(0, 83).key(0, 83).key(0, 83).enter());
  editTextLabel(0);
  ASSERT_EQ(gDoc.textCount, 1);
  EXPECT_EQ(text(0), "second");
  play(feed().key(0, 83).key(0, 83).key(0, 83).key(0, 83).key(0, 83).key(0, 83).escape());
  editTextLabel(0);  // Esc brings the text back: the label stays
  ASSERT_EQ(gDoc.textCount, 1);
  EXPECT_EQ(text(0), "second");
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
