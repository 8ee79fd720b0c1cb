// Test harness: build recordings, run the program on them, look at the result.
//
// A recording is built in memory with Recording and run in-process with
// runKxtutor(): the program gets a fresh short temporary folder (/tmp/kx...)
// holding copies of the run-time data (fonts, logo, help file, species ...)
// and the recording under the lesson's name, runs headless with CPU_COUNT=0,
// and the RunResult tells how it went. gDoc is left as the run left it.
//
//   kxtest::Recording rec;                       // header 1.0 (640x480)
//   rec.press(100, 200).release(100, 200);       // a click in the drawing area
//   kxtest::RunResult r = kxtest::runKxtutor(rec);
//   EXPECT_EQ(r.lastMessage, "Bad playback file.");   // the recording ended
//   EXPECT_EQ(gDoc.modified, 1);
//
// Positions are screen pixels; pauses are in pace units (CPU_COUNT=0 makes
// every wait zero, so they only matter when a test sets a CPU_COUNT).
// Every message box of the run is answered by the recording's next events;
// once the recording has ended, questions are answered OK (Enter) at once,
// and the run ends with "Bad playback file." in the main loop.
//
// Other pieces:
//   RunOptions::afterEvent   code run by the main loop after each event it
//                            handled (a test can throw CalcAbort from there by
//                            calling checkFloatingPoint / abandonCalculation)
//   RunResult::screen        the picture just before shutdown cleared it
//   PlaybackSource           feeds a recording to readEvent for a dialog or
//                            input loop called directly (no program run)
//   useDataFont()            fonts and data font for unit tests that draw text
//   runKxtutorBinary()       the real kxtutor executable as a child process
//   Recording::menu(m, i)    presses on menu title m and its item i (needs the
//                            generated fonts: the item height follows the font)
//   PrivateXServer           an Xvfb of the test's own for a real SDL window
//                            (harness_xvfb.h)
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness/test_files.h"
#include "calc/calc.h"
#include "shell/shell.h"

namespace kxtest {

constexpr float kScale480 = 1.0f;      // recordings made on a 640x480 display
constexpr float kScale350 = 0.7292f;   // recordings made on a 640x350 display

// One 10-byte event as stored.
struct RecordedEvent {
  int16_t kind;    // 1 mouse, -1 pointer only, 0 key
  int16_t data;    // button mask, or character | scan << 8 for a key
  int16_t x, y;
  int16_t pause;   // pace units
};

class Recording {
 public:
  explicit Recording(float screenScale = kScale480) : scale_(screenScale) {}
  Recording& mouse(int x, int y, int buttons, int pause = 0);   // kind 1 with a button mask
  Recording& press(int x, int y, int pause = 0);                // kind 1, left button down
  Recording& release(int x, int y, int pause = 0);              // kind 1, no button
  Recording& click(int x, int y, int pause = 0);                // press then release at the point
  Recording& move(int x, int y, int buttons = 0, int pause = 0);  // kind -1 (pointer only)
  Recording& key(int character, int scanCode = 0, int pause = 0);  // kind 0
  Recording& text(const char* characters);                      // one key event per character
  Recording& enter();                                           // key 13 / scan 28
  Recording& escape();                                          // key 27 / scan 1
  Recording& raw(int kind, int data, int x, int y, int pause);  // anything, e.g. an unknown kind
  Recording& menu(int menu, int item);                          // press on the title, press on the item
  int size() const { return static_cast<int>(events_.size()); }
  const std::vector<RecordedEvent>& events() const { return events_; }
  float scale() const { return scale_; }
  std::vector<uint8_t> bytes() const;       // the file image: header and events
  bool save(const std::string& path) const; // writes bytes() to a file

