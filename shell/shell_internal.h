// Helpers shared between the shell's own files (and its tests); not part of
// the shell's public operations.
#pragma once

#include <cstddef>
#include <cstdint>

inline int16_t readLe16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }  // int16 little-endian

constexpr int16_t kStartCharWidth = 8;     // charWidth and lineHeight until the data font is set up
constexpr int16_t kStartLineHeight = 14;

double speakerPitch(double frequency);     // Hz the speaker sounds when asked for `frequency` (0 when silent)
unsigned firstLoopEstimate(long reads);    // loops per ms guessed from the clock reads of one tick
unsigned loopsFromTicks(unsigned estimate, long ticks);  // loops per ms after delay(550) took `ticks` (0: unusable)
int lessonNumber(const char* argument);    // leading decimal digits as a number (0 when none)
void lessonFileName(char* out, size_t capacity, float screenScale, int lesson);  // "vgatuto1.rec" / "egatuto1.rec"
int eventPauseMs(int pause);               // wait before an event: 2 x pause with the Text tool, else pace x pause
void closeRecordingFiles();                // playback and record files closed and forgotten
void liveKeysDuringWait();                 // tutorial playback: the pace keys and Esc act also during a pause
bool createRecordFile(const char* path);   // a new recording with the screen-scale header; false when not created
void stopPlayback();                       // close the recording being played (the live user takes over)
bool recordingRunning();                   // a recording is being made
void showDocumentTitle();                  // live edition: the window title follows the document and the recordings
bool writePostScriptPage(const char* path, const uint8_t* pixels, int width, int height, const char* title);  // one A4 page: the title and the picture (colour indexes) fitted
struct Chart;
void printChart(const Chart& chart);       // File > Print's port and file, with the chart as the page (shell_print.cpp)
void installChartKeys();                   // Misc > Plot's S and P where the edition saves charts (shell_chart.cpp)
constexpr int kQuitKey = 17;               // Ctrl+Q: the main loop runs File > Quit
constexpr int kQuitCommand = 6;            // File > Quit (menu 0, item 6)
extern char recordingPath[100];            // the last recording path, offered by Record and Playback
void deleteTemporaryFiles();               // every file noted with noteTemporaryFile, list emptied
void resetTemporaryFiles();                // forget the list without deleting
