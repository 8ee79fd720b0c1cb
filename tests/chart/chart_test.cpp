// Charts of a document and of a sweep, written out and read back: curves lie
// where the physics puts them, ticks are round, states carry their numbers,
// every drawn position maps back to its value; PNG and PDF files open and
// show the chart; a long sweep stays small. On the engine and the renderer
// alone (no GUI).
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "chart_svg.h"
#include "chartdraw/chartdraw.h"
#include "study/study.h"
#include "study_fixture.h"

namespace {

using charttest::Element;
using charttest::Panel;
using charttest::Svg;
using studytest::giveProcess;
using studytest::giveState;
using studytest::StudyTest;

constexpr double kAirR = 8314.47 / 28.97;    // J/kg/K: the universal gas constant over air's molar mass

struct Scratch {
  std::string dir;
  Scratch() {
    char pattern[] = "/tmp/kxchart-test-XXXXXX";
    dir = mkdtemp(pattern) ? pattern : "/tmp";
  }
  ~Scratch() { std::system(("rm -rf '" + dir + "'").c_str()); }
  std::string file(const std::string& name) const { return dir + "/" + name; }
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Air compressed isentropically from 100 kPa, 300 K to 1 MPa (states 0, 1),
// then heated at constant pressure to 900 K (state 2).
void isentropicThenIsobar() {
  studytest::chain({kIsentropic, kIsobaric});
  giveState(0, kP, 100000.0f);
  giveState(0, kT, 300.0f);
  giveState(1, kP, 1000000.0f);
  giveState(2, kT, 900.0f);
  ASSERT_EQ(calculateDocument(), 1);
}

Svg documentSvg(int xVar, int yVar, bool logX = false, bool logY = false) {
  bool empty = true;
  const Chart c = documentChart(xVar, yVar, logX, logY, empty);
  EXPECT_FALSE(empty);
  return charttest::parse(chartSvg(c));
}

// The curve of process p: every polyline point as values through the panel's mapping.
std::vector<std::pair<double, double>> curveValues(const Svg& svg, int process) {
  std::vector<std::pair<double, double>> out;
  for (const Element* e : svg.all("polyline", "line")) {
    if (e->curve < 0 || svg.curves[static_cast<size_t>(e->curve)].at("data-process") != std::to_string(process)) continue;
    const Panel& p = svg.panels[static_cast<size_t>(e->panel)];
    for (auto [px, py] : charttest::points(*e)) out.push_back({p.x(px), p.y(py)});
  }
  return out;
}

// A pixel of the SVG is a hundredth of a point: the value one such step spans.
double pixelValue(const Panel& p, bool x) { return 0.01 * (x ? (p.xHi - p.xLo) / p.width : (p.yHi - p.yLo) / p.height); }

TEST_F(StudyTest, AnIsentropicCompressionIsDrawnAtConstantEntropy) {
  isentropicThenIsobar();
  const Svg svg = documentSvg(kS, kT);
  ASSERT_EQ(svg.panels.size(), 1u);
  const auto curve = curveValues(svg, 0);
  ASSERT_GE(curve.size(), 30u);  // computed along the path, not a segment
  const double s0 = gDoc.states[0].var[kS];
  const double tolerance = 2 * pixelValue(svg.panels[0], true) + 1e-4 * std::fabs(s0);
  for (auto [s, t] : curve) {
    EXPECT_NEAR(s, s0, tolerance) << "at T " << t;
    EXPECT_GT(t, 299.0);
    EXPECT_LT(t, 300.0 * std::pow(10.0, 0.4 / 1.4) * 1.02);  // below the constant-cp exit temperature
  }
}

TEST_F(StudyTest, AnIsobarsPointsSatisfyTheIdealGasRelation) {
  isentropicThenIsobar();
  const Svg svg = documentSvg(kSV, kT);  // T over v: along P = 1 MPa, v = R T / P
  const auto curve = curveValues(svg, 1);
  ASSERT_GE(curve.size(), 30u);
  const Panel& p = svg.panels[0];
  for (auto [v, t] : curve) {
    EXPECT_NEAR(v, kAirR * t / 1e6, 0.003 * v + 2 * pixelValue(p, true)) << "at T " << t;
    EXPECT_GE(t, 299.0);
    EXPECT_LE(t, 901.0);
  }
}

// Labels are multiples of one step of 1, 2 or 5 times a power of ten, equally
// spaced, and each stands where the axis maps its value.
void expectRoundTicks(const Svg& svg, const char* cls, bool x) {
  for (size_t pi = 0; pi < svg.panels.size(); ++pi) {
    const Panel& p = svg.panels[pi];
    std::vector<double> values;
    std::vector<double> positions;
    int exponent = 0;
    for (const Element* e : svg.all("text", x ? "exponent-x" : "exponent-y"))
      if (e->panel == static_cast<int>(pi)) {
        // "x10" and superscript digits
        std::string digits;
        for (size_t i = 4; i < e->text.size(); ++i) {
          const unsigned char c = static_cast<unsigned char>(e->text[i]);
          if (c == 0xB9) digits += '1';
          else if (c == 0xB2) digits += '2';
          else if (c == 0xB3) digits += '3';
          else if (c == 0xE2 && i + 2 < e->text.size()) {
            const unsigned char d = static_cast<unsigned char>(e->text[i + 2]);
            if (d == 0xBB) digits += '-';
            else if (d == 0xB0) digits += '0';
            else if (d >= 0xB4 && d <= 0xB9) digits += static_cast<char>('4' + (d - 0xB4));
            i += 2;
          }
        }
        exponent = std::stoi(digits);
      }
    const double scale = std::pow(10.0, exponent);
    for (const Element* e : svg.all("text", cls)) {
      if (e->panel != static_cast<int>(pi)) continue;
      values.push_back(std::stod(e->text) * scale);
      positions.push_back(x ? charttest::number(e->attributes, "x") : charttest::number(e->attributes, "y"));
    }
    if (values.empty()) continue;  // the x labels stand under the last panel only
    ASSERT_GE(values.size(), 3u) << cls;
    const double step = values[1] - values[0];
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 || std::fabs(mantissa - 5) < 1e-6)
        << cls << " step " << step;
    for (size_t i = 0; i < values.size(); ++i) {
      EXPECT_NEAR(values[i] / step, std::round(values[i] / step), 1e-6) << values[i];
      if (i > 0) {
        EXPECT_NEAR(values[i] - values[i - 1], step, step * 1e-6);
      }
      const double at = x ? p.px(values[i]) : p.py(values[i]);
      EXPECT_NEAR(positions[i], at + (x ? 0.0 : 0.36 * 9.5), 0.02) << cls << " " << values[i];
      EXPECT_GE(values[i], x ? p.xLo : p.yLo);
      EXPECT_LE(values[i], x ? p.xHi : p.yHi);
    }
  }
}

TEST_F(StudyTest, TicksAreRoundAndStandWhereTheirValuesAre) {
  studytest::brayton();
  ASSERT_EQ(calculateDocument(), 1);
  for (auto [xv, yv] : {std::pair{kS, kT}, std::pair{kSV, kP}, std::pair{kS, kH}}) {
    const Svg svg = documentSvg(xv, yv);
    expectRoundTicks(svg, "tick-x", true);
    expectRoundTicks(svg, "tick-y", false);
  }
}

TEST_F(StudyTest, StatesCarryTheirNumbersAtTheirValues) {
  studytest::brayton();
  ASSERT_EQ(calculateDocument(), 1);
  gDoc.units = 0;  // English: the chart shows what the data windows show
  const Svg svg = documentSvg(kS, kT);
  const Panel& p = svg.panels[0];
  const auto marks = svg.all("circle", "state");
  ASSERT_EQ(marks.size(), 5u);
  std::set<std::string> labels;
  for (const Element* e : svg.all("text", "state-label")) labels.insert(e->text);
  EXPECT_EQ(labels, (std::set<std::string>{"0", "1", "2", "3", "4"}));
  for (const Element* m : marks) {
    const int s = std::stoi(m->attributes.at("data-state"));
    // 1 BTU/lbm/R = 4186.8 J/kg/K; the program's English tables carry a
    // BTU of 2327.79 J/kg (0.08 % above the international one).
    const double sEnglish = gDoc.states[s].var[kS] / 4186.8;
    const double tEnglish = gDoc.states[s].var[kT] * 1.8;  // K -> R
    const double x = charttest::number(m->attributes, "data-x"), y = charttest::number(m->attributes, "data-y");
    EXPECT_NEAR(x, sEnglish, 1e-3 * sEnglish);
    EXPECT_NEAR(y, tEnglish, 1e-6 * tEnglish);
    EXPECT_NEAR(charttest::number(m->attributes, "cx"), p.px(x), 0.02);
    EXPECT_NEAR(charttest::number(m->attributes, "cy"), p.py(y), 0.02);
  }
  const auto titles = svg.all("text", "x-label");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0]->text, "Entropy s [BTU/lbm/R]");
  EXPECT_EQ(svg.all("text", "y-label")[0]->text, "Temperature T [Rankine]");
}

