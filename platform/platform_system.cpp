// The clock, busy waits, square-wave sound, and the few file-system
// operations: the program's own path, existence, removal, atomic
// replacement, listing by DOS-style pattern, whether a folder may be written,
// the private temporary folder of a run, and the environment.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace fs = std::filesystem;

// ===========================================================================
// Clock, waits, sound
// ===========================================================================
namespace {
constexpr double kTicksPerSecond = 1193180.0 / 65536.0;  // the PC timer's 18.2 Hz
constexpr long kLongestWaitMs = 10L * 60 * 1000;
constexpr double kIdleStep = 0.001;         // s between looks at the window during a wait
constexpr double kMostBehind = 0.25;        // s a sleep's deadline may lie behind the clock and still count
constexpr int kMaxIdleSteps = 1 << 22;      // bound of one wait's idle steps

double gDeadline = -1.0;                    // clockSeconds() at which the last sleep was meant to end

std::chrono::steady_clock::time_point clockBase() {
  static const std::chrono::steady_clock::time_point base = std::chrono::steady_clock::now();
  return base;
}
}  // namespace

double clockSeconds() {
  const auto base = clockBase();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - base).count();
}

void localTimeText(char* out, size_t capacity) {
  if (!out || capacity == 0) return;
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  if (!localtime_r(&now, &parts) || std::strftime(out, capacity, "%a %b %d %H:%M:%S %Y", &parts) == 0)
    out[0] = '\0';
}

long clockTicks() { return static_cast<long>(clockSeconds() * kTicksPerSecond); }

void busyWaitMs(long ms) {
  pollWindow();
  if (ms <= 0) return;
  const double end = clockSeconds() + std::min(ms, kLongestWaitMs) / 1000.0;
  double now = clockSeconds();
  for (int step = 0; now < end && step < kMaxIdleSteps; ++step, now = clockSeconds()) {
    kxplat::idle(std::min(end - now, kIdleStep));
    pollWindow();
  }
}

// Deadlines on the wall clock, each ms after the one before: the browser's
// timers end late by a few milliseconds, and drawing a frame takes a few
// more; counting both against the next pause keeps a lesson of thousands of
// pauses as long as its recording says. A deadline far behind the clock (a
// long calculation, a wait for the user) starts afresh from now.
void sleepMs(double ms) {
  if (!(ms > 0.0)) return;
  double now = clockSeconds();
  const double start = gDeadline >= now - kMostBehind ? gDeadline : now;
  const double end = start + std::min(ms, static_cast<double>(kLongestWaitMs)) / 1000.0;
  gDeadline = end;
  if (now >= end) pollWindow();  // behind already: no sleep, but the window is looked at
  for (int step = 0; now < end && step < kMaxIdleSteps; ++step, now = clockSeconds()) {
    kxplat::idle(end - now);
    pollWindow();
  }
}

long inputClockMs() { return static_cast<long>(clockSeconds() * 1000.0); }

bool workingFolder(char* out, size_t capacity) {
  if (!out || capacity == 0) return false;
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  const std::string text = ec ? std::string() : here.string();
  std::snprintf(out, capacity, "%s", text.c_str());
  return !text.empty() && text.size() < capacity;
}

void windowScale(double scale) { kxplat::presentScale(scale); }
void windowTitle(const char* title) { kxplat::presentTitle(title); }

bool windowCloseRequested() {
  if (platformHeadless()) return false;
  kxplat::presentPump();
  return kxplat::presentCloseRequested();
}

void soundTone(double hz, int microseconds) {
  if (!platformHeadless()) kxplat::presentTone(hz, microseconds);
}

// ===========================================================================
// Files
// ===========================================================================
namespace {

constexpr long kMaxDirectoryEntries = 100000;
constexpr int kNameCapacity = 100;

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// '*' matches any run of characters, '?' any one; everything else itself,
// whatever its case ("CHAIN.KX1" is a "*.kx1").
bool matchesWildcards(const char* pattern, const char* name) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != '\0') {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || lowered(*pattern) == lowered(*name)) {
      ++pattern;
      ++name;
    } else if (star != nullptr) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

