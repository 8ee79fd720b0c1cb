// The file operations: listing by DOS-style pattern, existence, removal,
// atomic replacement, the program's own path, writable folders and the
// private temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "platform/platform.h"
#include "platform_test_support.h"

namespace {

// Runs one listing and returns the names as a set, so the tests don't depend on the order in which
// the folder yields them. The static array is overwritten by the next call, which is why the names
// are copied out before returning. At most 50 names come back, so a test folder must hold fewer
// matches than that.
std::set<std::string> listed(const std::string& dir, const char* pattern) {
  static char names[50][100];
  const int n = listDirectory(dir.c_str(), pattern, names, 50);
  // Each row of the array decays to a C string, so a name ends at its terminating zero, not at the
  // 100th character.
  return std::set<std::string>(names, names + n);
}

TEST(Files, ListingMatchesDosPatternsOnPlainFiles) {
  TempDir dir;
  // Several names are near misses: for "*.kx?", "plant.kx12" has one character too many and "x.kx"
  // one too few, and "b.xxxx" must not pass for "*.xxx".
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
      {"*.rec", {"vgatuto1.rec", "TUTO.REC"}},  // whatever the case
      {"*.KX1", {"plant.kx1"}},
      {"vga*.rec", {"vgatuto1.rec"}},
      {"?.xxx", {"a.xxx"}},
      {"*tuto?.*", {"vgatuto1.rec"}},
      {"notes", {"notes"}},
      {"*.sp", {}},
      {"*", {"a.xxx", "kalxxxxx.xxx", "b.xxxx", "plant.kx1", "plant.kx12", "cycle.kxa", "vgatuto1.rec", "TUTO.REC",
             "notes", "x.kx"}},
      {"*.*", {"a.xxx", "kalxxxxx.xxx", "b.xxxx", "plant.kx1", "plant.kx12", "cycle.kxa", "vgatuto1.rec", "TUTO.REC",
               "notes", "x.kx"}},  // names without a dot too, as on DOS
      {"no*.*", {"notes"}},
  };
  // Whole sets are compared, so a name too many fails a row just as a missing one does.
  for (const auto& c : cases) EXPECT_EQ(listed(dir.path, c.pattern), c.names) << c.pattern;
  EXPECT_EQ(listed(dir.path + "/", "*.rec"), (std::set<std::string>{"vgatuto1.rec", "TUTO.REC"}));
  // A missing folder counts as zero names, not as an error value; the helper uses the count as the
  // end of its range.
  EXPECT_TRUE(listed(dir.file("missing"), "*").empty());
}

TEST(Files, ListingStopsAtTheCapacity) {
  TempDir dir;
  for (int i = 0; i < 30; ++i) writeFile(dir.file("f" + std::to_string(i) + ".xxx"), {});
  static char names[10][100];
  // The result is the number of names stored, 10, not the 30 that match.
  EXPECT_EQ(listDirectory(dir.path.c_str(), "*.xxx", names, 10), 10);
  EXPECT_EQ(listDirectory(dir.path.c_str(), "*.xxx", names, 0), 0);
  // a name that does not fit the 100-character slots is left out
  writeFile(dir.file(std::string(120, 'n') + ".rec"), {});
  // The name has 124 characters and is the only ".rec" file here, so a count of 0 shows it was
  // skipped and not cut short.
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

  // Two bytes against the three already in the document, so the contents tell which file survived.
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
  // "." is dropped and "sub/.." cancels out, leaving "/tmp/kxrun/" before the name.
  EXPECT_STREQ(path, "/tmp/kxrun/kxtutor");

  char tiny[8];
  // The path needs 19 bytes with its terminating zero; the buffer has 8.
  EXPECT_FALSE(executablePath("/tmp/kxrun/kxtutor", tiny, sizeof tiny));
}

namespace fs = std::filesystem;

// The data lie beside the program in a build; an installation keeps the
// programs in PREFIX/libexec/kalvex and the data in PREFIX/share/kalvex, found
// from the program's folder wherever PREFIX is (through a link to it too).
TEST(Files, DataFolderBesideTheProgramOrInItsInstallation) {
  kxtest::TempFolder top;
  const std::string build = top.file("build/"), prefix = top.file("opt/kx/"), bare = top.file("bare/");
  for (const std::string& folder : {build, prefix + "libexec/kalvex/", prefix + "share/kalvex/", bare})
    fs::create_directories(folder);
  kxtest::writeFile(build + "kxtutor.hlp", {1});
  kxtest::writeFile(prefix + "share/kalvex/kxtutor.hlp", {1});
  fs::create_directory_symlink(top.file("opt/kx"), top.file("linked"));
  struct Case {
    std::string program, data;
    bool found;
  };
  const Case cases[] = {
      {build, build, true},
      {prefix + "libexec/kalvex/", prefix + "share/kalvex/", true},
      {top.file("linked/libexec/kalvex/"), prefix + "share/kalvex/", true},
      {bare, bare, false},  // nothing anywhere (unless this machine has /usr/share/kalvex)
  };
  for (const Case& c : cases) {
    char out[512];
    const bool found = findDataFolder(c.program.c_str(), out, sizeof out);
    if (c.program == bare && found) {
      EXPECT_STREQ(out, "/usr/share/kalvex/") << "the configured folder is the last resort";
      continue;
    }
    std::string expected = fs::weakly_canonical(c.data).string();
    if (expected.back() != '/') expected += '/';
    EXPECT_EQ(found, c.found) << c.program;
    EXPECT_EQ(std::string(out), expected) << c.program;
  }
  char tiny[8];
  EXPECT_FALSE(findDataFolder(build.c_str(), tiny, sizeof tiny)) << "no room for the path";
}

