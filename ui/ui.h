// User interface: boxes and buttons, the data windows and modal
// dialogs, the message box, the screen layout with menu bar and palette, the
// diagram editor, data windows and entry, specie editors, the text field
// editor, the mouse pointer and the diagram icons.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/document.h"
#include "input/input.h"
#include "reports/reports.h"

// ===========================================================================
// Boxes, buttons, saved boxes
// ===========================================================================
struct SavedBox;                            // the screen image under a dialog
SavedBox* openSavedBox(int left, int right, int top, int bottom);  // saves (rect + 2 px) and draws a raised box; nullptr when too large
void closeSavedBox(SavedBox* box);          // puts the image back and frees it (nothing for nullptr)
void discardSavedBox(SavedBox* box);        // frees it without touching the screen (nothing for nullptr)
class SavedBoxGuard {                       // frees a saved box on every way out of a dialog (CalcAbort, ProgramExit)
 public:
  explicit SavedBoxGuard(SavedBox* box) : box_(box) {}
  SavedBoxGuard(const SavedBoxGuard&) = delete;
  SavedBoxGuard& operator=(const SavedBoxGuard&) = delete;
  ~SavedBoxGuard() { discardSavedBox(box_); }
  explicit operator bool() const { return box_ != nullptr; }
  void close() { closeSavedBox(box_); box_ = nullptr; }  // the normal end: screen restored
 private:
  SavedBox* box_;
};
constexpr long kMaxSavedImage = 65500;      // larger screen images are refused, bytes
void drawRaisedBox(int left, int right, int top, int bottom);  // colour 15 inside, 7 outline inset 1, 8 on the edge
void drawInsetFrame(int left, int top, int right, int bottom, int colour1, int colour2);  // colour1 inset 1, colour2 inset 2
void drawButton(int left, int top, int right, int bottom, int innerColour, const char* text, int textColour);  // labelled, text centred

// ===========================================================================
// Message box
// ===========================================================================
int MessageBox(const char* text, int kind);  // kind 0 question, 1 message: 1 OK/acknowledged, 0 CANCEL, -1 not shown
int askChoice(const char* text, const char* const labels[3], int defaultAnswer);  // 0, 1 or 2 (the last also Esc); Enter gives the default, an answer's first letter chooses it
int waitPressOrKey(int16_t& x, int16_t& y);  // character of a key, kExtendedKey | scan code for an extended key, or 0 for a left press
constexpr int kExtendedKey = 0x100;          // waitPressOrKey: an arrow, function or other key without a character
void setMessageEcho(bool on);                // headless: every message and answered question on standard error (on at start)
struct MessageBoxGeometry {
  int left, right, top, bottom;              // the box
  int okLeft, okTop, okRight, okBottom;      // "OK" button (questions)
  int cancelLeft, cancelTop, cancelRight, cancelBottom;  // "CANCEL" button (questions)
};
MessageBoxGeometry messageBoxGeometry(const char* text);  // where MessageBox puts the box and its buttons, px
void installMessageBoxNotifier();            // the engine's messages and questions become message boxes (resetUi does it)

// Help > Error
void showErrorSuggestions();               // Help > Error: the suggestion per recorded code, then empty the log

// Start-up values of every UI global (runProgram calls these before anything else)
void resetUi();                             // layout, palette, tool, window stack, editor state
void resetDataUi();                         // data dialogs, specie editors, plots, summaries

// ===========================================================================
// Mouse pointer
// ===========================================================================
int initMouse();                            // -1 when a driver is present
void showPointer();
void hidePointer();
void setPointerShape(int request, bool remember);  // 0,1,3,4 a shape; 2 the remembered tool shape
void setPointerPosition(int x, int y);
int leftButtonUp();                         // 1 when the left button is not held (the event stream tells, leftButtonHeld)
int repeatStepUp();                         // a repeating arrow: 1 when the button is let go before the next step (live: 400 ms, then 15 a second)
void resetPointer();                        // remembered tool shape 0
int pointerShape();                         // the shape last set (0, 1, 3 or 4)
struct PointerShape {
  uint16_t screenMask[16];                  // AND mask, one row per entry, bit 15 the leftmost pixel
  uint16_t cursorMask[16];                  // XOR mask
  int hotX, hotY;                           // hot spot from the top-left corner, px
};
const PointerShape& pointerShapeData(int shape);  // the bitmaps of shape 0, 1, 3 or 4 (others give shape 0)

