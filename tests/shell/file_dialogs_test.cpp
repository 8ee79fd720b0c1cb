// The file dialogs of Read/Save Specie Data and the DXF conversion, driven
// by recorded keys: the offer to save a changed specie table, and the output
// name of a DXF file with its replace question.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "reports/reports.h"
#include "shell/dialog_fixture.h"

using namespace files_test;

namespace {

// Runs offerSpeciesSave and convertToDxf against recorded keys and checks what they return, show
// and leave on disk. Each table case works in its own DialogSession, which enters a fresh
// temporary folder and plays the keys, while a BoxLog collects the message texts. The tests share
// the global gDoc, so the document is reset around them and before each case.
class SpeciesFile : public ::testing::Test {
 protected:
  void SetUp() override { initDocument(); }
  void TearDown() override { initDocument(); }
  TempDir dir;
};

}  // namespace

TEST_F(SpeciesFile, NothingToOfferWhenTheTableIsUnchanged) {
  // No keys are recorded here, since with a zero flag the call is expected to return 1 without
  // showing a message.
  gDoc.speciesModified = 0;
  BoxLog log;
  EXPECT_EQ(offerSpeciesSave(), 1);
  EXPECT_TRUE(log.shown().empty());
}

TEST_F(SpeciesFile, OfferToSaveTheChangedTable) {
  struct Case {
    const char* what;
    kxtest::Recording keys;
    bool existing;     // a Kalvex.sp1 is there already
    bool unwritable;   // the file cannot be written
    int result;
    bool flagKept;
    bool written;
  };
  // Each key answers one prompt in turn: the save question, the file dialog with its suggested
  // name, then the replace question if Kalvex.sp1 exists.
  kxtest::Recording cancelQuestion, cancelDialog, save, declineReplace, replace;
  cancelQuestion.escape();
  cancelDialog.enter().escape();
  save.enter().enter();
  declineReplace.enter().enter().escape();
  replace.enter().enter().enter();
  // Cancelling the question returns 1 and clears the flag, so the changes are given up. Backing
  // out later, or failing to write, returns 0 and keeps the flag set.
  const Case cases[] = {
      {"CANCEL to the question", cancelQuestion, false, false, 1, false, false},
      {"file dialog cancelled", cancelDialog, false, false, 0, true, false},
      {"saved under the suggested name", save, false, false, 1, false, true},
      {"replacement declined", declineReplace, true, false, 0, true, false},
      {"replacement confirmed", replace, true, false, 1, false, true},
      {"not written: the changes stay marked", save, false, true, 0, true, false},
  };
  for (const Case& c : cases) {
    initDocument();
    DialogSession session;
    kxtest::writeFile(session.file("other.sp1"), {1});  // the dialog suggests a name when it lists files
    // Two bytes are enough to tell the old file from a newly written one by size alone.
    if (c.existing) kxtest::writeFile(session.file("Kalvex.sp1"), {7, 7});
    // a link to a folder that is not there: nothing can be written through it
    if (c.unwritable) std::filesystem::create_symlink(session.file("no/such/Kalvex.sp1"), session.file("Kalvex.sp1"));
    gDoc.speciesModified = 1;
    session.play(c.keys);
    BoxLog log;
    EXPECT_EQ(offerSpeciesSave(), c.result) << c.what;
    EXPECT_EQ(gDoc.speciesModified, c.flagKept ? 1 : 0) << c.what;
    ASSERT_FALSE(log.shown().empty()) << c.what;
    EXPECT_EQ(log.shown()[0], "! Save changes to specie data?") << c.what;
    if (c.unwritable) {
      // The failure text comes after the question, so it is looked for at the end of the log.
      EXPECT_EQ(log.shown().back(), "Can't Open Input/Output File") << c.what;
    }
    size_t size = kxtest::readFile(session.file("Kalvex.sp1")).size();
    // A written table takes 106 + 6 * 70 = 526 bytes; a declined replacement leaves the old 2, and
    // a file that can't be read counts as 0.
    EXPECT_EQ(size, c.written ? 106u + 6 * 70 : c.existing ? 2u : 0u) << c.what;
  }
}

TEST(DxfExport, AsksForTheOutputName) {
  struct Case {
    const char* what;
    bool report, existingOutput;
    kxtest::Recording keys;
    std::vector<std::string> messages;
    bool converted;
  };
  kxtest::Recording accept, acceptThenCancel, cancel;
  accept.enter().enter();
  acceptThenCancel.enter().escape();
  cancel.escape();
  const Case cases[] = {
      {"converted under the suggested name", true, false, accept, {}, true},
      {"existing output replaced", true, true, accept, {"! Replace File?"}, true},
      {"replacement declined", true, true, acceptThenCancel, {"! Replace File?"}, false},
      {"file dialog cancelled", true, false, cancel, {}, false},
      {"no report to convert", false, false, accept, {"Can't Open Input/Output File"}, false},
  };
  for (const Case& c : cases) {
    DialogSession session;
    initDocument();
    // The suggested output name comes from this one: cycle.kx1 gives cycle.DXF.
    std::strcpy(gDoc.fileName, "cycle.kx1");
    if (c.report) kxtest::writeFile(session.file("dxf.xxx"), {'a', '\n'});
    if (c.existingOutput) kxtest::writeFile(session.file("cycle.DXF"), {'o', 'l', 'd'});
    session.play(c.keys);
    BoxLog log;
    convertToDxf(session.file("dxf.xxx").c_str());
    EXPECT_EQ(log.shown(), c.messages) << c.what;
    std::string out = readText(session.file("cycle.DXF"));
    // The one-line report "a" becomes a single entity at 0.000000 between header and trailer.
    // Without a conversion the old content stays, or there is no file and the text is empty.
    std::string expected = c.converted ? kDxfHeader + dxfEntity("0.000000", "a") + kDxfTrailer : c.existingOutput ? "old" : "";
    EXPECT_EQ(out, expected) << c.what;
  }
  // This test has no fixture to reset the document, so it does so itself for the tests that
  // follow.
  initDocument();
}