// As on DOS, a pattern ending in ".*" also takes names without an extension
// ("*.*" lists "README").
bool matchesPattern(const char* pattern, const char* name) {
  if (matchesWildcards(pattern, name)) return true;
  const size_t length = std::strlen(pattern);
  if (length < 2 || std::strcmp(pattern + length - 2, ".*") != 0 || std::strchr(name, '.') != nullptr) return false;
  const std::string stem(pattern, length - 2);
  return matchesWildcards(stem.c_str(), name);
}

bool copyOut(const std::string& text, char* out, size_t capacity) {
  if (out == nullptr || text.empty() || text.size() + 1 > capacity) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

bool executablePath(const char* argv0, char* out, size_t capacity) {
  std::error_code ec;
  fs::path path;
  if (argv0 != nullptr && std::strchr(argv0, '/') != nullptr) {
    path = fs::weakly_canonical(fs::absolute(argv0, ec), ec);
  } else {
    path = fs::read_symlink("/proc/self/exe", ec);
  }
  if (ec) return false;
  return copyOut(path.string(), out, capacity);
}

// An installation keeps the programs in PREFIX/libexec/kalvex and their data in
// PREFIX/share/kalvex: the relative step comes first, so that a prefix moved
// as a whole still finds its own data.
#ifndef KX_DATA_RELATIVE
#define KX_DATA_RELATIVE "../../share/kalvex/"
#endif
#ifndef KX_DATA_DIR
#define KX_DATA_DIR "/usr/share/kalvex/"
#endif

bool findDataFolder(const char* programFolder, char* out, size_t capacity) {
  constexpr const char* kMarker = "kxtutor.hlp";  // every data folder has the help file
  const std::string own = programFolder != nullptr ? programFolder : "";
  const std::string candidates[] = {own, own.empty() ? std::string() : own + KX_DATA_RELATIVE, KX_DATA_DIR};
  for (const std::string& candidate : candidates) {
    if (candidate.empty()) continue;
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(candidate) / kMarker, ec)) continue;
    std::string folder = candidate == own ? own : fs::weakly_canonical(fs::path(candidate), ec).string();
    if (ec) continue;
    if (folder.back() != '/') folder += '/';
    if (copyOut(folder, out, capacity)) return true;
  }
  if (!copyOut(own, out, capacity) && out != nullptr && capacity > 0) out[0] = '\0';
  return false;
}

bool fileExists(const char* path) {
  std::error_code ec;
  return path != nullptr && path[0] != '\0' && fs::is_regular_file(path, ec);
}

bool removeFile(const char* path) {
  std::error_code ec;
  if (path == nullptr || path[0] == '\0' || fs::is_directory(path, ec)) return false;
  return fs::remove(path, ec);
}

bool replaceFile(const char* tempPath, const char* path) {
  if (tempPath == nullptr || path == nullptr) return false;
  std::error_code ec;
  fs::rename(tempPath, path, ec);
  return !ec;
}

int listDirectory(const char* directory, const char* pattern, char names[][100], int capacity) {
  if (names == nullptr || pattern == nullptr || capacity <= 0) return 0;
  // A folder part in the pattern ("sub/*.rec") is a folder below `directory`.
  fs::path folder = (directory == nullptr || directory[0] == '\0') ? fs::path(".") : fs::path(directory);
  const char* slash = std::strrchr(pattern, '/');
  if (slash != nullptr) {
    folder /= std::string(pattern, static_cast<size_t>(slash - pattern));
    pattern = slash + 1;
  }
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  int count = 0;
  for (long seen = 0; !ec && it != end && count < capacity && seen < kMaxDirectoryEntries; it.increment(ec), ++seen) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::string name = it->path().filename().string();
    if (name.size() >= kNameCapacity || !matchesPattern(pattern, name.c_str())) continue;
    std::memcpy(names[count], name.c_str(), name.size() + 1);
    ++count;
  }
  return count;
}

long processId() { return static_cast<long>(getpid()); }

