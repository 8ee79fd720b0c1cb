// The figure written out: SVG text of our own, PNG, PDF and PostScript
// through the cairo module, files replaced only once complete, and the
// printed pages of File > Print.
//
//   1. The module
//   2. SVG
//   3. Painting through the module
//   4. Files
//   5. Printed pages
#include <charconv>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chartdraw/chartdraw_internal.h"
#include "document/document.h"
#include "document/numbers.h"

namespace chartdraw {
namespace {

// ===========================================================================
// 1. The module
// ===========================================================================
struct Loaded {
  // Set before the first attempt, so a failed search is not repeated: later calls return at once
  // and find the same reason in `why`.
  bool tried = false;
  const kxchart::Canvas* canvas = nullptr;
  std::string why;
  // Null when the module loaded but could not make this canvas; files can still be written then,
  // while text widths are estimated.
  void* measure = nullptr;                   // a canvas kept for measuring text
  // The measuring canvas must end before release(), because cairo's static data may be reset only
  // when no cairo object is alive. Without a loaded module there is nothing to free.
  ~Loaded() {                                // the program ends: the module's caches go with it
    if (!canvas) return;
    if (measure) canvas->end(measure);
    canvas->release();
  }
};
Loaded gLoaded;

std::string folderOf(const std::string& path) {
  // The slash is kept, so "/opt/app/prog" gives "/opt/app/" and the module's relative name can be
  // appended directly. A bare name gives the current folder.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Where the module may be: beside the running program, beside the library
// holding this code (the Python module), and in the build's program folder.
std::vector<std::string> candidates() {
  std::vector<std::string> out;
  char path[PATH_MAX];
  // readlink does not terminate its result, so one byte of the buffer is held back for the zero
  // written below.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) {
    path[n] = '\0';
    out.push_back(folderOf(path) + kxchart::kModule);
  }
  Dl_info info{};
  // The address of this very function tells dladdr which loaded file holds the code.
  if (dladdr(reinterpret_cast<void*>(&candidates), &info) != 0 && info.dli_fname && info.dli_fname[0]) {
    char real[PATH_MAX];
    // Symbolic links are resolved first, so the module is looked for beside the real library and
    // not beside a link to it.
    if (realpath(info.dli_fname, real)) out.push_back(folderOf(real) + kxchart::kModule);
  }
#ifdef KX_CHART_MODULE_DIR
  out.push_back(std::string(KX_CHART_MODULE_DIR) + "/" + kxchart::kModule);
#endif
  return out;
}

void load() {
  // Every way to the module passes through here: module() and metrics() both call it, and the
  // search runs once per process.
  if (gLoaded.tried) return;
  gLoaded.tried = true;
  std::string errors;
  // The order of the candidates is their priority, and the first that loads with the right version
  // wins. Unreadable paths are passed over silently; of the real failures, the last one is
  // reported.
  for (const std::string& path : candidates()) {
    if (access(path.c_str(), R_OK) != 0) continue;
    // RTLD_NOW resolves every symbol here, so a missing one shows as a load error instead of
    // ending the program at a later call. RTLD_LOCAL keeps cairo's symbols from libraries loaded
    // afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* e = dlerror();
      errors = e ? e : path;
      continue;
    }
    auto entry = reinterpret_cast<kxchart::Entry>(dlsym(handle, kxchart::kEntry));
    const kxchart::Canvas* canvas = entry ? entry(kxchart::kModuleVersion) : nullptr;
    // A library without the entry function is treated like one that rejects the version number.
    if (!canvas) {
      errors = path + " is of another version of the program";
      dlclose(handle);
      continue;
    }
    // The module stays loaded to the end.
    gLoaded.canvas = canvas;
    // No write function is needed: a measuring canvas is a small image in memory, and ending it
    // writes no bytes.
    gLoaded.measure = canvas->begin(kxchart::kMeasure, 1.0, 1.0, 1.0, nullptr, nullptr);
    return;
  }
  gLoaded.why = "the chart renderer " + std::string(kxchart::kModule) + " could not be loaded" +
                (errors.empty() ? std::string(" (not found beside the program)") : ": " + errors);
}

}  // namespace

