// The window presenter as the program sees it: the SDL presenter lives in the
// module window/kxwindow.so of the program's real folder (platform/window/), opened
// with dlopen the first time a window is to open, so that a headless run
// never loads SDL and its chain of libraries. Until then, and when the module
// cannot be loaded (the program then runs headless and says why), every
// presenter operation does nothing; the title, scale and pointer choices
// made before are handed over when it loads.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/platform_window.h"

namespace {

void pictureChangedCall() { kxplat::pictureChanged(); }

constexpr kxplat::WindowHost kHost = {
    inputPush,          keyPush, inputPeek, kxplat::inputIsLive, inputClockMs, kxplat::scanCodeOf, grWidth, grHeight,
    grPaletteRgb,       pictureChangedCall, kxplat::writeRgbPng,
};

struct Loader {
  bool tried = false;
  const kxplat::WindowPresenter* window = nullptr;  // null until loaded, and when it cannot be
  char title[160] = "";
  bool titleSet = false;
  double scale = 0;
  bool scaleSet = false;
  bool ownPointer = false;
};
Loader gLoader;

// The folder of the running program's real file (links resolved), with a
// trailing slash; false when it cannot be found.
bool programFolder(char* out, size_t capacity) {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return false;
  slash[1] = '\0';
  return std::snprintf(out, capacity, "%s", path) < static_cast<int>(capacity);
}

void refuse(const char* why) {
  char line[PATH_MAX + 200];
  std::snprintf(line, sizeof line, "the window module %s could not be loaded: %s", kxplat::kWindowModule, why);
  kxplat::noteHeadless(line);
}

// Loads the module once; the presenter's table, or null.
const kxplat::WindowPresenter* window() {
  if (gLoader.tried) return gLoader.window;
  gLoader.tried = true;
  char path[PATH_MAX];
  if (!programFolder(path, sizeof path - std::strlen(kxplat::kWindowModule))) {
    refuse("the program's folder is unknown");
    return nullptr;
  }
  std::strcat(path, kxplat::kWindowModule);
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* error = dlerror();
    refuse(error != nullptr ? error : path);
    return nullptr;
  }
  auto entry = reinterpret_cast<kxplat::WindowEntry>(dlsym(module, kxplat::kWindowEntry));
  const kxplat::WindowPresenter* table = entry != nullptr ? entry(&kHost, kxplat::kWindowTableVersion) : nullptr;
  if (table == nullptr) {
    refuse("it is of another version of the program");
    dlclose(module);
    return nullptr;
  }
  // the module stays loaded to the end: SDL's threads may outlive a close
  gLoader.window = table;
  if (gLoader.titleSet) table->title(gLoader.title);
  if (gLoader.scaleSet) table->scale(gLoader.scale);
  table->ownPointer(gLoader.ownPointer);
  return table;
}

// The table when the module is loaded, without loading it.
const kxplat::WindowPresenter* loaded() { return gLoader.window; }

}  // namespace

bool kxplat::presentOpen() {
  const WindowPresenter* w = window();
  return w != nullptr && w->open();
}

void kxplat::presentClose() {
  if (loaded()) loaded()->close();
}

void kxplat::presentCloseWindow() {
  if (loaded()) loaded()->closeWindow();
}

void kxplat::presentShow(const uint8_t* picture, int width, int height) {
  if (loaded()) loaded()->show(picture, width, height);
}

void kxplat::presentPump() {
  if (loaded()) loaded()->pump();
}

bool kxplat::presentCloseRequested() { return loaded() && loaded()->closeRequested(); }

int kxplat::presentButtons() { return loaded() ? loaded()->buttons() : 0; }

bool kxplat::presentReadBack(const uint8_t* picture, int width, int height, const char* path) {
  return loaded() && loaded()->readBack(picture, width, height, path);
}

void kxplat::presentTone(double hz, int microseconds) {
  if (loaded()) loaded()->tone(hz, microseconds);
}

void kxplat::presentWait(int ms) {
  if (loaded()) loaded()->wait(ms);
}

void kxplat::presentOwnPointer(bool on) {
  gLoader.ownPointer = on;
  if (loaded()) loaded()->ownPointer(on);
}

void kxplat::presentTitle(const char* title) {
  std::snprintf(gLoader.title, sizeof gLoader.title, "%s", title ? title : "");
  gLoader.titleSet = true;
  if (loaded()) loaded()->title(gLoader.title);
}

void kxplat::presentScale(double scale) {
  gLoader.scale = scale;
  gLoader.scaleSet = true;
  if (loaded()) loaded()->scale(scale);
}

void kxplat::idle(double seconds) {
  if (seconds > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool wallClockDelays() { return false; }

// The user's files are in the file system already.
const char* localFileEntry() { return nullptr; }
int pickLocalFile(const char*, char*, size_t) { return -1; }
