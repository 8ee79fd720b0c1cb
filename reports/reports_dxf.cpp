// DXF export: every line of a text report becomes one TEXT entity of an
// ENTITIES-only drawing, stacked downwards at a fixed pitch.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "document/numbers.h"
#include "reports/reports.h"

namespace {

constexpr int kMaxLine = 253;                // kept characters per TEXT entity
constexpr double kLinePitch = 0.35;          // drawing units between lines
constexpr int kEndOfText = 255;              // a byte of this value ends the input

constexpr const char* kDxfHeader = "  0\nSECTION\n  2\nENTITIES\n";
constexpr const char* kDxfText = "  0\nTEXT\n  8\n0\n 10\n0.0\n 20\n%s\n 30\n0.0\n  7\nMONOTXT\n 40\n.25\n  1\n%s\n";
constexpr const char* kDxfTrailer = "  0\nENDSEC\n  0\nEOF\n";

bool kept(int c) { return c == '\t' || (c >= 32 && c <= 127); }

void textEntity(FILE* dxf, long line, const char* text) {
  char y[64];  // as printf's %f in the C locale, whatever the host's locale
  *writeNumber(y, y + sizeof y - 1, 0.0 - kLinePitch * static_cast<double>(line), std::chars_format::fixed, 6) = '\0';
  std::fprintf(dxf, kDxfText, y, text);
}

}  // namespace

int reportToDxf(FILE* report, FILE* dxf) {
  if (!report || !dxf) return 0;
  std::fputs(kDxfHeader, dxf);
  char text[kMaxLine + 1];
  int length = 0;
  long line = 0;
  // Only lines ended by a newline or by the length limit are written; a last
  // unterminated line is dropped.
  for (int c = std::fgetc(report); c != EOF && c != kEndOfText; c = std::fgetc(report)) {
    if (c != '\n' && !kept(c)) continue;
    if (c != '\n') text[length++] = static_cast<char>(c);
    if (c == '\n' || length == kMaxLine) {
      text[length] = '\0';
      textEntity(dxf, line++, text);
      length = 0;
    }
  }
  std::fputs(kDxfTrailer, dxf);
  return 1;
}

void suggestDxfName(const char* documentPath, char* out, size_t capacity) {
  if (!out || capacity == 0) return;
  const char* path = documentPath && documentPath[0] ? documentPath : kUntitledName;
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  const char* dot = std::strchr(name, '.');
  int stem = static_cast<int>(dot ? dot - path : static_cast<long>(std::strlen(path)));
  std::snprintf(out, capacity, "%.*s.DXF", stem, path);
}