TEST(Files, EnvironmentLookup) {
  setenv("KX_PLATFORM_TEST", "42", 1);
  EXPECT_STREQ(getEnv("KX_PLATFORM_TEST"), "42");
  unsetenv("KX_PLATFORM_TEST");
  EXPECT_EQ(getEnv("KX_PLATFORM_TEST"), nullptr);
}

TEST(Files, WritableFolderIsOneTheUserMayCreateFilesIn) {
  kxtest::TempFolder dir;
  kxtest::writeFile(dir.file("plain"), {1});
  EXPECT_TRUE(folderWritable(dir.path().c_str()));
  // This holds only if the tests are started from a folder they can write to.
  EXPECT_TRUE(folderWritable(""));  // the working folder of the tests
  EXPECT_FALSE(folderWritable(dir.file("missing/").c_str()));
  EXPECT_FALSE(folderWritable(dir.file("plain").c_str())) << "a file is no folder";
  if (geteuid() != 0) {  // root may write whatever the mode says
    chmod(dir.path().c_str(), 0555);
    EXPECT_FALSE(folderWritable(dir.path().c_str()));
    // Deleting "plain" needs write permission on its folder, so the mode must be restored before
    // cleanup. The check above is an EXPECT, which lets this line run even when it fails.
    chmod(dir.path().c_str(), 0700);
  }
}

// $XDG_RUNTIME_DIR first, then $TMPDIR, then /tmp; a variable that is empty,
// relative or names a folder that cannot take a new one is passed over.
TEST(Files, PrivateFolderIsNewOnlyTheUsersAndFollowsTheEnvironmentOrder) {
  // Two separate folders, so the start of the resulting path reveals which variable was used.
  kxtest::TempFolder runtime, tmp;
  const std::string missing = runtime.file("gone");
  struct Case {
    const char* what;
    const char* xdg;
    const char* tmpdir;
    // Must end in a slash, because "kalvex-" is appended to it directly.
    std::string base;
  } cases[] = {
      {"both set", runtime.path().c_str(), tmp.path().c_str(), runtime.path()},
      {"no runtime folder", nullptr, tmp.path().c_str(), tmp.path()},
      {"empty runtime folder", "", tmp.path().c_str(), tmp.path()},
      {"relative runtime folder", "run/user", tmp.path().c_str(), tmp.path()},
      {"missing runtime folder", missing.c_str(), tmp.path().c_str(), tmp.path()},
      {"neither", nullptr, nullptr, "/tmp/"},
  };
  for (const Case& c : cases) {
    kxtest::ScopedEnv xdg("XDG_RUNTIME_DIR", c.xdg), tmpdir("TMPDIR", c.tmpdir);
    char first[96], second[96];
    ASSERT_TRUE(makePrivateFolder(first, sizeof first)) << c.what;
    ASSERT_TRUE(makePrivateFolder(second, sizeof second)) << c.what;
    const std::string path = first;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(path.rfind(c.base + "kalvex-", 0), 0u) << c.what << ": " << path;
    EXPECT_EQ(path.back(), '/') << c.what;
    EXPECT_STRNE(first, second) << c.what << ": every run has its own";
    struct stat info {};
    ASSERT_EQ(stat(first, &info), 0) << c.what;
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << c.what;
    // The mask strips the file type bits and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << c.what << ": nobody else may look in";
    EXPECT_EQ(info.st_uid, geteuid()) << c.what;
    EXPECT_TRUE(removeEmptyFolder(first)) << c.what;
    EXPECT_TRUE(removeEmptyFolder(second)) << c.what;
    EXPECT_FALSE(std::filesystem::exists(first)) << c.what;
  }
}

TEST(Files, PrivateFolderNeedsRoomForItsPathAndOnlyAnEmptyFolderIsRemoved) {
  kxtest::ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr), tmpdir("TMPDIR", nullptr);
  // "/tmp/kalvex-" alone takes 12 characters, so there is no room even for its terminating zero.
  char tiny[12];
  EXPECT_FALSE(makePrivateFolder(tiny, sizeof tiny));
  // A failed call leaves an empty string, which removeEmptyFolder refuses at the end of this test.
  EXPECT_STREQ(tiny, "");
  char path[96];
  ASSERT_TRUE(makePrivateFolder(path, sizeof path));
  kxtest::writeFile(std::string(path) + "left.xxx", {1});
  EXPECT_FALSE(removeEmptyFolder(path));
  EXPECT_TRUE(std::filesystem::exists(path));
  // The folder still holds a file, so the test has to clear it away by other means.
  std::filesystem::remove_all(path);
  EXPECT_FALSE(removeEmptyFolder(""));
}

}  // namespace

namespace {

// Looking for the state folder without making it answers for the folder a
// write would make: while $XDG_STATE_HOME/kalvex does not exist yet there is
// no state, even when ~/.local/state/kalvex holds some (another run's, under
// another XDG_STATE_HOME).
TEST(Files, TheStateFolderLookedForIsTheOneAWriteWouldMake) {
  TempDir state, home;
  std::filesystem::create_directories(home.path + "/.local/state/kalvex");
  kxtest::ScopedEnv xdg("XDG_STATE_HOME", state.path.c_str());
  kxtest::ScopedEnv homeEnv("HOME", home.path.c_str());
  char folder[512];
  EXPECT_FALSE(userStateFolder("kalvex", folder, sizeof folder, false)) << folder;
  ASSERT_TRUE(userStateFolder("kalvex", folder, sizeof folder, true));
  EXPECT_EQ(std::string(folder), state.path + "/kalvex/");
  ASSERT_TRUE(userStateFolder("kalvex", folder, sizeof folder, false));
  EXPECT_EQ(std::string(folder), state.path + "/kalvex/");
  removeEmptyFolder(folder);
}

}  // namespace
