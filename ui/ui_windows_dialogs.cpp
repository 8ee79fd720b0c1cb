// The two reusable modal dialogs: the option dialog (check boxes and radio
// groups) and the list selector (a scrolling list of names with a name field).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "notify/notify.h"
#include "platform/platform.h"
#include "ui/ui.h"
#include "ui/ui_editor_internal.h"

namespace {

using pckey::kEnter;
using pckey::kEsc;
// Runs two modal loops, each in a saved box, with input reduced by nextInput to keys, left presses
// and the rest. The geometry is computed once per call and serves both drawing and hit testing, so
// a change there moves the two together. The option dialog edits a local copy of the states and
// hands it back only on OK, whereas the list selector writes into the caller's name buffer as the
// user picks and works out its result from that name at the end. Both hide the pointer while
// opening and closing the box.
constexpr int kMaxOptions = 10;

// The edges belong to the rectangle, so a point on right or bottom counts as inside.
struct Rect {
  int left, top, right, bottom;
  bool contains(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }
};

// OK at the top right and CANCEL below it, both one menu-bar height high.
Rect okButton(int boxRight, int boxTop) {
  // Both buttons end at boxRight + cw() - 12, which lines up their right edges. With cw() at 8 and
  // boxRight at 420, OK spans 392 to 416 and CANCEL 360 to 416.
  int left = boxRight - 2 * cw() - 12;
  return {left, boxTop + 4, left + 3 * cw(), boxTop + 4 + gLayout.menuBarHeight};
}

// Takes the button's own lower edge, unlike okButton, which takes the top of the box; callers
// subtract the margin themselves.
Rect cancelButton(int boxRight, int bottom) {
  int left = boxRight - 6 * cw() - 12;
  return {left, bottom - gLayout.menuBarHeight, left + 7 * cw(), bottom};
}

void drawLabelledButton(const Rect& r, const char* text) {
  drawButton(r.left, r.top, r.right, r.bottom, 7, text, 12);
}

// An event of a modal loop: keys give their character, presses their point.
struct DialogInput {
  int kind;                                 // 0 key, 1 left held, -2 input ended, 2 anything else
  int character;
  int x, y;
  bool pressed;                             // kind 1 from a button change: the left button went down
};

DialogInput nextInput() {
  int16_t x = 0, y = 0, buttons = 0, key = 0;
  int kind = readEvent(x, y, buttons, key);
  if (kind == -2) return {-2, 0, x, y, false};
  // For a key event readEvent delivers the character in buttons, so that is the value passed on.
  if (kind == 0) return {0, buttons, x, y, false};
  // Both 1 and -1 count as the left button held, but only 1 marks a fresh press. listSelector
  // needs the difference to recognise a double press.
  if ((kind == 1 || kind == -1) && (buttons & 1)) return {1, 0, x, y, kind == 1};
  return {2, 0, x, y, false};
}

// ---------------------------------------------------------------------------
// Option dialog
// ---------------------------------------------------------------------------
struct OptionGeometry {
  Rect box;
  int firstLineTop;
  Rect ok, cancel;
};

OptionGeometry optionGeometry(int count) {
  const int mbh = gLayout.menuBarHeight;
  OptionGeometry g;
  g.box.left = screenWidth / 2 - 100;
  g.box.right = screenWidth / 2 + 100;
  g.box.top = screenHeight / 2 - count * mbh / 2 - 7;
  int height = count <= 3 ? 3 * mbh + 14 : count * mbh + 7;
  g.box.bottom = g.box.top + height;
  g.firstLineTop = g.box.top + (height - count * mbh) / 2;
  g.ok = okButton(g.box.right, g.box.top);
  g.cancel = cancelButton(g.box.right, g.box.bottom - 4);
  return g;
}

void drawIndicator(const OptionGeometry& g, int line, int state) {
  const int mbh = gLayout.menuBarHeight;
  int middle = g.firstLineTop + line * mbh + mbh / 2;
  HiddenPointer hidden;
  // Clears the square around the circle first, so a change of state leaves nothing of the old
  // fill.
  fillRect(g.box.left + 8, middle - 5, g.box.left + 18, middle + 5, 15);
  grSetColor(0);
  if (state)
    grSetFillStyle(kFillSolid, 12);
  else
    grSetFillMask(kHatchMask, 12);
  grFillEllipse(g.box.left + 13, middle, 5, 5);
  // Puts the solid fill back, so the hatch of an unset indicator does not carry over into later
  // drawing.
  grSetFillStyle(kFillSolid, 12);
}

}  // namespace

