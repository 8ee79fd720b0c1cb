// The chart module's interface: chart/kxchart.so, built beside the programs
// from chartdraw/module/, holds the cairo canvas, so that cairo and its
// libraries are loaded only when a PNG, PDF or PostScript file is written.
// Plain C types only cross it (the programs may carry their own C++ runtime).
#pragma once

namespace kxchart {

constexpr int kModuleVersion = 1;
constexpr const char* kModule = "chart/kxchart.so";  // in the folder of the program (or of the Python module)
constexpr const char* kEntry = "kxChartCanvas";

enum CanvasKind { kMeasure = 0, kPng = 1, kPdf = 2, kPostScript = 3 };

// Bytes of the file being written; 0 when they could not be written.
using WriteBytes = int (*)(void* closure, const unsigned char* data, unsigned length);

struct Canvas {
  // A canvas of the first page, `scale` pixels per point for a PNG; null when it cannot be made.
  void* (*begin)(int kind, double width, double height, double scale, WriteBytes write, void* closure);
  void (*rect)(void* c, double x, double y, double w, double h, unsigned fill, int filled, unsigned stroke, double width);
  void (*line)(void* c, const double* xy, int points, unsigned rgb, double width, int dashed);
  void (*circle)(void* c, double x, double y, double r, unsigned fill, unsigned stroke, double width);
  // Text standing on (x, y); anchor 0 starts there, 0.5 centres, 1 ends; vertical reads upwards.
  void (*text)(void* c, double x, double y, const char* utf8, double size, int bold, int mono, double anchor,
               int vertical, unsigned rgb);
  double (*textWidth)(void* c, const char* utf8, double size, int bold, int mono);  // points
  void (*clip)(void* c, double x, double y, double w, double h);
  void (*unclip)(void* c);
  void (*nextPage)(void* c, double width, double height);  // PDF and PostScript
  int (*end)(void* c);                       // finishes and frees; 1 when everything was written
  void (*release)();                         // at the program's end: cairo's and fontconfig's caches freed
};

// The type of kEntry: null when the version differs.
using Entry = const Canvas* (*)(int version);

}  // namespace kxchart