const kxchart::Canvas* module(std::string& why) {
  load();
  // Overwritten in every case, so a success leaves the caller's `why` empty.
  why = gLoaded.why;
  return gLoaded.canvas;
}

Metrics metrics() {
  load();
  Metrics m;
  // Both pointers are handed over together or not at all; Metrics::width falls back to its
  // estimate unless it has both.
  if (gLoaded.canvas && gLoaded.measure) {
    m.canvas = gLoaded.canvas;
    m.measure = gLoaded.measure;
  }
  return m;
}

double Metrics::width(const std::string& text, double size, bool bold, bool mono) const {
  // Measured after cleanText because paint() draws the cleaned text too; otherwise the width of a
  // label with replaced bytes would not match what is drawn.
  if (canvas && measure) return canvas->textWidth(measure, cleanText(text).c_str(), size, bold ? 1 : 0, mono ? 1 : 0);
  // DejaVu Sans averages a little over half an em per character.
  size_t characters = 0;
  // UTF-8 continuation bytes (10xxxxxx) are skipped so that characters are counted, not bytes:
  // "Größe" has 7 bytes but 5 characters, which at size 10 in regular type gives 5 * 10 * 0.58 =
  // 29 points.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++characters;
  return static_cast<double>(characters) * size * (mono ? 0.602 : (bold ? 0.64 : 0.58));
}

// ===========================================================================
// 2. SVG
// ===========================================================================
// Text as valid UTF-8 without control characters: a file name or a label
// of any bytes can neither break the XML nor stop cairo.
std::string cleanText(const std::string& text) {
  std::string out;
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the sequence; 0 marks a byte that cannot start one, such
    // as a stray continuation byte.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // The length is checked against the end of the text before the following bytes are read, so a
    // sequence cut short is replaced like any other bad one.
    bool ok = length > 0 && i + length <= n;
    for (size_t k = 1; ok && k < length; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    // A control character, tab and line break included, becomes one space, which keeps
    // neighbouring words apart.
    if (length == 1 && (c < 0x20 || c == 0x7F)) out += ' ';
    else out.append(text, i, length);
    i += length;
  }
  return out;
}

std::string xmlText(const std::string& text) {
  std::string s;
  // Going byte by byte is enough: all bytes of a multi-byte character are 0x80 or above and cannot
  // be mistaken for one of the characters escaped here.
  for (char c : cleanText(text)) {
    if (c == '<') s += "&lt;";
    else if (c == '>') s += "&gt;";
    else if (c == '&') s += "&amp;";
    else if (c == '"') s += "&quot;";
    else s += c;
  }
  return s;
}

namespace {

// Coordinates to a hundredth of a point, without trailing zeros.
void coordinate(std::string& out, double v) {
  char text[48];  // '.' whatever the locale
  // Two decimals are written, then trimmed: "12.50" becomes "12.5" and "3.00" becomes "3". Since
  // the decimal point is always there, the zeros of "100.00" are stripped no further than the
  // point.
  size_t n = static_cast<size_t>(writeNumber(text, text + sizeof text, v, std::chars_format::fixed, 2) - text);
  while (n > 0 && text[n - 1] == '0') --n;
  if (n > 0 && text[n - 1] == '.') --n;
  // A tiny negative such as -0.004 rounds to "-0.00" and is trimmed to "-0"; it is written as
  // plain "0".
  if (n == 2 && text[0] == '-' && text[1] == '0') {
    text[0] = '0';
    n = 1;
  }
  out.append(text, n);
}

std::string colourText(unsigned rgb) {
  // Tested before the mask below, which would turn the marker for no colour into an ordinary one.
  if (rgb == kNone) return "none";
  char text[16];
  // Padded to six digits, as SVG needs: 0x0000FF gives "#0000ff".
  std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFF);
  return text;
}

void classAttribute(std::string& out, const DrawOp& o) {
  if (!o.cls.empty()) out += " class=\"" + o.cls + "\"";
}

void dataAttribute(std::string& out, const DrawOp& o) {
  if (!o.data.empty()) out += " " + o.data;
}

