// Inside the chart renderer: the figure as a list of drawing operations, laid
// out once and then painted by the SVG writer or through the cairo module.
#pragma once

#include <string>
#include <vector>

#include "chartdraw/chartdraw.h"
#include "chartdraw/chartdraw_module.h"

namespace chartdraw {

enum class Op { Rect, Line, Circle, Text, Clip, Unclip, GroupBegin, GroupEnd };
constexpr unsigned kNone = 0xFF000000u;      // no fill / no stroke
constexpr unsigned kInk = 0x222222;          // text and marks

struct DrawOp {
  Op op = Op::Line;
  std::vector<double> xy;                    // Rect, Clip: x y w h; Line: points; Circle: x y r; Text: x y
  unsigned fill = kNone, stroke = kNone;
  double width = 1.0;                        // stroke width, points
  bool dashed = false;
  std::string text;                          // Text
  double size = 10.0;                        // Text: font size, points
  bool bold = false, mono = false, vertical = false;
  double anchor = 0.0;                       // Text: 0 start, 0.5 middle, 1 end
  std::string cls, data;                     // SVG only: class and further attributes
};
struct Drawing {
  double width = 0.0, height = 0.0;          // points
  std::vector<DrawOp> ops;
};

// Text widths: the module's, or an estimate when it is not there.
struct Metrics {
  const kxchart::Canvas* canvas = nullptr;
  void* measure = nullptr;
  double width(const std::string& text, double size, bool bold = false, bool mono = false) const;
};
Metrics metrics();                           // measuring through the module when it loads
const kxchart::Canvas* module(std::string& why);  // the loaded module's table, or null with the reason

Drawing layoutChart(const Chart& chart, const ChartSize& size, const Metrics& m);
std::string svgText(const Drawing& d);
std::string cleanText(const std::string& text);  // valid UTF-8, no control characters
std::string xmlText(const std::string& text);    // cleanText with < > & " as XML entities: SVG text and attribute values
void paint(const Drawing& d, const kxchart::Canvas& canvas, void* c);

}  // namespace chartdraw
