// The in-memory 16-colour screen: video modes, the status of the last
// operation, lines, rectangles, ellipses and arcs, flood fill, fill masks,
// the clip rectangle and saved images.
//
// Index
//   1. State, modes and status
//   2. Pixels and lines
//   3. Rectangles and fill patterns
//   4. Ellipses and arcs
//   5. Flood fill
//   6. Saved images
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace kxplat {
// Keeps a picture with one byte per pixel in gScreen and draws into it under one shared
// GraphicsState, g, which holds the pen, fill, clip and status. A drawing call such as grLine runs
// beginOp, then writes that are tested against the clip, then endOp, which turns the clippedNow
// flag into the status and announces the new picture. grSetMode has to set the screen size before
// it resets the state, because the clip is derived from that size. Saved images leave the one-byte
// form: they are packed into four bit planes and unpacked again when put back.
Screen gScreen;
uint64_t gPictureVersion = 1;
}  // namespace kxplat

using kxplat::gScreen;

// ===========================================================================
// 1. State, modes and status
// ===========================================================================
namespace {

// An 8x8 tile with one byte per row, the top bit being the leftmost pixel. patternBit indexes it
// by screen position, not by the shape's corner, so hatches of neighbouring shapes line up.
struct FillPattern {
  uint8_t rows[8];
};

// Pattern 0 paints nothing, 1 everything; the rest are hatches and dots.
constexpr FillPattern kFillPatterns[kFillPatternCount] = {
    {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},  // empty
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // solid
    {{0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}},  // horizontal lines
    {{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},  // light slashes
    {{0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70}},  // slashes
    {{0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1}},  // backslashes
    {{0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B}},  // light backslashes
    {{0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}},  // square hatch
    {{0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},  // diagonal cross-hatch
    {{0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33}},  // interleave
    {{0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00}},  // wide dots
    {{0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},  // close dots
};

constexpr uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// All four edges are inclusive. A left greater than right, or a top greater than bottom, means an
// empty clip.
struct Clip {
  int left, top, right, bottom;
};

struct GraphicsState {
  VideoMode mode = VideoMode::Vga480;
  int status = kGrOk;
  int color = 15;
  // The current position may lie off the screen; it is kept unclipped so that a chain of grLineTo
  // calls keeps its true geometry.
  int curX = 0, curY = 0;
  FillPattern fill = kFillPatterns[kFillSolid];
  int fillColor = 15;
  // Must stay within the screen: the span and pixel writers test against this rectangle and
  // nothing else before they index gScreen.pixels.
  Clip clip = {0, 0, kxplat::kMaxWidth - 1, kxplat::kMaxHeight - 1};
  bool clippedNow = false;  // set by plot() during the current operation
};
GraphicsState g;

// Lines longer than this are cut to the clip rectangle before they are
// stepped, so that absurd coordinates cost nothing.
constexpr long long kLongLine = 4096;

// Reads gScreen's width and height for the clip, so it must run after they have been set for the
// new mode.
void resetDrawingState() {
  g.color = 15;
  g.curX = g.curY = 0;
  g.fill = kFillPatterns[kFillSolid];
  g.fillColor = 15;
  g.clip = {0, 0, gScreen.width - 1, gScreen.height - 1};
}

// Each beginOp needs a matching endOp, on early returns too; otherwise the status stays that of an
// earlier operation and the change is not announced.
void beginOp() { g.clippedNow = false; }
void endOp() {
  g.status = g.clippedNow ? kGrClipped : kGrOk;
  kxplat::pictureChanged();
}

inline bool inClip(int x, int y) {
  return x >= g.clip.left && x <= g.clip.right && y >= g.clip.top && y <= g.clip.bottom;
}

// Stores the colour unmasked, so callers must pass 0..15; opPlot is the variant that masks for
// itself.
inline void plot(int x, int y, int color) {
  if (inClip(x, y))
    gScreen.pixels[y * gScreen.width + x] = static_cast<uint8_t>(color);
  else
    g.clippedNow = true;
}

// For example, row byte 0x01 has its bit at x & 7 == 7, so it paints x = 7, 15, 23 and so on. The
// coordinates are expected to be clipped already.
inline bool patternBit(int x, int y) { return (g.fill.rows[y & 7] >> (7 - (x & 7))) & 1; }

// One row of a filled shape, already inside the clip rectangle: a solid
// pattern row is one fill of bytes, an empty one leaves the row as it is.
void fillSpanClipped(int y, int x0, int x1) {
  // With an empty clip, fillSpan can arrive here with its ends crossed; without this test the
  // length would turn into a huge size_t in the memset.
  if (x1 < x0) return;
  uint8_t* row = gScreen.pixels + y * gScreen.width;
  const uint8_t bits = g.fill.rows[y & 7];
  if (bits == 0xFF) {
    std::memset(row + x0, g.fillColor, static_cast<size_t>(x1 - x0 + 1));
    return;
  }
  if (bits == 0) return;
  for (int x = x0; x <= x1; ++x)
    if (patternBit(x, y)) row[x] = static_cast<uint8_t>(g.fillColor);
}

void fillSpan(int y, int x0, int x1) {
  if (y < g.clip.top || y > g.clip.bottom || x1 < g.clip.left || x0 > g.clip.right) {
    g.clippedNow = true;
    return;
  }
  // A span that is cut at one end still draws its remainder, but the operation reports kGrClipped.
  if (x0 < g.clip.left || x1 > g.clip.right) g.clippedNow = true;
  fillSpanClipped(y, std::max(x0, g.clip.left), std::min(x1, g.clip.right));
}

}  // namespace

bool grSetMode(VideoMode mode) {
  if (mode == VideoMode::Text) {
    grTextMode();
    return true;
  }
  if (mode == VideoMode::Vga480) {
    const char* adapter = std::getenv("KX_ADAPTER");
    // With KX_ADAPTER set to "ega" or "EGA" the 480-line mode is refused. Only the status changes;
    // the previous mode, picture and drawing state stay in force.
    if (adapter && (std::strcmp(adapter, "ega") == 0 || std::strcmp(adapter, "EGA") == 0)) {
      g.status = kGrNoMode;
      return false;
    }
  }
  g.mode = mode;
  gScreen.width = kxplat::kMaxWidth;
  gScreen.height = mode == VideoMode::Ega350 ? 350 : kxplat::kMaxHeight;
  // Clears the whole array and not just the visible rows, so a later switch from 350 lines to the
  // full height can't uncover old pixels.
  std::memset(gScreen.pixels, 0, sizeof gScreen.pixels);
  resetDrawingState();
  g.status = kGrOk;
  kxplat::pictureChanged();
  return true;
}

// Leaves the pixels, the screen size and the drawing state as they are; the next successful switch
// to a graphics mode clears them.
void grTextMode() {
  g.mode = VideoMode::Text;
  g.status = kGrOk;
  kxplat::presenterTextMode();
}

bool kxplat::inTextMode() { return g.mode == VideoMode::Text; }

int grWidth() { return gScreen.width; }
int grHeight() { return gScreen.height; }
int grStatus() { return g.status; }
uint32_t grPaletteRgb(int color) { return kPalette[color & 15]; }
const uint8_t* frameBuffer() { return gScreen.pixels; }

// g is private to this translation unit, so these op functions let drawing code elsewhere take
// part in the same begin, clip and end sequence.
void kxplat::opBegin() { beginOp(); }
void kxplat::opEnd() { endOp(); }
// A box that straddles a clip edge gets false from both this test and opOutsideClip, and then
// needs pixel-by-pixel clipping. Both expect l <= r and t <= b, and neither sets the clipped flag.
bool kxplat::opInsideClip(long long l, long long t, long long r, long long b) {
  return l >= g.clip.left && r <= g.clip.right && t >= g.clip.top && b <= g.clip.bottom;
}
bool kxplat::opOutsideClip(long long l, long long t, long long r, long long b) {
  return r < g.clip.left || l > g.clip.right || b < g.clip.top || t > g.clip.bottom;
}
void kxplat::opClipped() { g.clippedNow = true; }
void kxplat::opPlot(long long x, long long y, int color) {
  if (x < g.clip.left || x > g.clip.right || y < g.clip.top || y > g.clip.bottom)
    g.clippedNow = true;
  else
    gScreen.pixels[y * gScreen.width + x] = static_cast<uint8_t>(color & 15);
}

// ===========================================================================
// 2. Pixels and lines
// ===========================================================================
namespace {

// Liang-Barsky: cuts the segment to the clip rectangle grown by one pixel.
bool cutSegment(int& x1, int& y1, int& x2, int& y2) {
  // The one-pixel margin lets a cut end fall just outside the clip, where plot drops it. With a
  // clip of 0..639, a line from (0,0) to (10000,0) gets t1 = 640 / 10000 = 0.064 and so ends at x
  // = 640.
  const double xmin = g.clip.left - 1.0, xmax = g.clip.right + 1.0;
  const double ymin = g.clip.top - 1.0, ymax = g.clip.bottom + 1.0;
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - xmin, xmax - x1, y1 - ymin, ymax - y1};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this edge: it is either wholly beyond it or not limited by it,
    // and dividing by zero is avoided.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // Both new ends are computed from the old start, which the next two lines overwrite.
  const double ox = x1, oy = y1;
  x1 = static_cast<int>(std::lround(ox + t0 * dx));
  y1 = static_cast<int>(std::lround(oy + t0 * dy));
  x2 = static_cast<int>(std::lround(ox + t1 * dx));
  y2 = static_cast<int>(std::lround(oy + t1 * dy));
  return true;
}

// A horizontal or vertical line: the pixels of its clipped part in one run.
void axisLine(int x1, int y1, int x2, int y2, int color) {
  const int l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  const int cl = std::max(l, g.clip.left), cr = std::min(r, g.clip.right);
  const int ct = std::max(t, g.clip.top), cb = std::min(b, g.clip.bottom);
  // Compare before the early return, so that a line entirely outside the clip is reported as
  // clipped too.
  if (cl != l || cr != r || ct != t || cb != b) g.clippedNow = true;
  if (cl > cr || ct > cb) return;
  const uint8_t pixel = static_cast<uint8_t>(color);
  uint8_t* p = gScreen.pixels + ct * gScreen.width + cl;
  if (ct == cb) {
    std::memset(p, pixel, static_cast<size_t>(cr - cl + 1));
    return;
  }
  for (int y = ct; y <= cb; ++y, p += gScreen.width) *p = pixel;
}

void stepLine(int x1, int y1, int x2, int y2, int color) {
  long long dx = std::llabs(static_cast<long long>(x2) - x1);
  long long dy = std::llabs(static_cast<long long>(y2) - y1);
  if (std::max(dx, dy) > kLongLine) {
    g.clippedNow = true;  // a line this long always leaves the screen
    if (!cutSegment(x1, y1, x2, y2)) return;
    dx = std::llabs(static_cast<long long>(x2) - x1);
    dy = std::llabs(static_cast<long long>(y2) - y1);
  }
  if (dy == 0 || dx == 0) {
    axisLine(x1, y1, x2, y2, color);
    return;
  }
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  long long err = dx - dy;
  int x = x1, y = y1;
  const long long steps = std::max(dx, dy);
  if (inClip(x1, y1) && inClip(x2, y2)) {
    // Every pixel lies in the box of the two ends, so inside the clip
    // rectangle too: the same steps, written without a test per pixel.
    const uint8_t pixel = static_cast<uint8_t>(color);
    const long stride = sy * static_cast<long>(gScreen.width);
    uint8_t* p = gScreen.pixels + static_cast<long>(y1) * gScreen.width + x1;
    for (long long i = 0; i <= steps; ++i) {
      *p = pixel;
      const long long e2 = 2 * err;
      if (e2 > -dy) {
        err -= dy;
        p += sx;
      }
      if (e2 < dx) {
        err += dx;
        p += stride;
      }
    }
    return;
  }
  for (long long i = 0; i <= steps; ++i) {
    plot(x, y, color);
    const long long e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
}

}  // namespace

void grSetColor(int color) { g.color = color & 15; }
int grColor() { return g.color; }

void grMoveTo(int x, int y) {
  g.curX = x;
  g.curY = y;
}

// The position moves to the requested end even if the line was clipped, so the next line starts
// from there.
void grLineTo(int x, int y) {
  grLine(g.curX, g.curY, x, y);
  g.curX = x;
  g.curY = y;
}

void grLine(int x1, int y1, int x2, int y2) {
  beginOp();
  stepLine(x1, y1, x2, y2, g.color);
  endOp();
}

void grPutPixel(int x, int y, int color) {
  beginOp();
  plot(x, y, color & 15);
  endOp();
}

// Bounded by the screen and not by the clip. Outside it the result is 0, the same as a pixel of
// colour 0, and the status is left alone.
int grGetPixel(int x, int y) {
  if (x < 0 || y < 0 || x >= gScreen.width || y >= gScreen.height) return 0;
  return gScreen.pixels[y * gScreen.width + x];
}

// Ignores the clip rectangle and wipes the whole visible screen.
void grClear(int color) {
  std::memset(gScreen.pixels, color & 15, static_cast<size_t>(gScreen.width) * gScreen.height);
  g.status = kGrOk;
  kxplat::pictureChanged();
}

void grSetClip(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // Each edge is limited on one side only, which is what makes an off-screen rectangle empty: on a
  // screen 640 wide, l = 700 and r = 800 give left 700 and right 639.
  g.clip.left = std::max(l, 0);
  g.clip.top = std::max(t, 0);
  g.clip.right = std::min(r, gScreen.width - 1);
  g.clip.bottom = std::min(b, gScreen.height - 1);
  // A rectangle entirely off the screen leaves an empty clip: nothing draws.
  g.status = kGrOk;
}

void grGetClip(int& l, int& t, int& r, int& b) {
  l = g.clip.left;
  t = g.clip.top;
  r = g.clip.right;
  b = g.clip.bottom;
}

void grResetClip() {
  g.clip = {0, 0, gScreen.width - 1, gScreen.height - 1};
  g.status = kGrOk;
}

// ===========================================================================
// 3. Rectangles and fill patterns
// ===========================================================================
void grRectangle(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  beginOp();
  stepLine(l, t, r, t, g.color);
  stepLine(l, b, r, b, g.color);
  stepLine(l, t, l, b, g.color);
  stepLine(r, t, r, b, g.color);
  endOp();
}

void grBar(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  beginOp();
  const int x0 = std::max(l, g.clip.left), x1 = std::min(r, g.clip.right);
  const int y0 = std::max(t, g.clip.top), y1 = std::min(b, g.clip.bottom);
  if (x0 != l || x1 != r || y0 != t || y1 != b) g.clippedNow = true;
  for (int y = y0; y <= y1 && x0 <= x1; ++y) fillSpanClipped(y, x0, x1);
  endOp();
}

void grSetFillStyle(int pattern, int color) {
  // A bad pattern number leaves the previous fill pattern and colour in use.
  if (pattern < 0 || pattern >= kFillPatternCount) {
    g.status = kGrError;
    return;
  }
  g.fill = kFillPatterns[pattern];
  g.fillColor = color & 15;
  g.status = kGrOk;
}

void grSetFillMask(const uint8_t mask[8], int color) {
  // The eight bytes are copied, so the caller's array need not outlive the call. The mask stays in
  // force until the next fill setting or graphics mode change.
  std::memcpy(g.fill.rows, mask, 8);
  g.fillColor = color & 15;
  g.status = kGrOk;
}

// ===========================================================================
// 4. Ellipses and arcs
// ===========================================================================
namespace {

// Degrees counter-clockwise from 3 o'clock, normalised to a start in
// [0, 360) and a sweep in [0, 360]; 360 is the whole ellipse.
struct ArcRange {
  double start;
  double sweep;
};

// From 350 to 10 the span is -340, which wraps to a sweep of 20. Equal angles give a sweep of 0,
// while 0 to 360 gives the full ellipse.
ArcRange arcRange(int startDeg, int endDeg) {
  const long long span = static_cast<long long>(endDeg) - startDeg;
  ArcRange range;
  range.start = static_cast<double>(((startDeg % 360) + 360) % 360);
  if (span >= 360)
    range.sweep = 360.0;
  else
    range.sweep = static_cast<double>(((span % 360) + 360) % 360);
  return range;
}

// The parametric angle of the offset (dx, dy) on an rx x ry ellipse (y down).
bool onArc(const ArcRange& range, int dx, int dy, int rx, int ry) {
  if (range.sweep >= 360.0) return true;
  // Dividing by the radii turns the ellipse into a circle first. With rx = 100 and ry = 50 the
  // offset (71, -35) counts as about 45 degrees, though its true direction is about 26. The max
  // keeps a zero radius from dividing by zero.
  const double a = std::atan2(-static_cast<double>(dy) / std::max(ry, 1),
                              static_cast<double>(dx) / std::max(rx, 1)) * (180.0 / 3.14159265358979323846);
  // Measuring from the start lets an arc cross 0 degrees: with start 350 and sweep 20, an angle of
  // 5 becomes 15 and is inside.
  double rel = a - range.start;
  while (rel < 0.0) rel += 360.0;
  while (rel >= 360.0) rel -= 360.0;
  return rel <= range.sweep + 1e-9;
}

// Offsets (x, y) of the first quadrant of the ellipse outline, x rising and y
// falling, by the midpoint method. visit(x, y) sees every outline point once.
template <typename Visit>
void quadrantPoints(int rx, int ry, Visit visit) {
  // A zero radius makes the ellipse a straight line, which the decision values below can't step
  // along. With both radii zero, the single point (0, 0) is visited.
  if (rx == 0) {
    for (int y = ry; y >= 0; --y) visit(0, y);
    return;
  }
  if (ry == 0) {
    for (int x = 0; x <= rx; ++x) visit(x, 0);
    return;
  }
  const long long a2 = static_cast<long long>(rx) * rx, b2 = static_cast<long long>(ry) * ry;
  long long x = 0, y = ry;
  long long px = 0, py = 2 * a2 * y;
  // 4 * decision value, so that every quantity stays integral
  long long d = 4 * b2 - 4 * a2 * ry + a2;
  // The flat part, where x advances on every step; px and py track 2 * b2 * x and 2 * a2 * y, and
  // their meeting marks a slope of one. For rx = ry = 2, this loop visits (0,2) and (1,2), and the
  // next one (2,1) and (2,0).
  while (px < py) {
    visit(static_cast<int>(x), static_cast<int>(y));
    ++x;
    px += 2 * b2;
    if (d < 0) {
      d += 4 * (px + b2);
    } else {
      --y;
      py -= 2 * a2;
      d += 4 * (px - py + b2);
    }
  }
  // The steep part lowers y on every step, so the decision value is worked out afresh at the
  // midpoint (x + 1/2, y - 1), again multiplied by 4.
  d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
  while (y >= 0) {
    visit(static_cast<int>(x), static_cast<int>(y));
    --y;
    py -= 2 * a2;
    if (d > 0) {
      d += 4 * (a2 - py);
    } else {
      ++x;
      px += 2 * b2;
      d += 4 * (px - py + a2);
    }
  }
}

// Replaces negative radii with their absolute values in the caller's variables. The upper limit
// also keeps row offsets within gSpanHalfWidth.
bool radiiDrawable(int& rx, int& ry) {
  rx = std::abs(rx);
  ry = std::abs(ry);
  if (rx > kMaxRadius || ry > kMaxRadius) {
    g.clippedNow = true;
    return false;
  }
  return true;
}

void outline(int cx, int cy, int rx, int ry, const ArcRange& range) {
  quadrantPoints(rx, ry, [&](int x, int y) {
    const int xs[2] = {x, -x}, ys[2] = {y, -y};
    // A point on an axis is its own mirror image, so it is not plotted twice.
    for (int i = 0; i < (x == 0 ? 1 : 2); ++i)
      for (int j = 0; j < (y == 0 ? 1 : 2); ++j)
        if (onArc(range, xs[i], ys[j], rx, ry)) plot(cx + xs[i], cy + ys[j], g.color);
  });
}

// Scratch table for grFillEllipse: the half-width of the row at each distance from the centre. It
// is shared, so two fills must not run at once.
int gSpanHalfWidth[kMaxRadius + 1];

}  // namespace

void grEllipse(int cx, int cy, int startDeg, int endDeg, int rx, int ry) {
  beginOp();
  if (radiiDrawable(rx, ry)) outline(cx, cy, rx, ry, arcRange(startDeg, endDeg));
  endOp();
}

void grArc(int cx, int cy, int startDeg, int endDeg, int r) { grEllipse(cx, cy, startDeg, endDeg, r, r); }

void grFillEllipse(int cx, int cy, int rx, int ry) {
  beginOp();
  if (radiiDrawable(rx, ry)) {
    for (int y = 0; y <= ry; ++y) gSpanHalfWidth[y] = 0;
    quadrantPoints(rx, ry, [](int x, int y) { gSpanHalfWidth[y] = std::max(gSpanHalfWidth[y], x); });
    for (int y = 0; y <= ry; ++y) {
      fillSpan(cy - y, cx - gSpanHalfWidth[y], cx + gSpanHalfWidth[y]);
      if (y != 0) fillSpan(cy + y, cx - gSpanHalfWidth[y], cx + gSpanHalfWidth[y]);
    }
    // Each row's span reaches the outline's points of that row: a solid fill
    // in the outline's colour has drawn them already.
    const bool solid = std::memcmp(g.fill.rows, kFillPatterns[kFillSolid].rows, sizeof g.fill.rows) == 0;
    const bool solidInOutlineColour = solid && g.fillColor == g.color;
    if (!solidInOutlineColour) outline(cx, cy, rx, ry, arcRange(0, 360));
  }
  endOp();
}

// ===========================================================================
// 5. Flood fill
// ===========================================================================
// Scan-line fill with an explicit stack: each seed starts a run of the row,
// every pixel is filled once (a visited map, since a hatch leaves pixels
// unchanged), so the work and the stack are bounded by the screen size.
void grFloodFill(int x, int y, int borderColor) {
  // Static so that their memory is reused by later calls; their contents are reset below on each
  // fill.
  static std::vector<uint8_t> visited;
  static std::vector<int> seeds;
  beginOp();
  const int w = gScreen.width;
  const int border = borderColor & 15;
  // Only a start point outside the clip is reported as clipped. A region that merely reaches the
  // clip edge stops there and still ends with kGrOk.
  if (!inClip(x, y)) {
    g.clippedNow = true;
    endOp();
    return;
  }
  visited.assign(static_cast<size_t>(w) * gScreen.height, 0);
  seeds.clear();
  // Does no bounds check: callers must keep px and py inside the clip.
  auto fillable = [&](int px, int py) {
    const size_t i = static_cast<size_t>(py) * w + px;
    return !visited[i] && gScreen.pixels[i] != border;
  };
  const size_t maxSeeds = static_cast<size_t>(w) * gScreen.height * 2;
  seeds.push_back(y * w + x);
  size_t guard = 0;
  while (!seeds.empty() && guard++ < maxSeeds) {
    const int sx = seeds.back() % w, sy = seeds.back() / w;
    seeds.pop_back();
    // Another run may have covered this seed since it was pushed. A start point on the border
    // colour also ends here, with nothing painted.
    if (!fillable(sx, sy)) continue;
    int l = sx, r = sx;
    while (l - 1 >= g.clip.left && fillable(l - 1, sy)) --l;
    while (r + 1 <= g.clip.right && fillable(r + 1, sy)) ++r;
    for (int i = l; i <= r; ++i) visited[static_cast<size_t>(sy) * w + i] = 1;
    fillSpanClipped(sy, l, r);
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < g.clip.top || ny > g.clip.bottom) continue;
      // Pushes one seed for each unbroken stretch of the neighbouring row. In a run 0..9 with a
      // border pixel above at 4, the seeds are 0 and 5; the inner loop stops at 4, and the outer
      // step passes over it.
      for (int i = l; i <= r; ++i) {
        if (!fillable(i, ny)) continue;
        if (seeds.size() < maxSeeds) seeds.push_back(ny * w + i);
        while (i <= r && fillable(i, ny)) ++i;
      }
    }
  }
  endOp();
}

// ===========================================================================
// 6. Saved images
// ===========================================================================
namespace {

constexpr int kImageHeader = 4;
constexpr int kPlanes = 4;

// Each plane row is rounded up to whole bytes: a 10 x 3 image takes 2 bytes per plane row, so 4 +
// 3 * 4 * 2 = 28 bytes.
long imageBytes(long w, long h) { return kImageHeader + h * kPlanes * ((w + 7) / 8); }

// A little-endian signed 16-bit value holding the size minus one, so 32768 is the largest size. A
// stored 0xFFFF reads as -1 and yields a size of 0.
long headerField(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

}  // namespace

namespace {

// The plane byte of bit `plane` of eight pixel bytes (the inverse of kSpreadBits).
uint8_t planeByte(uint64_t pixels, int plane) {
  const uint64_t bits = (pixels >> plane) & 0x0101010101010101ull;
  // The multiplication moves the eight single bits into the top byte without carries, the lowest
  // pixel byte landing in bit 7. If only that pixel is odd, plane 0 gives 0x80.
  return static_cast<uint8_t>((bits * 0x8040201008040201ull) >> 56);
}

}  // namespace

long grImageSize(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return imageBytes(static_cast<long>(r) - l + 1, static_cast<long>(b) - t + 1);
}

// The buffer must hold grImageSize bytes for the same corners, because off-screen parts are stored
// too, as colour 0.
void grGetImage(int l, int t, int r, int b, uint8_t* buffer) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  const long w = static_cast<long>(r) - l + 1, h = static_cast<long>(b) - t + 1;
  if (w > 32768 || h > 32768) {
    g.status = kGrNoMemory;  // the header could not describe it
    return;
  }
  buffer[0] = static_cast<uint8_t>((w - 1) & 0xFF);
  buffer[1] = static_cast<uint8_t>(((w - 1) >> 8) & 0xFF);
  buffer[2] = static_cast<uint8_t>((h - 1) & 0xFF);
  buffer[3] = static_cast<uint8_t>(((h - 1) >> 8) & 0xFF);
  const long rowBytes = (w + 7) / 8;
  uint8_t* out = buffer + kImageHeader;
  bool offScreen = false;
  for (long row = 0; row < h; ++row) {
    // The loop below only ORs bits in, so the row must start out as zeros; this also gives skipped
    // off-screen pixels their 0.
    std::memset(out, 0, static_cast<size_t>(rowBytes * kPlanes));
    const long y = t + row;
    long i = 0;
    if (y >= 0 && y < gScreen.height && l >= 0) {
      // eight pixels on the screen at a time: each plane's bits gathered into one byte
      const uint8_t* src = gScreen.pixels + y * gScreen.width + l;
      for (; i + 8 <= w && l + i + 8 <= gScreen.width; i += 8) {
        uint64_t v;
        std::memcpy(&v, src + i, sizeof v);
        for (int p = 0; p < kPlanes; ++p) out[p * rowBytes + i / 8] = planeByte(v, p);
      }
    }
    // Carries on where the fast loop stopped: a fully visible row 20 pixels wide leaves pixels
    // 16..19 for this one.
    for (; i < w; ++i) {
      const long x = l + i;
      if (x < 0 || y < 0 || x >= gScreen.width || y >= gScreen.height) {
        offScreen = true;
        continue;
      }
      const int c = gScreen.pixels[y * gScreen.width + x];
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (i & 7));
      for (int p = 0; p < kPlanes; ++p)
        if ((c >> p) & 1) out[p * rowBytes + i / 8] |= bit;
    }
    out += rowBytes * kPlanes;
  }
  g.status = offScreen ? kGrClipped : kGrOk;
}

