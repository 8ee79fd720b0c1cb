// The document as one JSON object, in the units in force, written straight
// into one text buffer: each number formatted once, no tree of values built
// first. The text is that of an indented nlohmann dump (two spaces, ", " and
// ": " as it puts them), so that files written before stay comparable.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "calc/calc.h"
#include "notify/notify.h"
#include "document/document.h"
#include "jsondoc/jsondoc.h"

namespace {

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------
// The shortest decimal that reads back as v (std::to_chars, which prints a
// whole number of up to nine digits exactly), laid out as a JSON reader of
// doubles prints it: plain from 1e-5 up to 1e15 (a whole number with ".0"),
// otherwise d.ddde+XX with at least two exponent digits. Returns the end.
char* formatNumber(char* out, float v) {
  char text[32];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
  const char* p = text;
  if (*p == '-') *out++ = *p++;
  // p: ddd[.ddd] or d[.ddd]e±XX; the digits without the point and leading
  // zeros, and n, the place of the point after the first n of them
  char mantissa[16];
  int k = 0, n = 0;
  bool point = false;
  for (; p < r.ptr && *p != 'e'; ++p) {
    if (*p == '.') {
      point = true;
    } else if (k == 0 && *p == '0') {
      if (point) --n;
    } else {
      mantissa[k++] = *p;
      if (!point) ++n;
    }
  }
  if (p < r.ptr) {  // scientific: d.ddd e±XX
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, exponent);
    n += exponent;
  }
  while (k > 1 && mantissa[k - 1] == '0') --k;
  if (k == 0) {  // +-0
    std::memcpy(out, "0.0", 3);
    return out + 3;
  }
  const int exponent = n - 1;
  constexpr int kMinExp = -4, kMaxExp = 15;
  if (k <= n && n <= kMaxExp) {  // digits[000].0
    std::memcpy(out, mantissa, static_cast<size_t>(k));
    std::memset(out + k, '0', static_cast<size_t>(n - k));
    out += n;
    std::memcpy(out, ".0", 2);
    return out + 2;
  }
  if (0 < n && n <= kMaxExp) {  // dig.its
    std::memcpy(out, mantissa, static_cast<size_t>(n));
    out[n] = '.';
    std::memcpy(out + n + 1, mantissa + n, static_cast<size_t>(k - n));
    return out + k + 1;
  }
  if (kMinExp < n && n <= 0) {  // 0.[000]digits
    *out++ = '0';
    *out++ = '.';
    std::memset(out, '0', static_cast<size_t>(-n));
    out += -n;
    std::memcpy(out, mantissa, static_cast<size_t>(k));
    return out + k;
  }
  *out++ = mantissa[0];
  if (k > 1) {
    *out++ = '.';
    std::memcpy(out, mantissa + 1, static_cast<size_t>(k - 1));
    out += k - 1;
  }
  *out++ = 'e';
  *out++ = exponent < 0 ? '-' : '+';
  const int e = std::abs(exponent);
  if (e < 10) *out++ = '0';
  return std::to_chars(out, out + 4, e).ptr;
}

// ---------------------------------------------------------------------------
// The writer: indentation and separators of the pretty-printed form
// ---------------------------------------------------------------------------
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void beginObject() { open('{'); }
  void endObject() { close('}'); }
  void beginArray() { open('['); }
  void endArray() { close(']'); }

  // The key of the next value of the object being written.
  void key(const char* name) {
    item();
    out_ += '"';
    out_ += name;
    out_ += "\": ";
    keyed_ = true;
  }

  void number(float v) {
    value();
    if (!std::isfinite(v)) {
      out_ += "null";
      return;
    }
    char text[48];
    out_.append(text, formatNumber(text, v));
  }
  void integer(long v) {
    value();
    char text[24];
    out_.append(text, std::to_chars(text, text + sizeof text, v).ptr);
  }
  void boolean(bool v) {
    value();
    out_ += v ? "true" : "false";
  }
  void null() {
    value();
    out_ += "null";
  }
  void string(std::string_view s) {
    value();
    if (plainAscii(s)) {
      out_ += '"';
      out_ += s;
      out_ += '"';
    } else {
      // escapes and bytes that are not UTF-8 (as U+FFFD) the way the reader's library writes them
      out_ += OrderedJson(std::string(s)).dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    }
  }

  // key and value in one
  void number(const char* name, float v) { key(name), number(v); }
  void integer(const char* name, long v) { key(name), integer(v); }
  void string(const char* name, std::string_view s) { key(name), string(s); }

 private:
  static bool plainAscii(std::string_view s) {
    for (unsigned char c : s)
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return false;
    return true;
  }
  // Before an array element or an object key: the separator and the indent.
  void item() {
    int& count = counts_[depth_];
    out_ += count++ == 0 ? "\n" : ",\n";
    out_.append(static_cast<size_t>(2 * depth_), ' ');
  }
  void value() {
    if (keyed_) {
      keyed_ = false;
      return;
    }
    if (depth_ > 0) item();
  }
  void open(char c) {
    value();
    out_ += c;
    counts_[++depth_] = 0;
  }
  void close(char c) {
    if (counts_[depth_--] > 0) {
      out_ += '\n';
      out_.append(static_cast<size_t>(2 * depth_), ' ');
    }
    out_ += c;
  }

  std::string& out_;
  int depth_ = 0;
  int counts_[16] = {};
  bool keyed_ = false;
};