TEST_F(StudyTest, LogAxesHaveDecades) {
  isentropicThenIsobar();
  const Svg svg = documentSvg(kSV, kP, true, true);
  const Panel& p = svg.panels[0];
  EXPECT_TRUE(p.xLog);
  EXPECT_TRUE(p.yLog);
  std::vector<std::string> y;
  for (const Element* e : svg.all("text", "tick-y")) y.push_back(e->text);
  // 100 kPa to 1 MPa: both decades labelled; pressures on their decades
  ASSERT_EQ(y.size(), 2u);
  EXPECT_EQ(y[0], "10\u2075");
  EXPECT_EQ(y[1], "10\u2076");
  for (const Element* e : svg.all("text", "tick-y"))
    EXPECT_NEAR(charttest::number(e->attributes, "y"), p.py(e->text == y[0] ? 1e5 : 1e6) + 0.36 * 9.5, 0.02);
  EXPECT_FALSE(svg.all("polyline", "").empty());
}

TEST(ChartAxes, RoundStepsForATableOfRanges) {
  struct Case {
    double lo, hi;
    double step;   // the expected tick step
  } cases[] = {{300, 1000, 100}, {0, 1, 0.2}, {-2.213e5, 1.15e6, 2e5}, {3040, 4060, 200}, {0.0123, 0.0456, 0.005},
               {-1, -0.5, 0.1}, {1e5, 1e5, 5000}};
  for (const Case& c : cases) {
    const ChartAxis a = roundAxis(c.lo, c.hi, false);
    ASSERT_GE(a.ticks.size(), 2u) << c.lo;
    EXPECT_NEAR(a.ticks[1] - a.ticks[0], c.step, c.step * 1e-9) << c.lo << ".." << c.hi;
    EXPECT_LE(a.lo, c.lo);
    EXPECT_GE(a.hi, c.hi);
    EXPECT_LE(a.ticks.size(), 8u);
    EXPECT_EQ(a.ticks.size(), a.labels.size());
  }
  EXPECT_EQ(roundAxis(-2.213e5, 1.15e6, false).exponent, 6);  // labels -0.2 .. 1.2 with x10^6
  const ChartAxis log = roundAxis(3e2, 4e6, true);
  EXPECT_EQ(log.labels.front(), "1000");
  EXPECT_EQ(log.labels.back(), "10\u2076");
  EXPECT_EQ(log.ticks.size(), 4u);
}

