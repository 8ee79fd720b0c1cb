// The field as the live user types into it, as every desktop field works:
// the whole text is selected when it opens, the first printable key replaces
// it, typing inserts at the caret, Left/Right/Home/End move, Delete and
// Backspace remove the selection or one character, a press in the field
// places the caret. Enter, Tab and a press outside take the text (after the
// caller's check), Esc keeps the old one.
//
// A recording made meanwhile gets the edit's meaning instead of the keys: the
// tutorial edition's field emptied and the accepted text typed, then the key
// or press that ended it, so that kxtutor plays it back to the same document.
#include <cstring>

#include "input/input.h"
#include "platform/platform.h"
#include "ui/ui.h"
#include "ui/ui_editor_internal.h"

namespace {

UiRules gRules;

using pckey::kBackspace;
using pckey::kEnter;
using pckey::kEsc;
using pckey::kTab;
constexpr int kCtrlZ = 26;
constexpr int kDeleteChar = 127;
constexpr int kNoCharacter = -1;
constexpr int kMaxText = 128;
constexpr int kMaxEvents = 100000;          // an edit that runs this long gives up as Esc

struct DesktopField {
  int x, y, n, background, colour;
  char text[kMaxText + 1];
  int caret = 0;
  bool selected = true;
  int cells = 1;  // cells painted so far: what a shorter text must paint over
  int length() const { return static_cast<int>(std::strlen(text)); }
};

void draw(DesktopField& f) {
  HiddenPointer hidden;
  const int cw = ::cw(), chh = ch();
  const int len = f.length();
  if (len + 1 > f.cells) f.cells = len + 1;
  fillRect(f.x, f.y, f.x + f.cells * cw - 1, f.y + chh - 1, f.background);
  if (f.selected && len > 0) {
    fillRect(f.x, f.y, f.x + len * cw - 1, f.y + chh - 1, f.colour);
    grSetColor(f.background);
  } else {
    grSetColor(f.colour);
  }
  grOutText(f.x, f.y, f.text);
  if (!f.selected) {
    const int cx = f.x + f.caret * cw;
    grSetColor(f.colour);
    grLine(cx, f.y + 2, cx, f.y + chh - 2);
  }
}

void removeAt(char* text, int position) {
  std::memmove(text + position, text + position + 1, std::strlen(text + position));
}

void clearAll(DesktopField& f) {
  f.text[0] = '\0';
  f.caret = 0;
  f.selected = false;
}

}  // namespace

void setUiRules(const UiRules& rules) { gRules = rules; }
const UiRules& uiRules() { return gRules; }
bool desktopFieldsNow() { return gRules.desktopFields && liveInputNow(); }

int editDesktopField(int x, int y, char* buffer, int n, int background, int textColour, int caretStart,
                     const FieldCheck* check) {
  (void)caretStart;  // the tutorial's field starts there; its recorded meaning goes back to 0
  if (n > kMaxText) n = kMaxText;
  RecordMeaning meaning;
  const int oldLength = static_cast<int>(strnlen(buffer, static_cast<size_t>(n)));
  DesktopField f{x, y, n, background, textColour, {}, 0, true, oldLength + 1};
  // a number's text is padded to its width: the value starts after the blanks
  const char* start = buffer;
  while (*start == ' ') ++start;
  std::snprintf(f.text, sizeof f.text, "%.*s", n, start);
  f.caret = f.length();
  draw(f);

  ScriptedEvent ending{0, 0, 0, 0, 0};
  int result = kEsc;
  for (int count = 0; count < kMaxEvents; ++count) {
    int16_t px = 0, py = 0, buttons = 0, scan = 0;
    const int kind = readEvent(px, py, buttons, scan);
    if (kind == -2) break;
    if (kind == -1) continue;
    if (kind == 1) {
      if (!(buttons & 1)) continue;
      const int len = f.length();
      if (y - 2 < py && py < y + ch() + 2 && x - ch() < px && px < x + f.cells * cw() + 5) {
        int to = static_cast<int>(static_cast<double>(px - x) / cw() + 0.5);
        f.caret = to < 0 ? 0 : (to > len ? len : to);
        f.selected = false;
        draw(f);
        continue;
      }
      ending = {1, buttons, px, py, 0};
      result = kNoCharacter;
      break;
    }
    if (kind != 0) continue;
    const int c = buttons;
    if (c == kEsc) {
      result = kEsc;
      break;
    }
    if (c == kEnter || c == kTab) {
      result = c;
      break;
    }
    if (c == kCtrlZ) {  // back to the text the field opened with
      std::snprintf(f.text, sizeof f.text, "%.*s", n, start);
      f.caret = f.length();
      f.selected = true;
      draw(f);
      continue;
    }
    const int len = f.length();
    if (c == 0) {
      if (scan == pckey::kScanLeft) f.caret = f.selected ? 0 : (f.caret > 0 ? f.caret - 1 : 0);
      else if (scan == pckey::kScanRight) f.caret = f.selected ? len : (f.caret < len ? f.caret + 1 : len);
      else if (scan == pckey::kScanHome) f.caret = 0;
      else if (scan == pckey::kScanEnd) f.caret = len;
      else if (scan == pckey::kScanTab) {  // Shift+Tab
        result = kFieldBackTab;
        break;
      }
      else if (scan == pckey::kScanDelete) {
        if (f.selected) clearAll(f);
        else if (f.caret < len) removeAt(f.text, f.caret);
      } else {
        continue;
      }
      f.selected = false;
      draw(f);
      continue;
    }
    if (c == kBackspace || c == kDeleteChar) {
      if (f.selected) {
        clearAll(f);
      } else if (f.caret > 0) {
        --f.caret;
        removeAt(f.text, f.caret);
      }
      draw(f);
      continue;
    }
    if (c >= 32 && c <= 126) {
      if (f.selected) clearAll(f);
      const int now = f.length();
      if (now >= n) continue;
      std::memmove(f.text + f.caret + 1, f.text + f.caret, static_cast<size_t>(now - f.caret) + 1);
      f.text[f.caret++] = static_cast<char>(c);
      draw(f);
    }
  }

  if (result != kEsc && check && check->accept) {
    char why[160] = "";
    if (!check->accept(f.text, n, why, sizeof why, check->context)) {
      MessageBox(why[0] ? why : "That entry cannot be taken.", 1);
      result = kEsc;
    }
  }
  f.selected = false;
  {
    // the caret goes; the field shows what it ends with
    HiddenPointer hidden;
    fillRect(x, y, x + f.cells * cw() - 1, y + ch() - 1, background);
    grSetColor(textColour);
    grOutText(x, y, result == kEsc ? buffer : f.text);
  }
  if (result == kEsc) {
    meaning.key(kEsc, pckey::kScanEsc);
    return kEsc;
  }
  std::snprintf(buffer, static_cast<size_t>(n) + 1, "%s", f.text);
  // the tutorial's field: caret to the start, the old text deleted, the new typed
  meaning.key(0, pckey::kScanLeft);
  for (int k = 0; k < oldLength; ++k) meaning.key(0, pckey::kScanDelete);
  meaning.text(f.text);
  if (result == kNoCharacter)
    meaning.event(ending);
  else
    meaning.key(kEnter, pckey::kScanEnter);
  return result;
}