// ---------------------------------------------------------------------------
// The document
// ---------------------------------------------------------------------------
std::string letters(const int16_t* status, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += status[i] >= 32 && status[i] < 127 ? static_cast<char>(status[i]) : '?';
  return s;
}

// A stored SI value in the units in force (the factors of the data windows).
float shown(float si, int var, bool process) { return si * toDisplayFactor(var, process); }

void cpArray(Writer& w, const float (&cp)[5]) {
  w.key("cp");
  w.beginArray();
  for (float c : cp) w.number(shown(c, kS, false));  // J/kg/K, as an entropy
  w.endArray();
}

void worldPoint(Writer& w, const WorldPoint& p) {
  w.key("world");
  w.beginArray();
  w.integer(p.x);
  w.integer(p.y);
  w.endArray();
}

void compositionEntry(Writer& w, const CompositionEntry& c, int unusedEntry) {
  const bool inTable = c.specie >= 0 && c.specie < gDoc.specieCount;
  w.beginObject();
  w.integer("specie", c.specie);
  w.string("name", inTable ? gDoc.species[c.specie].name : "");
  w.number("fraction", c.fraction);
  w.string("status", letters(&c.status, 1));
  if (unusedEntry >= 0) w.integer("entry", unusedEntry);
  w.endObject();
}

void state(Writer& w, int i) {
  const StateRecord& s = gDoc.states[i];
  w.beginObject();
  w.integer("index", i);
  w.integer("kind", s.kind);
  w.key("var");
  w.beginArray();
  for (int v = 0; v < kStateVars; ++v) w.number(shown(s.var[v], v, false));
  w.endArray();
  w.string("status", letters(s.varStatus, kStateVars));
  w.number("moleWt", s.moleWt);
  w.number("gasConst", shown(s.gasConst, kS, false));
  w.number("refH", shown(s.refH, kH, false));
  w.number("refS", shown(s.refS, kS, false));
  const int used = s.specieCount < 0 ? 0 : (s.specieCount > kMaxSpecies ? kMaxSpecies : s.specieCount);
  w.key("composition");
  w.beginArray();
  for (int e = 0; e < used; ++e) compositionEntry(w, s.composition[e], -1);
  w.endArray();
  w.integer("x", s.x);
  w.integer("y", s.y);
  worldPoint(w, gDoc.stateWorld[i]);
  w.number("refVolume", shown(s.refVolume, kSV, false));
  w.number("refU", shown(s.refU, kU, false));
  cpArray(w, s.cp);
  w.number("tMin", shown(s.tMin, kT, false));
  w.number("tMax", shown(s.tMax, kT, false));
  // Entries beyond those in use that still hold something (left over from an
  // earlier composition): kept so that the file comes back the same.
  bool unused = false;
  for (int e = used; e < kMaxSpecies; ++e) {
    const CompositionEntry& c = s.composition[e];
    if (c.specie == -1 && c.fraction == 0.0f && c.status == kUnknown) continue;
    if (!unused) {
      w.key("unusedComposition");
      w.beginArray();
      unused = true;
    }
    compositionEntry(w, c, e);
  }
  if (unused) w.endArray();
  w.endObject();
}

void process(Writer& w, int i) {
  const ProcessRecord& p = gDoc.processes[i];
  w.beginObject();
  w.integer("index", i);
  w.integer("type", p.type);
  w.string("name", processTypeName(p.type));
  w.integer("inlet", p.inlet);
  w.integer("exit", p.exit);
  w.key("var");
  w.beginArray();
  for (int v = 0; v < kProcessVars; ++v) w.number(shown(p.var[v], v, true));
  w.endArray();
  w.string("status", letters(p.varStatus, kProcessVars));
  w.integer("x", p.x);
  w.integer("y", p.y);
  worldPoint(w, gDoc.processWorld[i]);
  // only a Reactor whose exit is at equilibrium carries the keys
  if (p.type == kReactor && p.equilibrium == 1) {
    w.key("equilibrium");
    w.boolean(true);
    w.key("equilibriumFound");
    w.boolean(p.equilibriumFound == 1);
  }
  w.endObject();
}

