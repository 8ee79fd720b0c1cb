// Misc > Record in the live edition, in-process: it asks before it replaces
// a recording, proposes no name but the user's own last recording, replaces
// the file only when the recording ends, and a recording the disk cannot
// hold ends with "Can't write record file." and the title without
// "- recording".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/document.h"
#include "harness/harness.h"
#include "input/input.h"
#include "live_support.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kReplace = "! Replace File?";
constexpr const char* kCantWrite = "Can't write record file.";
constexpr const char* kHandOver = "The recording has ended: the diagram is yours now.";
constexpr int kDeleteScan = 83;
constexpr int kNameField = 12;

using live_test::clickMenu;
using live_test::clickTarget;
using live_test::enter;
using live_test::escape;
using live_test::Steps;

const std::vector<uint8_t> kOldRecording = {0, 0, 128, 63, 1, 0, 0, 0, 10, 0, 20, 0, 0, 0};  // scale 1.0, one event

// Types a name over whatever the name field holds, then OK.
void typeName(const char* name) {
  clickTarget("name field");
  for (int k = 0; k < kNameField; ++k) kxtest::pushKey(0, kDeleteScan);
  kxtest::pushText(name);
  enter();
  enter();
}

TEST(LiveRecord, AnExistingRecordingIsReplacedOnlyWhenTheUserSaysSoAndTheRecordingEnds) {
  std::vector<uint8_t> duringRecording;
  Steps s;
  s.then([] { clickMenu("Misc", "Record"); })
      .then([] { typeName("mine.rec"); })
      .then([] { escape(); })                               // CANCEL to "! Replace File?"
      .then([] { clickMenu("Misc", "Record"); })
      .then([] { typeName("mine.rec"); })
      .then([] { enter(); })                                // OK: the recording starts
      .then([&] {
        duringRecording = kxtest::readFile("mine.rec");
        kxtest::pushClick(200, 200);                        // an Infinite Source
      })
      .then([] { clickMenu("Misc", "Stop"); })
      .then([] { return false; });
  kxtest::RunOptions options;
  options.files = {{"mine.rec", kOldRecording}, {"vgatuto1.rec", kOldRecording}};
  options.keepFolder = true;
  kxtest::RunResult r = kxtest::runKalvex({}, s.driver(), options);
  EXPECT_EQ(r.messages, (std::vector<std::string>{kReplace, kReplace}));
  EXPECT_EQ(duringRecording, kOldRecording) << "the old recording stays until the new one ends";
  const std::vector<uint8_t> now = kxtest::readFile(r.folder + "mine.rec");
  ASSERT_GT(now.size(), 4u + 10u * 3u);
  EXPECT_EQ(std::vector<uint8_t>(now.begin(), now.begin() + 4), std::vector<uint8_t>(kOldRecording.begin(), kOldRecording.begin() + 4));
  EXPECT_EQ(kxtest::readFile(r.folder + "vgatuto1.rec"), kOldRecording) << "a lesson is never touched";
  for (const auto& entry : fs::directory_iterator(r.folder))
    EXPECT_EQ(entry.path().filename().string().find(".kxtmp"), std::string::npos) << entry.path();
  fs::remove_all(r.folder);
}

// The name Record proposes: nothing at first (not the lesson just played,
// not the first recording listed, so OK at once records nothing and touches
// nothing), then the user's own last recording (OK asks to replace it).
TEST(LiveRecord, ProposesOnlyTheUsersOwnLastRecording) {
  bool recordingAfterPlainOk = true;
  Steps s;
  s.then([] { enter(); })                                   // the played recording hands the diagram over
      .then([] { clickMenu("Misc", "Record"); })
      .then([] { enter(); })                                // OK on what is proposed
      .then([&] {
        recordingAfterPlainOk = recordingRunning();
        clickMenu("Misc", "Record");
      })
      .then([] { typeName("own.rec"); })
      .then([] { clickMenu("Misc", "Stop"); })
      .then([] { clickMenu("Misc", "Record"); })
      .then([] { enter(); })                                // OK on what is proposed: own.rec
      .then([] { escape(); })                               // CANCEL to "! Replace File?"
      .then([] { return false; });
  kxtest::RunOptions options;
  options.files = {{"vgatuto1.rec", kOldRecording}, {"aaa.rec", kOldRecording}};
  options.keepFolder = true;
  kxtest::RunResult r = kxtest::runKalvex({"--play", "vgatuto1.rec"}, s.driver(), options);
  EXPECT_TRUE(s.allUsed());
  EXPECT_FALSE(recordingAfterPlainOk) << "nothing was proposed, so nothing records";
  EXPECT_EQ(r.messages, (std::vector<std::string>{kHandOver, kReplace})) << "asked only about the user's own recording";
  EXPECT_EQ(kxtest::readFile(r.folder + "aaa.rec"), kOldRecording);
  EXPECT_EQ(kxtest::readFile(r.folder + "vgatuto1.rec"), kOldRecording);
  EXPECT_GE(kxtest::readFile(r.folder + "own.rec").size(), 4u);
  fs::remove_all(r.folder);
}

