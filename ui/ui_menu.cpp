// The menu bar and its pull-down menus.
#include <cstring>

#include "platform/platform.h"
#include "ui/ui.h"
#include "ui/ui_editor_internal.h"

// Draws the row of menu titles, runs one pull-down at a time as a modal loop, and turns titles and
// item texts into screen points. Titles stand in columns of equal width and items in rows as high
// as the bar, so drawing and hit testing rest on the same two measures. The index and left edge
// that menuAt delivers are what pullDownMenu takes; it returns an item index, or -1 for no choice.
// The heights come from gLayout, so computeLayout must have run before.
const MenuRecord kMenus[6] = {
    {"File", 7, 110, {"Open", "Close", "Save As...", "Save", "Write ASCII", "Print", "Quit"}},
    {"Edit", 8, 155,
     {"Undo", "Cut", "Copy", "Paste", "Zoom In", "Zoom Out", "Clear\tState Varbls", "Edit\tSpecie Data"}},
    {"Setup", 6, 150, {"Units", "X Plot", "Y Plot", "Misc.", "Print", "Read Specie Data"}},
    {"Misc", 6, 80, {"Calculate", "Plot", "Redraw", "Record", "Playback", "Stop"}},
    {"List", 3, 130, {"PFSummary", "WQSummary", "Univ. S Change"}},
    {"Help", 2, 80, {"Index", "Error"}},
};

namespace {

constexpr int kMenuCount = 6;
constexpr int kTitleWidth = 60;

// Item rectangle of a pull-down: one menu-bar height per item below the bar.
void itemBounds(int item, int& top, int& bottom) {
  // With a bar height of 21, item 0 covers rows 21 to 41 and item 1 rows 42 to 62.
  top = gLayout.menuBarHeight + item * gLayout.menuBarHeight;
  bottom = top + gLayout.menuBarHeight - 1;
}

int menuIndex(const char* title) {
  for (int m = 0; m < kMenuCount; ++m)
    if (std::strcmp(kMenus[m].title, title) == 0) return m;
  return -1;
}

void drawHighlight(int left, int right, int item, int colour) {
  int top, bottom;
  itemBounds(item, top, bottom);
  grSetColor(colour);
  grRectangle(left + 3, top + 3, right - 3, bottom - 3);
}

}  // namespace

void drawMenuBar() {
  HiddenPointer hidden;
  const int bottom = gLayout.menuBarHeight - 1;
  for (int i = 0; i < kMenuCount; ++i) {
    int x = kTitleWidth * i;
    fillRect(x, 0, x + kTitleWidth, bottom, 15);
    drawInsetFrame(x, 0, x + kTitleWidth, bottom, 8, 7);
    grSetColor(12);
    grOutText(x + 4, 3, kMenus[i].title);
  }
}

int menuAt(int x, int* left) {
  // The columns end at 360, and beyond them left stays unset; x = 130 gives menu 2 with left edge
  // 120.
  if (x < 0 || x >= kMenuCount * kTitleWidth) return -1;
  int menu = x / kTitleWidth;
  if (left) *left = menu * kTitleWidth;
  return menu;
}

int pullDownMenu(int menu, int left) {
  if (menu < 0 || menu >= kMenuCount) return -1;
  const MenuRecord& m = kMenus[menu];
  const int itemHeight = gLayout.menuBarHeight;
  const int top = gLayout.menuBarHeight;
  const int right = left + m.width;
  const int bottom = top + m.itemCount * itemHeight;

  hidePointer();
  SavedBoxGuard saved(openSavedBox(left, right, top, bottom));
  // Without a saved box nothing is drawn, and the caller gets the same -1 as for no choice.
  if (!saved) {
    showPointer();
    return -1;
  }
  for (int i = 0; i < m.itemCount; ++i) {
    int itemTop, itemBottom;
    itemBounds(i, itemTop, itemBottom);
    fillRect(left, itemTop, right, itemBottom, 15);
    drawInsetFrame(left, itemTop, right, itemBottom, 8, 7);
    grSetColor(12);
    grOutText(left + 4, itemTop + 3, m.items[i]);
  }
  showPointer();

  auto itemUnder = [&](int x, int y) {
    if (x <= left || x >= right || y <= top) return -1;
    // The first row ending below y wins, which matches itemBounds: at height 21, y = 42 is item 1.
    for (int i = 0; i < m.itemCount; ++i)
      if (top + (i + 1) * itemHeight > y) return i;
    return -1;
  };

  int highlighted = -1;
  int result = -1;
  for (;;) {
    int16_t x = 0, y = 0, buttons = 0, key = 0;
    int kind = readEvent(x, y, buttons, key);
    if (kind == -2) break;  // the input has ended: nothing chosen
    if (kind == 0) continue;
    int item = itemUnder(x, y);
    // Tested before the highlight, so a press outside the items closes the menu with -1.
    if (buttons & 1) {
      result = item;
      break;
    }
    if (item >= 0 && item != highlighted) {
      HiddenPointer hidden;
      // Colour 15 is the item background, so this erases the old frame.
      if (highlighted >= 0) drawHighlight(left, right, highlighted, 15);
      drawHighlight(left, right, item, 12);
      highlighted = item;
    }
  }
  hidePointer();
  // Closed here, not at the end of the scope, so that it happens while the pointer is hidden.
  saved.close();
  showPointer();
  return result;
}

bool menuTitlePoint(const char* title, int& x, int& y) {
  const int m = menuIndex(title);
  if (m < 0) return false;
  x = m * kTitleWidth + kTitleWidth / 2;
  y = gLayout.menuBarHeight / 2;
  return true;
}

// An item's text as a script writes it: the tab that splits a two-word item is a space.
static bool sameItemText(const char* shown, const char* written) {
  for (int k = 0; k < 64; ++k) {
    const char a = shown[k] == '\t' ? ' ' : shown[k];
    if (a != written[k]) return false;
    if (a == '\0') return true;
  }
  return false;
}

bool menuItemPoint(const char* title, const char* item, int& x, int& y) {
  const int m = menuIndex(title);
  if (m < 0) return false;
  for (int i = 0; i < kMenus[m].itemCount; ++i) {
    if (!sameItemText(kMenus[m].items[i], item)) continue;
    int top, bottom;
    itemBounds(i, top, bottom);
    // 24 pixels into the column lies inside even the narrowest menu, 80 wide.
    x = m * kTitleWidth + 24;
    y = (top + bottom + 1) / 2;
    return true;
  }
  return false;
}
