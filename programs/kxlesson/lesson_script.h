// Lesson scripts: the human-readable source of the tutorial recordings.
//
// A script names what the viewer sees pressed — a palette tool by its name, a
// menu item by its text, a dialog line by its variable, a button by its label,
// a state or process by its number — and gives diagram points once, in the
// coordinates of the 350-line display. The compiler drives the real program
// headless with the script and records every event the program consumes, so
// every press lands where the program's own layout code puts its target.
// docs/lessons.md describes the language for teachers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/shell.h"

struct LessonCommand {
  std::string verb;                 // "say", "tool", "click", ...
  std::vector<std::string> args;    // words and quoted texts, quotes removed
  int line = 0;                     // line in the script, for error messages
};

struct LessonScript {
  std::string title;
  std::vector<LessonCommand> commands;
  std::vector<std::string> expectedMessages;  // texts of "message" and "answer" commands, in order
};

// Why a script was refused: the script line (0: the script as a whole) and the reason.
struct LessonError {
  int line = 0;
  std::string reason;
};

// One event as stored in a recording (the pause is in pace units).
using LessonEvent = ScriptedEvent;

// Limits a lesson must keep.
constexpr double kMaxLessonSeconds = 20 * 60.0;  // playing time at the initial pace
constexpr int kMaxLessonEvents = 200000;
constexpr int kNarrationLines = 3;               // narration lines at the foot of the drawing area

// Reads a script and checks every command's words; false with the line and reason when it is malformed.
bool parseLessonScript(const std::string& text, LessonScript& script, LessonError& error);

// Compiles a script for one display (ega: the 350-line mode) by running the
// program in-process. On success `events` holds the recording's events and
// `messages` the message-box texts the program showed. `seconds` is the
// playing time at the initial pace; `quit` tells whether the lesson ended
// through File > Quit (kxtutor needs it; a lesson for `kalvex --play` hands
// the diagram over instead).
struct LessonResult {
  std::vector<LessonEvent> events;
  std::vector<std::string> messages;
  double seconds = 0.0;
  int exitStatus = -1;
  bool quit = false;
};
bool compileLesson(const LessonScript& script, bool ega, const char* programPath, LessonResult& result,
                   LessonError& error);

// Writes a recording file: the float32 screen scale, then 10 bytes per event.
bool writeRecording(const char* path, float screenScale, const std::vector<LessonEvent>& events);
