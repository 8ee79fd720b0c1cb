// Clipboard and undo: Cut, Copy and Paste of one state, process or text
// label, and the undo snapshot (a document file in the program folder).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "document/document.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "shell/shell_commands_internal.h"
#include "ui/ui.h"

namespace {

constexpr int kEventLimit = 1000000;  // events one picking or placing loop reads at most

struct Clipboard {
  int16_t kind;  // 0 state, 1 process, 2 text, -1 none
  StateRecord state;
  ProcessRecord process;
  char text[kTextBufferSize];
  int16_t valid;
  int16_t undoValid;
};
Clipboard gClip{};

void writeUndoSnapshot() {
  char path[kFileNameSize];
  undoSnapshotPath(path, sizeof path);
  noteTemporaryFile(path);
  gClip.undoValid = writeDocument(path) == 1 ? 1 : 0;
}

void showCurrentToolName() {
  if (currentTool >= 0 && currentTool < kProcessTypeCount) showToolName(kProcessTypeNames[currentTool]);
}

}  // namespace

void resetClipboard() {
  gClip = Clipboard{};
  gClip.kind = -1;
}

int clipboardKind() { return gClip.kind; }
bool clipboardValid() { return gClip.valid == 1; }
bool undoAvailable() { return gClip.undoValid == 1; }
void invalidateUndo() { gClip.undoValid = 0; }

void undoSnapshotPath(char* out, size_t capacity) { temporaryFilePath(out, capacity, "kalxxxxx", "xxx"); }

// ===========================================================================
// Commands
// ===========================================================================
void commandUndo() {
  if (undoHistoryInUse()) {
    if (!undoStep(false)) showStatusMessage("Nothing to undo.");
    return;
  }
  if (gClip.undoValid == 1) {
    DiagramLook before;
    takeDiagramLook(before);
    char path[kFileNameSize];
    undoSnapshotPath(path, sizeof path);
    // The snapshot is the same document: it keeps its name, and it differs
    // from what was last saved.
    char name[kFileNameSize];
    std::snprintf(name, sizeof name, "%s", gDoc.fileName);
    if (readDocument(path) == 1) {
      std::snprintf(gDoc.fileName, sizeof gDoc.fileName, "%s", name);
      gDoc.modified = 1;
    }
    documentReplaced(&before);
  }
  gClip.undoValid = 0;
}

// The undo snapshot holds the document that was there before: it must not
// come back under the name of another one.
void documentReplaced(const DiagramLook* before) {
  gClip.undoValid = 0;
  selectLabelTables();
  showDocumentView(before);
  checkToolAgainstFlowType();
}

void commandCut() {
  setPointerShape(3, false);
  writeUndoSnapshot();
  gClip.valid = 0;
  showToolName("Cut");
  if (selectObjects(false)) gClip.valid = 1;
  setPointerShape(2, false);
  gDoc.modified = 1;
}

void commandCopy() {
  gClip.valid = 0;
  showToolName("Copy");
  if (selectObjects(true)) gClip.valid = 1;
  gDoc.modified = 1;
}

void commandPaste() {
  if (gClip.valid == 0) {
    MessageBox("No previous cut or copy operation.", 1);
    return;
  }
  writeUndoSnapshot();
  showToolName("Paste");
  pasteObject();
  gDoc.modified = 1;
}

