// Lesson scripts: the human-readable source of the tutorial recordings.
//
// A script names what the viewer sees pressed — a palette tool by its name, a
// menu item by its text, a dialog line by its variable, a button by its label,
// a state or process by its number — and gives diagram points once, in the
// coordinates of the 350-line display. The compiler drives the real program
// headless with the script and records every event the program consumes, so
// every press lands where the program's own layout code puts its target.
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

// One event as stored in a recording (the pause is in pace units).
using LessonEvent = ScriptedEvent;

// Reads a script; false with a message naming the line when it is malformed.
bool parseLessonScript(const std::string& text, LessonScript& script, std::string& error);

// Compiles a script for one display (ega: the 350-line mode) by running the
// program in-process. On success `events` holds the recording's events and
// `messages` the message-box texts the program showed; the run must end with
// File > Quit. `seconds` is the playing time at the initial pace.
struct LessonResult {
  std::vector<LessonEvent> events;
  std::vector<std::string> messages;
  double seconds = 0.0;
  int exitStatus = -1;
};
bool compileLesson(const LessonScript& script, bool ega, const char* programPath, LessonResult& result,
                   std::string& error);

// Writes a recording file: the float32 screen scale, then 10 bytes per event.
bool writeRecording(const char* path, float screenScale, const std::vector<LessonEvent>& events);
