// Dialogs of the file commands driven by recorded keys, in a temporary
// working folder (the file dialog lists and suggests names there), with every
// text the message box shows.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/files_fixture.h"
#include "harness/harness.h"
#include "shell/shell.h"
#include "ui/ui.h"

namespace files_test {

// Runs the dialogs of a test on recorded keys, in a temporary working folder
// (the file dialog lists and suggests names there).
class DialogSession {
 public:
  DialogSession() {
    if (!getcwd(previous_, sizeof previous_)) previous_[0] = '\0';
    if (chdir(folder_.path().c_str()) != 0) ADD_FAILURE() << "cannot enter " << folder_.path();
  }
  ~DialogSession() {
    resetPlayback();
    if (previous_[0] && chdir(previous_) != 0) ADD_FAILURE() << "cannot go back to " << previous_;
  }
  DialogSession(const DialogSession&) = delete;
  DialogSession& operator=(const DialogSession&) = delete;
  // the events the next dialogs read
  void play(const kxtest::Recording& events) {
    std::string path = folder_.file("events.rec");
    ASSERT_TRUE(events.save(path));
    openPlayback(path.c_str());
  }
  std::string file(const char* name) const { return folder_.file(name); }

 private:
  TempDir folder_;
  char previous_[512];
};


// Every text the message box shows while it lives.
class BoxLog {
 public:
  BoxLog() {
    texts().clear();
    previous_ = gObservers.message;
    previousNotifier_ = currentNotifier();
    installMessageBoxNotifier();  // the engine's questions answered as the GUI answers them
    gObservers.message = [](const char* text, int) { texts().push_back(text); };
  }
  ~BoxLog() {
    gObservers.message = previous_;
    setNotifier(previousNotifier_);
  }
  BoxLog(const BoxLog&) = delete;
  BoxLog& operator=(const BoxLog&) = delete;
  const std::vector<std::string>& shown() const { return texts(); }

 private:
  static std::vector<std::string>& texts() {
    static std::vector<std::string> t;
    return t;
  }
  void (*previous_)(const char*, int);
  const Notifier* previousNotifier_;
};

}  // namespace files_test
