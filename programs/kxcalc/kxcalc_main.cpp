// kxcalc: calculates a saved document (binary, or the JSON it writes)
// without the GUI and writes one of the reports, the document as JSON, the
// sentences of what is missing, or a parametric sweep as CSV.
//
//   kxcalc [options] DOCUMENT
//
// The document is read with its own specie table, the flow network and the
// calculation run as the Calculate command runs them, and the chosen report
// is written. Message-box texts go to standard error one per line (questions
// count as answered OK), and so do the diagnostic lines.
//
// Exit status: 0 the calculation finished, 1 it stopped (a failed input
// check, a contradiction of the given values, an impossible balance), the
// work/heat summary could not be evaluated or --entropy-check found a
// decrease of the entropy of the universe, 2 bad arguments, an unreadable document or
// an output that cannot be written.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <getopt.h>
#include <unistd.h>

#include "chart/chart.h"
#include "chartdraw/chartdraw.h"
#include "engine/engine.h"
#include "jsondoc/json_text.h"
#include "jsondoc/jsondoc.h"
#include "study/study.h"

namespace {

constexpr int kExitFinished = 0;
constexpr int kExitStopped = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "Usage: kxcalc [options] DOCUMENT\n"
    "Calculates a Kalvex document and writes a report to standard output.\n"
    "\n"
    "  --report data|flow|workheat  State/Process Data (default), PFSummary or WQSummary\n"
    "  --tab                        tab delimited (two spaces otherwise)\n"
    "  --landscape                  20 columns per block (4 otherwise)\n"
    "  --english                    English units (SI otherwise)\n"
    "  --dxf                        the report as a DXF drawing\n"
    "  -o, --output FILE            write to FILE instead of standard output (- for it)\n"
    "  --no-calc                    report the document as stored\n"
    "  --json                       the document and the messages as one JSON object\n"
    "                               (docs/kxcalc-json.md; with --english in English units)\n"
    "  --save FILE                  also save the document (after the calculation\n"
    "                               unless --no-calc) as a binary document, once the\n"
    "                               report is written\n"
    "  --explain                    say what would determine every value left unknown\n"
    "                               (with --json: an \"explain\" array)\n"
    "  --sweep 'state|process N VAR FROM TO POINTS'\n"
    "                               step one value and recalculate at every point;\n"
    "                               CSV of the --show values on standard output\n"
    "  --show 'state|process N VAR' a value to show at every point (repeatable)\n"
    "  --log                        logarithmic sweep points\n"
    "  --plot FILE.svg|.png|.pdf    the sweep as a chart: --show values of one unit share a\n"
    "                               panel with a legend, other units get panels below\n"
    "  --chart Y X                  the Y-X diagram of the document (T s: temperature over\n"
    "                               entropy; P T V H U S Z) written to -o FILE.svg, .png,\n"
    "                               .pdf or .ps; repeatable: pages of one PDF, or one\n"
    "                               file per chart (FILE-Y-X.svg)\n"
    "  --chart-log x|y|xy           logarithmic axes on the charts\n"
    "  --png-width PIXELS           width of a PNG chart (default 1200)\n"
    "  --entropy-check              check the entropy change of the universe (Univ. Entropy Check);\n"
    "                               exit status 1 when a process decreases it\n"
    "  --reactor 'N equilibrium|frozen'\n"
    "                               the exit of Reactor process N at chemical equilibrium,\n"
    "                               or burnt to its listed products (repeatable)\n"
    "  --verbose                    the engine's internal-check lines on standard error\n"
    "  -h, --help, --version\n"
    "\n"
    "DOCUMENT is a binary document (.kx1) or the JSON that --json writes; -- ends\n"
    "the options. Every FILE is replaced only once complete, so a failed write\n"
    "leaves an earlier file as it was.\n"
    "VAR: P T SV H U S Z Ve Vo A for a state, W TW Q TS Eff MO MA VR for a process.\n"
    "\n"
    "Message texts (and, with --verbose, diagnostics) go to standard error.\n"
    "Exit status: 0 calculation finished, 1 calculation stopped (for a sweep: at a\n"
    "point or more) or summary not evaluable, 2 bad arguments, unreadable document\n"
    "or unwritable output.\n";

struct Options {
  ReportKind report = ReportKind::StateProcess;
  bool tab = false, landscape = false, english = false, dxf = false, json = false, calc = true;
  bool reportGiven = false, explain = false, logarithmic = false, entropyCheck = false, verbose = false;
  const char* output = nullptr;
  const char* save = nullptr;
  const char* sweep = nullptr;
  const char* plot = nullptr;
  std::vector<const char*> shows;
  std::vector<const char*> reactors;          // "N equilibrium" or "N frozen"
  std::vector<std::pair<int, int>> charts;  // (y, x) variables of each --chart
  bool logX = false, logY = false;
  int pngWidth = 1200;
  const char* document = nullptr;
};

MessageCollector gMessages;    // every text a message box would have shown, in order

void diagnosticLine(const char* line, void*) { std::fprintf(stderr, "%s\n", line); }

int usageError(const char* format, const char* what) {
  std::fprintf(stderr, "kxcalc: ");
  std::fprintf(stderr, format, what);
  std::fprintf(stderr, "\nTry 'kxcalc --help'.\n");
  return kExitUsage;
}

// ---------------------------------------------------------------------------
// Arguments
// ---------------------------------------------------------------------------
// -1 when the arguments are fine, otherwise the exit status to leave with.
// glibc's getopt_long: "--opt=value" and "--opt value" alike, "--" ends the
// options, and options may follow the document.
int parseArguments(int argc, char** argv, Options& o) {
  enum : int {
    kTab = 256, kLandscape, kEnglish, kDxf, kJson, kNoCalc, kExplain, kLog, kEntropyCheck, kVerbose, kReactor,
    kReport, kSave, kSweep, kShow, kPlot, kVersion, kChart, kChartLog, kPngWidth
  };
  static const option kLong[] = {
      {"tab", no_argument, nullptr, kTab},         {"landscape", no_argument, nullptr, kLandscape},
      {"english", no_argument, nullptr, kEnglish}, {"dxf", no_argument, nullptr, kDxf},
      {"json", no_argument, nullptr, kJson},       {"no-calc", no_argument, nullptr, kNoCalc},
      {"explain", no_argument, nullptr, kExplain}, {"log", no_argument, nullptr, kLog},
      {"entropy-check", no_argument, nullptr, kEntropyCheck}, {"verbose", no_argument, nullptr, kVerbose},
      {"reactor", required_argument, nullptr, kReactor},
      {"report", required_argument, nullptr, kReport}, {"save", required_argument, nullptr, kSave},
      {"sweep", required_argument, nullptr, kSweep},   {"show", required_argument, nullptr, kShow},
      {"plot", required_argument, nullptr, kPlot},     {"chart", required_argument, nullptr, kChart},
      {"chart-log", required_argument, nullptr, kChartLog}, {"png-width", required_argument, nullptr, kPngWidth},     {"output", required_argument, nullptr, 'o'},
      {"help", no_argument, nullptr, 'h'},             {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0}};
  opterr = 0;  // the messages are ours
  optind = 1;
  for (int c; (c = getopt_long(argc, argv, ":ho:", kLong, nullptr)) != -1;) {
    const char* given = argv[optind - 1];
    switch (c) {
      case kTab: o.tab = true; break;
      case kLandscape: o.landscape = true; break;
      case kEnglish: o.english = true; break;
      case kDxf: o.dxf = true; break;
      case kJson: o.json = true; break;
      case kNoCalc: o.calc = false; break;
      case kExplain: o.explain = true; break;
      case kLog: o.logarithmic = true; break;
      case kEntropyCheck: o.entropyCheck = true; break;
      case kVerbose: o.verbose = true; break;
      case kReactor: o.reactors.push_back(optarg); break;
      case 'o': o.output = optarg; break;
      case kSave: o.save = optarg; break;
      case kSweep: o.sweep = optarg; break;
      case kPlot: o.plot = optarg; break;
      case kChart: {
        // --chart Y X: the second variable is the next argument
        if (optind >= argc) return usageError("option '%s' needs two variables (for example --chart T s)", "--chart");
        const char* second = argv[optind++];
        int y = 0, x = 0;
        if (!parseChartVariable(optarg, y)) return usageError("--chart: '%s' is not a chart variable (P T V H U S Z)", optarg);
        if (!parseChartVariable(second, x)) return usageError("--chart: '%s' is not a chart variable (P T V H U S Z)", second);
        o.charts.push_back({y, x});
        break;
      }
      case kChartLog: {
        const std::string axes = optarg;
        if (axes != "x" && axes != "y" && axes != "xy" && axes != "yx")
          return usageError("--chart-log takes x, y or xy, not '%s'", optarg);
        o.logX = axes.find('x') != std::string::npos;
        o.logY = axes.find('y') != std::string::npos;
        break;
      }
      case kPngWidth: {
        char* end = nullptr;
        const long w = std::strtol(optarg, &end, 10);
        if (end == optarg || *end != '\0' || w < 100 || w > 10000)
          return usageError("--png-width takes 100 to 10000 pixels, not '%s'", optarg);
        o.pngWidth = static_cast<int>(w);
        break;
      }
      case kShow: o.shows.push_back(optarg); break;
      case 'h': std::fputs(kUsage, stdout); return kExitFinished;
      case kVersion:
        std::printf("kxcalc (%s) %s\n", kProductName, KX_RELEASE);
        return kExitFinished;
      case kReport:
        o.reportGiven = true;
        if (std::strcmp(optarg, "data") == 0) {
          o.report = ReportKind::StateProcess;
        } else if (std::strcmp(optarg, "flow") == 0) {
          o.report = ReportKind::FlowSummary;
        } else if (std::strcmp(optarg, "workheat") == 0) {
          o.report = ReportKind::WorkHeat;
        } else {
          return usageError("unknown report '%s' (data, flow or workheat)", optarg);
        }
        break;
      case ':': {
        // the option as typed, without a "=value" part
        const bool shortOption = optopt > 0 && optopt < 256;
        const std::string name = shortOption ? std::string("-") + static_cast<char>(optopt) : std::string(given);
        return usageError("option '%s' needs a value", name.c_str());
      }
      default: {
        const bool shortOption = optopt > 0 && optopt < 256;
        const std::string name = shortOption ? std::string("-") + static_cast<char>(optopt) : std::string(given);
        return usageError("unknown option '%s'", name.substr(0, name.find('=')).c_str());
      }
    }
  }
  for (int i = optind; i < argc; ++i) {
    if (o.document) return usageError("more than one document given ('%s')", argv[i]);
    o.document = argv[i];
  }
  if (!o.document) return usageError("%s", "no document given");
  if (o.dxf && o.tab) return usageError("%s", "--dxf writes space-delimited text; it cannot be combined with --tab");
  if (o.dxf && o.json) return usageError("%s", "--dxf and --json cannot be combined");
  if (o.reportGiven && o.json) return usageError("%s", "--report and --json cannot be combined");
  if (o.sweep) {
    if (o.json || o.dxf || o.reportGiven || o.explain || !o.calc)
      return usageError("%s", "--sweep writes CSV; it cannot be combined with --json, --dxf, --report, --explain or --no-calc");
    if (o.shows.empty()) return usageError("%s", "--sweep needs at least one --show value");
  } else if (!o.shows.empty() || o.plot || o.logarithmic) {
    return usageError("%s", "--show, --plot and --log go with --sweep");
  }
  if (o.explain && (o.dxf || o.reportGiven)) return usageError("%s", "--explain cannot be combined with --report or --dxf");
  if (!o.charts.empty()) {
    if (o.sweep || o.json || o.dxf || o.reportGiven || o.explain)
      return usageError("%s", "--chart writes charts; it cannot be combined with --sweep, --json, --dxf, --report or --explain");
    ChartFormat format;
    if (!o.output || std::strcmp(o.output, "-") == 0) return usageError("%s", "--chart needs -o FILE.svg, .png, .pdf or .ps");
    if (!chartFormatOf(o.output, format)) return usageError("-o '%s': a chart is written as .svg, .png, .pdf or .ps", o.output);
  } else if (o.logX || o.logY) {
    return usageError("%s", "--chart-log goes with --chart");
  }
  if (o.plot) {
    ChartFormat format;
    if (!chartFormatOf(o.plot, format)) return usageError("--plot '%s': a chart is written as .svg, .png, .pdf or .ps", o.plot);
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Running
// ---------------------------------------------------------------------------
Notifier gNotifier;
bool gVerbose = false;         // --verbose: diagnostics to standard error

void resetProgram() {
  resetEngine();
  collectMessages(gMessages, gNotifier);  // questions are answered OK
  gNotifier.diagnostic = gVerbose ? diagnosticLine : nullptr;  // installed by pointer: takes effect at once
}

// The "Time:" line of a report: the local date and time.
void localTimeText(char* out, size_t capacity) {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  if (!localtime_r(&now, &parts) || std::strftime(out, capacity, "%a %b %d %H:%M:%S %Y", &parts) == 0) out[0] = '\0';
}

// Messages collected by the notifier, one per line on standard error.
void printMessages() {
  for (int i = 0; i < gMessages.count; ++i) std::fprintf(stderr, "%s\n", gMessages.texts[i]);
}

// A document that cannot be used: what the reader found, on standard error
// and (with --json) as a JSON object on standard output.
int readFailure(const Options& o, const char* problem, const char* reason) {
  std::fprintf(stderr, "kxcalc: cannot read document '%s': %s\n", o.document, problem);
  if (reason && reason[0]) std::fprintf(stderr, "kxcalc: %s\n", reason);
  printMessages();
  if (o.json) {
    JsonTextWriter w;
    w.beginObject();
    w.key("document");
    w.string(o.document);
    w.key("result");
    w.null();
    w.key("error");
    w.string(problem);
    w.key("reason");
    w.string(reason && reason[0] ? reason : problem);
    w.key("messages");
    w.beginArray();
    for (int i = 0; i < gMessages.count; ++i) w.string(gMessages.texts[i]);
    w.endArray();
    w.endObject();
    std::fputs(w.take().c_str(), stdout);
  }
  return kExitUsage;
}

std::vector<std::string> collectedMessages() {
  std::vector<std::string> texts;
  for (int i = 0; i < gMessages.count; ++i) texts.push_back(gMessages.texts[i]);
  return texts;
}

// The JSON object of --json, as one text.
std::string jsonOutput(const Options& o, int outcome) {
  JsonRun run;
  run.outcome = outcome;
  run.calculated = o.calc;
  run.messages = collectedMessages();
  if (!o.explain) return documentJsonText(run);
  const std::vector<std::string> explain = explainDocument(run.messages);
  return documentJsonText(run, &explain);
}

// The report's text in a temporary stream; false when it was not written.
bool render(FILE* out, const Options& o) {
  if (o.explain) {
    bool ok = true;
    for (const std::string& line : explainDocument(collectedMessages())) ok = std::fprintf(out, "%s\n", line.c_str()) >= 0 && ok;
    return ok;
  }
  char now[32];
  localTimeText(now, sizeof now);
  ReportFormat format;
  format.tabDelimited = o.tab;
  format.landscape = o.landscape;
  format.timeText = now;
  if (!o.dxf) return writeReport(out, o.report, format) == 1;
  FILE* report = std::tmpfile();
  if (!report) return false;
  bool written = writeReport(report, o.report, format) == 1;
  std::rewind(report);
  written = written && reportToDxf(report, out) == 1;
  std::fclose(report);
  return written;
}

bool copyStream(FILE* from, FILE* to) {
  std::rewind(from);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, from)) > 0;)
    if (std::fwrite(buffer, 1, n, to) != n) return false;
  return std::fflush(to) == 0 && !std::ferror(from);
}

