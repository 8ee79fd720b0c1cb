// File menu commands and Read Specie Data.
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>

#include "calc/calc.h"
#include "document/document.h"
#include "platform/platform.h"
#include "reports/reports.h"
#include "shell/shell.h"
#include "shell/shell_commands_internal.h"
#include "ui/ui.h"

namespace {

constexpr const char* kDocumentPattern = "*.kx?";
constexpr const char* kSpeciesPattern = "*.sp?";
constexpr const char* kAnyPattern = "*.*";
constexpr const char* kCantOpen = "Can't Open Input/Output File";

// Write ASCII options (the order of the list in shell_commands.cpp)
constexpr int kTab = 0, kDxf = 2, kFlowSummary = 4, kWorkHeat = 5, kLandscape = 6;

void copyName(char* out, size_t capacity, const char* name) { std::snprintf(out, capacity, "%s", name); }

}  // namespace

// A plain name that the working folder does not hold is looked for in the
// data folder too: the example documents and species files that come with
// the program open by name from anywhere (the lessons open them so).
static void readablePath(char* out, size_t capacity, const char* name) {
  copyName(out, capacity, name);
  if (name[0] == '\0' || std::strchr(name, '/') || fileExists(name)) return;
  char beside[kFileNameSize];
  pathInProgramDir(beside, sizeof beside, name, "");
  if (fileExists(beside)) copyName(out, capacity, beside);
}

// The live edition's question before the document goes: Save, Don't Save or
// Cancel (the default). True when the user goes on: saved, or not wanted.
// A recording being made keeps the tutorial's question, which it replays.
static bool changesMayGo(const char* tutorialQuestion) {
  if (!gDoc.modified) return true;
  if (!edition().desktopWidgets || recordingRunning() || !liveInputNow()) return MessageBox(tutorialQuestion, 0) != 0;
  const char* name = gDoc.fileName[0] ? gDoc.fileName : kUntitledName;
  if (const char* slash = std::strrchr(name, '/'); slash && slash[1]) name = slash + 1;
  char question[kFileNameSize + 32];
  std::snprintf(question, sizeof question, "Save changes to %s?", name);
  static const char* const kAnswers[3] = {"Save", "Don't Save", "Cancel"};
  const int answer = askChoice(question, kAnswers, 2);
  if (answer == 1) return true;
  if (answer != 0) return false;
  commandSave();
  return !gDoc.modified;
}

// The live edition's name for a document to save: ".kx1" when the name has
// no extension, and a question before another existing file is replaced.
// False: the user would rather not.
static bool liveSaveName(char* path, size_t capacity) {
  if (!edition().desktopWidgets || recordingRunning() || !liveInputNow()) return true;
  const char* slash = std::strrchr(path, '/');
  const char* base = slash ? slash + 1 : path;
  if (base[0] != '\0' && !std::strchr(base, '.') && std::strlen(path) + 4 < capacity) std::strcat(path, ".kx1");
  if (std::strcmp(path, gDoc.fileName) != 0 && fileExists(path)) {
    const char* name = std::strrchr(path, '/') ? std::strrchr(path, '/') + 1 : path;
    char question[kFileNameSize + 40];
    std::snprintf(question, sizeof question, "! %s exists. Replace it?", name);
    return MessageBox(question, 0) == 1;
  }
  return true;
}

bool documentMayGo() { return changesMayGo("! Overwrite Current File?"); }

