// The extension `kalvex._kalvex` under the Python package `kalvex`: documents
// as objects over the engine, their states and processes with values by
// attribute, calculation, explanations, sweeps over any points and the
// paths of processes. The package's Python layer (python/kalvex/) adds the
// user-facing classes, exceptions, pandas and worker processes.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "engine/engine.h"
#include "jsondoc/jsondoc.h"
#include "python/kalvex_chart.h"
#include "python/kalvex_documents.h"
#include "study/study.h"

namespace py = pybind11;

namespace {

// Turns Python calls into engine calls. The Python objects carry just a shared DocPtr and, for
// views, an index; a call that needs the engine takes an EngineHold, which makes that document the
// one in gDoc, and then reads or writes gDoc through the helpers here. Values cross in the units
// in force and are stored in SI as float. Names and indexes are resolved under the hold, because
// they refer to the resident document. Refusals become Python exceptions. Functions that take
// their own hold, such as countOf, getVar and tableOf, must not be called under another one.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kLayoutLeft = 60, kLayoutTop = 120, kLayoutStep = 90, kLayoutRight = 560, kLayoutRow = 110;

// Indexed by the engine's variable numbers (kP, kT, kSV and so on), so the order has to match
// theirs; path() also relies on the entries up to kZ being the ones a path can be drawn in.
const char* const kStateCodes[kStateVars] = {"P", "T", "SV", "H", "U", "S", "Z", "Ve", "Vo", "A"};
// In the engine's order too: tableOf compares the index with kTW to leave that column out.
const char* const kProcessCodes[kProcessVars] = {"W", "TW", "Q", "TS", "Eff", "MO", "MA", "VR"};

const char* statusWord(int16_t s) {
  switch (s) {
    case kUser: return "given";
    case kCalculated: return "calculated";
    case kPreset: return "preset";
    default: return "unknown";
  }
}

// Compares without regard to case, byte by byte. The casts to unsigned char are needed because
// tolower is undefined for negative values other than EOF, which a plain char can hold for
// non-ASCII text.
bool sameText(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Relies on the tool numbers from kCompressor to kIrreversible being consecutive; the nozzle and
// diffuser are tested by themselves. A tool number inserted into that range becomes a process type
// for Python as well.
bool isProcessTool(int t) { return (t >= kCompressor && t <= kIrreversible) || t == kNozzle || t == kDiffuser; }

std::string processTypeList() {
  std::string s;
  for (int t = 0; t < kProcessTypeCount; ++t)
    if (isProcessTool(t)) s += (s.empty() ? "" : ", ") + std::string(processTypeName(t));
  return s;
}

// ---------------------------------------------------------------------------
// Values (under an EngineHold)
// ---------------------------------------------------------------------------
ValueRef named(const std::string& name) {
  // Parses a name such as "state 1 P" and then checks that the document has that value. Either
  // failure is a ValueError with the engine's reason, whereas checked() raises IndexError for a
  // bad number.
  ValueRef v;
  std::string why;
  if (!parseValueRef(name, v, why) || !valueExists(v, why)) throw py::value_error(why);
  return v;
}

// Views keep a bare index, so it is tested against the resident document on each use. Several
// callers pass variable 0 and ignore the result: they use this purely as an existence test before
// indexing gDoc's arrays themselves.
ValueRef checked(bool process, int index, int var) {
  ValueRef v;
  v.process = process;
  v.index = index;
  v.var = var;
  std::string why;
  if (!valueExists(v, why)) throw py::index_error(why);
  return v;
}

double readValue(const ValueRef& v) {
  bool known = false;
  const double shown = shownValue(v, known);
  // An unknown value becomes NaN, so table columns and sweep results stay plain lists of numbers.
  return known ? shown : kNaN;
}

// Indexes the records directly; the reference must already have passed named(), checked() or a
// loop bound.
int16_t statusOf(const ValueRef& v) {
  return v.process ? gDoc.processes[v.index].varStatus[v.var] : gDoc.states[v.index].varStatus[v.var];
}

// Gives a value as the data window would take it, or makes it unknown (None).
void writeValue(const ValueRef& v, const py::object& value) {
  if (value.is_none()) {
    // The first argument is 0 for a process and 1 for a state, the reverse of v.process.
    clearValue(v.process ? 0 : 1, v.index, v.var);
    return;
  }
  // A value that is no number throws cast_error here, before anything is stored; fastSet turns
  // that into a TypeError.
  const double shown = value.cast<double>();
  std::string why;
  // Judged in the units the caller typed, so this has to come before the conversion to SI.
  if (!valueTypable(v, shown, true, why)) throw py::value_error(why);
  const float si = static_cast<float>(shown * toSiFactor(v.var, v.process));
  // The engine can still refuse a value that passed the check above; anything but 1 is a refusal,
  // and lastRefusal() gives its reason.
  const int stored = v.process ? setProcessValue(v.index, v.var, si, kUser) : setStateValue(v.index, v.var, si, kUser);
  if (stored != 1) throw py::value_error(valueName(v) + ": " + lastRefusal());
}

// ---------------------------------------------------------------------------
// Species and compositions
// ---------------------------------------------------------------------------
std::string specieNames() {
  std::string s;
  for (int i = 0; i < gDoc.specieCount && i < kMaxSpecies; ++i)
    if (gDoc.species[i].name[0]) s += (s.empty() ? "" : ", ") + std::string(gDoc.species[i].name);
  return s;
}

int specieNamed(const std::string& name) {
  // An exact match wins, so two species whose names differ only in case can both be reached by
  // exact spelling. Failing that, a match without regard to case is accepted if it is the only
  // one. An empty name is never taken as exact and the loop skips nameless entries, so it ends in
  // the error below.
  const int exact = findSpecie(name.c_str());
  if (exact >= 0 && !name.empty()) return exact;
  int found = -1;
  for (int i = 0; i < gDoc.specieCount && i < kMaxSpecies; ++i)
    if (gDoc.species[i].name[0] && sameText(name, gDoc.species[i].name)) {
      if (found >= 0) throw py::value_error("specie '" + name + "' matches more than one name of the table (" + specieNames() + ")");
      found = i;
    }
  if (found < 0) throw py::value_error("no specie '" + name + "' in the specie table (" + specieNames() + ")");
  return found;
}

// Mole fractions by specie name; None marks a fraction the calculation finds
// (a reactor's products).
void writeComposition(int state, const py::dict& composition) {
  // Three parallel lists, one entry per dict item. They are filled and checked completely before
  // setComposition is called, so an unknown specie or a bad fraction leaves the state's
  // composition as it was.
  std::vector<int> species;
  std::vector<float> fractions;
  std::vector<bool> unknown;
  for (auto item : composition) {
    const int s = specieNamed(py::str(item.first));
    const py::object f = py::reinterpret_borrow<py::object>(item.second);
    double x = 0.0;
    if (!f.is_none()) {
      x = f.cast<double>();
      // The isfinite test is what stops NaN, for which both range comparisons are false. The
      // bounds 0 and 1 themselves are accepted.
      if (!std::isfinite(x) || x < 0.0 || x > 1.0)
        throw py::value_error("state " + std::to_string(state) + ": the mole fraction of " +
                              std::string(gDoc.species[s].name) + " must be 0..1, not " + numberWord(x));
    }
    species.push_back(s);
    // An unknown fraction goes in as 0 and gets its real status after the engine has accepted the
    // list.
    fractions.push_back(static_cast<float>(x));
    unknown.push_back(f.is_none());
  }
  if (species.empty()) throw py::value_error("a composition names at least one specie");
  if (!setComposition(state, species.data(), fractions.data(), static_cast<int>(species.size())))
    throw py::value_error("state " + std::to_string(state) + ": the composition was refused (a specie named twice?)");
  // Entry k of the record is taken to be the k-th specie given. For {"N2": 0.7, "CO2": None} the
  // fractions 0.7 and 0 are stored first, then entry 1 is marked unknown.
  StateRecord& r = gDoc.states[state];
  for (size_t k = 0; k < unknown.size(); ++k)
    if (unknown[k]) r.composition[k].status = kUnknown;
  // Runs last so that the mixture is set up with the unknown marks in place.
  setUpMixture(state);
}

py::dict readComposition(int state) {
  py::dict out;
  const StateRecord& r = gDoc.states[state];
  for (int k = 0; k < r.specieCount && k < kMaxSpecies; ++k) {
    const CompositionEntry& c = r.composition[k];
    // An entry whose specie number is outside the table has no name to serve as a key and is left
    // out.
    if (c.specie < 0 || c.specie >= gDoc.specieCount) continue;
    out[py::str(gDoc.species[c.specie].name)] = isKnown(c.status) ? nearestShortest(c.fraction) : kNaN;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Layout: a new icon goes right of everything drawn, on a new row past the right edge
// ---------------------------------------------------------------------------
void nextPlace(int& x, int& y) {
  // With no states, right stays -1 and the first icon goes to (60, 120). With the rightmost state
  // at x = 470 the next is 470 + 90 = 560, which still fits; from 480 it would be 570, past 560,
  // so it starts a new row at x = 60, 110 below the lowest state.
  int right = -1, bottom = kLayoutTop;
  for (int i = 0; i < gDoc.stateCount; ++i) {
    right = std::max<int>(right, gDoc.states[i].x);
    bottom = std::max<int>(bottom, gDoc.states[i].y);
  }
  if (right < 0) {
    x = kLayoutLeft;
    y = kLayoutTop;
  } else if (right + kLayoutStep > kLayoutRight) {
    x = kLayoutLeft;
    y = bottom + kLayoutRow;
  } else {
    x = right + kLayoutStep;
    y = bottom;
  }
}

// ---------------------------------------------------------------------------
// The document
// ---------------------------------------------------------------------------
// Checked conversions: what Python gives is refused with ValueError before
// anything is stored.
// A path as the system takes it: no NUL inside (the C library would cut it there).
const std::string& checkedPath(const std::string& path) {
  // Returns the caller's own string by reference, so the result must not outlive the argument.
  if (path.find('\0') != std::string::npos) throw py::value_error("the path contains a NUL character");
  if (path.empty()) throw py::value_error("no path given");
  return path;
}

// A Python integer within [low, high]; a bool or anything else is a TypeError.
int checkedInt(const py::handle& value, long long low, long long high, const char* what) {
  // Python's bool is a subclass of int, so it passes PyLong_Check and has to be excluded
  // separately.
  if (!PyLong_Check(value.ptr()) || PyBool_Check(value.ptr()))
    throw py::type_error(std::string(what) + " must be an integer");
  int overflow = 0;
  // A number too large for long long yields -1 with the overflow flag set and no Python error. The
  // flag must be tested, since -1 alone would pass as a valid position.
  const long long n = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  if (overflow != 0 || n < low || n > high)
    throw py::value_error(std::string(what) + " must lie between " + std::to_string(low) + " and " + std::to_string(high));
  return static_cast<int>(n);
}

int checkedPosition(const py::handle& value, const char* what) {
  return checkedInt(value, -kPositionLimit, kPositionLimit, what);
}

struct PyDocument;

// The shared pointer keeps the document alive after its Core object is gone. Opening a file gives
// the Core a new DocState, so a view taken earlier goes on showing the old document rather than
// the one just read.
struct StateView {
  DocPtr d;
  int index;
};
struct ProcessView {
  DocPtr d;
  int index;
};
// Holds no length: each len() or index asks the document for its present count, so a list taken
// before a state was added sees the new one.
struct StateList {
  DocPtr d;
};
struct ProcessList {
  DocPtr d;
};

// Takes a hold of its own and gives it back before returning, so the count can be out of date once
// another thread runs; the views check their index again when used.
int countOf(const DocPtr& d, bool process) {
  EngineHold hold(*d);
  return process ? gDoc.processCount : gDoc.stateCount;
}

template <typename View>
View item(const DocPtr& d, bool process, int i) {
  const int n = countOf(d, process);
  // Negative indexes count from the end: with 3 states, -1 becomes 2, while -4 becomes -1 and is
  // refused. The IndexError is also what ends a Python for loop over these lists, which define no
  // __iter__.
  if (i < 0) i += n;
  if (i < 0 || i >= n) throw py::index_error(std::string(process ? "process " : "state ") + std::to_string(i) +
                                             " does not exist (the document has " + std::to_string(n) +
                                             (process ? " processes)" : " states)"));
  return View{d, i};
}

// "Infinite Source", "exit of a Compressor", "free"
std::string stateKindText(int state) {
  // A state's kind is either free, a source type, or the type number of the process it is the exit
  // of, which is why processTypeName serves for the last two cases.
  const int kind = gDoc.states[state].kind;
  if (kind == kFreeState) return "free";
  if (kind == kInfiniteSource || kind == kFiniteSource) return processTypeName(kind);
  return std::string("exit of a ") + processTypeName(kind);
}

// Columns of the states' or processes' table for a data frame.
py::dict tableOf(const DocPtr& d, bool process) {
  // One hold covers the whole table, so its columns describe the same moment of the document, with
  // one entry per state or process in index order.
  EngineHold hold(*d);
  py::dict out;
  const int n = process ? gDoc.processCount : gDoc.stateCount;
  const int vars = process ? kProcessVars : kStateVars;
  std::vector<std::string> kinds;
  std::vector<int> inlets, exits;
  for (int i = 0; i < n; ++i) {
    kinds.emplace_back(process ? std::string(processTypeName(gDoc.processes[i].type)) : stateKindText(i));
    if (process) {
      inlets.push_back(gDoc.processes[i].inlet);
      exits.push_back(gDoc.processes[i].exit);
    }
  }
  out[process ? "type" : "kind"] = kinds;
  if (process) {
    out["inlet"] = inlets;
    out["exit"] = exits;
  }
  for (int v = 0; v < vars; ++v) {
    // The TW column appears for USUF documents only. Other values that do not apply to a process
    // type keep their column, unlike in statuses(), which leaves them out process by process.
    if (process && v == kTW && gDoc.flowType != kUSUF) continue;
    std::vector<double> column;
    for (int i = 0; i < n; ++i) column.push_back(readValue(ValueRef{process, i, v}));
    out[process ? kProcessCodes[v] : kStateCodes[v]] = column;
  }
  return out;
}

// Copying this struct shares the DocState; copy() is what duplicates the document. Methods that
// work on gDoc take one hold for their whole length, so their checks and the change that follows
// see the same document.
struct PyDocument {
  DocPtr d = std::make_shared<DocState>();

  // Replaces the document by what `load` reads; one that does not load
  // leaves the document as it was.
  template <typename Load>
  void replace(const std::string& what, Load load) {
    // Reading goes into a separate DocState, so a failure just drops it and d is never touched. It
    // is created before the hold because its constructor takes the engine lock.
    DocPtr fresh = std::make_shared<DocState>();
    std::string why;
    bool loaded = false;
    std::vector<std::string> said;
    {
      // The inner block ends this hold before keepUnits takes its own; nested holds on one thread
      // would block.
      EngineHold hold(*fresh);
      // The collector is shared by the documents, so what earlier calls left there is cleared
      // before the load and the result is copied out before the lock is released.
      hold.clearMessages();
      loaded = load(why);
      said = hold.collected();
    }
    if (!loaded) throw py::value_error(what + why);
    fresh->messages = said;
    keepUnits(fresh);
    d = fresh;
  }

  // A loaded document is read and given in the units this one used.
  void keepUnits(const DocPtr& fresh) {
    // The two documents are held one after the other, never together, and the units travel between
    // them in a local variable.
    int16_t units = 1;
    {
      EngineHold hold(*d);
      units = gDoc.units;
    }
    EngineHold hold(*fresh);
    // Changing the flag converts nothing: values are stored in SI and the units are applied when
    // they are read or given.
    gDoc.units = units;
  }

  void open(const std::string& path) {
    checkedPath(path);
    replace("cannot read '" + path + "': ", [&path](std::string& why) {
      // JSON is recognised first. Otherwise documentFileProblem can name a reason before the
      // binary reader is tried, and lastReadFailure gives the reader's own; the reason is used
      // only when loading failed.
      if (looksLikeJsonDocument(path.c_str())) return readJsonDocumentFile(path.c_str(), why) == 1;
      if (const char* problem = documentFileProblem(path.c_str())) {
        why = problem;
        return false;
      }
      const bool loaded = readDocument(path.c_str()) == 1;
      why = lastReadFailure();
      return loaded;
    });
  }

  void loadJson(const std::string& text) {
    replace("", [&text](std::string& why) { return readJsonDocument(text, why) == 1; });
  }

  void save(const std::string& path) {
    EngineHold hold(*d);
    if (writeDocument(checkedPath(path).c_str()) != 1)
      throw std::runtime_error("cannot save '" + path + "': " + lastWriteFailure());
  }

  std::string toJson() {
    EngineHold hold(*d);
    JsonRun run;
    // The messages belong to the DocState and not to gDoc, so they are handed to the JSON writer
    // separately.
    run.messages = d->messages;
    return documentJsonText(run);
  }

  PyDocument copy() const {
    PyDocument c;
    // No hold here: copyDocState takes the engine lock itself. The empty document that c started
    // with is released by the assignment.
    c.d = copyDocState(*d);
    return c;
  }

  // A pickle: the document's file bytes (the project's own portable format)
  // and what the file does not hold.
  py::tuple state() {
    EngineHold hold(*d);
    // Allocated at the largest size a document file can have, then cut to the length the encoder
    // reports; zero or less means it failed.
    std::string bytes(kMaxDocumentFileBytes, '\0');
    const int size = encodeDocument(gDoc, reinterpret_cast<uint8_t*>(bytes.data()), kMaxDocumentFileBytes);
    if (size <= 0) throw std::runtime_error("the document cannot be encoded");
    bytes.resize(static_cast<size_t>(size));
    // The count is clamped to 0..5 before it serves as the end of the range, so a count outside
    // that cannot read beyond the codes.
    std::vector<int> codes(gErrorLog.codes, gErrorLog.codes + std::clamp<int>(gErrorLog.count, 0, 5));
    // Eight items, the first being the layout's number, 1. fromState reads them by position and
    // tests both numbers, so a change of the tuple has to be made in both places.
    return py::make_tuple(1, py::bytes(bytes), int{gDoc.units}, std::string(gDoc.fileName), int{gDoc.modified},
                          int{gDoc.speciesModified}, codes, d->messages);
  }

  static PyDocument fromState(const py::tuple& t) {
    if (t.size() != 8 || t[0].cast<int>() != 1) throw py::value_error("not a pickled kalvex document");
    PyDocument doc;
    const std::string bytes = t[1].cast<std::string>();
    // Taken after doc exists, as creating its DocState needs the lock too.
    EngineHold hold(*doc.d);
    if (readDocumentData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size())) != 1)
      throw py::value_error(std::string("a pickled document that does not load: ") + lastReadFailure());
    // Units, name and flags are set after the read, so they replace whatever reading the bytes put
    // into gDoc.
    gDoc.units = static_cast<int16_t>(t[2].cast<int>());
    const std::string name = t[3].cast<std::string>();
    std::strncpy(gDoc.fileName, name.c_str(), kFileNameSize - 1);
    gDoc.modified = static_cast<int16_t>(t[4].cast<int>());
    gDoc.speciesModified = static_cast<int16_t>(t[5].cast<int>());
    const std::vector<int> codes = t[6].cast<std::vector<int>>();
    // Limited to 5 entries, the same bound state() uses when it writes them.
    gErrorLog.count = static_cast<int16_t>(std::min<size_t>(codes.size(), 5));
    for (int i = 0; i < gErrorLog.count; ++i) gErrorLog.codes[i] = static_cast<int16_t>(codes[static_cast<size_t>(i)]);
    doc.d->messages = t[7].cast<std::vector<std::string>>();
    return doc;
  }

  py::object analysis() {
    EngineHold hold(*d);
    // Neither type set means the analysis has not been chosen yet, which Python sees as None.
    if (gDoc.flowType == kSSSF) return py::str("SSSF");
    if (gDoc.flowType == kUSUF) return py::str("USUF");
    return py::none();
  }

  void setAnalysis(const std::string& kind) {
    int16_t flow;
    if (sameText(kind, "SSSF")) flow = kSSSF;
    else if (sameText(kind, "USUF")) flow = kUSUF;
    else throw py::value_error("analysis '" + kind + "': SSSF (steady flow) or USUF (closed systems)");
    EngineHold hold(*d);
    // Giving the type already in force is accepted even when states are drawn; only a real change
    // is refused below.
    if (gDoc.flowType == flow) return;
    if (gDoc.stateCount > 0)
      throw py::value_error(std::string("the diagram is already drawn for ") + (gDoc.flowType == kSSSF ? "SSSF" : "USUF") +
                            "; the analysis is chosen before the first source");
    gDoc.flowType = flow;
    // Has to follow the assignment, because the tables are chosen by the flow type.
    selectLabelTables();
  }

  std::string units() {
    EngineHold hold(*d);
    return gDoc.units == 1 ? "SI" : "English";
  }

  void setUnits(const std::string& u) {
    int16_t units;
    if (sameText(u, "SI")) units = 1;
    else if (sameText(u, "English")) units = 0;
    else throw py::value_error("units '" + u + "': SI or English");
    EngineHold hold(*d);
    // Only the way values are shown and taken changes; the stored numbers stay in SI.
    gDoc.units = units;
  }

  std::vector<std::string> species() {
    EngineHold hold(*d);
    std::vector<std::string> out;
    for (int i = 0; i < gDoc.specieCount && i < kMaxSpecies; ++i)
      if (gDoc.species[i].name[0]) out.emplace_back(gDoc.species[i].name);
    return out;
  }

  void readSpeciesFile(const std::string& path) {
    checkedPath(path);
    EngineHold hold(*d);
    // The table is saved whole before the read, since a failed read may have altered it, and is
    // put back with its count and modified flag before the exception is raised.
    SpecieRecord kept[kMaxSpecies];
    std::memcpy(kept, gDoc.species, sizeof kept);
    const int16_t keptCount = gDoc.specieCount, keptModified = gDoc.speciesModified;
    if (readSpecies(path.c_str()) != 1) {
      const std::string why = lastReadFailure();
      std::memcpy(gDoc.species, kept, sizeof kept);
      gDoc.specieCount = keptCount;
      gDoc.speciesModified = keptModified;
      throw py::value_error("cannot read species from '" + path + "': " + (why.empty() ? "not a species file" : why));
    }
    // The states' mixtures were set up with the old specie data, so each is set up again from the
    // new table.
    for (int s = 0; s < gDoc.stateCount; ++s) setUpMixture(s);
  }

  int addSource(const py::object& composition, const py::object& x, const py::object& y) {
    EngineHold hold(*d);
    // Kept for the undo below: adding the first source may settle the flow type of a document that
    // had none.
    const int16_t flowBefore = gDoc.flowType;
    int px = 0, py_ = 0;
    nextPlace(px, py_);
    // Each coordinate is overridden by itself, so giving just x keeps the y that nextPlace chose.
    if (!x.is_none()) px = checkedPosition(x, "x");
    if (!y.is_none()) py_ = checkedPosition(y, "y");
    // The leading :: calls the engine's function; without it the name would mean this method. A
    // document with no analysis chosen yet gets an infinite source, like an SSSF one.
    const int s = ::addSource(gDoc.flowType == kUSUF ? kFiniteSource : kInfiniteSource, px, py_);
    if (s < 0) throw py::value_error(std::string("no source can be added: ") + lastRefusal());
    if (!composition.is_none()) {
      // The state must exist before its composition can be written, so a refused composition is
      // undone by deleting it. If that leaves the document empty, the earlier flow type returns,
      // and the label tables are chosen again to match. The bare throw passes on the original
      // exception.
      try {
        writeComposition(s, composition.cast<py::dict>());
      } catch (...) {
        deleteState(s);
        if (gDoc.stateCount == 0) gDoc.flowType = flowBefore;
        selectLabelTables();
        throw;
      }
    }
    return s;
  }

  int addProcess(const std::string& type, const py::object& inletGiven, const py::object& exit, const py::object& x, const py::object& y,
                 const py::object& products) {
    // Type names are matched without regard to case and only among the process tools, so a
    // source's name is refused here unless isProcessTool admits it.
    int t = -1;
    for (int k = 0; k < kProcessTypeCount; ++k)
      if (isProcessTool(k) && sameText(type, processTypeName(k))) t = k;
    if (t < 0) throw py::value_error("no process type '" + type + "' (" + processTypeList() + ")");
    // Checked first against the fixed limit, which needs no document, and then under the hold
    // against the states that exist.
    const int inlet = checkedInt(inletGiven, 0, kMaxStates, "inlet");
    EngineHold hold(*d);
    if (inlet < 0 || inlet >= gDoc.stateCount)
      throw py::value_error("inlet state " + std::to_string(inlet) + " does not exist (the document has " +
                            std::to_string(gDoc.stateCount) + " states)");
    // -1 asks the engine for a new exit state. A given number is range-checked against kMaxStates
    // only; whether that state can serve as the exit is left to the engine's addProcess.
    const int e = exit.is_none() ? -1 : checkedInt(exit, 0, kMaxStates, "exit");
    // Without an exit the icon goes 45 to the right of the inlet. It wraps when another 45 would
    // pass 560 + 90 = 650: from an inlet at x = 560, 605 + 45 = 650 still fits, while from 570 it
    // is 660, and the icon goes to x = 60, 110 lower.
    int px = gDoc.states[inlet].x + kLayoutStep / 2, py_ = gDoc.states[inlet].y;
    if (e < 0 && x.is_none() && y.is_none() && px + kLayoutStep / 2 > kLayoutRight + kLayoutStep) {
      px = kLayoutLeft;
      py_ += kLayoutRow;
    }
    // Between two existing states the icon goes halfway: inlet x = 60 and exit x = 240 give 150.
    // The bound is tested because e indexes the state array here, before the engine has judged it.
    if (e >= 0 && e < gDoc.stateCount) {
      px = (gDoc.states[inlet].x + gDoc.states[e].x) / 2;
      py_ = (gDoc.states[inlet].y + gDoc.states[e].y) / 2;
    }
    if (!x.is_none()) px = checkedPosition(x, "x");
    if (!y.is_none()) py_ = checkedPosition(y, "y");
    const int p = ::addProcess(t, inlet, e, px, py_);
    if (p < 0)
      throw py::value_error("a " + std::string(processTypeName(t)) + " cannot go from state " + std::to_string(inlet) +
                            (e >= 0 ? " to state " + std::to_string(e) : std::string(" to a new state")) + ": " +
                            lastRefusal());
    if (!products.is_none()) {
      py::dict composition;
      // Products are names without amounts; None marks each fraction as one for the calculation to
      // find.
      for (auto name : products) composition[name] = py::none();
      writeComposition(gDoc.processes[p].exit, composition);
    }
    return p;
  }

  // (value or NaN, status letter '?', 'U', 'C' or 'P')
  std::tuple<double, std::string> value(const std::string& name) {
    EngineHold hold(*d);
    const ValueRef v = named(name);
    // The status is stored as a character code, so it converts straight to a one-letter string.
    return {readValue(v), std::string(1, static_cast<char>(statusOf(v)))};
  }

  // The value with any status letter, as the old flat functions gave it; a
  // 'U' value as the data window would take it.
  void setWithStatus(const std::string& name, double shown, const std::string& status) {
    EngineHold hold(*d);
    const ValueRef v = named(name);
    // The length test comes first, so status[0] is read from a string of exactly one character.
    if (status.size() != 1 || std::string("?UCP").find(status[0]) == std::string::npos)
      throw py::value_error("status must be one of ? U C P");
    std::string why;
    // The third argument asks for the data window's rules for a typed value; it is true only for
    // status U, so the other letters are judged without them.
    if (!valueTypable(v, shown, status[0] == 'U', why)) throw py::value_error(why);
    const float si = static_cast<float>(shown * toSiFactor(v.var, v.process));
    const int stored = v.process ? setProcessValue(v.index, v.var, si, status[0]) : setStateValue(v.index, v.var, si, status[0]);
    if (stored != 1) throw py::value_error("the value of " + name + " was refused");
  }

  // A sweep plan as kxcalc takes it ("state 1 P 2e5 2e6 10"): (swept, calculated, values, messages) per point.
  py::list sweepPlan(const std::string& text, const std::vector<std::string>& show, bool logarithmic) {
    EngineHold hold(*d);
    // The plan's text and the names to show are resolved under the hold, against the document the
    // sweep will run on.
    SweepPlan plan;
    std::string why;
    if (!parseSweepPlan(text, logarithmic, plan, why) || !checkSweep(plan, why)) throw py::value_error(why);
    std::vector<ValueRef> shown;
    for (const std::string& name : show) shown.push_back(named(name));
    std::vector<SweepRow> rows;
    {
      // Other Python threads can run during the sweep, while the hold keeps them out of the
      // engine. Nothing in this block may touch a Python object; the result tuples are built after
      // it, when the GIL is held again.
      py::gil_scoped_release released;
      rows = runSweep(plan, shown);
    }
    py::list out;
    for (const SweepRow& r : rows) out.append(py::make_tuple(r.swept, r.calculated, r.values, r.messages));
    return out;
  }

  void setValue(const std::string& name, const py::object& value) {
    EngineHold hold(*d);
    writeValue(named(name), value);
  }

  // (outcome, messages, over-specified sentences): 1 finished, 0 stopped, -1 abandoned
  std::tuple<int, std::vector<std::string>, std::vector<std::string>> calculate() {
    EngineHold hold(*d);
    // Without this the result would include messages left in the shared collector by earlier
    // calls, possibly for another document.
    hold.clearMessages();
    int outcome = 0;
    {
      // The GIL is given up for the calculation only; the engine lock stays held, so no other
      // document can be moved into gDoc meanwhile.
      py::gil_scoped_release released;
      outcome = calculateDocument();
    }
    // Copied while the hold still lasts. Kept with the document, the messages later feed
    // explain(), toJson() and the pickle.
    d->messages = hold.collected();
    return {outcome, d->messages, overSpecified(d->messages)};
  }

  std::vector<std::string> explain() {
    EngineHold hold(*d);
    // Works from the messages of the last open, load or calculation and does not calculate again,
    // so it does not reflect values changed since.
    return explainDocument(d->messages);
  }

  // Every point of `points` (one value per name in `given`), recalculated; the
  // shown values per point (NaN unknown), whether it finished and its messages.
  py::tuple sweepPoints(const std::vector<std::string>& given, const std::vector<std::vector<double>>& points,
                        const std::vector<std::string>& show) {
    EngineHold hold(*d);
    std::vector<ValueRef> givenRefs, shownRefs;
    for (size_t k = 0; k < given.size(); ++k) {
      SweepPlan plan;
      // Each swept name is checked as if it were a two-point sweep over the span of its values:
      // 2e5, 5e5 and 3e5 give a plan from 2e5 to 5e5. checkSweep thus sees the extremes, not the
      // points between them.
      plan.value = named(given[k]);
      double lo = INFINITY, hi = -INFINITY;
      for (const std::vector<double>& p : points) {
        // Tested before p[k] is read, since a shorter point would be read beyond its end.
        if (p.size() != given.size()) throw py::value_error("every point gives one value for each swept name");
        if (!std::isfinite(p[k])) throw py::value_error(valueName(plan.value) + ": " + numberWord(p[k]) + " is out of range");
        lo = std::min(lo, p[k]);
        hi = std::max(hi, p[k]);
      }
      // With no points the limits would still be +infinity and -infinity; 1.0 stands in so that
      // the name itself can still be checked.
      if (points.empty()) lo = hi = 1.0;
      plan.from = lo;
      plan.to = hi;
      plan.points = 2;
      std::string why;
      if (!checkSweep(plan, why)) throw py::value_error(why);
      givenRefs.push_back(plan.value);
    }
    for (const std::string& name : show) shownRefs.push_back(named(name));
    std::vector<SweepRow> rows;
    {
      py::gil_scoped_release released;
      // givenRefs is in the order of the names in `given`, and so are the values within each
      // point; the two are matched by position.
      rows = runPoints(givenRefs, points, shownRefs);
    }
    std::vector<bool> calculated;
    std::vector<std::vector<double>> values(show.size());
    std::vector<std::string> messages;
    for (const SweepRow& r : rows) {
      calculated.push_back(r.calculated);
      // Rows become columns: values[c][r] is the c-th shown name at the r-th point, while
      // calculated and messages have one entry per point.
      for (size_t c = 0; c < show.size(); ++c) values[c].push_back(r.values[c]);
      messages.push_back(r.messages);
    }
    return py::make_tuple(calculated, values, messages);
  }

  std::tuple<std::vector<double>, std::vector<double>> path(int process, const std::string& x, const std::string& y,
                                                            int steps) {
    EngineHold hold(*d);
    // Accepts the codes up to kZ in either case, plus "v" for specific volume. Ve, Vo and A come
    // after kZ and are refused, as they cannot be drawn as a path.
    auto var = [](const std::string& code) {
      for (int v = 0; v <= kZ; ++v)
        if (sameText(code, kStateCodes[v]) || (v == kSV && sameText(code, "v"))) return v;
      throw py::value_error("'" + code + "': a path is drawn in P, T, SV, H, U, S or Z");
    };
    std::vector<double> xs, ys;
    std::string why;
    if (!processPath(process, var(x), var(y), steps, xs, ys, why)) throw py::value_error(why);
    return {xs, ys};
  }

  py::dict table(bool process) { return tableOf(d, process); }
};

// ---------------------------------------------------------------------------
// State and process views
// ---------------------------------------------------------------------------
template <typename View>
double getVar(const View& s, bool process, int var) {
  // The hold is taken on each read, so a single value is consistent with itself, but two reads in
  // a row may see the document before and after a change by another thread.
  EngineHold hold(*s.d);
  return readValue(checked(process, s.index, var));
}

template <typename View>
void setVar(const View& s, bool process, int var, const py::object& value) {
  EngineHold hold(*s.d);
  writeValue(checked(process, s.index, var), value);
}

template <typename View>
py::dict statuses(const View& s, bool process) {
  EngineHold hold(*s.d);
  // Nothing is done with the result; the call raises IndexError before the loop below indexes the
  // records.
  checked(process, s.index, 0);
  py::dict out;
  const int vars = process ? kProcessVars : kStateVars;
  for (int v = 0; v < vars; ++v) {
    // A value the process type does not show has no key at all, which differs from a key whose
    // status is 'unknown'.
    if (process && !processVarShown(gDoc.processes[s.index].type, v, gDoc.flowType)) continue;
    out[process ? kProcessCodes[v] : kStateCodes[v]] = statusWord(statusOf(ValueRef{process, s.index, v}));
  }
  return out;
}

// One value property of a Python view. Several entries may name the same var. addFastProperties
// hands the code and text pointers on to CPython, which keeps them, so they have to be string
// literals or otherwise last as long as the module.
struct VarDoc {
  const char* code;
  int var;
  const char* text;
};

constexpr VarDoc kStateDocs[] = {
    {"P", kP, "Pressure: Pa (psia in English units). NaN while unknown; setting gives it, None makes it unknown."},
    {"T", kT, "Temperature: K (degrees Rankine in English units)."},
    {"SV", kSV, "Specific volume: m3/kg (ft3/lbm)."},
    {"H", kH, "Specific enthalpy: J/kg (BTU/lbm)."},
    {"U", kU, "Specific internal energy: J/kg (BTU/lbm)."},
    {"S", kS, "Specific entropy: J/kg/K (BTU/lbm/R)."},
    {"Z", kZ, "Specific availability (flow or non-flow exergy): J/kg (BTU/lbm); always calculated."},
    {"Ve", kVe, "Velocity: m/s (ft/s)."},
    {"Vo", kVo, "Volume flow rate, m3/s (ft3/s) in SSSF; volume, m3 (ft3) in USUF; always calculated."},
    {"A", kA, "Flow area: m2 (ft2); always calculated."},
};
// "efficiency", "Eff" and "n" share the slot kEff: setting any one of them changes what the other
// two read. Unlike the keys of the status dict, these names need not match kProcessCodes.
constexpr VarDoc kProcessDocs[] = {
    {"W", kW, "Work done by the gas per unit mass: J/kg (BTU/lbm); PdV work in USUF. NaN while unknown."},
    {"TW", kTW, "Motive work per unit mass (USUF only): J/kg (BTU/lbm)."},
    {"Q", kQ, "Heat added to the gas per unit mass: J/kg (BTU/lbm)."},
    {"TS", kTS, "Temperature of the heat sink or source: K (degrees Rankine)."},
    {"efficiency", kEff, "Machine (isentropic) efficiency, 0..1; for a Polytropic process the exponent n."},
    {"Eff", kEff, "The same as efficiency."},
    {"n", kEff, "The polytropic exponent of a Polytropic process (the efficiency slot of others)."},
    {"MO", kMO, "Mole flow rate, kg-mole/s (lbm-mole/s) in SSSF; amount, kg-mole (lbm-mole) in USUF."},
    {"MA", kMA, "Mass flow rate, kg/s (lbm/s) in SSSF; mass, kg (lbm) in USUF."},
    {"VR", kVR, "Standard volume flow rate, m3/s at 298 K and 100 kPa (SCFH) in SSSF; standard volume in USUF."},
};

std::string stateKind(const StateView& s) {
  EngineHold hold(*s.d);
  checked(false, s.index, 0);
  return stateKindText(s.index);
}

// The value properties as plain CPython descriptors: pybind11's general call
// machinery costs more than the read itself (about 95 ns a call here).
template <typename View, bool Process>
PyObject* fastGet(PyObject* self, void* closure) {
  // Reaches the C++ view through pybind11's internal instance layout, bypassing its type checks.
  // That works because CPython's descriptor has already verified that self is of the class it was
  // made for.
  const View& s = *static_cast<View*>(reinterpret_cast<py::detail::instance*>(self)->get_value_and_holder().value_ptr());
  try {
    // The closure pointer is not an address: it carries the variable's number, packed in by
    // addFastProperties.
    return PyFloat_FromDouble(getVar(s, Process, static_cast<int>(reinterpret_cast<intptr_t>(closure))));
  } catch (py::builtin_exception& e) {
    e.set_error();
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  }
  return nullptr;
}

template <typename View, bool Process>
int fastSet(PyObject* self, PyObject* value, void* closure) {
  const View& s = *static_cast<View*>(reinterpret_cast<py::detail::instance*>(self)->get_value_and_holder().value_ptr());
  try {
    setVar(s, Process, static_cast<int>(reinterpret_cast<intptr_t>(closure)),
           value ? py::reinterpret_borrow<py::object>(value) : py::none());
    return 0;
  } catch (py::cast_error&) {
    PyErr_SetString(PyExc_TypeError, "a value is a number, or None to make it unknown");
  } catch (py::builtin_exception& e) {
    e.set_error();
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  }
  return -1;
}

template <typename View, bool Process, size_t N>
void addFastProperties(py::class_<View>& cls, const VarDoc (&docs)[N]) {
  // CPython keeps pointers into this array for the life of the descriptors, hence static. There is
  // one array per View, Process and N, so a second call with the same three would overwrite
  // entries already in use.
  static PyGetSetDef defs[N];
  for (size_t i = 0; i < N; ++i) {
    defs[i] = {docs[i].code, fastGet<View, Process>, fastSet<View, Process>, docs[i].text,
               reinterpret_cast<void*>(static_cast<intptr_t>(docs[i].var))};
    // Returns a new reference, which reinterpret_steal takes over below without raising the count
    // again.
    PyObject* descriptor = PyDescr_NewGetSet(reinterpret_cast<PyTypeObject*>(cls.ptr()), &defs[i]);
    if (!descriptor) throw py::error_already_set();
    cls.attr(docs[i].code) = py::reinterpret_steal<py::object>(descriptor);
  }
}

// Delivers diagnostic lines to the receiver Python installed.
py::object* gReceiver = nullptr;

void deliverLines(const std::vector<std::string>& lines, void*) {
  // Python code is called from here, so the GIL is acquired whether or not the calling thread
  // already holds it.
  py::gil_scoped_acquire gil;
  if (!gReceiver || gReceiver->is_none()) return;
  for (const std::string& line : lines) {
    try {
      (*gReceiver)(line);
    } catch (py::error_already_set& e) {
      // This runs from EngineHold's destructor, where an exception would end the process. An error
      // in the receiver is reported as unraisable, and the remaining lines are still delivered.
      e.discard_as_unraisable("kalvex diagnostics receiver");
    }
  }
}

}  // namespace

PYBIND11_MODULE(_kalvex, m) {
  addChartBindings(m);
  m.doc() = "The Kalvex engine under the kalvex package; use the package, not this module.";
  // Done while the module loads, before Python can create a document, so that engine messages go
  // to the collector from the first one on.
  installEngineNotifier();
  gReceiver = new py::object(py::none());  // kept past interpreter teardown on purpose

  m.def("set_diagnostics", [](py::object receiver) {
    *gReceiver = receiver;
    // With None the engine side gets no function at all, so diagnostic lines are dropped as they
    // arise instead of being collected for nobody.
    setDiagnosticsReceiver(receiver.is_none() ? nullptr : deliverLines, nullptr);
  });
  // The lambda is called on the spot, so the attribute is a plain list made once at import.
  m.attr("process_types") = [] {
    std::vector<std::string> names;
    for (int t = 0; t < kProcessTypeCount; ++t)
      if (isProcessTool(t)) names.emplace_back(processTypeName(t));
    return names;
  }();
  m.attr("max_states") = kMaxStates;
  m.attr("max_processes") = kMaxProcesses;

  py::class_<PyDocument>(m, "Core")
      .def(py::init<>())
      .def("open", &PyDocument::open)
      .def("load_json", &PyDocument::loadJson)
      .def("save", &PyDocument::save)
      .def("to_json", &PyDocument::toJson)
      .def("copy", &PyDocument::copy)
      .def("state", &PyDocument::state)
      .def_static("from_state", &PyDocument::fromState)
      .def_property("analysis", &PyDocument::analysis, &PyDocument::setAnalysis)
      .def_property("units", &PyDocument::units, &PyDocument::setUnits)
      .def_property_readonly("species", &PyDocument::species)
      .def("read_species", &PyDocument::readSpeciesFile)
      .def("add_source", &PyDocument::addSource)
      .def("add_process", &PyDocument::addProcess)
      .def("value", &PyDocument::value)
      .def("set_value", &PyDocument::setValue)
      .def("set_with_status", &PyDocument::setWithStatus)
      .def("sweep_plan", &PyDocument::sweepPlan)
      .def("calculate", &PyDocument::calculate)
      .def("explain", &PyDocument::explain)
      .def_property_readonly("messages", [](PyDocument& doc) { return doc.d->messages; })
      .def("sweep_points", &PyDocument::sweepPoints)
      .def("path", &PyDocument::path)
      .def("chart", [](PyDocument& doc, const std::string& x, const std::string& y, bool logX, bool logY) {
        // chartOfLoadedDocument reads gDoc and takes no hold itself, so the document has to be
        // made resident first.
        EngineHold hold(*doc.d);
        return chartOfLoadedDocument(x, y, logX, logY);
      })
      .def("chart_svg", [](PyDocument& doc) {
        EngineHold hold(*doc.d);
        return documentSvg();
      })
      .def("table", &PyDocument::table)
      .def_property_readonly("states", [](PyDocument& doc) { return StateList{doc.d}; })
      .def_property_readonly("processes", [](PyDocument& doc) { return ProcessList{doc.d}; })
      .def("composition", [](PyDocument& doc, int s) {
        EngineHold hold(*doc.d);
        // readComposition indexes the state array without a check of its own, so the number is
        // tested here; the same holds for set_composition.
        checked(false, s, 0);
        return readComposition(s);
      })
      .def("set_composition", [](PyDocument& doc, int s, const py::dict& c) {
        EngineHold hold(*doc.d);
        checked(false, s, 0);
        writeComposition(s, c);
      });

  py::class_<StateList>(m, "StateList", "The states of a document: doc.states[i], len(doc.states), iteration.")
      .def("__len__", [](const StateList& l) { return countOf(l.d, false); })
      .def("__getitem__", [](const StateList& l, int i) { return item<StateView>(l.d, false, i); })
      .def("_table", [](const StateList& l) { return tableOf(l.d, false); });
  py::class_<ProcessList>(m, "ProcessList", "The processes of a document: doc.processes[i], len(), iteration.")
      .def("__len__", [](const ProcessList& l) { return countOf(l.d, true); })
      .def("__getitem__", [](const ProcessList& l, int i) { return item<ProcessView>(l.d, true, i); })
      .def("_table", [](const ProcessList& l) { return tableOf(l.d, true); });

  // Kept in a variable because the value properties are added to the class afterwards, by
  // addFastProperties.
  py::class_<StateView> state(m, "State",
                              "A state of a document. Values are in the document's units (SI unless doc.units is "
                              "'English'), math.nan while unknown; giving one follows the data window's rules "
                              "(ValueError with its reason), None makes it unknown again.");
  state.def_readonly("index", &StateView::index, "The state's number in the document (0-based).")
      .def_property_readonly("kind", &stateKind, "'Infinite Source', 'Finite Source', 'exit of a Compressor', ... or 'free'.")
      .def_property_readonly("status", [](const StateView& s) { return statuses(s, false); },
                             "Status of every value: 'given', 'calculated', 'preset' or 'unknown'.")
      .def_property(
          "composition",
          [](const StateView& s) {
            EngineHold hold(*s.d);
            checked(false, s.index, 0);
            return readComposition(s.index);
          },
          [](const StateView& s, const py::dict& c) {
            EngineHold hold(*s.d);
            checked(false, s.index, 0);
            writeComposition(s.index, c);
          },
          "Mole fractions by specie name ({'CH4': 1.0}); NaN (reading) or None (giving) for a fraction the "
          "calculation finds.")
      .def("__repr__", [](const StateView& s) { return "<kalvex.State " + std::to_string(s.index) + ">"; });
  addFastProperties<StateView, false>(state, kStateDocs);

  py::class_<ProcessView> process(m, "Process",
                                  "A process of a document. Values per unit mass are in the document's units, "
                                  "math.nan while unknown; giving one follows the data window's rules.");
  process.def_readonly("index", &ProcessView::index, "The process's number in the document (0-based).")
      .def_property_readonly("type", [](const ProcessView& p) {
        EngineHold hold(*p.d);
        checked(true, p.index, 0);
        return std::string(processTypeName(gDoc.processes[p.index].type));
      }, "'Compressor', 'Turbine', ...")
      .def_property_readonly("inlet", [](const ProcessView& p) {
        EngineHold hold(*p.d);
        checked(true, p.index, 0);
        // A new view on the same document each time, so two reads of inlet give distinct Python
        // objects with the same index.
        return StateView{p.d, gDoc.processes[p.index].inlet};
      }, "The state the process starts from.")
      .def_property_readonly("exit", [](const ProcessView& p) {
        EngineHold hold(*p.d);
        checked(true, p.index, 0);
        return StateView{p.d, gDoc.processes[p.index].exit};
      }, "The state the process ends in.")
      .def_property_readonly("status", [](const ProcessView& p) { return statuses(p, true); },
                             "Status of every value the process's data window shows.")
      .def_property("equilibrium", [](const ProcessView& p) {
        EngineHold hold(*p.d);
        checked(true, p.index, 0);
        const ProcessRecord& r = gDoc.processes[p.index];
        if (r.type != kReactor) throw py::value_error("process " + std::to_string(p.index) + " is no Reactor of the document");
        // The setting is looked at before the result: a reactor without equilibrium is 'frozen'
        // whatever equilibriumFound holds. With it on, 1 reads as 'found', a negative number as
        // 'not found' and 0 as 'pending'.
        if (r.equilibrium != 1) return std::string("frozen");
        return std::string(r.equilibriumFound == 1 ? "found" : (r.equilibriumFound < 0 ? "not found" : "pending"));
      }, [](const ProcessView& p, bool on) {
        EngineHold hold(*p.d);
        checked(true, p.index, 0);
        // The engine does the type test here; a result other than 1 is reported with the same
        // ValueError the getter raises for a process that is not a reactor.
        if (setReactorEquilibrium(p.index, on ? 1 : 0) != 1)
          throw py::value_error("process " + std::to_string(p.index) + " is no Reactor of the document");
      }, "A Reactor's exit: 'frozen' (burnt to its listed products), or at chemical equilibrium 'found', "
         "'not found' (the messages say why) or 'pending' (not calculated yet); set True or False.")
      .def("__repr__", [](const ProcessView& p) { return "<kalvex.Process " + std::to_string(p.index) + ">"; });
  addFastProperties<ProcessView, true>(process, kProcessDocs);
}