bool standardOutput(const char* path) { return !path || std::strcmp(path, "-") == 0; }

// The text in `from` to the file named (or standard output for none or "-");
// a file is replaced only once the whole text is in it. False, with the
// reason on standard error, when it could not be written.
bool deliver(FILE* from, const char* path) {
  if (standardOutput(path)) {
    if (copyStream(from, stdout)) return true;
    std::fprintf(stderr, "kxcalc: cannot write standard output\n");
    return false;
  }
  if (replaceFileFrom(path, from)) return true;
  std::fprintf(stderr, "kxcalc: cannot write '%s': %s\n", path, lastWriteFailure());
  return false;
}

// The whole text to standard output with one write (the rest, should the
// system take less), or to the file named, replaced once it is complete.
bool deliverText(const std::string& text, const char* path) {
  if (standardOutput(path)) {
    size_t done = 0;
    constexpr int kMostInterruptions = 100;
    int interruptions = 0;
    if (std::fflush(stdout) == 0) {
      while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR && ++interruptions <= kMostInterruptions) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
    }
    if (done == text.size()) return true;
    std::fprintf(stderr, "kxcalc: cannot write standard output\n");
    return false;
  }
  if (replaceFileBytes(path, text.data(), text.size())) return true;
  std::fprintf(stderr, "kxcalc: cannot write '%s': %s\n", path, lastWriteFailure());
  return false;
}

