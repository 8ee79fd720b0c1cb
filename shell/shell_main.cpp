// Program entry, start-up, the main loop with its recovery point, and the
// orderly shutdown.
//
//   runProgram       argument check, start-up 1..10, the loop, the exit status
//   screenStartUp    fonts, video mode, logo and title, data font, mouse, layout
//   mainLoop         one event at a time, routed by screen region
//   recover          after an abandoned calculation: message, code 0, screen rebuilt
//   shutdown         files closed, this run's temporary files deleted, title
//
// A calculation is abandoned by throwing CalcAbort, which only the main loop
// catches; shutdown throws ProgramExit, which only runProgram catches.
// Everything between must release what it holds through guards
// (SavedBoxGuard, FileHandle).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calc/calc.h"
#include "document/document.h"
#include "engine/engine.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "ui/ui.h"

char programDir[kPathCapacity];
static bool gMainLoopReading = false;  // the main loop itself waits for the event being read

namespace {

constexpr const char* kUsage = "Usage: kxtutor #    (# = 1,2,3,4, or 5)\n";
constexpr const char* kLiveUsage =
    "Usage: kalvex [--scale N] [DOCUMENT | --lesson N | --play FILE.rec]\n";
constexpr const char* kLiveHelp =
    "Kalvex, live edition: draw a process diagram of ideal-gas mixtures and calculate it.\n"
    "\n"
    "  DOCUMENT         open this document (.kx1) at start-up\n"
    "  --lesson N       play lesson N (1..5), then the diagram is yours\n"
    "  --play FILE.rec  play a recording, then the diagram is yours\n"
    "  --scale N        window scale 1..16 (default: the largest that fits the display)\n"
    "  --help           this text\n"
    "  --version        the program version\n";
constexpr const char* kCantOpenDocument = "File not found, or could not be read.";
constexpr int kUsageStatus = 2;
constexpr int kWriteFailedStatus = 1;       // an output the run was asked for could not be written
constexpr int kNoRecordingStatus = 1;       // the recording to play is missing or unreadable
constexpr int kSignalStatusBase = 128;      // a run a signal ended leaves with 128 + its number, as a shell reports it
constexpr const char* kNameTooLong = "Document name too long.";
constexpr int kMaxWindowScale = 16;
constexpr const char* kPathTooLong = "Path too long.\n";
constexpr const char* kNoFont = "Error: can't register font.\n";
constexpr const char* kNoGraphics = "Incompatible graphics card.\n";
constexpr const char* kNoMouse = "Bad or missing mouse driver.";
constexpr const char* kBadGraphics = "Bad Graphics Op.: %d\n";

constexpr float kScale480 = 1.0f;
constexpr float kScale350 = 0.7292f;
constexpr float kEgaBelow = 0.9f;
constexpr int kBackground = 7;
constexpr int kSelectedTool = 12;           // palette entry colour of the selected tool
constexpr int kLeftButton = 1;

constexpr int kMaxTemporaryFiles = 16;
char gTemporaryFiles[kMaxTemporaryFiles][kPathCapacity];
int gTemporaryCount = 0;
char gPrivateFolder[kPathCapacity];             // made when the program folder cannot be written ("" until then)
DocumentFormReader gOtherForm = nullptr;  // documents in another form (live edition)
bool gDataBesideProgram = true;      // programDir is the program's own folder (a build), not an installation's data folder

// What sets the two editions apart; everything else is one program.
constexpr EditionRules kTutorialEdition = {
    "kxtutor", "Tutorial Version",
    /*liveInput*/ false, /*playbackEndsProgram*/ true, /*failedOpenEnds*/ true,
    /*recordsEvents*/ false, /*prints*/ false, /*documentTitle*/ false, /*keepsRecovery*/ false, /*windowScale*/ 2,
    /*savesCharts*/ false};
constexpr EditionRules kLiveEdition = {
    "kalvex", "Live Version",
    /*liveInput*/ true, /*playbackEndsProgram*/ false, /*failedOpenEnds*/ false,
    /*recordsEvents*/ true, /*prints*/ true, /*documentTitle*/ true, /*keepsRecovery*/ true, /*windowScale*/ 0,
    /*savesCharts*/ true};
const EditionRules* gEdition = &kTutorialEdition;

// What the live edition was asked to do at start-up.
struct LiveStart {
  const char* document = nullptr;
  const char* recording = nullptr;
  int lesson = -1;
  const char* problem = nullptr;   // what was wrong with the command line, shown once the window is up
};
LiveStart gLiveStart;
char gShownTitle[kFileNameSize + 32];

bool gGraphicsUp = false;            // a graphics mode is set (messages go to the box)
bool gShuttingDown = false;
int gEndStatus = 0;                  // the exit status the orderly end leaves with

// A failure before the screen works: one line on standard output, then out.
[[noreturn]] void exitEarly(const char* message, int status = 0, FILE* stream = stdout) {
  if (gGraphicsUp) {
    grTextMode();
    gGraphicsUp = false;
  }
  std::fputs(message, stream);
  std::fflush(stream);
  throw ProgramExit{status};
}

// Program folder from argument 0: a path with a '/' is resolved itself (so
// a copy of the program in another folder uses that folder, and a link
// leads to the program it names), a bare name through the running
// executable. The data are beside the program in a build; an installed
// program finds them in the installation's data folder.
void findProgramDir(const char* argv0) {
  char path[kPathCapacity];
  if (!executablePath(argv0, path, sizeof path)) std::snprintf(path, sizeof path, "%s", argv0 ? argv0 : "");
  const size_t length = std::strlen(path);
  if (length + 1 >= sizeof programDir) exitEarly(kPathTooLong, 1, stderr);
  char* slash = std::strrchr(path, '/');
  if (slash) {
    slash[1] = '\0';
  } else {
    path[0] = '\0';
  }
  if (!findDataFolder(path, programDir, sizeof programDir))
    std::snprintf(programDir, sizeof programDir, "%s", path);
  gDataBesideProgram = std::strcmp(programDir, path) == 0;
}

void screenStartUp(bool withLogo) {
  grUnregisterFonts();
  if (grRegisterFonts(programDir[0] ? programDir : ".") <= 0) exitEarly(kNoFont);
  if (grSetMode(VideoMode::Vga480)) {
    gDoc.screenScale = kScale480;
  } else if (grSetMode(VideoMode::Ega350)) {
    gDoc.screenScale = kScale350;
  } else {
    gGraphicsUp = true;  // restore the text mode on the way out
    exitEarly(kNoGraphics);
  }
  gGraphicsUp = true;
  screenWidth = static_cast<int16_t>(grWidth());
  screenHeight = static_cast<int16_t>(grHeight());
  grSetFillStyle(1, kBackground);
  grSetTextDirection(false);
  grClear(kBackground);
  if (withLogo) {
    showLogo();
    showTitle();
    grClear(kBackground);
  }
  setUpDataFont();
  if (initMouse() != -1) {
    MessageBox(kNoMouse, 1);
    shutdown();
  }
  computeLayout();
  drawMenuBar();
  drawPalette();
  drawPaletteEntry(currentTool, kSelectedTool);
  drawStatusBoxes();
  drawScrollBars();
}

// The lesson titles of the scripts the recordings were compiled from.
constexpr const char* kLessonTitles[] = {
#include "lesson_titles.inc"
};
constexpr int kLessonCount = sizeof kLessonTitles / sizeof kLessonTitles[0];

// The tutorial edition's window: the product and the lesson it plays.
void showLessonTitle(int lesson) {
  char title[160];
  if (lesson >= 1 && lesson <= kLessonCount && kLessonTitles[lesson - 1][0] != '\0')
    std::snprintf(title, sizeof title, "%s - %s", kProductName, kLessonTitles[lesson - 1]);
  else
    std::snprintf(title, sizeof title, "%s", kProductName);
  windowTitle(title);
}

// Headless with no live input watched: nobody is there to carry on after a
// recording that cannot be played.
bool nobodyCarriesOn() { return platformHeadless() && !gObservers.liveWait; }

void openLessonRecording(int lesson) {
  char name[40];
  lessonFileName(name, sizeof name, gDoc.screenScale, lesson);
  std::snprintf(recordingPath, sizeof recordingPath, "%s", name);
  char path[kPathCapacity];
  pathInProgramDir(path, sizeof path, name, "");
  // a lesson whose recording is missing or unreadable ends the run as a failure
  gEndStatus = kNoRecordingStatus;
  const bool opened = openPlayback(path);
  gEndStatus = 0;
  if (!opened && nobodyCarriesOn()) endWithStatus(kNoRecordingStatus);
}

}  // namespace

