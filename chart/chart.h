// Charts as data, with no screen behind them: the curve every process of the
// diagram traces in the plane of two state properties (the same points the
// window's Misc > Plot chart draws), axes with round ticks, and the chart of
// a whole document (curves, numbered states, titles with units) that the
// renderer of chartdraw/ turns into SVG, PNG, PDF or PostScript.
//
// Process paths are SI values; everything in a Chart is in the units in
// force (gDoc.units), as the data windows show them.
#pragma once

#include <string>
#include <vector>

// ===========================================================================
// Process paths
// ===========================================================================
constexpr int kPathSamples = 60;             // steps along every curved process
constexpr int kChartVariables = 7;           // P T SV H U S Z: the variables a chart can have on an axis

bool isStraightProcess(int type);            // drawn as one segment: its path is not a property relation between the ends
bool processPlottable(int process);          // inlet and exit complete, W and Q known
bool processPathEmpty(int process, int xVar, int yVar);  // the ends coincide on this plane (or the process has no ends)
// Walks process `process` from its inlet to its exit on the scratch state
// and hands every point after the inlet to `sink` (SI values of xVar, yVar):
// the exit alone for a straight process, else up to `steps` computed points
// (kPathSamples: the chart's); a point the path relations cannot fix is left
// out. Availability is read back while P or SV drives the path. The number
// of points handed over.
using PathSink = void (*)(float x, float y, void* context);
int walkProcessPath(int process, int xVar, int yVar, PathSink sink, void* context, int steps = kPathSamples);

// ===========================================================================
// Axes
// ===========================================================================
struct ChartAxis {
  double lo = 0.0, hi = 1.0;                 // the limits (lo < hi; both > 0 on a log axis)
  bool log = false;                          // decades
  std::string title;                         // "Temperature T [Kelvin]"
  std::vector<double> ticks;                 // labelled ticks, within lo..hi
  std::vector<std::string> labels;           // one per tick, divided by 10^exponent
  std::vector<double> minor;                 // unlabelled ticks (2..9 of each decade on a log axis)
  int exponent = 0;                          // labels are value / 10^exponent ("x10^6" beside the axis); 0: none
  double fraction(double v) const;           // 0 at lo, 1 at hi (log10 on a log axis)
};
// Limits and ticks for data from lo to hi: the limits 5 % beyond the data,
// ticks at multiples of 1, 2 or 5 times a power of ten inside them (at most
// maxTicks); decades on a log axis (data <= 0 is left out by the caller). A
// single value gets a range around it.
ChartAxis roundAxis(double lo, double hi, bool log, int maxTicks = 8);

// ===========================================================================
// The chart
// ===========================================================================
struct ChartPoint {
  double x = 0.0, y = 0.0;
};
enum class SeriesStyle { Line, Dashed, Markers, LineAndMarkers };
struct ChartSeries {
  std::string name;                          // the legend's text
  std::vector<ChartPoint> points;            // in order
  std::vector<size_t> breaks;                // indexes where a new run of the line starts (a gap before it)
  SeriesStyle style = SeriesStyle::Line;
  int colour = 0;                            // index into the renderer's palette
  int process = -1;                          // the document's process drawn, -1 for other data
  std::string kind;                          // "Compressor", or "" for other data
};
struct ChartMark {
  ChartPoint at;
  std::string label;                         // the state's number as the window shows it
  int state = -1;
};
struct ChartPanel {
  ChartAxis x, y;
  std::vector<ChartSeries> series;
  std::vector<ChartMark> marks;
  bool legend = false;
};
struct Chart {
  std::string title;                         // "brayton.kx1: T-s"
  std::vector<ChartPanel> panels;            // stacked top to bottom, sharing the x axis
};

const char* chartVariableName(int var);      // "Temperature"
const char* chartVariableSymbol(int var);    // "T", "s", "v" ...
bool parseChartVariable(const std::string& text, int& var);  // "T", "s", "SV", "v", "p" ...: false for others
std::string chartAxisTitle(int var);         // "Entropy s [J/kg/K]" in the units in force

// The chart of the loaded document on the plane (xVar, yVar): every
// plottable process as its path, straight processes dashed, every complete
// state as a numbered mark. Axes may be logarithmic where every value is
// positive. Uses the scratch state; a numeric fault abandons as the
// calculation does. `empty` is set when there was nothing to chart.
Chart documentChart(int xVar, int yVar, bool logX, bool logY, bool& empty);

// Thins a line to what `columns` pixel columns across the x range can show:
// in every column the first, lowest, highest and last point, in order; runs
// and their breaks are kept. Points already few enough come back as they are.
ChartSeries thinnedSeries(const ChartSeries& s, double xLo, double xHi, bool logX, int columns);
