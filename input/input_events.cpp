// The event source. Every event the program consumes comes from the
// recording being played back, at a pace the viewer changes with 'f' and 's';
// in the live edition, whenever no recording plays, from the user's mouse and
// keyboard, written into the recording being made.
//
//   recorded events   the playback file or a scripted source, one event of lookahead
//   live events       the platform's input queue: pauses from real time, jitter of a
//                     press dropped, the close button resolved into keys
//   delivery          the one way out: recording, event clock, pointer, screenshots
//   held button       answered from the stream, so that a recording replays it
//
// Recordings are read and written with the codec of input_recording.cpp.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "document/document.h"
#include "input/input.h"
#include "platform/platform.h"

char recordingPath[4096];
static_assert(sizeof recordingPath == kPathCapacity, "a recording path as long as any other");
ProgramObservers gObservers;

namespace {

InputHost gHost;

void hostMessage(const char* text) {
  if (gHost.message) gHost.message(text);
}
void hostEnd() {
  if (gHost.end) gHost.end();
}
bool hostCloseRequested() { return gHost.closeRequested && gHost.closeRequested(); }

FILE* gPlaybackFile = nullptr;
FILE* gRecordFile = nullptr;          // the temporary file of gRecording while a recording is made
std::unique_ptr<ReplacingFile> gRecording;
bool gRecordFailed = false;           // a recording could not be written: the user is told at the next read
EventSource gEventSource = nullptr;   // replaces the playback file when set
void* gEventSourceContext = nullptr;
bool gScriptedOpen = false;           // the scripted source is playing
int gPace = 10;
long gEventsDelivered = 0;
long gEventClock = 0;                 // pace units, summed over the delivered events
bool gLastRecorded = false;           // the last event came from a recording

bool gPeeked = false;                 // one recorded event read ahead
ScriptedEvent gPeek{};

// live input
int gReadDepth = 0;                   // readEvent calls under way (a box shown from inside one nests)
bool gQuitPending = false;            // the close button waits for the main loop
int gQuitCancels = 0;                 // Escs sent to the dialogs open since the close button
bool gHandOverDue = false;            // a playback ended: tell the user the diagram is theirs
long gLastLiveMs = -1;                // input clock of the last live event delivered
bool gPressed = false;                // the left button went down and has not left its press point
int gPressX = 0, gPressY = 0;

constexpr int kInitialPace = 10;
constexpr int kMaxPace = 20;
constexpr int kEventBytes = kRecordingEventBytes;
constexpr int kHeaderBytes = kRecordingHeaderBytes;
constexpr double kMinScaleRatio = 0.97;   // recorded scale / screen scale accepted within 3 %
constexpr double kMaxScaleRatio = 1.03;
constexpr int kMsPerPauseUnit = 10;       // a pause unit at the initial pace
constexpr int kMaxPause = 32767;
constexpr int kPressSlop = 3;             // pixels a held pointer may wander before it counts as a drag
constexpr int kLiveWaitMs = 50;
constexpr int kLeftButton = 1;

constexpr int kKeyFaster = 'f';
constexpr int kKeySlower = 's';
constexpr int kKeyHalt = 27;
constexpr int kMaxLiveKeys = 64;      // keys taken at one look (the keyboard buffer holds no more)
constexpr int kMaxQuitCancels = 8;    // an edit field inside a dialog, the dialog, a box it asks: each takes one Esc
constexpr int kCtrlQ = kQuitKey, kScanQ = 16;  // the key the main loop takes for File > Quit

constexpr const char* kCantOpen = "Can't open playback file.";
constexpr const char* kCantRead = "Can't read playback file.";
constexpr const char* kOtherVideo = "RECORD file created with different video type.";
constexpr const char* kUserHalt = "User halt.";
constexpr const char* kHandOver = "The recording has ended: the diagram is yours now.";
constexpr const char* kCantWriteRecording = "Can't write record file.";

void closeFile(FILE*& file) {
  if (&file == &gPlaybackFile) {
    // the live user takes over from a recording that stops
    if ((gPlaybackFile || gScriptedOpen) && gHost.liveInput) {
      gHandOverDue = true;
      gLastLiveMs = inputClockMs();
    }
    gScriptedOpen = false;
    gPeeked = false;
  }
  if (&file == &gRecordFile) {
    file = nullptr;
    if (gRecording && !gRecording->commit()) gRecordFailed = true;
    gRecording.reset();
    return;
  }
  if (file) std::fclose(file);
  file = nullptr;
}

// A recording that cannot be written ends at once; the old file stays.
void recordingBroke() {
  gRecordFile = nullptr;
  if (gRecording) gRecording->abandon();
  gRecording.reset();
  gRecordFailed = true;
}

// ---------------------------------------------------------------------------
// Recorded events
// ---------------------------------------------------------------------------
bool readRecordedEvent(ScriptedEvent& e) {
  if (gEventSource) return gEventSource(e, gEventSourceContext);
  uint8_t raw[kEventBytes];
  if (!gPlaybackFile || std::fread(raw, 1, kEventBytes, gPlaybackFile) != kEventBytes) return false;
  e = decodeRecordedEvent(raw);
  return true;
}

bool nextRecordedEvent(ScriptedEvent& e) {
  if (gPeeked) {
    gPeeked = false;
    e = gPeek;
    return true;
  }
  return readRecordedEvent(e);
}

// A scripted source makes its events as the program goes, so it cannot be
// read ahead; a file can.
bool peekRecordedEvent(ScriptedEvent& e) {
  if (gEventSource) return false;
  if (!gPeeked) gPeeked = readRecordedEvent(gPeek);
  e = gPeek;
  return gPeeked;
}

// One live key, if any: the pace keys, Esc halts, everything else is dropped.
// The live edition hands over to the user on Esc (and on the close button,
// which then asks to quit) and drops the user's pointer while it plays.
void handleLiveKey() {
  if (gHost.liveInput) {
    InputEvent in;
    for (int n = 0; n < 1024 && inputNext(in); ++n) {
      if (in.kind == InputKind::Quit) {
        gQuitPending = true;
        gQuitCancels = 0;
        closeFile(gPlaybackFile);
      } else if (in.kind == InputKind::Key && in.character == kKeyHalt) {
        closeFile(gPlaybackFile);
      } else if (in.kind == InputKind::Key && in.character == kKeyFaster) {
        if (gPace > 0) --gPace;
      } else if (in.kind == InputKind::Key && in.character == kKeySlower) {
        if (gPace < kMaxPace) ++gPace;
      }
    }
    return;
  }
  // Every key waiting is taken now, so that an Esc behind pace keys halts at once.
  for (int n = 0; n < kMaxLiveKeys && keyWaiting(); ++n) {
    const int character = keyRead();
    if (character == 0) {
      if (keyWaiting()) keyRead();  // the scan code of an extended key
    } else if (character == kKeyFaster) {
      if (gPace > 0) --gPace;
    } else if (character == kKeySlower) {
      if (gPace < kMaxPace) ++gPace;
    } else if (character == kKeyHalt) {
      closeFile(gPlaybackFile);
      hostMessage(kUserHalt);
      hostEnd();
    }
  }
}

// ---------------------------------------------------------------------------
// Live events
// ---------------------------------------------------------------------------
int16_t pauseSince(long ms) {
  const long since = gLastLiveMs < 0 ? 0 : ms - gLastLiveMs;
  gLastLiveMs = std::max(gLastLiveMs, ms);
  return static_cast<int16_t>(std::clamp((since + kMsPerPauseUnit / 2) / kMsPerPauseUnit, 0L, long{kMaxPause}));
}

ScriptedEvent liveKey(int character, int scan, long ms) {
  return {0, static_cast<int16_t>((character & 0xff) | ((scan & 0xff) << 8)), static_cast<int16_t>(mouseX()),
          static_cast<int16_t>(mouseY()), pauseSince(ms)};
}

ScriptedEvent livePointer(int kind, int buttons, int x, int y, long ms) {
  return {static_cast<int16_t>(kind), static_cast<int16_t>(buttons), static_cast<int16_t>(x),
          static_cast<int16_t>(y), pauseSince(ms)};
}

// The program's event for one input event; false when it has none (the
// pointer's jitter while a press is held near its point).
bool translateLive(const InputEvent& in, bool mainLoop, ScriptedEvent& e) {
  switch (in.kind) {
    case InputKind::Key: e = liveKey(in.character, in.scan, in.ms); return true;
    case InputKind::Quit:
      // the main loop runs File > Quit for the key; a dialog is cancelled first
      if (mainLoop) {
        gQuitPending = false;
        gQuitCancels = 0;
        e = liveKey(kCtrlQ, kScanQ, in.ms);
      } else {
        gQuitPending = true;
        gQuitCancels = 1;
        e = liveKey(pckey::kEsc, pckey::kScanEsc, in.ms);
      }
      return true;
    case InputKind::Button:
      if (in.buttons & kLeftButton) {
        gPressed = true;
        gPressX = in.x;
        gPressY = in.y;
      } else {
        gPressed = false;
      }
      e = livePointer(1, in.buttons, in.x, in.y, in.ms);
      return true;
    case InputKind::Pointer:
      if (gPressed && (in.buttons & kLeftButton) && std::abs(in.x - gPressX) <= kPressSlop &&
          std::abs(in.y - gPressY) <= kPressSlop)
        return false;
      gPressed = false;
      e = livePointer(-1, in.buttons, in.x, in.y, in.ms);
      return true;
  }
  return false;
}

bool nextLiveEvent(bool mainLoop, ScriptedEvent& e) {
  for (;;) {
    // Every nested wait is cancelled in turn until the main loop runs File > Quit.
    if (gQuitPending && (mainLoop || gQuitCancels < kMaxQuitCancels)) {
      gQuitCancels = mainLoop ? 0 : gQuitCancels + 1;
      gQuitPending = !mainLoop;
      e = mainLoop ? liveKey(kCtrlQ, kScanQ, inputClockMs()) : liveKey(pckey::kEsc, pckey::kScanEsc, inputClockMs());
      return true;
    }
    InputEvent in;
    if (inputNext(in)) {
      if (translateLive(in, mainLoop, e)) return true;
      continue;
    }
    inputWait(0);  // the user sees what their last move did before anything else
    if (gObservers.liveWait ? !gObservers.liveWait() : platformHeadless()) return false;  // nobody can give input
    inputWait(kLiveWaitMs);
    if (gHost.idle) gHost.idle();
    if (hostCloseRequested() && terminationSignal()) return false;  // the program is ending on a signal
  }
}

void writeRecordedEvent(const ScriptedEvent& e) {
  if (!gRecordFile || !gHost.recordsEvents) return;
  uint8_t raw[kEventBytes];
  encodeRecordedEvent(raw, e);
  // flushed at once, so that a full disk ends the recording at the event it meets
  if (std::fwrite(raw, 1, kEventBytes, gRecordFile) != kEventBytes || std::fflush(gRecordFile) != 0) recordingBroke();
}

// ---------------------------------------------------------------------------
// Delivery
// ---------------------------------------------------------------------------
int deliver(const ScriptedEvent& e, bool recorded, int16_t& x, int16_t& y, int16_t& buttons, int16_t& key) {
  if (e.kind == 0) {
    buttons = static_cast<int8_t>(e.data & 0xff);
    key = static_cast<int8_t>((static_cast<uint16_t>(e.data) >> 8) & 0xff);
  } else {
    buttons = e.data;
  }
  x = e.x;
  y = e.y;
  if (!recorded) writeRecordedEvent(e);
  gEventClock += std::max<int16_t>(e.pause, 0);
  gLastRecorded = recorded;
  if (gHost.pointerMoved) gHost.pointerMoved(x, y);
  ++gEventsDelivered;
  noteEventDelivered(gEventsDelivered);
  present();
  return e.kind;
}

int deliverRecorded(const ScriptedEvent& e) {
  delay(eventPauseMs(e.pause));
  int16_t x, y, buttons, key;
  return deliver(e, true, x, y, buttons, key);
}

}  // namespace