// The fill, the outline (when there is one) and the data of a shape, and its end.
void paintAndClose(std::string& s, const DrawOp& o) {
  s += " fill=\"" + colourText(o.fill) + "\"";
  // Without an outline both stroke attributes are left out, since SVG draws none by default.
  if (o.stroke != kNone) {
    s += " stroke=\"" + colourText(o.stroke) + "\" stroke-width=\"";
    coordinate(s, o.width);
    s += "\"";
  }
  dataAttribute(s, o);
  s += "/>\n";
}

}  // namespace

std::string svgText(const Drawing& d) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  coordinate(s, d.width);
  s += "\" height=\"";
  coordinate(s, d.height);
  // The viewBox has the same numbers as the size, so the coordinates of the operations go in
  // unscaled, and a viewer can still enlarge the picture.
  s += "\" viewBox=\"0 0 ";
  coordinate(s, d.width);
  s += " ";
  coordinate(s, d.height);
  s += "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" fill=\"#222222\">\n";
  // Numbers the clip paths, because each needs an id of its own within the document for its group
  // to refer to.
  int clips = 0;
  for (const DrawOp& o : d.ops) {
    // The meaning of `xy` depends on the operation: x, y, width, height for Rect and Clip; centre
    // and radius for Circle; one point for Text; pairs of points for Line. The fixed positions are
    // read without a size check, so whoever builds a drawing must fill them.
    switch (o.op) {
      case Op::Rect:
        s += "<rect";
        classAttribute(s, o);
        s += " x=\"";
        coordinate(s, o.xy[0]);
        s += "\" y=\"";
        coordinate(s, o.xy[1]);
        s += "\" width=\"";
        coordinate(s, o.xy[2]);
        s += "\" height=\"";
        coordinate(s, o.xy[3]);
        s += "\"";
        paintAndClose(s, o);
        break;
      case Op::Line:
        s += "<polyline";
        classAttribute(s, o);
        s += " fill=\"none\" stroke=\"" + colourText(o.stroke) + "\" stroke-width=\"";
        coordinate(s, o.width);
        s += "\" stroke-linejoin=\"round\"";
        if (o.dashed) s += " stroke-dasharray=\"5,3\"";
        s += " points=\"";
        // Points are taken in pairs; an odd number left at the end is ignored, as it is in
        // paint().
        for (size_t i = 0; i + 1 < o.xy.size(); i += 2) {
          if (i) s += ' ';
          coordinate(s, o.xy[i]);
          s += ',';
          coordinate(s, o.xy[i + 1]);
        }
        s += "\"/>\n";
        break;
      case Op::Circle:
        s += "<circle";
        classAttribute(s, o);
        s += " cx=\"";
        coordinate(s, o.xy[0]);
        s += "\" cy=\"";
        coordinate(s, o.xy[1]);
        s += "\" r=\"";
        coordinate(s, o.xy[2]);
        s += "\"";
        paintAndClose(s, o);
        break;
      case Op::Text: {
        s += "<text";
        classAttribute(s, o);
        s += " x=\"";
        coordinate(s, o.xy[0]);
        s += "\" y=\"";
        coordinate(s, o.xy[1]);
        s += "\" font-size=\"";
        coordinate(s, o.size);
        s += "\"";
        // The numeric anchor is sorted into SVG's three: 1 gives "end", 0.5 gives "middle", and 0
        // writes nothing because "start" is the default.
        if (o.anchor > 0.75) s += " text-anchor=\"end\"";
        else if (o.anchor > 0.25) s += " text-anchor=\"middle\"";
        if (o.bold) s += " font-weight=\"bold\"";
        if (o.mono) s += " font-family=\"DejaVu Sans Mono, monospace\"";
        // Text in kInk carries no fill of its own and inherits the one set on the root element.
        if (o.fill != kInk && o.fill != kNone) s += " fill=\"" + colourText(o.fill) + "\"";
        if (o.vertical) {
          // Turned about its own anchor point, so x and y mean the same as for level text and the
          // line reads upwards.
          s += " transform=\"rotate(-90 ";
          coordinate(s, o.xy[0]);
          s += " ";
          coordinate(s, o.xy[1]);
          s += ")\"";
        }
        dataAttribute(s, o);
        s += ">" + xmlText(o.text) + "</text>\n";
        break;
      }
      case Op::Clip:
        ++clips;
        s += "<clipPath id=\"clip" + std::to_string(clips) + "\"><rect x=\"";
        coordinate(s, o.xy[0]);
        s += "\" y=\"";
        coordinate(s, o.xy[1]);
        s += "\" width=\"";
        coordinate(s, o.xy[2]);
        s += "\" height=\"";
        coordinate(s, o.xy[3]);
        // The group stays open until the matching Unclip. Clips and groups share one closing tag,
        // so they must be properly nested and balanced in the drawing, or the XML is malformed.
        s += "\"/></clipPath>\n<g clip-path=\"url(#clip" + std::to_string(clips) + ")\">\n";
        break;
      case Op::Unclip:
      case Op::GroupEnd:
        s += "</g>\n";
        break;
      case Op::GroupBegin:
        s += "<g";
        classAttribute(s, o);
        dataAttribute(s, o);
        s += ">\n";
        break;
    }
  }
  s += "</svg>\n";
  return s;
}

