// Application shell: program entry and main loop, the recovery point, the
// event source with playback, menu commands, help viewer, data font, title,
// sound, timing and file listing. The engine reaches the user through the
// notifier this shell installs (notify/notify.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "document/document.h"
#include "input/input.h"
#include "notify/notify.h"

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
  bool keepsRecovery;                      // unsaved changes are kept in a recovery copy, offered at the next start
  int windowScale;                         // window scale at start; 0: the largest that fits the display
  bool savesCharts;                        // while Misc > Plot's chart is shown, S saves it and P prints it (a line under it says so)
};
enum class Edition { Tutorial, Live };
const EditionRules& edition();             // the rules of the edition running
constexpr const char* kBadPlaybackText = "Bad playback file.";  // the main loop's word when the tutorial's recording ends
void installInputHost();                   // the event source learns the edition's rules and the shell's reactions
int runProgram(int argc, char** argv, Edition which = Edition::Tutorial);  // the whole program; returns the exit status (never calls exit)
// A reader of documents in another form than the binary one (the live
// edition's main installs the JSON reader kxcalc uses): -1 when the file is
// not in that form, 1 when it replaced the document, 0 when it refused it
// and left the document as it was.
using DocumentFormReader = int (*)(const char* path);
void installDocumentFormReader(DocumentFormReader reader);  // null: binary documents only (the tutorial edition)
int readOtherDocumentForm(const char* path);  // the installed reader's answer; -1 without one
[[noreturn]] void shutdown();              // orderly end: clean-up, title screen, leave runProgram with status 0
bool endOnCloseButton();                   // tutorial edition, window closed: the orderly end at once (no box, no title); true: stop waiting
void pathInProgramDir(char* out, size_t capacity, const char* name, const char* ext);  // programDir + name, extension replaced/added
extern char programDir[kPathCapacity];     // folder of the program's data (findDataFolder), with the trailing '/'
struct ProgramExit { int status; };        // thrown by shutdown, caught only by runProgram
void joinFileName(char* out, size_t capacity, const char* directory, const char* name, const char* ext);  // directory + name with the extension rule of pathInProgramDir
void noteTemporaryFile(const char* path);  // a ".xxx" file this run created: deleted at shutdown
void temporaryFilePath(char* out, size_t capacity, const char* name, const char* ext);  // programDir + name-<process number>, or a private folder of the run when programDir cannot be written
bool mainLoopWaiting();                    // the event being read goes to the main loop (no menu, dialog or drag is open)
int runCommand(int code);                  // menu*256 + item; negative when Quit was confirmed
void resetCommands();                      // option lists, clipboard, undo snapshot to their start-up values

// ===========================================================================
// Recording commands (the event source itself is input/input.h)
// ===========================================================================
void commandRecord();                      // Misc > Record (beeps during playback)
void commandPlayback();                    // Misc > Playback
void commandStop();                        // Misc > Stop: closes both recordings; the next readEvent ends the run
void convertToDxf(const char* reportPath); // asks for the output name, converts; "Can't Open Input/Output File" on failure

// ===========================================================================
// Title, data font, file listing
// ===========================================================================
void setUpDataFont();                      // select the data font (shuts down on failure), set charWidth/lineHeight
void showLogo();                           // the logo picture from "kxlogo.img", with sound 4
void showTitle();                          // product name and version line, then 2.5 s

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