void commandOpen() {
  if (!changesMayGo("! Overwrite Current File?")) return;
  char path[kFileNameSize];
  copyName(path, sizeof path, gDoc.fileName);
  if (chooseFile(kDocumentPattern, path, sizeof path, false, true, "Open a document", edition().liveInput) < 0) return;
  char source[kFileNameSize];
  readablePath(source, sizeof source, path);
  // The live edition keeps the document it has when the file will not load;
  // a document in another form (JSON) comes in unnamed.
  const int otherForm = readOtherDocumentForm(source);
  const bool loads = otherForm >= 0 ? otherForm == 1
                     : edition().failedOpenEnds
                         ? readDocument(source) == 1
                         : documentReadable(source) == 1 && readDocument(source) == 1;
  if (loads) {
    if (otherForm < 0) {
      copyName(gDoc.fileName, sizeof gDoc.fileName, path);
      gDoc.modified = 0;
    }
    documentReplaced();
    undoForget();
    return;
  }
  if (edition().failedOpenEnds) commandStop();
  MessageBox("File not found, or could not be read.", 1);
  if (edition().failedOpenEnds) shutdown();
}

void commandClose() {
  if (!changesMayGo("! Delete Current File?")) return;
  clearDocument();
  documentReplaced();
  undoForget();
}

void commandSave() {
  if (gDoc.fileName[0] == '\0') {
    char path[kFileNameSize] = "";
    if (chooseFile(kDocumentPattern, path, sizeof path, false, "Save the document") < 0) return;
    if (!liveSaveName(path, sizeof path)) return;
    copyName(gDoc.fileName, sizeof gDoc.fileName, path);
    drawStatusBoxes();
  }
  if (writeDocument(gDoc.fileName) == 1) {
    gDoc.modified = 0;
    char said[kFileNameSize + 8];
    std::snprintf(said, sizeof said, "Saved %s", gDoc.fileName);
    showStatusMessage(said);
  } else {
    MessageBox("Can't Save File.", 1);
  }
}

void commandSaveAs() {
  char path[kFileNameSize];
  copyName(path, sizeof path, gDoc.fileName);
  if (chooseFile(kDocumentPattern, path, sizeof path, false, "Save the document as") < 0) return;
  if (!liveSaveName(path, sizeof path)) return;
  if (writeDocument(path) != 1) {
    MessageBox("Can't Save File.", 1);
    return;
  }
  copyName(gDoc.fileName, sizeof gDoc.fileName, path);
  drawStatusBoxes();
  gDoc.modified = 0;
  commandSave();
}

void commandWriteAscii() {
  OptionList& options = commandOptions(CommandOptions::WriteAscii);
  if (optionDialog(options) != 1) return;
  const bool dxf = options.items[kDxf].state == 1;
  char now[32];
  const ReportFormat format = chosenReportFormat(now, sizeof now);
  char path[kFileNameSize];
  if (dxf) {
    // A report that cannot be written must not leave an earlier one to convert.
    temporaryFilePath(path, sizeof path, "dxf", "xxx");
    noteTemporaryFile(path);
    removeFile(path);
  } else {
    joinFileName(path, sizeof path, "", gDoc.fileName[0] ? gDoc.fileName : kUntitledName, "TXT");
    if (chooseFile(kAnyPattern, path, sizeof path, false, "Write the report to") < 0) return;
    if (fileExists(path) && MessageBox("! Replace File?", 0) == 0) return;
  }
  // an unevaluable work/heat summary says why itself; any other failure is the file's
  WorkHeatTotals totals{};
  if (options.items[kWorkHeat].state == 1 && options.items[kFlowSummary].state != 1 && !evaluateWorkHeat(totals)) return;
  if (writeChosenReport(path, format) != 1) {
    MessageBox("Can't Save File.", 1);
    return;
  }
  if (dxf) {
    convertToDxf(path);
    return;
  }
  char said[kFileNameSize + 16];
  std::snprintf(said, sizeof said, "Wrote %s", path);
  showStatusMessage(said);
}

int writeChosenReport(const char* path, const ReportFormat& format) {
  const OptionList& options = commandOptions(CommandOptions::WriteAscii);
  if (options.items[kFlowSummary].state == 1) return writeFlowSummaryReport(path, format);
  if (options.items[kWorkHeat].state == 1) return writeWorkHeatReport(path, format);
  return writeStateProcessReport(path, format);
}

