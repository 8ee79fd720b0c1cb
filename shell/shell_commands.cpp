// Menu commands: the dispatcher of menu*256 + item and the option lists of
// the Setup and File commands.
#include <cstdio>

#include "calc/calc.h"
#include "document/document.h"
#include "engine/engine.h"
#include "shell/shell.h"
#include "shell/shell_commands_internal.h"
#include "shell/shell_internal.h"
#include "ui/ui.h"

// Runs menu commands by looking up their number in one table, and holds the option lists that the
// Setup and File dialogs edit. The working lists are filled from constant start lists by
// resetCommands, which has to run before a list is used. Most Setup commands load the current
// settings into a list, let optionDialog change it and then copy the marks back to the document or
// the program's settings. Other code reaches the same lists through commandOptions, so a change
// made there is seen here too.
int16_t printerPort = 1;

// ===========================================================================
// Option lists (program settings for the run, not saved)
// ===========================================================================
namespace {

// Positions within kMiscStart and kUnitsStart; reordering either list means changing these as
// well.
constexpr int kMiscAuto = 0, kMiscNumbers = 1, kMiscEntropy = 2, kMiscSound = 3;
constexpr int kUnitsSi = 1;

// The last two numbers of an item are the first and last index of its group. Here items 0 to 2, 3
// to 5 and 6 to 7 form three groups, each starting with one item on. Inserting an item shifts the
// ranges of those after it.
constexpr OptionList kWriteAsciiStart = {8,
                                         {{"Tab Delimited", 0, 0, 2},
                                          {"Space Delimited", 1, 0, 2},
                                          {"DXF", 0, 0, 2},
                                          {"State/Process Data", 1, 3, 5},
                                          {"PFSummary", 0, 3, 5},
                                          {"WQSummary", 0, 3, 5},
                                          {"Landscape Format", 0, 6, 7},
                                          {"Page Format", 1, 6, 7}}};
constexpr OptionList kUnitsStart = {2, {{"English", 0, 0, 1}, {"SI", 1, 0, 1}}};
// -1, -1 puts an item in no group, so these four switch independently.
constexpr OptionList kMiscStart = {4,
                                   {{"Auto Calculate", 1, -1, -1},
                                    {"Show Numbers", 0, -1, -1},
                                    {"Univ. Entropy Check", 0, -1, -1},
                                    {"Sound On", 1, -1, -1}}};
constexpr OptionList kPrintStart = {7,
                                    {{"FILE", 0, 0, 4},
                                     {"LPT1", 1, 0, 4},
                                     {"COM1", 0, 0, 4},
                                     {"COM2", 0, 0, 4},
                                     {"COM3", 0, 0, 4},
                                     {"PostScript Printer", 1, 5, 6},
                                     {"Std. Printer", 0, 5, 6}}};

OptionList gWriteAscii, gUnits, gMisc, gPrint, gPlotVariable;

// No item starts chosen, because commandPlotAxis marks the current axis variable before each
// dialog.
OptionList plotVariableStart() {
  OptionList list{};
  list.count = 7;
  for (int k = 0; k < 7; ++k) list.items[k] = {kPlotVariableItems[k], 0, 0, 6};
  return list;
}

// Returns an index into the whole list, not into a group, and -1 when nothing is on.
int firstChosen(const OptionList& list) {
  for (int k = 0; k < list.count; ++k)
    if (list.items[k].state == 1) return k;
  return -1;
}

// Clears every other item whatever its group, so it suits only lists that form a single group.
void setChosen(OptionList& list, int item) {
  for (int k = 0; k < list.count; ++k) list.items[k].state = k == item ? 1 : 0;
}

}  // namespace

OptionList& commandOptions(CommandOptions which) {
  switch (which) {
    case CommandOptions::WriteAscii: return gWriteAscii;
    case CommandOptions::Units: return gUnits;
    case CommandOptions::Misc: return gMisc;
    case CommandOptions::Print: return gPrint;
    case CommandOptions::PlotVariable: break;
  }
  return gPlotVariable;
}

void resetCommands() {
  gWriteAscii = kWriteAsciiStart;
  gUnits = kUnitsStart;
  gMisc = kMiscStart;
  gPrint = kPrintStart;
  gPlotVariable = plotVariableStart();
  printerPort = 1;
  xVariable = kS;
  yVariable = kT;
  resetClipboard();
  undoForget();
  lastTopic[0] = '\0';
}