// A binary document or the JSON that --json writes; -1 when it is loaded,
// otherwise the exit status.
int load(const Options& o) {
  if (looksLikeJsonDocument(o.document)) {
    std::string why;
    if (readJsonDocumentFile(o.document, why) == 1) return -1;
    return readFailure(o, "not a readable Kalvex JSON document", why.c_str());
  }
  // A file that is not a document says so before anything else is read.
  if (const char* problem = documentFileProblem(o.document)) return readFailure(o, problem, nullptr);
  if (readDocument(o.document) != 1)
    return readFailure(o, "not a readable Kalvex document (damaged, truncated or over the limits)", lastReadFailure());
  return -1;
}

int runSweepMode(const Options& o) {
  SweepPlan plan;
  std::string why;
  std::vector<ValueRef> shown;
  if (!parseSweepPlan(o.sweep, o.logarithmic, plan, why) || !checkSweep(plan, why)) {
    std::fprintf(stderr, "kxcalc: %s\n", why.c_str());
    return kExitUsage;
  }
  for (const char* text : o.shows) {
    ValueRef v;
    if (!parseValueRef(text, v, why) || !valueExists(v, why)) {
      std::fprintf(stderr, "kxcalc: --show %s\n", why.c_str());
      return kExitUsage;
    }
    shown.push_back(v);
  }
  const std::vector<SweepRow> rows = runSweep(plan, shown);
  FILE* text = std::tmpfile();
  if (!text || !writeSweepCsv(text, plan, shown, rows)) {
    if (text) std::fclose(text);
    std::fprintf(stderr, "kxcalc: the table could not be written\n");
    return kExitUsage;
  }
  // the table exists before the chart is written; the chart replaces its
  // file only once complete
  if (o.plot) {
    ChartFormat format = ChartFormat::Svg;
    chartFormatOf(o.plot, format);
    ChartSize size;
    size.pngWidth = o.pngWidth;
    std::string failure;
    if (!writeChartFile({sweepChart(plan, shown, rows)}, o.plot, format, size, failure)) {
      std::fclose(text);
      std::fprintf(stderr, "kxcalc: --plot: %s\n", failure.c_str());
      return kExitUsage;
    }
  }
  const bool delivered = deliver(text, o.output);
  std::fclose(text);
  if (!delivered) return kExitUsage;
  for (const SweepRow& r : rows)
    if (!r.calculated) return kExitStopped;
  return kExitFinished;
}

