// The icon family of states, sources and processes, drawn at any scale: the
// palette at 0.425 without numbers, the diagram at 0.65 with them.
#include <charconv>
#include <cmath>
#include <cstring>

#include "document/document.h"
#include "platform/platform.h"
#include "ui/ui.h"
#include "ui/ui_editor_internal.h"

int16_t showNumbers = 0;

namespace {

// Extents at scale 1; the vertical ones shrink on the 350-line display.
struct IconExtents {
  int left, right, top, bottom;
  int tankHalfWidth, tankHeight;
};

// The palette's 21-pixel entries of the 350-line display hold 15 free rows:
// its icons keep a height of 13 (half-height 6 at the palette scale), in
// which the 10-row letters, the infinity sign and the tank stay whole.
constexpr int kPalette350Vertical = 16;

bool short350() { return gDoc.screenScale < 0.9f; }
bool paletteIcon(float s) { return s == kPaletteIconScale; }

// In the palette the boxes are 19 pixels wide, so that a two-letter label
// ("Re", "Rl") keeps a blue column on either side.
constexpr int kPaletteHorizontal = 22;

IconExtents extents(float s) {
  int vertical = 20;
  if (short350()) vertical = paletteIcon(s) ? kPalette350Vertical : static_cast<int>(20.0f * gDoc.screenScale);
  const int horizontal = paletteIcon(s) ? kPaletteHorizontal : 20;
  return {horizontal, horizontal, vertical, vertical, 7, vertical};
}

// The number of a state or process as text (what "%d" writes).
struct NumberText {
  char text[12];
  explicit NumberText(int number) { *std::to_chars(text, text + sizeof text - 1, number).ptr = '\0'; }
};

// trunc(s * v) in single precision, the arithmetic the icon sizes are defined in
int scaled(float s, int v) { return static_cast<int>(s * static_cast<float>(v)); }

void filledDisc(int x, int y, int radius, int colour) {
  grSetColor(colour);
  grSetFillStyle(kFillSolid, colour);
  grFillEllipse(x, y, radius, radius);
}

void writeText(int x, int y, const char* text, int colour) {
  grSetColor(colour);
  grOutText(x, y, text);
}

void writeCentred(int x, int y, const char* text, int colour) {
  int length = static_cast<int>(std::strlen(text));
  writeText(x - length * cw() / 2, y - ch() / 2 - 1, text, colour);
}

// The number at the lower right corner of a process icon.
void writeProcessNumber(int x, int y, float s, int colour, int number, const IconExtents& e) {
  if (number < 0 || !showNumbers) return;
  const NumberText text(number);
  int nx = static_cast<int>(x + scaled(s, e.right) - s * cw() - 1.0);
  writeText(nx, y + scaled(s, e.bottom) - ch() + 1, text.text, colour == 7 ? 7 : 12);
}

struct ProcessLook {
  const char* label;
  int8_t shape;                             // 0 box, 1 full side left, 2 full side right
  bool curved;                              // Nozzle and Diffuser
};

// Indexed by process type; sources, Text and SHOW/MODIFY have no process icon.
constexpr ProcessLook kProcessLooks[kProcessTypeCount] = {
    {nullptr, 0, false}, {nullptr, 0, false}, {"C", 1, false},  {"T", 2, false},    {"Re", 0, false},
    {"M", 0, false},     {"Rl", 0, false},    {"P", 0, false},  {"T", 0, false},    {"S", 0, false},
    {"V", 0, false},     {"k", 0, false},     {"I", 0, false},  {nullptr, 0, false}, {nullptr, 0, false},
    {"N", 1, true},      {"D", 2, true},
};

ProcessLook processLook(int type) {
  if (type < 0 || type >= kProcessTypeCount) return {nullptr, 0, false};
  return kProcessLooks[type];
}

constexpr int kArcPoints = 20;
constexpr int kMaxOutline = 2 * kArcPoints + 4;

// Outline of a shaped process, starting at the top end of the short side and
// going round through the full side.
int shapedOutline(int x, int y, float s, const ProcessLook& look, const IconExtents& e, int* xs,
                  int* ys) {
  const int sl = scaled(s, e.left), sr = scaled(s, e.right);
  const int st = scaled(s, e.top), sb = scaled(s, e.bottom);
  const int half = static_cast<int>(s * static_cast<float>(e.top + e.bottom) * 0.2777777777777778);
  const bool fullLeft = look.shape == 1;
  const int xShort = fullLeft ? x + sr : x - sl;
  const int xFull = fullLeft ? x - sl : x + sr;
  int n = 0;
  // On the 350-line palette the arcs would pinch the letter and reach over the
  // entry's frame: Nozzle and Diffuser (alone on their page) have straight edges.
  if (!look.curved || (short350() && paletteIcon(s))) {
    xs[n] = xShort, ys[n++] = y - half;
    xs[n] = xFull, ys[n++] = y - st;
    xs[n] = xFull, ys[n++] = y + sb;
    xs[n] = xShort, ys[n++] = y + half;
    return n;
  }
  const int c = static_cast<int>(-60.0f * s);
  const int d = static_cast<int>(5.0f * s);
  const double r2 = static_cast<double>(c) * c + static_cast<double>(d) * d;
  const double g = (sr + sl) * 0.05;
  const double direction = fullLeft ? -1.0 : 1.0;  // the Nozzle's short side is on the right
  auto bend = [&](int i) {
    double u = d - i * g;
    double v = r2 - u * u;
    return v > 0.0 ? std::sqrt(v) : 0.0;
  };
  const int yTop = y - half, yBottom = y + half;
  for (int i = 0; i < kArcPoints; ++i) {
    xs[n] = static_cast<int>(xShort + direction * i * g + 0.5);
    ys[n++] = static_cast<int>(yTop + c + bend(i) + 0.5);
  }
  xs[n] = xFull, ys[n++] = y - st;
  xs[n] = xFull, ys[n++] = y + sb;
  for (int i = kArcPoints - 1; i >= 0; --i) {
    xs[n] = static_cast<int>(xShort + direction * i * g + 0.5);
    ys[n++] = static_cast<int>(yBottom - c - bend(i) + 0.5);
  }
  return n;
}

}  // namespace

