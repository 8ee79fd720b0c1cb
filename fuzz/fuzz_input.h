// Shared by the fuzz targets: the input written to a file the reader opens,
// and a quiet headless program state to read it into.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "calc/calc.h"
#include "document/document.h"
#include "shell/shell.h"
#include "engine/engine.h"

namespace fuzz {

// One file per fuzzing process, rewritten for every input.
inline const char* inputPath(const char* extension) {
  static std::string path;
  if (path.empty()) path = "/tmp/kxfuzz_" + std::to_string(getpid()) + extension;
  return path.c_str();
}

inline const char* writeInput(const uint8_t* data, size_t size, const char* extension) {
  const char* path = inputPath(extension);
  FILE* f = std::fopen(path, "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

inline void freshProgram() {
  setenv("CPU_COUNT", "0", 1);       // no waiting in delays
  setenv("KX_DISPLAY", "headless", 1);
  soundEnabled = -1;                 // message boxes beep for 20 ms otherwise
  resetEngine();
}

}  // namespace fuzz
