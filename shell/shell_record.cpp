// The Record, Playback and Stop commands of the Misc menu.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "ui/ui.h"

namespace {

constexpr const char* kRecordingPattern = "*.rec";
constexpr const char* kCantCreate = "Can't open record file.";
constexpr const char* kCantWrite = "Can't write record file.";
constexpr const char* kReplace = "! Replace File?";

// The user's own last recording: the only name Record proposes (never a
// lesson or a recording that was played).
char gOwnRecording[kPathCapacity];

// Ends the recording being made; the user hears of a recording that could
// not be written whole.
void endRecording() {
  const bool was = recordingRunning();
  if (!finishRecording()) MessageBox(kCantWrite, 1);
  if (was) showDocumentTitle();
}

}  // namespace

void resetRecordCommands() { gOwnRecording[0] = '\0'; }

void commandRecord() {
  if (playbackRunning()) {
    playSound(2);  // no recording while one is being played
    return;
  }
  endRecording();
  stopPlayback();
  char path[kPathCapacity];
  std::snprintf(path, sizeof path, "%s", gOwnRecording);
  if (chooseFile(kRecordingPattern, path, sizeof path, false, false, "Record into") < 0) return;
  if (fileExists(path) && MessageBox(kReplace, 0) == 0) return;
  // The tutorial edition writes only the header, the live edition every
  // event consumed from here on; the file replaces its target when Record,
  // Playback, Stop or Quit ends the recording.
  if (!createRecordFile(path)) {
    MessageBox(kCantCreate, 1);
    return;
  }
  std::snprintf(gOwnRecording, sizeof gOwnRecording, "%s", path);
  std::snprintf(recordingPath, sizeof recordingPath, "%s", path);
}

void commandPlayback() {
  endRecording();
  stopPlayback();
  // a typed name that does not exist gets the playback's own message; the
  // live edition also offers a recording from the user's own computer
  if (chooseFile(kRecordingPattern, recordingPath, sizeof recordingPath, false, true, "Play the recording",
                 edition().liveInput) < 0)
    return;
  openPlayback(recordingPath);
}

void commandStop() {
  endRecording();
  stopPlayback();
}