// The --reactor options on the loaded document; false (after saying why) for
// one that names no Reactor or no mode.
bool applyReactorOptions(const Options& o) {
  for (const char* text : o.reactors) {
    char mode[16] = "";
    int process = -1, used = 0;
    const bool parsed = std::sscanf(text, " %d %15s %n", &process, mode, &used) == 2 && text[used] == '\0';
    const bool on = std::strcmp(mode, "equilibrium") == 0;
    if (!parsed || (!on && std::strcmp(mode, "frozen") != 0)) {
      std::fprintf(stderr, "kxcalc: --reactor '%s': give a process number and equilibrium or frozen\n", text);
      return false;
    }
    if (setReactorEquilibrium(process, on ? 1 : 0) != 1) {
      std::fprintf(stderr, "kxcalc: --reactor '%s': process %d is no Reactor of the document\n", text, process);
      return false;
    }
  }
  return true;
}

// The name of chart `i` of `count` in files of one chart each: FILE itself
// for a single chart, else FILE-Y-X.ext.
std::string chartFileName(const std::string& path, const std::pair<int, int>& c, size_t count) {
  if (count == 1) return path;
  const size_t dot = path.rfind('.');
  return path.substr(0, dot) + "-" + chartVariableSymbol(c.first) + "-" + chartVariableSymbol(c.second) + path.substr(dot);
}

