// The test harness: recordings, in-process and child-process runs.
#include "harness.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "document/document.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace kxtest {

namespace {

// Scripts input for the program, runs it in a temporary folder and hands back what it showed,
// printed and left behind. A Recording becomes bytes in that folder, next to a copy of the
// run-time data; the program then runs either inside the test process or as a forked child.
// In-process runs report through observers that write into a RunResult by way of file-level
// pointers, so only one such run can be active at a time. A child reports through its exit status,
// two output files and the folder listing. PlaybackSource and ScreenWhenAsked feed events without
// starting the program.
constexpr int kEnter = 13, kEnterScan = 28, kEsc = 27, kEscScan = 1;
constexpr int kMenuWidth = 60;
constexpr int kChildTimeoutSeconds = 120;   // a hung child is killed, not waited for forever
constexpr uid_t kNobody = 65534;             // user nobody and group nogroup on Debian
constexpr gid_t kNoGroup = 65534;

// Low byte first, whatever the host's byte order: 300 (0x012C) gives 2C 01, and -1 gives FF FF.
void putLe16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// The float's bit pattern is copied with memcpy, since reading it through a cast pointer would be
// undefined; 1.0f (0x3F800000) gives 00 00 80 3F.
void putLeFloat(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// Height of the data font as the program will select it: the menu bar and
// its pull-down items are that plus 7 pixels high.
int dataFontHeight() {
  // Zero means not measured yet. Only the first call registers fonts and selects the data font;
  // later calls leave the graphics state alone.
  static int height = 0;
  if (height == 0) {
    useDataFont();  // the fonts the program registers, with the data font selected
    height = grCharHeight();
  }
  return height;
}

std::string lessonName(bool ega, int lesson) {
  return std::string(ega ? "ega" : "vga") + "tuto" + std::to_string(lesson) + ".rec";
}

// "kxlogo.img" skips that file, "*.fon" every file with that extension.
bool isSkipped(const std::string& name, const RunOptions& options) {
  for (const std::string& s : options.skipData) {
    if (s == name) return true;
    // For "*.fon" the last four characters of the name are compared with ".fon". The length test
    // comes first because the subtraction is unsigned and would wrap for a shorter name.
    if (s.size() > 1 && s[0] == '*' && name.size() >= s.size() - 1 &&
        name.compare(name.size() - (s.size() - 1), s.size() - 1, s, 1, std::string::npos) == 0)
      return true;
  }
  return false;
}

// Copies the run-time data (every plain non-executable file beside the
// executables except recordings) into the folder.
void copyRuntimeData(const std::string& folder, const RunOptions& options) {
  // With an error code a missing run-time folder gives an empty loop instead of an exception.
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(KX_RUNTIME_DIR, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const fs::perms perms = entry.status(ec).permissions();
    if ((perms & fs::perms::owner_exec) != fs::perms::none) continue;
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".rec" || isSkipped(name, options)) continue;
    fs::copy_file(entry.path(), fs::path(folder) / name, fs::copy_options::overwrite_existing, ec);
  }
  // the window module (skipped by its file name)
  const fs::path module = fs::path(KX_RUNTIME_DIR) / "window" / "kxwindow.so";
  // The loop above does not descend into subfolders, so each module is copied by itself into a
  // subfolder of the same name.
  if (!isSkipped("kxwindow.so", options) && fs::exists(module, ec)) {
    fs::create_directory(fs::path(folder) / "window", ec);
    fs::copy_file(module, fs::path(folder) / "window" / "kxwindow.so", fs::copy_options::overwrite_existing, ec);
  }
  // the chart module (PNG, PDF and PostScript charts and pages)
  const fs::path chart = fs::path(KX_RUNTIME_DIR) / "chart" / "kxchart.so";
  if (!isSkipped("kxchart.so", options) && fs::exists(chart, ec)) {
    fs::create_directory(fs::path(folder) / "chart", ec);
    fs::copy_file(chart, fs::path(folder) / "chart" / "kxchart.so", fs::copy_options::overwrite_existing, ec);
  }
}

void prepareFolder(const TempFolder& folder, const Recording* recording, const RunOptions& options) {
  copyRuntimeData(folder.path(), options);
  if (options.writeRecording) {
    const std::string path = folder.file(lessonName(options.ega, options.lesson));
    // Raw bytes win over a Recording, which lets a test supply contents that Recording could not
    // produce.
    if (!options.rawRecording.empty()) {
      writeFile(path, options.rawRecording);
    } else if (recording) {
      recording->save(path);
    }
  }
  // Written last, so that a test's own file comes after the run-time data and the recording of the
  // same name.
  for (const ExtraFile& f : options.files) writeFile(folder.file(f.name), f.bytes);
}

std::vector<std::string> programArguments(const RunOptions& options) {
  // A given list replaces the lesson number completely, even when the list is empty.
  if (options.arguments) return *options.arguments;
  return {std::to_string(options.lesson)};
}

// Standard output of this process goes into a file while it lives.
class StdoutCapture {
 public:
  StdoutCapture() {
    // Text already buffered belongs to the old output and has to leave before the descriptor is
    // switched.
    std::fflush(stdout);
    file_ = std::tmpfile();
    saved_ = dup(STDOUT_FILENO);
    if (file_ && saved_ >= 0) dup2(fileno(file_), STDOUT_FILENO);
  }
  ~StdoutCapture() { finish(); }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;
  // Puts the old output back and returns the captured text. The flush must come before dup2, or
  // the last buffered text would go to the restored output. saved_ becomes -1, so a second call,
  // such as the destructor's, returns an empty string and touches nothing.
  std::string finish() {
    std::string text;
    if (saved_ < 0) return text;
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
    if (file_) {
      std::rewind(file_);
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
      std::fclose(file_);
      file_ = nullptr;
    }
    return text;
  }

