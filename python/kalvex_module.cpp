// The Python module `kalvex`: the engine's one document from Python. Open and
// save documents (binary or JSON), build diagrams, read and set state and
// process values with their status letters, calculate, read the messages,
// explain what is missing and run sweeps.
//
//   import kalvex
//   kalvex.open("cycle.kx1")
//   kalvex.set_value("state 1 P", 8e5)
//   kalvex.calculate()                 # 1 finished, 0 stopped, -1 abandoned
//   kalvex.value("process 0 W")        # (value, status letter)
//   kalvex.sweep("state 1 P 2e5 2e6 10", ["process 0 W"])
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "engine/engine.h"
#include "jsondoc/jsondoc.h"
#include "python/kalvex_chart.h"
#include "study/study.h"

namespace py = pybind11;

namespace {

// Every text a message box would have shown since the last open, calculation or reset.
MessageCollector gMessages;
Notifier gNotifier;

void installNotifier() {
  clearCollector(gMessages);
  gNotifier = collectingNotifier(gMessages);
  setNotifier(&gNotifier);
}

std::vector<std::string> collected() {
  std::vector<std::string> out;
  for (int i = 0; i < gMessages.count; ++i) out.push_back(gMessages.texts[i]);
  return out;
}

ValueRef reference(const std::string& name) {
  ValueRef v;
  std::string why;
  if (!parseValueRef(name, v, why) || !valueExists(v, why)) throw py::value_error(why);
  return v;
}

void resetAll() {
  resetEngine();
  installNotifier();
}

// Replaces the document by what `load` reads; a document that does not load
// leaves the one there was, with its name and messages.
template <typename Load>
void replaceDocument(const std::string& what, Load load) {
  static uint8_t kept[kMaxDocumentFileBytes];
  const int keptSize = encodeDocument(gDoc, kept, kMaxDocumentFileBytes);
  char keptName[kFileNameSize];
  std::memcpy(keptName, gDoc.fileName, sizeof keptName);
  const int16_t keptUnits = gDoc.units, keptModified = gDoc.modified, keptSpeciesModified = gDoc.speciesModified;
  static MessageCollector keptMessages;
  keptMessages = gMessages;
  resetAll();
  std::string why;
  if (load(why)) return;
  resetAll();
  if (keptSize > 0) readDocumentData(kept, keptSize);
  std::memcpy(gDoc.fileName, keptName, sizeof keptName);
  gDoc.units = keptUnits;
  gDoc.modified = keptModified;
  gDoc.speciesModified = keptSpeciesModified;
  gMessages = keptMessages;
  throw py::value_error(what + why);
}

void openFile(const std::string& path) {
  replaceDocument("cannot read '" + path + "': ", [&path](std::string& why) {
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

void saveFile(const std::string& path) {
  if (writeDocument(path.c_str()) != 1) throw std::runtime_error("cannot save '" + path + "'");
}

int calculateNow() {
  clearCollector(gMessages);
  return calculateDocument();
}

std::tuple<py::object, std::string> value(const std::string& name) {
  const ValueRef v = reference(name);
  bool known = false;
  const double shown = shownValue(v, known);
  const int16_t status = v.process ? gDoc.processes[v.index].varStatus[v.var] : gDoc.states[v.index].varStatus[v.var];
  py::object number = known ? py::object(py::float_(shown)) : py::object(py::none());
  return {number, std::string(1, static_cast<char>(status))};
}

void setValue(const std::string& name, double shown, const std::string& status) {
  const ValueRef v = reference(name);
  if (status.size() != 1 || std::string("?UCP").find(status[0]) == std::string::npos)
    throw py::value_error("status must be one of ? U C P");
  std::string why;
  if (!valueTypable(v, shown, status[0] == 'U', why)) throw py::value_error(why);
  const double si = shown * toSiFactor(v.var, v.process);
  const int stored = v.process ? setProcessValue(v.index, v.var, static_cast<float>(si), status[0])
                               : setStateValue(v.index, v.var, static_cast<float>(si), status[0]);
  if (stored != 1) throw py::value_error("the value of " + name + " was refused");
}

void clearNamed(const std::string& name) {
  const ValueRef v = reference(name);
  clearValue(v.process ? 0 : 1, v.index, v.var);
}

py::list sweepRows(const std::string& plan, const std::vector<std::string>& show, bool logarithmic) {
  SweepPlan s;
  std::string why;
  if (!parseSweepPlan(plan, logarithmic, s, why) || !checkSweep(s, why)) throw py::value_error(why);
  std::vector<ValueRef> shown;
  for (const std::string& name : show) shown.push_back(reference(name));
  py::list rows;
  for (const SweepRow& r : runSweep(s, shown)) {
    py::dict row;
    row["swept"] = r.swept;
    row["calculated"] = r.calculated;
    py::list values;
    for (double x : r.values) values.append(std::isfinite(x) ? py::object(py::float_(x)) : py::object(py::none()));
    row["values"] = values;
    row["messages"] = r.messages;
    rows.append(row);
  }
  return rows;
}

std::vector<std::string> explainNow() { return explainDocument(collected()); }

std::string toJson() {
  JsonRun run;
  run.messages = collected();
  return jsonText(documentJson(run));
}

void fromJson(const std::string& text) {
  replaceDocument("", [&text](std::string& why) { return readJsonDocument(text, why) == 1; });
}

int addSourceAt(int x, int y) {
  const int s = addSource(gDoc.flowType == kUSUF ? kFiniteSource : kInfiniteSource, x, y);
  if (s < 0) throw py::value_error("no source can be added here");
  return s;
}

int addProcessNamed(const std::string& type, int inlet, int exit, int x, int y) {
  for (int t = 0; t < kProcessTypeCount; ++t)
    if (type == processTypeName(t)) {
      const int p = addProcess(t, inlet, exit, x, y);
      if (p < 0) throw py::value_error("the " + type + " cannot be added between those states");
      return p;
    }
  throw py::value_error("no process type '" + type + "'");
}

}  // namespace

PYBIND11_MODULE(kalvex, m) {
  m.doc() = "The Kalvex engine: ideal-gas process diagrams, calculated.";
  installNotifier();
  m.def("reset", &resetAll, "A new empty document: built-in species, SI units, no messages.");
  m.def("open", &openFile, py::arg("path"), "Open a document: a binary .kx1 file or the JSON kxcalc --json writes; one that does not load changes nothing.");
  m.def("save", &saveFile, py::arg("path"), "Save the document as a binary .kx1 file.");
  m.def("to_json", &toJson, "The document as the JSON object kxcalc --json writes.");
  m.def("from_json", &fromJson, py::arg("text"), "Replace the document by one written as JSON; JSON that is refused changes nothing.");
  m.def("set_english", [](bool english) { gDoc.units = english ? 0 : 1; }, py::arg("english"),
        "Values read and given in English units (True) or SI (False).");
  m.def("add_source", &addSourceAt, py::arg("x") = 100, py::arg("y") = 200,
        "Add a source of pure air; returns its state index.");
  m.def("add_process", &addProcessNamed, py::arg("type"), py::arg("inlet"), py::arg("exit") = -1, py::arg("x") = 200,
        py::arg("y") = 200, "Add a process of the named type (\"Compressor\"); exit -1 makes a new state. Returns its index.");
  m.def("exit_of", [](int p) { return p >= 0 && p < gDoc.processCount ? int{gDoc.processes[p].exit} : -1; },
        py::arg("process"), "The exit state of a process.");
  m.def("value", &value, py::arg("name"),
        "(value, status) of 'state N VAR' or 'process N VAR'; value None while unknown.");
  m.def("set_value", &setValue, py::arg("name"), py::arg("value"), py::arg("status") = "U",
        "Give a value (in the units in force) with its status letter.");
  m.def("clear", &clearNamed, py::arg("name"), "Make a value unknown again.");
  m.def("calculate", &calculateNow, "Misc > Calculate: 1 finished, 0 stopped, -1 abandoned.");
  m.def("messages", &collected, "Texts a message box would have shown since the last open or calculation.");
  m.def("explain", &explainNow, "What would determine every value left unknown, in plain sentences.");
  m.def("sweep", &sweepRows, py::arg("plan"), py::arg("show"), py::arg("log") = false,
        "Step a value ('state 1 P 2e5 2e6 10') and recalculate; a row (dict) per point.");
  m.def("state_count", [] { return int{gDoc.stateCount}; });
  m.def("process_count", [] { return int{gDoc.processCount}; });
  addChartBindings(m);
}
