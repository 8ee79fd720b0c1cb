// kalvex.Chart: the chart of the loaded document on a plane of two state
// properties, in the units in force, as Python data and as files.
//
//   c = kalvex.chart("s", "T")          # x, then y
//   for curve in c.curves:              # one per process drawn
//       plot(curve["x"], curve["y"])    # array('d') of the path's points
//   c.states                            # [{"state": 0, "label": "0", "x": .., "y": ..}, ...]
//   c.save("ts.png")                    # .svg .png .pdf .ps by the extension
#include "python/kalvex_chart.h"

#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "chart/chart.h"
#include "chartdraw/chartdraw.h"
#include "document/document.h"

namespace py = pybind11;

namespace {

int variable(const std::string& name) {
  int v = 0;
  if (!parseChartVariable(name, v))
    throw py::value_error("'" + name + "' is not a chart variable (P, T, v, h, u, s or z)");
  return v;
}

py::object doubles(const std::vector<double>& values) {
  py::object a = py::module_::import("array").attr("array")("d");
  py::list l;
  for (double v : values) l.append(v);
  a.attr("extend")(l);
  return a;
}

const ChartPanel& panelOf(const Chart& c) {
  if (c.panels.empty()) throw py::value_error("the chart is empty");
  return c.panels[0];
}

py::list curves(const Chart& c) {
  py::list out;
  for (const ChartSeries& s : panelOf(c).series) {
    std::vector<double> xs, ys;
    for (const ChartPoint& q : s.points) {
      xs.push_back(q.x);
      ys.push_back(q.y);
    }
    py::dict d;
    d["process"] = s.process;
    d["type"] = s.kind;
    d["name"] = s.name;
    d["straight"] = s.style == SeriesStyle::Dashed;
    if (s.process >= 0 && s.process < gDoc.processCount) {
      d["inlet"] = int{gDoc.processes[s.process].inlet};
      d["exit"] = int{gDoc.processes[s.process].exit};
    }
    d["x"] = doubles(xs);
    d["y"] = doubles(ys);
    out.append(d);
  }
  return out;
}

py::list states(const Chart& c) {
  py::list out;
  for (const ChartMark& m : panelOf(c).marks) {
    py::dict d;
    d["state"] = m.state;
    d["label"] = m.label;
    d["x"] = m.at.x;
    d["y"] = m.at.y;
    out.append(d);
  }
  return out;
}

void save(const Chart& c, const std::string& path, int width) {
  ChartFormat format;
  if (!chartFormatOf(path, format)) throw py::value_error("'" + path + "': a chart is saved as .svg, .png, .pdf or .ps");
  ChartSize size;
  size.pngWidth = width;
  std::string why;
  if (!writeChartFile({c}, path, format, size, why)) {
    PyErr_SetString(PyExc_OSError, why.c_str());
    throw py::error_already_set();
  }
}

}  // namespace

py::object chartOfLoadedDocument(const std::string& x, const std::string& y, bool logX, bool logY) {
  const int xv = variable(x), yv = variable(y);
  bool empty = true;
  Chart c = documentChart(xv, yv, logX, logY, empty);
  if (empty) throw py::value_error("nothing to chart: no state of the document is complete");
  return py::cast(std::move(c));
}

py::object documentSvg() {
  bool empty = true;
  const Chart c = documentChart(kS, kT, false, false, empty);
  if (empty) return py::none();
  return py::str(chartSvg(c));
}

void addChartBindings(py::module_& m) {
  py::class_<Chart>(m, "Chart", "A chart of the document: curves per process, numbered states, axes with units.")
      .def_property_readonly("title", [](const Chart& c) { return c.title; })
      .def_property_readonly("x_label", [](const Chart& c) { return panelOf(c).x.title; }, "the x axis title with its units")
      .def_property_readonly("y_label", [](const Chart& c) { return panelOf(c).y.title; }, "the y axis title with its units")
      .def_property_readonly("curves", &curves,
                             "one dict per process: process, type, name, inlet, exit, straight, x and y (array('d'))")
      .def_property_readonly("states", &states, "one dict per complete state: state, label, x, y")
      .def("svg", [](const Chart& c) { return chartSvg(c); }, "the chart as SVG text")
      .def("save", &save, py::arg("path"), py::arg("width") = 1200,
           "write the chart as .svg, .png (width pixels), .pdf or .ps by the extension")
      .def("_repr_svg_", [](const Chart& c) { return chartSvg(c); })
      .def("__repr__", [](const Chart& c) {
        const ChartPanel& p = panelOf(c);
        return "<kalvex.Chart '" + c.title + "': " + std::to_string(p.series.size()) + " curves, " +
               std::to_string(p.marks.size()) + " states>";
      });
  m.def("chart", &chartOfLoadedDocument, py::arg("x"), py::arg("y"), py::arg("log_x") = false, py::arg("log_y") = false,
        "The chart of the document on the plane x-y (chart('s', 'T') is the T-s diagram), in the units in force.");
  m.def("chart_svg", &documentSvg, "The T-s chart of the document as SVG text (None when no state is complete).");
}
