// The live edition's recovery copy, in-process: kept while the document has
// unsaved changes and at a signal, removed by a normal end, offered at the
// next start ("Recover unsaved changes to NAME?") with the document as it was.
// The tutorial edition keeps none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "document/document.h"
#include "harness/harness.h"
#include "live_support.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

using live_test::clickMenu;
using live_test::enter;
using live_test::escape;
using live_test::Steps;

constexpr int kDeleteScan = 83;

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
  return names;
}

std::vector<uint8_t> documentBytes() {
  std::vector<uint8_t> bytes(kMaxDocumentFileBytes);
  bytes.resize(static_cast<size_t>(encodeDocument(gDoc, bytes.data(), kMaxDocumentFileBytes)));
  return bytes;
}

// The copy a run left, as a later run finds it: renamed to a process that no longer runs.
std::string leftByAnEndedRun(const std::string& folder) {
  for (const std::string& name : filesIn(folder)) {
    if (name.rfind("recovery-", 0) != 0) continue;
    const std::string ended = folder + "recovery-999999999.kxr";
    fs::rename(folder + name, ended);
    return ended;
  }
  return "";
}

TEST(LiveRecovery, ASignalKeepsTheCopyAndTheNextStartOffersIt) {
  kxtest::TempFolder state;
  kxtest::ScopedEnv home("XDG_STATE_HOME", state.path().c_str());
  const std::string folder = state.file("kalvex/");
  for (const int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig);
    std::vector<uint8_t> edited;
    Steps s;
    s.then([] { kxtest::pushClick(200, 200); })                // an Infinite Source: unsaved changes
        .then([] { kxtest::pushClick(300, 260); })             // and another
        .then([&] {
          edited = documentBytes();
          std::raise(sig);                                     // only noted; the program ends from its wait
        })
        .then([] {
          ADD_FAILURE() << "the program went on after the signal";
          return false;
        });
    kxtest::RunOptions options;
    options.keepFolder = true;
    kxtest::RunResult r = kxtest::runKalvex({}, s.driver(), options);
    EXPECT_EQ(r.status, 128 + sig);
    std::vector<std::string> left = filesIn(r.folder);
    for (const std::string& name : left) {
      EXPECT_EQ(name.find(".kxtmp"), std::string::npos) << name;
      EXPECT_EQ(name.find(".xxx"), std::string::npos) << name;
    }
    fs::remove_all(r.folder);
    ASSERT_EQ(filesIn(folder).size(), 1u) << "one recovery copy";
    ASSERT_FALSE(leftByAnEndedRun(folder).empty());

    // the next start asks, and OK brings the document back as it was edited, still unsaved
    std::vector<uint8_t> recovered;
    int modified = -1;
    Steps next;
    next.then([] { enter(); })
        .then([&] {
          recovered = documentBytes();
          modified = gDoc.modified;
          return false;
        });
    kxtest::RunResult again = kxtest::runKalvex({}, next.driver());
    EXPECT_EQ(again.status, 0);
    ASSERT_FALSE(again.messages.empty());
    EXPECT_EQ(again.messages[0], "Recover unsaved changes to untitled?");
    EXPECT_EQ(recovered, edited);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{}) << "a normal end removes the copy";
  }
}

// A saved document leaves no copy; CANCEL to the offer removes the one left.
TEST(LiveRecovery, SaveAndQuitRemoveTheCopyAndCancelDropsIt) {
  kxtest::TempFolder state;
  kxtest::ScopedEnv home("XDG_STATE_HOME", state.path().c_str());
  const std::string folder = state.file("kalvex/");
  std::vector<std::string> whileModified, afterSave;
  Steps s;
  s.then([] { kxtest::pushClick(200, 200); })
      .then([&] {
        whileModified = filesIn(folder);
        clickMenu("File", "Save As...");
      })
      .then([] {
        live_test::clickTarget("name field");
        for (int k = 0; k < 12; ++k) kxtest::pushKey(0, kDeleteScan);
        kxtest::pushText("kept.kx1");
        enter();
        enter();
      })
      .then([&] {
        afterSave = filesIn(folder);
        kxtest::pushClick(300, 260);                           // changed again
      })
      .then([] { std::raise(SIGTERM); })
      .then([] { return false; });
  kxtest::RunResult r = kxtest::runKalvex({}, s.driver());
  EXPECT_EQ(whileModified.size(), 1u) << "a copy as soon as something is unsaved";
  EXPECT_EQ(afterSave, std::vector<std::string>{}) << "Save removed it";
  ASSERT_FALSE(leftByAnEndedRun(folder).empty());
  Steps cancel;
  cancel.then([] { escape(); }).then([] { return false; });
  kxtest::RunResult again = kxtest::runKalvex({}, cancel.driver());
  ASSERT_FALSE(again.messages.empty());
  EXPECT_EQ(again.messages[0], "Recover unsaved changes to kept.kx1?");
  EXPECT_EQ(gDoc.stateCount, 0) << "CANCEL: the empty document";
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{});
}

// The tutorial edition keeps no copy, whatever it plays.
TEST(LiveRecovery, TheTutorialEditionKeepsNone) {
  kxtest::TempFolder state;
  kxtest::ScopedEnv home("XDG_STATE_HOME", state.path().c_str());
  kxtest::Recording recording;
  recording.press(200, 200).release(200, 200);
  kxtest::RunResult r = kxtest::runKxtutor(recording);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(fs::exists(state.file("kalvex"))) << "nothing in the state folder";
  EXPECT_FALSE(fs::exists(state.file("kxtutor")));
}

}  // namespace