// ===========================================================================
// 3. Painting through the module
// ===========================================================================
void paint(const Drawing& d, const kxchart::Canvas& k, void* c) {
  // The caller owns the canvas: writeDrawings starts it, turns its pages and ends it, and this
  // draws one page's operations in order, later ones over earlier ones.
  for (const DrawOp& o : d.ops) {
    switch (o.op) {
      case Op::Rect:
        // The module draws an outline whenever the width is above zero, so a shape without a
        // stroke colour must pass 0.
        k.rect(c, o.xy[0], o.xy[1], o.xy[2], o.xy[3], o.fill, o.fill != kNone, o.stroke,
               o.stroke != kNone ? o.width : 0.0);
        break;
      case Op::Line:
        k.line(c, o.xy.data(), static_cast<int>(o.xy.size() / 2), o.stroke, o.width, o.dashed ? 1 : 0);
        break;
      case Op::Circle:
        k.circle(c, o.xy[0], o.xy[1], o.xy[2], o.fill, o.stroke, o.stroke != kNone ? o.width : 0.0);
        break;
      case Op::Text:
        k.text(c, o.xy[0], o.xy[1], cleanText(o.text).c_str(), o.size, o.bold, o.mono, o.anchor, o.vertical, o.fill);
        break;
      case Op::Clip:
        k.clip(c, o.xy[0], o.xy[1], o.xy[2], o.xy[3]);
        break;
      case Op::Unclip:
        k.unclip(c);
        break;
      case Op::GroupBegin:
      // Groups carry classes and data for SVG; they have no effect on a painted page.
      case Op::GroupEnd:
        break;
    }
  }
}

}  // namespace chartdraw

// ===========================================================================
// 4. Files
// ===========================================================================
using namespace chartdraw;

