// The single-line text field editor: overwrite and insert, capacity, the
// cursor and deleting keys, and the keys and presses that end an edit.
#include <cstdio>
#include <cstring>

#include "editor_fixture.h"

namespace kxui {
namespace {

// Scan codes of the keys that have no character; they are fed with character 0, as in {0,
// kInsert}.
constexpr int kLeft = 75, kRight = 77, kInsert = 82, kDelete = 83;

class FieldTest : public UiTest {
 protected:
  // The field lies well away from the screen's edges, so presses can miss it on each side.
  static constexpr int kX = 100, kY = 200;
};

TEST_F(FieldTest, KeysEditTheBuffer) {
  // n is the capacity in characters without the terminator: "abc" with n = 3 is full. In the row
  // with the number, the caret stands behind the sign, so '2' and '5' overwrite '1' and '.', and
  // "+1.000e+00" becomes "+25000e+00".
  struct Case {
    const char* label;
    const char* start;
    int n, caret;
    std::vector<std::pair<int, int>> keys;  // (character, scan)
    const char* result;
    int insert;                             // insert mode afterwards
  } cases[] = {
      {"overwrite a full buffer", "abc", 3, 0, {{'X', 0}, {'Y', 0}}, "XYc", 0},
      {"full buffer refuses at the end", "abc", 3, 3, {{'Z', 0}}, "abc", 0},
      {"overwrite at the end appends", "ab", 4, 2, {{'c', 0}, {'d', 0}, {'e', 0}}, "abcd", 0},
      {"insert with room", "abc", 5, 1, {{0, kInsert}, {'Z', 0}}, "aZbc", 1},
      {"insert fills the capacity only", "abc", 4, 0, {{0, kInsert}, {'1', 0}, {'2', 0}}, "1abc", 1},
      {"insert with a full buffer", "abc", 3, 1, {{0, kInsert}, {'Z', 0}}, "abc", 1},
      {"Left ends insert mode", "abc", 5, 2, {{0, kInsert}, {0, kLeft}, {'Q', 0}}, "aQc", 0},
      {"Right ends insert mode", "abc", 5, 0, {{0, kInsert}, {0, kRight}, {'Q', 0}}, "aQc", 0},
      {"Insert toggles back", "abc", 5, 0, {{0, kInsert}, {0, kLeft}, {0, kInsert}, {'Q', 0}}, "Qabc", 1},
      {"number behind its sign", "+1.000e+00", 11, 1, {{'2', 0}, {'5', 0}}, "+25000e+00", 0},
      {"Right stops on the end", "ab", 5, 0, {{0, kRight}, {0, kRight}, {0, kRight}, {'c', 0}}, "abc", 0},
      {"Left stops at 0", "ab", 5, 1, {{0, kLeft}, {0, kLeft}, {'X', 0}}, "Xb", 0},
      {"Delete under the caret", "abc", 3, 1, {{0, kDelete}}, "ac", 0},
      {"Delete at the end does nothing", "abc", 3, 3, {{0, kDelete}}, "abc", 0},
      {"Delete makes room", "abc", 3, 0, {{0, kDelete}, {0, kRight}, {0, kRight}, {'Z', 0}}, "bcZ", 0},
      {"Backspace", "abc", 3, 3, {{8, 0}, {'Z', 0}, {'W', 0}}, "abZ", 0},
      {"Backspace at 0 does nothing", "abc", 3, 0, {{8, 0}, {127, 0}}, "abc", 0},
      {"character 127 deletes back", "abc", 5, 2, {{127, 0}}, "ac", 0},
      {"other keys are ignored", "abc", 5, 0, {{0, 71}, {9, 0}, {200, 0}}, "abc", 0},
  };
  for (const Case& c : cases) {
    char buffer[32] = {};
    std::snprintf(buffer, sizeof buffer, "%s", c.start);
    // Insert mode is a global that outlives an edit. Several rows end with it on, and without this
    // reset the following row would insert where it means to overwrite.
    insertMode = 0;
    kxtest::Recording r = feed();
    for (const auto& k : c.keys) r.key(k.first, k.second);
    r.enter();
    play(r);
    EXPECT_EQ(editField(kX, kY, buffer, c.n, 15, 0, c.caret), 13) << c.label;
    EXPECT_STREQ(buffer, c.result) << c.label;
    EXPECT_EQ(insertMode, c.insert) << c.label;
  }
}

TEST_F(FieldTest, EndingKeysAndPresses) {
  const int cw = charWidth, ch = lineHeight;
  // The result is the character that ended the edit, or -1 for a press outside the field and for
  // character 255. When the input runs out the field answers 27, as for Esc, so it cannot wait
  // forever.
  struct Case {
    kxtest::Recording r;
    int result;
  } cases[] = {
      {feed().enter(), 13},
      {feed().escape(), 27},
      {feed().key(26), 26},
      {feed().key(255), -1},
      {feed().press(kX + 10, kY - 2), -1},                 // just above the row
      {feed().mouse(kX + 10, kY + ch + 2, 1), -1},         // a press just below the row
      {feed().release(kX + 10, kY + ch + 2).enter(), 13},  // a button let go outside is no press
      {feed().press(kX + 3 * cw + 5, kY + 3), -1},         // right of the text
      {feed().press(kX - ch, kY + 3), -1},
      {feed().move(500, 20).press(kX + 2, kY + 3).enter(), 13},  // pointer-only moves are ignored
      {feed(), 27},                                        // the input ended
  };
  for (const Case& c : cases) {
    char buffer[8] = "abc";
    play(c.r);
    EXPECT_EQ(editField(kX, kY, buffer, 5, 15, 0, 0), c.result);
    EXPECT_STREQ(buffer, "abc");
  }
}

TEST_F(FieldTest, PressInsideMovesTheCaret) {
  const int cw = charWidth;
  // A press puts the caret on a character and 'X' overwrites it: 2 * cw + 1 hits index 2 and gives
  // "abXd". Slightly outside still counts: 5 pixels left of the field means index 0, and 4 pixels
  // behind the text means its end, where 'X' is appended. The test above shows that 5 pixels
  // behind the text already ends the edit.
  struct Case {
    int px;
    const char* result;
  } cases[] = {{kX + 2 * cw + 1, "abXd"}, {kX + 2 * cw - cw / 2 - 1, "aXcd"}, {kX - 5, "Xbcd"}, {kX + 4 * cw + 4, "abcdX"}};
  for (const Case& c : cases) {
    char buffer[8] = "abcd";
    play(feed().press(c.px, kY + 3).key('X').enter());
    EXPECT_EQ(editField(kX, kY, buffer, 6, 15, 0, 0), 13);
    EXPECT_STREQ(buffer, c.result) << c.px;
  }
}

TEST_F(FieldTest, BufferIsClearedBehindTheTextAndTheFieldShowsIt) {
  char buffer[12] = "ab";
  // The eight bytes, terminator included, fill indices 3 to 10, behind the terminator at 2. Typing
  // 'c' overwrites that terminator, so without the clearing the string would run on into the old
  // bytes.
  std::memcpy(buffer + 3, "garbage", 8);
  // Two steps to the right take the caret from 0 to the end of "ab", so the 'c' is appended.
  play(feed().key(0, kRight).key(0, kRight).key('c').enter());
  EXPECT_EQ(editField(kX, kY, buffer, 10, 7, 0, 0), 13);
  EXPECT_STREQ(buffer, "abc");
  for (int i = 3; i <= 10; ++i) EXPECT_EQ(buffer[i], '\0') << i;

  // what stays on the screen is the text drawn afresh, without a caret
  const std::vector<uint8_t> edited = screen();
  // A capacity of 1 is less than the text, so just the three cells of "abc" are drawn.
  drawFieldText("abc", kX, kY, 1, 7, 0, false);
  EXPECT_EQ(screen(), edited);
}

// Delete moves the cells behind the caret instead of drawing them again:
// the field shows what drawing its text afresh shows, also for a full
// buffer (no blank cell behind the text) and for a field cut by the
// screen's edge (drawn again there).
TEST_F(FieldTest, DeletedCharactersLeaveTheTextAsDrawnAfresh) {
  // x is the left edge of the field. The last row starts four cells from the right edge of the
  // screen, too few for its six characters. In the third row Delete removes the 'T', Right skips a
  // blank, Delete removes the other blank and 'Q' overwrites the '+'.
  struct Case {
    const char* start;
    int n, caret, x;
    kxtest::Recording keys;
    const char* result;
  } cases[] = {
      {"abcdef", 10, 2, kX, feed().key(0, kDelete).key(0, kDelete).enter(), "abef"},
      {"abcdef", 6, 0, kX, feed().key(0, kDelete).key(0, kDelete).key(0, kDelete).enter(), "def"},
      {"T  +2.980e+02", 20, 0, kX, feed().key(0, kDelete).key(0, kRight).key(0, kDelete).key('Q').enter(), " Q2.980e+02"},
      {"abcdef", 10, 1, 640 - 4 * charWidth, feed().key(0, kDelete).enter(), "acdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    char buffer[24] = {};
    std::snprintf(buffer, sizeof buffer, "%s", c.start);
    grSetFillStyle(kFillSolid, 7);
    // The band is wider and higher than the field, so a pixel left outside the cells by the edit
    // would show in the comparison.
    grBar(0, kY - 5, 639, kY + lineHeight + 5);
    play(c.keys);
    editField(c.x, kY, buffer, c.n, 7, 0, c.caret);
    // With a wrong text in the buffer the two pictures would agree about the wrong thing, so the
    // row stops here.
    ASSERT_STREQ(buffer, c.result);
    const std::vector<uint8_t> edited = screen();
    grBar(0, kY - 5, 639, kY + lineHeight + 5);
    drawFieldText(buffer, c.x, kY, 1, 7, 0, false);
    EXPECT_EQ(screen(), edited);
  }
}

TEST_F(FieldTest, FieldTextFillsItsCells) {
  // The cells drawn are the larger of the capacity and the text length, where pad adds one blank
  // to the length: "ab" with 3 gives 3, and "abcdef" with 5 and pad gives 6 + 1 = 7.
  const int cw = charWidth, ch = lineHeight;
  struct Case {
    const char* text;
    int capacity;
    bool pad;
    int cells;
  } cases[] = {{"ab", 0, false, 2}, {"ab", 3, false, 3}, {"ab", 5, true, 5}, {"abcdef", 5, true, 7}, {"", 0, false, 0}};
  for (const Case& c : cases) {
    grSetFillStyle(kFillSolid, 7);
    grBar(kX - 10, kY, kX + 200, kY + ch - 1);
    drawFieldText(c.text, kX, kY, c.capacity, 4, 0, c.pad);
    int filled = 0;
    // One row of pixels is enough. The background was filled with 7, so a pixel of colour 4 or 0
    // there belongs to a cell.
    for (int x = kX; x < kX + 200; ++x)
      if (pixel(x, kY) == 4 || pixel(x, kY) == 0) ++filled;
    EXPECT_EQ(filled, c.cells * cw) << c.text << " " << c.capacity;
  }
}

}  // namespace
}  // namespace kxui
