// The chart Misc > Plot shows, saved or printed while it is shown: S asks
// for a file name and writes the chart as SVG, PNG or PDF by the extension
// typed; P prints it as File > Print does. Only where the edition saves
// charts (the live edition); a line under the chart says so.
#include <string>

#include "chart/chart.h"
#include "chartdraw/chartdraw.h"
#include "document/document.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "ui/ui.h"

namespace {

constexpr const char* kFootLine = "S: save chart (.svg .png .pdf)   P: print   other keys: close";
constexpr const char* kChartFormats = "A chart is saved as .svg, .png or .pdf.";
constexpr const char* kCantWrite = "Can't Save File.";
constexpr const char* kAnyPattern = "*.*";

bool shownChart(Chart& out) {
  bool empty = true;
  out = documentChart(xVariable, yVariable, false, false, empty);
  return !empty;
}

void saveShownChart() {
  char path[kFileNameSize];
  joinFileName(path, sizeof path, "", gDoc.fileName[0] ? gDoc.fileName : kUntitledName, "png");
  if (chooseFile(kAnyPattern, path, sizeof path, false) < 0) return;
  ChartFormat format;
  if (!chartFormatOf(path, format) || format == ChartFormat::PostScript) {
    MessageBox(kChartFormats, 1);
    return;
  }
  if (fileExists(path) && MessageBox("! Replace File?", 0) == 0) return;
  Chart chart;
  std::string why;
  if (!shownChart(chart) || !writeChartFile({chart}, path, format, ChartSize{}, why)) MessageBox(kCantWrite, 1);
}

void printShownChart() {
  Chart chart;
  if (shownChart(chart)) printChart(chart);
}

}  // namespace

void installChartKeys() {
  gPlotKeys = edition().savesCharts ? PlotKeys{kFootLine, saveShownChart, printShownChart} : PlotKeys{};
}