 private:
  FILE* file_ = nullptr;
  int saved_ = -1;
};

// What the observers collect during an in-process run.
RunResult* gCollecting = nullptr;
// Points into the caller's RunOptions, so it is set only for the duration of runInFolder.
const std::function<void(int)>* gAfterEvent = nullptr;

void collectMessage(const char* text, int kind) {
  if (!gCollecting) return;
  gCollecting->messages.emplace_back(text);
  gCollecting->messageKinds.push_back(kind);
}

// Copies the size and pixels when the program shuts down; a later call during the same run
// replaces the earlier picture.
void collectScreen() {
  if (!gCollecting) return;
  gCollecting->width = grWidth();
  gCollecting->height = grHeight();
  gCollecting->screen = screenCopy();
}

void forwardEvent(int kind) {
  // Both tests are needed: the pointer is null between runs, and calling an empty std::function
  // throws.
  if (gAfterEvent && *gAfterEvent) (*gAfterEvent)(kind);
}

void drainKeyboard() {
  // The bound keeps a keyboard that goes on reporting keys from hanging the test.
  for (int i = 0; i < 10000 && keyWaiting(); ++i) keyRead();
}

}  // namespace

void copyRuntimeData(const TempFolder& folder) { copyRuntimeData(folder.path(), RunOptions{}); }

// Mode 01777 lets any user create files here, while the sticky bit keeps users from removing each
// other's.
void childMayWrite(const TempFolder& folder) { chmod(folder.path().c_str(), 01777); }

// ---------------------------------------------------------------------------
// Recording
// ---------------------------------------------------------------------------
Recording& Recording::raw(int kind, int data, int x, int y, int pause) {
  // The values are narrowed to the 16 bits that the file format stores for each field.
  events_.push_back({static_cast<int16_t>(kind), static_cast<int16_t>(data), static_cast<int16_t>(x),
                     static_cast<int16_t>(y), static_cast<int16_t>(pause)});
  return *this;
}

Recording& Recording::mouse(int x, int y, int buttons, int pause) { return raw(1, buttons, x, y, pause); }
Recording& Recording::press(int x, int y, int pause) { return mouse(x, y, 1, pause); }
Recording& Recording::release(int x, int y, int pause) { return mouse(x, y, 0, pause); }
Recording& Recording::click(int x, int y, int pause) { return press(x, y, pause).release(x, y); }
Recording& Recording::move(int x, int y, int buttons, int pause) { return raw(-1, buttons, x, y, pause); }

Recording& Recording::key(int character, int scanCode, int pause) {
  // The character sits in the low byte and the scan code in the high one: Enter, 13 with scan code
  // 28, becomes 0x1C0D.
  return raw(0, (character & 0xFF) | ((scanCode & 0xFF) << 8), 0, 0, pause);
}

Recording& Recording::text(const char* characters) {
  for (const char* c = characters; c && *c; ++c) key(static_cast<unsigned char>(*c));
  return *this;
}

