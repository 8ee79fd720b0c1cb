// The Record, Playback and Stop commands of the Misc menu.
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "ui/ui.h"

namespace {

constexpr const char* kRecordingPattern = "*.rec";
constexpr const char* kCantCreate = "Can't open record file.";

}  // namespace

void commandRecord() {
  if (playbackRunning()) {
    playSound(2);  // no recording while one is being played
    return;
  }
  closeRecordingFiles();
  if (chooseFile(kRecordingPattern, recordingPath, sizeof recordingPath, false) < 0) return;
  // The tutorial edition writes only the header, the live edition every
  // event consumed from here on; the file is closed by Record, Playback,
  // Stop or the end of the program.
  if (!createRecordFile(recordingPath)) MessageBox(kCantCreate, 1);
}

void commandPlayback() {
  closeRecordingFiles();
  if (chooseFile(kRecordingPattern, recordingPath, sizeof recordingPath, true, true) < 0) return;
  openPlayback(recordingPath);
}

void commandStop() { closeRecordingFiles(); }
