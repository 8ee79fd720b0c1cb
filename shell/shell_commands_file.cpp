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
constexpr const char* kSpeciesSuggestion = "Kalvex.sp1";  // a name "*.sp?" lists again
constexpr const char* kSaveSpecies = "! Save changes to specie data?";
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

void commandOpen() {
  if (gDoc.modified && MessageBox("! Overwrite Current File?", 0) == 0) return;
  char path[kFileNameSize];
  copyName(path, sizeof path, gDoc.fileName);
  if (chooseFile(kDocumentPattern, path, sizeof path, false, true, edition().liveInput) < 0) return;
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
    return;
  }
  if (edition().failedOpenEnds) commandStop();
  MessageBox("File not found, or could not be read.", 1);
  if (edition().failedOpenEnds) shutdown();
}

void commandClose() {
  if (gDoc.modified && MessageBox("! Delete Current File?", 0) == 0) return;
  clearDocument();
  documentReplaced();
}

void commandSave() {
  if (gDoc.fileName[0] == '\0') {
    char path[kFileNameSize] = "";
    if (chooseFile(kDocumentPattern, path, sizeof path, false) < 0) return;
    copyName(gDoc.fileName, sizeof gDoc.fileName, path);
    drawStatusBoxes();
  }
  if (writeDocument(gDoc.fileName) == 1)
    gDoc.modified = 0;
  else
    MessageBox("Can't Save File.", 1);
}

void commandSaveAs() {
  char path[kFileNameSize];
  copyName(path, sizeof path, gDoc.fileName);
  if (chooseFile(kDocumentPattern, path, sizeof path, false) < 0) return;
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
    if (chooseFile(kAnyPattern, path, sizeof path, false) < 0) return;
    if (fileExists(path) && MessageBox("! Replace File?", 0) == 0) return;
  }
  // an unevaluable work/heat summary says why itself; any other failure is the file's
  WorkHeatTotals totals{};
  if (options.items[kWorkHeat].state == 1 && options.items[kFlowSummary].state != 1 && !evaluateWorkHeat(totals)) return;
  if (writeChosenReport(path, format) != 1) {
    MessageBox("Can't Save File.", 1);
    return;
  }
  if (dxf) convertToDxf(path);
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
  if (chooseFile(kAnyPattern, path, sizeof path, false) < 0) return;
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

int commandQuit() {
  if (gDoc.modified && MessageBox("! File Not Saved.  Quit?", 0) == 0) return 1;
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
  if (chooseFile(kSpeciesPattern, path, sizeof path, false, true, edition().liveInput) < 0) return;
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
