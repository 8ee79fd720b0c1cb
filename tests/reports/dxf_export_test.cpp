// DXF export: the entity text and placement, the line rules of the input, and
// the suggested output name.
#include <gtest/gtest.h>

#include <algorithm>

#include "document/files_fixture.h"
#include "reports/reports.h"

using namespace files_test;

namespace {

// The DXF text of a report given as raw bytes.
std::string convert(const TempDir& dir, const std::string& report) {
  std::string in = dir.file("report.xxx"), out = dir.file("out.dxf");
  kxtest::writeFile(in, std::vector<uint8_t>(report.begin(), report.end()));
  FILE* r = std::fopen(in.c_str(), "r");
  FILE* d = std::fopen(out.c_str(), "w");
  // EXPECT_EQ rather than ASSERT_EQ, which needs a void function; a failure is recorded and both
  // streams are still closed.
  EXPECT_EQ(reportToDxf(r, d), 1);
  std::fclose(r);
  // Must come before the read below, since text still buffered in the stream would be absent from
  // the file.
  std::fclose(d);
  return readText(out);
}

}  // namespace

TEST(DxfExport, EmptyReportGivesHeaderAndTrailerOnly) {
  TempDir dir;
  EXPECT_EQ(convert(dir, ""), kDxfHeader + kDxfTrailer);
}

// An empty line still takes a slot: the blank second line gets an entity at -0.35, so "Time" lands
// at -0.70.
TEST(DxfExport, LinesStackDownwardsAtTheLinePitch) {
  TempDir dir;
  EXPECT_EQ(convert(dir, "Kalvex v1.00\n\nTime\nFlow Type: SSSF\n"),
            kDxfHeader + dxfEntity("0.000000", "Kalvex v1.00") + dxfEntity("-0.350000", "") + dxfEntity("-0.700000", "Time") +
                dxfEntity("-1.050000", "Flow Type: SSSF") + kDxfTrailer);
}

TEST(DxfExport, InputLineRules) {
  struct Case {
    const char* what;
    std::string report;
    std::vector<std::string> texts;
  };
  const std::string long300(300, 'a');
  const std::string exact253(253, 'b');
  // A line is cut at 253 characters, so a newline right after the 253rd closes a second, empty
  // line. Byte 0x7f survives although other control bytes go. In the last case the "t" before byte
  // 255 is lost too, because its line never reached a newline.
  const Case cases[] = {
      {"300 characters split 253 + 47", long300 + "\n", {std::string(253, 'a'), std::string(47, 'a')}},
      {"253 characters end the line; the newline then ends an empty one", exact253 + "\n", {exact253, ""}},
      {"tab kept, control bytes and carriage return dropped", "a\tb\x01\x7f\r\n", {"a\tb\x7f"}},
      {"bytes above 127 dropped", "x\x80\xc3\xa9y\n", {"xy"}},
      {"unterminated last line not written", "one\ntwo", {"one"}},
      {"a byte 255 ends the input", "one\nt\xffwo\nthree\n", {"one"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string expected = kDxfHeader;
    char y[32];
    for (size_t k = 0; k < c.texts.size(); ++k) {
      // For k = 0 the product is -0.0, which "%f" prints as "-0.000000"; adding 0.0 turns it into
      // plain zero.
      std::snprintf(y, sizeof y, "%f", -0.35 * static_cast<double>(k) + 0.0);
      expected += dxfEntity(y, c.texts[k]);
    }
    EXPECT_EQ(convert(dir, c.report), expected + kDxfTrailer) << c.what;
  }
}

TEST(DxfExport, ReportOfTheSmallDiagramHasNoTabs) {
  TempDir dir;
  buildSmallDiagram();
  std::string report = dir.file("dxf.xxx");
  ReportFormat format;  // the export always writes space-delimited reports
  format.timeText = "Wed Jan 02 02:03:55 1980";
  ASSERT_EQ(writeStateProcessReport(report.c_str(), format), 1);
  std::string text = readText(report);
  std::string dxf = convert(dir, text);
  EXPECT_EQ(dxf.find('\t'), std::string::npos);
  size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  size_t entities = 0;
  // One entity per newline holds only while each report line stays under 253 characters, as a
  // longer one would be split and counted twice.
  for (size_t at = dxf.find("\nTEXT\n"); at != std::string::npos; at = dxf.find("\nTEXT\n", at + 1)) ++entities;
  EXPECT_EQ(entities, lines);
  // Counting from zero: 5 * -0.35 = -1.75.
  EXPECT_NE(dxf.find(dxfEntity("-1.750000", "State Parameters")), std::string::npos);  // line 5
  initDocument();
}

TEST(DxfExport, SuggestedName) {
  // The name is cut at the first dot after the last slash, so "a.b.c" becomes "a.DXF".
  const std::pair<const char*, const char*> cases[] = {
      {"cycle.kx1", "cycle.DXF"},
      {"cycle", "cycle.DXF"},
      {"a.b.c", "a.DXF"},
      {"lessons/v1.2/cycle.kx1", "lessons/v1.2/cycle.DXF"},  // a dot in a folder name is not the extension
      {"./cycle", "./cycle.DXF"},
      {"", "untitled.DXF"},  // an unnamed document: a visible name
  };
  for (auto [path, expected] : cases) {
    char out[kFileNameSize];
    suggestDxfName(path, out, sizeof out);
    EXPECT_STREQ(out, expected) << path;
  }
  // Room for five characters and the terminator: "cycle" fills it and the extension is cut off,
  // not written past the end.
  char small[6];
  suggestDxfName("cycle.kx1", small, sizeof small);
  EXPECT_STREQ(small, "cycle");
}