// ===========================================================================
// Picking what Cut and Copy take
// ===========================================================================
namespace {

// 0 state, 1 process, 2 text by the rule of the nearest distances; -1 nothing.
int pick(int x, int y, int& index) {
  int32_t sd = 0, pd = 0, td = 0;
  const int s = findStateNear(x, y, sd);
  const int p = findProcessNear(x, y, pd);
  const int t = findTextAt(x, y, td);
  if (s < 0 && p < 0 && t < 0) {
    MessageBox("No data selected.", 1);
    return -1;
  }
  if (sd < pd && sd < td) {
    index = s;
    return s >= 0 ? 0 : -1;
  }
  if (pd >= td) {
    if (t < 0) {
      diagnostic("ERR 21");
      return -1;
    }
    index = t;
    return 2;
  }
  index = p;
  return p >= 0 ? 1 : -1;
}

void take(int kind, int index, bool copyOnly) {
  gClip.kind = static_cast<int16_t>(kind);
  if (kind == 0) {
    gClip.state = gDoc.states[index];
    if (!copyOnly) deleteState(index);
  } else if (kind == 1) {
    gClip.process = gDoc.processes[index];
    if (!copyOnly) deleteProcess(index);
  } else {
    std::snprintf(gClip.text, sizeof gClip.text, "%s", gDoc.texts[index].text ? gDoc.texts[index].text : "");
    if (!copyOnly) deleteText(index);
  }
}

}  // namespace

// The live user's press that ends Cut or Copy outside the drawing area also
// does what it does there (opens the menu pressed); the main loop takes it.
static bool gRepress = false;
static int16_t gRepressX = 0, gRepressY = 0;

bool takeRepress(int& x, int& y) {
  if (!gRepress) return false;
  gRepress = false;
  x = gRepressX;
  y = gRepressY;
  return true;
}

int selectObjects(bool copyOnly) {
  int taken = 0;
  const bool live = edition().desktopWidgets && liveInputNow();
  for (int n = 0; n < kEventLimit; ++n) {
    int16_t x, y, buttons = 0, key = 0;
    const int kind = readEvent(x, y, buttons, key);
    if (kind == -2) break;
    if (kind == 0) {
      if (live && buttons == pckey::kEsc) {  // Esc ends it (a press outside, for a recording)
        RecordMeaning meaning;
        meaning.event({1, 1, 0, static_cast<int16_t>(screenHeight - 1), 0});
        break;
      }
      continue;
    }
    if (!(buttons & 1)) {
      if (!copyOnly) setPointerShape(inDrawingArea(x, y) ? 3 : 0, false);
      continue;
    }
    if (!inDrawingArea(x, y) || windowAt(x, y) >= 0) {
      if (live && !lastEventRecorded()) {
        RecordMeaning meaning;  // the tutorial edition takes the press again from its main loop
        meaning.event({1, buttons, x, y, 0});
        gRepress = true;
        gRepressX = x;
        gRepressY = y;
      }
      break;
    }
    int index = -1;
    const int what = pick(x, y, index);
    if (what < 0) continue;
    DiagramLook before;
    if (!copyOnly) takeDiagramLook(before);
    take(what, index, copyOnly);
    // Erasing what went away painted the background over the states it
    // touched and left the survivors with their old numbers.
    if (!copyOnly) redrawChangedBand(before);
    playSound(4);
    taken = 1;
    if (copyOnly) break;
  }
  showCurrentToolName();
  return taken;
}

