// The presenter (a window, the page's canvas in the browser, or none at
// all) and the screenshots.
//
// present() shows the picture at most 60 times a second and only when it
// changed; a frame held back by that limit goes out at the next present(),
// pollWindow() or busy wait. Screenshots are independent of the presenter;
// their PNG files are encoded on worker threads (natively), so a run with
// KX_SHOTS costs about a copy of the picture per screen; final.png, the end of
// the run and platformStop wait for every file.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"

using kxplat::gPictureVersion;
using kxplat::gScreen;

namespace {

constexpr double kMinFrameInterval = 1.0 / 60.0;

struct Presenter {
  bool started = false;
  bool window = false;           // the SDL window presenter is active
  uint64_t shownVersion = 0;     // picture version on the window
  double shownAt = -1.0;
  uint64_t shotVersion = 0;      // picture version last considered for a screenshot
  bool shotWritten = false;
  int shotWidth = 0, shotHeight = 0;
};
Presenter gPresenter;

uint8_t gPicture[kxplat::kMaxWidth * kxplat::kMaxHeight];
uint8_t gLastShot[kxplat::kMaxWidth * kxplat::kMaxHeight];

// ---------------------------------------------------------------------------
// Screenshot files written by worker threads
// ---------------------------------------------------------------------------
class ShotWriter {
 public:
  ~ShotWriter() { stop(); }

  // The picture is copied; the file is written later (at once where there
  // are no threads). Pictures of one file name go to one worker, in order, so
  // the last picture given a name is the one on disk.
  void write(const char* path, const uint8_t* pixels, int width, int height) {
    const size_t bytes = static_cast<size_t>(width) * height;
    if (!start()) {
      kxplat::writeIndexedPng(path, pixels, width, height);
      return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return waiting_ < kMaxPending; });
    Job job;
    if (!spare_.empty()) {
      job.pixels = std::move(spare_.back());
      spare_.pop_back();
    }
    job.pixels.assign(pixels, pixels + bytes);
    job.width = width;
    job.height = height;
    job.path = path;
    queues_[std::hash<std::string>{}(job.path) % queues_.size()].push_back(std::move(job));
    ++waiting_;
    work_.notify_all();
  }

  // Every file queued so far is on disk.
  void drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return waiting_ == 0 && busy_ == 0; });
  }

  void stop() {
    if (workers_.empty()) return;
    drain();
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    queues_.clear();
    stopping_ = false;
  }

 private:
  struct Job {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    std::string path;
  };
  static constexpr size_t kMaxPending = 16;  // pictures waiting, about 5 MB at most

  bool start() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    if (!workers_.empty()) return true;
    constexpr unsigned kMaxWorkers = 8;
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned count = std::min(kMaxWorkers, cores > 1 ? cores - 1 : 0u);
    queues_.assign(count, {});
    for (unsigned i = 0; i < count; ++i) workers_.emplace_back([this, i] { run(i); });
    return !workers_.empty();
#endif
  }

  void run(unsigned index) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [this, index] { return stopping_ || !queues_[index].empty(); });
      if (queues_[index].empty()) return;  // stopping, and nothing left
      Job job = std::move(queues_[index].front());
      queues_[index].pop_front();
      --waiting_;
      ++busy_;
      room_.notify_one();
      lock.unlock();
      kxplat::writeIndexedPng(job.path.c_str(), job.pixels.data(), job.width, job.height);
      lock.lock();
      --busy_;
      spare_.push_back(std::move(job.pixels));
      if (waiting_ == 0 && busy_ == 0) idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_, room_, idle_;
  std::vector<std::deque<Job>> queues_;       // one per worker
  std::vector<std::vector<uint8_t>> spare_;
  std::vector<std::thread> workers_;
  size_t waiting_ = 0;
  int busy_ = 0;
  bool stopping_ = false;
};
ShotWriter gShotWriter;

const char* shotsDirectory() {
  const char* dir = std::getenv("KX_SHOTS");
  return (dir != nullptr && dir[0] != '\0') ? dir : nullptr;
}

bool shotPath(char* out, size_t capacity, const char* dir, const char* name) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return std::snprintf(out, capacity, "%s/%s", dir, name) < static_cast<int>(capacity);
}

void showNow() {
  kxplat::composePicture(gPicture);
  kxplat::presentShow(gPicture, gScreen.width, gScreen.height);
  gPresenter.shownVersion = gPictureVersion;
  gPresenter.shownAt = clockSeconds();
}

}  // namespace

