// File > Print: the report chosen for Write ASCII (Std. Printer) or a
// vector page of the diagram and its data report (PostScript Printer; PDF
// for a file named .pdf), written to a file the user names (FILE) or given
// to the system's print queue (LPT1); P while a chart is shown prints the
// chart the same way. The serial ports are not there. The tutorial edition
// prints nothing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "chartdraw/chartdraw.h"
#include "document/document.h"
#include "platform/platform.h"
#include "reports/reports.h"
#include "shell/shell.h"
#include "shell/shell_commands_internal.h"
#include "shell/shell_internal.h"
#include "ui/ui.h"

namespace {

// the Print list (shell_commands.cpp): ports 0..4, then the printer kind
constexpr int kPortFile = 0, kPortLpt1 = 1;
constexpr int kPostScriptItem = 5;

constexpr const char* kNoPrinter = "No printer available.";
constexpr const char* kNoPort = "Port not available.";
constexpr const char* kCantWrite = "Can't Save File.";
constexpr const char* kAnyPattern = "*.*";
constexpr const char* kPrintQueue = "lp";
constexpr const char* kNotResponding = "Printer not responding.";
constexpr int kPrintTimeoutMs = 30000;      // lp hands the file to the queue at once; longer means it hangs

// A4 in points, with a margin of half an inch
constexpr double kPageWidth = 595.0, kPageHeight = 842.0, kMargin = 36.0;
constexpr int kHexPerLine = 64;

// The picture of the drawing area as the user sees it (without the pointer).
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // colour indexes
};

Picture drawingArea() {
  Picture p;
  const int left = gLayout.drawLeft, top = gLayout.drawTop;
  p.width = gLayout.drawRight - left + 1;
  p.height = gLayout.drawBottom - top + 1;
  const uint8_t* fb = frameBuffer();
  if (!fb || p.width <= 0 || p.height <= 0) return Picture{};
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y)
    std::memcpy(&p.pixels[static_cast<size_t>(y) * p.width], fb + static_cast<size_t>(top + y) * grWidth() + left,
                static_cast<size_t>(p.width));
  return p;
}

// KX_PRINT_TIMEOUT_MS shortens the wait for the tests.
int printTimeoutMs() {
  const char* given = getEnv("KX_PRINT_TIMEOUT_MS");
  const int ms = given ? std::atoi(given) : 0;
  return ms > 0 ? ms : kPrintTimeoutMs;
}

}  // namespace

bool writePostScriptPage(const char* path, const uint8_t* pixels, int width, int height, const char* title) {
  if (!path || !pixels || width <= 0 || height <= 0) return false;
  ReplacingFile f(path);  // a failed write leaves an existing file as it was
  if (!f.get()) return false;
  const double scale = std::min((kPageWidth - 2 * kMargin) / width, (kPageHeight - 3 * kMargin) / height);
  const double w = width * scale, h = height * scale;
  const double x0 = (kPageWidth - w) / 2, y0 = kPageHeight - 2 * kMargin - h;
  FILE* out = f.get();
  std::fprintf(out, "%%!PS-Adobe-3.0\n%%%%Title: %s\n%%%%Creator: Kalvex\n", title ? title : "");
  std::fprintf(out, "%%%%BoundingBox: %d %d %d %d\n%%%%LanguageLevel: 2\n%%%%Pages: 1\n%%%%EndComments\n",
               static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0 + w + 1),
               static_cast<int>(kPageHeight - kMargin));
  std::fprintf(out, "%%%%Page: 1 1\ngsave\n/Courier findfont 11 scalefont setfont\n");
  // the title, with PostScript's string delimiters escaped
  std::fprintf(out, "%g %g moveto (", x0, kPageHeight - kMargin - 11);
  for (const char* c = title ? title : ""; *c; ++c) {
    if (*c == '(' || *c == ')' || *c == '\\') std::fputc('\\', out);
    if (*c >= 32 && *c < 127) std::fputc(*c, out);
  }
  std::fprintf(out, ") show\n");
  // the picture: 4-bit indexes into the program's 16 colours
  std::fprintf(out, "[/Indexed /DeviceRGB 15 <");
  for (int i = 0; i < 16; ++i) std::fprintf(out, "%06X", static_cast<unsigned>(grPaletteRgb(i)));
  std::fprintf(out, ">] setcolorspace\n%g %g translate %g %g scale\n", x0, y0, w, h);
  std::fprintf(out, "<< /ImageType 1 /Width %d /Height %d /BitsPerComponent 4 /Decode [0 15]\n", width, height);
  std::fprintf(out, "   /ImageMatrix [%d 0 0 %d 0 %d] /DataSource currentfile /ASCIIHexDecode filter >>\nimage\n",
               width, -height, height);
  int column = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; x += 2) {
      const int hi = pixels[static_cast<size_t>(y) * width + x] & 15;
      const int lo = x + 1 < width ? pixels[static_cast<size_t>(y) * width + x + 1] & 15 : 0;
      std::fprintf(out, "%X%X", hi, lo);
      if ((column += 2) >= kHexPerLine) {
        std::fputc('\n', out);
        column = 0;
      }
    }
  }
  std::fprintf(out, ">\ngrestore\nshowpage\n%%%%EOF\n");
  return f.commit();
}