// The window title of the live edition: the document's name, a '*' while it
// has changes that are not saved, and whether a recording plays or is made.
void showDocumentTitle() {
  if (!gEdition->documentTitle) return;
  const char* name = gDoc.fileName[0] ? gDoc.fileName : kUntitledName;
  if (const char* slash = std::strrchr(name, '/'); slash && slash[1]) name = slash + 1;
  const char* activity = playbackRunning() ? " - playing" : (recordingRunning() ? " - recording" : "");
  char title[sizeof gShownTitle];
  std::snprintf(title, sizeof title, "%s%s - %s%s", name, gDoc.modified ? " *" : "", kProductName, activity);
  if (std::strcmp(title, gShownTitle) == 0) return;
  std::memcpy(gShownTitle, title, sizeof gShownTitle);
  windowTitle(title);
}

namespace {

// A confirmed Quit ends the program, except that in the live edition a Quit
// made by a recording only ends the recording: the user carries on.
void quitConfirmed() {
  if (gEdition->liveInput && lastEventRecorded()) {
    stopPlayback();
    return;
  }
  shutdown();
}

void recover() {
  clearFloatingPoint();
  MessageBox(msg::kUnrealisticData, 1);
  recordError(0);
  screenStartUp(false);
  showPointer();
  redrawScreen();
}

// A left press, routed by the region it falls in. Returns false when the
// press was on the menu bar outside every title (nothing else happens then).
bool routePress(int x, int y) {
  if (inMenuBar(y)) {
    int left = 0;
    const int menu = menuAt(x, &left);
    if (menu < 0) return false;
    const int item = pullDownMenu(menu, left);
    if (item >= 0 && runCommand(menu * 256 + item) < 0) quitConfirmed();
  } else if (inPalette(x, y)) {
    selectToolAt(y);
  } else if (inPageButton(x, y)) {
    togglePalettePage();
  } else if (inScrollBars(x, y)) {
    scrollBarPress(x, y);
  } else if (const int window = windowAt(x, y); window >= 0) {
    // Released within 100 ms: a click that opens the window's object;
    // still held: the window follows the pointer.
    delay(100);
    if (leftButtonUp()) {
      const WindowRecord& record = gWindows[window];
      openDataDialog(record.index, record.kind, window);
    } else {
      dragWindow(window);
    }
  } else {
    gDoc.modified = 1;
    invalidateUndo();
    onDrawingAreaClick(x, y);
  }
  return true;
}

void checkGraphicsStatus() {
  const int status = grStatus();
  if (status == kGrOk || status == kGrClipped) return;
  char message[40];
  std::snprintf(message, sizeof message, kBadGraphics, status);
  MessageBox(message, 1);
  shutdown();
}

// One pass of the main loop: read, route, set the pointer shape.
void handleNextEvent() {
  int16_t x = 0, y = 0, buttons = 0, key = 0;
  gMainLoopReading = true;
  const int kind = readEvent(x, y, buttons, key);
  gMainLoopReading = false;
  clearFloatingPoint();  // whatever runs now starts without a fault
  if (kind == 1) {
    if ((buttons & kLeftButton) && !routePress(x, y)) {
      if (gObservers.mainLoop) gObservers.mainLoop(kind);
      return;  // the menu bar outside every title: no status check, no pointer change
    }
    checkGraphicsStatus();
  } else if (kind == 0 && buttons == kQuitKey) {
    if (runCommand(kQuitCommand) < 0) quitConfirmed();  // Ctrl+Q and the window's close button
  } else if (kind == -2) {
    if (gEdition->liveInput) shutdown();  // no one is left to give input (no display)
    MessageBox(kBadPlaybackText, 1);
    shutdown();
  } else if (kind != 0 && kind != -1) {
    diagnostic("ERR 47");
    int16_t px = 0, py = 0;
    waitPressOrKey(px, py);
    shutdown();
  }
  setPointerShape(inDrawingArea(x, y) && windowAt(x, y) < 0 ? 2 : 0, false);
  showDocumentTitle();
  keepRecoveryCopy(false);
  if (gObservers.mainLoop) gObservers.mainLoop(kind);
}

// The loop ends only through shutdown (end of the recording, Esc, Quit, a
// graphics failure); every pass consumes an event of the recording.
[[noreturn]] void mainLoop() {
  bool recovering = false;
  for (;;) {
    try {
      if (recovering) {
        recovering = false;
        recover();
      }
      for (;;) handleNextEvent();
    } catch (const CalcAbort&) {
      recovering = true;
    }
  }
}

// Every global the program keeps goes back to its start-up value, so that a
// second run in the same process starts as the first did.
void resetProgramState() {
  programDir[0] = '\0';
  gDataBesideProgram = true;
  gMainLoopReading = false;
  gGraphicsUp = false;
  gShuttingDown = false;
  gEndStatus = 0;
  clearTerminationSignal();
  resetRecovery();
  resetTemporaryFiles();
  resetRecordCommands();
  resetPlayback();
  resetTiming();
  soundEnabled = 1;
  charWidth = kStartCharWidth;
  lineHeight = kStartLineHeight;
  resetEngine();
  setDiagnosticStream(stdout);  // the program's internal-check lines go to its standard output
  resetUi();
  resetDataUi();
  resetCommands();
  resetPointer();
  gShownTitle[0] = '\0';
  clearFloatingPoint();
}

bool numberArgument(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  const long n = text ? std::strtol(text, &end, 10) : 0;
  if (!text || end == text || *end != '\0' || n < low || n > high) return false;
  value = static_cast<int>(n);
  return true;
}

// kalvex [--scale N] [DOCUMENT | --lesson N | --play FILE.rec]
void readLiveArguments(int argc, char** argv) {
  gLiveStart = LiveStart{};
  int scale = gEdition->windowScale;
  int starts = 0;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--help") == 0) {
      std::fputs(kLiveUsage, stdout);
      exitEarly(kLiveHelp);
    }
    if (std::strcmp(a, "--version") == 0) {
      exitEarly("kalvex (Kalvex) " KX_RELEASE "\n");
    }
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(a, "--scale") == 0) {
      if (!hasValue || !numberArgument(argv[++i], 1, kMaxWindowScale, scale)) exitEarly(kLiveUsage, kUsageStatus, stderr);
    } else if (std::strcmp(a, "--lesson") == 0) {
      if (!hasValue || !numberArgument(argv[++i], 1, 99, gLiveStart.lesson)) exitEarly(kLiveUsage, kUsageStatus, stderr);
      ++starts;
    } else if (std::strcmp(a, "--play") == 0) {
      if (!hasValue) exitEarly(kLiveUsage, kUsageStatus, stderr);
      gLiveStart.recording = argv[++i];
      ++starts;
    } else if (a[0] == '-' && a[1] != '\0') {
      exitEarly(kLiveUsage, kUsageStatus, stderr);
    } else {
      gLiveStart.document = a;
      ++starts;
    }
  }
  if (starts > 1) exitEarly(kLiveUsage, kUsageStatus, stderr);
  if (gLiveStart.document && std::strlen(gLiveStart.document) >= kFileNameSize) {
    std::fprintf(stderr, "kalvex: document name too long: %s\n", gLiveStart.document);
    gLiveStart.problem = kNameTooLong;  // said again in the window
    gLiveStart.document = nullptr;
  }
  windowScale(scale);
}

