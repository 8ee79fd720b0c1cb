// The event source read directly: decoding, the pointer, the pauses, the
// end of input, and the recording commands that need no file dialog.
#include <gtest/gtest.h>

#include "document/document.h"
#include "harness/harness.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "ui/ui.h"

using kxtest::PlaybackSource;
using kxtest::Recording;

namespace {

// What one readEvent call hands back. For a key event, buttons holds the character and key the
// scan code; for pointer events, buttons is the button mask.
struct Event {
  int kind;
  int16_t x, y, buttons, key;
};

Event next() {
  Event e{};
  e.key = 77;  // left unchanged by events other than keys
  e.kind = readEvent(e.x, e.y, e.buttons, e.key);
  return e;
}

}  // namespace

TEST(ReadEvent, DecodesEachKindOfEvent) {
  Recording rec;
  // raw takes kind, data, x, y and pause, so its -2 comes back as the button mask and -5, 700 as
  // the position. The bytes 0xE9 and 0x90 read as signed give 233 - 256 = -23 and 144 - 256 =
  // -112.
  rec.press(12, 34).move(600, 470, 0).key('q', 16).key(0, 75).key(0xE9, 0x90).raw(1, -2, -5, 700, 0);
  PlaybackSource source(rec);
  struct Expected {
    int kind, x, y, buttons, key;
  };
  const Expected expected[] = {
      {1, 12, 34, 1, 77},
      {-1, 600, 470, 0, 77},
      {0, 0, 0, 'q', 16},
      {0, 0, 0, 0, 75},                    // extended key: character 0, the scan code
      {0, 0, 0, -23, -112},                // both bytes sign-extended
      {1, -5, 700, -2, 77},                // the button mask is the whole 16 bits
  };
  for (const Expected& want : expected) {
    const Event e = next();
    EXPECT_EQ(e.kind, want.kind);
    EXPECT_EQ(e.x, want.x);
    EXPECT_EQ(e.y, want.y);
    EXPECT_EQ(e.buttons, want.buttons);
    EXPECT_EQ(e.key, want.key);
  }
  // Reads past the end keep giving -2 and are not counted, so consumed() stays at the six recorded
  // events.
  EXPECT_EQ(next().kind, -2);
  EXPECT_EQ(next().kind, -2) << "and stays ended";
  EXPECT_FALSE(playbackRunning());
  EXPECT_EQ(source.consumed(), 6);
}

TEST(ReadEvent, MovesThePointerToEveryEvent) {
  PlaybackSource source(Recording().move(101, 202).press(303, 404));
  next();
  EXPECT_EQ(mouseX(), 101);
  EXPECT_EQ(mouseY(), 202);
  next();
  EXPECT_EQ(mouseX(), 303);
  EXPECT_EQ(mouseY(), 404);
}

TEST(ReadEvent, WithoutPlaybackTheInputHasEnded) {
  // Clears whatever playback an earlier test left, since no source is set up here.
  resetPlayback();
  EXPECT_EQ(next().kind, -2);
}

TEST(ReadEvent, RecordedPressIsNotAHeldButton) {
  PlaybackSource source(Recording().press(320, 240));
  ASSERT_EQ(next().buttons, 1);
  // The recorded mask reaches the caller, while the live button state still reads as up.
  EXPECT_EQ(leftButtonUp(), 1);
}

// The pause in milliseconds is the recorded pause times the pace, or times 2 with the text tool.
// Three 's' keys raise the pace from 10 to 13, so 7 becomes 91, but still 14 for text.
TEST(ReadEvent, TextToolPlaysAtTwiceThePauseWhateverThePace) {
  const int16_t savedTool = currentTool;
  struct Case {
    int tool;
    int slower;   // 's' presses before the event
    int pause;
    int ms;
  };
  // pace starts at 10; each event read takes one live key
  const Case cases[] = {{kCompressor, 0, 7, 70}, {kTextTool, 0, 7, 14}, {kCompressor, 3, 7, 91}, {kTextTool, 3, 7, 14}};
  for (const Case& c : cases) {
    // Four events outlast the three reads at most below, so playback is still running when the
    // pause is asked for.
    PlaybackSource paced(Recording().move(1, 1).move(1, 1).move(1, 1).move(1, 1));
    for (int i = 0; i < c.slower; ++i) {
      keyPush('s', 31);
      next();
    }
    currentTool = static_cast<int16_t>(c.tool);
    EXPECT_EQ(eventPauseMs(c.pause), c.ms) << "tool " << c.tool << ", pace " << playbackPace();
  }
  // The tool is a global that later tests share; the loop uses EXPECT, so a failed case still gets
  // here.
  currentTool = savedTool;
}

TEST(RecordingCommands, StopEndsTheInput) {
  PlaybackSource source(Recording().move(1, 1).move(2, 2));
  // Shows that playback was live, with one event still unread, so the later -2 comes from the
  // stop.
  ASSERT_EQ(next().kind, -1);
  commandStop();
  EXPECT_FALSE(playbackRunning());
  EXPECT_EQ(next().kind, -2);
}

TEST(RecordingCommands, RecordDuringPlaybackOnlyBeeps) {
  PlaybackSource source(Recording().move(1, 1).move(2, 2));
  recordingPath[0] = '\0';
  commandRecord();
  EXPECT_TRUE(playbackRunning());
  EXPECT_EQ(recordingPath[0], '\0') << "no file dialog was offered";
  // The first event is still there to read: the refused command consumed nothing.
  EXPECT_EQ(next().kind, -1);
}

TEST(RecordingCommands, NewRecordingHoldsOnlyTheScreenScale) {
  kxtest::TempFolder folder;
  const std::string path = folder.file("new.rec");
  gDoc.screenScale = kxtest::kScale350;
  ASSERT_TRUE(createRecordFile(path.c_str()));
  // Closed before reading back, so the comparison sees the finished file.
  closeRecordingFiles();
  const std::vector<uint8_t> bytes = kxtest::readFile(path);
  EXPECT_EQ(bytes, Recording(kxtest::kScale350).bytes());
  EXPECT_FALSE(createRecordFile(folder.file("no/such/folder.rec").c_str()));
  gDoc.screenScale = 1.0f;
}
