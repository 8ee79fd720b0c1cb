// The view of the drawing area: zoom, the two pans, the scroll-bar thumbs and
// the panning by presses on the scroll bars.
#include <cmath>

#include "document/document.h"
#include "platform/platform.h"
#include "ui/ui.h"
#include "ui/ui_editor_internal.h"

namespace {

// Moves the view over a fixed world square by zoom and pan, refusing any change after which the
// square would no longer cover the screen. A new view is tested first, then stored, and the
// objects' screen positions are recomputed from their world points. Zooming repaints at once; the
// pans leave that to the press loop, which also redraws the thumb.
constexpr int kWorldHalf = 1280;            // the world square spans -1280..1280
constexpr int kWorld = 2 * kWorldHalf;
constexpr double kCoordinateLimit = 32000.0;  // screen positions must stay inside int16
constexpr int kThumbSize = 20;
constexpr int kArrowZone = 20;
constexpr int kSmallStep = 20;
constexpr int kPageStep = 100;
constexpr int kMaxRepeats = 10000;          // a held press repeats at most this often
constexpr double kZoomSnap = 1e-4;          // relative distance from a power of the zoom step that counts as on it

int16_t oldVerticalThumb = -1, oldHorizontalThumb = -1;

// One axis of the validity test: half size, full size and pan of that axis.
bool axisValid(double z, int half, int size, int pan) {
  // The first two tests bound the zoom whatever the pan; the last two keep the world's edges at or
  // beyond the screen's. With size 640 and zoom 1 they ask 1280 - pan >= 640 and -1280 - pan <= 0,
  // so pan runs from -1280 to 640. At zoom 0.25 just -320 is left.
  return (kWorld - half) * z + half <= kCoordinateLimit && (-kWorld - half) * z + half >= -kCoordinateLimit &&
         (kWorldHalf - half - pan) * z + half >= size && (-kWorldHalf - half - pan) * z + half <= 0.0;
}

bool viewValid(double z, int panX, int panY) {
  return axisValid(z, screenWidth / 2, screenWidth, panX) && axisValid(z, screenHeight / 2, screenHeight, panY);
}

int verticalThumbTop() {
  const Layout& l = gLayout;
  return static_cast<int>((gDoc.panY + kWorldHalf) / static_cast<double>(kWorld - screenHeight) *
                              (l.drawBottom - l.drawTop - 90) +
                          l.drawTop + 30.0);
}

int horizontalThumbLeft() {
  const Layout& l = gLayout;
  // On a 640-pixel width pan -1280 puts the thumb 30 pixels after hBarLeft, and pan 640 puts it 60
  // pixels before drawRight.
  return static_cast<int>((gDoc.panX + kWorldHalf) / static_cast<double>(kWorld - screenWidth) *
                              (l.drawRight - l.hBarLeft - 90) +
                          l.hBarLeft + 30.0);
}

void paintThumb(int left, int top, int right, int bottom) {
  fillHatched(left, top, right, bottom, 12);
  grSetColor(12);
  grRectangle(left, top, right, bottom);
}

void drawVerticalThumb() {
  const Layout& l = gLayout;
  HiddenPointer hidden;
  int left = l.drawRight + 3, right = screenWidth - 3;
  if (oldVerticalThumb >= 0) fillRect(left, oldVerticalThumb, right, oldVerticalThumb + kThumbSize, 15);
  int top = verticalThumbTop();
  paintThumb(left, top, right, top + kThumbSize);
  oldVerticalThumb = static_cast<int16_t>(top);
}

void drawHorizontalThumb() {
  const Layout& l = gLayout;
  HiddenPointer hidden;
  int top = l.drawBottom + 3, bottom = screenHeight - 3;
  if (oldHorizontalThumb >= 0) fillRect(oldHorizontalThumb, top, oldHorizontalThumb + kThumbSize, bottom, 15);
  int left = horizontalThumbLeft();
  paintThumb(left, top, left + kThumbSize, bottom);
  oldHorizontalThumb = static_cast<int16_t>(left);
}

template <typename Apply>
void forEachObject(Apply apply) {
  for (int i = 0; i < gDoc.processCount; ++i) apply(gDoc.processWorld[i], gDoc.processes[i].x, gDoc.processes[i].y);
  for (int i = 0; i < gDoc.stateCount; ++i) apply(gDoc.stateWorld[i], gDoc.states[i].x, gDoc.states[i].y);
  for (int i = 0; i < gDoc.textCount; ++i) apply(gDoc.textWorld[i], gDoc.texts[i].x, gDoc.texts[i].y);
}

}  // namespace