// The close button ends a recording as Stop does: the file is complete.
TEST(LiveRecord, TheCloseButtonEndsTheRecordingWithItsFileWritten) {
  Steps s;
  s.then([] { clickMenu("Misc", "Record"); })
      .then([] { typeName("closed.rec"); })
      .then([] { kxtest::pushClick(200, 200); })            // an Infinite Source
      .then([] { kxtest::pushQuit(); })                     // the window's close button
      .then([] { enter(); });                               // "! File Not Saved.  Quit?" OK
  kxtest::RunOptions options;
  options.keepFolder = true;
  kxtest::RunResult r = kxtest::runKalvex({}, s.driver(), options);
  EXPECT_TRUE(s.allUsed());
  const std::vector<uint8_t> written = kxtest::readFile(r.folder + "closed.rec");
  EXPECT_GT(written.size(), 4u + 10u * 3u);
  EXPECT_EQ((written.size() - 4) % 10, 0u);
  for (const auto& entry : fs::directory_iterator(r.folder))
    EXPECT_EQ(entry.path().filename().string().find(".kxtmp"), std::string::npos) << entry.path();
  fs::remove_all(r.folder);
}

// Playback of a typed name that is not there says so.
TEST(LiveRecord, PlaybackOfAMissingNameSaysSo) {
  Steps s;
  s.then([] { clickMenu("Misc", "Playback"); })
      .then([] { typeName("nowhere.rec"); })
      .then([] { enter(); })
      .then([] { return false; });
  kxtest::RunResult r = kxtest::runKalvex({}, s.driver());
  EXPECT_EQ(r.messages, std::vector<std::string>{"Can't open playback file."});
}

// A recording on a disk that fills up ends at once, visibly.
TEST(LiveRecord, ARecordingOnAFullDiskSaysSoAndEnds) {
  if (geteuid() != 0) GTEST_SKIP() << "the full disk is a tmpfs, which needs root";
  kxtest::TempFolder place;
  const std::string disk = place.file("disk");
  fs::create_directories(disk);
  if (std::system(("mount -t tmpfs -o size=64k kxtest " + disk + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "mount refused";
  struct Unmount {
    std::string at;
    ~Unmount() { std::system(("umount " + at).c_str()); }
  } unmount{disk};
  // one page left: the header and some hundred events fit, then the disk is full
  { std::ofstream(disk + "/spare", std::ios::binary) << std::string(4096, 's'); }
  {
    std::ofstream filler(disk + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 1000 && filler.write(block.data(), 4096); ++i) {
    }
  }
  fs::remove(disk + "/spare");

  std::vector<std::string> titles;
  bool sawFailure = false;
  Steps s;
  s.then([&] {
         // the recording's name in the working folder is a link onto the full disk
         fs::create_symlink(disk + "/full.rec", "full.rec");
         clickMenu("Misc", "Record");
       })
      .then([] { typeName("full.rec"); })
      .then([&] {
        titles.push_back(recordingRunning() ? "recording" : "not recording");
        for (int i = 0; i < 900; ++i) kxtest::pushPointer(100 + i % 300, 100 + i % 200);
      })
      .then([&] {
        sawFailure = !recordingRunning();
        enter();  // the message
      })
      .then([] { return false; });
  kxtest::RunOptions options;
  options.keepFolder = true;
  kxtest::RunResult r = kxtest::runKalvex({}, s.driver(), options);
  fs::remove_all(r.folder);
  EXPECT_EQ(titles, std::vector<std::string>{"recording"});
  EXPECT_TRUE(sawFailure) << "the recording ended";
  EXPECT_TRUE(r.shown(kCantWrite));
  EXPECT_FALSE(fs::exists(disk + "/full.rec")) << "no torn recording in its place";
  for (const auto& entry : fs::directory_iterator(disk))
    EXPECT_EQ(entry.path().filename().string().find(".kxtmp"), std::string::npos) << entry.path();
}

}  // namespace
