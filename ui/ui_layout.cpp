// Screen layout: the metrics of menu bar, palette, drawing area and bottom
// strip, the hit tests the main loop routes with, the status boxes, the
// scroll bars and the full-screen redraw. Also the drawing helpers the other
// user-interface files share and the start-up values of the editor globals.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "platform/platform.h"
#include "ui/ui.h"
#include "ui/ui_editor_internal.h"

// Derives one set of screen metrics, gLayout, from the character size, the screen size and the
// document's scale, and draws and hit-tests the screen from it. computeLayout has to run before
// the hit tests, boxes and bars are used, and again when one of its inputs changes; resetUi calls
// it at start-up. A full redraw clears the screen, paints menu bar, palette, status boxes and
// scroll bars, and ends with the drawing area. The drawing helpers pass their results on through
// the colour, fill style and clip of the graphics layer, which stay set after they return.
Layout gLayout{};

namespace {

constexpr int kFallbackCharWidth = 8;
constexpr int kFallbackCharHeight = 14;

constexpr int kToolBoxWidth = 127;          // tool name box: drawLeft .. drawLeft + 126
constexpr int kDocumentBoxWidth = 100;      // document name box: drawLeft + 127 .. drawLeft + 226

}  // namespace

const uint8_t kHatchMask[8] = {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11};

// Gives a positive width even before computeLayout has filled gLayout; drawStatusBox divides by
// it.
int cw() { return gLayout.charWidth > 0 ? gLayout.charWidth : kFallbackCharWidth; }
int ch() { return gLayout.charHeight > 0 ? gLayout.charHeight : kFallbackCharHeight; }

// ---------------------------------------------------------------------------
// Drawing helpers
// ---------------------------------------------------------------------------
ClipTo::ClipTo(int left, int top, int right, int bottom) { grSetClip(left, top, right, bottom); }
// The clip is reset, not put back to an earlier one, so an inner ClipTo would also end the
// clipping of an outer one.
ClipTo::~ClipTo() { grResetClip(); }

void fillRect(int left, int top, int right, int bottom, int colour) {
  grSetFillStyle(kFillSolid, colour);
  grBar(left, top, right, bottom);
}

void fillHatched(int left, int top, int right, int bottom, int colour) {
  grSetFillMask(kHatchMask, colour);
  grBar(left, top, right, bottom);
  // Puts the style back to solid, or a later grBar that sets no style of its own would come out
  // hatched.
  grSetFillStyle(kFillSolid, colour);
}

void outlinePolygon(const int* xs, const int* ys, int n, int colour) {
  grSetColor(colour);
  for (int i = 0; i < n; ++i) {
    const int j = i + 1 == n ? 0 : i + 1;
    grLine(xs[i], ys[i], xs[j], ys[j]);
  }
}

// Even-odd scan conversion at integer rows; the outline drawn afterwards
// covers the boundary pixels the half-open rule leaves out. The edges are
// taken in the order of their first row, and each row looks only at the
// edges that cross it.
void fillPolygon(const int* xs, const int* ys, int n, int colour) {
  if (n < 3) return;
  constexpr int kMaxVertices = 64;
  if (n > kMaxVertices) n = kMaxVertices;
  // The edges that are not horizontal, with the rows [lo, hi) they cross.
  struct Edge {
    int x0, y0, dx, dy, lo, hi;
  };
  Edge edges[kMaxVertices];
  int edgeCount = 0;
  int end = INT_MIN;  // the row after the last crossed
  for (int i = 0; i < n; ++i) {
    const int j = i + 1 == n ? 0 : i + 1;
    const int y0 = ys[i], y1 = ys[j];
    if (y0 == y1) continue;
    edges[edgeCount++] = {xs[i], y0, xs[j] - xs[i], y1 - y0, std::min(y0, y1), std::max(y0, y1)};
    end = std::max(end, std::max(y0, y1));
  }
  if (edgeCount == 0) return;
  std::sort(edges, edges + edgeCount, [](const Edge& a, const Edge& b) { return a.lo < b.lo; });
  grSetColor(colour);
  int active[kMaxVertices];  // the edges begun at or above the row, not yet ended
  int activeCount = 0, next = 0;
  for (int y = edges[0].lo; y < end; ++y) {
    while (next < edgeCount && edges[next].lo <= y) active[activeCount++] = next++;
    double cross[kMaxVertices];
    int count = 0, kept = 0;
    for (int a = 0; a < activeCount; ++a) {
      const Edge& d = edges[active[a]];
      if (d.hi <= y) continue;  // ended above this row
      active[kept++] = active[a];
      cross[count++] = d.x0 + static_cast<double>(y - d.y0) * d.dx / d.dy;
    }
    activeCount = kept;
    for (int k = 1; k < count; ++k)  // a few crossings: insertion sort
      for (int m = k; m > 0 && cross[m] < cross[m - 1]; --m) std::swap(cross[m], cross[m - 1]);
    for (int k = 0; k + 1 < count; k += 2) {
      int from = static_cast<int>(cross[k] + 0.5);
      int to = static_cast<int>(cross[k + 1] + 0.5);
      if (from <= to) grLine(from, y, to, y);
    }
  }
}

