// kxcalc's charts as a user asks for them: --chart Y X into SVG, PNG, PDF
// (pages) or one file per chart, --plot of a long sweep, and every refusal
// with its reason and exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "programs/kxcalc_fixture.h"

using namespace files_test;

namespace {

// Each test saves the Brayton document, runs kxcalc on it as a child process, then judges the exit
// status, the captured output and the files left in dir. The child has its own memory, so gDoc in
// this process serves just to write the input document.
class KxcalcChart : public ::testing::Test {
 protected:
  // gDoc is global to the test binary. GoogleTest calls this even after an ASSERT has ended the
  // test early, so the next test starts from an empty document.
  void TearDown() override { initDocument(); }
  TempDir dir;
};

// The search resumes one character after the start of the last match, so overlapping matches count
// too. An empty what would match at each position and give text.size() + 1.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Binary mode and the stream copy keep zero bytes, which PNG data contains. A file that cannot be
// opened gives an empty string, so check the size before indexing.
std::string bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(KxcalcChart, ATsChartOfTheDocumentInEveryFormat) {
  const std::string doc = saveBrayton(dir);
  const std::string svg = dir.file("cycle.svg");
  KxcalcRun r = kxcalc(dir, "--chart T s -o " + svg + " " + doc);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string chart = readText(svg);
  EXPECT_EQ(count(chart, "class=\"curve\""), 3u);   // compressor, heater, turbine
  EXPECT_EQ(count(chart, "class=\"state\""), 4u);
  EXPECT_NE(chart.find(">brayton.kx1: T-s diagram</text>"), std::string::npos);
  EXPECT_NE(chart.find(">Entropy s [J/kg/K]</text>"), std::string::npos);
  EXPECT_TRUE(r.out.empty()) << "no report besides the chart: " << r.out;

  r = kxcalc(dir, "--chart T s -o " + dir.file("cycle.png") + " --png-width 800 " + doc);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string png = bytes(dir.file("cycle.png"));
  // The width read below sits in bytes 16 to 19, after the 8-byte signature and the length and
  // type of the first chunk. A shorter file must stop the test here.
  ASSERT_GT(png.size(), 24u);
  // The first signature byte is not ASCII, so the comparison starts at the second.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Joins four bytes, highest first: 00 00 03 20 gives 3 * 256 + 32 = 800. Without the casts a
  // byte of 0x80 or more could be sign-extended and overwrite the higher bits.
  const auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 800u);  // IHDR width

  // Three charts into one PDF: three pages.
  r = kxcalc(dir, "--chart T s --chart P v --chart h s --chart-log xy -o " + dir.file("cycle.pdf") + " " + doc);
  ASSERT_EQ(r.status, 0) << r.err;
  // Needs the pdfinfo tool on the machine; without it the shell returns a nonzero status and the
  // test fails here.
  ASSERT_EQ(std::system(("pdfinfo " + dir.file("cycle.pdf") + " > " + dir.file("info.txt")).c_str()), 0);
  EXPECT_NE(readText(dir.file("info.txt")).find("Pages:           3"), std::string::npos) << readText(dir.file("info.txt"));
}

TEST_F(KxcalcChart, SeveralChartsIntoSvgMakeOneFileEach) {
  const std::string doc = saveBrayton(dir);
  KxcalcRun r = kxcalc(dir, "--chart T s --chart P v -o " + dir.file("c.svg") + " " + doc);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(readText(dir.file("c-T-s.svg")).find("T-s diagram"), std::string::npos);
  EXPECT_NE(readText(dir.file("c-P-v.svg")).find("P-v diagram"), std::string::npos);
  struct stat st{};
  // stat must fail: with several charts the -o name is just a pattern, and -Y-X goes in before the
  // extension, so c.svg itself is not written.
  EXPECT_NE(stat(dir.file("c.svg").c_str(), &st), 0);
}

TEST_F(KxcalcChart, RefusalsNameWhatIsWrong) {
  const std::string doc = saveBrayton(dir);
  struct Case {
    std::string arguments;
    const char* reason;
    int status;
  } cases[] = {
      {"--chart T q -o x.svg", "'q' is not a chart variable", 2},
      {"--chart T -o x.svg", "is not a chart variable", 2},
      {"--chart T s", "--chart needs -o", 2},
      {"--chart T s -o x.gif", "written as .svg, .png, .pdf or .ps", 2},
      {"--chart T s --json -o x.svg", "cannot be combined", 2},
      {"--chart-log x", "--chart-log goes with --chart", 2},
      {"--chart T s --chart-log z -o x.svg", "x, y or xy", 2},
      {"--chart T s --png-width 5 -o x.png", "100 to 10000", 2},
      {"--chart T s -o " + dir.file("no/such/x.svg"), "cannot write", 2},
      {"--sweep 'state 1 P 2e5 1e6 3' --show 'state 1 T' --plot x.txt", "written as .svg", 2},
  };
  // The document goes last, so a refusal comes from the options in front of it and not from a
  // missing document.
  for (const Case& c : cases) {
    const KxcalcRun r = kxcalc(dir, c.arguments + " " + doc);
    EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.arguments << "\n" << r.err;
  }
}

TEST_F(KxcalcChart, AHundredThousandPointSweepPlotsUnder300KB) {
  const std::string doc = saveBrayton(dir);
  const std::string svg = dir.file("w.svg");
  KxcalcRun r = kxcalc(dir, "--sweep 'state 1 P 2e5 2e6 100000' --show 'process 0 W' --show 'process 2 W' --show 'state 1 T' "
                            "--plot " + svg + " -o " + dir.file("w.csv") + " " + doc);
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat st{};
  // Must stop the test on failure: st starts zeroed, so a missing file would have size 0 and pass
  // the limit below.
  ASSERT_EQ(stat(svg.c_str(), &st), 0);
  // Three series of 100000 points are 300000 values, so the limit leaves less than one byte for
  // each. It can hold only if the curves are thinned out before they are written.
  EXPECT_LT(st.st_size, 300 * 1000);
  const std::string chart = readText(svg);
  EXPECT_EQ(count(chart, "class=\"point\""), 0u);
  EXPECT_EQ(count(chart, "class=\"chart\""), 2u);  // J/kg and Kelvin
  EXPECT_EQ(count(chart, "class=\"legend-text\""), 2u);
  // The same plot as PNG.
  r = kxcalc(dir, "--sweep 'state 1 P 2e5 2e6 1000' --log --show 'process 0 W' --plot " + dir.file("w.png") + " " + doc);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(bytes(dir.file("w.png")).substr(1, 3), "PNG");
}

}  // namespace
