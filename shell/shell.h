// Application shell: program entry and main loop, the recovery point, the
// event source with playback, menu commands, help viewer, data font, title,
// sound, timing and file listing. The engine reaches the user through the
// notifier this shell installs (engine/notify.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "document/document.h"
#include "engine/notify.h"

// ===========================================================================
// Entry, main loop, recovery, shutdown
// ===========================================================================
// Two editions of one program: the tutorial edition (kxtutor) takes every
// event from a recording; the live edition (kalvex) from the user's mouse and
// keyboard whenever no recording plays. They differ only in these rules.
struct EditionRules {
  const char* program;                     // "kxtutor", "kalvex"
  const char* titleText;                   // follows the version on the title screen
  bool liveInput;                          // the user's mouse and keyboard drive the program when no recording plays
  bool playbackEndsProgram;                // the end of a recording (or Esc) ends the program, else the user carries on
  bool failedOpenEnds;                     // a document that cannot be opened ends the program
  bool recordsEvents;                      // Misc > Record writes every event consumed (else only the header)
  bool prints;                             // File > Print writes or sends a report (else it does nothing)
  bool documentTitle;                      // the window title shows the document name and a modified mark
  int windowScale;                         // window scale at start; 0: the largest that fits the display
};
enum class Edition { Tutorial, Live };
const EditionRules& edition();             // the rules of the edition running
int runProgram(int argc, char** argv, Edition which = Edition::Tutorial);  // the whole program; returns the exit status (never calls exit)
[[noreturn]] void shutdown();              // orderly end: clean-up, title screen, leave runProgram with status 0
bool endOnCloseButton();                   // tutorial edition, window closed: the orderly end at once (no box, no title); true: stop waiting
void pathInProgramDir(char* out, size_t capacity, const char* name, const char* ext);  // programDir + name, extension replaced/added
extern char programDir[96];                // folder of the running executable, with the trailing '/'
struct ProgramExit { int status; };        // thrown by shutdown, caught only by runProgram
void joinFileName(char* out, size_t capacity, const char* directory, const char* name, const char* ext);  // directory + name with the extension rule of pathInProgramDir
void noteTemporaryFile(const char* path);  // a ".xxx" file this run created: deleted at shutdown
void temporaryFilePath(char* out, size_t capacity, const char* name, const char* ext);  // programDir + name-<process number>, or a private folder of the run when programDir cannot be written
extern char scratchPath[100];              // shared buffer for building paths and message texts
extern void (*gShutdownObserver)();        // harness hook: called by shutdown before it clears the screen
extern void (*gMainLoopObserver)(int kind);  // harness hook: called by the main loop after it handled an event
bool mainLoopWaiting();                    // the event being read goes to the main loop (no menu, dialog or drag is open)
int runCommand(int code);                  // menu*256 + item; negative when Quit was confirmed
void resetCommands();                      // option lists, clipboard, undo snapshot to their start-up values

// ===========================================================================
// Events and playback
// ===========================================================================
int readEvent(int16_t& x, int16_t& y, int16_t& buttons, int16_t& key);  // next event: 1 mouse, -1 pointer only, 0 key, -2 end
bool leftButtonHeld();                     // the left button is still held: answered by the event stream (a held pointer event is taken)
long eventClock();                         // time of the last event delivered, pace units (10 ms at the initial pace)
bool openPlayback(const char* path);       // open a recording; on failure a message, then shutdown (tutorial) or false (live)
bool lastEventRecorded();                  // the last event delivered came from a recording
extern bool (*gLiveWaitObserver)();        // harness hook: called while live input waits; false ends the input
struct ScriptedEvent { int16_t kind, data, x, y, pause; };  // one event as a recording stores it
using EventSource = bool (*)(ScriptedEvent& event, void* context);  // false: the input has ended
void setEventSource(EventSource source, void* context);  // replaces every recording (the lesson compiler); nullptr restores files
void resetPlayback();                      // close recording files, pace 10, event count 0
int playbackPace();                        // pause multiplier 0..20 ('f' faster, 's' slower)
bool playbackRunning();                    // a recording is being played
long eventsDelivered();                    // events readEvent delivered in this run
void commandRecord();                      // Misc > Record (beeps during playback)
void commandPlayback();                    // Misc > Playback
void commandStop();                        // Misc > Stop: closes both recordings; the next readEvent ends the run
int chooseFile(const char* pattern, char* path, int capacity, bool mustExist, bool reading = false);  // file dialog: >= 0 chosen (path updated), < 0 cancelled; reading: the live edition also offers the platform's localFileEntry
int offerSpeciesSave();                    // a changed specie table offered for saving: 1 go on, 0 the user cancelled the save
void convertToDxf(const char* reportPath); // asks for the output name, converts; "Can't Open Input/Output File" on failure

