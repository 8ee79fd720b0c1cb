// The event source under every widget: the one way the program reads its
// mouse and keyboard events, from a recording being played back or, in the
// live edition, from the user's own input queue (written into the recording
// being made); the pace of playback, the delays and the four sounds.
//
// The program above installs an InputHost: the few rules and reactions of
// its edition that the event source needs (it knows no widget and no menu).
#pragma once

#include <cstddef>
#include <cstdint>

// ===========================================================================
// The program's side
// ===========================================================================
struct InputHost {
  bool liveInput = false;                  // the user's input drives the program when no recording plays
  bool playbackEndsProgram = true;         // the end of a recording (or Esc) ends the program
  bool recordsEvents = false;              // a recording being made gets every event consumed
  void (*message)(const char* text) = nullptr;        // show a message and wait for its acknowledgement
  void (*end)() = nullptr;                 // orderly end of the program (does not return)
  bool (*closeRequested)() = nullptr;      // the window was closed and the program ends: stop waiting
  bool (*mainLoopWaiting)() = nullptr;     // the event being read goes to the main loop
  void (*pointerMoved)(int x, int y) = nullptr;       // the on-screen pointer follows a delivered event
  void (*titleChanged)() = nullptr;        // playing or recording started or stopped
  bool (*textEntryPace)() = nullptr;       // the Text tool types: recorded pauses at a fixed pace
  void (*idle)() = nullptr;                // the live input waits (every 50 ms): the program's own upkeep
};
void setInputHost(const InputHost& host);  // copied; the event source asks it from then on
const InputHost& inputHost();

// Watchers of the running program, filled only by tests, the lesson compiler
// and the browser's main (each restores what it found); nullptr: nobody watches.
struct ProgramObservers {
  void (*message)(const char* text, int kind) = nullptr;  // every text a message box shows, once it is drawn
  void (*box)(int left, int top, int right, int bottom) = nullptr;  // every raised box as it is drawn
  void (*shutdown)() = nullptr;            // the orderly end, before the screen is cleared
  void (*mainLoop)(int kind) = nullptr;    // the main loop handled an event of that kind
  bool (*liveWait)() = nullptr;            // live input waits; false ends the input
};
extern ProgramObservers gObservers;

// ===========================================================================
// Events and playback (input_events.cpp)
// ===========================================================================
int readEvent(int16_t& x, int16_t& y, int16_t& buttons, int16_t& key);  // next event: 1 mouse, -1 pointer only, 0 key, -2 end
bool leftButtonHeld();                     // the left button is still held: answered by the event stream (a held pointer event is taken)
long eventClock();                         // time of the last event delivered, pace units (10 ms at the initial pace)
bool openPlayback(const char* path);       // open a recording; on failure a message, then the end (tutorial) or false (live)
bool lastEventRecorded();                  // the last event delivered came from a recording
struct ScriptedEvent { int16_t kind, data, x, y, pause; };  // one event as a recording stores it
using EventSource = bool (*)(ScriptedEvent& event, void* context);  // false: the input has ended
void setEventSource(EventSource source, void* context);  // replaces every recording (the lesson compiler); nullptr restores files
void resetPlayback();                      // close recording files, pace 10, event count 0
int playbackPace();                        // pause multiplier 0..20 ('f' faster, 's' slower)
bool playbackRunning();                    // a recording is being played
bool recordingRunning();                   // a recording is being made
long eventsDelivered();                    // events readEvent delivered in this run
int eventPauseMs(int pause);               // wait before an event: 2 x pause with the Text tool, else pace x pause
void closeRecordingFiles();                // playback and record files closed and forgotten
void liveKeysDuringWait();                 // tutorial playback: the pace keys and Esc act also during a pause
bool createRecordFile(const char* path);   // a new recording with the screen-scale header, written beside the target and renamed over it when it ends; false when not created
bool finishRecording();                    // the recording being made ends: renamed over its target; false when it could not be written whole (the old file stays)
bool recordingFailed();                    // a recording could not be written (full disk ...) since the last look; the flag is cleared
void stopPlayback();                       // close the recording being played (the live user takes over)
extern char recordingPath[4096];           // the last recording played or made, offered by Playback (PATH_MAX)
constexpr int kQuitKey = 17;               // Ctrl+Q: the main loop runs File > Quit

// ===========================================================================
// The recording format (input_recording.cpp): a float32 screen scale, then
// 10-byte events of int16 kind, data, x, y and pause, little-endian
// ===========================================================================
constexpr int kRecordingHeaderBytes = 4;
constexpr int kRecordingEventBytes = 10;
void encodeRecordingHeader(uint8_t* out, float screenScale);    // 4 bytes
float decodeRecordingHeader(const uint8_t* in);                 // the screen scale
void encodeRecordedEvent(uint8_t* out, const ScriptedEvent& e); // 10 bytes
ScriptedEvent decodeRecordedEvent(const uint8_t* in);           // from 10 bytes
inline int16_t readLe16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }  // int16 little-endian

// ===========================================================================
// Delays and sounds (input_timing.cpp)
// ===========================================================================
void delay(int ms);                        // about ms milliseconds (busy loop, calibrated)
int delayOrInput(int ms);                  // the live user's delay: ends early on a key or a press, which it takes (a quit request stays queued); 1 cut short
void microDelay(int us);                   // about us microseconds
void playSound(int kind);                  // the four sounds 1..4; nothing when sound is off
extern int16_t soundEnabled;               // -1 silences every sound
void resetTiming();                        // forget the calibration (the next delay calibrates again)
unsigned loopsPerMs();                     // calibrated busy-loop iterations per millisecond (0: no waiting)
void busyLoop(long long iterations);       // that many calibrated-loop iterations (the window stays responsive)
double speakerPitch(double frequency);     // Hz the speaker sounds when asked for `frequency` (0 when silent)
unsigned firstLoopEstimate(long reads);    // loops per ms guessed from the clock reads of one tick
unsigned loopsFromTicks(unsigned estimate, long ticks);  // loops per ms after delay(550) took `ticks` (0: unusable)