// Takes the size from the header alone, so the buffer must hold all the bytes that header implies;
// grPutImageChecked compares the two first. Colour 0 is written like any other colour, so nothing
// shows through.
void grPutImage(int l, int t, const uint8_t* buffer) {
  const long w = headerField(buffer) + 1, h = headerField(buffer + 2) + 1;
  beginOp();
  const long rowBytes = (w + 7) / 8;
  const uint8_t* in = buffer + kImageHeader;
  for (long row = 0; row < h; ++row) {
    const long y = t + row;
    long i = 0;
    if (y >= g.clip.top && y <= g.clip.bottom && l >= g.clip.left) {
      // eight pixels inside the clip rectangle at a time, from the four plane bytes
      uint8_t* dst = gScreen.pixels + y * gScreen.width + l;
      for (; i + 8 <= w && l + i + 7 <= g.clip.right; i += 8) {
        uint64_t v = 0;
        // Shifting by at most 3 keeps each pixel's bit within its own byte, so the four planes
        // combine into eight colours of 0..15.
        for (int p = 0; p < kPlanes; ++p) v |= kxplat::kSpreadBits.of[in[p * rowBytes + i / 8]] << p;
        std::memcpy(dst + i, &v, sizeof v);
      }
    }
    for (; i < w; ++i) {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (i & 7));
      int c = 0;
      for (int p = 0; p < kPlanes; ++p)
        if (in[p * rowBytes + i / 8] & bit) c |= 1 << p;
      const long x = l + i, y = t + row;
      // Tested before the narrowing to int, which could otherwise wrap a far-off coordinate back
      // onto the screen.
      if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
        g.clippedNow = true;
      else
        plot(static_cast<int>(x), static_cast<int>(y), c);
    }
    in += rowBytes * kPlanes;
  }
  endOp();
}

