// Shared pieces of the file, report and kxcalc tests: little-endian fields in
// file images, the texts the engine shows, and a small three-state diagram.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "document/document.h"
#include "harness/test_files.h"
#include "notify/notify.h"

namespace files_test {

// A fresh folder under /tmp, removed with everything in it.
using TempDir = kxtest::TempFolder;

inline std::string readText(const std::string& path) {
  std::vector<uint8_t> b = kxtest::readFile(path);
  return std::string(b.begin(), b.end());
}

inline void putI16(std::vector<uint8_t>& b, size_t at, int16_t v) {
  b[at] = static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xff);
  b[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}

inline void putF32(std::vector<uint8_t>& b, size_t at, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

inline int16_t getI16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(b[at] | (b[at + 1] << 8)));
}

inline float getF32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

// Every text the engine shows while it lives (its questions answered OK, as
// a headless program answers them).
class MessageLog {
 public:
  MessageLog() : previous_(currentNotifier()) { collectMessages(collector_, notifier_); }
  ~MessageLog() { setNotifier(previous_); }
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;
  std::vector<std::string> shown() const {
    std::vector<std::string> texts;
    for (int i = 0; i < collector_.count; ++i) texts.emplace_back(collector_.texts[i]);
    return texts;
  }

 private:
  MessageCollector collector_{};
  Notifier notifier_{};
  const Notifier* previous_;
};

inline void setComposition(int state, std::initializer_list<CompositionEntry> entries) {
  StateRecord& s = gDoc.states[state];
  int n = 0;
  for (const CompositionEntry& e : entries) s.composition[n++] = e;
  s.specieCount = static_cast<int16_t>(n);
}

inline void setProcess(int p, int16_t type, int16_t inlet, int16_t exit, std::initializer_list<float> vars) {
  ProcessRecord& r = gDoc.processes[p];
  r.type = type;
  r.inlet = inlet;
  r.exit = exit;
  int i = 0;
  for (float v : vars) {
    r.var[i] = v;
    r.varStatus[i] = i == kTW ? kUnknown : kCalculated;
    ++i;
  }
  r.varStatus[kTS] = kUser;
}

// The framing of a DXF file and one of its text entities, as the converter writes them.
const std::string kDxfHeader = "  0\nSECTION\n  2\nENTITIES\n";
const std::string kDxfTrailer = "  0\nENDSEC\n  0\nEOF\n";
inline std::string dxfEntity(const char* y, const std::string& text) {
  return "  0\nTEXT\n  8\n0\n 10\n0.0\n 20\n" + std::string(y) + "\n 30\n0.0\n  7\nMONOTXT\n 40\n.25\n  1\n" + text +
         "\n";
}

// Source 0 -> Compressor -> state 1 -> Isobaric -> state 2, SSSF, built-in species:
//   state 0: P 1e5 Pa, T 300 K, SV 0.8611, AiR 1.0 'U'
//   state 1: P 5e5 Pa, T 480 K, AiR 0.9 'C' and H2O '?'
//   state 2: P 5e5 Pa, T 1200 K, no composition entries
//   process 0: W -180000, Q 0, TS 298, eff 0.85, MO 1, MA 29, VR 24
//   process 1: W 0, Q 750000, TS 1500, MO 1, MA 29, VR 24
inline void buildSmallDiagram() {
  initDocument();
  gDoc.flowType = kSSSF;
  selectLabelTables();
  std::strcpy(gDoc.fileName, "cycle.kx1");
  gDoc.stateCount = 3;
  gDoc.processCount = 2;
  const int16_t kinds[3] = {kInfiniteSource, kCompressor, kIsobaric};
  const float p[3] = {1.0e5f, 5.0e5f, 5.0e5f}, t[3] = {300.0f, 480.0f, 1200.0f};
  for (int i = 0; i < 3; ++i) {
    gDoc.states[i].kind = kinds[i];
    gDoc.states[i].var[kP] = p[i];
    gDoc.states[i].var[kT] = t[i];
    gDoc.states[i].varStatus[kP] = gDoc.states[i].varStatus[kT] = kUser;
    gDoc.stateWorld[i] = WorldPoint{static_cast<int16_t>(100 + 150 * i), 200};
  }
  gDoc.states[0].var[kSV] = 0.8611f;
  gDoc.states[0].varStatus[kSV] = kCalculated;
  setComposition(0, {{0, 1.0f, kUser}});
  setComposition(1, {{0, 0.9f, kCalculated}, {1, 0.1f, kUnknown}});
  setProcess(0, kCompressor, 0, 1, {-180000.0f, 0.0f, 0.0f, 298.0f, 0.85f, 1.0f, 29.0f, 24.0f});
  gDoc.processes[0].varStatus[kQ] = kPreset;
  setProcess(1, kIsobaric, 1, 2, {0.0f, 0.0f, 750000.0f, 1500.0f, 0.0f, 1.0f, 29.0f, 24.0f});
  for (int i = 0; i < 2; ++i) gDoc.processWorld[i] = WorldPoint{static_cast<int16_t>(175 + 150 * i), 200};
  recomputeScreenPositions();
}

}  // namespace files_test

