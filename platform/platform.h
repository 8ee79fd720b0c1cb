// Platform services: a 16-colour indexed framebuffer with the drawing
// operations the program relies on, bitmap fonts, the mouse pointer, the
// keyboard, the presenter (an SDL2 window or headless), screenshots, the
// square-wave sounds, the tick clock and the few file-system operations.
//
// Everything above this layer draws into the framebuffer and never knows what
// shows it. Only platform/ includes SDL, libpng, <filesystem> or the clock.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Video mode and status
// ---------------------------------------------------------------------------
enum class VideoMode { Text, Vga480, Ega350 };

constexpr int kGrOk = 0;          // last operation succeeded
constexpr int kGrClipped = 2;     // output was clipped (tolerated)
constexpr int kGrError = -1;      // a general failure
constexpr int kGrNoMode = -10;    // the mode is not available
constexpr int kGrNoMemory = -5;   // an image could not be handled

bool grSetMode(VideoMode mode);            // false when the display lacks it (Vga480 fails under KX_ADAPTER=ega)
void grTextMode();                         // leave graphics; the presenter closes its window
int grWidth();                             // pixels, after the mode is set
int grHeight();
int grStatus();                            // status of the last operation (0, 2, or an error code)

// ---------------------------------------------------------------------------
// Drawing (colours 0..15; coordinates in pixels, origin top left)
// ---------------------------------------------------------------------------
void grSetColor(int color);                // current drawing colour
int grColor();
void grMoveTo(int x, int y);
void grLineTo(int x, int y);               // from the current point, moves it
void grLine(int x1, int y1, int x2, int y2);
void grPutPixel(int x, int y, int color);
int grGetPixel(int x, int y);              // colour index; the pointer is never seen here
void grRectangle(int l, int t, int r, int b);        // outline in the current colour
void grBar(int l, int t, int r, int b);              // filled with the fill mask and fill colour
void grSetFillStyle(int pattern, int color);         // pattern 0 empty, 1 solid, 2.. 8x8 hatches
void grSetFillMask(const uint8_t mask[8], int color);// user 8x8 mask
void grEllipse(int cx, int cy, int startDeg, int endDeg, int rx, int ry);  // outline arc
void grFillEllipse(int cx, int cy, int rx, int ry);  // outline in colour, filled with fill style
void grArc(int cx, int cy, int startDeg, int endDeg, int r);
void grFloodFill(int x, int y, int borderColor);     // fill style up to the border colour
void grSetClip(int l, int t, int r, int b);          // restricts every drawing operation
void grResetClip();                                  // whole screen
void grClear(int color);                             // whole screen (ignores clipping)

// Saved screen images (4-plane layout size: 4 + h*4*ceil(w/8) bytes)
long grImageSize(int l, int t, int r, int b);
void grGetImage(int l, int t, int r, int b, uint8_t* buffer);
void grPutImage(int l, int t, const uint8_t* buffer);  // replaces the pixels

// ---------------------------------------------------------------------------
// Fonts (".fon" files: our own bitmap format, generated at build time)
// ---------------------------------------------------------------------------
int grRegisterFonts(const char* directory);  // every *.fon of the folder; returns the count registered
void grUnregisterFonts();
bool grSelectFont(const char* optionString); // best fit; false when nothing registered
int grCharWidth();                           // average character width of the current font
int grCharHeight();                          // pixel height of the current font
int grTextWidth(const char* text);
void grSetTextDirection(bool vertical);      // vertical: turned 90 degrees, reading upwards
void grOutText(int x, int y, const char* text);  // top-left at (x, y), current colour and font

// ---------------------------------------------------------------------------
// Mouse pointer
// ---------------------------------------------------------------------------
bool mouseReset();                         // presence of a driver (always true here)
void mouseShow();                          // the driver counts show/hide calls
void mouseHide();
bool mouseVisible();
void mouseMoveTo(int x, int y);
int mouseX();
int mouseY();
int mouseButtons();                        // live buttons: bit 0 left held (never held headless)
void mouseSetShape(const uint16_t screenMask[16], const uint16_t cursorMask[16], int hotX, int hotY);

// ---------------------------------------------------------------------------
// Keyboard (live keys only: the pace keys and Esc during playback)
// ---------------------------------------------------------------------------
bool keyWaiting();
int keyRead();                             // character code; 0 then the scan code for extended keys
void keyPush(int character, int scanCode); // tests and the window feed keys here

// ---------------------------------------------------------------------------
// Presenter, screenshots, sound, clock
// ---------------------------------------------------------------------------
bool platformStart();                      // choose window or headless (KX_DISPLAY), open SDL if needed
void platformStop();
bool platformHeadless();
void present();                            // show the framebuffer (+pointer) now; pumps window events
void pollWindow();                         // keep the window responsive during waits
void noteEventDelivered(long eventNumber); // screenshots: KX_SHOTS/NNNNNN.png when the picture changed
void writeFinalShot();                     // KX_SHOTS/final.png
bool writePng(const char* path);           // the current picture, pointer included

void soundTone(double hz, int microseconds);  // square-wave beep; silent headless or without audio

long clockTicks();                         // 18.2 Hz tick counter from the monotonic clock
double clockSeconds();                     // monotonic seconds
void busyWaitMs(long ms);                  // wait, keeping the window responsive

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------
bool executablePath(const char* argv0, char* out, size_t capacity);  // real path of the running program
bool fileExists(const char* path);
bool removeFile(const char* path);
bool replaceFile(const char* tempPath, const char* path);   // atomic rename over the old file
int listDirectory(const char* directory, const char* pattern, char names[][100], int capacity);  // plain files matching a DOS-style pattern ("*.xxx", "*.kx?")
const char* getEnv(const char* name);

// Framebuffer access for tests and the harness
const uint8_t* frameBuffer();              // grWidth()*grHeight() colour indexes