void drawArrowTriangle(int x1, int y1, int x2, int y2, int x3, int y3) {
  const int xs[3] = {x1, x2, x3};
  const int ys[3] = {y1, y2, y3};
  fillPolygon(xs, ys, 3, 1);
  outlinePolygon(xs, ys, 3, 4);
}

// ---------------------------------------------------------------------------
// Metrics and hit tests
// ---------------------------------------------------------------------------
void computeLayout() {
  // The editor's own character size wins when it is set, then the graphics font is asked, and the
  // fallback keeps both metrics positive.
  int width = charWidth > 0 ? charWidth : grCharWidth();
  int height = lineHeight > 0 ? lineHeight : grCharHeight();
  gLayout.charWidth = width > 0 ? width : kFallbackCharWidth;
  gLayout.charHeight = height > 0 ? height : kFallbackCharHeight;

  int iconHeight = 20;
  // Between 0.9 and 1 the icons keep their full height; a scale of 0.5 gives 10, and so a palette
  // entry of 425 * 20 / 1000 + 10 = 18 pixels.
  if (gDoc.screenScale < 0.9f) iconHeight = static_cast<int>(20.0f * gDoc.screenScale);
  gLayout.iconHeight1 = iconHeight;
  gLayout.iconHeight2 = iconHeight;
  gLayout.menuBarHeight = gLayout.charHeight + 7;
  // 0.425 of the two icon heights, in integers so that 40 gives exactly 17
  gLayout.paletteEntryHeight = (425 * (gLayout.iconHeight1 + gLayout.iconHeight2)) / 1000 + 10;
  // Comes to 17 + 12 = 29 at any scale, unlike the entry height.
  gLayout.paletteWidth = (425 * 40) / 1000 + 12;
  gLayout.drawLeft = gLayout.paletteWidth;
  gLayout.drawTop = gLayout.menuBarHeight + 1;
  gLayout.drawRight = screenWidth - 18;
  // With 14-pixel characters on 480 rows the menu bar is 21 high, drawTop is 22 and drawBottom
  // 456, which leaves rows 457 to 479 for the bottom strip.
  gLayout.drawBottom = screenHeight - gLayout.menuBarHeight - 3;
  // 227 is the sum of kToolBoxWidth and kDocumentBoxWidth, so the bar starts right after the
  // document name box; the three must change together.
  gLayout.hBarLeft = gLayout.drawLeft + 227;
}

bool inMenuBar(int y) { return y < gLayout.menuBarHeight; }

bool inPalette(int x, int y) {
  return gLayout.menuBarHeight <= y && y < gLayout.drawBottom && x < gLayout.paletteWidth;
}

bool inPageButton(int x, int y) { return y > gLayout.drawBottom && x < gLayout.paletteWidth; }

bool inScrollBars(int x, int y) {
  // The square right of drawRight and below drawBottom, where the two strips meet, belongs to
  // neither bar.
  const Layout& l = gLayout;
  return (l.drawTop < y && y < l.drawBottom && x > l.drawRight) ||
         (y > l.drawBottom && l.hBarLeft + 1 < x && x < l.drawRight);
}

bool inDrawingArea(int x, int y) {
  const Layout& l = gLayout;
  // All four edges are included. The scroll bar test starts one pixel beyond drawRight and
  // drawBottom, so the two areas do not overlap.
  return l.drawLeft <= x && x <= l.drawRight && l.drawTop <= y && y <= l.drawBottom;
}

// ---------------------------------------------------------------------------
// Status boxes
// ---------------------------------------------------------------------------
namespace {

// A labelled box of the bottom strip; a text too long for it shows its end
// (for a path: the file name).
bool gStatusShown = false;  // a live message covers the boxes

void drawStatusBox(int left, int width, const char* text, int textColour, bool fromStart = false) {
  const Layout& l = gLayout;
  HiddenPointer hidden;
  fillRect(left, l.drawBottom + 1, left + width - 1, screenHeight - 1, 15);
  int fits = (width - 6) / cw();
  size_t length = std::strlen(text);
  const char* shown = text;
  char start[128];
  if (fits >= 0 && length > static_cast<size_t>(fits)) {
    if (fromStart) {
      std::snprintf(start, sizeof start, "%.*s", fits, text);
      shown = start;
    } else {
      shown = text + (length - fits);
    }
  }
  drawButton(left, screenHeight - l.menuBarHeight - 1, left + width - 2, screenHeight - 2, 7, shown,
             textColour);
}

}  // namespace