namespace {

int writeToFile(void* closure, const unsigned char* data, unsigned length) {
  // A short write returns 0, which makes the module stop cairo and report failure from end().
  return std::fwrite(data, 1, length, static_cast<FILE*>(closure)) == length ? 1 : 0;
}

kxchart::CanvasKind canvasKind(ChartFormat f) {
  switch (f) {
    case ChartFormat::Png: return kxchart::kPng;
    case ChartFormat::Pdf: return kxchart::kPdf;
    // SVG never arrives here, since writeDrawings finishes it before asking for a canvas.
    default: return kxchart::kPostScript;
  }
}

// The drawings through the module into `path` (pages for PDF and PostScript).
bool writeDrawings(const std::vector<Drawing>& drawings, const std::string& path, ChartFormat format, double scale,
                   std::string& why) {
  // Must come first: the code below reads drawings[0] for the page size.
  if (drawings.empty()) {
    why = "nothing to write";
    return false;
  }
  if (format == ChartFormat::Svg) {
    if (drawings.size() != 1) {
      why = "an SVG file holds one chart (write PDF for pages)";
      return false;
    }
    ReplacingFile file(path.c_str());
    const std::string text = svgText(drawings[0]);
    // The order matters: the file must be open before writing, and commit() is reached only after
    // the whole text went in.
    const bool ok = file.get() && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() && file.commit();
    if (!ok) why = "cannot write '" + path + "'";
    return ok;
  }
  if (format == ChartFormat::Png && drawings.size() != 1) {
    why = "a PNG file holds one chart (write PDF for pages)";
    return false;
  }
  const kxchart::Canvas* k = module(why);
  if (!k) return false;
  // Declared before the canvas and alive until the return, because cairo may send bytes to it as
  // late as end().
  ReplacingFile file(path.c_str());
  if (!file.get()) {
    why = "cannot write '" + path + "'";
    return false;
  }
  void* c = k->begin(canvasKind(format), drawings[0].width, drawings[0].height, scale, writeToFile, file.get());
  if (!c) {
    why = "the chart renderer could not start the picture";
    return false;
  }
  for (size_t i = 0; i < drawings.size(); ++i) {
    // The first page's size went to begin(), so a page is turned only before the later ones.
    if (i > 0) k->nextPage(c, drawings[i].width, drawings[i].height);
    paint(drawings[i], *k, c);
  }
  // end() is called even after a drawing error, because it also frees the canvas. If it reports
  // failure, commit() is skipped and the file is not replaced.
  const bool drawn = k->end(c) == 1;
  const bool ok = drawn && file.commit();
  if (!ok) why = "cannot write '" + path + "'";
  return ok;
}

}  // namespace

bool chartFormatOf(const std::string& path, ChartFormat& out) {
  const size_t dot = path.rfind('.');
  // A dot followed by a slash belongs to a folder: "plots.v2/chart" has no extension. `out` is
  // left untouched whenever this returns false.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string ext;
  // Lower case makes "Chart.PDF" a PDF. The cast is needed because tolower is undefined for
  // negative char values.
  for (char c : path.substr(dot + 1)) ext += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Named {
    const char* ext;
    ChartFormat format;
  };
  static constexpr Named kFormats[] = {{"svg", ChartFormat::Svg}, {"png", ChartFormat::Png},
                                       {"pdf", ChartFormat::Pdf}, {"ps", ChartFormat::PostScript}};
  for (const Named& n : kFormats)
    if (ext == n.ext) {
      out = n.format;
      return true;
    }
  return false;
}

// Works without the module too; the layout then rests on estimated text widths.
std::string chartSvg(const Chart& chart, const ChartSize& size) { return svgText(layoutChart(chart, size, metrics())); }

bool chartRendererAvailable(std::string& why) { return module(why) != nullptr; }

bool writeChartFile(const std::vector<Chart>& charts, const std::string& path, ChartFormat format,
                    const ChartSize& size, std::string& why) {
  const Metrics m = metrics();
  std::vector<Drawing> drawings;
  for (const Chart& c : charts) drawings.push_back(layoutChart(c, size, m));
  // Pixels per point for a PNG: a drawing 600 points wide with pngWidth 1200 gives 2. The other
  // formats ignore it, and for an empty list 1.0 merely avoids reading drawings[0], as
  // writeDrawings refuses that list.
  const double scale = drawings.empty() ? 1.0 : std::max(1, size.pngWidth) / drawings[0].width;
  return writeDrawings(drawings, path, format, scale, why);
}

