// Screen checks shared by the tests of what the user sees: how many pixels
// differ from a fresh redraw of the document, and a working folder for the
// file dialogs while a test runs.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "ui/ui.h"

namespace kxqa {

// Pixels of the screen now that a redraw of the whole screen changes.
inline int staleAgainstRedraw() {
  const std::vector<uint8_t> now = kxtest::screenCopy();
  redrawScreen();
  const std::vector<uint8_t> fresh = kxtest::screenCopy();
  int stale = 0;
  for (size_t i = 0; i < now.size() && i < fresh.size(); ++i)
    if (now[i] != fresh[i]) ++stale;
  return stale;
}

// The current directory is `path` while it lives (the file dialogs list it).
class InFolder {
 public:
  explicit InFolder(const std::string& path) {
    if (!getcwd(saved_, sizeof saved_)) saved_[0] = '\0';
    entered_ = chdir(path.c_str()) == 0;
  }
  ~InFolder() {
    if (saved_[0]) (void)chdir(saved_);
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
  bool entered() const { return entered_; }

 private:
  char saved_[512];
  bool entered_ = false;
};

}  // namespace kxqa
