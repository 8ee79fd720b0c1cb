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
int grGetPixel(int x, int y);              // colour index (0 off the screen); the pointer is never seen here
void grRectangle(int l, int t, int r, int b);        // outline in the current colour
void grBar(int l, int t, int r, int b);              // filled with the fill mask and fill colour
void grSetFillStyle(int pattern, int color);         // pattern 0 empty, 1 solid, 2..11 8x8 hatches (0 bits leave pixels unchanged)
void grSetFillMask(const uint8_t mask[8], int color);// user 8x8 mask, row 0 first, bit 7 = leftmost pixel
void grEllipse(int cx, int cy, int startDeg, int endDeg, int rx, int ry);  // outline arc, degrees counter-clockwise from 3 o'clock
void grFillEllipse(int cx, int cy, int rx, int ry);  // outline in colour, filled with fill style
void grArc(int cx, int cy, int startDeg, int endDeg, int r);
void grFloodFill(int x, int y, int borderColor);     // fill style up to the border colour
void grSetClip(int l, int t, int r, int b);          // restricts every drawing operation
void grResetClip();                                  // whole screen
void grGetClip(int& l, int& t, int& r, int& b);      // the clip rectangle now (l > r or t > b when nothing can draw)
void grClear(int color);                             // whole screen (ignores clipping)
uint32_t grPaletteRgb(int color);                    // 0xRRGGBB of the standard 16-colour palette

constexpr int kFillEmpty = 0;                        // fill patterns of grSetFillStyle
constexpr int kFillSolid = 1;
constexpr int kFillHatch = 8;                        // a diagonal cross-hatch
constexpr int kFillPatternCount = 12;
constexpr int kMaxRadius = 32767;                    // larger ellipses and arcs draw nothing (status 2)

// Saved screen images (4-plane layout size: 4 + h*4*ceil(w/8) bytes; bytes 0..3
// hold width-1 and height-1 as int16 little-endian, then per row the four bit
// planes of the row, bit 7 of a byte = leftmost pixel)
long grImageSize(int l, int t, int r, int b);
void grGetImage(int l, int t, int r, int b, uint8_t* buffer);  // buffer of grImageSize bytes; off-screen pixels read as 0
void grPutImage(int l, int t, const uint8_t* buffer);  // replaces the pixels (an image this program saved)
bool grPutImageChecked(int l, int t, const uint8_t* buffer, long size);
void grMoveImage(int l, int t, int r, int b, int x, int y);  // the rectangle copied to (x, y) as grGetImage then grPutImage would (overlap allowed)  // the same for images read from files: false (nothing drawn) when the header does not describe exactly size bytes

// ---------------------------------------------------------------------------
// Fonts (".fon" files: our own bitmap format, generated at build time)
// ---------------------------------------------------------------------------
int grRegisterFonts(const char* directory);  // every *.fon of the folder; returns the count registered
void grUnregisterFonts();
bool grSelectFont(const char* optionString); // best fit; false when nothing registered
int grCharWidth();                           // average character width of the current font, pixels (8 while none is selected)
int grCharHeight();                          // pixel height of the current font (10 while none is selected; such text draws nothing)
int grTextWidth(const char* text);
void grSetTextDirection(bool vertical);      // vertical: turned 90 degrees, reading upwards
void grOutText(int x, int y, const char* text);  // the text's own top-left corner at (x, y), current colour and font;
                                             // turned text therefore covers x..x+height-1 and y-width+1..y

// ---------------------------------------------------------------------------
// Mouse pointer
// ---------------------------------------------------------------------------
bool mouseReset();                         // resets the driver (hidden, centred, default arrow); presence of a driver (always true here)
void mouseShow();                          // the driver counts show/hide calls
void mouseHide();
bool mouseVisible();
void mouseMoveTo(int x, int y);
int mouseX();
int mouseY();
int mouseButtons();                        // live buttons: bit 0 left held (with inputLive, as the last queued event left them)
void mouseSetShape(const uint16_t screenMask[16], const uint16_t cursorMask[16], int hotX, int hotY);

// ---------------------------------------------------------------------------
// Keyboard (the pace keys and Esc during playback)
// ---------------------------------------------------------------------------
// PC character and scan codes of the keys the program names (pckey::kEnter, ...)
namespace pckey {
constexpr int kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;
constexpr int kScanEsc = 1, kScanBackspace = 14, kScanTab = 15, kScanEnter = 28;
constexpr int kScanHome = 71, kScanUp = 72, kScanPageUp = 73, kScanLeft = 75, kScanRight = 77;
constexpr int kScanEnd = 79, kScanDown = 80, kScanPageDown = 81, kScanInsert = 82, kScanDelete = 83;
constexpr int kScanF1 = 59;                // F2..F10 follow
}  // namespace pckey

bool keyWaiting();                         // a key waits (pointer events ahead of it are dropped)
int keyRead();                             // character code; 0 then the scan code for extended keys; -1 when none waits
void keyPush(int character, int scanCode); // tests and the window feed keys here