// ===========================================================================
// Setup commands
// ===========================================================================
namespace {

void commandUnits() {
  setChosen(gUnits, gDoc.units == 1 ? kUnitsSi : 0);
  optionDialog(gUnits);
  gDoc.units = gUnits.items[kUnitsSi].state == 1 ? 1 : 0;
  drawAllWindows();
  gDoc.modified = 1;
}

// Both axes share one list, so it is marked afresh from the axis at hand. An item's index is the
// variable's number: choosing item 5 stores 5. Any dialog result other than 1 leaves the axis
// alone.
void commandPlotAxis(int16_t& axis) {
  setChosen(gPlotVariable, axis);
  if (optionDialog(gPlotVariable) != 1) return;
  const int chosen = firstChosen(gPlotVariable);
  if (chosen >= 0) axis = static_cast<int16_t>(chosen);
}

void commandMisc() {
  gMisc.items[kMiscAuto].state = autoCalculate == 1 ? 1 : 0;
  gMisc.items[kMiscNumbers].state = showNumbers == 1 ? 1 : 0;
  gMisc.items[kMiscEntropy].state = entropyCheckOn == 1 ? 1 : 0;
  gMisc.items[kMiscSound].state = soundEnabled == 1 ? 1 : 0;
  DiagramLook before;
  // Taken before the settings change, since redrawChangedBand needs the earlier look to compare
  // with.
  takeDiagramLook(before);
  optionDialog(gMisc);
  autoCalculate = gMisc.items[kMiscAuto].state;
  showNumbers = gMisc.items[kMiscNumbers].state;
  entropyCheckOn = gMisc.items[kMiscEntropy].state;
  // Sound uses 1 and -1, while the list uses 1 and 0, hence the conversion both ways.
  soundEnabled = gMisc.items[kMiscSound].state == 1 ? 1 : -1;
  redrawChangedBand(before);  // the numbers shown or not: every object
  gDoc.modified = 1;
}

void commandPrintSetup() {
  optionDialog(gPrint);
  // The port group comes first in the list, so a chosen port is found before the printer type:
  // LPT1 gives 1, COM3 gives 4.
  printerPort = static_cast<int16_t>(firstChosen(gPrint));
}

void commandCalculate() {
  calculateAll();
  drawAllWindows();
  if (edition().desktopWidgets) reportCalculation();
}

void commandClearStateVariables() {
  for (int s = 0; s < gDoc.stateCount; ++s) {
    for (int v = 0; v < kStateVars; ++v) {
      gDoc.states[s].var[v] = 0.0f;
      // The status is reset along with the value, as a zero alone could pass for a known quantity.
      gDoc.states[s].varStatus[v] = kUnknown;
    }
  }
  drawAllWindows();
  gDoc.modified = 1;
}

// ===========================================================================
// The command table
// ===========================================================================
struct Command {
  int code;
  int (*run)();
};

// Gives a void command the signature the table needs, with 1 as its result. commandQuit goes in
// unwrapped because its own result must reach the caller.
template <void (*F)()>
int always() {
  F();
  return 1;
}

void zoomIn() { zoomBy(kZoomStep); }
void zoomOut() { zoomBy(1.0f / kZoomStep); }
void editSpecieData() { openDataDialog(0, 2, -1); }
void xPlot() { commandPlotAxis(xVariable); }
void yPlot() { commandPlotAxis(yVariable); }
void entropyReport() { universeEntropyCheck(1); }

// Codes are menu*256 + item, so 513 is menu 2, item 1. They must stay unique, as the first match
// wins.
constexpr Command kCommands[] = {
    {0, always<commandOpen>},
    {1, always<commandClose>},
    {2, always<commandSaveAs>},
    {3, always<commandSave>},
    {4, always<commandWriteAscii>},
    {5, always<commandPrint>},
    {6, commandQuit},
    {256, always<commandUndo>},
    {257, always<commandCut>},
    {258, always<commandCopy>},
    {259, always<commandPaste>},
    {260, always<zoomIn>},
    {261, always<zoomOut>},
    {262, always<commandClearStateVariables>},
    {263, always<editSpecieData>},
    {264, always<commandRedo>},
    {512, always<commandUnits>},
    {513, always<xPlot>},
    {514, always<yPlot>},
    {515, always<commandMisc>},
    {516, always<commandPrintSetup>},
    {517, always<commandReadSpecies>},
    {768, always<commandCalculate>},
    {769, always<plotDiagram>},
    {770, always<redrawDrawingArea>},
    {771, always<commandRecord>},
    {772, always<commandPlayback>},
    {773, always<commandStop>},
    {1024, always<showFlowSummary>},
    {1025, always<showWorkHeatSummary>},
    {1026, always<entropyReport>},
    {1280, always<showHelp>},
    {1281, always<showErrorSuggestions>},
    {1282, always<commandLessons>},
};

}  // namespace

// An unknown code is reported and answered with 1, the same as an ordinary command, so it is never
// taken for a confirmed Quit.
int runCommand(int code) {
  for (const Command& c : kCommands)
    if (c.code == code) return c.run();
  diagnostic("ERR CMD1");
  return 1;
}
