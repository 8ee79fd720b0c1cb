// Test and benchmark set-up for the property engine: species with full
// fourth-degree heat capacities valid from 50 K to 5000 K, and states built
// directly in gDoc.
#pragma once

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "document/document.h"
#include "notify/notify.h"
#include "thermo/thermo.h"

namespace thermo_fixture {

struct PolySpecie {
  const char* name;
  float moleWt, refH, refS;
  float cp[5];
};

// cp stays between about 500 and 18000 J/kg/K over 50..5000 K for each.
constexpr PolySpecie kPolySpecies[] = {
    {"N2p", 28.0f, 0.0f, 6800.0f, {950.0f, 0.25f, -6e-5f, 1.2e-8f, -9e-13f}},
    {"O2p", 32.0f, 0.0f, 6400.0f, {800.0f, 0.4f, -1.2e-4f, 2.0e-8f, -1.2e-12f}},
    {"CO2p", 44.0f, -8.9e6f, 4860.0f, {500.0f, 1.2f, -6e-4f, 1.3e-7f, -1.0e-11f}},
    {"H2Op", 18.0f, -1.34e7f, 8830.0f, {1700.0f, 0.3f, 1e-4f, -4e-8f, 3e-12f}},
    {"H2p", 2.016f, 0.0f, 64800.0f, {14000.0f, 1.5f, -1e-3f, 3e-7f, -2.5e-11f}},
    {"CH4p", 16.04f, -4.67e6f, 11600.0f, {1200.0f, 3.0f, -8e-4f, 1e-7f, -5e-12f}},
};
constexpr int kPolySpecieCount = 6;
constexpr float kPolyTMin = 50.0f, kPolyTMax = 5000.0f;

// Replaces the specie table by the six polynomial species.
inline void loadPolySpecies() {
  for (int i = 0; i < kPolySpecieCount; ++i) {
    SpecieRecord& r = gDoc.species[i];
    std::memset(&r, 0, sizeof r);
    std::strncpy(r.name, kPolySpecies[i].name, sizeof r.name - 1);
    r.moleWt = kPolySpecies[i].moleWt;
    r.refH = kPolySpecies[i].refH;
    r.refS = kPolySpecies[i].refS;
    for (int k = 0; k < 5; ++k) r.cp[k] = kPolySpecies[i].cp[k];
    r.tMin = kPolyTMin;
    r.tMax = kPolyTMax;
  }
  gDoc.specieCount = kPolySpecieCount;
}

// A custom specie with cp = c0 + c1 T over [tMin, tMax] in a table slot.
inline void linearSpecie(int slot, float mw, float refH, float refS, float c0, float c1 = 0.0f, float tMin = 50.0f,
                         float tMax = 5000.0f) {
  SpecieRecord& r = gDoc.species[slot];
  r = SpecieRecord{};
  r.moleWt = mw;
  r.refH = refH;
  r.refS = refS;
  r.cp[0] = c0;
  r.cp[1] = c1;
  r.tMin = tMin;
  r.tMax = tMax;
  if (gDoc.specieCount <= slot) gDoc.specieCount = static_cast<int16_t>(slot + 1);
}

struct Part {
  int specie;
  float fraction;
};

// A state of the given composition (status 'U'), all variables unknown.
inline void makeState(int state, std::initializer_list<Part> parts) {
  resetState(state);
  StateRecord& s = gDoc.states[state];
  int n = 0;
  for (const Part& p : parts) {
    s.composition[n].specie = static_cast<int16_t>(p.specie);
    s.composition[n].fraction = p.fraction;
    s.composition[n].status = kUser;
    ++n;
  }
  s.specieCount = static_cast<int16_t>(n);
  if (gDoc.stateCount <= state) gDoc.stateCount = static_cast<int16_t>(state + 1);
}

inline void give(int state, int var, float value, int16_t status = kUser) {
  gDoc.states[state].var[var] = value;
  gDoc.states[state].varStatus[var] = status;
}


// Collects the diagnostic lines written while it lives.
class DiagnosticCapture {
 public:
  DiagnosticCapture() : file_(std::tmpfile()) { setDiagnosticStream(file_); }
  ~DiagnosticCapture() {
    setDiagnosticStream(stdout);
    if (file_) std::fclose(file_);
  }
  DiagnosticCapture(const DiagnosticCapture&) = delete;
  DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;
  std::string text() {
    std::string out;
    if (!file_) return out;
    std::fflush(file_);
    std::rewind(file_);
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) out.append(buffer, n);
    std::fseek(file_, 0, SEEK_END);
    return out;
  }

 private:
  FILE* file_;
};

}  // namespace thermo_fixture