void showToolName(const char* text) { drawStatusBox(gLayout.drawLeft, kToolBoxWidth, text, 4); }

void showDocumentName(const char* text) {
  if (uiRules().statusMessages) {
    // the live user knows a document by the start of its name
    const char* slash = std::strrchr(text, '/');
    drawStatusBox(gLayout.drawLeft + kToolBoxWidth, kDocumentBoxWidth, slash && slash[1] ? slash + 1 : text, 12, true);
    return;
  }
  drawStatusBox(gLayout.drawLeft + kToolBoxWidth, kDocumentBoxWidth, text, 12);
}

void showStatusMessage(const char* text) {
  if (!uiRules().statusMessages || !text) return;
  drawStatusBox(gLayout.drawLeft, kToolBoxWidth + kDocumentBoxWidth, text, 4, true);
  gStatusShown = true;
  if (gObservers.status) gObservers.status(text);
}

void clearStatusMessage() {
  if (!gStatusShown) return;
  gStatusShown = false;
  drawStatusBoxes();
}

void drawStatusBoxes() {
  showToolName(processTypeName(currentTool));
  showDocumentName(gDoc.fileName);
}

// ---------------------------------------------------------------------------
// Scroll bars
// ---------------------------------------------------------------------------
void drawScrollBars() {
  const Layout& l = gLayout;
  const int w = screenWidth, h = screenHeight;
  HiddenPointer hidden;
  fillRect(l.drawRight + 1, l.drawTop, w - 1, l.drawBottom, 15);
  fillRect(l.hBarLeft, l.drawBottom + 1, w - 1, h - 1, 15);

  // vertical bar with its arrows
  int left = l.drawRight + 2, right = w - 2;
  int middle = (left + right) / 2;
  grSetColor(8);
  grRectangle(left, l.drawTop + 1, right, l.drawBottom - 1);
  drawArrowTriangle(left + 2, l.drawTop + 18, middle, l.drawTop + 4, right - 2, l.drawTop + 18);
  drawArrowTriangle(left + 2, l.drawBottom - 18, middle, l.drawBottom - 4, right - 2,
                    l.drawBottom - 18);
  // The noted rectangles are the bounding boxes of the triangles just drawn, so an arrow and its
  // target have to be moved together.
  noteTarget("scroll:up", left + 2, l.drawTop + 4, right - 2, l.drawTop + 18);
  noteTarget("scroll:down", left + 2, l.drawBottom - 18, right - 2, l.drawBottom - 4);

  // horizontal bar with its arrows
  int barLeft = l.hBarLeft + 1, barRight = l.drawRight - 1;
  int top = l.drawBottom + 2, bottom = h - 2;
  int centre = (top + bottom) / 2;
  grSetColor(8);
  grRectangle(barLeft, top, barRight, bottom);
  drawArrowTriangle(barLeft + 18, top + 2, barLeft + 4, centre, barLeft + 18, bottom - 2);
  drawArrowTriangle(barRight - 18, top + 2, barRight - 4, centre, barRight - 18, bottom - 2);
  noteTarget("scroll:left", barLeft + 4, top + 2, barLeft + 18, bottom - 2);
  noteTarget("scroll:right", barRight - 18, top + 2, barRight - 4, bottom - 2);

  // The fills above have wiped the thumbs, so what is remembered of them is dropped before they
  // are drawn afresh.
  forgetThumbs();
  drawThumbs();
}

// ---------------------------------------------------------------------------
// Whole screen and start-up values
// ---------------------------------------------------------------------------
void redrawScreen() {
  {
    HiddenPointer hidden;
    // A clip still in force would keep grClear from reaching the whole screen.
    grResetClip();
    grClear(7);
    drawMenuBar();
    drawPalette();
    // drawPalette paints its entries in colour 1, so the current tool is painted again as
    // selected. If it is on the other page, the call does nothing.
    drawPaletteEntry(currentTool, 12);
    drawStatusBoxes();
    drawScrollBars();
  }
  redrawDrawingArea();
}

void showDocumentView(const DiagramLook* before) {
  if (before)
    redrawChangedBand(*before);
  else
    redrawDrawingArea();
  drawThumbs();
  drawStatusBoxes();
}

void resetUi() {
  currentTool = kInfiniteSource;
  palettePage = 0;
  insertMode = 0;
  showNumbers = 0;
  resetWindowStack();
  forgetTargets();
  resetEditorState();
  // Reads gDoc.screenScale and the screen size, so both must be set before resetUi is called.
  computeLayout();
  installDocumentHooks();
  installMessageBoxNotifier();
}
