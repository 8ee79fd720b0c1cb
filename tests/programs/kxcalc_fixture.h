// kxcalc run as a child process, and the Brayton chain the kxcalc tests save.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "document/files_fixture.h"
#include "engine/engine.h"

namespace files_test {

struct KxcalcRun {
  int status = -1;
  std::string out, err;
};

// kxcalc with the arguments, through the shell (quote an argument with spaces in '...').
inline KxcalcRun kxcalc(const TempDir& dir, const std::string& arguments) {
  const std::string binary = KX_RUNTIME_DIR "/kxcalc";
  KxcalcRun r;
  if (!std::filesystem::exists(binary)) {
    ADD_FAILURE() << binary << " is missing: build the kxcalc target first";
    return r;
  }
  std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
  std::string command = binary + " " + arguments + " >" + out + " 2>" + err + " </dev/null";
  int raw = std::system(command.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = readText(out);
  r.err = readText(err);
  return r;
}

inline void known(int state, int var, float value) {
  gDoc.states[state].var[var] = value;
  gDoc.states[state].varStatus[var] = kUser;
}

inline void knownProcess(int p, int var, float value, int16_t status = kUser) {
  gDoc.processes[p].var[var] = value;
  gDoc.processes[p].varStatus[var] = status;
}

// Source (1 bar, 300 K, air) -> Compressor (eff 0.85, to 10 bar) -> Isobaric
// (to 1400 K) -> Turbine (eff 0.90, to 1 bar); one kg-mole/s.
inline std::string saveBrayton(const TempDir& dir) {
  initDocument();
  gDoc.flowType = kSSSF;
  gDoc.stateCount = 4;
  const int16_t kinds[4] = {kInfiniteSource, kCompressor, kIsobaric, kTurbine};
  for (int i = 0; i < 4; ++i) {
    gDoc.states[i].kind = kinds[i];
    known(i, kVe, 0.0f);  // the energy balances need the velocities
    gDoc.stateWorld[i] = WorldPoint{static_cast<int16_t>(100 + 120 * i), 240};
  }
  known(0, kP, 1e5f);
  known(0, kT, 300.0f);
  setComposition(0, {{0, 1.0f, kUser}});
  known(1, kP, 1e6f);
  known(2, kT, 1400.0f);
  known(3, kP, 1e5f);
  gDoc.processCount = 3;
  const int16_t types[3] = {kCompressor, kIsobaric, kTurbine};
  for (int p = 0; p < 3; ++p) {
    gDoc.processes[p].type = types[p];
    gDoc.processes[p].inlet = static_cast<int16_t>(p);
    gDoc.processes[p].exit = static_cast<int16_t>(p + 1);
    knownProcess(p, kTS, 298.0f);
    gDoc.processWorld[p] = WorldPoint{static_cast<int16_t>(160 + 120 * p), 240};
  }
  knownProcess(0, kQ, 0.0f, kPreset);
  knownProcess(2, kQ, 0.0f, kPreset);
  knownProcess(0, kEff, 0.85f);
  knownProcess(2, kEff, 0.90f);
  knownProcess(0, kMO, 1.0f);
  recomputeScreenPositions();
  std::string path = dir.file("brayton.kx1");
  EXPECT_EQ(writeDocument(path.c_str()), 1);
  initDocument();
  return path;
}

}  // namespace files_test
