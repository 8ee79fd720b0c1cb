// The two-page tool palette: drawing, tool selection and page switching.
#include "document/document.h"
#include "engine/engine_rules.h"
#include "platform/platform.h"
#include "ui/ui.h"
#include "ui/ui_editor_internal.h"

// Draws a tool palette of two pages, turns a click's height into a tool, and holds the current
// tool and visible page that the rest of the interface reads. Entries are stacked below the menu
// bar, a tool's row being its number less the first number of its page. A click passes through
// selectToolAt, the flow type check and selectTool, which repaints the old and the new entry.
// Painting skips a tool of the other page, so the current tool may be out of sight.
int16_t currentTool = kInfiniteSource;
int16_t palettePage = 0;

namespace {

struct ToolRecord {
  int16_t page;
  int16_t pointerShape;
  char symbol;                              // palette character of the Text and SHOW/MODIFY tools
};

// Indexed by tool number; the pages must agree with the two arrays below: tools 0 to 14 on page 0,
// 15 and 16 on page 1.
constexpr ToolRecord kTools[kProcessTypeCount] = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 1, 'T'}, {0, 4, '?'}, {1, 0, 0}, {1, 0, 0},
};

constexpr int kEntriesPerPage[2] = {15, 2};
constexpr int kFirstToolOfPage[2] = {0, 15};

int firstTool() { return kFirstToolOfPage[palettePage & 1]; }
int entryCount() { return kEntriesPerPage[palettePage & 1]; }

// Top of a tool's entry on its own page.
int entryTop(int tool) {
  const int page = kTools[tool].page;
  return gLayout.menuBarHeight + (tool - kFirstToolOfPage[page]) * gLayout.paletteEntryHeight;
}

}  // namespace

int toolPointerShape(int tool) {
  if (tool < 0 || tool >= kProcessTypeCount) return 0;
  return kTools[tool].pointerShape;
}

void drawPaletteEntry(int tool, int colour) {
  if (tool < 0 || tool >= kProcessTypeCount || kTools[tool].page != palettePage) return;
  const Layout& l = gLayout;
  int top = entryTop(tool);
  int bottom = top + l.paletteEntryHeight - 1;
  int right = l.paletteWidth - 1;
  int cx = l.paletteWidth / 2, cy = (top + bottom) / 2;

  HiddenPointer hidden;
  fillRect(0, top, right, bottom, 15);
  drawInsetFrame(0, top, right, bottom, 8, 7);
  switch (tool) {
    case kInfiniteSource:
      drawInfiniteSourceIcon(cx - 4, cy, kPaletteIconScale, colour, 15);
      break;
    case kFiniteSource:
      drawFiniteSourceIcon(cx - 5, cy + 3, kPaletteIconScale, colour);
      break;
    case kTextTool:
    case kShowModify: {
      const char text[2] = {kTools[tool].symbol, '\0'};
      grSetColor(colour);
      grOutText((l.paletteWidth - cw()) / 2, (top + top + l.paletteEntryHeight - ch()) / 2, text);
      break;
    }
    default:
      drawProcessIcon(tool, cx, cy, kPaletteIconScale, colour, 15, -1);
      break;
  }
}

void drawPalette() {
  const Layout& l = gLayout;
  HiddenPointer hidden;
  fillRect(0, l.menuBarHeight, l.paletteWidth - 1, screenHeight - 1, 15);
  for (int i = 0; i < entryCount(); ++i) drawPaletteEntry(firstTool() + i, 1);
  // Runs after the entries, so whatever they painted below drawBottom is cleared before the button
  // goes there.
  fillRect(0, l.drawBottom + 1, l.drawLeft - 1, screenHeight - 1, 15);
  drawButton(1, screenHeight - l.menuBarHeight - 1, l.drawLeft - 2, screenHeight - 2, 7, "KX", 1);
}

void selectTool(int tool) {
  if (tool < 0 || tool >= kProcessTypeCount) return;
  showToolName(processTypeName(tool));
  setPointerShape(toolPointerShape(tool), true);
  // The old entry must be repainted before currentTool changes; when the same tool is chosen
  // again, the second call restores its highlight.
  drawPaletteEntry(currentTool, 1);
  currentTool = static_cast<int16_t>(tool);
  drawPaletteEntry(currentTool, 12);
}

bool toolRefusedForFlowType(int tool) {
  const Refusal* refusal = toolRefusal(tool, gDoc.flowType);
  if (!refusal) return false;
  MessageBox(refusal->text, 1);
  return true;
}

int selectToolAt(int y) {
  const Layout& l = gLayout;
  // A click below the last entry keeps this default: on page 1, any y past the second row gives
  // tool 16.
  int row = entryCount() - 1;
  for (int i = 0; i < entryCount(); ++i) {
    if (l.menuBarHeight + (i + 1) * l.paletteEntryHeight > y) {
      row = i;
      break;
    }
  }
  int tool = firstTool() + row;
  // The replacement is also what the caller gets back, so the result is the tool really selected.
  if (toolRefusedForFlowType(tool)) tool = kShowModify;
  selectTool(tool);
  return tool;
}

void checkToolAgainstFlowType() {
  if (toolRefusedForFlowType(currentTool)) selectTool(kShowModify);
}

void togglePalettePage() {
  palettePage = static_cast<int16_t>((palettePage + 1) % 2);
  drawPalette();
  // drawPalette paints each entry in colour 1, so the highlight has to follow it.
  drawPaletteEntry(currentTool, 12);
}

int paletteToolPage(int tool) { return tool >= 0 && tool < kProcessTypeCount ? kTools[tool].page : 0; }

bool paletteToolPoint(int tool, int& x, int& y) {
  if (tool < 0 || tool >= kProcessTypeCount) return false;
  x = gLayout.paletteWidth / 2;
  // The point is on the tool's own page, which paletteToolPage tells; it hits the tool only while
  // that page is showing.
  y = entryTop(tool) + gLayout.paletteEntryHeight / 2;
  return true;
}