Recording& Recording::enter() { return key(kEnter, kEnterScan); }
Recording& Recording::escape() { return key(kEsc, kEscScan); }

// Opens a pull-down menu and picks an item with two presses at the middle of their rows; items
// count from 0. With a font 16 pixels high a row is 23, so menu 1, item 2 is pressed at (70, 11)
// and then at (70, 80).
Recording& Recording::menu(int menuIndex, int item) {
  const int barHeight = dataFontHeight() + 7;
  const int x = menuIndex * kMenuWidth + 10;
  press(x, barHeight / 2);
  return press(x, barHeight + item * barHeight + barHeight / 2);
}

// Layout of a recording: the scale as a 4-byte float, then ten bytes for each event. No count is
// stored, so two events give 24 bytes.
std::vector<uint8_t> Recording::bytes() const {
  std::vector<uint8_t> out;
  putLeFloat(out, scale_);
  for (const RecordedEvent& e : events_) {
    putLe16(out, e.kind);
    putLe16(out, e.data);
    putLe16(out, e.x);
    putLe16(out, e.y);
    putLe16(out, e.pause);
  }
  return out;
}

bool Recording::save(const std::string& path) const { return writeFile(path, bytes()); }

// ---------------------------------------------------------------------------
// Results, files, folders
// ---------------------------------------------------------------------------
int RunResult::pixel(int x, int y) const {
  // Gives -1 outside the picture, and also when the copied screen is shorter than its width and
  // height promise.
  if (x < 0 || y < 0 || x >= width || y >= height) return -1;
  const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  return at < screen.size() ? screen[at] : -1;
}

bool RunResult::shown(const std::string& text) const {
  for (const std::string& m : messages) {
    if (m == text) return true;
  }
  return false;
}

std::vector<uint8_t> screenCopy() {
  // Without a frame buffer the copy is empty, which makes RunResult::pixel answer -1.
  const uint8_t* fb = frameBuffer();
  const size_t n = static_cast<size_t>(grWidth()) * static_cast<size_t>(grHeight());
  return fb ? std::vector<uint8_t>(fb, fb + n) : std::vector<uint8_t>{};
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  const char* old = std::getenv(name);
  // had_ tells a variable that was unset from one that was empty. The old value is copied before
  // setenv, which may invalidate the pointer from getenv.
  had_ = old != nullptr;
  old_ = old ? old : "";
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
  resetTiming();  // CPU_COUNT is read again by the next delay
}

