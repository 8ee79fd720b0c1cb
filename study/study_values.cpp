// Naming the values of a document and deciding which ones a sweep may step.
//
//   1. Names and parsing
//   2. Reading a value
//   3. What the data window accepts
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "document/document.h"
#include "document/numbers.h"
#include "engine/engine_rules.h"
#include "study/study.h"
#include "study/study_internal.h"

namespace {

// Turns words such as 'state N VAR' into a ValueRef, names and reads such values in the units in
// force, and decides which of them a sweep may step. parseValueWords is the common core of
// parseValueRef and parseSweepPlan; it settles the kind, number and variable but not whether the
// record exists. That is the task of valueExists, which has to pass before shownValue looks into
// the records. checkSweep combines these tests for a whole plan, clearing the calculated values of
// gDoc for the moment and then restoring them. The parsers write their result only on success and
// explain a refusal in why.
bool sameWord(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  // Both words must end together: "stat" stops the loop early but leaves the 'e' of "state" over,
  // so it does not match.
  return i == a.size() && b[i] == '\0';
}

// Numbers are read and written with '.' whatever the host program's locale.
bool readWord(const std::string& word, double& out) {
  // Infinities and NaN are refused, so the ends of a sweep are finite and their difference in
  // sweepPoint does not start from inf or NaN.
  return readNumber(word.data(), word.data() + word.size(), out) && std::isfinite(out);
}

}  // namespace

std::string numberWord(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  return numberText(v, std::chars_format::general, 6);
}

namespace {

// Digits only, so no sign gets through, and at most four of them, so atoi cannot overflow: the
// largest result is 9999. "007" reads as 7, "12a" is refused.
bool parseIndex(const std::string& word, int& out) {
  if (word.empty() || word.size() > 4) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  out = std::atoi(word.c_str());
  return true;
}

}  // namespace

// ===========================================================================
// 1. Names and parsing
// ===========================================================================
bool parseValueRef(const std::string& text, ValueRef& out, std::string& why) {
  std::istringstream words(text);
  std::string kind, index, code, extra;
  words >> kind >> index >> code;
  // A fourth word means too much text; an empty code means too little, as with 'state 1'.
  if (words >> extra || code.empty()) {
    why = "'" + text + "': expected 'state N VAR' or 'process N VAR'";
    return false;
  }
  return studyinternal::parseValueWords(kind, index, code, out, why);
}

namespace studyinternal {

bool parseValueWords(const std::string& kind, const std::string& index, const std::string& code, ValueRef& out,
                     std::string& why) {
  ValueRef v;
  if (sameWord(kind, "state")) {
    v.process = false;
  } else if (sameWord(kind, "process")) {
    v.process = true;
  } else {
    why = "'" + kind + "' is neither 'state' nor 'process'";
    return false;
  }
  if (!parseIndex(index, v.index)) {
    why = "'" + index + "' is not a " + std::string(v.process ? "process" : "state") + " number";
    return false;
  }
  v.var = findVariable(v.process, code.c_str());
  if (v.var < 0) {
    why = "unknown " + std::string(v.process ? "process" : "state") + " variable '" + code + "' (" +
          (v.process ? "W, TW, Q, TS, Eff, MO, MA or VR" : "P, T, SV, H, U, S, Z, Ve, Vo or A") + ")";
    return false;
  }
  // Assigned only after all three words have passed, so a failed parse leaves the caller's value
  // as it was.
  out = v;
  return true;
}

}  // namespace studyinternal

std::string valueName(const ValueRef& v) {
  const char* code = variableCode(v.process, v.var);
  // The kEff slot of a polytropic process is labelled n. The count is tested before the type is
  // read, so an index past the last process still gets a name.
  if (v.process && v.var == kEff && v.index < gDoc.processCount && gDoc.processes[v.index].type == kPolytropic)
    code = "n";
  return std::string(v.process ? "process " : "state ") + std::to_string(v.index) + " " + code + " " +
         unitsLabel(v.var, v.process);
}

// Indexes start at 0: with two states, 0 and 1 pass and 2 is refused. The limit on the variable
// depends on the kind of record.
bool valueExists(const ValueRef& v, std::string& why) {
  const int count = v.process ? gDoc.processCount : gDoc.stateCount;
  const int limit = v.process ? kProcessVars : kStateVars;
  if (v.index < 0 || v.index >= count) {
    why = std::string(v.process ? "process " : "state ") + std::to_string(v.index) + " does not exist (the document has " +
          std::to_string(count) + (v.process ? " processes)" : " states)");
    return false;
  }
  if (v.var < 0 || v.var >= limit) {
    why = "no such variable";
    return false;
  }
  return true;
}

