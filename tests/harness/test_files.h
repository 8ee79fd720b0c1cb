// Files for tests of every floor: a short temporary folder that goes with
// everything in it, and whole files read and written as bytes. Needs nothing
// of the program, so the engine's tests link it without the GUI.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kxtest {

// A short temporary folder removed with everything in it when it goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }   // with a trailing '/'
  std::string file(const std::string& name) const { return path_ + name; }
  void keep() { keep_ = true; }

 private:
  std::string path_;
  bool keep_ = false;
};

std::vector<uint8_t> readFile(const std::string& path);                      // the whole file; empty when unreadable
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);  // the whole file; false on any failure

}  // namespace kxtest
