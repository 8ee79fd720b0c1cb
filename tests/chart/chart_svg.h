// A chart's SVG read back: its panels with their axis mapping, curves,
// markers, state marks and labels, for tests that check what was drawn
// against the values it stands for.
#pragma once

#include <cmath>
#include <map>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace charttest {

using Attributes = std::map<std::string, std::string>;

struct Element {
  std::string name;                          // "circle", "text", "polyline", "g"
  Attributes attributes;
  std::string text;                          // a <text>'s content
  int panel = -1;                            // index of the <g class="chart"> it lies in
  int curve = -1;                            // index of the <g class="curve"|"series"> it lies in
};

struct Panel {
  double xLo = 0, xHi = 1, yLo = 0, yHi = 1, left = 0, top = 0, width = 1, height = 1;
  bool xLog = false, yLog = false;
  Attributes attributes;
  double x(double px) const {                // the value at a pixel
    const double f = (px - left) / width;
    return xLog ? std::pow(10.0, std::log10(xLo) + f * (std::log10(xHi) - std::log10(xLo))) : xLo + f * (xHi - xLo);
  }
  double y(double py) const {
    const double f = 1.0 - (py - top) / height;
    return yLog ? std::pow(10.0, std::log10(yLo) + f * (std::log10(yHi) - std::log10(yLo))) : yLo + f * (yHi - yLo);
  }
  double px(double v) const {                // the pixel of a value
    const double f = xLog ? (std::log10(v) - std::log10(xLo)) / (std::log10(xHi) - std::log10(xLo)) : (v - xLo) / (xHi - xLo);
    return left + f * width;
  }
  double py(double v) const {
    const double f = yLog ? (std::log10(v) - std::log10(yLo)) / (std::log10(yHi) - std::log10(yLo)) : (v - yLo) / (yHi - yLo);
    return top + (1.0 - f) * height;
  }
};

struct Svg {
  std::vector<Panel> panels;
  std::vector<Element> elements;
  std::vector<Attributes> curves;            // the <g class="curve"|"series"> attributes

  std::vector<const Element*> all(const std::string& name, const std::string& cls) const {
    std::vector<const Element*> out;
    for (const Element& e : elements)
      if (e.name == name && (cls.empty() || (e.attributes.count("class") && e.attributes.at("class") == cls)))
        out.push_back(&e);
    return out;
  }
};

// name="value" pairs (read by hand: a regex recurses per character, and a
// long polyline would exhaust the stack).
inline Attributes attributesOf(const std::string& text) {
  Attributes a;
  size_t i = 0;
  while (true) {
    const size_t eq = text.find("=\"", i);
    if (eq == std::string::npos) break;
    size_t start = eq;
    while (start > i && text[start - 1] != ' ') --start;
    const size_t close = text.find('"', eq + 2);
    if (close == std::string::npos) break;
    a[text.substr(start, eq - start)] = text.substr(eq + 2, close - eq - 2);
    i = close + 1;
  }
  return a;
}

inline double number(const Attributes& a, const char* key) { return std::stod(a.at(key)); }

inline std::vector<std::pair<double, double>> points(const Element& polyline) {
  std::vector<std::pair<double, double>> out;
  std::istringstream in(polyline.attributes.at("points"));
  double x, y;
  char comma;
  while (in >> x >> comma >> y) out.push_back({x, y});
  return out;
}

// The elements in document order with the panel and curve each lies in.
inline Svg parse(const std::string& svg) {
  Svg out;
  std::vector<std::string> open;  // the class of each open <g>
  int panel = -1, curve = -1;
  for (size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
    const size_t close = svg.find('>', at);
    if (close == std::string::npos) break;
    if (svg[at + 1] == '?' || svg[at + 1] == '!') continue;
    const bool ending = svg[at + 1] == '/';
    const size_t nameStart = at + (ending ? 2 : 1);
    size_t nameEnd = nameStart;
    while (nameEnd < close && std::isalnum(static_cast<unsigned char>(svg[nameEnd]))) ++nameEnd;
    const std::string name = svg.substr(nameStart, nameEnd - nameStart);
    const bool empty = svg[close - 1] == '/';
    const std::string body = svg.substr(nameEnd, close - nameEnd - (empty ? 1 : 0));
    if (ending) {
      if (name == "g" && !open.empty()) {
        if (open.back() == "curve" || open.back() == "series") curve = -1;
        open.pop_back();
      }
      continue;
    }
    Element e;
    e.name = name;
    e.attributes = attributesOf(body);
    const std::string cls = e.attributes.count("class") ? e.attributes["class"] : "";
    if (name == "g" && !empty) {
      open.push_back(cls);
      if (cls == "chart") {
        Panel p;
        p.attributes = e.attributes;
        p.xLo = number(e.attributes, "data-x-lo");
        p.xHi = number(e.attributes, "data-x-hi");
        p.yLo = number(e.attributes, "data-y-lo");
        p.yHi = number(e.attributes, "data-y-hi");
        p.xLog = e.attributes["data-x-log"] == "1";
        p.yLog = e.attributes["data-y-log"] == "1";
        p.left = number(e.attributes, "data-left");
        p.top = number(e.attributes, "data-top");
        p.width = number(e.attributes, "data-width");
        p.height = number(e.attributes, "data-height");
        out.panels.push_back(p);
        panel = static_cast<int>(out.panels.size()) - 1;
      }
      if (cls == "curve" || cls == "series") {
        out.curves.push_back(e.attributes);
        curve = static_cast<int>(out.curves.size()) - 1;
      }
    }
    if (name == "text") {
      const size_t start = close + 1;
      const size_t end = svg.find("</text>", start);
      e.text = svg.substr(start, end - start);
    }
    e.panel = panel;
    e.curve = curve;
    out.elements.push_back(e);
  }
  return out;
}

}  // namespace charttest