// Returns 1 for OK or Enter, 0 for CANCEL, Esc or the end of input, and -1 when the box could not
// be opened. The caller's item states change only with a result of 1.
int optionDialog(OptionList& list) {
  int count = list.count;
  // The states array below holds kMaxOptions entries, so extra items are reported and left out
  // instead of overrunning it.
  if (count > kMaxOptions) {
    diagnostic("ERR 12123");
    count = kMaxOptions;
  }
  if (count < 0) count = 0;
  const OptionGeometry g = optionGeometry(count);
  const int mbh = gLayout.menuBarHeight;

  hidePointer();
  SavedBoxGuard saved(openSavedBox(g.box.left, g.box.right, g.box.top, g.box.bottom));
  if (!saved) {
    showPointer();
    return -1;
  }
  int16_t states[kMaxOptions];
  for (int i = 0; i < count; ++i) {
    // Turns any nonzero state into 1, so what is written back on OK is 0 or 1.
    states[i] = list.items[i].state ? 1 : 0;
    grSetColor(12);
    grOutText(g.box.left + 25, g.firstLineTop + i * mbh + (mbh - ch()) / 2, list.items[i].label);
    drawIndicator(g, i, states[i]);
    noteOptionTarget(list.items[i].label, g.box.left + 8, g.firstLineTop + i * mbh, g.box.left + 50,
                     g.firstLineTop + (i + 1) * mbh - 1);
  }
  drawLabelledButton(g.ok, "OK");
  drawLabelledButton(g.cancel, "CANCEL");
  showPointer();

  int result = 0;
  for (;;) {
    DialogInput in = nextInput();
    if (in.kind == -2) break;
    if (in.kind == 0) {
      if (in.character == kEnter) {
        result = 1;
        break;
      }
      if (in.character == kEsc) break;
      continue;
    }
    if (in.kind != 1) continue;
    // Only the strip within 60 pixels of the left edge reacts, which takes in the indicator and
    // the start of the label. The count test matters as well: with no options the clamp below
    // would have an upper bound under its lower one.
    if (count > 0 && g.box.contains(in.x, in.y) && in.x <= g.box.left + 60) {
      int line = (in.y - g.firstLineTop) / mbh;
      line = std::clamp(line, 0, count - 1);
      const OptionItem& item = list.items[line];
      // A negative first marks an independent check box, which flips. Otherwise first to last,
      // both included, name the radio group the item belongs to.
      if (item.first < 0) {
        states[line] = static_cast<int16_t>(!states[line]);
      } else {
        int first = std::max(0, static_cast<int>(item.first));
        int last = std::min(count - 1, static_cast<int>(item.last));
        for (int k = first; k <= last; ++k) {
          states[k] = 0;
          drawIndicator(g, k, 0);
        }
        // Set after the whole group has been cleared, so pressing the chosen radio item again
        // keeps it chosen.
        states[line] = 1;
      }
      drawIndicator(g, line, states[line]);
    } else if (g.ok.contains(in.x, in.y)) {
      result = 1;
      break;
    } else if (g.cancel.contains(in.x, in.y)) {
      break;
    }
  }
  if (result == 1)
    for (int i = 0; i < count; ++i) list.items[i].state = states[i];
  hidePointer();
  saved.close();
  showPointer();
  return result;
}

