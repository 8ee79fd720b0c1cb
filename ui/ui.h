// User interface: boxes and buttons, the compact data windows and modal
// dialogs, the message box, the screen layout with menu bar and palette, the
// diagram editor, data windows and entry, specie editors, the text field
// editor, the mouse pointer and the diagram icons.
#pragma once

#include <cstdint>

// ===========================================================================
// Boxes, buttons, saved boxes
// ===========================================================================
struct SavedBox;                            // the screen image under a dialog
SavedBox* openSavedBox(int left, int right, int top, int bottom);  // saves (rect + 2 px) and draws a raised box; nullptr when too large
void closeSavedBox(SavedBox* box);          // puts the image back and frees it
void drawRaisedBox(int left, int right, int top, int bottom);
void drawInsetFrame(int left, int top, int right, int bottom, int colour1, int colour2);
void drawButton(int left, int top, int right, int bottom, int innerColour, const char* text, int textColour);

// ===========================================================================
// Message box
// ===========================================================================
int MessageBox(const char* text, int kind);  // kind 0 question, 1 message: 1 OK/acknowledged, 0 CANCEL, -1 not shown
int waitPressOrKey(int16_t& x, int16_t& y);  // character of a key, or 0 for a left press
extern void (*gMessageObserver)(const char* text, int kind);  // test harness hook: every text MessageBox shows

// Start-up values of every UI global (runProgram calls these before anything else)
void resetUi();                             // layout, palette, tool, window stack, editor state
void resetDataUi();                         // data dialogs, specie editors, plots, summaries

// ===========================================================================
// Mouse pointer
// ===========================================================================
int initMouse();                            // -1 when a driver is present
void showPointer();
void hidePointer();
void setPointerShape(int request, bool remember);  // 0,1,3,4 a shape; 2 the remembered tool shape
void setPointerPosition(int x, int y);
int leftButtonUp();                         // 1 when the live left button is not held

// ===========================================================================
// Screen layout, menu bar, palette (what the main loop routes with)
// ===========================================================================
struct Layout {
  int menuBarHeight;                        // ch + 7
  int iconHeight1, iconHeight2;             // palette icon height parameters
  int paletteEntryHeight;                   // 27 (480 lines) or 21 (350 lines)
  int paletteWidth;                         // 29
  int drawLeft, drawTop, drawRight, drawBottom;
  int hBarLeft;                             // drawLeft + 227
};
extern Layout gLayout;
extern int16_t currentTool;                 // selected palette tool (process type numbering)
void computeLayout();                       // from the screen size and the data font
bool inMenuBar(int y);
bool inPalette(int x, int y);
bool inPageButton(int x, int y);
bool inScrollBars(int x, int y);
int menuAt(int x, int* left);               // menu 0..5 (left x = index*60), -1 when x >= 360
int pullDownMenu(int menu, int left);       // item index or -1
int selectToolAt(int y);                    // the tool under y (refusals fall back to SHOW/MODIFY)
void togglePalettePage();                   // page 0 <-> 1, redraw and mark the selected tool
void drawMenuBar();
void drawPalette();
void drawStatusBoxes();                     // tool-name and document-name boxes
void redrawScreen();                        // menu bar, palette, status boxes, drawing area, windows

// ===========================================================================
// Diagram editor and data windows (main-loop entries)
// ===========================================================================
void scrollBarPress(int x, int y);          // pan the diagram
void onDrawingAreaClick(int x, int y);      // act with currentTool
void redrawDrawingArea();                   // background, diagram, compact windows
int windowAt(int x, int y);                 // topmost compact window containing the point, or -1
void dragWindow(int i);
int openDataDialog(int index, int kind, int window);  // 1 OK, -1 CANCEL, 2 REDUCE (kind 0 process, 1 state)
struct WindowRecord {
  int16_t left, right, top, bottom;
  int16_t kind;                             // 0 process, 1 state
  int16_t index;
};
