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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "jsondoc/jsondoc.h"
#include "study/study.h"

namespace {

using Json = OrderedJson;  // keys in the order written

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
    "  -o FILE                      write to FILE instead of standard output\n"
    "  --no-calc                    report the document as stored\n"
    "  --json                       the document and the messages as one JSON object\n"
    "                               (docs/kxcalc-json.md; with --english in English units)\n"
    "  --save FILE                  also save the document (after the calculation\n"
    "                               unless --no-calc) as a binary document\n"
    "  --explain                    say what would determine every value left unknown\n"
    "                               (with --json: an \"explain\" array)\n"
    "  --sweep 'state|process N VAR FROM TO POINTS'\n"
    "                               step one value and recalculate at every point;\n"
    "                               CSV of the --show values on standard output\n"
    "  --show 'state|process N VAR' a value to show at every point (repeatable)\n"
    "  --log                        logarithmic sweep points\n"
    "  --plot FILE.svg              the sweep as a chart, one per --show value\n"
    "  --entropy-check              check the entropy change of the universe (Univ. Entropy Check);\n"
    "                               exit status 1 when a process decreases it\n"
    "  --help, --version\n"
    "\n"
    "DOCUMENT is a binary document (.kx1) or the JSON that --json writes.\n"
    "VAR: P T SV H U S Z Ve Vo A for a state, W TW Q TS Eff MO MA VR for a process.\n"
    "\n"
    "Message texts and diagnostics go to standard error.\n"
    "Exit status: 0 calculation finished, 1 calculation stopped (for a sweep: at a\n"
    "point or more) or summary not evaluable, 2 bad arguments, unreadable document\n"
    "or unwritable output.\n";

struct Options {
  ReportKind report = ReportKind::StateProcess;
  bool tab = false, landscape = false, english = false, dxf = false, json = false, calc = true;
  bool reportGiven = false, explain = false, logarithmic = false, entropyCheck = false;
  const char* output = nullptr;
  const char* save = nullptr;
  const char* sweep = nullptr;
  const char* plot = nullptr;
  std::vector<const char*> shows;
  const char* document = nullptr;
};

MessageCollector gMessages;    // every text a message box would have shown, in order

void diagnosticLine(const char* line, void*) { std::fprintf(stderr, "%s\n", line); }

Json messagesJson() {
  Json list = Json::array();
  for (int i = 0; i < gMessages.count; ++i) list.push_back(gMessages.texts[i]);
  return list;
}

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
int parseArguments(int argc, char** argv, Options& o) {
  struct Flag {
    const char* name;
    bool Options::*field;
    bool value;
  };
  static constexpr Flag kFlags[] = {
      {"--tab", &Options::tab, true},         {"--landscape", &Options::landscape, true},
      {"--english", &Options::english, true}, {"--dxf", &Options::dxf, true},
      {"--json", &Options::json, true},       {"--no-calc", &Options::calc, false},
      {"--explain", &Options::explain, true}, {"--log", &Options::logarithmic, true},
      {"--entropy-check", &Options::entropyCheck, true},
  };
  struct Valued {
    const char* name;
    const char* Options::*field;
  };
  static constexpr Valued kValued[] = {
      {"-o", &Options::output}, {"--save", &Options::save}, {"--sweep", &Options::sweep}, {"--plot", &Options::plot}};
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    bool matched = false;
    for (const Flag& f : kFlags)
      if (std::strcmp(a, f.name) == 0) {
        o.*f.field = f.value;
        matched = true;
      }
    if (matched) continue;
    if (std::strcmp(a, "--help") == 0) {
      std::fputs(kUsage, stdout);
      return kExitFinished;
    }
    if (std::strcmp(a, "--version") == 0) {
      std::printf("kxcalc (%s) v%3.2f\n", kProductName, static_cast<double>(kProgramVersion));
      return kExitFinished;
    }
    bool valued = false;
    for (const Valued& v : kValued)
      if (std::strcmp(a, v.name) == 0) {
        if (i + 1 >= argc) return usageError("option '%s' needs a value", a);
        o.*v.field = argv[++i];
        valued = true;
      }
    if (valued) continue;
    if (std::strcmp(a, "--show") == 0) {
      if (i + 1 >= argc) return usageError("option '%s' needs a value", a);
      o.shows.push_back(argv[++i]);
      continue;
    }
    if (std::strcmp(a, "--report") == 0) {
      if (i + 1 >= argc) return usageError("option '%s' needs a value", a);
      const char* value = argv[++i];
      o.reportGiven = true;
      if (std::strcmp(value, "data") == 0) {
        o.report = ReportKind::StateProcess;
      } else if (std::strcmp(value, "flow") == 0) {
        o.report = ReportKind::FlowSummary;
      } else if (std::strcmp(value, "workheat") == 0) {
        o.report = ReportKind::WorkHeat;
      } else {
        return usageError("unknown report '%s' (data, flow or workheat)", value);
      }
      continue;
    }
    if (a[0] == '-' && a[1] != '\0') return usageError("unknown option '%s'", a);
    if (o.document) return usageError("more than one document given ('%s')", a);
    o.document = a;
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
  return -1;
}

// ---------------------------------------------------------------------------
// Running
// ---------------------------------------------------------------------------
Notifier gNotifier;

void resetProgram() {
  resetEngine();
  collectMessages(gMessages, gNotifier);  // questions are answered OK
  gNotifier.diagnostic = diagnosticLine;  // installed by pointer: takes effect at once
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
    const Json failure = {{"document", o.document}, {"result", nullptr}, {"error", problem},
                          {"reason", reason && reason[0] ? reason : problem}, {"messages", messagesJson()}};
    std::fputs((failure.dump(2, ' ', false, Json::error_handler_t::replace) + "\n").c_str(), stdout);
  }
  return kExitUsage;
}