namespace {

// The picture's colour indexes as 0xRRGGBB, and the colour most of it has.
std::vector<unsigned> rgbOf(const Picture& p, unsigned& background) {
  std::vector<unsigned> rgb(p.pixels.size());
  size_t uses[256] = {};
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    rgb[i] = static_cast<unsigned>(grPaletteRgb(p.pixels[i]));
    ++uses[p.pixels[i]];
  }
  int most = 0;
  for (int c = 1; c < 256; ++c)
    if (uses[c] > uses[most]) most = c;
  background = static_cast<unsigned>(grPaletteRgb(most));
  return rgb;
}

// The State/Process Data report, line by line.
std::vector<std::string> dataReportLines() {
  std::vector<std::string> lines;
  FileHandle report(std::tmpfile());
  if (!report) return lines;
  char now[32];
  ReportFormat format = chosenReportFormat(now, sizeof now);
  format.tabDelimited = false;
  format.landscape = false;
  if (writeReport(report.get(), ReportKind::StateProcess, format) != 1) return lines;
  std::rewind(report.get());
  char line[512];
  while (std::fgets(line, sizeof line, report.get())) {
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
    lines.emplace_back(line, n);
  }
  return lines;
}

ChartFormat pageFormat(const char* path) {
  ChartFormat f = ChartFormat::PostScript;
  return chartFormatOf(path, f) && f == ChartFormat::Pdf ? ChartFormat::Pdf : ChartFormat::PostScript;
}

// A vector page: the diagram (its pixels as rectangles of colour) above its
// data report, or the chart; PDF when the name ends in .pdf, else
// PostScript. Without the chart renderer the diagram still prints, as the
// bitmap page of writePostScriptPage.
bool writePage(const char* path, const Picture& picture, const Chart* chart, const char* title) {
  PrintPage page;
  page.chart = chart;
  unsigned background = 0xFFFFFF;
  const std::vector<unsigned> rgb = rgbOf(picture, background);
  if (!chart) {
    page.pixels = rgb.data();
    page.pictureWidth = picture.width;
    page.pictureHeight = picture.height;
    page.background = background;
    page.lines = dataReportLines();
  }
  std::string why;
  if (writePrintFile({page}, path, pageFormat(path), why)) return true;
  if (!chart && pageFormat(path) == ChartFormat::PostScript && !chartRendererAvailable(why))
    return writePostScriptPage(path, picture.pixels.data(), picture.width, picture.height, title);
  return false;
}

// File > Print, or P while a chart is shown (`chart` set): to the file the
// user names or to the print queue.
void printTo(const Chart* chart) {
  if (!edition().prints) return;
  const OptionList& print = commandOptions(CommandOptions::Print);
  if (printerPort != kPortFile && printerPort != kPortLpt1) {
    MessageBox(kNoPort, 1);
    return;
  }
  const bool postScript = chart || print.items[kPostScriptItem].state == 1;
  const Picture picture = postScript && !chart ? drawingArea() : Picture{};  // before any dialog covers it
  const char* name = gDoc.fileName[0] ? gDoc.fileName : kUntitledName;
  char path[kFileNameSize];
  if (printerPort == kPortFile) {
    joinFileName(path, sizeof path, "", name, postScript ? "ps" : "txt");
    if (chooseFile(kAnyPattern, path, sizeof path, false) < 0) return;
    if (fileExists(path) && MessageBox("! Replace File?", 0) == 0) return;
  } else {
    temporaryFilePath(path, sizeof path, "print", "xxx");
    noteTemporaryFile(path);
  }
  bool written;
  if (postScript) {
    written = writePage(path, picture, chart, name);
  } else {
    char now[32];
    written = writeChosenReport(path, chosenReportFormat(now, sizeof now)) == 1;
  }
  if (!written) {
    MessageBox(kCantWrite, 1);
    return;
  }
  if (printerPort == kPortLpt1) {
    const char* argv[] = {kPrintQueue, "-t", name, path, nullptr};
    const int status = spawnAndWait(argv, printTimeoutMs());
    removeFile(path);
    if (status == kSpawnTimedOut)
      MessageBox(kNotResponding, 1);
    else if (status != 0)
      MessageBox(kNoPrinter, 1);
  }
}

}  // namespace

void commandPrint() { printTo(nullptr); }

void printChart(const Chart& chart) { printTo(&chart); }