TEST(ChartAxes, ThinningKeepsTheEndsAndTheExtremesOfEveryColumn) {
  ChartSeries s;
  for (int i = 0; i < 100000; ++i) s.points.push_back({i * 1e-3, std::sin(i * 1e-3) + (i == 54321 ? 5.0 : 0.0)});
  s.breaks.push_back(70000);
  const ChartSeries t = thinnedSeries(s, 0.0, 100.0, false, 500);
  EXPECT_LE(t.points.size(), 4u * 501u + 8u);
  EXPECT_EQ(t.points.front().x, 0.0);
  EXPECT_EQ(t.points.back().x, s.points.back().x);
  double top = -10;
  for (const ChartPoint& q : t.points) top = std::max(top, q.y);
  EXPECT_NEAR(top, 5.0 + std::sin(54.321), 1e-12);  // a single spike survives
  ASSERT_EQ(t.breaks.size(), 1u);
  EXPECT_EQ(t.points[t.breaks[0]].x, s.points[70000].x);
}

// Rows of a sweep made up, so that a long one costs no calculation.
std::vector<SweepRow> madeUpRows(const SweepPlan& plan, int n, int values) {
  std::vector<SweepRow> rows(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    SweepRow& r = rows[static_cast<size_t>(i)];
    r.swept = sweepPoint(plan, i);
    r.calculated = true;
    for (int c = 0; c < values; ++c) r.values.push_back((c + 1) * 1e4 * std::sin(i * 1e-4) + c * 300.0);
  }
  return rows;
}

std::vector<ValueRef> refs(std::initializer_list<const char*> texts) {
  std::vector<ValueRef> out;
  for (const char* t : texts) {
    ValueRef v;
    std::string why;
    EXPECT_TRUE(parseValueRef(t, v, why)) << why;
    out.push_back(v);
  }
  return out;
}