// The live edition's start: a document, a lesson or a recording (a failure
// leaves the empty document and the user carries on).
void startLive() {
  inputLive(true);
  showDocumentTitle();
  if (gLiveStart.problem) MessageBox(gLiveStart.problem, 1);
  // unsaved work of a run that ended is offered first; taken, it replaces the start
  if (offerRecovery()) {
    selectLabelTables();
    redrawDrawingArea();
    drawStatusBoxes();
    showDocumentTitle();
    return;
  }
  if (gLiveStart.document) {
    const int otherForm = readOtherDocumentForm(gLiveStart.document);
    if (otherForm < 0 && readDocument(gLiveStart.document) == 1) {
      std::snprintf(gDoc.fileName, sizeof gDoc.fileName, "%s", gLiveStart.document);
      gDoc.modified = 0;
    } else if (otherForm != 1) {
      MessageBox(kCantOpenDocument, 1);
      clearDocument();
    }
    selectLabelTables();
    redrawDrawingArea();
    drawStatusBoxes();
    showDocumentTitle();
  } else if (gLiveStart.lesson > 0) {
    openLessonRecording(gLiveStart.lesson);
  } else if (gLiveStart.recording) {
    std::snprintf(recordingPath, sizeof recordingPath, "%s", gLiveStart.recording);
    // headless, nobody carries on: a recording that cannot be played fails the run
    if (!openPlayback(gLiveStart.recording) && nobodyCarriesOn()) endWithStatus(kNoRecordingStatus);
  }
}

