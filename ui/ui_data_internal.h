// Shared by the data dialogs and the specie editors: the dialog geometry,
// the press reader with Enter/Esc, and small drawing helpers.
#pragma once

#include <cstdint>

namespace datadialog {

constexpr int kButtonInner = 7;        // every dialog button
constexpr int kButtonText = 12;
constexpr int kFieldBackground = 15;   // values and names being edited
constexpr int kFieldText = 8;
constexpr int kTitleColour = 4;
constexpr int kPressLimit = 1000000;   // presses one dialog answers before it gives up

struct Rect {
  int l, t, r, b;
  bool contains(int x, int y) const { return x >= l && x <= r && y >= t && y <= b; }
};

// Geometry of the data dialog of one object kind (0 process, 1 state, 2 specie).
struct DialogLayout {
  Rect frame;
  Rect box;         // the value box
  Rect ok, cancel;
  Rect reduce;      // states and processes
  Rect species;     // states: "SPECIES"; species: "NEXT"
  Rect refProps;    // states: "Ref. Prop.s"
  Rect equilibrium; // Reactors: "EQUILIBRIUM"
  Rect add, remove; // species: "ADD", "DELETE"
  int pitch;        // ch + 3
  int titleX, titleY;
};
DialogLayout layoutFor(int kind);
int lineTop(const DialogLayout& g, int line);                  // top of visible line `line`
int lineAt(const DialogLayout& g, int y, int lineCount);       // the visible line under y (below the last: the last)
bool inStatusStrip(const DialogLayout& g, int x, int y);       // the 20 pixels right of the value box

// The next press of a dialog: a left press, Enter as OK, Esc as CANCEL (the
// pointer is placed just inside that button). false when the input has ended.
bool nextPress(const Rect& ok, const Rect& cancel, int16_t& x, int16_t& y);

void removeEntry(int state, int entry);                  // composition entry out, later ones move up
void fill(int l, int t, int r, int b, int colour);
void drawText(int x, int y, int colour, const char* text);
void drawWhiteBox(const Rect& r);                              // white box with its colour-8 outline
void drawValueBox(const DialogLayout& g);                      // the value box drawn so
void drawDialogButton(const Rect& r, const char* text);       // a labelled button in the dialog colours
// One dialog line: label and units (21 characters) left of the value box, the
// value "%+11.3e" inside it and the status letter right of it (0: none).
void drawDialogLine(const DialogLayout& g, int line, const char* head, float value, int status);

}  // namespace datadialog