// ===========================================================================
// 5. Printed pages
// ===========================================================================
namespace {

constexpr double kPageWidth = 595.0, kPageHeight = 842.0, kMargin = 40.0;  // A4, points
constexpr double kTextSize = 7.0, kTextLine = 8.6;

void shift(Drawing& d, double dx, double dy) {
  for (DrawOp& o : d.ops) {
    // Every pair of a Line or Text is a position and moves. In the other operations only the first
    // pair is one; the rest are sizes or a radius and must stay.
    if (o.op == Op::Line || o.op == Op::Text) {
      for (size_t i = 0; i + 1 < o.xy.size(); i += 2) {
        o.xy[i] += dx;
        o.xy[i + 1] += dy;
      }
    } else if (!o.xy.empty()) {
      o.xy[0] += dx;
      o.xy[1] += dy;
    }
  }
}

// The picture as rectangles: every run of one colour in a row that is not
// the background, so line art stays sharp at any size.
double pictureOps(Drawing& d, const PrintPage& p, double top) {
  // Without a picture the position comes back unchanged, so the text starts at the top margin.
  if (!p.pixels || p.pictureWidth <= 0 || p.pictureHeight <= 0) return top;
  // The picture fills the width between the margins, 515 points: 103 pixels across give cells of 5
  // points, and 50 rows then take 250 points.
  const double cell = (kPageWidth - 2 * kMargin) / p.pictureWidth;
  const double height = cell * p.pictureHeight;
  DrawOp frame;
  frame.op = Op::Rect;
  frame.xy = {kMargin, top, kPageWidth - 2 * kMargin, height};
  frame.stroke = 0x888888;
  frame.width = 0.5;
  for (int y = 0; y < p.pictureHeight; ++y) {
    // Widened before multiplying, so the offset into a large picture does not overflow an int.
    const unsigned* row = p.pixels + static_cast<size_t>(y) * p.pictureWidth;
    for (int x = 0; x < p.pictureWidth;) {
      const unsigned colour = row[x] & 0xFFFFFF;
      int end = x + 1;
      while (end < p.pictureWidth && (row[end] & 0xFFFFFF) == colour) ++end;
      if (colour != (p.background & 0xFFFFFF)) {
        DrawOp r;
        r.op = Op::Rect;
        // A hair wider than the cell, so no seam shows between runs.
        r.xy = {kMargin + cell * x, top + cell * y, cell * (end - x) + 0.05, cell + 0.05};
        r.fill = colour;
        d.ops.push_back(r);
      }
      // The next run starts where this one ended, background runs included; the loop has no step
      // of its own.
      x = end;
    }
  }
  // Added last, so the frame lies over the slight excess of the cells at the edges.
  d.ops.push_back(frame);
  return top + height + 14.0;
}

}  // namespace

bool writePrintFile(const std::vector<PrintPage>& pages, const std::string& path, ChartFormat format, std::string& why) {
  if (format != ChartFormat::Pdf && format != ChartFormat::PostScript) {
    why = "a printed page is PDF or PostScript";
    return false;
  }
  const Metrics m = metrics();
  std::vector<Drawing> drawings;
  for (const PrintPage& p : pages) {
    Drawing d;
    d.width = kPageWidth;
    d.height = kPageHeight;
    if (p.chart) {
      ChartSize size;
      size.width = kPageWidth - 2 * kMargin;
      // The chart is laid out for the width between the margins, then moved in by one margin. Its
      // operations go into a drawing of full page size, and any picture or lines of that page are
      // not printed.
      Drawing c = layoutChart(*p.chart, size, m);
      shift(c, kMargin, kMargin);
      d.ops = std::move(c.ops);
      drawings.push_back(std::move(d));
      continue;
    }
    double y = pictureOps(d, p, kMargin);
    for (const std::string& line : p.lines) {
      // Tested before the line is placed, so no baseline falls below the bottom margin. From the
      // top margin, 88 lines of 8.6 points fit into the 762 available; the next one opens a new
      // page.
      if (y + kTextLine > kPageHeight - kMargin) {
        drawings.push_back(std::move(d));
        // The old drawing was moved away, so a fresh one is assigned and given its size again.
        d = Drawing{};
        d.width = kPageWidth;
        d.height = kPageHeight;
        y = kMargin;
      }
      // Text stands on its baseline, hence the step comes before drawing. An empty line takes its
      // space but adds no operation.
      y += kTextLine;
      if (line.empty()) continue;
      DrawOp t;
      t.op = Op::Text;
      t.xy = {kMargin, y};
      t.text = line;
      t.size = kTextSize;
      t.mono = true;
      t.fill = 0x000000;
      d.ops.push_back(t);
    }
    // Reached even when nothing was added, so an empty entry still prints as a blank page.
    drawings.push_back(std::move(d));
  }
  return writeDrawings(drawings, path, format, 1.0, why);
}
