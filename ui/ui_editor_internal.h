// Private helpers shared by the layout, palette, window, icon and diagram
// editor files of the user interface.
#pragma once

struct FieldCheck;
// The live user's field (ui_editfield_desktop.cpp): what editField does when desktopFieldsNow().
int editDesktopField(int x, int y, char* buffer, int n, int background, int textColour, int caretStart,
                     const FieldCheck* check);

#include "ui/ui.h"

// Hides the pointer for the lifetime of the object (also when a calculation
// is abandoned or the program ends in between), so show/hide stay balanced.
struct HiddenPointer {
  HiddenPointer() { hidePointer(); }
  ~HiddenPointer() { showPointer(); }
  HiddenPointer(const HiddenPointer&) = delete;
  HiddenPointer& operator=(const HiddenPointer&) = delete;
};

// Restricts drawing to a rectangle until the object goes away.
struct ClipTo {
  ClipTo(int left, int top, int right, int bottom);
  ~ClipTo();
  ClipTo(const ClipTo&) = delete;
  ClipTo& operator=(const ClipTo&) = delete;
};

extern const uint8_t kHatchMask[8];         // the hatch of thumbs and unset indicators

void fillRect(int left, int top, int right, int bottom, int colour);  // solid, inclusive corners
void fillHatched(int left, int top, int right, int bottom, int colour);  // hatch, then solid fill again
void fillPolygon(const int* xs, const int* ys, int n, int colour);  // interior of a closed polygon
void outlinePolygon(const int* xs, const int* ys, int n, int colour);
void drawArrowTriangle(int x1, int y1, int x2, int y2, int x3, int y3);  // outlined 4, filled 1
void drawListScrollColumn(int left, int top, int right, int bottom, int pitch);  // a list's scroll bar: frame, filled arrows one pitch high
void drawListThumb(int left, int top, int right, int bottom, int pitch, int first, int count);  // its hatched thumb for the first shown of count
void drawDiagram();                         // processes, states and labels meeting the clip rectangle (no background, no windows)

// Boxes on the screen, inclusive corners; l > r or t > b is no box.
struct ScreenBox {
  int l, t, r, b;
};
constexpr ScreenBox kNoBox = {0, 0, -1, -1};
inline bool isEmpty(const ScreenBox& a) { return a.l > a.r || a.t > a.b; }
bool boxesMeet(const ScreenBox& a, const ScreenBox& b);
ScreenBox unionOf(const ScreenBox& a, const ScreenBox& b);
ScreenBox stateBox(int x, int y);           // every pixel a state at (x, y) draws, with its source icon and number
ScreenBox processBox(int x1, int y1, int x2, int y2);  // every pixel a process from (x1, y1) to (x2, y2) draws
ScreenBox labelBox(int x, int y, const char* text);    // the label's cells in the current font
ScreenBox clipBox();                        // the clip rectangle now
ScreenBox takeUnsettled();                  // where objects were drawn or erased one at a time since the last redraw (then none)
void paintDiagramPart(const ScreenBox& box);  // background and diagram inside the box (the caller draws the windows)
void forgetThumbs();                        // the bars were repainted: no old thumb to clear
void installDocumentHooks();
void resetEditorState();                    // rubber band and thumb memory
void resetWindowStack();
int cw();                                   // character width of the layout
int ch();                                   // character height of the layout