// ===========================================================================
// 2. Reading a value
// ===========================================================================
double shownValue(const ValueRef& v, bool& known) {
  // Neither index is checked here, so the reference must have passed valueExists.
  const float stored = v.process ? gDoc.processes[v.index].var[v.var] : gDoc.states[v.index].var[v.var];
  const int16_t status = v.process ? gDoc.processes[v.index].varStatus[v.var] : gDoc.states[v.index].varStatus[v.var];
  // The returned number means something only when known comes back true; a known status with a
  // non-finite number does not count.
  known = isKnown(status) && std::isfinite(stored);
  const float factor = toDisplayFactor(v.var, v.process);
  // nearestShortest goes through the shortest decimal, so a stored float 0.1 comes back as 0.1 and
  // not as 0.10000000149.
  return nearestShortest(factor == 1.0f ? stored : stored * factor);
}

// ===========================================================================
// 3. What the data window accepts
// ===========================================================================
namespace studyinternal {

bool lineAccepts(const ValueRef& v, std::string& why) {
  return v.process ? processValueGivable(v.index, v.var, &why) : stateValueGivable(v.index, v.var, &why);
}

// The range test is made in SI, so the shown number is converted first.
bool valueAccepted(const ValueRef& v, double shown, std::string& why) {
  return valueInRange(v.process, v.index, v.var, shown * toSiFactor(v.var, v.process), &why);
}

}  // namespace studyinternal

// With given false only the test of the line is skipped; the range is checked either way.
bool valueTypable(const ValueRef& v, double shown, bool given, std::string& why) {
  return (!given || studyinternal::lineAccepts(v, why)) && studyinternal::valueAccepted(v, shown, why);
}

bool parseSweepPlan(const std::string& text, bool logarithmic, SweepPlan& out, std::string& why) {
  std::istringstream words(text);
  std::string kind, index, code, from, to, points, extra;
  words >> kind >> index >> code >> from >> to >> points;
  if (points.empty() || (words >> extra)) {
    why = "sweep '" + text + "': expected 'state|process N VAR FROM TO POINTS'";
    return false;
  }
  SweepPlan s;
  if (!studyinternal::parseValueWords(kind, index, code, s.value, why)) return false;
  // Both ends are read before either is judged; if both are bad, the message quotes the first.
  const bool fromOk = readWord(from, s.from);
  const bool toOk = readWord(to, s.to);
  if (!fromOk || !toOk) {
    why = "sweep '" + text + "': '" + (fromOk ? to : from) + "' is not a number";
    return false;
  }
  long n = 0;
  const std::from_chars_result count = std::from_chars(points.data(), points.data() + points.size(), n);
  // The pointer test refuses trailing characters, as in "10x" or "2.5". A single point passes only
  // when both ends are equal.
  if (count.ec != std::errc() || count.ptr != points.data() + points.size() || n < 1 || n > kMaxSweepPoints || (n == 1 && s.from != s.to)) {
    why = "sweep '" + text + "': the number of points must be 2.." + std::to_string(kMaxSweepPoints);
    return false;
  }
  s.points = static_cast<int>(n);
  s.logarithmic = logarithmic;
  // The logarithmic steps are powers of to / from, which need both ends above zero.
  if (logarithmic && !(s.from > 0.0 && s.to > 0.0)) {
    why = "sweep '" + text + "': a logarithmic sweep needs two positive ends";
    return false;
  }
  out = s;
  return true;
}

// i runs from 0 to points - 1. From 1 to 100 in three points, the middle one has f = 0.5: 50.5 in
// a linear sweep, 1 * 100^0.5 = 10 in a logarithmic one.
double sweepPoint(const SweepPlan& plan, int i) {
  if (plan.points <= 1) return plan.from;
  // The last point is the given end itself, free of the rounding the formulas below could add.
  if (i == plan.points - 1) return plan.to;
  const double f = static_cast<double>(i) / (plan.points - 1);
  if (plan.logarithmic) return plan.from * std::pow(plan.to / plan.from, f);
  return plan.from + (plan.to - plan.from) * f;
}

bool checkSweep(const SweepPlan& plan, std::string& why) {
  if (!valueExists(plan.value, why)) return false;
  const studyinternal::Snapshot original = studyinternal::takeSnapshot();
  // Puts the document in the state runPoints gives it before a point's inputs are written, so the
  // line is not judged by results of an earlier calculation.
  studyinternal::clearCalculatedValues();
  // Only the two ends are range-checked, not the points between them.
  bool ok = studyinternal::lineAccepts(plan.value, why) && studyinternal::valueAccepted(plan.value, plan.from, why) &&
            studyinternal::valueAccepted(plan.value, plan.to, why);
  // Reached whether or not the tests passed, so a refused plan leaves the document unchanged too.
  studyinternal::restoreSnapshot(original);
  return ok;
}