ScopedEnv::~ScopedEnv() {
  if (had_) {
    setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
  resetTiming();
}

PlaybackSource::PlaybackSource(const Recording& recording) {
  installInputHost();
  resetPlayback();
  gDoc.screenScale = recording.scale();
  const std::string path = folder_.file("events.rec");
  recording.save(path);
  openPlayback(path.c_str());
  // eventsDelivered is not taken to start at zero, so its present value is the baseline: 12 here
  // and 15 later means 3 consumed.
  start_ = eventsDelivered();
}

PlaybackSource::~PlaybackSource() { resetPlayback(); }

long PlaybackSource::consumed() const { return eventsDelivered() - start_; }

ScreenWhenAsked::ScreenWhenAsked(const Recording& recording, size_t at) : events_(recording.events()), at_(at) {
  resetPlayback();
  gDoc.screenScale = recording.scale();
  setEventSource(next, this);
  openPlayback("");
}

ScreenWhenAsked::~ScreenWhenAsked() {
  setEventSource(nullptr, nullptr);
  resetPlayback();
}

bool ScreenWhenAsked::next(ScriptedEvent& event, void* context) {
  auto* self = static_cast<ScreenWhenAsked*>(context);
  // The picture is taken before event at_ is handed out: with at_ = 2 it shows the screen after
  // events 0 and 1. Because the end is tested only afterwards, at_ equal to the number of events
  // still gets its picture, when the program asks for more.
  if (self->next_ == self->at_) self->shot_ = screenCopy();
  if (self->next_ >= self->events_.size()) return false;
  const RecordedEvent& r = self->events_[self->next_++];
  event = {r.kind, r.data, r.x, r.y, r.pause};
  return true;
}

void useDataFont() {
  grUnregisterFonts();
  grRegisterFonts(KX_RUNTIME_DIR);
  setUpDataFont();
}

// ---------------------------------------------------------------------------
// Runs
// ---------------------------------------------------------------------------
namespace {

const LiveDriver* gLiveDriver = nullptr;
bool askLiveDriver() { return gLiveDriver && *gLiveDriver && (*gLiveDriver)(); }

// One in-process run of an edition in the prepared folder.
RunResult runInFolder(TempFolder& folder, const std::vector<std::string>& arguments, Edition which,
                      const char* program, const RunOptions& options) {
  RunResult result;
  if (options.keepFolder) folder.keep();
  result.folder = folder.path();
  writeFile(folder.file(program), {});  // argument 0 names a file in the folder

  // These three restore the environment when the function returns, so they must stay alive until
  // runProgram is done.
  ScopedEnv display("KX_DISPLAY", "headless");
  ScopedEnv noWaits("CPU_COUNT", "0");
  ScopedEnv adapter("KX_ADAPTER", options.ega ? "ega" : nullptr);
  // Input left over from an earlier run is dropped first; the live keys have to be pushed after
  // this or they would be lost too.
  drainKeyboard();
  inputFlush();
  for (const auto& k : options.liveKeys) keyPush(k.first, k.second);

  std::vector<std::string> args = {folder.file(options.programPath.empty() ? program : options.programPath)};
  for (const std::string& a : arguments) args.push_back(a);
  std::vector<char*> argv;
  // The pointers refer to the strings in args, so args must be complete by now: a further
  // push_back could move them. The closing null is not counted in argc.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The previous observers are kept and put back after the run, so that a test which installed its
  // own finds them again.
  auto* const previousMessage = gObservers.message;
  auto* const previousShutdown = gObservers.shutdown;
  auto* const previousEvent = gObservers.mainLoop;
  auto* const previousWait = gObservers.liveWait;
  gCollecting = &result;
  gAfterEvent = &options.afterEvent;
  gObservers.message = collectMessage;
  gObservers.shutdown = collectScreen;
  gObservers.mainLoop = forwardEvent;
  gObservers.liveWait = askLiveDriver;
  {
    StdoutCapture capture;
    result.status = runProgram(static_cast<int>(args.size()), argv.data(), which);
    result.out = capture.finish();
  }
  gObservers.message = previousMessage;
  gObservers.shutdown = previousShutdown;
  gObservers.mainLoop = previousEvent;
  gObservers.liveWait = previousWait;
  gCollecting = nullptr;
  gAfterEvent = nullptr;

  result.errors = gErrorLog;
  result.events = eventsDelivered();
  // back() on an empty vector is undefined, so lastMessage keeps its initial value when nothing
  // was shown.
  if (!result.messages.empty()) result.lastMessage = result.messages.back();
  return result;
}

}  // namespace

RunResult runKxtutor(const Recording& recording, const RunOptions& options) {
  TempFolder folder;
  prepareFolder(folder, &recording, options);
  return runInFolder(folder, programArguments(options), Edition::Tutorial, "kxtutor", options);
}

RunResult runKalvex(const std::vector<std::string>& arguments, const LiveDriver& driver, const RunOptions& options) {
  TempFolder folder;
  RunOptions live = options;
  // There is no Recording here, so a recording file is written only when raw bytes were given.
  live.writeRecording = !options.rawRecording.empty();
  prepareFolder(folder, nullptr, live);
  // The working folder belongs to the whole process, so it is changed for the run and put back
  // afterwards.
  const fs::path before = fs::current_path();
  std::error_code ec;
  fs::current_path(folder.path(), ec);
  gLiveDriver = &driver;
  RunResult result = runInFolder(folder, arguments, Edition::Live, "kalvex", options);
  gLiveDriver = nullptr;
  fs::current_path(before, ec);
  return result;
}

namespace {

void pushMouse(InputKind kind, int x, int y, int buttons, long ms) {
  InputEvent e{};
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.buttons = buttons;
  // A negative time stands for now; other values let a test set the spacing of events itself.
  e.ms = ms < 0 ? inputClockMs() : ms;
  inputPush(e);
}

}  // namespace

void pushPointer(int x, int y, int buttons, long ms) { pushMouse(InputKind::Pointer, x, y, buttons, ms); }
void pushButtons(int x, int y, int buttons, long ms) { pushMouse(InputKind::Button, x, y, buttons, ms); }

void pushClick(int x, int y) {
  // The pointer arrives with no button down before the press and release, all at the same place.
  pushPointer(x, y, 0);
  pushButtons(x, y, 1);
  pushButtons(x, y, 0);
}

void pushKey(int character, int scanCode) { keyPush(character, scanCode); }

void pushText(const char* text) {
  for (const char* c = text; c && *c; ++c) keyPush(static_cast<unsigned char>(*c), 0);
}

void pushQuit() {
  InputEvent e{};
  e.kind = InputKind::Quit;
  e.ms = inputClockMs();
  inputPush(e);
}

// Runs a copy of the real executable as a child process and waits for it. If the copy or the fork
// fails, the result is returned with its initial values.
ProcessResult runKxtutorBinary(const std::vector<std::string>& arguments, const Recording* recording,
                               const RunOptions& options) {
  ProcessResult result;
  TempFolder folder;
  TempFolder outputs;   // kept apart so that the program's folder holds only its own files
  prepareFolder(folder, recording, options);
  const std::string program = folder.file("kxtutor");
  std::error_code ec;
  // copyRuntimeData passes over executables, so the program is copied here.
  fs::copy_file(fs::path(KX_RUNTIME_DIR) / "kxtutor", program, fs::copy_options::overwrite_existing, ec);
  if (ec) return result;
  fs::permissions(program, fs::perms::owner_all, fs::perm_options::add, ec);
  const std::string outPath = outputs.file("out.txt");
  const std::string errPath = outputs.file("err.txt");
  // Root may write into any folder whatever its mode, so a read-only folder
  // is proved by a child that is not root: user nobody, who may read and run
  // the copy but not create files beside it.
  const bool dropToNobody = options.readOnlyFolder && geteuid() == 0;
  if (options.readOnlyFolder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path(), ec))
      fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove, ec);
    // The folder is closed only after everything has been put into it; without write permission no
    // entry can be added or removed.
    chmod(folder.path().c_str(), 0555);
  }

  std::vector<std::string> args = {program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Text still buffered at the fork would exist in both processes and could be written twice.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child < 0) return result;
  if (child == 0) {
    // The files are opened before the working folder and the user change; the open descriptors
    // then survive setuid and execv.
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) dup2(out, STDOUT_FILENO);
    if (err >= 0) dup2(err, STDERR_FILENO);
    if (!options.workingFolder.empty() && chdir(options.workingFolder.c_str()) != 0) _exit(126);
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups.
    if (dropToNobody && (setgroups(0, nullptr) != 0 || setgid(kNoGroup) != 0 || setuid(kNobody) != 0)) _exit(126);
    setenv("KX_DISPLAY", "headless", 1);
    setenv("CPU_COUNT", "0", 1);
    if (options.ega) {
      setenv("KX_ADAPTER", "ega", 1);
    } else {
      unsetenv("KX_ADAPTER");
    }
    // Applied after the defaults above, so an entry can override them, KX_DISPLAY for example; an
    // empty value removes the variable.
    for (const auto& [name, value] : options.environment) {
      if (value.empty()) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
    execv(program.c_str(), argv.data());
    // Reached only if execv failed. _exit skips the exit handlers and stdio buffers inherited from
    // the test process.
    _exit(127);
  }
  int status = 0;
  bool ended = false;
  // 120 * 100 polls with 10 ms of sleep between them make about 120 seconds.
  for (int waited = 0; waited < kChildTimeoutSeconds * 100; ++waited) {
    if (waitpid(child, &status, WNOHANG) == child) {
      ended = true;
      break;
    }
    usleep(10000);
  }
  if (!ended) {
    kill(child, SIGKILL);
    // The blocking wait collects the killed child, which would otherwise remain a zombie.
    waitpid(child, &status, 0);
  }
  // After a timeout or a death by signal the status keeps its initial value.
  if (ended && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  // Write permission comes back so that the folder's contents can be removed again.
  if (options.readOnlyFolder) chmod(folder.path().c_str(), 0700);
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.path(), ec))
    result.folderFiles.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting lets tests compare the list directly.
  std::sort(result.folderFiles.begin(), result.folderFiles.end());
  const std::vector<uint8_t> out = readFile(outPath);
  const std::vector<uint8_t> err = readFile(errPath);
  result.out.assign(out.begin(), out.end());
  result.err.assign(err.begin(), err.end());
  return result;
}

}  // namespace kxtest