// ===========================================================================
// Paste
// ===========================================================================
namespace {

// A pasted source decides the flow type of an undecided document and may not
// join a document of the other analysis.
bool sourceFitsFlowType(int kind) {
  if (kind != kInfiniteSource && kind != kFiniteSource) return true;
  const int16_t wanted = kind == kInfiniteSource ? kSSSF : kUSUF;
  if (gDoc.flowType == kUndecided) {
    gDoc.flowType = wanted;
    selectLabelTables();
    return true;
  }
  if (gDoc.flowType == wanted) return true;
  MessageBox("! Can't mix steady flow analysis with unsteady.", 1);
  recordError(3);
  return false;
}

void pasteState(int x, int y) {
  clampIntoDrawingArea(x, y);
  const int16_t kind = (gClip.state.kind == kInfiniteSource || gClip.state.kind == kFiniteSource)
                           ? gClip.state.kind
                           : kFreeState;
  if (!sourceFitsFlowType(kind)) return;
  if (addState(x, y, kind) != 1) return;
  const int s = gDoc.stateCount - 1;
  gDoc.states[s] = gClip.state;
  gDoc.states[s].kind = kind;
  gDoc.states[s].x = static_cast<int16_t>(x);
  gDoc.states[s].y = static_cast<int16_t>(y);
  worldFromScreen(gDoc.states[s].x, gDoc.states[s].y, gDoc.stateWorld[s].x, gDoc.stateWorld[s].y);
  keepTableSpecies(gDoc.states[s], false);  // species deleted from the table since the copy
  drawState(s);
}

void pasteProcess(int x, int y) {
  const int type = gClip.process.type;
  if (toolRefusedForFlowType(type)) return;
  if (addProcess(type, x, y) != 1) return;
  const int p = gDoc.processCount - 1;
  const ProcessRecord placed = gDoc.processes[p];
  gDoc.processes[p] = gClip.process;
  gDoc.processes[p].inlet = placed.inlet;
  gDoc.processes[p].exit = placed.exit;
  gDoc.processes[p].x = placed.x;
  gDoc.processes[p].y = placed.y;
  worldFromScreen(placed.x, placed.y, gDoc.processWorld[p].x, gDoc.processWorld[p].y);
}

void pasteText(int x, int y) {
  if (gDoc.textCount >= kMaxTexts) return;
  clampLabelIntoDrawingArea(x, y, static_cast<int>(std::strlen(gClip.text)));
  char* buffer = static_cast<char*>(std::calloc(kTextBufferSize, 1));
  if (!buffer) {
    MessageBox("Out of Memory.", 1);
    recordError(1);
    return;
  }
  std::snprintf(buffer, kTextBufferSize, "%s", gClip.text);
  const int t = gDoc.textCount;
  gDoc.texts[t] = {buffer, static_cast<int16_t>(x), static_cast<int16_t>(y)};
  worldFromScreen(gDoc.texts[t].x, gDoc.texts[t].y, gDoc.textWorld[t].x, gDoc.textWorld[t].y);
  gDoc.textCount = static_cast<int16_t>(t + 1);
  drawTextLabel(t, 0);
}

// The label that follows the pointer stays inside the drawing area; taking it
// away paints back whatever it covered.
void drawFollowingText(int x, int y) {
  const Layout& l = gLayout;
  hidePointer();
  grSetClip(l.drawLeft, l.drawTop, l.drawRight, l.drawBottom);
  grSetColor(0);
  grOutText(x, y, gClip.text);
  grResetClip();
  showPointer();
}

void eraseFollowingText(int x, int y) {
  const Layout& l = gLayout;
  const int width = static_cast<int>(std::strlen(gClip.text)) * charWidth;
  const int left = std::max(x, l.drawLeft), top = std::max(y, l.drawTop);
  const int right = std::min(x + width, l.drawRight), bottom = std::min(y + lineHeight, l.drawBottom);
  if (left <= right && top <= bottom) eraseRectangle(left, top, right, bottom);
}

}  // namespace

void pasteObject() {
  int16_t x = static_cast<int16_t>(mouseX()), y = static_cast<int16_t>(mouseY());
  const int half = lineHeight / 2;
  bool shown = false;
  int shownX = 0, shownY = 0;
  bool placed = false;
  for (int n = 0; n < kEventLimit; ++n) {
    int16_t buttons = 0, key = 0;
    const int kind = readEvent(x, y, buttons, key);
    if (kind == -2) break;
    if (kind == 0 || (buttons & 1)) {
      placed = true;
      break;
    }
    if (gClip.kind != 2) continue;
    if (shown) eraseFollowingText(shownX, shownY);
    shownX = x;
    shownY = y - half;
    clampLabelIntoDrawingArea(shownX, shownY, static_cast<int>(std::strlen(gClip.text)));
    drawFollowingText(shownX, shownY);
    shown = true;
  }
  if (shown) eraseFollowingText(shownX, shownY);
  if (placed) {
    if (gClip.kind == 0)
      pasteState(x, y);
    else if (gClip.kind == 1)
      pasteProcess(x, y);
    else if (gClip.kind == 2)
      pasteText(x, y - half);
  }
  showCurrentToolName();
}