// ===========================================================================
// Screen layout, menu bar, palette (what the main loop routes with)
// ===========================================================================
struct Layout {
  int menuBarHeight;                        // ch + 7
  int iconHeight1, iconHeight2;             // palette icon height parameters
  int paletteEntryHeight;                   // 27 (480 lines) or 21 (350 lines)
  int paletteWidth;                         // 29
  int drawLeft, drawTop, drawRight, drawBottom;
  int hBarLeft;                             // drawLeft + 227
  int charWidth, charHeight;                // cw, ch: cell of the data font the layout was computed with
};
extern Layout gLayout;
extern int16_t currentTool;                 // selected palette tool (process type numbering)
void computeLayout();                       // from the screen size and the data font
bool inMenuBar(int y);
bool inPalette(int x, int y);
bool inPageButton(int x, int y);
bool inScrollBars(int x, int y);
int menuAt(int x, int* left);               // menu 0..5 (left x = index*60), -1 when x >= 360
int pullDownMenu(int menu, int left);       // item index or -1
int selectToolAt(int y);                    // the tool under y (refusals fall back to SHOW/MODIFY)
bool toolRefusedForFlowType(int tool);      // Compressor, Turbine, Rayleigh under USUF: the message, true
void checkToolAgainstFlowType();            // after a document came in: a refused current tool becomes SHOW/MODIFY
void togglePalettePage();                   // page 0 <-> 1, redraw and mark the selected tool
void drawMenuBar();
void drawPalette();
void drawStatusBoxes();                     // tool-name and document-name boxes
void redrawScreen();                        // menu bar, palette, status boxes, drawing area, windows
struct DiagramLook;
void showDocumentView(const DiagramLook* before = nullptr);  // drawing area, thumbs and status boxes of a document opened, cleared or restored (with `before`: only the band that changed)
extern int16_t palettePage;                 // palette page shown, 0 or 1
constexpr float kPaletteIconScale = 0.425f; // icon scale in the palette
void drawPaletteEntry(int tool, int colour);  // one palette entry (colour 1 normal, 12 selected); nothing off-page
void selectTool(int tool);                  // make `tool` current: name box, pointer shape, palette highlight
int toolPointerShape(int tool);             // pointer shape chosen with a tool (0, 1 or 4)
void showToolName(const char* text);        // tool name box at the bottom left
void showStatusMessage(const char* text);   // live feedback across the tool and document boxes, until the next press or key (tutorial: nothing)
void clearStatusMessage();                  // the boxes again, when a message shows
void showDocumentName(const char* text);    // document name box beside it
void drawScrollBars();                      // both bars with arrows and thumbs
bool inDrawingArea(int x, int y);           // drawLeft..drawRight, drawTop..drawBottom inclusive
struct MenuRecord {
  char title[10];
  int16_t itemCount;
  int16_t width;                            // pull-down width, pixels
  const char* items[10];
};
extern const MenuRecord kMenus[6];          // File, Edit, Setup, Misc, List, Help

// ===========================================================================
// Diagram editor and data windows (main-loop entries)
// ===========================================================================
void scrollBarPress(int x, int y);          // pan the diagram
void onDrawingAreaClick(int x, int y);      // act with currentTool
void redrawDrawingArea();                   // background, diagram, data windows

int windowAt(int x, int y);                 // topmost data window containing the point, or -1
void dragWindow(int i, int fromX = -1, int fromY = -1);  // the window follows the held button (from the press point when given)
int openDataDialog(int index, int kind, int window);  // 1 OK, -1 CANCEL, 2 REDUCE (kind 0 process, 1 state)
struct WindowRecord {
  int16_t left, right, top, bottom;
  int16_t kind;                             // 0 process, 1 state
  int16_t index;
};

