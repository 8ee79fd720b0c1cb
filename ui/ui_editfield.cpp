// The single-line text field editor used by every place that takes typed
// text: labels, values, names.
#include <cstring>

#include "platform/platform.h"
#include "ui/ui.h"
#include "ui/ui_editor_internal.h"

int16_t insertMode = 0;

namespace {

using pckey::kBackspace;
using pckey::kEnter;
using pckey::kEsc;
using pckey::kScanDelete;
using pckey::kScanInsert;
using pckey::kScanLeft;
using pckey::kScanRight;
constexpr int kCtrlZ = 26;
constexpr int kDeleteChar = 127;
constexpr int kNoCharacter = -1;            // 255 as a signed character

struct Field {
  int x, y;
  char* text;
  int n;
  int background, colour;
  int caret;
  int length() const { return static_cast<int>(std::strlen(text)); }
  int cellX(int offset) const { return x + offset * cw(); }
};

void drawCaret(const Field& f, int colour) {
  int cx = f.cellX(f.caret);
  grSetColor(colour);
  grLine(cx, f.y + 2, cx, f.y + ch() - 2);
}

// Takes the caret away and repairs the character cell it crossed.
void eraseCaret(const Field& f) {
  drawCaret(f, f.background);
  if (f.caret < f.length()) drawFieldChar(f.text[f.caret], f.cellX(f.caret), f.y, f.background, f.colour);
}

void moveCaret(Field& f, int to) {
  HiddenPointer hidden;
  eraseCaret(f);
  f.caret = to;
  drawCaret(f, f.colour);
}

// The text from `from` on, with one blank cell behind it for a character that went away.
void redrawFrom(const Field& f, int from) {
  drawFieldText(f.text + from, f.cellX(from), f.y, 1, f.background, f.colour, false);
}

// Delete took the character at the caret out of a text of oldLength
// characters: the cells behind it move one cell to the left and the last
// becomes blank, the picture that redrawing the text from the caret paints.
// The caret's own cell (where the caret line was erased) is the one
// overwritten. A field that leaves the screen is redrawn instead.
void closeGap(const Field& f, int oldLength) {
  const int top = f.y, bottom = f.y + ch() - 1, end = f.cellX(oldLength) - 1;
  if (f.x < 0 || top < 0 || end >= grWidth() || bottom >= grHeight()) {
    redrawFrom(f, f.caret);
    return;
  }
  if (f.caret + 1 < oldLength) grMoveImage(f.cellX(f.caret + 1), top, end, bottom, f.cellX(f.caret), top);
  fillRect(f.cellX(oldLength - 1), top, end, bottom, f.background);
}

void removeAt(char* text, int position) {
  std::memmove(text + position, text + position + 1, std::strlen(text + position));
}

}  // namespace

void drawFieldText(const char* text, int x, int y, int capacity, int background, int textColour,
                   bool padToCapacity) {
  int length = static_cast<int>(std::strlen(text));
  int cells = capacity > 0 ? length + 1 : length;
  if (padToCapacity && cells < capacity) cells = capacity;
  HiddenPointer hidden;
  if (cells > 0) fillRect(x, y, x + cells * cw() - 1, y + ch() - 1, background);
  grSetColor(textColour);
  grOutText(x, y, text);
}

void drawFieldChar(int character, int x, int y, int background, int textColour) {
  const char text[2] = {static_cast<char>(character), '\0'};
  HiddenPointer hidden;
  fillRect(x, y, x + cw() - 1, y + ch() - 1, background);
  grSetColor(textColour);
  grOutText(x, y, text);
}

int editField(int x, int y, char* buffer, int n, int background, int textColour, int caretStart) {
  if (!buffer || n < 0) return kEsc;
  int length = static_cast<int>(strnlen(buffer, static_cast<size_t>(n)));
  std::memset(buffer + length, 0, static_cast<size_t>(n - length) + 1);
  int capacity = n - length;

  Field f{x, y, buffer, n, background, textColour, 0};
  f.caret = caretStart < 0 ? 0 : (caretStart > length ? length : caretStart);
  {
    HiddenPointer hidden;
    drawFieldText(buffer, x, y, capacity, background, textColour, false);
    drawCaret(f, textColour);
  }

  auto finish = [&](int key) {
    HiddenPointer hidden;
    eraseCaret(f);
    return key;
  };

  for (;;) {
    int16_t px = 0, py = 0, buttons = 0, scan = 0;
    int kind = readEvent(px, py, buttons, scan);
    if (kind == -2) return finish(kEsc);  // the input has ended: give up the edit
    if (kind == -1) continue;
    if (kind == 1 && !(buttons & 1)) continue;  // a button let go, or another button: not a press
    if (kind == 1) {
      int len = f.length();
      if (y - 2 < py && py < y + ch() + 2 && x - ch() < px && px < x + len * cw() + 5) {
        int to = static_cast<int>(static_cast<double>(px - x) / cw() + 0.5);
        moveCaret(f, to < 0 ? 0 : (to > len ? len : to));
        continue;
      }
      return finish(kNoCharacter);
    }
    if (kind != 0) continue;

    int c = buttons;
    if (c == kEnter || c == kCtrlZ || c == kEsc) return finish(c);
    if (c == kNoCharacter || c == 255) return finish(kNoCharacter);
    if (c == 0) {
      switch (scan) {
        case kScanLeft:
          insertMode = 0;
          if (f.caret > 0) moveCaret(f, f.caret - 1);
          break;
        case kScanRight:
          insertMode = 0;
          if (f.text[f.caret] != '\0') moveCaret(f, f.caret + 1);
          break;
        case kScanInsert:
          insertMode = static_cast<int16_t>(!insertMode);
          break;
        case kScanDelete:
          if (f.text[f.caret] != '\0') {
            HiddenPointer hidden;
            drawCaret(f, background);
            const int oldLength = f.length();
            removeAt(f.text, f.caret);
            closeGap(f, oldLength);
            ++capacity;
            drawCaret(f, textColour);
          }
          break;
        default:
          break;
      }
      continue;
    }
    if (c >= 32 && c <= 126) {
      int len = f.length();
      bool atEnd = f.caret >= len;
      if (capacity == 0 && (insertMode || atEnd)) continue;
      if (atEnd || insertMode) --capacity;
      HiddenPointer hidden;
      drawCaret(f, background);
      if (insertMode) std::memmove(f.text + f.caret + 1, f.text + f.caret, static_cast<size_t>(len - f.caret) + 1);
      f.text[f.caret] = static_cast<char>(c);
      drawFieldChar(c, f.cellX(f.caret), y, background, textColour);
      ++f.caret;
      if (insertMode) redrawFrom(f, f.caret);
      drawCaret(f, textColour);
      continue;
    }
    if (c == kBackspace || c == kDeleteChar) {
      if (f.caret == 0) continue;
      ++capacity;
      HiddenPointer hidden;
      drawCaret(f, background);
      --f.caret;
      removeAt(f.text, f.caret);
      redrawFrom(f, f.caret);
      drawCaret(f, textColour);
    }
  }
}