void texts(Writer& w) {
  w.key("texts");
  w.beginArray();
  for (int i = 0; i < gDoc.textCount && i < kMaxTexts; ++i) {
    const TextLabel& t = gDoc.texts[i];
    w.beginObject();
    w.integer("index", i);
    w.string("text", t.text ? std::string_view(t.text, strnlen(t.text, kTextBufferSize)) : std::string_view());
    w.integer("x", t.x);
    w.integer("y", t.y);
    worldPoint(w, gDoc.textWorld[i]);
    w.endObject();
  }
  w.endArray();
}

void species(Writer& w) {
  w.key("species");
  w.beginArray();
  for (int i = 0; i < gDoc.specieCount && i < kMaxSpecies; ++i) {
    const SpecieRecord& s = gDoc.species[i];
    w.beginObject();
    w.integer("index", i);
    w.string("name", std::string_view(s.name, strnlen(s.name, sizeof s.name)));
    w.number("moleWt", s.moleWt);
    w.number("refH", shown(s.refH, kH, false));
    w.number("refS", shown(s.refS, kS, false));
    cpArray(w, s.cp);
    w.number("tMin", shown(s.tMin, kT, false));
    w.number("tMax", shown(s.tMax, kT, false));
    w.endObject();
  }
  w.endArray();
}

// The two-letter codes of the variables, without their padding ("P", "SV", "Ve").
void variableNames(Writer& w, const char* name, const char* codes, int count) {
  w.key(name);
  w.beginArray();
  for (int v = 0; v < count; ++v) {
    std::string_view code(codes + 2 * v, 2);
    while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
    w.string(code == "1" ? std::string_view("eff") : code);
  }
  w.endArray();
}

void unitLabels(Writer& w, const char* name, int count, bool process) {
  w.key(name);
  w.beginArray();
  for (int v = 0; v < count; ++v) w.string(unitsLabel(v, process));
  w.endArray();
}

void strings(Writer& w, const char* name, const std::vector<std::string>& list) {
  w.key(name);
  w.beginArray();
  for (const std::string& s : list) w.string(s);
  w.endArray();
}

}  // namespace

std::string documentJsonText(const JsonRun& run, const std::vector<std::string>* explain) {
  std::string out;
  out.reserve(1024 + 1600 * static_cast<size_t>(gDoc.stateCount > 0 ? gDoc.stateCount : 0));
  Writer w(out);
  w.beginObject();
  w.integer("flowType", gDoc.flowType);
  w.key("result");
  if (run.calculated) w.integer(run.outcome == 1 ? 1 : 0);
  else w.null();
  w.key("abandoned");
  w.boolean(run.calculated && run.outcome < 0);
  strings(w, "messages", run.messages);
  w.key("errorCodes");
  w.beginArray();
  for (int i = 0; i < gErrorLog.count && i < 5; ++i) w.integer(gErrorLog.codes[i]);
  w.endArray();
  w.string("units", gDoc.units == 1 ? "si" : "english");
  w.key("names");
  w.beginObject();
  variableNames(w, "state", kStateVarCodes, kStateVars);
  variableNames(w, "process", kProcessVarCodes, kProcessVars);
  w.endObject();
  w.key("unitLabels");
  w.beginObject();
  unitLabels(w, "state", kStateVars, false);
  unitLabels(w, "process", kProcessVars, true);
  w.endObject();
  w.key("states");
  w.beginArray();
  for (int i = 0; i < gDoc.stateCount && i < kMaxStates; ++i) state(w, i);
  w.endArray();
  w.key("processes");
  w.beginArray();
  for (int i = 0; i < gDoc.processCount && i < kMaxProcesses; ++i) process(w, i);
  w.endArray();
  texts(w);
  w.number("version", gDoc.version);
  w.key("view");
  w.beginObject();
  w.number("screenScale", gDoc.screenScale);
  w.number("zoom", gDoc.zoom);
  w.integer("panX", gDoc.panX);
  w.integer("panY", gDoc.panY);
  w.endObject();
  species(w);
  if (explain) strings(w, "explain", *explain);
  w.endObject();
  out += '\n';
  return out;
}

std::string jsonNumberText(float v) {
  if (!std::isfinite(v)) return "null";
  char text[48];
  return std::string(text, formatNumber(text, v));
}
