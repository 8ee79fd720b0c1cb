// kxcalc: calculates a saved document without the GUI and writes one of the
// reports (or the document as JSON) to standard output or a file.
//
//   kxcalc [options] DOCUMENT
//
// The document is read with its own specie table, the flow network and the
// calculation run as the Calculate command runs them, and the chosen report
// is written. Message-box texts go to standard error one per line (questions
// count as answered OK), and so do the diagnostic lines.
//
// Exit status: 0 the calculation finished, 1 it stopped (or the work/heat
// summary could not be evaluated), 2 bad arguments, an unreadable document or
// an output that cannot be written.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace {

using Json = nlohmann::ordered_json;  // keys in the order written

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
    "  --help, --version\n"
    "\n"
    "Message texts and diagnostics go to standard error.\n"
    "Exit status: 0 calculation finished, 1 calculation stopped or summary not\n"
    "evaluable, 2 bad arguments, unreadable document or unwritable output.\n";

struct Options {
  ReportKind report = ReportKind::StateProcess;
  bool tab = false, landscape = false, english = false, dxf = false, json = false, calc = true;
  bool reportGiven = false;
  const char* output = nullptr;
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
  };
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
    if (std::strcmp(a, "--report") == 0 || std::strcmp(a, "-o") == 0) {
      if (i + 1 >= argc) return usageError("option '%s' needs a value", a);
      const char* value = argv[++i];
      if (a[1] == 'o') {
        o.output = value;
        continue;
      }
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
  return -1;
}

// ---------------------------------------------------------------------------
// JSON
// ---------------------------------------------------------------------------
// The shortest decimal that reads back as the same 32-bit float.
Json number(float v) {
  if (!std::isfinite(v)) return nullptr;
  char text[32];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text - 1, v);
  *r.ptr = '\0';
  return std::strtod(text, nullptr);
}

std::string letters(const int16_t* status, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += status[i] >= 32 && status[i] < 127 ? static_cast<char>(status[i]) : '?';
  return s;
}

// A stored SI value in the units in force (the factors of the data windows).
Json shown(float si, int var, bool process) { return number(si * toDisplayFactor(var, process)); }

Json stateJson(int i) {
  const StateRecord& s = gDoc.states[i];
  Json var = Json::array(), composition = Json::array();
  for (int v = 0; v < kStateVars; ++v) var.push_back(shown(s.var[v], v, false));
  for (int e = 0; e < s.specieCount && e < kMaxSpecies; ++e) {
    const CompositionEntry& c = s.composition[e];
    bool inTable = c.specie >= 0 && c.specie < gDoc.specieCount;
    composition.push_back({{"specie", c.specie},
                           {"name", inTable ? gDoc.species[c.specie].name : ""},
                           {"fraction", number(c.fraction)},
                           {"status", letters(&c.status, 1)}});
  }
  return {{"index", i},
          {"kind", s.kind},
          {"var", var},
          {"status", letters(s.varStatus, kStateVars)},
          {"moleWt", number(s.moleWt)},
          {"gasConst", shown(s.gasConst, kS, false)},
          {"refH", shown(s.refH, kH, false)},
          {"refS", shown(s.refS, kS, false)},
          {"composition", composition}};
}

Json processJson(int i) {
  const ProcessRecord& p = gDoc.processes[i];
  Json var = Json::array();
  for (int v = 0; v < kProcessVars; ++v) var.push_back(shown(p.var[v], v, true));
  return {{"index", i},
          {"type", p.type},
          {"name", processTypeName(p.type)},
          {"inlet", p.inlet},
          {"exit", p.exit},
          {"var", var},
          {"status", letters(p.varStatus, kProcessVars)}};
}

Json textsJson() {
  Json texts = Json::array();
  for (int i = 0; i < gDoc.textCount && i < kMaxTexts; ++i) {
    const TextLabel& t = gDoc.texts[i];
    texts.push_back({{"index", i}, {"text", t.text ? std::string(t.text, strnlen(t.text, kTextBufferSize)) : ""},
                     {"x", t.x}, {"y", t.y}});
  }
  return texts;
}

// The two-letter codes of the variables, without their padding ("P", "SV", "Ve").
Json variableNames(const char* codes, int count) {
  Json names = Json::array();
  for (int v = 0; v < count; ++v) {
    std::string code(codes + 2 * v, 2);
    while (!code.empty() && code.back() == ' ') code.pop_back();
    names.push_back(code == "1" ? "eff" : code);
  }
  return names;
}

Json unitLabels(int count, bool process) {
  Json labels = Json::array();
  for (int v = 0; v < count; ++v) labels.push_back(unitsLabel(v, process));
  return labels;
}

Json errorCodes() {
  Json codes = Json::array();
  for (int i = 0; i < gErrorLog.count && i < 5; ++i) codes.push_back(gErrorLog.codes[i]);
  return codes;
}

std::string documentJson(int outcome, bool calculated) {
  Json states = Json::array(), processes = Json::array();
  for (int i = 0; i < gDoc.stateCount; ++i) states.push_back(stateJson(i));
  for (int i = 0; i < gDoc.processCount; ++i) processes.push_back(processJson(i));
  const int result = outcome == 1 ? 1 : 0;
  Json doc = {{"flowType", gDoc.flowType},
              {"result", calculated ? Json(result) : Json(nullptr)},
              {"abandoned", calculated && outcome < 0},
              {"messages", messagesJson()},
              {"errorCodes", errorCodes()},
              {"units", gDoc.units == 1 ? "si" : "english"},
              {"names", {{"state", variableNames(kStateVarCodes, kStateVars)},
                         {"process", variableNames(kProcessVarCodes, kProcessVars)}}},
              {"unitLabels", {{"state", unitLabels(kStateVars, false)}, {"process", unitLabels(kProcessVars, true)}}},
              {"states", states},
              {"processes", processes},
              {"texts", textsJson()}};
  // Specie names and texts of a damaged document need not be UTF-8: bytes
  // that are not become U+FFFD instead of stopping the dump.
  return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// ---------------------------------------------------------------------------
// Running
// ---------------------------------------------------------------------------
Notifier gNotifier;

void resetProgram() {
  resetEngine();
  clearCollector(gMessages);  // questions are answered OK
  gNotifier = collectingNotifier(gMessages);
  gNotifier.diagnostic = diagnosticLine;
  setNotifier(&gNotifier);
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

// The output text in a temporary stream; false when the report was not written.
bool render(FILE* out, const Options& o, int outcome) {
  if (o.json) return std::fputs(documentJson(outcome, o.calc).c_str(), out) >= 0;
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

int run(const Options& o) {
  resetProgram();
  if (o.english) gDoc.units = 0;
  // A file that is not a document says so before anything else is read.
  if (const char* problem = documentFileProblem(o.document)) return readFailure(o, problem, nullptr);
  if (readDocument(o.document) != 1)
    return readFailure(o, "not a readable Kalvex document (damaged, truncated or over the limits)", lastReadFailure());
  std::snprintf(gDoc.fileName, sizeof gDoc.fileName, "%s", o.document);
  const int outcome = o.calc ? calculateDocument() : 1;
  const int result = outcome == 1 ? 1 : 0;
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
  FILE* out = o.output ? std::fopen(o.output, "w") : stdout;
  bool copied = out && copyStream(text, out);
  if (out && out != stdout) copied = std::fclose(out) == 0 && copied;
  std::fclose(text);
  if (!copied) {
    std::fprintf(stderr, "kxcalc: cannot write '%s'\n", o.output ? o.output : "standard output");
    return kExitUsage;
  }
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