// Editing the diagram (tools 0..12, 15, 16 add; 13 text; 14 SHOW/MODIFY)
constexpr float kIconScale = 0.65f;         // scale of state and process icons in the diagram
constexpr int kHitRadius = 10;              // pixels: an object is "at" a point this close
constexpr int32_t kNoDistance = 0x0FFFFFFF; // distance reported when nothing exists
void clampIntoDrawingArea(int& x, int& y);  // a new state's point pulled inside the drawing area less its margins
void clampLabelIntoDrawingArea(int& x, int& y, int length);  // a label's start so that its box lies in the drawing area (long ones from its left edge)
int addState(int x, int y, int kind);       // append a state at a screen point; 0 when 30 exist ("Too Many States.")
int addSourceState(int x, int y, int tool); // place an Infinite (0) or Finite (1) Source near the point; 1 placed
int addProcess(int type, int x, int y);     // rubber band from the state at (x, y) to the next press; 1 added
int checkNewConnection(int p);              // connection rules for the new process p; 1 accepted, 0 refused
int findStateNear(int x, int y, int32_t& distance);    // nearest state within kHitRadius or -1; distance always set
int findProcessNear(int x, int y, int32_t& distance);  // nearest process within kHitRadius or -1
int findTextAt(int x, int y, int32_t& distance);       // label whose box holds the point (distance 0) or -1
void pickObject(int x, int y);              // SHOW/MODIFY: open the data dialog of a state/process, edit a label
int enterTextLabels(int x, int y);          // Text tool: labels line by line; 0 when the 50-label limit stops it
void editTextLabel(int i);                  // edit label i in place (Esc restores it)
void drawState(int i);                      // state icon (with its source icon)
void drawProcess(int i);                    // line, arrowhead and icon of process i
void drawTextLabel(int i, int colour);      // label i in the colour (0 shown, 7 erased)
void eraseStateIcon(int i);                 // draw state i in the background colour
void eraseProcessIcon(int i);               // draw process i in the background colour
void drawArrowHead(int inlet, int exit, int colour);  // the two strokes at the exit state
bool isViewValid(float zoom);               // the screen stays inside the world square with the current pans
void zoomBy(float factor);                  // Zoom In 1.5 / Zoom Out 0.7; refused when the view would be invalid
void panHorizontal(int step);               // world units; taken back when the view would be invalid
void panVertical(int step);                 // world units; taken back when the view would be invalid
void drawThumbs();                          // both scroll-bar thumbs at the current pans

// ===========================================================================
// Window stack and dialogs
// ===========================================================================
constexpr int kMaxWindows = 4;
extern WindowRecord gWindows[kMaxWindows];  // index 0 bottom, the last on top
extern int16_t gWindowCount;                // 0..4
int openWindow(int left, int right, int top, int bottom, int kind, int index);  // 1, or 0 with "Too many windows already open."
void closeWindow(int i);                    // remove window i (the screen is not touched)
int raiseWindow(int i);                     // put window i on top; its new number
int findWindow(int index, int kind);        // window showing that object, or -1
void drawWindow(int i);                     // raised box and contents
void drawAllWindows();                      // bottom to top
void eraseWindow(int i);                    // background, diagram and the other windows in its rectangle
void eraseRectangle(int left, int top, int right, int bottom);  // background, diagram and every window there
void drawWindowContents(int i);             // contents of data window i over its raised box (data windows code)
struct WindowLines {                        // what a data window shows besides its box and title
  int16_t shown;                            // 0: its object is gone (only the box)
  int16_t count;                            // lines
  int16_t var[kStateVars];                  // each line's variable
  double value[kStateVars];                 // as shown, in the display units
  int16_t status[kStateVars];               // the status letter
};
void windowLines(int i, WindowLines& out);  // the lines data window i shows