void startUp(int argc, char** argv) {
  if (gEdition->liveInput) {
    readLiveArguments(argc, argv);
  } else {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) exitEarly("kxtutor (Kalvex) " KX_RELEASE "\n");
    int lesson = 0;
    if (argc != 2 || !numberArgument(argv[1], 1, kLessonCount, lesson)) exitEarly(kUsage, kUsageStatus, stderr);
    windowScale(gEdition->windowScale);
  }
  delay(2);
  // Floating-point faults are not trapped: the engine records a result that
  // overflows, and the calculation asks checkFloatingPoint after every relation.
  clearFloatingPoint();
  findProgramDir(argv[0]);
  gDoc.flowType = kUndecided;
  selectLabelTables();
  resetState(0);
  resetProcess(0);
  if (!gEdition->liveInput) showLessonTitle(lessonNumber(argv[1]));
  if (!platformStart()) exitEarly(kNoGraphics);
  screenStartUp(true);
  setPointerShape(0, false);
  showPointer();
  if (gEdition->liveInput)
    startLive();
  else
    openLessonRecording(lessonNumber(argv[1]));
}

}  // namespace

const EditionRules& edition() { return *gEdition; }

void installDocumentFormReader(DocumentFormReader reader) { gOtherForm = reader; }
// A document read from another form (JSON) has no binary file yet: it is
// unnamed and unsaved, so File > Save asks for a name instead of writing the
// binary form over the text the user gave.
int readOtherDocumentForm(const char* path) {
  const int read = gOtherForm != nullptr && path != nullptr ? gOtherForm(path) : -1;
  if (read == 1) {
    gDoc.fileName[0] = '\0';
    gDoc.modified = 1;
  }
  return read;
}