// ---------------------------------------------------------------------------
// The scroll column of a list (list selector, composition editor)
// ---------------------------------------------------------------------------
void drawListScrollColumn(int left, int top, int right, int bottom, int pitch) {
  HiddenPointer hidden;
  const int middle = (left + right) / 2;
  // The fill wipes the thumb too, so the column has to be drawn before drawListThumb.
  fillRect(left, top, right, bottom, 15);
  grSetColor(8);
  grRectangle(left, top, right, bottom);
  drawArrowTriangle(left + 2, top + pitch - 2, middle, top + 2, right - 2, top + pitch - 2);
  drawArrowTriangle(left + 2, bottom - pitch + 2, middle, bottom - 2, right - 2, bottom - pitch + 2);
}

void drawListThumb(int left, int top, int right, int bottom, int pitch, int first, int count) {
  HiddenPointer hidden;
  const int barTop = top + pitch, barBottom = bottom - pitch;
  const int height = barBottom - barTop;
  fillRect(left + 1, barTop, right - 1, barBottom, 15);
  // An empty list would divide by zero below, and a bar no taller than one line has no room for a
  // thumb to move.
  if (count <= 0 || height <= pitch) return;
  // The offset is the share of the list above the first shown name. With a height of 100, a pitch
  // of 15 and 20 names, first 5 puts the thumb 25 pixels down; first 19 would give 95 and is held
  // at 85, clear of the lower arrow.
  const int thumb = std::min(barTop + first * height / count, barBottom - pitch);
  fillHatched(left + 2, thumb, right - 2, thumb + pitch, 12);
  grSetColor(12);
  grRectangle(left + 2, thumb, right - 2, thumb + pitch);
}