// What the diagram draws, object by object: taken before an edit, it tells
// the rows of the drawing area the edit changed (redrawChangedBand).
struct DiagramLook {
  struct Drawn {
    int16_t shown;                          // 1 when the object draws anything
    int16_t kind;                           // a state's kind, a process's type
    int16_t x1, y1, x2, y2;                 // a state's or label's point; a process's inlet and exit points
  };
  int16_t showNumbers, charWidth, charHeight;
  float screenScale;
  Drawn states[kMaxStates], processes[kMaxProcesses], labels[kMaxTexts];
  char labelText[kMaxTexts][kTextBufferSize];
  int16_t windowCount;
  WindowRecord windows[kMaxWindows];
  WindowLines windowShows[kMaxWindows];      // what each window shows
};
void takeDiagramLook(DiagramLook& look);    // what the diagram draws now
// Repaints the rows of the drawing area where the diagram now differs from
// `before` (old and new places of every object that changed, of the data
// windows that moved, closed or opened, and of what was drawn one object at
// a time since the last redraw), then the data windows over the band or
// showing other lines, and every window above them; the same picture as
// redrawDrawingArea.
void redrawChangedBand(const DiagramLook& before);

struct OptionItem {
  const char* label;
  int16_t state;                            // 1 chosen
  int16_t first, last;                      // exclusive group first..last; first -1 for an independent item
};
struct OptionList {
  int16_t count;                            // at most 10
  OptionItem items[10];
};
int optionDialog(OptionList& list);         // 1 OK (states copied in), 0 CANCEL, -1 not shown
int listSelector(int count, const char* const* names, char* name, int nameCapacity, bool editable,
                 bool proposeFirst = true);  // index, count for a new typed name, -1 CANCEL/empty; an empty name starts as the first listed unless !proposeFirst

// ===========================================================================
// Text field editor
// ===========================================================================
extern int16_t insertMode;                  // 0 overwrite, 1 insert; kept for the whole run
// What an entry must be before a field takes it: false refuses it with the
// reason (the field ends as with Esc, the old value kept); true may rewrite
// the text into the form the field stores (a unit converted).
struct FieldCheck {
  bool (*accept)(char* text, int capacity, char* why, int whyCapacity, void* context) = nullptr;
  void* context = nullptr;
};
int editField(int x, int y, char* buffer, int n, int background, int textColour, int caretStart,
              const FieldCheck* check = nullptr);  // 13, 27, 26, 9 (Tab, live fields), kFieldBackTab or -1 (press outside)
constexpr int kFieldBackTab = 0x100 + 15;   // a live field ended by Shift+Tab
// The edition's widget rules (installed by the program): desktop fields
// select the whole value when they open, insert what is typed, refuse what
// their check refuses; while a recording plays, fields work as they were
// recorded whatever the rule.
struct UiRules {
  bool desktopFields = false;
  bool statusMessages = false;              // feedback in the status area; the document box shows the name's start
  bool fileDialogs = false;                 // file dialogs as described at chooseFile
  bool lessonsMenu = false;                 // Help > Lessons and Edit > Redo
  bool chartLabelsApart = false;            // the chart's origin labels never overlap
  const char* programFolder = "";           // where the example documents are (with fileDialogs)
};
void setUiRules(const UiRules& rules);
const UiRules& uiRules();
bool desktopFieldsNow();                    // the rule holds and the live user types
void drawFieldText(const char* text, int x, int y, int capacity, int background, int textColour, bool padToCapacity);  // text on its cells (one more when capacity > 0)
void drawFieldChar(int character, int x, int y, int background, int textColour);  // one character cell

// ===========================================================================
// Icons
// ===========================================================================
extern int16_t showNumbers;                 // 1: diagram icons carry their numbers ("Show Numbers")
void drawStateIcon(int x, int y, float s, int colour, int number);  // disc of radius 5s; number -1: none
void drawInfiniteSourceIcon(int x, int y, float s, int colour, int labelColour);  // disc with the infinity sign, connector to the right
void drawFiniteSourceIcon(int x, int y, float s, int colour);  // tank with its pipe to the right
void drawProcessIcon(int type, int x, int y, float s, int colour, int labelColour, int number);  // number -1: none