// With both places at -1 the next drawing erases nothing, so whatever now lies at the old places
// is not painted over.
void forgetThumbs() {
  oldVerticalThumb = -1;
  oldHorizontalThumb = -1;
}

void drawThumbs() {
  drawVerticalThumb();
  drawHorizontalThumb();
}

bool isViewValid(float zoom) { return viewValid(zoom, gDoc.panX, gDoc.panY); }

void zoomBy(float factor) {
  float zoom = gDoc.zoom * factor;
  // On a power of the zoom step In and Out undo each other exactly, however
  // often they are used.
  const double steps = std::round(std::log(static_cast<double>(zoom)) / std::log(static_cast<double>(kZoomStep)));
  const double onStep = std::pow(static_cast<double>(kZoomStep), steps);
  // A product such as 1.00001 is stored as exactly 1, so rounding errors do not pile up; a zoom
  // outside the tolerance stays as computed.
  if (std::fabs(zoom / onStep - 1.0) < kZoomSnap) zoom = static_cast<float>(onStep);
  // The pan is not adjusted to fit: at pan 640 on a 640-pixel width, zooming out from 1 is
  // refused.
  if (!isViewValid(zoom)) return;
  gDoc.zoom = zoom;
  recomputeScreenPositions();
  redrawDrawingArea();
}

void panHorizontal(int step) {
  // A step is taken whole or not at all: with the limit at 640, a page step from 600 is refused
  // while small steps still reach it.
  int pan = gDoc.panX + step;
  if (!viewValid(gDoc.zoom, pan, gDoc.panY)) return;
  gDoc.panX = static_cast<int16_t>(pan);
  forEachObject([](const WorldPoint& w, int16_t& x, int16_t&) {
    int16_t y;
    screenFromWorld(w.x, w.y, x, y);
  });
}

void panVertical(int step) {
  int pan = gDoc.panY + step;
  if (!viewValid(gDoc.zoom, gDoc.panX, pan)) return;
  gDoc.panY = static_cast<int16_t>(pan);
  forEachObject([](const WorldPoint& w, int16_t&, int16_t& y) {
    int16_t x;
    screenFromWorld(w.x, w.y, x, y);
  });
}

// The thumb's place is read anew on each repeat, so a held page press can change direction once
// the thumb passes it. The step comes before the test that ends the loop, so even the shortest
// press gets one.
void scrollBarPress(int x, int y) {
  const Layout& l = gLayout;
  for (int repeat = 0; repeat < kMaxRepeats; ++repeat) {
    if (x > l.drawRight) {
      int step;
      if (y > l.drawBottom - kArrowZone)
        step = kSmallStep;
      else if (y < l.drawTop + kArrowZone)
        step = -kSmallStep;
      else
        step = y < verticalThumbTop() ? -kPageStep : kPageStep;
      panVertical(step);
      drawVerticalThumb();
    } else {
      int step;
      if (x < l.hBarLeft + kArrowZone)
        step = -kSmallStep;
      else if (x > l.drawRight - kArrowZone)
        step = kSmallStep;
      else
        step = x < horizontalThumbLeft() ? -kPageStep : kPageStep;
      panHorizontal(step);
      drawHorizontalThumb();
    }
    redrawDrawingArea();
    if (repeatStepUp()) break;
  }
}