int runProgram(int argc, char** argv, Edition which) {
  gEdition = which == Edition::Live ? &kLiveEdition : &kTutorialEdition;
  installChartKeys();
  resetProgramState();
  installInputHost();
  watchTerminationSignals();
  int status = 0;
  try {
    startUp(argc, argv);
    mainLoop();
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  closeRecordingFiles();
  if (gGraphicsUp) grTextMode();
  gGraphicsUp = false;
  inputLive(false);
  platformStop();
  return status;
}

bool mainLoopWaiting() { return gMainLoopReading; }

// The event source learns the edition's rules and the shell's reactions.
void installInputHost() {
  InputHost host;
  host.liveInput = gEdition->liveInput;
  host.playbackEndsProgram = gEdition->playbackEndsProgram;
  host.recordsEvents = gEdition->recordsEvents;
  host.message = [](const char* text) { MessageBox(text, 1); };
  host.end = [] { shutdown(); };
  host.closeRequested = endOnCloseOrSignal;
  host.idle = [] { keepRecoveryCopy(false); };
  host.mainLoopWaiting = mainLoopWaiting;
  host.pointerMoved = [](int x, int y) { setPointerPosition(x, y); };
  host.titleChanged = showDocumentTitle;
  host.textEntryPace = [] { return currentTool == kTextTool; };
  setInputHost(host);
}

namespace {

// The orderly end; the title screen stays 2.5 s unless the window was closed
// or a signal ended the program. A signal keeps the unsaved work's recovery
// copy; every other end removes it.
[[noreturn]] void endProgram(bool title, int signal = 0) {
  if (gShuttingDown) throw ProgramExit{gEndStatus};  // a failure inside the shutdown itself
  gShuttingDown = true;
  if (signal) {
    keepRecoveryCopy(true);
    gEndStatus = kSignalStatusBase + signal;
  } else {
    dropRecoveryCopy();
  }
  if (gObservers.shutdown) gObservers.shutdown();
  writeFinalShot();
  hidePointer();
  grResetClip();
  grClear(kBackground);
  if (!finishRecording()) std::fprintf(stderr, "%s: cannot write the recording\n", gEdition->program);
  closeRecordingFiles();
  deleteTemporaryFiles();
  // Scripts can ask for the document a run leaves (what a lesson built);
  // one that cannot be written makes the run fail.
  int status = gEndStatus;
  if (const char* out = getEnv("KX_DOCUMENT_OUT")) {
    if (*out && !writeDocument(out)) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", gEdition->program, out, lastWriteFailure());
      status = kWriteFailedStatus;
    }
  }
  if (title && !signal) showTitle();
  grUnregisterFonts();
  grTextMode();
  gGraphicsUp = false;
  throw ProgramExit{status};
}

}  // namespace

[[noreturn]] void shutdown() { endProgram(true); }

[[noreturn]] void endWithStatus(int status) {
  gEndStatus = status;
  endProgram(true);
}

