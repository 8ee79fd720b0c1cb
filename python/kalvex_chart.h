// The charts of the Python module: kalvex.Chart (curves as arrays per
// process, the state points, save to SVG/PNG/PDF, an SVG for notebooks) and
// the function that makes one of the loaded document. Kept apart from the
// module's other bindings, so that a document object can offer it as its
// own method: `.def("chart", ...)` calling chartOfLoadedDocument once its
// document is the loaded one, and `_repr_svg_` calling documentSvg.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

void addChartBindings(pybind11::module_& m);  // kalvex.Chart and kalvex.chart(x, y, log_x=False, log_y=False)
pybind11::object chartOfLoadedDocument(const std::string& x, const std::string& y, bool logX, bool logY);  // a kalvex.Chart; ValueError for an unknown variable or nothing to chart
pybind11::object documentSvg();               // the T-s chart as SVG text, None when nothing can be charted