bool folderWritable(const char* directory) {
  const char* folder = (directory == nullptr || directory[0] == '\0') ? "." : directory;
  // The effective ids decide, as they do when the file is created.
  return faccessat(AT_FDCWD, folder, W_OK | X_OK, AT_EACCESS) == 0;
}

// mkdtemp makes the folder with mode 0700 under a name nobody else holds, so
// no other user can have placed it (or a link) there beforehand.
bool makePrivateFolder(char* out, size_t capacity) {
  if (out == nullptr || capacity == 0) return false;
  out[0] = '\0';
  const char* bases[] = {std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"), "/tmp"};
  for (const char* base : bases) {
    if (base == nullptr || base[0] != '/') continue;  // unset, empty or relative: not usable
    std::string folder = base;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder != "/") folder += '/';
    folder += "kalvex-XXXXXX";
    if (folder.size() + 2 > capacity) continue;
    std::vector<char> name(folder.begin(), folder.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) continue;
    std::snprintf(out, capacity, "%s/", name.data());
    return true;
  }
  return false;
}

// A folder of this user's own: made with mode 0700 where missing, refused
// when it is a link or belongs to someone else.
// The folders above a state folder that this run made, deepest last, so
// that removing an empty state folder takes them too.
std::vector<std::string> gMadeParents;

bool ownFolder(const std::string& path, bool make) {
  std::error_code ec;
  if (make) {
    std::vector<std::string> missing;
    for (fs::path p = fs::path(path).parent_path(); !p.empty() && p != p.root_path() && !fs::exists(p, ec);
         p = p.parent_path())
      missing.insert(missing.begin(), p.string());
    fs::create_directories(fs::path(path).parent_path(), ec);
    for (const std::string& made : missing)
      if (fs::is_directory(made, ec)) gMadeParents.push_back(made);
    mkdir(path.c_str(), 0700);
  }
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         access(path.c_str(), W_OK | X_OK) == 0;
}

// A folder that does not exist yet and would be made where it is asked for:
// its nearest existing folder above is one this user may write in.
bool wouldBeMade(const std::string& path) {
  std::error_code ec;
  fs::path p(path);
  if (fs::exists(p, ec)) return false;
  for (p = p.parent_path(); !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
  }
  return !p.empty() && fs::is_directory(p, ec) && access(p.c_str(), W_OK | X_OK) == 0;
}

bool userStateFolder(const char* program, char* out, size_t capacity, bool make) {
  if (out == nullptr || capacity == 0 || program == nullptr) return false;
  out[0] = '\0';
  std::vector<std::string> candidates;
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  if (state && state[0] == '/') candidates.push_back(std::string(state) + "/" + program);
  if (home && home[0] == '/') candidates.push_back(std::string(home) + "/.local/state/" + program);
  // where makePrivateFolder makes its folders, under a name of this user's
  for (const char* base : {static_cast<const char*>(std::getenv("XDG_RUNTIME_DIR")), static_cast<const char*>(std::getenv("TMPDIR")), "/tmp"})
    if (base && base[0] == '/') candidates.push_back(std::string(base) + "/" + program + "-state-" + std::to_string(geteuid()));
  for (const std::string& folder : candidates) {
    if (folder.size() + 2 > capacity) continue;
    // Looking without making: the folder a write would make holds nothing
    // yet, and the ones after it are not this user's state folder.
    if (!make && wouldBeMade(folder)) return false;
    if (!ownFolder(folder, make)) continue;
    std::snprintf(out, capacity, "%s/", folder.c_str());
    return true;
  }
  return false;
}

bool processAlive(long pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

bool removeEmptyFolder(const char* path) {
  if (path == nullptr || path[0] == '\0' || rmdir(path) != 0) return false;
  // and the empty folders above it that this run made
  while (!gMadeParents.empty() && rmdir(gMadeParents.back().c_str()) == 0) gMadeParents.pop_back();
  return true;
}

const char* getEnv(const char* name) { return name == nullptr ? nullptr : std::getenv(name); }
