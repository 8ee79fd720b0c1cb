// Fuzzes the document reader, and whatever it accepts through the writer and
// the three reports: an accepted document must save and load again.
#include <cstdio>
#include <cstdlib>

#include "fuzz_input.h"
#include "reports/reports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::freshProgram();
  const char* path = fuzz::writeInput(data, size, ".kx1");
  if (readDocument(path) != 1) return 0;
  FILE* sink = std::fopen("/dev/null", "w");
  ReportFormat format;
  for (ReportKind kind : {ReportKind::StateProcess, ReportKind::FlowSummary, ReportKind::WorkHeat})
    writeReport(sink, kind, format);
  std::fclose(sink);
  if (writeDocument(path) != 1 || readDocument(path) != 1) std::abort();
  return 0;
}
