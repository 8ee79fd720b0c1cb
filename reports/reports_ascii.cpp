// The three ASCII reports: State/Process Data, the process flow summary and the
// work/heat summary. Every report is the common header and a body of column
// blocks (4 objects per block in page format, 20 in landscape); values are
// written in the current units with the document's label and unit tables.
//
//   1. Common pieces (delimiter, header, blocks)
//   2. Composition and process blocks
//   3. Report bodies
//   4. Work/heat totals and the public writers
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdio>
#include <string>

#include "calc/calc.h"
#include "document/document.h"
#include "document/numbers.h"
#include "notify/notify.h"
#include "reports/reports.h"

namespace {

constexpr int kPageColumns = 4;
constexpr int kLandscapeColumns = 20;
constexpr const char* kUnknownValue = "unknown";
constexpr const char* kMissingMassFlow = "Can't evaluate Work/Heat. Missing mass flow data.";

// ===========================================================================
// 1. Common pieces
// ===========================================================================
struct Writer {
  FILE* out;
  const char* delim;  // in front of every number
  int columns;
};

Writer makeWriter(FILE* out, const ReportFormat& format) {
  return Writer{out, format.tabDelimited ? "\t" : "  ", format.landscape ? kLandscapeColumns : kPageColumns};
}

bool isSource(int state) {
  return state >= 0 && state < gDoc.stateCount &&
         (gDoc.states[state].kind == kInfiniteSource || gDoc.states[state].kind == kFiniteSource);
}

// Numbers as printf writes them in the C locale, whatever the host's locale.
std::string cNumber(double v, std::chars_format format, int precision) {
  return numberText(v, format, precision);
}

void writeHeader(FILE* out, const ReportFormat& format) {
  std::fprintf(out, "%s v%3s\n", kProductName,
               cNumber(static_cast<double>(kProgramVersion), std::chars_format::fixed, 2).c_str());
  if (gDoc.fileName[0]) std::fprintf(out, "File: %s\n", gDoc.fileName);
  else std::fputs("\n", out);
  std::fprintf(out, "Time: %s\n", format.timeText ? format.timeText : "");
  std::fputs(gDoc.flowType == kSSSF ? "Flow Type: SSSF\n\n" : "Flow Type: USUF\n\n", out);
}

// Values are converted to display units in double: a stored float near the
// top of its range stays a number in units with a factor above one.
void number(const Writer& w, double value) {
  std::fprintf(w.out, "%s%11s", w.delim, cNumber(value, std::chars_format::scientific, 3).c_str());
}
void blank(const Writer& w, const char* text) { std::fprintf(w.out, "%s%11s", w.delim, text); }

double stateValue(int state, int var) {
  if (state < 0 || state >= gDoc.stateCount) return 0.0;
  return static_cast<double>(gDoc.states[state].var[var]) * toDisplayFactor(var, false);
}

// ===========================================================================
// 2. Composition and process blocks
// ===========================================================================

const char* specieName(int specie) {
  return specie >= 0 && specie < gDoc.specieCount ? gDoc.species[specie].name : "";
}

// One composition cell of a state column.
void compositionCell(const Writer& w, int state, int specie) {
  if (state < 0 || state >= gDoc.stateCount) {
    blank(w, "?");
    return;
  }
  const StateRecord& st = gDoc.states[state];
  for (int e = 0; e < st.specieCount && e < kMaxSpecies; ++e) {
    if (st.composition[e].specie != specie) continue;
    if (st.composition[e].status == kUnknown) blank(w, "?");
    else number(w, st.composition[e].fraction);
    return;
  }
  blank(w, st.specieCount == 0 ? "?" : " ");
}

// Columns a..b are states, or (byInlet) processes shown by their inlet state.
void compositionBlock(const Writer& w, int a, int b, bool byInlet) {
  std::fputs("Composition:\n", w.out);
  int16_t list[kMaxSpecies];
  const int n = speciesInUse(list, kMaxSpecies);
  for (int k = 0; k < n; ++k) {
    std::fprintf(w.out, "%8.8s             ", specieName(list[k]));
    for (int j = a; j <= b; ++j) compositionCell(w, byInlet ? gDoc.processes[j].inlet : j, list[k]);
    std::fputs("\n", w.out);
  }
}

void stateBlock(const Writer& w, int a, int b) {
  std::fputs("State #              ", w.out);
  for (int j = a; j <= b; ++j) std::fprintf(w.out, "%s%11d", w.delim, j);
  std::fputs("\n", w.out);
  for (int i = 0; i < kStateVars; ++i) {
    std::fprintf(w.out, "%-8s%-12s ", varLabel(i, false), unitsLabel(i, false));
    for (int j = a; j <= b; ++j) {
      // A temperature of 0 K is no state: an unknown one says so.
      if (i == kT && !isKnown(gDoc.states[j].varStatus[i])) blank(w, kUnknownValue);
      else number(w, stateValue(j, i));
    }
    std::fputs("\n", w.out);
  }
  compositionBlock(w, a, b, false);
}

bool isEquilibriumReactor(int process) {
  return gDoc.processes[process].type == kReactor && gDoc.processes[process].equilibrium == 1;
}

int endState(int process, bool inlet) {
  return inlet ? gDoc.processes[process].inlet : gDoc.processes[process].exit;
}

// A range row: the larger (max) or smaller end value of a state variable.
void rangeRow(const Writer& w, const char* label, int var, bool max, int a, int b) {
  std::fprintf(w.out, label, unitsLabel(var, false));
  for (int j = a; j <= b; ++j) {
    double in = stateValue(endState(j, true), var), out = stateValue(endState(j, false), var);
    number(w, (max ? in > out : in < out) ? in : out);
  }
}

void processBlock(const Writer& w, int a, int b, bool rangeRows, bool efficiencyRow) {
  std::fputs("Process #            ", w.out);
  for (int j = a; j <= b; ++j) std::fprintf(w.out, "%s%11d", w.delim, j);
  std::fputs("\nInlet State#         ", w.out);
  for (int j = a; j <= b; ++j) std::fprintf(w.out, "%s%11d", w.delim, gDoc.processes[j].inlet);
  std::fputs("\nExit  State#         ", w.out);
  for (int j = a; j <= b; ++j) std::fprintf(w.out, "%s%11d", w.delim, gDoc.processes[j].exit);
  std::fputs("\nProcess Type          ", w.out);
  for (int j = a; j <= b; ++j) std::fprintf(w.out, "%s%-11.11s", w.delim, processTypeName(gDoc.processes[j].type));
  std::fputs("\n", w.out);
  // A block with an equilibrium Reactor says what each Reactor's exit is.
  bool equilibrium = false;
  for (int j = a; j <= b; ++j) equilibrium = equilibrium || isEquilibriumReactor(j);
  if (equilibrium) {
    std::fputs("Reactor Exit          ", w.out);
    for (int j = a; j <= b; ++j)
      std::fprintf(w.out, "%s%-11.11s", w.delim, reactorExitMode(j));
    std::fputs("\n", w.out);
  }
  if (rangeRows) {
    rangeRow(w, "Max Press%-12s", kP, true, a, b);
    rangeRow(w, "\nMin Press%-12s", kP, false, a, b);
    rangeRow(w, "\nMax Temp%-12s ", kT, true, a, b);
    rangeRow(w, "\nMin Temp%-12s ", kT, false, a, b);
    std::fputs("\n", w.out);
  }
  for (int i = 0; i < kProcessVars; ++i) {
    if (i == kTW && gDoc.flowType != kUSUF) continue;
    if (i == kEff && !efficiencyRow) continue;
    if (i == kEff) std::fputs("Effic/PolytropVal[1] ", w.out);
    else std::fprintf(w.out, "%-8s%-12s ", varLabel(i, true), unitsLabel(i, true));
    for (int j = a; j <= b; ++j) {
      const ProcessRecord& p = gDoc.processes[j];
      if (i == kEff && !hasEfficiencySlot(p.type)) blank(w, "N/A");
      else number(w, static_cast<double>(p.var[i]) * toDisplayFactor(i, true));
    }
    std::fputs("\n", w.out);
  }
}

int blockEnd(const Writer& w, int a, int n) { return a + w.columns - 1 < n - 1 ? a + w.columns - 1 : n - 1; }

// ===========================================================================
// 3. Report bodies
// ===========================================================================
void stateProcessBody(const Writer& w) {
  std::fputs("State Parameters\n", w.out);
  for (int a = 0, b; a < gDoc.stateCount; a = b + 1) {
    b = blockEnd(w, a, gDoc.stateCount);
    std::fputs("\n", w.out);
    stateBlock(w, a, b);
  }
  std::fputs("\nProcess Parameters\n", w.out);
  for (int a = 0, b; a < gDoc.processCount; a = b + 1) {
    b = blockEnd(w, a, gDoc.processCount);
    std::fputs("\n", w.out);
    processBlock(w, a, b, false, true);
  }
}

void flowSummaryBody(const Writer& w) {
  std::fputs("Process Flow Summary\n", w.out);
  for (int a = 0, b; a < gDoc.processCount; a = b + 1) {
    b = blockEnd(w, a, gDoc.processCount);
    std::fputs("\n", w.out);
    processBlock(w, a, b, true, false);
    compositionBlock(w, a, b, true);
  }
}

void totalLine(const Writer& w, const char* label, int var, float value) {
  std::fprintf(w.out, label, unitsLabel(var, true), w.delim,
               cNumber(static_cast<double>(value) * toDisplayFactor(var, true), std::chars_format::fixed, 6).c_str());
}

void workHeatBody(const Writer& w, const WorkHeatTotals& t) {
  bool sssf = gDoc.flowType == kSSSF;
  std::fputs("Work/Heat Summary\n", w.out);
  totalLine(w, "Work Input        %-12s%s%s\n", kW, t.workIn);
  totalLine(w, "Work Output       %-12s%s%s\n", kW, t.workOut);
  totalLine(w, "Net Work Output   %-12s%s%s\n", kW, t.workOut - t.workIn);
  totalLine(w, "Heat Input        %-12s%s%s\n", kQ, t.heatIn);
  totalLine(w, "Heat Output       %-12s%s%s\n", kQ, t.heatOut);
  totalLine(w, "Net Heat Input    %-12s%s%s\n", kQ, t.heatIn - t.heatOut);
  std::fprintf(w.out, "Overall Efficiency[1]         %s", w.delim);
  if (t.heatIn > 0.0f)
    std::fprintf(w.out, "%s\n",
                 cNumber(static_cast<double>((t.workOut - t.workIn) / t.heatIn), std::chars_format::fixed, 6).c_str());
  else std::fputs("N/A\n", w.out);
  std::fputs(sssf ? "Total Mole Rate   " : "Total Moles       ", w.out);
  totalLine(w, "%-12s%s%s\n", kMO, t.moles);
  std::fputs(sssf ? "Total Mass Rate   " : "Total Mass        ", w.out);
  totalLine(w, "%-12s%s%s\n", kMA, t.mass);
  std::fputs(sssf ? "Volume Rate       " : "Volume            ", w.out);
  totalLine(w, "%-12s%s%s\n", kVR, t.volume);
}

void writeEvaluated(FILE* out, ReportKind kind, const ReportFormat& format, const WorkHeatTotals& totals) {
  Writer w = makeWriter(out, format);
  writeHeader(out, format);
  if (kind == ReportKind::StateProcess) stateProcessBody(w);
  else if (kind == ReportKind::FlowSummary) flowSummaryBody(w);
  else workHeatBody(w, totals);
}

// The work/heat totals are evaluated before the file is opened, so that an
// unevaluable summary leaves no file behind.
int writeReportFile(const char* path, ReportKind kind, const ReportFormat& format) {
  WorkHeatTotals totals{};
  if (kind == ReportKind::WorkHeat && !evaluateWorkHeat(totals)) return 0;
  ReplacingFile f(path);  // a failed write leaves an existing report as it was
  if (!f.get()) return 0;
  writeEvaluated(f.get(), kind, format, totals);
  return f.commit() ? 1 : 0;
}

}  // namespace

