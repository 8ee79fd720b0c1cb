// The engine lock and the resident document.
#include "python/kalvex_documents.h"

#include <pybind11/pybind11.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace py = pybind11;

namespace {

// Lets any number of DocStates take turns in the engine's one gDoc. gResident names the DocState
// whose live data is in gDoc; its own doc member is stale until moveOut copies gDoc back.
// EngineHold takes gEngineLock and calls moveIn, which first moves the previous resident out, so
// repeated holds on one document copy nothing. The lock guards gDoc, gResident and the shared
// message collector, and it is not recursive: a thread must not take a second hold, or create or
// destroy a DocState, while it has one.
std::mutex gEngineLock;
DocState* gResident = nullptr;   // whose document gDoc holds; nullptr: nobody's
MessageCollector gCollector;
Notifier gNotifier;
std::vector<std::string> gDiagnosticLines;
void (*gDeliver)(const std::vector<std::string>&, void*) = nullptr;
void* gDeliverContext = nullptr;

void keepDiagnostic(const char* line, void*) {
  // Without a receiver lines are dropped here; with one, at most 10000 are kept until the hold's
  // destructor empties the list.
  if (gDeliver && gDiagnosticLines.size() < 10000) gDiagnosticLines.emplace_back(line);
}

// The waiting is done without the GIL, so a thread calculating (without the
// GIL) can finish and a thread holding the GIL never waits on it.
void lockEngine() {
  // A free lock is taken at once, without the cost of giving up the GIL and getting it back.
  if (gEngineLock.try_lock()) return;
  py::gil_scoped_release released;
  gEngineLock.lock();
}

// The resident document back to its owner; gDoc then owns no text label.
void moveOut() {
  if (!gResident) return;
  // A raw copy also hands over the text pointers, so gDoc's are cleared below to leave each buffer
  // with one owner.
  std::memcpy(static_cast<void*>(&gResident->doc), &gDoc, sizeof gDoc);
  gResident->errorLog = gErrorLog;
  gResident->autoCalc = autoCalculate;
  gResident->entropyCheck = entropyCheckOn;
  for (TextLabel& t : gDoc.texts) t.text = nullptr;
  gDoc.textCount = 0;
  gResident = nullptr;
}

void moveIn(DocState& d) {
  if (gResident == &d) return;
  moveOut();
  std::memcpy(static_cast<void*>(&gDoc), &d.doc, sizeof gDoc);
  gErrorLog = d.errorLog;
  autoCalculate = d.autoCalc;
  entropyCheckOn = d.entropyCheck;
  // The label tables follow the flow type of the document just copied in.
  selectLabelTables();
  finalPass = 1;
  clearFloatingPoint();
  gResident = &d;
}

void freeTexts(Document& doc) {
  for (int i = 0; i < doc.textCount && i < kMaxTexts; ++i) {
    std::free(doc.texts[i].text);
    doc.texts[i].text = nullptr;
  }
  doc.textCount = 0;
}

}  // namespace

DocState::DocState() {
  std::memset(static_cast<void*>(&doc), 0, sizeof doc);
  lockEngine();
  moveOut();
  resetEngine();
  gResident = this;
  gEngineLock.unlock();
}

DocState::~DocState() {
  lockEngine();
  // The live text pointers are in gDoc while this document is resident, and in doc otherwise;
  // freeing the stale set would free the wrong buffers.
  if (gResident == this) {
    freeTexts(gDoc);
    gResident = nullptr;
    initDocument();
  } else {
    freeTexts(doc);
  }
  gEngineLock.unlock();
}

DocPtr copyDocState(const DocState& from) {
  // Its constructor takes the engine lock itself, so it has to run before lockEngine below.
  auto to = std::make_shared<DocState>();  // resident for a moment: moved out below
  lockEngine();
  // Another thread may have made its own document resident since the constructor let go of the
  // lock.
  if (gResident == to.get()) {
    freeTexts(gDoc);
    initDocument();
    gResident = nullptr;
  }
  const Document& source = gResident == &from ? gDoc : from.doc;
  std::memcpy(static_cast<void*>(&to->doc), &source, sizeof source);
  for (int i = 0; i < to->doc.textCount && i < kMaxTexts; ++i) {
    char* buffer = static_cast<char*>(std::calloc(kTextBufferSize, 1));
    // The copy above brought the source's pointers along; each is replaced by a buffer of the
    // copy's own, or both documents would free the same one.
    if (buffer && source.texts[i].text) std::memcpy(buffer, source.texts[i].text, kTextBufferSize);
    to->doc.texts[i].text = buffer;
  }
  if (gResident == &from) {
    to->errorLog = gErrorLog;
    to->autoCalc = autoCalculate;
    to->entropyCheck = entropyCheckOn;
  } else {
    to->errorLog = from.errorLog;
    to->autoCalc = from.autoCalc;
    to->entropyCheck = from.entropyCheck;
  }
  to->messages = from.messages;
  gEngineLock.unlock();
  return to;
}

EngineHold::EngineHold(DocState& d) {
  lockEngine();
  moveIn(d);
}

EngineHold::~EngineHold() {
  std::vector<std::string> lines;
  // Taken out under the lock and delivered after it, since a receiver that uses a document would
  // otherwise wait on a lock its own thread holds.
  lines.swap(gDiagnosticLines);
  gEngineLock.unlock();
  if (!lines.empty() && gDeliver) gDeliver(lines, gDeliverContext);
}

MessageCollector& EngineHold::messages() { return gCollector; }
void EngineHold::clearMessages() { clearCollector(gCollector); }
std::vector<std::string> EngineHold::collected() const {
  std::vector<std::string> out;
  for (int i = 0; i < gCollector.count; ++i) out.emplace_back(gCollector.texts[i]);
  return out;
}

void installEngineNotifier() {
  clearCollector(gCollector);
  gNotifier = collectingNotifier(gCollector);
  gNotifier.diagnostic = keepDiagnostic;  // kept only while a receiver is set; never printed
  setNotifier(&gNotifier);
}

void setDiagnosticsReceiver(void (*deliver)(const std::vector<std::string>&, void*), void* context) {
  lockEngine();
  gDeliver = deliver;
  gDeliverContext = context;
  gEngineLock.unlock();
}

bool diagnosticsOn() { return gDeliver != nullptr; }
