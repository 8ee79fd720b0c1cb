// Application shell: program entry and main loop, the recovery point, the
// event source with playback, menu commands, help viewer, data font, title,
// sound, timing and file listing, and the one channel for diagnostic lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ===========================================================================
// Entry, main loop, recovery, shutdown
// ===========================================================================
int runProgram(int argc, char** argv);     // the whole program; returns the exit status (never calls exit)
[[noreturn]] void abortToMainLoop();       // abandon the calculation: back to the main loop ("Unrealistic data set.")
[[noreturn]] void shutdown();              // orderly end: clean-up, title screen, leave runProgram with status 0
void pathInProgramDir(char* out, size_t capacity, const char* name, const char* ext);  // programDir + name, extension replaced/added
extern char programDir[96];                // folder of the running executable, with the trailing '/'
struct CalcAbort {};                       // thrown by abortToMainLoop, caught only by the main loop
struct ProgramExit { int status; };        // thrown by shutdown, caught only by runProgram
void checkFloatingPoint();                 // abortToMainLoop when invalid/divide-by-zero/overflow flags are raised (then cleared)
int runCommand(int code);                  // menu*256 + item; negative when Quit was confirmed
void resetCommands();                      // option lists, clipboard, undo snapshot to their start-up values

// Diagnostics: every internal-check line ("ERR 47") goes through here.
void diagnostic(const char* format, ...);  // formatted text and a line end, to the diagnostic stream
void setDiagnosticStream(FILE* stream);    // standard output by default; kxcalc sends them to standard error

// ===========================================================================
// Events and playback
// ===========================================================================
int readEvent(int16_t& x, int16_t& y, int16_t& buttons, int16_t& key);  // next event: 1 mouse, -1 pointer only, 0 key, -2 end
void openPlayback(const char* path);       // open a recording (shuts down on failure)

// ===========================================================================
// Title, sound, timing, file listing
// ===========================================================================
void delay(int ms);                        // about ms milliseconds (busy loop, calibrated)
void microDelay(int us);                   // about us microseconds
void playSound(int kind);                  // the four sounds 1..4; nothing when sound is off
extern int16_t soundEnabled;               // -1 silences every sound
