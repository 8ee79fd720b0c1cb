// Reports, plots and export: the three ASCII reports, the on-screen summary
// windows, the DXF export and the property plot.
#pragma once

#include <cstdint>
#include <cstdio>

// ===========================================================================
// Summary windows
// ===========================================================================
void showFlowSummary();                    // List > PFSummary: one column per process, page by page
void showWorkHeatSummary();                // List > WQSummary: work and heat totals of the diagram
void showReferenceProperties(int state);   // reference properties of a state's mixture, over a saved box
struct FlowColumn {
  float pMin, pMax, tMin, tMax;            // inlet and exit values ordered, display units
  float moleWt;                            // the inlet mixture's, kg/kg-mole in either unit system
  float moles, mass, volume;               // MO, MA, VR in display units
};
FlowColumn flowSummaryColumn(int process); // the numbers of one flow-summary column
int flowSummaryColumnsPerPage();           // process columns one page of the flow summary holds
int speciesInUse(int16_t* list, int capacity);  // specie indexes in all states' compositions, first appearance first; count
struct WorkHeatTotals;
void workHeatValues(const WorkHeatTotals& t, float* values, bool& efficiencyKnown);  // the ten shown values, display units; efficiency known when heat goes in
void referenceValues(int state, float* values);  // the nine panel values (Ref H, P, T, U, S, R, cp(298), cp(T), MW), SI

// ===========================================================================
// Property plots
// ===========================================================================
constexpr int kPlotSamples = 60;           // steps along every curved process
constexpr int kMaxTicks = 20;
extern const char* const kPlotVariableItems[7];  // "P Pressure" .. "Z Availability" (state variables 0..6)
extern int16_t xVariable, yVariable;       // plot axes, state variable indexes 0..6 (S and T at start-up)
struct PlotRange {
  float xMin, xMax, yMin, yMax;            // SI values of the axis variables
};
extern PlotRange gPlotRange;               // the range of the last plot
void plotDiagram();                        // Misc > Plot: the chart of every complete state and process
int sampleProcess(int process, bool measureOnly);  // walk a process path on scratch state 30; 1
float niceStep(float x);                   // a rounded tick step near x (1, 2, 3, 4, 5, 6 ... times a power of 10)
int axisTicks(float* ticks, float step, float& max, float& min);  // ticks from min to max; count (limits adjusted)
float roundTo4Digits(float x);             // x as "%-13.4g" prints it
void plotText(float px, float py, int alignment, int angle, int colour, const char* format, ...);  // text at a page point
void pagePoint(float px, float py, int& x, int& y);  // page fractions (x from the left, y from the bottom) to pixels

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
void convertToDxf(const char* reportPath); // asks for the output name, converts; "Can't Open Input/Output File" on failure
