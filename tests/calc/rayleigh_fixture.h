// What the Rayleigh tests share: a duct's two ends as numbers, and the
// givens spelt as words ("P1 T1 SV2 V2 Q": a variable with its end, 1 the
// inlet and 2 the exit; Q the heat of process 0), given as the user gives
// them (status 'U').
#pragma once

#include <string>

#include "document/document.h"

namespace rayleigh_fixture {

struct DuctEnds {
  double p[2], t[2], sv[2], v[2], h[2], q;
};

inline void giveEnd(int end, int var, double x) {
  gDoc.states[end].var[var] = static_cast<float>(x);
  gDoc.states[end].varStatus[var] = kUser;
}

inline void giveHeat(double q) {
  gDoc.processes[0].var[kQ] = static_cast<float>(q);
  gDoc.processes[0].varStatus[kQ] = kUser;
}

inline void giveWords(const DuctEnds& e, const std::string& words) {
  size_t at = 0;
  while (at < words.size()) {
    size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    const std::string w = words.substr(at, end - at);
    at = end + 1;
    if (w == "Q") {
      giveHeat(e.q);
      continue;
    }
    const int k = w.back() - '1';
    const std::string name = w.substr(0, w.size() - 1);
    if (name == "P") giveEnd(k, kP, e.p[k]);
    if (name == "T") giveEnd(k, kT, e.t[k]);
    if (name == "SV") giveEnd(k, kSV, e.sv[k]);
    if (name == "V") giveEnd(k, kVe, e.v[k]);
    if (name == "H") giveEnd(k, kH, e.h[k]);
  }
}

}  // namespace rayleigh_fixture
