// Help viewer: reading the scrambled help file, the topic index and the
// topic panel, and the help file the build writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/data_fixture.h"

namespace {

using kxdata::DataTest;

// A help file as the build writes it: '?' lines start topics; everything
// after the '?' and every other line is stored XOR the key.
std::vector<uint8_t> helpBytes(const std::vector<std::string>& lines, bool lastNewline = true) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const bool topic = !line.empty() && line[0] == '?';
    if (topic) out.push_back('?');
    for (size_t k = topic ? 1 : 0; k < line.size(); ++k) out.push_back(static_cast<uint8_t>(line[k] ^ kHelpKey));
    if (lastNewline || i + 1 < lines.size()) out.push_back('\n');
  }
  return out;
}

class HelpTest : public DataTest {
 protected:
  std::string path;
  HelpIndex index{};

  void SetUp() override {
    DataTest::SetUp();
    std::snprintf(programDir, sizeof programDir, "%s", folder.path().c_str());
    path = folder.file("kxtutor.hlp");
  }
  void write(const std::vector<std::string>& lines, bool lastNewline = true) {
    ASSERT_TRUE(kxtest::writeFile(path, helpBytes(lines, lastNewline)));
  }
};

TEST_F(HelpTest, SeventyTopicsListSixty) {
  std::vector<std::string> lines = {"before the first topic"};
  for (int k = 0; k < 70; ++k) {
    lines.push_back("?Topic " + std::to_string(k));
    lines.push_back("text of " + std::to_string(k));
  }
  write(lines);
  ASSERT_EQ(readHelpIndex(path.c_str(), index), 60);
  EXPECT_STREQ(index.titles[0], "Topic 0");
  EXPECT_STREQ(index.titles[59], "Topic 59");
}

TEST_F(HelpTest, TopicTextEndsAtTheNextTopic) {
  write({"ignored", "?First", "one", "\tindented two", "?Second", "?Third", "last line"}, false);
  ASSERT_EQ(readHelpIndex(path.c_str(), index), 3);
  char lines[8][kHelpLineLength + 1];
  int longest = 0;
  ASSERT_EQ(readHelpTopic(path.c_str(), index.positions[0], lines, 8, longest), 2);
  EXPECT_STREQ(lines[0], "one");
  EXPECT_STREQ(lines[1], "\tindented two");
  EXPECT_EQ(longest, 13);
  EXPECT_EQ(readHelpTopic(path.c_str(), index.positions[1], lines, 8, longest), 0);  // no text
  // The file ends inside the last line: that line is not shown.
  EXPECT_EQ(readHelpTopic(path.c_str(), index.positions[2], lines, 8, longest), 0);
}

TEST_F(HelpTest, LongLinesAreReadInPiecesOf78) {
  write({"?Long", std::string(100, 'x')});
  ASSERT_EQ(readHelpIndex(path.c_str(), index), 1);
  char lines[8][kHelpLineLength + 1];
  int longest = 0;
  ASSERT_EQ(readHelpTopic(path.c_str(), index.positions[0], lines, 8, longest), 2);
  EXPECT_EQ(std::string(lines[0]), std::string(78, 'x'));
  EXPECT_EQ(std::string(lines[1]), std::string(22, 'x'));
  EXPECT_EQ(longest, 78);
}

// A line of exactly 78 characters is one line, not a line and a blank one.
TEST_F(HelpTest, ALineOfExactly78CharactersIsOneLine) {
  write({"?Exact", std::string(78, 'y'), "next", "?Other", "z"});
  ASSERT_EQ(readHelpIndex(path.c_str(), index), 2);
  char lines[8][kHelpLineLength + 1];
  int longest = 0;
  ASSERT_EQ(readHelpTopic(path.c_str(), index.positions[0], lines, 8, longest), 2);
  EXPECT_EQ(std::string(lines[0]), std::string(78, 'y'));
  EXPECT_STREQ(lines[1], "next");
}

