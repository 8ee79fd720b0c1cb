// The charts of the Python module: kalvex.Chart (curves as arrays per
// process, the state points, save to SVG/PNG/PDF, an SVG for notebooks) and
// the functions that make one of the loaded document, which a Document calls
// while its document is the loaded one (its chart() and _repr_svg_).
#pragma once

#include <pybind11/pybind11.h>

#include <string>

void addChartBindings(pybind11::module_& m);  // the class kalvex.Chart
pybind11::object chartOfLoadedDocument(const std::string& x, const std::string& y, bool logX, bool logY);  // a kalvex.Chart; ValueError for an unknown variable or nothing to chart
pybind11::object documentSvg();               // the T-s chart as SVG text, None when nothing can be charted