int speciesInUse(int16_t* list, int capacity) {
  int count = 0;
  for (int s = 0; s < gDoc.stateCount; ++s) {
    const StateRecord& st = gDoc.states[s];
    for (int e = 0; e < st.specieCount && e < kMaxSpecies; ++e) {
      const int16_t sp = st.composition[e].specie;
      if (sp < 0 || sp >= gDoc.specieCount) continue;
      bool listed = false;
      for (int k = 0; k < count && !listed; ++k) listed = list[k] == sp;
      if (!listed && count < capacity) list[count++] = sp;
    }
  }
  return count;
}

// ===========================================================================
// 4. Work/heat totals and the public writers
// ===========================================================================
namespace {
// An energy sum per kg from the sources, held to the float range.
float perKg(double sum, float mass) {
  return static_cast<float>(std::clamp(sum / mass, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}
}  // namespace

int evaluateWorkHeat(WorkHeatTotals& t) {
  t = WorkHeatTotals{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  // The energy sums run in double: W or Q times a large mass flow can pass the
  // float range although the value per kg from the sources does not.
  double workIn = 0.0, workOut = 0.0, heatIn = 0.0, heatOut = 0.0;
  for (int i = 0; i < gDoc.processCount; ++i) {
    const ProcessRecord& p = gDoc.processes[i];
    if (!isKnown(p.varStatus[kMA])) {
      notifyMessage(kMissingMassFlow);
      return 0;
    }
    float ma = p.var[kMA];
    const double w = p.var[kW], q = p.var[kQ];
    if (isKnown(p.varStatus[kW])) {
      if (w < 0.0) workIn += -w * ma;
      else workOut += w * ma;
    }
    if (isKnown(p.varStatus[kQ])) {
      if (q < 0.0) heatOut += -q * ma;
      else heatIn += q * ma;
    }
    if (isSource(p.inlet)) {
      if (isKnown(p.varStatus[kMO])) {
        t.moles += p.var[kMO];
        t.volume += p.var[kVR];
      }
      t.mass += ma;
    }
  }
  // Specific values per kg entering from the sources: without any there is nothing to divide by.
  if (t.mass == 0.0f) {
    notifyMessage(kMissingMassFlow);
    return 0;
  }
  t.workIn = perKg(workIn, t.mass);
  t.workOut = perKg(workOut, t.mass);
  t.heatIn = perKg(heatIn, t.mass);
  t.heatOut = perKg(heatOut, t.mass);
  return 1;
}

int writeReport(FILE* out, ReportKind kind, const ReportFormat& format) {
  if (!out) return 0;
  WorkHeatTotals totals{};
  if (kind == ReportKind::WorkHeat && !evaluateWorkHeat(totals)) return 0;
  writeEvaluated(out, kind, format, totals);
  return 1;
}

int writeStateProcessReport(const char* path, const ReportFormat& format) {
  return writeReportFile(path, ReportKind::StateProcess, format);
}

int writeFlowSummaryReport(const char* path, const ReportFormat& format) {
  return writeReportFile(path, ReportKind::FlowSummary, format);
}

int writeWorkHeatReport(const char* path, const ReportFormat& format) {
  return writeReportFile(path, ReportKind::WorkHeat, format);
}
