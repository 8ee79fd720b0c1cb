// Report writers: the three ASCII reports and the DXF export, written to a
// stream or a file (the on-screen summaries and plots are the GUI's, ui/ui.h).
#pragma once

#include <cstdint>
#include <cstdio>

// ===========================================================================
// ASCII reports
// ===========================================================================
enum class ReportKind { StateProcess, FlowSummary, WorkHeat };
struct ReportFormat {
  bool tabDelimited = false;               // "\t" before every number; two spaces otherwise
  bool landscape = false;                  // 20 columns per block; 4 (page format) otherwise
  const char* timeText = nullptr;          // the "Time:" line's 24-character local date and time ("Wed Jan 02 02:03:55 1980"); nullptr: blank
};
struct WorkHeatTotals {
  float workIn, workOut;                   // per kg entering from the sources, J/kg
  float heatIn, heatOut;                   // per kg entering from the sources, J/kg
  float moles;                             // kg-mole/s (USUF kg-mole)
  float mass;                              // kg/s (USUF kg)
  float volume;                            // standard m3/s (USUF standard m3)
};
int speciesInUse(int16_t* list, int capacity);  // specie indexes in all states' compositions, first appearance first; count
int evaluateWorkHeat(WorkHeatTotals& totals);  // 1 evaluated; 0 with "Can't evaluate Work/Heat. Missing mass flow data."
int writeReport(FILE* out, ReportKind kind, const ReportFormat& format);  // 1 written to the stream, 0 work/heat not evaluable
int writeStateProcessReport(const char* path, const ReportFormat& format);  // 1 written, 0 the file could not be created
int writeFlowSummaryReport(const char* path, const ReportFormat& format);   // 1 written, 0 the file could not be created
int writeWorkHeatReport(const char* path, const ReportFormat& format);      // 1 written, 0 not created or not evaluable (no file then)

// ===========================================================================
// DXF export
// ===========================================================================
int reportToDxf(FILE* report, FILE* dxf);  // every report line as one TEXT entity; 1 (0 for a null stream)
void suggestDxfName(const char* documentPath, char* out, size_t capacity);  // "cycle.kx1" -> "cycle.DXF"