// ---------------------------------------------------------------------------
// List selector
// ---------------------------------------------------------------------------
namespace {

constexpr int kNameFieldLength = 255;      // a typed or picked name up to the caller's capacity, at most this
// A second press on the same line within 400 ms (the usual desktop double
// click), timed on the event stream's clock so that a recording replays it.
constexpr long kDoublePressUnits = 40;

struct ListGeometry {
  Rect box, field, list, bar;               // bar: the whole scroll column, arrows included
  int pitch;
  int visible;                              // names shown at once
  int barTop, barBottom;                    // between the arrows
  Rect ok, cancel;
};

// The name field is placed up from the bottom of the box and the list takes what is left above it.
// With ch() at 16 the pitch is 19 and the list 208 pixels high, which shows 10 names.
ListGeometry listGeometry() {
  const int w2 = screenWidth / 2, h2 = screenHeight / 2;
  ListGeometry g;
  g.pitch = ch() + 3;
  g.box = {w2 - 150, h2 - 80, w2 + 150, h2 + 14 * ch() - 56};
  g.field = {w2 - 143, g.box.bottom - 7 - g.pitch, w2 + 143, g.box.bottom - 7};
  g.list = {w2 - 143, g.box.top + 7, w2 - 143 + 13 * cw(), g.field.top - 7};
  g.visible = std::max(1, (g.list.bottom - g.list.top) / g.pitch);
  g.bar = {g.list.right + 1, g.list.top, g.list.right + g.pitch, g.list.bottom};
  g.barTop = g.bar.top + g.pitch;
  g.barBottom = g.bar.bottom - g.pitch;
  g.ok = okButton(g.box.right, g.box.top);
  // CANCEL stands right above the name field, which spans the box's width
  g.cancel = cancelButton(g.box.right, g.field.top - 4);
  return g;
}

struct ListState {
  int count;
  // Single entries may be null: drawList shows them as blank lines and indexOf passes over them.
  const char* const* names;
  // The caller's own buffer, not a copy, so picks show up there before the dialog is accepted.
  char* name;
  int capacity;
  int first;                                // first name shown
};

// Cuts the text to fit and terminates it; a null text becomes an empty name.
void copyName(char* out, int capacity, const char* text) {
  if (capacity <= 0) return;
  std::snprintf(out, static_cast<size_t>(capacity), "%s", text ? text : "");
}

// A name field that takes typing is a target; the help index's only shows the choice.
void drawNameField(const ListGeometry& g, const char* text, bool editable) {
  HiddenPointer hidden;
  fillRect(g.field.left, g.field.top, g.field.right, g.field.bottom, 15);
  grSetColor(8);
  grRectangle(g.field.left, g.field.top, g.field.right, g.field.bottom);
  grSetColor(4);
  {
    // A name may be much longer than the field, so the text is clipped inside the border.
    ClipTo inside(g.field.left + 1, g.field.top + 1, g.field.right - 1, g.field.bottom - 1);
    grOutText(g.field.left + 4, g.field.top + 2, text);
  }
  if (editable) noteTarget("name field", g.field.left, g.field.top, g.field.right, g.field.bottom);
}

void drawThumb(const ListGeometry& g, const ListState& s) {
  drawListThumb(g.bar.left, g.bar.top, g.bar.right, g.bar.bottom, g.pitch, s.first, s.count);
}

void drawList(const ListGeometry& g, const ListState& s) {
  HiddenPointer hidden;
  fillRect(g.list.left, g.list.top, g.list.right, g.list.bottom, 15);
  grSetColor(8);
  grRectangle(g.list.left, g.list.top, g.list.right, g.list.bottom);
  grSetColor(12);
  for (int k = 0; k < g.visible && s.first + k < s.count; ++k) {
    char shown[16];
    // Only 13 characters are drawn, but the target below is noted from the full name, so scripted
    // input does not depend on the cut.
    std::snprintf(shown, sizeof shown, "%.13s", s.names[s.first + k] ? s.names[s.first + k] : "");
    grOutText(g.list.left + 2, g.list.top + 2 + k * g.pitch, shown);
    noteListTarget(s.names[s.first + k], g.list.left + 2, g.list.top + 2 + k * g.pitch, g.list.right - 2,
                   g.list.top + 1 + (k + 1) * g.pitch);
  }
  drawThumb(g, s);
}

void drawScrollColumn(const ListGeometry& g) {
  drawListScrollColumn(g.bar.left, g.bar.top, g.bar.right, g.bar.bottom, g.pitch);
}

// Exact, case-sensitive comparison; among duplicates the first one wins.
int indexOf(const ListState& s, const char* text) {
  for (int i = 0; i < s.count; ++i)
    if (s.names[i] && std::strcmp(s.names[i], text) == 0) return i;
  return -1;
}

// Line of the list under a point, or -1.
int lineAt(const ListGeometry& g, const ListState& s, int x, int y) {
  if (!g.list.contains(x, y)) return -1;
  // Uses the same 2-pixel inset and pitch as drawList. With the list top at 100 and a pitch of 19,
  // y 140 gives 38 / 19, the third line shown.
  int line = (y - g.list.top - 2) / g.pitch;
  if (y - g.list.top - 2 < 0) line = 0;
  if (line >= g.visible || s.first + line >= s.count) return -1;
  return s.first + line;
}

}  // namespace

