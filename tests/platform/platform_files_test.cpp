// The file operations: listing by DOS-style pattern, existence, removal,
// atomic replacement and the program's own path.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform_test_support.h"

namespace {

std::set<std::string> listed(const std::string& dir, const char* pattern) {
  static char names[50][100];
  const int n = listDirectory(dir.c_str(), pattern, names, 50);
  return std::set<std::string>(names, names + n);
}

TEST(Files, ListingMatchesDosPatternsOnPlainFiles) {
  TempDir dir;
  for (const char* name : {"a.xxx", "kalxxxxx.xxx", "b.xxxx", "plant.kx1", "plant.kx12", "cycle.kxa", "vgatuto1.rec",
                           "TUTO.REC", "notes", "x.kx"})
    writeFile(dir.file(name), {1});
  std::filesystem::create_directory(dir.file("folder.rec"));  // not a plain file
  const struct {
    const char* pattern;
    std::set<std::string> names;
  } cases[] = {
      {"*.xxx", {"a.xxx", "kalxxxxx.xxx"}},
      {"*.kx?", {"plant.kx1", "cycle.kxa"}},
      {"*.rec", {"vgatuto1.rec"}},  // case matters
      {"vga*.rec", {"vgatuto1.rec"}},
      {"?.xxx", {"a.xxx"}},
      {"*tuto?.*", {"vgatuto1.rec"}},
      {"notes", {"notes"}},
      {"*.sp", {}},
      {"*", {"a.xxx", "kalxxxxx.xxx", "b.xxxx", "plant.kx1", "plant.kx12", "cycle.kxa", "vgatuto1.rec", "TUTO.REC",
             "notes", "x.kx"}},
  };
  for (const auto& c : cases) EXPECT_EQ(listed(dir.path, c.pattern), c.names) << c.pattern;
  EXPECT_EQ(listed(dir.path + "/", "*.rec"), std::set<std::string>{"vgatuto1.rec"});
  EXPECT_TRUE(listed(dir.file("missing"), "*").empty());
}

TEST(Files, ListingStopsAtTheCapacity) {
  TempDir dir;
  for (int i = 0; i < 30; ++i) writeFile(dir.file("f" + std::to_string(i) + ".xxx"), {});
  static char names[10][100];
  EXPECT_EQ(listDirectory(dir.path.c_str(), "*.xxx", names, 10), 10);
  EXPECT_EQ(listDirectory(dir.path.c_str(), "*.xxx", names, 0), 0);
  // a name that does not fit the 100-character slots is left out
  writeFile(dir.file(std::string(120, 'n') + ".rec"), {});
  EXPECT_EQ(listDirectory(dir.path.c_str(), "*.rec", names, 10), 0);
}

TEST(Files, ExistRemoveAndReplace) {
  TempDir dir;
  const std::string doc = dir.file("plant.kx1"), temp = dir.file("plant.tmp");
  EXPECT_FALSE(fileExists(doc.c_str()));
  writeFile(doc, {1, 2, 3});
  EXPECT_TRUE(fileExists(doc.c_str()));
  EXPECT_FALSE(fileExists(dir.path.c_str()));  // a folder is not a file
  EXPECT_FALSE(removeFile(dir.path.c_str()));
  EXPECT_TRUE(std::filesystem::exists(dir.path));

  writeFile(temp, {9, 9});
  EXPECT_TRUE(replaceFile(temp.c_str(), doc.c_str()));
  EXPECT_EQ(readFile(doc), (std::vector<uint8_t>{9, 9}));
  EXPECT_FALSE(fileExists(temp.c_str()));
  EXPECT_FALSE(replaceFile(temp.c_str(), doc.c_str()));  // nothing to move: the old file stays
  EXPECT_EQ(readFile(doc), (std::vector<uint8_t>{9, 9}));

  EXPECT_TRUE(removeFile(doc.c_str()));
  EXPECT_FALSE(fileExists(doc.c_str()));
  EXPECT_FALSE(removeFile(doc.c_str()));
}

TEST(Files, ExecutablePathIsAbsoluteAndBounded) {
  char path[512];
  ASSERT_TRUE(executablePath("test_platform", path, sizeof path));  // a bare name: the running program
  EXPECT_EQ(path[0], '/');
  EXPECT_TRUE(fileExists(path));

  // With a folder in it, the path names that folder even if nothing is there.
  ASSERT_TRUE(executablePath("/tmp/kxrun/./sub/../kxtutor", path, sizeof path));
  EXPECT_STREQ(path, "/tmp/kxrun/kxtutor");

  char tiny[8];
  EXPECT_FALSE(executablePath("/tmp/kxrun/kxtutor", tiny, sizeof tiny));
}

TEST(Files, EnvironmentLookup) {
  setenv("KX_PLATFORM_TEST", "42", 1);
  EXPECT_STREQ(getEnv("KX_PLATFORM_TEST"), "42");
  unsetenv("KX_PLATFORM_TEST");
  EXPECT_EQ(getEnv("KX_PLATFORM_TEST"), nullptr);
}

}  // namespace
