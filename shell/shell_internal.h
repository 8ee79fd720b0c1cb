// Helpers shared between the shell's own files (and its tests); not part of
// the shell's public operations.
#pragma once

#include <cstddef>
#include <cstdint>



int lessonNumber(const char* argument);    // leading decimal digits as a number (0 when none)
void lessonFileName(char* out, size_t capacity, float screenScale, int lesson);  // "vgatuto1.rec" / "egatuto1.rec"
void showDocumentTitle();                  // live edition: the window title follows the document and the recordings
bool writePostScriptPage(const char* path, const uint8_t* pixels, int width, int height, const char* title);  // one A4 page: the title and the picture (colour indexes) fitted
constexpr int kQuitCommand = 6;            // File > Quit (menu 0, item 6)
void deleteTemporaryFiles();               // every file noted with noteTemporaryFile, list emptied
void resetTemporaryFiles();                // forget the list without deleting
void resetRecordCommands();                // Record proposes no name again (a new run)
