// The chart Misc > Plot shows, in the live edition: the line under it, S to
// save it as the typed extension says, P to print it, and File > Print's
// vector page of the diagram and its data report (PDF for a .pdf name).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "document/document.h"
#include "harness/harness.h"
#include "live_support.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace {

using live_test::clickMenu;
using live_test::clickTarget;
using live_test::enter;
using live_test::Steps;

constexpr int kDeleteScan = 83;
constexpr int kNameFieldLength = 12;
constexpr int kTextColour = 4;

std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The file dialog: a name typed over the suggested one, the field ended, OK.
void typeName(const std::string& name) {
  clickTarget("name field");
  for (int k = 0; k < kNameFieldLength; ++k) kxtest::pushKey(0, kDeleteScan);
  kxtest::pushText(name.c_str());
  enter();
  enter();
}

// The text-coloured pixels in the band of the foot line under the chart.
int footLineInk() {
  const uint8_t* fb = frameBuffer();
  const int w = grWidth(), h = grHeight();
  const int top = static_cast<int>(h - 1 - (h - 1) * 0.185f) - 16, bottom = top + 18;
  int ink = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, h); ++y)
    for (int x = 60; x < 580; ++x) ink += fb[static_cast<size_t>(y) * w + x] == kTextColour;
  return ink;
}

struct Session {
  kxtest::RunResult run;
  int footInk = -1;
  std::string folder;
};

// brayton.kx1 opened from the command line, calculated, charted; `whileShown`
// acts while the chart is up; then the program is quit without saving.
Session charted(const std::function<void(Steps&)>& whileShown, const std::function<void(Steps&)>& before = nullptr) {
  Session out;
  auto s = std::make_shared<Steps>();
  s->then([] { clickMenu("Misc", "Calculate"); });
  if (before) before(*s);
  s->then([] { clickMenu("Misc", "Plot"); });
  // the chart is shown: this step runs while it waits (KX_CHART_SHOT=FILE.png keeps a picture of it)
  s->then([&out] {
    out.footInk = footLineInk();
    if (const char* shot = std::getenv("KX_CHART_SHOT")) writePng(shot);
  });
  whileShown(*s);
  s->then([] { kxtest::pushQuit(); }).then([] { enter(); });
  kxtest::RunOptions options;
  options.keepFolder = true;
  out.run = kxtest::runKalvex({"brayton.kx1"}, s->driver(), options);
  out.folder = out.run.folder;
  return out;
}

bool pdfText(const std::string& pdf, std::string& out) {
  const std::string txt = pdf + ".txt";
  if (std::system(("pdftotext '" + pdf + "' '" + txt + "'").c_str()) != 0) return false;
  out = text(kxtest::readFile(txt));
  return true;
}

TEST(LiveChart, SSavesTheShownChartByTheTypedExtension) {
  Session png = charted([](Steps& s) {
    s.then([] { kxtest::pushKey('S', 31); }).then([] { typeName("cycle.png"); }).then([] { kxtest::pushKey(' ', 57); });
  });
  EXPECT_GT(png.footInk, 100) << "the line under the chart";
  EXPECT_TRUE(png.run.messages.empty() || png.run.messages == std::vector<std::string>{"! File Not Saved.  Quit?"})
      << png.run.lastMessage;
  const std::vector<uint8_t> bytes = kxtest::readFile(png.folder + "cycle.png");
  ASSERT_GT(bytes.size(), 24u) << "no cycle.png in " << png.folder;
  EXPECT_EQ(text(bytes).substr(1, 3), "PNG");
  const unsigned width = bytes[16] << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19];
  EXPECT_EQ(width, 1200u);
  std::filesystem::remove_all(png.folder);

  Session svg = charted([](Steps& s) {
    s.then([] { kxtest::pushKey('s', 31); }).then([] { typeName("cycle.svg"); }).then([] { kxtest::pushKey(' ', 57); });
  });
  const std::string chart = text(kxtest::readFile(svg.folder + "cycle.svg"));
  EXPECT_NE(chart.find(">brayton.kx1: T-s diagram</text>"), std::string::npos) << chart.substr(0, 200);
  EXPECT_NE(chart.find("class=\"curve\""), std::string::npos);
  std::filesystem::remove_all(svg.folder);

  Session bad = charted([](Steps& s) {
    s.then([] { kxtest::pushKey('S', 31); }).then([] { typeName("cycle.gif"); }).then([] { enter(); }).then([] {
      kxtest::pushKey(' ', 57);
    });
  });
  EXPECT_TRUE(bad.run.shown("A chart is saved as .svg, .png or .pdf.")) << bad.run.lastMessage;
  EXPECT_FALSE(std::filesystem::exists(bad.folder + "cycle.gif"));
  std::filesystem::remove_all(bad.folder);
}

TEST(LiveChart, PPrintsTheChartAndFilePrintWritesAVectorPage) {
  auto setupPostScriptFile = [](Steps& s) {
    s.then([] { clickMenu("Setup", "Print"); }).then([] {
      clickTarget("option:FILE");
      clickTarget("option:PostScript Printer");
      clickTarget("OK");
    });
  };
  Session chart = charted(
      [](Steps& s) {
        s.then([] { kxtest::pushKey('P', 25); }).then([] { typeName("chart.pdf"); }).then([] { kxtest::pushKey(' ', 57); });
      },
      setupPostScriptFile);
  std::string pdf;
  ASSERT_TRUE(pdfText(chart.folder + "chart.pdf", pdf)) << chart.run.lastMessage;
  EXPECT_NE(pdf.find("Entropy s [J/kg/K]"), std::string::npos) << pdf;
  std::filesystem::remove_all(chart.folder);

  // File > Print after the chart: the diagram above its data report, as text.
  Session page = charted([](Steps& s) { s.then([] { kxtest::pushKey(' ', 57); }); },
                         [&](Steps& s) {
                           setupPostScriptFile(s);
                           s.then([] { clickMenu("File", "Print"); }).then([] { typeName("page.pdf"); });
                         });
  ASSERT_TRUE(pdfText(page.folder + "page.pdf", pdf)) << page.run.lastMessage;
  EXPECT_NE(pdf.find("State Parameters"), std::string::npos) << pdf;
  const std::string raw = text(kxtest::readFile(page.folder + "page.pdf"));
  EXPECT_EQ(raw.find("/Subtype /Image"), std::string::npos) << "the diagram is drawn, not a bitmap";
  std::filesystem::remove_all(page.folder);
}

// The tutorial's chart stays as its lessons show it: no line, S and P close it.
TEST(LiveChart, TheTutorialEditionShowsNoLineAndNoKeys) {
  kxtest::Recording r;
  kxtest::runKxtutor(r);
  EXPECT_EQ(gPlotKeys.footLine, nullptr);
  EXPECT_EQ(gPlotKeys.save, nullptr);
  EXPECT_EQ(gPlotKeys.print, nullptr);
}

}  // namespace
