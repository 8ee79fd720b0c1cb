// The figure's layout: where the title, the panels, their ticks, labels,
// curves, marks and legend go, in points, as a list of drawing operations.
//
//   1. Palette and sizes
//   2. One panel
//   3. The legend
//   4. The chart
#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/numbers.h"
#include "chartdraw/chartdraw_internal.h"

namespace chartdraw {
namespace {

// ===========================================================================
// 1. Palette and sizes
// ===========================================================================
constexpr unsigned kPalette[] = {0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd,
                                 0x8c564b, 0xe377c2, 0x7f7f7f, 0xbcbd22, 0x17becf};
// Taken from the array, so adding a colour needs no other change here.
constexpr int kPaletteSize = sizeof kPalette / sizeof kPalette[0];
constexpr unsigned kFrame = 0x444444, kGrid = 0xe4e4e4, kLegendEdge = 0xbbbbbb;
constexpr double kPad = 12.0, kTitleSize = 13.0, kAxisTitleSize = 11.0, kLabelSize = 9.5, kSmallSize = 8.5;
constexpr double kMajorTick = 4.0, kMinorTick = 2.0, kRight = 22.0;
constexpr double kMarkerRadius = 2.4, kStateRadius = 3.0, kLineWidth = 1.5;

// Wraps any index into the palette, negative ones included: with ten colours 12 gives 2 and -1
// gives 9.
unsigned colourOf(int i) { return kPalette[((i % kPaletteSize) + kPaletteSize) % kPaletteSize]; }

std::string number(double v) {
  return numberText(v, std::chars_format::general, 9);
}

// Each digit is a multi-byte UTF-8 string, hence the table; -3 becomes a raised minus and a raised
// 3.
std::string superscript(int e) {
  static const char* const kDigits[] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                        "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
  std::string out = e < 0 ? "\u207b" : "";
  const std::string digits = std::to_string(e < 0 ? -e : e);
  for (char c : digits) out += kDigits[c - '0'];
  return out;
}

// A value for an attribute of the SVG.
std::string attribute(const std::string& text) { return xmlText(text); }

// `anchor` is the share of the text's width that lies left of x: 0 starts there, 0.5 centres, 1
// ends there.
DrawOp textOp(double x, double y, const std::string& text, double size, double anchor, const char* cls,
              bool vertical = false, bool bold = false) {
  DrawOp o;
  o.op = Op::Text;
  o.xy = {x, y};
  o.text = text;
  o.size = size;
  o.anchor = anchor;
  o.cls = cls;
  o.vertical = vertical;
  o.bold = bold;
  o.fill = kInk;
  return o;
}

// `xy` holds alternating x and y values, so two points take four numbers. The fill stays kNone,
// which keeps a bent curve from being painted as an area.
DrawOp lineOp(std::vector<double> xy, unsigned colour, double width, bool dashed = false, const char* cls = "") {
  DrawOp o;
  o.op = Op::Line;
  o.xy = std::move(xy);
  o.stroke = colour;
  o.width = width;
  o.dashed = dashed;
  o.cls = cls;
  return o;
}

// Maps axis values to points on the page. Page y grows downwards, so py turns the fraction round:
// with top 50 and height 200, a value a quarter up the axis lands at 50 + 200 * 0.75 = 200.
struct Frame {
  double left, top, width, height;
  double px(const ChartAxis& a, double v) const { return left + width * a.fraction(v); }
  double py(const ChartAxis& a, double v) const { return top + height * (1.0 - a.fraction(v)); }
};

// ChartAxis::fraction answers -1 for a value that has no logarithm, which would place it a whole
// frame away, so such values must be dropped before px or py is called.
bool drawable(const ChartAxis& a, double v) { return std::isfinite(v) && (!a.log || v > 0.0); }

// ===========================================================================
// 2. One panel
// ===========================================================================
void grid(Drawing& d, const ChartPanel& p, const Frame& f) {
  for (double t : p.x.ticks) {
    const double x = f.px(p.x, t);
    d.ops.push_back(lineOp({x, f.top, x, f.top + f.height}, kGrid, 0.6));
  }
  for (double t : p.y.ticks) {
    const double y = f.py(p.y, t);
    d.ops.push_back(lineOp({f.left, y, f.left + f.width, y}, kGrid, 0.6));
  }
}

// `xLabels` is set for the bottom panel alone, because stacked panels share the x axis; the upper
// ones still get their tick marks. `labelColumn` is the same for all panels, so their y titles
// line up.
void axes(Drawing& d, const ChartPanel& p, const Frame& f, bool xLabels, double labelColumn) {
  const double bottom = f.top + f.height;
  for (double t : p.x.minor) {
    const double x = f.px(p.x, t);
    d.ops.push_back(lineOp({x, bottom, x, bottom + kMinorTick}, kFrame, 0.6));
  }
  for (double t : p.y.minor) {
    const double y = f.py(p.y, t);
    d.ops.push_back(lineOp({f.left - kMinorTick, y, f.left, y}, kFrame, 0.6));
  }
  for (size_t i = 0; i < p.x.ticks.size(); ++i) {
    const double x = f.px(p.x, p.x.ticks[i]);
    d.ops.push_back(lineOp({x, bottom, x, bottom + kMajorTick}, kFrame, 0.8));
    if (xLabels) d.ops.push_back(textOp(x, bottom + kMajorTick + 3.0 + kLabelSize, p.x.labels[i], kLabelSize, 0.5, "tick-x"));
  }
  for (size_t i = 0; i < p.y.ticks.size(); ++i) {
    const double y = f.py(p.y, p.y.ticks[i]);
    d.ops.push_back(lineOp({f.left - kMajorTick, y, f.left, y}, kFrame, 0.8));
    // The label ends just left of its tick, and the shift of 0.36 of the font size brings the
    // middle of the digits level with it.
    d.ops.push_back(textOp(f.left - kMajorTick - 3.0, y + 0.36 * kLabelSize, p.y.labels[i], kLabelSize, 1.0, "tick-y"));
  }
  // The labels were already divided by this power of ten, so without the note the axis would read
  // wrongly.
  if (p.y.exponent != 0)
    d.ops.push_back(textOp(f.left, f.top - 3.0, "\u00d710" + superscript(p.y.exponent), kSmallSize, 0.0, "exponent-y"));
  if (xLabels && p.x.exponent != 0)
    d.ops.push_back(textOp(f.left + f.width, bottom + kMajorTick + 6.0 + 2.0 * kLabelSize,
                           "\u00d710" + superscript(p.x.exponent), kSmallSize, 1.0, "exponent-x"));
  d.ops.push_back(textOp(labelColumn, f.top + f.height / 2.0, p.y.title, kAxisTitleSize, 0.5, "y-label", true));
  DrawOp frame;
  frame.op = Op::Rect;
  frame.xy = {f.left, f.top, f.width, f.height};
  frame.stroke = kFrame;
  frame.width = 0.9;
  frame.cls = "frame";
  // Added after the curves, so the outline covers their clipped ends; it has no fill and leaves
  // them visible.
  d.ops.push_back(frame);
}

// Emits the curves between a Clip and an Unclip, so that whatever runs past the limits is cut at
// the frame. Each series has its own group, and the begin and end operations must stay paired and
// nested inside the clip.
void series(Drawing& d, const ChartPanel& p, const Frame& f) {
  DrawOp clip;
  clip.op = Op::Clip;
  clip.xy = {f.left, f.top, f.width, f.height};
  d.ops.push_back(clip);
  for (const ChartSeries& s : p.series) {
    const unsigned colour = colourOf(s.colour);
    DrawOp group;
    group.op = Op::GroupBegin;
    group.cls = s.process >= 0 ? "curve" : "series";
    group.data = "data-name=\"" + attribute(s.name) + "\"";
    if (s.process >= 0)
      group.data += " data-process=\"" + std::to_string(s.process) + "\" data-kind=\"" + attribute(s.kind) + "\"";
    d.ops.push_back(group);
    if (s.style != SeriesStyle::Markers) {
      std::vector<double> xy;
      size_t nextBreak = 0;
      auto flush = [&]() {
        // Fewer than four numbers means fewer than two points, which make no line. A run of one
        // point therefore leaves nothing behind unless the style also has markers.
        if (xy.size() >= 4) d.ops.push_back(lineOp(xy, colour, kLineWidth, s.style == SeriesStyle::Dashed, "line"));
        xy.clear();
      };
      for (size_t i = 0; i < s.points.size(); ++i) {
        // The indexes in `breaks` must ascend: only the next one is compared, so one that is out
        // of order would block those after it. The line is flushed before the point is added,
        // which makes this point the first of the new run.
        if (nextBreak < s.breaks.size() && s.breaks[nextBreak] == i) {
          ++nextBreak;
          flush();
        }
        const ChartPoint& q = s.points[i];
        // A point that cannot be placed ends the run, so the curve shows a gap there instead of a
        // segment joining its neighbours.
        if (!drawable(p.x, q.x) || !drawable(p.y, q.y)) {
          flush();
          continue;
        }
        xy.push_back(f.px(p.x, q.x));
        xy.push_back(f.py(p.y, q.y));
      }
      flush();
    }
    // Markers come after the line and so lie on top of it.
    if (s.style == SeriesStyle::Markers || s.style == SeriesStyle::LineAndMarkers)
      for (const ChartPoint& q : s.points) {
        if (!drawable(p.x, q.x) || !drawable(p.y, q.y)) continue;
        DrawOp c;
        c.op = Op::Circle;
        c.xy = {f.px(p.x, q.x), f.py(p.y, q.y), kMarkerRadius};
        c.fill = colour;
        c.cls = "point";
        // The attributes carry the values in the chart's units, to nine significant digits, while
        // `xy` holds page positions.
        c.data = "data-x=\"" + number(q.x) + "\" data-y=\"" + number(q.y) + "\"";
        d.ops.push_back(c);
      }
    DrawOp end;
    end.op = Op::GroupEnd;
    d.ops.push_back(end);
  }
  DrawOp unclip;
  unclip.op = Op::Unclip;
  d.ops.push_back(unclip);
}

// Runs after the clip has been lifted, so a state on the edge of the frame keeps its whole dot and
// its label. The white outline sets the dot off from the curves beneath it.
void marks(Drawing& d, const ChartPanel& p, const Frame& f) {
  for (const ChartMark& m : p.marks) {
    if (!drawable(p.x, m.at.x) || !drawable(p.y, m.at.y)) continue;
    const double x = f.px(p.x, m.at.x), y = f.py(p.y, m.at.y);
    DrawOp c;
    c.op = Op::Circle;
    c.xy = {x, y, kStateRadius};
    c.fill = kInk;
    c.stroke = 0xFFFFFF;
    c.width = 0.8;
    c.cls = "state";
    c.data = "data-state=\"" + std::to_string(m.state) + "\" data-x=\"" + number(m.at.x) + "\" data-y=\"" +
             number(m.at.y) + "\"";
    d.ops.push_back(c);
    DrawOp t = textOp(x + 4.5, y - 4.5, m.label, kLabelSize, 0.0, "state-label", false, true);
    t.data = "data-state=\"" + std::to_string(m.state) + "\"";
    d.ops.push_back(t);
  }
}

// ===========================================================================
// 3. The legend
// ===========================================================================
// In the inside corner that covers the fewest points.
void legend(Drawing& d, const ChartPanel& p, const Frame& f, const Metrics& m) {
  if (!p.legend || p.series.empty()) return;
  constexpr double kRow = 13.0, kSample = 20.0, kInner = 5.0, kInset = 6.0;
  double textWidth = 0.0;
  // The box is sized from measured text, so its width follows the longest name in whichever
  // metrics the caller passed.
  for (const ChartSeries& s : p.series) textWidth = std::max(textWidth, m.width(s.name, kSmallSize));
  // The three gaps are left of the sample, between sample and text, and right of the text. Three
  // series give a height of 2 * 5 + 3 * 13 = 49.
  const double w = kInner * 3 + kSample + textWidth, h = kInner * 2 + kRow * static_cast<double>(p.series.size());
  // The order is also the preference, top right first, because a later corner must cover strictly
  // fewer points to win.
  const double corners[4][2] = {{f.left + f.width - kInset - w, f.top + kInset},
                                {f.left + kInset, f.top + kInset},
                                {f.left + f.width - kInset - w, f.top + f.height - kInset - h},
                                {f.left + kInset, f.top + f.height - kInset - h}};
  int best = 0;
  size_t fewest = SIZE_MAX;
  for (int c = 0; c < 4; ++c) {
    size_t covered = 0;
    // Counts points, not the segments between them: a straight process adds at most its two ends,
    // even if its line crosses the box. The 4 points of slack also count those that nearly touch
    // it.
    auto count = [&](const ChartPoint& q) {
      if (!drawable(p.x, q.x) || !drawable(p.y, q.y)) return;
      const double x = f.px(p.x, q.x), y = f.py(p.y, q.y);
      if (x >= corners[c][0] - 4 && x <= corners[c][0] + w + 4 && y >= corners[c][1] - 4 && y <= corners[c][1] + h + 4)
        ++covered;
    };
    for (const ChartSeries& s : p.series)
      for (const ChartPoint& q : s.points) count(q);
    for (const ChartMark& mk : p.marks) count(mk.at);
    if (covered < fewest) {
      fewest = covered;
      best = c;
    }
  }
  const double x = corners[best][0], y = corners[best][1];
  DrawOp box;
  box.op = Op::Rect;
  box.xy = {x, y, w, h};
  box.fill = 0xFFFFFF;
  box.stroke = kLegendEdge;
  box.width = 0.6;
  box.cls = "legend";
  d.ops.push_back(box);
  for (size_t i = 0; i < p.series.size(); ++i) {
    const ChartSeries& s = p.series[i];
    // The middle of the row: 11.5 below the top of the box for the first series, 24.5 for the
    // second.
    const double row = y + kInner + kRow * static_cast<double>(i) + kRow / 2.0;
    // A series with both line and markers is shown by its line alone.
    if (s.style == SeriesStyle::Markers) {
      DrawOp c;
      c.op = Op::Circle;
      c.xy = {x + kInner + kSample / 2.0, row, kMarkerRadius};
      c.fill = colourOf(s.colour);
      c.cls = "legend-marker";
      d.ops.push_back(c);
    } else {
      d.ops.push_back(lineOp({x + kInner, row, x + kInner + kSample, row}, colourOf(s.colour), kLineWidth,
                             s.style == SeriesStyle::Dashed, "legend-line"));
    }
    d.ops.push_back(textOp(x + 2 * kInner + kSample, row + 0.36 * kSmallSize, s.name, kSmallSize, 0.0, "legend-text"));
  }
}

}  // namespace

// ===========================================================================
// 4. The chart
// ===========================================================================
Drawing layoutChart(const Chart& chart, const ChartSize& size, const Metrics& m) {
  Drawing d;
  // Counts as one when there are no panels, so an empty chart still gets a page of normal height.
  const size_t n = std::max<size_t>(chart.panels.size(), 1);
  const double panelHeight = size.panelHeight > 0.0 ? size.panelHeight : (n == 1 ? 400.0 : 250.0);
  d.width = size.width;
  // With a title the panels start at 12 + 13 + 10 = 35 points, without one at 16.
  const double top = kPad + (chart.title.empty() ? 4.0 : kTitleSize + 10.0);
  // Room under the last panel for ticks, labels, the x title and the margin: 4 + 3 + 9.5 + 10 + 11
  // + 12 = 49.5 points.
  const double bottomArea = kMajorTick + 3.0 + kLabelSize + 10.0 + kAxisTitleSize + kPad;
  d.height = top + panelHeight * static_cast<double>(n) + bottomArea;
  // The widest y label of all panels sets one left edge, so a given x value stands in the same
  // place in each of them.
  double labels = 0.0;
  for (const ChartPanel& p : chart.panels)
    for (const std::string& l : p.y.labels) labels = std::max(labels, m.width(l, kLabelSize));
  const double labelColumn = kPad + kAxisTitleSize * 0.8;
  // Adds up from the page edge: y title, gap, labels, tick. Labels 30 points wide give 20.8 + 8 +
  // 30 + 4 + 3 = 65.8.
  const double left = labelColumn + 8.0 + labels + kMajorTick + 3.0;
  DrawOp background;
  background.op = Op::Rect;
  background.xy = {0.0, 0.0, d.width, d.height};
  background.fill = 0xFFFFFF;
  background.cls = "background";
  // Operations are painted in list order, so the background has to be the first.
  d.ops.push_back(background);
  if (!chart.title.empty())
    d.ops.push_back(textOp(d.width / 2.0, kPad + kTitleSize, chart.title, kTitleSize, 0.5, "title", false, true));
  for (size_t i = 0; i < chart.panels.size(); ++i) {
    const ChartPanel& p = chart.panels[i];
    const bool last = i + 1 == chart.panels.size();
    // Each frame keeps 10 points free above and below within its share of the height, which
    // separates stacked panels.
    Frame f{left, top + panelHeight * static_cast<double>(i) + 10.0, d.width - left - kRight, panelHeight - 20.0};
    // The last frame needs no gap below, since its labels use the bottom area. A single panel of
    // 400 under a title runs from 45 to 435, exactly where that area begins.
    if (last) f.height += 10.0;
    DrawOp group;
    group.op = Op::GroupBegin;
    group.cls = "chart";
    // Records the limits, the log flags and the frame's place, which is enough to turn a position
    // in the SVG back into a value. Titles go through attribute() because they may hold characters
    // that XML reserves.
    group.data = "data-x-name=\"" + attribute(p.x.title) + "\" data-y-name=\"" + attribute(p.y.title) + "\" data-x-lo=\"" + number(p.x.lo) +
                 "\" data-x-hi=\"" + number(p.x.hi) + "\" data-x-log=\"" + (p.x.log ? "1" : "0") + "\" data-y-lo=\"" +
                 number(p.y.lo) + "\" data-y-hi=\"" + number(p.y.hi) + "\" data-y-log=\"" + (p.y.log ? "1" : "0") +
                 "\" data-left=\"" + number(f.left) + "\" data-top=\"" + number(f.top) + "\" data-width=\"" +
                 number(f.width) + "\" data-height=\"" + number(f.height) + "\"";
    d.ops.push_back(group);
    // This order decides what covers what: the grid lies under the curves, the axes and state
    // marks above them, and the filled legend box over all of these.
    grid(d, p, f);
    series(d, p, f);
    axes(d, p, f, last, labelColumn);
    marks(d, p, f);
    legend(d, p, f, m);
    if (last)
      d.ops.push_back(textOp(f.left + f.width / 2.0, d.height - kPad, p.x.title, kAxisTitleSize, 0.5, "x-label"));
    DrawOp end;
    end.op = Op::GroupEnd;
    d.ops.push_back(end);
  }
  return d;
}

}  // namespace chartdraw