TEST_F(StudyTest, AHundredThousandPointSweepWritesASmallSvg) {
  studytest::brayton();
  SweepPlan plan;
  std::string why;
  ASSERT_TRUE(parseSweepPlan("state 1 P 2e5 2e6 100000", false, plan, why)) << why;
  const auto shown = refs({"process 0 W", "process 2 W"});
  const std::vector<SweepRow> rows = madeUpRows(plan, 100000, 2);
  const std::string svg = chartSvg(sweepChart(plan, shown, rows));
  EXPECT_LT(svg.size(), 300000u);
  const Svg parsed = charttest::parse(svg);
  EXPECT_TRUE(parsed.all("circle", "point").empty());  // a line, no marker per point
  ASSERT_EQ(parsed.panels.size(), 1u);                 // one unit: one panel ...
  std::set<std::string> legend;
  for (const Element* e : parsed.all("text", "legend-text")) legend.insert(e->text);
  EXPECT_EQ(legend, (std::set<std::string>{"process 0 W [J/kg]", "process 2 W [J/kg]"}));  // ... with a legend
  // The thinned line still reaches the extremes: 2e4 sin at its peak.
  double top = -1e300;
  for (const Element* e : parsed.all("polyline", "line"))
    if (e->curve == 1)
      for (auto [px, py] : charttest::points(*e)) top = std::max(top, parsed.panels[0].y(py));
  EXPECT_NEAR(top, 2e4 * 1.0 + 300.0, 2 * pixelValue(parsed.panels[0], false) + 1.0);
}

TEST_F(StudyTest, ValuesOfOtherUnitsGetPanelsSharingTheXAxis) {
  studytest::brayton();
  SweepPlan plan;
  std::string why;
  ASSERT_TRUE(parseSweepPlan("state 1 P 2e5 2e6 50", true, plan, why)) << why;
  const auto shown = refs({"process 0 W", "state 1 T", "process 2 W"});
  const Svg svg = charttest::parse(chartSvg(sweepChart(plan, shown, madeUpRows(plan, 50, 3))));
  ASSERT_EQ(svg.panels.size(), 2u);
  EXPECT_EQ(svg.panels[0].attributes.at("data-x-lo"), svg.panels[1].attributes.at("data-x-lo"));
  EXPECT_EQ(svg.panels[0].left, svg.panels[1].left);
  EXPECT_EQ(svg.panels[0].width, svg.panels[1].width);
  EXPECT_TRUE(svg.panels[0].xLog);
  EXPECT_EQ(svg.panels[0].attributes.at("data-y-name"), "[J/kg]");
  EXPECT_EQ(svg.panels[1].attributes.at("data-y-name"), "state 1 T [Kelvin]");
  EXPECT_EQ(svg.all("circle", "point").size(), 150u);  // few points: markers as well
  EXPECT_EQ(svg.all("text", "tick-x").front()->panel, 1);  // the x labels under the last panel only
}

// ---------------------------------------------------------------------------
// PNG and PDF
// ---------------------------------------------------------------------------
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned> pixels;  // 0xRRGGBB
};

Picture readPng(const std::string& path) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  for (size_t i = 0; i + 2 < bytes.size(); i += 3) p.pixels.push_back(bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2]);
  return p;
}

// Ink and the colours of the first curves are there; most of it is paper.
void expectAChart(const Picture& p) {
  ASSERT_GT(p.width, 0);
  size_t white = 0, dark = 0, blue = 0, orange = 0;
  for (unsigned c : p.pixels) {
    const int r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
    if (c == 0xFFFFFF) ++white;
    if (r < 80 && g < 80 && b < 80) ++dark;
    if (b > 150 && r < 80 && g > 90 && g < 150) ++blue;      // #1f77b4
    if (r > 220 && g > 100 && g < 160 && b < 60) ++orange;   // #ff7f0e
  }
  EXPECT_GT(white, p.pixels.size() / 2);
  EXPECT_GT(dark, p.pixels.size() / 400);
  EXPECT_GT(blue, 50u);
  EXPECT_GT(orange, 50u);
}