// ===========================================================================
// Title, sound, timing, file listing
// ===========================================================================
void delay(int ms);                        // about ms milliseconds (busy loop, calibrated)
int delayOrInput(int ms);                  // the live user's delay: ends early on a key or a press, which it takes (a quit request stays queued); 1 cut short
void microDelay(int us);                   // about us microseconds
void playSound(int kind);                  // the four sounds 1..4; nothing when sound is off
extern int16_t soundEnabled;               // -1 silences every sound
extern int16_t charWidth;                  // data font: average character width, px
extern int16_t lineHeight;                 // data font: pixel height
void setUpDataFont();                      // select the data font (shuts down on failure), set charWidth/lineHeight
void showLogo();                           // the logo picture from "kxlogo.img", with sound 4
void showTitle();                          // product name and version line, then 2.5 s
void resetTiming();                        // forget the calibration (the next delay calibrates again)
unsigned loopsPerMs();                     // calibrated busy-loop iterations per millisecond (0: no waiting)
void busyLoop(long long iterations);       // that many calibrated-loop iterations (the window stays responsive)
constexpr int kFileListCapacity = 100;     // names a listing holds; listFiles stores at most 98
constexpr int kFileListNameSize = 100;     // bytes per name, NUL included
struct FileList {
  int count;
  char names[kFileListCapacity][kFileListNameSize];
};
int listFiles(const char* directory, const char* pattern, FileList& list);  // sorted plain-file names, at most 98

// ===========================================================================
// Menu commands: option lists, clipboard and undo, help viewer
// ===========================================================================
struct OptionList;                         // ui/ui.h
enum class CommandOptions { WriteAscii, Units, Misc, Print, PlotVariable };
OptionList& commandOptions(CommandOptions which);  // the option list a Setup/File command edits (kept for the run)
extern int16_t printerPort;                // first chosen item of the Print list (read by nothing else here)
int selectObjects(bool copyOnly);          // Cut/Copy picking: 1 when something was taken
void pasteObject();                        // place the clipboard's state, process or text at the next press
int clipboardKind();                       // 0 state, 1 process, 2 text, -1 none
bool clipboardValid();                     // a Cut or Copy took something
bool undoAvailable();                      // the undo snapshot holds the document before the last Cut/Paste
void invalidateUndo();                     // a click in the drawing area makes the snapshot stale
void undoSnapshotPath(char* out, size_t capacity);  // "kalxxxxx.xxx" among the temporary files

constexpr uint8_t kHelpKey = 0x15;         // help texts are stored XOR this byte (keeps 32..127 within 32..127)
constexpr int kMaxHelpTopics = 60;
constexpr int kHelpLineLength = 78;        // longer lines are read as several
struct HelpIndex {
  int count;
  char titles[kMaxHelpTopics][kHelpLineLength + 1];
  long positions[kMaxHelpTopics];          // file offset just after the topic line
};
int readHelpIndex(const char* path, HelpIndex& index);  // topics indexed (at most 60); -1 when the file cannot be opened
int readHelpTopic(const char* path, long position, char (*lines)[kHelpLineLength + 1], int capacity, int& longest);  // text lines of one topic
void showHelp();                           // Help > Index: topics in the list selector, each shown in a panel
extern char lastTopic[kHelpLineLength + 1];  // title chosen last; the list starts there
