// File > Print in the live edition: to a file as the Write ASCII report or a
// PostScript page (vectors), to the print queue through `lp` (a stand-in on PATH here),
// and the messages for a missing queue and the serial ports; the tutorial
// edition prints nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/document.h"
#include "harness/harness.h"
#include "live_support.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "ui/ui.h"

namespace {

using live_test::clickMenu;
using live_test::clickTarget;
using live_test::enter;
using live_test::Steps;

std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

struct Printed {
  kxtest::RunResult run;
  std::string file;      // what landed in the suggested file of the working folder ("" when nothing)
  std::string queued;    // what the stand-in lp received
  bool leftovers = false;  // a temporary print file is left in the working or program folder
};

// Setup > Print with the port and printer kind, then File > Print; with FILE
// the dialog takes the name it suggests.
Printed print(const char* port, const char* kind) {
  kxtest::TempFolder bin;
  const std::string queued = bin.file("queued");
  const bool hangs = std::string(port) == "LPT1 hanging lp";
  kxtest::writeFile(bin.file("lp"), [hangs] {
    const std::string script = hangs ? "#!/bin/sh\nexec /bin/sleep 600\n"
                                     : "#!/bin/sh\n# lp -t TITLE FILE\n/bin/cp \"$3\" \"$KX_QUEUED\"\n";
    return std::vector<uint8_t>(script.begin(), script.end());
  }());
  kxtest::ScopedEnv patience("KX_PRINT_TIMEOUT_MS", hangs ? "300" : nullptr);
  chmod(bin.file("lp").c_str(), 0755);
  kxtest::ScopedEnv path("PATH", std::string(port) == std::string("LPT1 without lp") ? "/nonexistent" : bin.path().c_str());
  kxtest::ScopedEnv queue("KX_QUEUED", queued.c_str());
  const std::string portItem = std::string(port).substr(0, 4);
  Steps s;
  s.then([] { kxtest::pushClick(200, 200); })  // something to print: an Infinite Source
      .then([] { clickMenu("Setup", "Print"); })
      .then([&] {
        clickTarget("option:" + portItem);
        clickTarget(std::string("option:") + kind);
        clickTarget("OK");
      })
      .then([] { clickMenu("File", "Print"); });
  if (portItem == "FILE") s.then([] { enter(); });  // the suggested name
  s.then([] { enter(); });  // a message, if there is one
  kxtest::RunOptions options;
  options.keepFolder = true;
  Printed p;
  p.run = kxtest::runKalvex({}, s.driver(), options);
  const bool postScript = std::string(kind) == "PostScript Printer";
  p.file = text(kxtest::readFile(p.run.folder + (postScript ? "untitled.ps" : "untitled.txt")));
  p.queued = text(kxtest::readFile(queued));
  for (const auto& entry : std::filesystem::directory_iterator(p.run.folder))
    p.leftovers |= entry.path().filename().string().rfind("print", 0) == 0;
  std::filesystem::remove_all(p.run.folder);
  return p;
}

TEST(LivePrint, ToAFileTheReportOrAPostScriptPage) {
  const Printed report = print("FILE", "Std. Printer");
  EXPECT_TRUE(report.run.messages.empty()) << report.run.lastMessage;
  EXPECT_EQ(report.file.rfind("Kalvex v1.00", 0), 0u) << report.file.substr(0, 80);
  EXPECT_NE(report.file.find("State Parameters"), std::string::npos) << "the state/process report of Write ASCII";

  const Printed page = print("FILE", "PostScript Printer");
  EXPECT_TRUE(page.run.messages.empty()) << page.run.lastMessage;
  EXPECT_EQ(page.file.rfind("%!PS-Adobe-3.0\n", 0), 0u);
  // the diagram drawn as vectors above its data report, not a bitmap
  EXPECT_EQ(page.file.find("/Indexed /DeviceRGB 15"), std::string::npos);
  EXPECT_NE(page.file.find("%%Pages: 1"), std::string::npos);
  EXPECT_NE(page.file.find("showpage\n%%Trailer\n%%EOF"), std::string::npos);
  EXPECT_TRUE(page.queued.empty());
}

TEST(LivePrint, ThePrintQueueGetsTheSameAndAMissingOneIsSaid) {
  const Printed queued = print("LPT1", "PostScript Printer");
  EXPECT_TRUE(queued.run.messages.empty()) << queued.run.lastMessage;
  EXPECT_EQ(queued.queued.rfind("%!PS-Adobe-3.0\n", 0), 0u);
  EXPECT_FALSE(queued.leftovers);

  const Printed none = print("LPT1 without lp", "Std. Printer");
  EXPECT_EQ(none.run.messages, (std::vector<std::string>{"No printer available."}));
  EXPECT_TRUE(none.queued.empty());
  EXPECT_TRUE(none.file.empty());
  EXPECT_FALSE(none.leftovers);

  const Printed serial = print("COM2", "Std. Printer");
  EXPECT_EQ(serial.run.messages, (std::vector<std::string>{"Port not available."}));
  EXPECT_TRUE(serial.queued.empty());
}

// An lp that never returns is given up (and killed) after its time: the
// user hears of it and the program goes on.
TEST(LivePrint, AHangingPrintQueueIsGivenUp) {
  const Printed hung = print("LPT1 hanging lp", "Std. Printer");
  EXPECT_EQ(hung.run.messages, (std::vector<std::string>{"Printer not responding."}));
  EXPECT_EQ(hung.run.status, 0);
  EXPECT_FALSE(hung.leftovers);
}

TEST(LivePrint, TheTutorialEditionPrintsNothing) {
  kxtest::Recording r;
  r.menu(0, 5);  // File > Print
  const kxtest::RunResult run = kxtest::runKxtutor(r);
  EXPECT_EQ(run.messages, (std::vector<std::string>{"Bad playback file."}));
}

// The page: its picture as 4-bit colour indexes in hex, two pixels a byte,
// rows padded to a whole byte, top row first.
TEST(LivePrint, APostScriptPageHoldsThePictureRowByRow) {
  kxtest::TempFolder folder;
  const uint8_t pixels[] = {1, 2, 3, 12, 13, 14};  // 3 x 2
  const std::string path = folder.file("page.ps");
  ASSERT_TRUE(writePostScriptPage(path.c_str(), pixels, 3, 2, "a (b) \\c"));
  const std::string page = text(kxtest::readFile(path));
  EXPECT_NE(page.find("(a \\(b\\) \\\\c) show"), std::string::npos);
  EXPECT_NE(page.find("/Width 3 /Height 2 /BitsPerComponent 4"), std::string::npos);
  EXPECT_NE(page.find("image\n1230CDE0>\n"), std::string::npos);
  EXPECT_FALSE(writePostScriptPage((folder.path() + "no/such/folder/page.ps").c_str(), pixels, 3, 2, ""));
}

}  // namespace