void setInputHost(const InputHost& host) { gHost = host; }
const InputHost& inputHost() { return gHost; }

void liveKeysDuringWait() {
  if (!gHost.liveInput && playbackRunning()) handleLiveKey();
}

void resetPlayback() {
  closeRecordingFiles();
  gPace = kInitialPace;
  gEventsDelivered = 0;
  gEventClock = 0;
  gLastRecorded = false;
  gPeeked = false;
  gReadDepth = 0;
  gQuitPending = false;
  gQuitCancels = 0;
  gHandOverDue = false;
  gLastLiveMs = -1;
  gPressed = false;
  gRecordFailed = false;
  recordingPath[0] = '\0';
}

void closeRecordingFiles() {
  closeFile(gPlaybackFile);
  closeFile(gRecordFile);
}

int playbackPace() { return gPace; }

// Text entry plays at a fixed pace whatever the viewer chose.
int eventPauseMs(int pause) { return gHost.textEntryPace && gHost.textEntryPace() ? 2 * pause : gPace * pause; }
bool playbackRunning() { return gPlaybackFile != nullptr || gScriptedOpen; }

void setEventSource(EventSource source, void* context) {
  gEventSource = source;
  gEventSourceContext = context;
  gScriptedOpen = false;
  gPeeked = false;
}
long eventsDelivered() { return gEventsDelivered; }
long eventClock() { return gEventClock; }
bool lastEventRecorded() { return gLastRecorded; }
void stopPlayback() { closeFile(gPlaybackFile); }
bool recordingRunning() { return gRecordFile != nullptr; }

