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