void drawStateIcon(int x, int y, float s, int colour, int number) {
  HiddenPointer hidden;
  int radius = static_cast<int>(5.0f * s);
  filledDisc(x, y, radius, colour);
  if (number >= 0 && showNumbers) {
    writeText(x - cw(), y + 1, NumberText(number).text, colour == 7 ? 7 : 12);
  }
}

void drawInfiniteSourceIcon(int x, int y, float s, int colour, int labelColour) {
  HiddenPointer hidden;
  const IconExtents e = extents(s);
  int rr = static_cast<int>(s * static_cast<float>(e.right + e.left) * 0.5f);
  if (short350() && paletteIcon(s)) rr = scaled(s, e.top);  // the disc as high as the box icons
  filledDisc(x, y, rr, colour);
  int ten = scaled(s, 10), five = scaled(s, 5);
  grSetColor(colour);
  grLine(x + rr, y, x + rr + ten - five, y);
  filledDisc(x + rr + ten, y, five, colour);
  int eh = (scaled(s, e.top) + scaled(s, e.bottom)) / 6;
  grSetColor(labelColour);
  grEllipse(x - eh, y, 0, 360, eh, eh);
  grEllipse(x + eh, y, 0, 360, eh, eh);
}

void drawFiniteSourceIcon(int x, int y, float s, int colour) {
  HiddenPointer hidden;
  const IconExtents e = extents(s);
  int halfWidth = scaled(s, e.tankHalfWidth);
  int bottom = y + scaled(s, e.tankHeight - 3);
  int wallTop = y - scaled(s, e.tankHeight - 9);
  int dome = static_cast<int>(s * 14.0f * 0.5f);
  // tank body with its dome, filled in the line colour
  grSetColor(colour);
  grSetFillStyle(kFillSolid, colour);
  grFillEllipse(x, wallTop, halfWidth, dome);
  grBar(x - halfWidth, wallTop, x + halfWidth, bottom);
  // pipe up through the dome, across and down onto the state disc
  int pipeTop = wallTop - 2 * dome;
  int across = scaled(s, e.right + 10);
  int five = scaled(s, 5);
  grLine(x, wallTop, x, pipeTop);
  grLine(x, pipeTop, x + across, pipeTop);
  grLine(x + across, pipeTop, x + across, y - five);
  filledDisc(x + across, y, five, colour);
}

void drawProcessIcon(int type, int x, int y, float s, int colour, int labelColour, int number) {
  ProcessLook look = processLook(type);
  if (!look.label) return;
  HiddenPointer hidden;
  const IconExtents e = extents(s);
  if (look.shape == 0) {
    fillRect(x - scaled(s, e.left), y - scaled(s, e.top), x + scaled(s, e.right),
             y + scaled(s, e.bottom), colour);
  } else {
    int xs[kMaxOutline], ys[kMaxOutline];
    int n = shapedOutline(x, y, s, look, e, xs, ys);
    fillPolygon(xs, ys, n, colour);
    outlinePolygon(xs, ys, n, colour);
  }
  if (paletteIcon(s)) {
    // the letter's ink (cell rows 1..7) centred on the icon, inside the short side of C and T
    writeText(x - static_cast<int>(std::strlen(look.label)) * cw() / 2, y - ch() / 2 + 1, look.label, labelColour);
  } else {
    writeCentred(x, y, look.label, labelColour);
  }
  writeProcessNumber(x, y, s, colour, number, e);
}
