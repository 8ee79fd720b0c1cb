// The event source: every event the program consumes comes from the
// recording being played back, at a pace the viewer changes with 'f' and 's'.
//
// Recording layout (little-endian): a float32 screen scale, then 10-byte
// events of int16 kind, data, x, y and pause. Kind 0 carries the character
// in the low data byte and the scan code in the high one; the other kinds a
// button mask. The file ends where the events end.
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "ui/ui.h"

char recordingPath[100];

namespace {

FILE* gPlaybackFile = nullptr;
FILE* gRecordFile = nullptr;
EventSource gEventSource = nullptr;   // replaces the playback file when set
void* gEventSourceContext = nullptr;
bool gScriptedOpen = false;           // the scripted source is playing
int gPace = 10;
long gEventsDelivered = 0;

constexpr int kInitialPace = 10;
constexpr int kMaxPace = 20;
constexpr int kEventBytes = 10;
constexpr int kHeaderBytes = 4;
constexpr double kMinScaleRatio = 0.97;   // recorded scale / screen scale accepted within 3 %
constexpr double kMaxScaleRatio = 1.03;

constexpr int kKeyFaster = 'f';
constexpr int kKeySlower = 's';
constexpr int kKeyHalt = 27;

constexpr const char* kCantOpen = "Can't open playback file.";
constexpr const char* kCantRead = "Can't read playback file.";
constexpr const char* kOtherVideo = "RECORD file created with different video type.";
constexpr const char* kUserHalt = "User halt.";

float leFloat(const uint8_t* p) {
  uint32_t bits = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                  (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void putLeFloat(uint8_t* p, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

void closeFile(FILE*& file) {
  if (file) std::fclose(file);
  file = nullptr;
  if (&file == &gPlaybackFile) gScriptedOpen = false;
}

// The next raw event, from the scripted source or the playback file.
bool nextRawEvent(uint8_t raw[kEventBytes]) {
  if (gEventSource) {
    ScriptedEvent e{};
    if (!gEventSource(e, gEventSourceContext)) return false;
    const int16_t fields[5] = {e.kind, e.data, e.x, e.y, e.pause};
    for (int i = 0; i < 5; ++i) {
      raw[2 * i] = static_cast<uint8_t>(fields[i] & 0xff);
      raw[2 * i + 1] = static_cast<uint8_t>((static_cast<uint16_t>(fields[i]) >> 8) & 0xff);
    }
    return true;
  }
  return std::fread(raw, 1, kEventBytes, gPlaybackFile) == kEventBytes;
}

// One live key, if any: the pace keys, Esc halts, everything else is dropped.
void handleLiveKey() {
  if (!keyWaiting()) return;
  const int character = keyRead();
  if (character == 0) {
    if (keyWaiting()) keyRead();  // the scan code of an extended key
    return;
  }
  if (character == kKeyFaster) {
    if (gPace > 0) --gPace;
  } else if (character == kKeySlower) {
    if (gPace < kMaxPace) ++gPace;
  } else if (character == kKeyHalt) {
    closeFile(gPlaybackFile);
    MessageBox(kUserHalt, 1);
    shutdown();
  }
}

}  // namespace

void resetPlayback() {
  closeRecordingFiles();
  gPace = kInitialPace;
  gEventsDelivered = 0;
  recordingPath[0] = '\0';
}

void closeRecordingFiles() {
  closeFile(gPlaybackFile);
  closeFile(gRecordFile);
}

int playbackPace() { return gPace; }

// Text entry plays at a fixed pace whatever the viewer chose.
int eventPauseMs(int pause) { return currentTool == kTextTool ? 2 * pause : gPace * pause; }
bool playbackRunning() { return gPlaybackFile != nullptr || gScriptedOpen; }

void setEventSource(EventSource source, void* context) {
  gEventSource = source;
  gEventSourceContext = context;
  gScriptedOpen = false;
}
long eventsDelivered() { return gEventsDelivered; }

int readEvent(int16_t& x, int16_t& y, int16_t& buttons, int16_t& key) {
  if (!playbackRunning()) return -2;
  handleLiveKey();
  uint8_t raw[kEventBytes];
  if (!playbackRunning() || !nextRawEvent(raw)) {
    closeFile(gPlaybackFile);
    return -2;
  }
  const int kind = readLe16(raw);
  if (kind == 0) {
    buttons = static_cast<int8_t>(raw[2]);
    key = static_cast<int8_t>(raw[3]);
  } else {
    buttons = readLe16(raw + 2);
  }
  x = readLe16(raw + 4);
  y = readLe16(raw + 6);
  const int pause = readLe16(raw + 8);
  delay(eventPauseMs(pause));
  setPointerPosition(x, y);
  ++gEventsDelivered;
  noteEventDelivered(gEventsDelivered);
  present();
  return kind;
}

void openPlayback(const char* path) {
  closeFile(gPlaybackFile);
  if (gEventSource) {
    gScriptedOpen = true;
    return;
  }
  FILE* file = std::fopen(path, "rb");
  if (!file) {
    MessageBox(kCantOpen, 1);
    shutdown();
  }
  uint8_t header[kHeaderBytes];
  if (std::fread(header, 1, kHeaderBytes, file) != kHeaderBytes) {
    std::fclose(file);
    MessageBox(kCantRead, 1);
    shutdown();
  }
  // A header that is not a number (or a zero scale) is another video type too.
  const double recorded = leFloat(header);
  const double ratio = gDoc.screenScale != 0.0f ? recorded / gDoc.screenScale : 0.0;
  if (!(ratio >= kMinScaleRatio && ratio <= kMaxScaleRatio)) {
    std::fclose(file);
    MessageBox(kOtherVideo, 1);
    shutdown();
  }
  gPlaybackFile = file;
}

bool createRecordFile(const char* path) {
  closeFile(gRecordFile);
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  uint8_t header[kHeaderBytes];
  putLeFloat(header, gDoc.screenScale);
  if (std::fwrite(header, 1, kHeaderBytes, file) != kHeaderBytes) {
    std::fclose(file);
    return false;
  }
  std::fflush(file);
  gRecordFile = file;
  return true;
}
