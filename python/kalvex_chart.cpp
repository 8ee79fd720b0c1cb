// kalvex.Chart: the chart of a document on a plane of two state properties,
// in the units in force, as Python data and as files. It keeps what it shows
// (the ends of every process with it), so it stays the same while the
// document changes or another one is used.
//
//   c = doc.chart("s", "T")             # x, then y
//   for curve in c.curves:              # one per process drawn
//       plot(curve["x"], curve["y"])    # array('d') of the path's points
//   c.states                            # [{"state": 0, "label": "0", "x": .., "y": ..}, ...]
//   c.save("ts.png")                    # .svg .png .pdf .ps by the extension
#include "python/kalvex_chart.h"

#include <pybind11/stl.h>

#include <string>
#include <utility>
#include <vector>

#include "chart/chart.h"
#include "chartdraw/chartdraw.h"
#include "document/document.h"

namespace py = pybind11;

// A chart with the inlet and exit state of each of its curves' processes.
struct PyChart {
  Chart chart;
  std::vector<std::pair<int, int>> ends;  // per series: (inlet, exit), (-1, -1) for none
};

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

py::list curves(const PyChart& pc) {
  const Chart& c = pc.chart;
  py::list out;
  size_t i = 0;
  for (const ChartSeries& s : panelOf(c).series) {
    const std::pair<int, int> ends = i < pc.ends.size() ? pc.ends[i] : std::pair<int, int>{-1, -1};
    ++i;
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
    if (ends.first >= 0) {
      d["inlet"] = ends.first;
      d["exit"] = ends.second;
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
  PyChart pc;
  pc.chart = documentChart(xv, yv, logX, logY, empty);
  if (empty) throw py::value_error("nothing to chart: no state of the document is complete");
  for (const ChartSeries& s : panelOf(pc.chart).series) {
    const bool process = s.process >= 0 && s.process < gDoc.processCount;
    pc.ends.emplace_back(process ? gDoc.processes[s.process].inlet : -1, process ? gDoc.processes[s.process].exit : -1);
  }
  return py::cast(std::move(pc));
}

py::object documentSvg() {
  bool empty = true;
  const Chart c = documentChart(kS, kT, false, false, empty);
  if (empty) return py::none();
  return py::str(chartSvg(c));
}

void addChartBindings(py::module_& m) {
  py::class_<PyChart>(m, "Chart", "A chart of the document: curves per process, numbered states, axes with units.")
      .def_property_readonly("title", [](const PyChart& c) { return c.chart.title; })
      .def_property_readonly("x_label", [](const PyChart& c) { return panelOf(c.chart).x.title; }, "the x axis title with its units")
      .def_property_readonly("y_label", [](const PyChart& c) { return panelOf(c.chart).y.title; }, "the y axis title with its units")
      .def_property_readonly("curves", &curves,
                             "one dict per process: process, type, name, inlet, exit, straight, x and y (array('d'))")
      .def_property_readonly("states", [](const PyChart& c) { return states(c.chart); }, "one dict per complete state: state, label, x, y")
      .def("svg", [](const PyChart& c) { return chartSvg(c.chart); }, "the chart as SVG text")
      .def("save", [](const PyChart& c, const std::string& path, int width) { save(c.chart, path, width); },
           py::arg("path"), py::arg("width") = 1200,
           "write the chart as .svg, .png (width pixels), .pdf or .ps by the extension")
      .def("_repr_svg_", [](const PyChart& c) { return chartSvg(c.chart); })
      .def("__repr__", [](const PyChart& pc) {
        const Chart& c = pc.chart;
        const ChartPanel& p = panelOf(c);
        return "<kalvex.Chart '" + c.title + "': " + std::to_string(p.series.size()) + " curves, " +
               std::to_string(p.marks.size()) + " states>";
      });
}