void kxplat::noteHeadless(const char* why) {
  static bool told = false;
  if (told) return;
  told = true;
  std::fprintf(stderr, "Kalvex runs headless (%s); set KX_SHOTS=DIR to capture every screen as PNG files in DIR.\n", why);
}

static const char* gNoWindow = "";

bool platformStart(bool windowNeeded) {
  if (gPresenter.started) return true;
  gPresenter = Presenter{};
  gPresenter.started = true;
  const char* choice = std::getenv("KX_DISPLAY");
  if (choice != nullptr && std::strcmp(choice, "headless") == 0) return true;
  const bool asked = choice != nullptr && std::strcmp(choice, "window") == 0;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool display = (x != nullptr && x[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
  if (!asked && !display) {
    if (windowNeeded) {
      gNoWindow = "DISPLAY is not set";
      gPresenter.started = false;
      return false;
    }
    kxplat::noteHeadless("no display");
    return true;
  }
  gPresenter.window = kxplat::presentOpen();
  if (!gPresenter.window && windowNeeded) {
    gNoWindow = display ? "DISPLAY cannot be opened" : "DISPLAY is not set";
    gPresenter.started = false;
    return false;
  }
  if (!gPresenter.window) kxplat::noteHeadless("the window could not be opened");
  return true;
}

const char* platformNoWindowReason() { return gNoWindow; }

void platformStop() {
  gShotWriter.stop();
  if (gPresenter.window) kxplat::presentClose();
  gPresenter = Presenter{};
}

bool platformHeadless() { return !gPresenter.window; }

void kxplat::presenterTextMode() {
  if (gPresenter.window) kxplat::presentCloseWindow();
  gPresenter.shownVersion = 0;
}

void present() {
  if (!gPresenter.window || kxplat::inTextMode()) return;
  kxplat::presentPump();
  if (gPresenter.shownVersion == gPictureVersion) return;
  if (clockSeconds() - gPresenter.shownAt < kMinFrameInterval) return;  // goes out with a later call
  showNow();
}

void pollWindow() { present(); }

// Waiting for the user: whatever changed is shown at once (no frame limit),
// then the process sleeps until the window has an event.
void inputWait(int ms) {
  InputEvent waiting;
  if (gPresenter.window && !kxplat::inTextMode()) {
    kxplat::presentPump();
    if (gPresenter.shownVersion != gPictureVersion) showNow();
    if (ms > 0 && !inputPeek(waiting)) kxplat::presentWait(ms);
    return;
  }
  if (ms > 0 && !inputPeek(waiting)) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void noteEventDelivered(long eventNumber) {
  const char* dir = shotsDirectory();
  if (dir == nullptr || gPresenter.shotVersion == gPictureVersion) return;
  gPresenter.shotVersion = gPictureVersion;
  kxplat::composePicture(gPicture);
  const size_t bytes = static_cast<size_t>(gScreen.width) * gScreen.height;
  if (gPresenter.shotWritten && gPresenter.shotWidth == gScreen.width && gPresenter.shotHeight == gScreen.height &&
      std::memcmp(gPicture, gLastShot, bytes) == 0)
    return;
  char name[32], path[1024];
  std::snprintf(name, sizeof name, "%06ld.png", eventNumber);
  if (!shotPath(path, sizeof path, dir, name)) return;
  gShotWriter.write(path, gPicture, gScreen.width, gScreen.height);
  std::memcpy(gLastShot, gPicture, bytes);
  gPresenter.shotWritten = true;
  gPresenter.shotWidth = gScreen.width;
  gPresenter.shotHeight = gScreen.height;
}

void writeFinalShot() {
  gShotWriter.drain();  // the screens before it are all there when final.png is
  const char* dir = shotsDirectory();
  char path[1024];
  if (dir != nullptr && shotPath(path, sizeof path, dir, "final.png")) writePng(path);
  // KX_WINDOW_SHOT=FILE: what the window itself shows at the end, read back from it
  const char* windowFile = std::getenv("KX_WINDOW_SHOT");
  if (windowFile != nullptr && *windowFile != '\0') windowShot(windowFile);
}

void waitForScreenshots() { gShotWriter.drain(); }

bool writePng(const char* path) {
  kxplat::composePicture(gPicture);
  return kxplat::writeIndexedPng(path, gPicture, gScreen.width, gScreen.height);
}

bool windowShot(const char* path) {
  if (!gPresenter.window || kxplat::inTextMode()) return false;
  kxplat::composePicture(gPicture);
  const bool ok = kxplat::presentReadBack(gPicture, gScreen.width, gScreen.height, path);
  gPresenter.shownVersion = gPictureVersion;
  gPresenter.shownAt = clockSeconds();
  return ok;
}
