// Helpers shared between the shell's own files (and its tests); not part of
// the shell's public operations.
#pragma once

#include <cstddef>
#include <cstdint>



int lessonNumber(const char* argument);    // leading decimal digits as a number (0 when none)
void lessonFileName(char* out, size_t capacity, float screenScale, int lesson);  // "vgatuto1.rec" / "egatuto1.rec"
void showDocumentTitle();                  // live edition: the window title follows the document and the recordings
bool writePostScriptPage(const char* path, const uint8_t* pixels, int width, int height, const char* title);  // one A4 page: the title and the picture (colour indexes) fitted
struct Chart;
void printChart(const Chart& chart);       // File > Print's port and file, with the chart as the page (shell_print.cpp)
void installChartKeys();                   // Misc > Plot's S and P where the edition saves charts (shell_chart.cpp)
constexpr int kQuitCommand = 6;            // File > Quit (menu 0, item 6)
void deleteTemporaryFiles();               // every file noted with noteTemporaryFile, list emptied
void resetTemporaryFiles();                // forget the list without deleting
void resetRecordCommands();                // Record proposes no name again (a new run)
[[noreturn]] void endWithStatus(int status);  // the orderly end, leaving runProgram with this status
bool endOnCloseOrSignal();                 // a noted SIGTERM/SIGHUP/SIGINT ends the run in order (recovery copy kept), else endOnCloseButton
void resetRecovery();                      // no recovery copy written yet (a new run)
void keepRecoveryCopy(bool now);           // live edition: the modified document's recovery copy, at most every 30 s (now: at once); removed once nothing is unsaved
void dropRecoveryCopy();                   // the recovery copy goes (a normal Save, Quit)
bool offerRecovery();                      // live edition at start: a copy left by an ended run is offered; true when the user took it