int readEvent(int16_t& x, int16_t& y, int16_t& buttons, int16_t& key) {
  if (hostCloseRequested() && terminationSignal()) return -2;  // the program is ending on a signal
  // a recording that broke ends visibly: the title loses "- recording" and the user is told
  if (gRecordFailed && gReadDepth == 0) {
    gRecordFailed = false;
    if (gHost.titleChanged) gHost.titleChanged();
    hostMessage(kCantWriteRecording);
  }
  // nested reads (a box shown from in here) are not the main loop's
  const bool mainLoop = gHost.mainLoopWaiting && gHost.mainLoopWaiting() && gReadDepth == 0;
  struct Depth {
    Depth() { ++gReadDepth; }
    ~Depth() { --gReadDepth; }
  } depth;
  if (playbackRunning()) {
    handleLiveKey();
    ScriptedEvent e;
    if (playbackRunning() && nextRecordedEvent(e)) {
      delay(eventPauseMs(e.pause));
      return deliver(e, true, x, y, buttons, key);
    }
    closeFile(gPlaybackFile);
  }
  if (!gHost.liveInput) return -2;
  if (gHandOverDue) {
    gHandOverDue = false;
    inputFlush();  // what the user did while the recording played is not theirs to act on
    if (gHost.titleChanged) gHost.titleChanged();
    if (!gQuitPending) hostMessage(kHandOver);
  }
  ScriptedEvent e;
  if (!nextLiveEvent(mainLoop, e)) return -2;
  return deliver(e, false, x, y, buttons, key);
}

