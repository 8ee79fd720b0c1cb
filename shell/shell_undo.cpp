// The live edition's undo history: the document as it was before each action
// that changed it, kept in memory, several steps deep, and the steps undone
// for Redo. An action is whatever one press or key of the main loop set off
// (a placed or moved object, a connection, a data dialog with its values and
// species, a cut, a paste, a label); it counts when the document differs
// afterwards. Opening, closing or starting another document forgets the
// history. The tutorial edition keeps its single snapshot file (Cut and Paste).
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "document/document.h"
#include "shell/shell.h"
#include "shell/shell_commands_internal.h"
#include "input/input.h"
#include "ui/ui.h"

namespace {

constexpr size_t kDepth = 50;  // steps kept; the oldest goes first

struct Snapshot {
  Document doc;                       // text pointers not owned: see labels
  std::string labels[kMaxTexts];
};

Snapshot take() {
  Snapshot s;
  std::memcpy(static_cast<void*>(&s.doc), &gDoc, sizeof gDoc);
  for (int i = 0; i < gDoc.textCount && i < kMaxTexts; ++i) {
    s.labels[i] = gDoc.texts[i].text ? gDoc.texts[i].text : "";
    s.doc.texts[i].text = nullptr;
  }
  for (int i = gDoc.textCount < 0 ? 0 : gDoc.textCount; i < kMaxTexts; ++i) s.doc.texts[i].text = nullptr;
  return s;
}

// Everything but the name, the modified flag and the view (zoom, pan and the
// screen positions that follow them) is the document's content.
bool sameContent(const Snapshot& a, const Snapshot& b) {
  auto content = [](const Snapshot& s) {
    Document d;
    std::memcpy(static_cast<void*>(&d), &s.doc, sizeof d);
    d.modified = 0;
    std::memset(d.fileName, 0, sizeof d.fileName);
    d.zoom = 0.0f;
    d.panX = d.panY = 0;
    for (StateRecord& r : d.states) r.x = r.y = 0;
    for (ProcessRecord& r : d.processes) r.x = r.y = 0;
    for (TextLabel& t : d.texts) t.x = t.y = 0;
    return d;
  };
  const Document da = content(a), db = content(b);
  if (std::memcmp(&da, &db, sizeof da) != 0) return false;
  for (int i = 0; i < a.doc.textCount && i < kMaxTexts; ++i)
    if (a.labels[i] != b.labels[i]) return false;
  return true;
}

// The document becomes the snapshot; its name and view stay the user's.
void restore(const Snapshot& s) {
  for (int i = 0; i < kMaxTexts; ++i) {
    std::free(gDoc.texts[i].text);
    gDoc.texts[i].text = nullptr;
  }
  char name[kFileNameSize];
  std::memcpy(name, gDoc.fileName, sizeof name);
  std::memcpy(static_cast<void*>(&gDoc), &s.doc, sizeof gDoc);
  std::memcpy(gDoc.fileName, name, sizeof name);
  for (int i = 0; i < gDoc.textCount && i < kMaxTexts; ++i) {
    char* buffer = static_cast<char*>(std::calloc(kTextBufferSize, 1));
    if (buffer) std::strncpy(buffer, s.labels[i].c_str(), kTextBufferSize - 1);
    gDoc.texts[i].text = buffer;
  }
  gDoc.modified = 1;
}

std::deque<Snapshot> gUndo, gRedo;
Snapshot gBefore;
bool gOpen = false;

}  // namespace

bool undoHistoryInUse() { return edition().desktopWidgets && !recordingRunning() && liveInputNow(); }

void undoActionBegins() {
  if (!edition().desktopWidgets) return;
  gBefore = take();
  gOpen = true;
}

void undoActionEnds() {
  if (!gOpen) return;
  gOpen = false;
  if (sameContent(gBefore, take())) return;
  gUndo.push_back(std::move(gBefore));
  if (gUndo.size() > kDepth) gUndo.pop_front();
  gRedo.clear();
}

void undoForget() {
  gUndo.clear();
  gRedo.clear();
  gOpen = false;
}

int undoSteps() { return static_cast<int>(gUndo.size()); }
int redoSteps() { return static_cast<int>(gRedo.size()); }

bool undoStep(bool redo) {
  std::deque<Snapshot>& from = redo ? gRedo : gUndo;
  std::deque<Snapshot>& to = redo ? gUndo : gRedo;
  if (from.empty()) return false;
  DiagramLook before;
  takeDiagramLook(before);
  to.push_back(take());
  restore(from.back());
  from.pop_back();
  gOpen = false;  // the step itself is no new action
  // data windows of objects the document no longer has go
  for (int i = gWindowCount - 1; i >= 0; --i) {
    const WindowRecord& w = gWindows[i];
    if (w.kind == 1 ? w.index >= gDoc.stateCount : w.index >= gDoc.processCount) closeWindow(i);
  }
  documentReplaced(&before);
  return true;
}