std::vector<std::string> collectedMessages() {
  std::vector<std::string> texts;
  for (int i = 0; i < gMessages.count; ++i) texts.push_back(gMessages.texts[i]);
  return texts;
}

// The output text in a temporary stream; false when the report was not written.
bool render(FILE* out, const Options& o, int outcome) {
  if (o.json) {
    JsonRun run;
    run.outcome = outcome;
    run.calculated = o.calc;
    run.messages = collectedMessages();
    Json doc = documentJson(run);
    if (o.explain) doc["explain"] = explainDocument(run.messages);
    return std::fputs(jsonText(doc).c_str(), out) >= 0;
  }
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
  return std::fflush(to) == 0;
}

// The text in `from` to the file named (or standard output); false when it could not be written.
bool deliver(FILE* from, const char* path) {
  FILE* out = path ? std::fopen(path, "w") : stdout;
  bool copied = out && copyStream(from, out);
  if (out && out != stdout) copied = std::fclose(out) == 0 && copied;
  if (!copied) std::fprintf(stderr, "kxcalc: cannot write '%s'\n", path ? path : "standard output");
  return copied;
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
  const bool delivered = deliver(text, o.output);
  std::fclose(text);
  if (!delivered) return kExitUsage;
  if (o.plot) {
    FileHandle svg(std::fopen(o.plot, "w"));
    bool ok = svg && writeSweepSvg(svg.get(), plan, shown, rows);
    ok = svg && std::fclose(svg.release()) == 0 && ok;
    if (!ok) {
      std::fprintf(stderr, "kxcalc: cannot write '%s'\n", o.plot);
      return kExitUsage;
    }
  }
  for (const SweepRow& r : rows)
    if (!r.calculated) return kExitStopped;
  return kExitFinished;
}

int run(const Options& o) {
  resetProgram();
  if (o.english) gDoc.units = 0;
  // The option of the Misc menu: a process that decreases the entropy of the
  // universe is named in a message after the calculation.
  if (o.entropyCheck) entropyCheckOn = 1;
  if (const int status = load(o); status >= 0) return status;
  std::snprintf(gDoc.fileName, sizeof gDoc.fileName, "%s", o.document);
  if (o.sweep) return runSweepMode(o);
  const int outcome = o.calc ? calculateDocument() : 1;
  const int result = outcome == 1 ? 1 : 0;
  if (o.save && writeDocument(o.save) != 1) {
    printMessages();
    std::fprintf(stderr, "kxcalc: cannot save the document as '%s'\n", o.save);
    return kExitUsage;
  }
  FILE* text = std::tmpfile();
  if (!text) {
    std::fprintf(stderr, "kxcalc: no temporary file for the output\n");
    return kExitUsage;
  }
  bool written = render(text, o, outcome);
  printMessages();
  if (!written) {
    std::fclose(text);
    std::fprintf(stderr, "kxcalc: the report could not be written\n");
    return kExitStopped;
  }
  const bool delivered = deliver(text, o.output);
  std::fclose(text);
  if (!delivered) return kExitUsage;
  // The entropy check found a process that decreases the entropy of the universe.
  if (o.entropyCheck && o.calc && lastEntropyDecreases() > 0) return kExitStopped;
  return result == 1 ? kExitFinished : kExitStopped;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  int status = parseArguments(argc, argv, options);
  if (status >= 0) return status;
  status = run(options);
  setNotifier(nullptr);
  initDocument();
  return status;
}