ReportFormat chosenReportFormat(char* timeText, size_t capacity) {
  const OptionList& options = commandOptions(CommandOptions::WriteAscii);
  ReportFormat format;
  format.tabDelimited = options.items[kDxf].state != 1 && options.items[kTab].state == 1;
  format.landscape = options.items[kLandscape].state == 1;
  localTimeText(timeText, capacity);
  format.timeText = timeText;
  return format;
}

void convertToDxf(const char* reportPath) {
  char path[kFileNameSize];
  suggestDxfName(gDoc.fileName, path, sizeof path);
  if (chooseFile(kAnyPattern, path, sizeof path, false, "Convert to DXF as") < 0) return;
  if (fileExists(path) && MessageBox("! Replace File?", 0) != 1) return;
  // the report first, so that a missing report leaves an existing output alone
  FileHandle report(reportPath ? std::fopen(reportPath, "r") : nullptr);
  ReplacingFile dxf(report ? path : nullptr);  // a failed write leaves an existing file as it was
  if (!report || !dxf.get()) {
    MessageBox(kCantOpen, 1);
    return;
  }
  reportToDxf(report.get(), dxf.get());
  if (!dxf.commit()) MessageBox(kCantOpen, 1);
}

// The close button pressed while a dialog was open asks at once, before the
// dialog is cancelled; its answer stands for File > Quit's question.
static bool gQuitAnswered = false;

bool quitWhileBusy() {
  if (!edition().desktopWidgets || recordingRunning() || !liveInputNow()) return true;
  gQuitAnswered = false;
  if (!gDoc.modified) return true;  // nothing to lose now: File > Quit asks later if the dialog changes that
  if (!changesMayGo("! File Not Saved.  Quit?")) return false;
  gQuitAnswered = true;
  return true;
}

int commandQuit() {
  const bool answered = gQuitAnswered;
  gQuitAnswered = false;
  if (!answered && !changesMayGo("! File Not Saved.  Quit?")) return 1;
  if (offerSpeciesSave() == 0) return 1;
  // the recording being made ends with the program; the user hears if it could not be kept
  if (!finishRecording()) MessageBox("Can't write record file.", 1);
  return -1;
}

bool keepTableSpecies(StateRecord& s, bool dropZero) {
  int kept = 0;
  bool changed = false;
  for (int e = 0; e < s.specieCount && e < kMaxSpecies; ++e) {
    const CompositionEntry entry = s.composition[e];
    const bool listed = entry.specie >= 0 && entry.specie < gDoc.specieCount;
    if (listed && !(dropZero && entry.fraction < FLT_MIN))
      s.composition[kept++] = entry;
    else
      changed = true;
  }
  for (int e = kept; e < kMaxSpecies; ++e) s.composition[e] = {-1, 0.0f, kUnknown};
  s.specieCount = static_cast<int16_t>(kept);
  return changed;
}

void commandReadSpecies() {
  if (offerSpeciesSave() == 0) return;
  char path[kFileNameSize] = "";
  if (chooseFile(kSpeciesPattern, path, sizeof path, false, true, "Read specie data", edition().liveInput) < 0) return;
  char source[kFileNameSize];
  readablePath(source, sizeof source, path);
  // The live edition keeps the table it has when the file will not load (the
  // tutorial edition falls back to the one built-in specie).
  static SpecieRecord kept[kMaxSpecies];
  const int16_t keptCount = gDoc.specieCount;
  std::copy(gDoc.species, gDoc.species + kMaxSpecies, kept);
  if (readSpecies(source) != 1 && !edition().failedOpenEnds) {
    std::copy(kept, kept + kMaxSpecies, gDoc.species);
    gDoc.specieCount = keptCount;
    return;
  }
  // Entries of species the new table lacks, and entries without a fraction,
  // leave every state.
  bool changed = false;
  for (int s = 0; s < gDoc.stateCount; ++s) changed |= keepTableSpecies(gDoc.states[s], true);
  if (changed) MessageBox("Some state specie sets have been modified.", 1);
}
