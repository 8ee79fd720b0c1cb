// Charts on paper: a Chart (chart/chart.h) laid out as a figure an engineer
// puts in a report — title, framed axes with round ticks and a light grid,
// curves in distinct colours, a legend, numbered state marks — and written
// as SVG (our own writer: the text stays text and every element says what
// it shows), PNG (antialiased, 1200 pixels wide unless asked otherwise), PDF
// (one page per chart, real text) or PostScript.
//
// PNG, PDF and PostScript go through cairo, in the module chart/kxchart.so
// beside the program, opened the first time one is written: a program that
// writes no such file never loads cairo or its libraries. The same module
// measures the text (DejaVu Sans through fontconfig) so that every format
// has the same layout; without it an SVG is laid out from a width estimate.
#pragma once

#include <string>
#include <vector>

#include "chart/chart.h"

enum class ChartFormat { Svg, Png, Pdf, PostScript };
struct ChartSize {
  double width = 640.0;                      // the figure's width, points (1/72 inch)
  double panelHeight = 0.0;                  // points per panel; 0: 400 for one panel, 260 each for more
  int pngWidth = 1200;                       // pixels across a PNG
};

bool chartFormatOf(const std::string& path, ChartFormat& out);  // by the extension: .svg .png .pdf .ps (any case)
std::string chartSvg(const Chart& chart, const ChartSize& size = {});  // the SVG document of one chart
// Writes the charts to `path` as `format`, replacing the file only once it
// is complete: PDF and PostScript take one page per chart, SVG and PNG
// exactly one chart. False with the reason in `why`.
bool writeChartFile(const std::vector<Chart>& charts, const std::string& path, ChartFormat format,
                    const ChartSize& size, std::string& why);
bool chartRendererAvailable(std::string& why);  // the cairo module loads (PNG, PDF, PostScript can be written)

// ===========================================================================
// Pages of text and pictures (File > Print)
// ===========================================================================
// A printed page: a chart, or a picture (0xRRGGBB pixels, drawn as vectors
// where it is line art: runs of one colour become rectangles) above lines of
// monospaced text. Sizes are an A4 page in points.
struct PrintPage {
  const Chart* chart = nullptr;              // a chart fills the page when set
  const unsigned* pixels = nullptr;          // the picture, row by row
  int pictureWidth = 0, pictureHeight = 0;
  unsigned background = 0xFFFFFF;            // the picture's colour left blank on paper
  std::vector<std::string> lines;            // text below the picture
};
bool writePrintFile(const std::vector<PrintPage>& pages, const std::string& path, ChartFormat format, std::string& why);