// ===========================================================================
// Data windows
// ===========================================================================
// Object kinds of data dialogs: 0 process, 1 state, 2 specie table.
int visibleLines(int kind, int index, int* vars);  // variables shown for a process (0) or state (1), in order; count
float parseNumber(const char* text);        // typed number: decimal, or mantissa 'e' exponent (exponent at most 35)
// Live entries (ui_entry.cpp): the text must be wholly a number, with an optional unit after it.
bool readEntryNumber(const char* text, double& value, char* unit, size_t unitCapacity);  // false: not wholly a number (unit lower-cased, "" when none)
void shortestNumberText(double value, char* out, int capacity);  // the shortest text parseNumber reads as the same float
bool acceptValueEntry(bool process, int index, int var, char* text, int capacity, char* why, int whyCapacity);  // unit converted, range asked of the rules room; text rewritten
bool acceptPlainNumber(char* text, int capacity, double low, double high, char* why, int whyCapacity);  // a number without unit within low..high
float clampStateValue(int state, float value, int var);  // SI value limited to the variable's range for that mixture
float clampProcessValue(float value, int var);  // W, Q, eff within +-1.01e30; the others within 1e-10..1.01e30
bool stateLineEditable(int state, int var);  // a data-dialog press may edit it (input checks may show messages)
bool processLineEditable(int process, int var);
long dataDialogsOpened(int& kind, int& index);  // how many data dialogs of states and processes opened so far; the last one's object
void storeStateEntry(int state, int var, const char* text);  // shown units -> SI, clamped, status 'U'
void storeProcessEntry(int process, int var, const char* text);  // the same, flow coupling, polytropic check
bool clearStateLine(int state, int var);    // 'C'/'U' -> 0.0 '?'; false when the press may not clear it
bool clearProcessLine(int process, int var);  // flows: all three cleared, end states freed, network solved
void recalculateAfterEntry();               // with Auto Calculate: calculate and redraw every data window

// Specie editors
int openSpecieDialog(int specie);           // the specie table editor starting at `specie`; 1 OK, -1 CANCEL
int editComposition(int state);             // composition editor of a state; 1 OK, -1 CANCEL (the SPECIES button)
void removeSpecieDownstream(int specie, int state);  // drop the specie from every state fed from `state`, onward
bool deleteSpecie(int specie);              // remove it from the table and every composition (renumbered); false for the last one
int addSpecie();                            // append "NEW" (below 19 species); its index, or -1

// ===========================================================================
// Named press targets (scripted input finds what to press here)
// ===========================================================================
void noteTarget(const char* name, int left, int top, int right, int bottom);  // drawing code: a named target is on the screen
void forgetTargets();                       // at start-up
void noteOptionTarget(const char* label, int left, int top, int right, int bottom);  // an option-dialog line ("option:Label")
void noteListTarget(const char* name, int left, int top, int right, int bottom);     // a list-selector line ("list:Name")
void noteSpecieTarget(const char* name, int left, int top, int right, int bottom);   // a composition-editor name ("specie:Name")
void noteFractionTarget(const char* name, int left, int top, int right, int bottom); // its fraction ("fraction:Name")
bool targetPoint(const char* name, int& x, int& y);  // centre of the latest target of that name still on the screen
void forgetTargetsIn(int left, int top, int right, int bottom);  // painted over: targets drawn there are gone
void noteBoxOpened(int left, int top, int right, int bottom);  // a saved box opens: what it covers is hidden
void noteBoxClosed();                       // the last saved box closes: its targets are gone, the ones below show again
void dataDialogTargetName(char* out, size_t capacity, int kind, int index);  // "dialog:state 3": the open data dialog
bool menuTitlePoint(const char* title, int& x, int& y);  // centre of a menu title
bool menuItemPoint(const char* title, const char* item, int& x, int& y);  // a point on a pull-down item
int paletteToolPage(int tool);              // palette page that holds the tool
bool paletteToolPoint(int tool, int& x, int& y);  // centre of the tool's entry on its page
bool pageButtonPoint(int& x, int& y);       // the "KX" page button
bool dataDialogValuePoint(int kind, int index, int var, int& x, int& y);   // the value of a line of the open data dialog
bool dataDialogLetterPoint(int kind, int index, int var, int& x, int& y);  // its status letter
bool dataDialogFieldStart(int kind, int index, int var, int& x, int& y);   // the first character of its edit field