// ---------------------------------------------------------------------------
// Live input: the user's pointer, buttons and keys in one queue, in the order
// they were made (pointer and button events only while inputLive is on)
// ---------------------------------------------------------------------------
enum class InputKind { Key, Pointer, Button, Quit };  // Quit: the close button or Ctrl+Q
struct InputEvent {
  InputKind kind;
  int x, y;                                // picture pixels (Pointer, Button)
  int buttons;                             // bit 0 left, 1 right, 2 middle, after the event (Pointer, Button)
  int character, scan;                     // PC character (0 for an extended key) and scan code (Key)
  long ms;                                 // when it happened, on inputClockMs()
};
void inputLive(bool on);                   // queue pointer and button events; the system cursor hides over the picture
bool inputNext(InputEvent& event);         // the oldest waiting event (window events pumped first); false when none
bool inputPeek(InputEvent& event);         // the same without taking it
void inputPush(const InputEvent& event);   // the window and the tests queue events here (dropped when full)
void inputWait(int ms);                    // show a held-back frame, then sleep until input arrives or ms pass
void inputFlush();                         // drop every waiting event
long inputClockMs();                       // milliseconds on the input clock

// ---------------------------------------------------------------------------
// Presenter, screenshots, sound, clock
// ---------------------------------------------------------------------------
bool platformStart(bool windowNeeded = false);  // choose window or headless (KX_DISPLAY=window|headless; default: a window when DISPLAY is set and it opens); windowNeeded: false instead of headless unless headless was asked for
const char* platformNoWindowReason();      // after a failed platformStart(true): "DISPLAY is not set" or "DISPLAY cannot be opened"
void platformStop();
bool platformHeadless();
void present();                            // show the framebuffer (+pointer) if it changed, at most 60 times a second; pumps window events
void pollWindow();                         // keep the window responsive during waits (and show a frame present() held back)
void noteEventDelivered(long eventNumber); // screenshots: KX_SHOTS/NNNNNN.png when the picture changed
void writeFinalShot();                     // KX_SHOTS/final.png; with KX_WINDOW_SHOT=FILE also the window read back
void waitForScreenshots();                 // every screenshot file queued so far is on disk (they are written by worker threads)
bool writePng(const char* path);           // the current picture, pointer included
bool windowShot(const char* path);         // what the window shows now (read back from it) as PNG; false headless
bool writeIconPng(const char* path, int left, int top, int side, int size, int clearColor);  // a square of the framebuffer averaged down to size x size RGBA (side a multiple of size); clearColor transparent

bool workingFolder(char* out, size_t capacity);  // the current working folder ("" and false when unknown)
void windowScale(double scale);            // scale of the window when it opens (whole or a half: 1.5, 2.5); 0: the largest that fits the display
void windowTitle(const char* title);       // text of the window's title bar
bool windowCloseRequested();               // the window's close button was pressed (it stays so; false headless)
void soundTone(double hz, int microseconds);  // square-wave beep; silent headless or without audio

long clockTicks();                         // 18.2 Hz tick counter from the monotonic clock (18.2065 ticks/s, as the PC timer)
void localTimeText(char* out, size_t capacity);  // "Wed Jan 02 02:03:55 1980" (local time); "" when unknown
double clockSeconds();                     // monotonic seconds
void busyWaitMs(long ms);                  // wait, keeping the window responsive
bool wallClockDelays();                    // delays sleep on the wall clock here (the browser), not in a calibrated loop
void sleepMs(double ms);                   // sleep about ms; what a sleep overshoots is taken off the next ones

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------
bool executablePath(const char* argv0, char* out, size_t capacity);  // real path of the running program
// The folder of the program's data (fonts, help, logo, recordings ...), with
// its '/': the program's own folder when the data lie there (a build, a copy
// of the program folder), else the installation's share/kalvex/ beside the
// program's libexec/kalvex/, else the configured data folder (/usr/share/kalvex/).
// False, with the program's folder in `out`, when none holds them.
bool findDataFolder(const char* programFolder, char* out, size_t capacity);
bool fileExists(const char* path);
bool removeFile(const char* path);
bool replaceFile(const char* tempPath, const char* path);   // atomic rename over the old file
int listDirectory(const char* directory, const char* pattern, char names[][100], int capacity);  // plain files matching a DOS-style pattern ("*.xxx", "*.kx?")
bool folderWritable(const char* directory);  // the running user may create files in it ("" = the working folder)
long processId();                          // this run's process number (names of its own files)
bool makePrivateFolder(char* out, size_t capacity);  // a new folder only this user can enter, in $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp; path with '/'
bool removeEmptyFolder(const char* path);    // rmdir: only an empty folder goes (with the empty folders above it that userStateFolder made in this run)
bool userStateFolder(const char* program, char* out, size_t capacity, bool make);  // this user's folder for PROGRAM's state ($XDG_STATE_HOME/PROGRAM, ~/.local/state/PROGRAM, else beside the private folders), made 0700 when `make`; path with '/'
bool processAlive(long pid);               // a process of that number runs
const char* getEnv(const char* name);
int spawnAndWait(const char* const argv[], int timeoutMs = -1);  // a program from PATH (no shell), output discarded; its exit status, -1 when it cannot run, kSpawnTimedOut (the program killed) after timeoutMs
constexpr int kSpawnTimedOut = -2;
void watchTerminationSignals();            // SIGTERM, SIGHUP and SIGINT only note themselves (a second one ends the program at once)
int terminationSignal();                   // the signal noted, 0 for none
void clearTerminationSignal();             // forget it (a new run in the same process)
const char* localFileEntry();              // the file dialog's extra line that fetches a file from the user's own computer (the browser's file picker); nullptr where files are local already
int pickLocalFile(const char* pattern, char* name, size_t capacity);  // that picker: the chosen file copied into the working folder, its name in `name`; 1 chosen, 0 cancelled, -1 failed

// Framebuffer access for tests and the harness
const uint8_t* frameBuffer();              // grWidth()*grHeight() colour indexes