// After the calculation: the charts asked for into -o.
int writeCharts(const Options& o, int outcome) {
  printMessages();
  std::vector<Chart> charts;
  for (const auto& c : o.charts) {
    bool empty = true;
    charts.push_back(documentChart(c.second, c.first, o.logX, o.logY, empty));
    if (empty) {
      std::fprintf(stderr, "kxcalc: the %s-%s chart has nothing to show: no state is complete\n",
                   chartVariableSymbol(c.first), chartVariableSymbol(c.second));
      return kExitStopped;
    }
  }
  ChartFormat format = ChartFormat::Svg;
  chartFormatOf(o.output, format);
  ChartSize size;
  size.pngWidth = o.pngWidth;
  std::string why;
  const bool pages = format == ChartFormat::Pdf || format == ChartFormat::PostScript;
  if (pages) {
    if (!writeChartFile(charts, o.output, format, size, why)) {
      std::fprintf(stderr, "kxcalc: %s\n", why.c_str());
      return kExitUsage;
    }
  } else {
    for (size_t i = 0; i < charts.size(); ++i) {
      const std::string name = chartFileName(o.output, o.charts[i], charts.size());
      if (!writeChartFile({charts[i]}, name, format, size, why)) {
        std::fprintf(stderr, "kxcalc: %s\n", why.c_str());
        return kExitUsage;
      }
    }
  }
  return outcome == 1 ? kExitFinished : kExitStopped;
}