// The panel of the last topic is as high as any other of as many lines.
TEST_F(HelpTest, TheLastTopicsPanelIsNoTallerThanTheOthers) {
  write({"?First", "one", "two", "?Last", "uno", "dos"});
  auto panelBottom = [&](const char* topic) {
    std::snprintf(lastTopic, sizeof lastTopic, "%s", topic);
    std::vector<uint8_t> shown;
    {
      kxtest::ScreenWhenAsked feed(this->feed().enter().key(' ').escape(), 1);  // while the panel waits
      showHelp();
      shown = feed.screen();
    }
    // the panel's lower edge: the first outline row below its top edge at y 35
    for (int y = 37; y < screenHeight && !shown.empty(); ++y)
      if (shown[static_cast<size_t>(y) * screenWidth + screenWidth / 2] == 8) return y;
    return -1;
  };
  const int first = panelBottom("First");
  ASSERT_GT(first, 35);
  EXPECT_EQ(panelBottom("Last"), first);
  EXPECT_EQ(first, 35 + 2 * lineHeight + 10) << "two lines and the margins";
}

TEST_F(HelpTest, CharactersOutsideTheTextRangeAreDropped) {
  std::vector<uint8_t> bytes = helpBytes({"?Odd", "ab"});
  bytes.insert(bytes.end() - 2, static_cast<uint8_t>(7 ^ kHelpKey));  // a bell between a and b
  ASSERT_TRUE(kxtest::writeFile(path, bytes));
  ASSERT_EQ(readHelpIndex(path.c_str(), index), 1);
  char lines[2][kHelpLineLength + 1];
  int longest = 0;
  ASSERT_EQ(readHelpTopic(path.c_str(), index.positions[0], lines, 2, longest), 1);
  EXPECT_STREQ(lines[0], "ab");
}

TEST_F(HelpTest, TheListStartsAtTheTopicChosenLast) {
  write({"?Alpha", "a", "?Beta", "b", "?Gamma", "c"});
  const int W = screenWidth, H = screenHeight, p = lineHeight + 3;
  const int listX = W / 2 - 143 + 20, firstLine = H / 2 - 80 + 7 + p / 2;
  {
    kxtest::Recording r = feed();
    r.press(listX, firstLine + 2 * p).enter();  // Gamma, OK
    r.key(' ');                                 // closes the panel
    r.escape();                                 // the list again: CANCEL
    kxtest::PlaybackSource source(r);
    showHelp();
    EXPECT_EQ(source.consumed(), 4);
  }
  EXPECT_STREQ(lastTopic, "Gamma");
  {
    kxtest::Recording r = feed();
    r.enter().key(' ').escape();  // OK at once: the topic the list starts at
    kxtest::PlaybackSource source(r);
    showHelp();
  }
  EXPECT_STREQ(lastTopic, "Gamma");
}

TEST_F(HelpTest, ATopicWithoutTextShowsAOneLineBox) {
  write({"?Empty", "?Next", "x"});
  kxtest::TempFolder shots;
  {
    kxtest::ScopedEnv shotsOn("KX_SHOTS", shots.path().c_str());
    kxtest::Recording r = feed();
    r.enter().key(' ').escape();
    kxtest::PlaybackSource source(r);
    showHelp();
  }
  // The shot taken when the key that closes the panel arrives.
  waitForScreenshots();
  char found[8][100];
  const int n = listDirectory(shots.path().c_str(), "*.png", found, 8);
  ASSERT_GE(n, 2);
  std::vector<std::string> names(found, found + n);
  std::sort(names.begin(), names.end());
  const kxui::Shot shot = kxui::readShot(shots.file(names[1]));
  ASSERT_GT(shot.width, 0);
  const int left = screenWidth / 2, top = 35, bottom = top + lineHeight;
  EXPECT_EQ(shot.at(left + 4, top), 8);
  EXPECT_EQ(shot.at(left + 4, bottom), 8);
  EXPECT_EQ(shot.at(left + 4, bottom - 1), 7);  // the inner outline of the raised box
}

TEST_F(HelpTest, AMissingHelpFileEndsTheProgram) {
  EXPECT_THROW(showHelp(), ProgramExit);
  EXPECT_TRUE(saw("Can't find help file."));
}

TEST(HelpFile, TheBuiltHelpFileReadsBackWithTheProgramKey) {
  static HelpIndex index;
  const std::string path = std::string(KX_RUNTIME_DIR) + "/kxtutor.hlp";
  ASSERT_GE(readHelpIndex(path.c_str(), index), 5);
  EXPECT_STREQ(index.titles[0], "Start here");
  char lines[40][kHelpLineLength + 1];
  int longest = 0;
  const int n = readHelpTopic(path.c_str(), index.positions[0], lines, 40, longest);
  ASSERT_GT(n, 3);
  EXPECT_EQ(std::string(lines[0]).rfind("Kalvex", 0), 0u);
}

}  // namespace