// ===========================================================================
// Summary windows
// ===========================================================================
void showFlowSummary();                    // List > PFSummary: one column per process, page by page
void showWorkHeatSummary();                // List > WQSummary: work and heat totals of the diagram
void showReferenceProperties(int state);   // reference properties of a state's mixture, over a saved box
struct FlowColumn {
  float pMin, pMax, tMin, tMax;            // inlet and exit values ordered, display units
  float moleWt;                            // the inlet mixture's, kg/kg-mole in either unit system
  float moles, mass, volume;               // MO, MA, VR in display units
};
FlowColumn flowSummaryColumn(int process); // the numbers of one flow-summary column
int flowSummaryColumnsPerPage();           // process columns one page of the flow summary holds
void workHeatValues(const WorkHeatTotals& t, float* values, bool& efficiencyKnown);  // the ten shown values, display units; efficiency known when heat goes in
void referenceValues(int state, float* values);  // the nine panel values (Ref H, P, T, U, S, R, cp(298), cp(T), MW), SI

// ===========================================================================
// Property plots
// ===========================================================================
constexpr int kMaxTicks = 20;
extern const char* const kPlotVariableItems[7];  // "P Pressure" .. "Z Availability" (state variables 0..6)
extern int16_t xVariable, yVariable;       // plot axes, state variable indexes 0..6 (S and T at start-up)
struct PlotRange {
  float xMin, xMax, yMin, yMax;            // SI values of the axis variables
};
extern PlotRange gPlotRange;               // the range of the last plot
void plotDiagram();                        // Misc > Plot: the chart of every complete state and process
// Keys the shown chart answers besides closing: set by the shell where the
// edition allows (S saves, P prints, a line under the chart says so); unset,
// any key or click closes the chart.
struct PlotKeys {
  const char* footLine = nullptr;          // shown under the chart
  void (*save)() = nullptr;                // S: the chart to a file
  void (*print)() = nullptr;               // P: the chart to the printer
};
extern PlotKeys gPlotKeys;
int sampleProcess(int process, bool measureOnly);  // walk a process path on scratch state 30; 1
float niceStep(float x);                   // a rounded tick step near x (1, 2, 3, 4, 5, 6 ... times a power of 10)
int axisTicks(float* ticks, float step, float& max, float& min);  // ticks from min to max; count (limits adjusted)
float roundTo4Digits(float x);             // x as "%-13.4g" prints it
void plotText(float px, float py, int alignment, int angle, int colour, const char* format, ...);  // text at a page point
void pagePoint(float px, float py, int& x, int& y);  // page fractions (x from the left, y from the bottom) to pixels

// ===========================================================================
// File dialog, file listing, data font metrics (ui_files.cpp)
// ===========================================================================
constexpr int16_t kStartCharWidth = 8;     // charWidth and lineHeight until the data font is set up
constexpr int16_t kStartLineHeight = 14;
int chooseFile(const char* pattern, char* path, int capacity, bool mustExist, bool proposeListed = true,
               const char* title = nullptr, bool offerLocal = false);  // file dialog: >= 0 chosen (path updated), < 0 cancelled; !proposeListed: only `path` is proposed; offerLocal: its last line is the platform's localFileEntry, where there is one
// The live file dialog (uiRules().fileDialogs): its title and folder shown,
// the folder of the suggested path listed (and the program folder's files of
// the pattern beside it), Enter in the name field is OK, an empty name says why.
void setListSelectorCaption(const char* title, const char* folder);  // the next listSelector shows them (nullptr: none)
int offerSpeciesSave();                    // a changed specie table offered for saving: 1 go on, 0 the user cancelled the save
extern int16_t charWidth;                  // data font: average character width, px
extern int16_t lineHeight;                 // data font: pixel height
constexpr int kFileListCapacity = 100;     // names a listing holds; listFiles stores at most 98
constexpr int kFileListNameSize = 100;     // bytes per name, NUL included
struct FileList {
  int count;
  char names[kFileListCapacity][kFileListNameSize];
};
int listFiles(const char* directory, const char* pattern, FileList& list);  // sorted plain-file names, at most 98 (the program's own temporary files left out)