// Once the output is written: --save, and the exit status.
int saveAndFinish(const Options& o, int result) {
  if (o.save && writeDocument(o.save) != 1) {
    std::fprintf(stderr, "kxcalc: cannot save the document as '%s': %s\n", o.save, lastWriteFailure());
    return kExitUsage;
  }
  // The entropy check found a process that decreases the entropy of the universe.
  if (o.entropyCheck && o.calc && lastEntropyDecreases() > 0) return kExitStopped;
  return result == 1 ? kExitFinished : kExitStopped;
}

int run(const Options& o) {
  resetProgram();
  if (o.english) gDoc.units = 0;
  // The option of the Misc menu: a process that decreases the entropy of the
  // universe is named in a message after the calculation.
  if (o.entropyCheck) entropyCheckOn = 1;
  if (const int status = load(o); status >= 0) return status;
  std::snprintf(gDoc.fileName, sizeof gDoc.fileName, "%s", o.document);
  if (!applyReactorOptions(o)) return kExitUsage;
  if (o.sweep) return runSweepMode(o);
  const int outcome = o.calc ? calculateDocument() : 1;
  const int result = outcome == 1 ? 1 : 0;
  if (!o.charts.empty()) {
    // the charts are the output: written before the document is saved
    const int status = writeCharts(o, outcome);
    if (status == kExitUsage || (status == kExitStopped && outcome == 1)) return status;
    if (o.save && writeDocument(o.save) != 1) {
      std::fprintf(stderr, "kxcalc: cannot save the document as '%s': %s\n", o.save, lastWriteFailure());
      return kExitUsage;
    }
    return status;
  }
  if (o.json) {
    const std::string json = jsonOutput(o, outcome);
    printMessages();
    // nothing is written until the calculation and the text exist
    if (!deliverText(json, o.output)) return kExitUsage;
    return saveAndFinish(o, result);
  }
  FILE* text = std::tmpfile();
  if (!text) {
    std::fprintf(stderr, "kxcalc: no temporary file for the output\n");
    return kExitUsage;
  }
  bool written = render(text, o);
  printMessages();
  if (!written) {
    std::fclose(text);
    std::fprintf(stderr, "kxcalc: the report could not be written\n");
    return kExitStopped;
  }
  // nothing is written until the calculation and the report exist
  const bool delivered = deliver(text, o.output);
  std::fclose(text);
  if (!delivered) return kExitUsage;
  return saveAndFinish(o, result);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  int status = parseArguments(argc, argv, options);
  if (status >= 0) return status;
  gVerbose = options.verbose;
  status = run(options);
  setNotifier(nullptr);
  initDocument();
  return status;
}