// Asked wherever the program waits for an event: a signal that asks the
// program to end ends it in order from here.
bool endOnCloseOrSignal() {
  if (const int signal = terminationSignal()) {
    if (gShuttingDown || !gGraphicsUp) return true;  // ending already, or not yet up: only stop waiting
    endProgram(false, signal);
  }
  return endOnCloseButton();
}

bool endOnCloseButton() {
  // the live edition takes the close button through File > Quit
  if (gEdition->liveInput || !windowCloseRequested()) return false;
  if (gShuttingDown || !gGraphicsUp) return true;  // ending already, or not yet up: only stop waiting
  endProgram(false);
}

// ---------------------------------------------------------------------------
// Paths and temporary files
// ---------------------------------------------------------------------------
void joinFileName(char* out, size_t capacity, const char* directory, const char* name, const char* ext) {
  if (!out || capacity == 0) return;
  const char* dir = directory ? directory : "";
  const char* base = name ? name : "";
  const char* extension = ext ? ext : "";
  // Only the name decides about the extension: a folder with a '.' in it
  // must not lose the rest of the path.
  const char* slash = std::strrchr(base, '/');
  const char* dot = std::strchr(slash ? slash + 1 : base, '.');
  if (dot && extension[0] == '\0') {
    std::snprintf(out, capacity, "%s%s", dir, base);
  } else if (dot) {
    std::snprintf(out, capacity, "%s%.*s%s", dir, static_cast<int>(dot - base + 1), base, extension);
  } else {
    std::snprintf(out, capacity, "%s%s.%s", dir, base, extension);
  }
}

void pathInProgramDir(char* out, size_t capacity, const char* name, const char* ext) {
  joinFileName(out, capacity, programDir, name, ext);
}

// The program folder of a build or a copy while this user may write it;
// otherwise (an installation, whoever runs it, root included) a folder of
// this run's own, made on first use.
void temporaryFilePath(char* out, size_t capacity, const char* name, const char* ext) {
  if (gDataBesideProgram && folderWritable(programDir)) {
    // Two runs from one program folder must not share (or delete) each
    // other's files: the name carries the run's process number.
    char own[64];
    std::snprintf(own, sizeof own, "%s-%ld", name, processId());
    pathInProgramDir(out, capacity, own, ext);
    return;
  }
  if (!gPrivateFolder[0] && !makePrivateFolder(gPrivateFolder, sizeof gPrivateFolder)) {
    diagnostic("ERR tmp: no folder for temporary files");
    gPrivateFolder[0] = '\0';
  }
  // Without a folder the name stays in the unwritable program folder, so
  // writing it fails as any other unwritable file does.
  joinFileName(out, capacity, gPrivateFolder[0] ? gPrivateFolder : programDir, name, ext);
}

void noteTemporaryFile(const char* path) {
  if (!path || !path[0]) return;
  for (int i = 0; i < gTemporaryCount; ++i) {
    if (std::strcmp(gTemporaryFiles[i], path) == 0) return;
  }
  if (gTemporaryCount >= kMaxTemporaryFiles) {
    diagnostic("ERR tmp: no room to note %s", path);
    return;
  }
  std::snprintf(gTemporaryFiles[gTemporaryCount], sizeof gTemporaryFiles[0], "%s", path);
  ++gTemporaryCount;
}

void deleteTemporaryFiles() {
  for (int i = 0; i < gTemporaryCount; ++i) {
    if (fileExists(gTemporaryFiles[i])) removeFile(gTemporaryFiles[i]);
  }
  gTemporaryCount = 0;
  if (gPrivateFolder[0]) removeEmptyFolder(gPrivateFolder);
  gPrivateFolder[0] = '\0';
}

void resetTemporaryFiles() {
  gTemporaryCount = 0;
  gPrivateFolder[0] = '\0';
}

int lessonNumber(const char* argument) {
  constexpr int kMaxLesson = 99999999;  // more digits are read but no longer counted
  int n = 0;
  for (int i = 0; argument && i < 64 && argument[i] >= '0' && argument[i] <= '9'; ++i) {
    if (n <= kMaxLesson / 10) n = n * 10 + (argument[i] - '0');
  }
  return n;
}

void lessonFileName(char* out, size_t capacity, float screenScale, int lesson) {
  std::snprintf(out, capacity, "%stuto%d.rec", screenScale < kEgaBelow ? "ega" : "vga", lesson);
}