TEST_F(StudyTest, PngAndPdfOpenAndShowTheChart) {
  std::string why;
  ASSERT_TRUE(chartRendererAvailable(why)) << why;
  isentropicThenIsobar();
  bool empty = true;
  const Chart ts = documentChart(kS, kT, false, false, empty);
  const Chart pv = documentChart(kSV, kP, true, true, empty);
  Scratch dir;
  ASSERT_TRUE(writeChartFile({ts}, dir.file("ts.png"), ChartFormat::Png, ChartSize{}, why)) << why;
  const Picture png = readPng(dir.file("ts.png"));
  EXPECT_EQ(png.width, 1200);
  EXPECT_NEAR(png.height, 1200.0 * (12 + 23 + 400 + 4 + 3 + 9.5 + 10 + 11 + 12) / 640.0, 1.0);
  expectAChart(png);

  ASSERT_TRUE(writeChartFile({ts, pv}, dir.file("charts.pdf"), ChartFormat::Pdf, ChartSize{}, why)) << why;
  ASSERT_EQ(std::system(("pdftoppm -r 60 -png '" + dir.file("charts.pdf") + "' '" + dir.file("page") + "'").c_str()), 0);
  for (const char* page : {"page-1.png", "page-2.png"}) expectAChart(readPng(dir.file(page)));
  EXPECT_FALSE(std::ifstream(dir.file("page-3.png")).good());
  // The text is text: pdftotext finds the titles.
  ASSERT_EQ(std::system(("pdftotext '" + dir.file("charts.pdf") + "' '" + dir.file("charts.txt") + "'").c_str()), 0);
  const std::string text = readFile(dir.file("charts.txt"));
  EXPECT_NE(text.find("Entropy s [J/kg/K]"), std::string::npos) << text;
  EXPECT_NE(text.find("Pressure P [Pa]"), std::string::npos) << text;
}

TEST_F(StudyTest, AFailedWriteLeavesTheOldFileAndSaysWhy) {
  isentropicThenIsobar();
  bool empty = true;
  const Chart ts = documentChart(kS, kT, false, false, empty);
  Scratch dir;
  std::string why;
  EXPECT_FALSE(writeChartFile({ts}, dir.file("no/such/folder/ts.svg"), ChartFormat::Svg, ChartSize{}, why));
  EXPECT_NE(why.find("cannot write"), std::string::npos) << why;
  EXPECT_FALSE(writeChartFile({ts, ts}, dir.file("two.png"), ChartFormat::Png, ChartSize{}, why));
  EXPECT_NE(why.find("one chart"), std::string::npos) << why;
  // A full disk (files may not grow beyond 64 bytes, in a child): the write
  // fails, says so, and the old file stays as it was.
  { std::ofstream(dir.file("full.png")) << "old"; }
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string failure;
    const bool written = writeChartFile({ts}, dir.file("full.png"), ChartFormat::Png, ChartSize{}, failure);
    _exit(written ? 1 : (failure.find("cannot write") != std::string::npos ? 0 : 2));
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(readFile(dir.file("full.png")), "old");
}

// A document's name of any bytes neither breaks the SVG nor stops cairo.
TEST_F(StudyTest, ANameOfAnyBytesStaysReadableText) {
  isentropicThenIsobar();
  std::snprintf(gDoc.fileName, sizeof gDoc.fileName, "%s", "dir/a\"b<&\xff\x01.kx1");
  bool empty = true;
  const Chart c = documentChart(kS, kT, false, false, empty);
  const std::string svg = chartSvg(c);
  EXPECT_NE(svg.find(">a&quot;b&lt;&amp;? .kx1: T-s diagram</text>"), std::string::npos) << svg.substr(0, 600);
  Scratch dir;
  std::string why;
  EXPECT_TRUE(writeChartFile({c}, dir.file("odd.pdf"), ChartFormat::Pdf, ChartSize{}, why)) << why;
  EXPECT_TRUE(writeChartFile({c}, dir.file("odd.png"), ChartFormat::Png, ChartSize{}, why)) << why;
  expectAChart(readPng(dir.file("odd.png")));
}

TEST(ChartFormats, TheExtensionNamesTheFormat) {
  struct Case {
    const char* path;
    bool known;
    ChartFormat format;
  } cases[] = {{"a.svg", true, ChartFormat::Svg}, {"b.PNG", true, ChartFormat::Png}, {"dir.x/c.pdf", true, ChartFormat::Pdf},
               {"d.ps", true, ChartFormat::PostScript}, {"e.jpg", false, ChartFormat::Svg}, {"dir.pdf/f", false, ChartFormat::Svg},
               {"noext", false, ChartFormat::Svg}};
  for (const Case& c : cases) {
    ChartFormat f = ChartFormat::Svg;
    EXPECT_EQ(chartFormatOf(c.path, f), c.known) << c.path;
    if (c.known) {
      EXPECT_EQ(f, c.format) << c.path;
    }
  }
}

}  // namespace