 private:
  float scale_;
  std::vector<RecordedEvent> events_;
};

// A file to put into the program folder before the run.
struct ExtraFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

struct RunOptions {
  bool ega = false;                        // KX_ADAPTER=ega: the 640x350 mode, "ega" recordings
  int lesson = 1;                          // the argument; the recording is saved as <vga|ega>tuto<lesson>.rec
  std::optional<std::vector<std::string>> arguments;  // the arguments after the program name (default: the lesson)
  std::string programPath;                 // argument 0 relative to the folder (default "kxtutor")
  bool writeRecording = true;              // false: no recording file at all
  std::vector<uint8_t> rawRecording;       // when not empty: these bytes instead of the Recording's
  std::vector<ExtraFile> files;            // more files in the program folder
  std::vector<std::string> skipData;       // run-time data files not to copy ("kxlogo.img", or "*.fon" by extension)
  std::vector<std::pair<int, int>> liveKeys;  // (character, scan) pushed on the live keyboard before the run
  std::function<void(int kind)> afterEvent;   // called by the main loop after each event it handled
  bool keepFolder = false;                 // leave the temporary folder (its path is in RunResult::folder)
  std::vector<std::pair<std::string, std::string>> environment;  // runKxtutorBinary: set in the child after the
                                           // defaults (an empty value unsets the name)
  bool readOnlyFolder = false;             // runKxtutorBinary: a program folder the child cannot write (it runs
                                           // as user nobody when the tests run as root, who may write anywhere)
  std::string workingFolder;               // runKxtutorBinary: the child's working folder ("" = the test's)
};

struct RunResult {
  int status = -1;                         // runProgram's exit status
  std::string lastMessage;                 // the last message-box text ("" when none): how the run ended
  std::vector<std::string> messages;       // every message-box text in order
  std::vector<int> messageKinds;           // their kinds (0 question, 1 message)
  std::string out;                         // what the run printed on standard output
  ErrorLog errors{};                       // the error log as the run left it
  std::vector<uint8_t> screen;             // framebuffer just before shutdown cleared it (empty: no shutdown)
  int width = 0, height = 0;               // its size
  long events = 0;                         // events the recording delivered
  std::string folder;                      // the program folder used (removed unless keepFolder)
  int pixel(int x, int y) const;           // colour index in `screen`, -1 outside
  bool shown(const std::string& text) const;  // a message box showed exactly this text
};

RunResult runKxtutor(const Recording& recording, const RunOptions& options = {});

// The live edition in-process, headless with CPU_COUNT=0, in a fresh folder
// that is also the working folder of the run (the file dialog lists it).
// Whenever the program waits for input with nothing queued the driver is
// called; it queues the user's next moves (pushClick, pushKey ...) and returns
// true, or returns false when the user has nothing more to do (the input ends
// and the program shuts down). options.files go into the folder.
using LiveDriver = std::function<bool()>;
RunResult runKalvex(const std::vector<std::string>& arguments, const LiveDriver& driver,
                    const RunOptions& options = {});
void pushPointer(int x, int y, int buttons = 0, long ms = -1);  // a pointer move (ms: input clock, -1 now)
void pushButtons(int x, int y, int buttons, long ms = -1);      // a button change, the mask after it
void pushClick(int x, int y);                                   // move there, press and release
void pushKey(int character, int scanCode = 0);
void pushText(const char* text);                                // one key per character
void pushQuit();                                                // the window's close button (or Ctrl+Q)

// The real executable, copied with its data into a short temporary folder and
// run as a child process (headless, CPU_COUNT=0). With readOnlyFolder the
// child's own files must go elsewhere: give it a workingFolder and, for its
// temporary files, a TMPDIR that user nobody may write (childMayWrite).
struct ProcessResult {
  int status = -1;                         // exit status; -1 when it did not end normally
  std::string out, err;
  std::vector<std::string> folderFiles;    // names in the program folder after the run, sorted
};
ProcessResult runKxtutorBinary(const std::vector<std::string>& arguments, const Recording* recording,
                               const RunOptions& options = {});

// Copies the run-time data (fonts, logo, help ...; no recordings, no
// executables) into a folder so that a program run there finds it.
void copyRuntimeData(const TempFolder& folder);

// Opens a folder to every user (mode 1777), so that a child that runs as
// user nobody (readOnlyFolder) may create files in it.
void childMayWrite(const TempFolder& folder);

// Sets (or with nullptr removes) an environment variable while it lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_, old_;
  bool had_;
};

// Feeds a recording to readEvent without running the program, so that a
// dialog or input loop can be tested by calling it directly. While it lives
// CPU_COUNT is 0 (no waits); gDoc.screenScale takes the recording's scale.
class PlaybackSource {
 public:
  explicit PlaybackSource(const Recording& recording);
  ~PlaybackSource();                                  // closes the playback
  PlaybackSource(const PlaybackSource&) = delete;
  PlaybackSource& operator=(const PlaybackSource&) = delete;
  long consumed() const;                              // events read from it so far

 private:
  ScopedEnv noWaits_{"CPU_COUNT", "0"};
  TempFolder folder_;
  long start_;
};

// Feeds a recording to readEvent as PlaybackSource does, and keeps the screen
// as it was when event `at` was asked for: what a modal loop showed while it
// waited for that event (at = 0: as it first came up).
class ScreenWhenAsked {
 public:
  ScreenWhenAsked(const Recording& recording, size_t at);
  ~ScreenWhenAsked();                                 // the recording's files come back
  ScreenWhenAsked(const ScreenWhenAsked&) = delete;
  ScreenWhenAsked& operator=(const ScreenWhenAsked&) = delete;
  const std::vector<uint8_t>& screen() const { return shot_; }  // empty: never asked for

 private:
  static bool next(ScriptedEvent& event, void* context);
  ScopedEnv noWaits_{"CPU_COUNT", "0"};
  std::vector<RecordedEvent> events_;
  size_t next_ = 0, at_;
  std::vector<uint8_t> shot_;
};

// Unit tests that draw text without running the program: registers the
// generated fonts and selects the data font (charWidth, lineHeight set).
void useDataFont();

std::vector<uint8_t> screenCopy();           // the current framebuffer

}  // namespace kxtest