// Copies the rectangle so that its top left corner lands on (x, y); source pixels that the copy
// doesn't cover stay as they are.
void grMoveImage(int l, int t, int r, int b, int x, int y) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  const long w = static_cast<long>(r) - l + 1, h = static_cast<long>(b) - t + 1;
  beginOp();
  // the columns that land inside the clip rectangle
  const long first = std::max(0L, static_cast<long>(g.clip.left) - x);
  // first and last are column offsets within the rectangle, not screen columns. With x = -5, a
  // clip starting at 0 and w = 20, they are 5 and 19, so 15 columns are copied.
  const long last = std::min(w - 1, static_cast<long>(g.clip.right) - x);
  if (first > 0 || last < w - 1) g.clippedNow = true;
  uint8_t row[kxplat::kMaxWidth];
  // When moving down, the bottom row goes first. Overlap within one row is handled by the copy
  // through the row buffer.
  const bool upwards = y > t;  // rows that overlap are read before they are written
  for (long k = 0; k < h && first <= last; ++k) {
    const long j = upwards ? h - 1 - k : k;
    const long sy = t + j, dy = static_cast<long>(y) + j;
    if (dy < g.clip.top || dy > g.clip.bottom) {
      g.clippedNow = true;
      continue;
    }
    const long count = last - first + 1;
    std::memset(row, 0, static_cast<size_t>(count));  // off-screen pixels read as 0
    if (sy >= 0 && sy < gScreen.height) {
      // Narrows the range to source columns that exist: with l = -3, reading starts at offset 3 or
      // later, and the zeros set above stand for the rest.
      const long from = std::max(first, -static_cast<long>(l)), to = std::min(last, gScreen.width - 1L - l);
      // every drawing operation stores colours 0..15, so the bytes are the colours
      if (from <= to)
        std::memcpy(row + (from - first), gScreen.pixels + sy * gScreen.width + l + from, static_cast<size_t>(to - from + 1));
    }
    std::memcpy(gScreen.pixels + dy * gScreen.width + x + first, row, static_cast<size_t>(count));
  }
  endOp();
}

bool grPutImageChecked(int l, int t, const uint8_t* buffer, long size) {
  if (buffer == nullptr || size < kImageHeader) {
    g.status = kGrError;
    return false;
  }
  const long w = headerField(buffer) + 1, h = headerField(buffer + 2) + 1;
  // Demands the exact size, not just enough bytes, and rejects empty or negative dimensions before
  // the size formula sees them.
  if (w <= 0 || h <= 0 || imageBytes(w, h) != size) {
    g.status = kGrError;
    return false;
  }
  // True means that the buffer was accepted; whether part of the image was clipped is told by
  // grStatus.
  grPutImage(l, t, buffer);
  return true;
}