// Held is what the stream says next: a recording holds the button with a
// pointer event that carries it; the live user holds it either in the next
// queued pointer event or, when nothing waits, on the mouse itself. The
// answer is delivered as a held pointer event, so recording it replays it.
bool leftButtonHeld() {
  ScriptedEvent e;
  if (playbackRunning()) {
    if (!peekRecordedEvent(e) || e.kind != -1 || !(e.data & kLeftButton)) return false;
    nextRecordedEvent(e);
    deliverRecorded(e);
    return true;
  }
  if (!gHost.liveInput) return false;
  InputEvent in;
  if (inputPeek(in)) {
    if (in.kind != InputKind::Pointer && in.kind != InputKind::Button) return false;
    if (!(in.buttons & kLeftButton)) return false;
    if (in.kind == InputKind::Pointer) inputNext(in);
    e = livePointer(-1, in.buttons, in.kind == InputKind::Pointer ? in.x : mouseX(),
                    in.kind == InputKind::Pointer ? in.y : mouseY(), in.ms);
  } else {
    const int live = mouseButtons();
    if (!(live & kLeftButton)) return false;
    e = livePointer(-1, live, mouseX(), mouseY(), inputClockMs());
  }
  gPressed = false;
  int16_t x, y, buttons, key;
  deliver(e, false, x, y, buttons, key);
  return true;
}

bool openPlayback(const char* path) {
  closeFile(gPlaybackFile);
  gHandOverDue = false;
  if (gEventSource) {
    gScriptedOpen = true;
    return true;
  }
  auto fail = [](FILE* file, const char* message) {
    if (file) std::fclose(file);
    hostMessage(message);
    if (gHost.playbackEndsProgram) hostEnd();
    return false;
  };
  FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return fail(nullptr, kCantOpen);
  uint8_t header[kHeaderBytes];
  if (std::fread(header, 1, kHeaderBytes, file) != kHeaderBytes) return fail(file, kCantRead);
  // A header that is not a number (or a zero scale) is another video type too.
  const double recorded = decodeRecordingHeader(header);
  const double ratio = gDoc.screenScale != 0.0f ? recorded / gDoc.screenScale : 0.0;
  if (!(ratio >= kMinScaleRatio && ratio <= kMaxScaleRatio)) return fail(file, kOtherVideo);
  gPlaybackFile = file;
  return true;
}

bool createRecordFile(const char* path) {
  closeFile(gRecordFile);
  gRecordFailed = false;
  auto recording = std::make_unique<ReplacingFile>(path);
  if (!recording->get()) return false;
  uint8_t header[kHeaderBytes];
  encodeRecordingHeader(header, gDoc.screenScale);
  if (std::fwrite(header, 1, kHeaderBytes, recording->get()) != kHeaderBytes || std::fflush(recording->get()) != 0)
    return false;
  gRecording = std::move(recording);
  gRecordFile = gRecording->get();
  gLastLiveMs = inputClockMs();  // the first pause counts from here
  return true;
}

bool finishRecording() {
  closeFile(gRecordFile);
  return !recordingFailed();  // the caller tells the user
}

bool recordingFailed() {
  const bool failed = gRecordFailed;
  gRecordFailed = false;
  return failed;
}
