// Temporary folders and whole files for the tests.
#include "harness/test_files.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kxtest {

TempFolder::TempFolder() {
  // mkdtemp overwrites the six X's in place, so this must be a writable array.
  char pattern[] = "/tmp/kxXXXXXX";
  const char* made = mkdtemp(pattern);
  path_ = made ? std::string(made) + "/" : std::string("/tmp/");
}

TempFolder::~TempFolder() {
  // When mkdtemp failed, path_ is the shared /tmp/ itself, which must not be deleted.
  if (keep_ || path_ == "/tmp/") return;
  // With ec, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so the file is closed even after a short write; its flush can fail too.
  return std::fclose(f) == 0 && ok;
}

}  // namespace kxtest
