// The error log: the five most recent codes, newest first, and the
// suggestion display that empties it.
#include <gtest/gtest.h>

#include "calc/calc.h"
#include "harness/harness.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

// Reads only the first count entries, index 0 being the newest code, so whatever lies beyond count
// in the array does not affect a comparison.
std::vector<int> logged() {
  std::vector<int> codes;
  for (int i = 0; i < gErrorLog.count; ++i) codes.push_back(gErrorLog.codes[i]);
  return codes;
}

std::vector<std::string> gMessages;
void collect(const char* text, int) { gMessages.emplace_back(text); }

// The log, the playback and the observers are globals shared by the tests of the process, so each
// test starts by resetting them. The observer is taken off again afterwards, or message boxes of
// later tests would go on adding to gMessages.
class ErrorLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetErrorLog();
    resetPlayback();  // no input: every wait is answered at once
    kxtest::useDataFont();
    gMessages.clear();
    gObservers.message = collect;
  }
  void TearDown() override { gObservers.message = nullptr; }
};

}  // namespace

TEST_F(ErrorLogTest, KeepsTheFiveMostRecentNewestFirst) {
  struct Case {
    std::vector<int> recorded;
    std::vector<int> kept;
  };
  // In the last case seven codes are recorded: the first 0 and the 18 drop out, and 7, 7, 2, 11, 0
  // remain, read backwards as 0, 11, 2, 7, 7.
  const Case cases[] = {
      {{}, {}},
      {{4}, {4}},
      {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}},
      {{1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2}},           // the sixth-last is gone
      {{13, 13, 13}, {13, 13, 13}},                     // repeats are kept
      {{0, 18, 7, 7, 2, 11, 0}, {0, 11, 2, 7, 7}},
  };
  for (const Case& c : cases) {
    resetErrorLog();
    for (int code : c.recorded) EXPECT_EQ(recordError(code), code);
    EXPECT_EQ(logged(), c.kept);
  }
}

TEST_F(ErrorLogTest, CodesOutsideTheTableAreNotRecorded) {
  recordError(3);
  // The 3 recorded beforehand shows that a refused code neither adds an entry nor pushes an older
  // one out.
  for (int code : {-1, 19, 1000}) recordError(code);
  EXPECT_EQ(logged(), std::vector<int>{3});
  EXPECT_STREQ(errorSuggestion(19), "");
  EXPECT_STREQ(errorSuggestion(-1), "");
}

TEST_F(ErrorLogTest, SuggestionTextsAreThoseOfTheTable) {
  // Texts are compared character by character, so a change to the table's wording must be made
  // here too.
  EXPECT_STREQ(errorSuggestion(0), "User input data resulted in bad numerical operation.");
  EXPECT_STREQ(errorSuggestion(12), "User has likely specied too large a flow rate for some process.");
  EXPECT_STREQ(errorSuggestion(16), "More specie information needed--Try an Equillibium Solver.");
  // These codes are in the table with a single dot as their text, unlike codes outside it, which
  // give an empty string.
  for (int code : {8, 9, 10, 17}) EXPECT_STREQ(errorSuggestion(code), ".") << code;
}

TEST_F(ErrorLogTest, ShowingTheListEmptiesItAndRestoresTheScreen) {
  // The diagonal line makes the picture uneven, so an area put back in the wrong place would show;
  // a plain fill could hide it.
  grClear(7);
  grSetColor(4);
  grLine(0, 0, 639, 479);
  const std::vector<uint8_t> before = kxtest::screenCopy();
  for (int code : {1, 2, 3, 4, 5, 6}) recordError(code);
  showErrorSuggestions();
  EXPECT_EQ(gErrorLog.count, 0);
  EXPECT_TRUE(gMessages.empty()) << "the list is not a message box";
  EXPECT_EQ(kxtest::screenCopy(), before);
  // The log is empty now, so this second call takes the other path: a message box, which the
  // observer does see.
  showErrorSuggestions();
  EXPECT_EQ(gMessages, std::vector<std::string>{"No new errors."});
}

TEST_F(ErrorLogTest, TheListWaitsForOnePressOrKey) {
  recordError(13);
  // The second press must stay unread: a list that waited for two presses would consume 3 events.
  kxtest::PlaybackSource source(kxtest::Recording().move(50, 50).press(60, 60).press(70, 70));
  showErrorSuggestions();
  EXPECT_EQ(source.consumed(), 2) << "the move is skipped, the press closes it";
  EXPECT_EQ(gErrorLog.count, 0);
}
