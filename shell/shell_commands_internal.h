// Shared by the menu-command files: the commands the dispatcher calls.
#pragma once

#include <cstddef>

struct StateRecord;

// File menu (shell_commands_file.cpp)
void commandOpen();
void commandClose();
void commandSaveAs();
void commandSave();
void commandWriteAscii();
void commandPrint();                       // File > Print (shell_print.cpp)
struct ReportFormat;
ReportFormat chosenReportFormat(char* timeText, size_t capacity);  // delimiters and layout of the Write ASCII list
int writeChosenReport(const char* path, const ReportFormat& format);   // the report the Write ASCII list names; 1 written (an old file is replaced only then)
int commandQuit();                         // -1 when Quit is confirmed
bool quitWhileBusy();
bool documentMayGo();
bool takeRepress(int& x, int& y);          // live: the press that ended Cut or Copy, for the main loop to route                      // before another document replaces this one: its changes saved or not wanted                      // live: the close button during a dialog asks at once; false: go on
void commandReadSpecies();                 // Setup > Read Specie Data
bool keepTableSpecies(StateRecord& s, bool dropZero);  // keeps the entries whose specie the table has (with dropZero: and a fraction); true when any left

// Edit menu (shell_commands_clip.cpp)
void commandUndo();
void commandRedo();                        // the live edition's Edit > Redo and Ctrl+Y
void commandCut();
void commandCopy();
void commandPaste();
void resetClipboard();                     // empty clipboard, no undo snapshot
struct DiagramLook;
void documentReplaced(const DiagramLook* before = nullptr);  // after Open, Close, Undo: no undo snapshot, label tables, view (with `before`: the band that changed), tool check

// The live edition's undo history in memory (shell_undo.cpp)
bool undoHistoryInUse();                   // the live edition, no recording being made (a recording keeps the snapshot file)
void undoActionBegins();                   // before what one press or key of the main loop sets off
void undoActionEnds();                     // after it: a step when the document changed
void undoForget();                         // another document: no steps either way
bool undoStep(bool redo);                  // the document as before the last action (or again after it); false when none
int undoSteps();
int redoSteps();
