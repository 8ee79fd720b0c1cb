// What the live edition's main loop adds around each action: the undo step
// it makes, the keyboard shortcuts, and the feedback line of the status area
// (a refusal that only went into the error log, what Calculate left unknown).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "input/input.h"
#include "notify/notify.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "shell/shell_commands_internal.h"
#include "shell/shell_internal.h"
#include "ui/ui.h"

namespace {

constexpr int kCtrlN = 14, kCtrlO = 15, kCtrlS = 19, kCtrlY = 25, kCtrlZ = 26;

long gErrorsBefore = 0;
long gDialogsBefore = 0;
struct Selected {
  int kind = -1, index = -1;  // the object whose data dialog the last action opened
} gSelected;

// Delete: the object selected by opening its data dialog goes, with what
// depends on it (a state takes its processes). A recording being made gets
// nothing of it: Edit > Cut is the tutorial's way, and the status says so.
void deleteSelected() {
  const Selected s = gSelected;
  gSelected = {};
  if (s.kind == 1 ? s.index < 0 || s.index >= gDoc.stateCount : s.index < 0 || s.index >= gDoc.processCount) {
    showStatusMessage("Open an object first.");
    return;
  }
  if (recordingRunning()) {
    showStatusMessage("While recording: Edit > Cut.");
    return;
  }
  DiagramLook before;
  takeDiagramLook(before);
  if (s.kind == 1)
    deleteState(s.index);
  else
    deleteProcess(s.index);
  gDoc.modified = 1;
  redrawChangedBand(before);
  char said[40];
  std::snprintf(said, sizeof said, "%s %d deleted.", s.kind == 1 ? "State" : "Process", s.index);
  showStatusMessage(said);
}

struct Shortcut {
  int character, scan;
  const char* menu;
  const char* item;
  int code;
};
constexpr Shortcut kShortcuts[] = {
    {kCtrlN, 0, "File", "Close", 1},       {kCtrlO, 0, "File", "Open", 0},   {kCtrlS, 0, "File", "Save", 3},
    {kCtrlZ, 0, "Edit", "Undo", 256},      {0, pckey::kScanF1, "Help", "Index", 1280},
};

// A recording being made gets the shortcut as the menu choice it stands
// for, which the tutorial edition plays back.
void recordMenuChoice(const char* menu, const char* item) {
  if (!recordingRunning()) return;
  int tx = 0, ty = 0, ix = 0, iy = 0;
  if (!menuTitlePoint(menu, tx, ty) || !menuItemPoint(menu, item, ix, iy)) return;
  RecordMeaning meaning;
  meaning.event({1, 1, static_cast<int16_t>(tx), static_cast<int16_t>(ty), 0});
  meaning.event({1, 0, static_cast<int16_t>(tx), static_cast<int16_t>(ty), 0});
  meaning.event({1, 1, static_cast<int16_t>(ix), static_cast<int16_t>(iy), 0});
}

}  // namespace

void commandRedo() {
  if (!undoHistoryInUse())
    showStatusMessage("No redo while recording.");
  else if (!undoStep(true))
    showStatusMessage("Nothing to redo.");
}

void liveActionBegins() {
  if (!edition().desktopWidgets) return;
  clearStatusMessage();
  gErrorsBefore = errorsRecorded();
  int kind = 0, index = 0;
  gDialogsBefore = dataDialogsOpened(kind, index);
  undoActionBegins();
}

void liveActionEnds() {
  if (!edition().desktopWidgets) return;
  undoActionEnds();
  // the object whose dialog this action opened is the selected one, until the next action
  int kind = -1, index = -1;
  if (dataDialogsOpened(kind, index) != gDialogsBefore)
    gSelected = {kind, index};
  else
    gSelected = {};
  // a refusal the program only logged is said where the user looks
  if (errorsRecorded() != gErrorsBefore && gErrorLog.count > 0) showStatusMessage(errorSuggestion(gErrorLog.codes[0]));
}

int liveShortcut(int character, int scan) {
  if (!edition().desktopWidgets || lastEventRecorded()) return 0;
  if (character == 0 && scan == pckey::kScanDelete) {
    deleteSelected();
    return 1;
  }
  if (character == kCtrlY) {
    commandRedo();
    return 1;
  }
  for (const Shortcut& s : kShortcuts) {
    if (character != s.character || (character == 0 && scan != s.scan)) continue;
    recordMenuChoice(s.menu, s.item);
    return runCommand(s.code) < 0 ? -1 : 1;
  }
  return 0;
}

// A lesson speaks through three text labels at the foot of the drawing area
// (where the lesson compiler types them); they are the lesson's, not the
// student's, and would be saved into the student's file.
void removeNarration() {
  constexpr int kNarrationLines = 3;
  const int x = gLayout.drawLeft + 10;
  bool removed = false;
  DiagramLook before;
  takeDiagramLook(before);
  for (int t = gDoc.textCount - 1; t >= 0; --t) {
    const TextLabel& label = gDoc.texts[t];
    for (int i = 0; i < kNarrationLines; ++i) {
      const int y = gLayout.drawBottom - kNarrationLines * gLayout.charHeight - 6 + i * gLayout.charHeight;
      if (label.x == x && label.y == y) {
        deleteText(t);
        removed = true;
        break;
      }
    }
  }
  if (removed) redrawChangedBand(before);
  undoForget();  // the student's history starts with the diagram handed over
}

// The five lessons by title; the chosen one plays from an empty diagram (the
// user's changes are offered for saving first) and hands its diagram over.
void commandLessons() {
  if (!edition().desktopWidgets) return;
  char titles[16][80];
  const char* names[16];
  const int count = std::min(lessonCount(), 16);
  for (int k = 0; k < count; ++k) {
    // the list shows 13 characters: "2 A Brayton c" tells them apart
    const char* title = lessonTitle(k + 1);
    const char* colon = std::strchr(title, ':');
    std::snprintf(titles[k], sizeof titles[k], "%d %s", k + 1, colon ? colon + 2 : title);
    names[k] = titles[k];
  }
  char chosen[80] = "";
  setListSelectorCaption("Play a lesson", "It plays, then the diagram is yours.");
  const int lesson = listSelector(count, names, chosen, sizeof chosen, false);
  if (lesson < 0 || lesson >= count) return;
  if (!documentMayGo()) return;
  clearDocument();
  documentReplaced();
  undoForget();
  gDoc.modified = 0;
  openLessonRecording(lesson + 1);
  showDocumentTitle();
}

void reportCalculation() {
  int unknown = 0;
  int vars[kStateVars];
  for (int s = 0; s < gDoc.stateCount; ++s) {
    const int n = visibleLines(1, s, vars);
    for (int k = 0; k < n; ++k)
      if (gDoc.states[s].varStatus[vars[k]] == kUnknown) ++unknown;
  }
  for (int p = 0; p < gDoc.processCount; ++p) {
    const int n = visibleLines(0, p, vars);
    for (int k = 0; k < n; ++k)
      if (gDoc.processes[p].varStatus[vars[k]] == kUnknown) ++unknown;
  }
  char text[64];
  if (unknown == 0)
    std::snprintf(text, sizeof text, "Calculated: all known.");
  else
    std::snprintf(text, sizeof text, "Calculated: %d unknown.", unknown);
  showStatusMessage(text);
}
