// A report or page that cannot be written whole leaves the file it was to
// replace as it was: the writers fill a file beside it and rename it over the
// old one only once complete. The write is made to fail by a file-size limit
// in a child process, so that the failure comes after some bytes were written.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "document/document.h"
#include "engine/engine.h"
#include "harness/test_files.h"
#include "reports/reports.h"

namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `write` in a child whose files may not grow beyond 16 bytes; its exit
// status is what `write` returned (1 written, 0 not).
int writeWithSmallFileLimit(const std::function<int()>& write) {
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(write());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ReplacingFile, AFailedWriteKeepsThePreviousFileAndLeavesNoTemporaryOne) {
  kxtest::TempFolder folder;
  const std::string path = folder.file("old.txt");
  const std::string old = "an earlier report\n";
  struct Case {
    const char* what;
    std::function<int()> write;
  };
  const Case cases[] = {
      {"the State/Process report", [&] { return writeStateProcessReport(path.c_str(), ReportFormat{}); }},
      {"the flow summary", [&] { return writeFlowSummaryReport(path.c_str(), ReportFormat{}); }},
      {"the document", [&] { return writeDocument(path.c_str()); }},
  };
  resetEngine();
  for (const Case& c : cases) {
    std::ofstream(path) << old;
    EXPECT_EQ(writeWithSmallFileLimit(c.write), 0) << c.what;
    EXPECT_EQ(contents(path), old) << c.what;
    EXPECT_FALSE(std::filesystem::exists(path + ".kxtmp")) << c.what;
    // without the limit the same write replaces the file
    EXPECT_EQ(c.write(), 1) << c.what;
    EXPECT_NE(contents(path), old) << c.what;
  }
}

}  // namespace