// Returns the index of the accepted name, count for an accepted name that is not in the list, and
// -1 for a cancel, an empty name or a box that could not be opened. The buffer can change even
// when the result is -1, so callers must go by the result.
int listSelector(int count, const char* const* names, char* name, int nameCapacity, bool editable, bool proposeFirst) {
  if (!name || nameCapacity <= 0) return -1;
  if (count < 0 || !names) count = 0;
  ListState s{count, names, name, nameCapacity, 0};
  if (name[0] == '\0') {
    if (count > 0 && proposeFirst) copyName(name, nameCapacity, names[0]);
  } else {
    int found = indexOf(s, name);
    if (found >= 0) {
      // Scrolls so that the current name is the top line.
      s.first = found;
    } else if (!editable) {
      // Without typing, a name outside the list could not be a valid choice, so the first entry
      // replaces it, or an empty name if there are no entries.
      name[0] = '\0';
      if (count > 0) copyName(name, nameCapacity, names[0]);
    }
  }
  const ListGeometry g = listGeometry();

  hidePointer();
  SavedBoxGuard saved(openSavedBox(g.box.left, g.box.right, g.box.top, g.box.bottom));
  if (!saved) {
    showPointer();
    return -1;
  }
  drawScrollColumn(g);
  drawList(g, s);
  drawNameField(g, name, editable);
  drawLabelledButton(g.ok, "OK");
  drawLabelledButton(g.cancel, "CANCEL");
  showPointer();

  bool accepted = false;
  int pressedLine = -1;        // line of the last press, and when
  long pressedAt = 0;
  for (;;) {
    DialogInput in = nextInput();
    if (in.kind == -2) break;
    if (in.kind == 0) {
      if (in.character == kEnter) {
        accepted = true;
        break;
      }
      if (in.character == kEsc) break;
      continue;
    }
    const bool newPress = in.pressed;
    if (in.kind != 1) continue;

    int line = lineAt(g, s, in.x, in.y);
    if (line >= 0) {
      // This also runs while the button is held, so dragging along the list moves the choice. Only
      // fresh presses go on to the double-press test.
      copyName(name, nameCapacity, names[line]);
      drawNameField(g, name, editable);
      if (!newPress) continue;
      if (line == pressedLine && eventClock() - pressedAt <= kDoublePressUnits) {
        accepted = true;
        break;
      }
      pressedLine = line;
      pressedAt = eventClock();
      continue;
    }
    // A press outside the list lines breaks the pair, so two presses on one line with a scroll
    // between them do not accept.
    if (newPress) pressedLine = -1;
    if (g.bar.contains(in.x, in.y)) {
      if (count <= 0) continue;
      if (in.y > g.barTop && in.y < g.barBottom) {
        // Jumps to the matching share of the list, multiplying before the integer division: 50
        // names, a bar of 200 pixels and a press 60 below its top give entry 15.
        s.first = std::clamp(count * (in.y - g.barTop) / std::max(1, g.barBottom - g.barTop), 0,
                             count - 1);
        drawList(g, s);
        continue;
      }
      int step = in.y <= g.barTop ? -1 : 1;
      // Steps once before looking at the button, so a short click moves one line and a held one
      // keeps scrolling. The limit ends the loop even if no release is seen.
      for (int repeat = 0; repeat < 10000; ++repeat) {
        s.first = std::clamp(s.first + step, 0, count - 1);
        drawList(g, s);
        if (leftButtonUp()) break;
      }
      continue;
    }
    if (editable && g.field.contains(in.x, in.y)) {
      char copy[kNameFieldLength + 1];
      // Typing goes into a copy, so Esc in the field leaves the name as it was. The length limit
      // is the smaller of this buffer's room and the caller's.
      copyName(copy, sizeof copy, name);
      int n = std::min(kNameFieldLength, nameCapacity - 1);
      int key;
      {
        ClipTo inside(g.field.left + 1, g.field.top + 1, g.field.right - 1, g.field.bottom - 1);
        key = editField(g.field.left + 4, g.field.top + 2, copy, n, 15, 4, 0);
      }
      if (key != kEsc) copyName(name, nameCapacity, copy);
      drawNameField(g, name, editable);
      continue;
    }
    if (g.ok.contains(in.x, in.y)) {
      accepted = true;
      break;
    }
    if (g.cancel.contains(in.x, in.y)) break;
  }

  int result = -1;
  if (accepted && name[0] != '\0') {
    result = indexOf(s, name);
    // One past the last index stands for a name the list does not contain, which lets the caller
    // tell a new name from a cancel.
    if (result < 0) result = count;
  }
  hidePointer();
  saved.close();
  showPointer();
  return result;
}
