// Flow rates at states and processes: the volume flow, specific volume, area
// and velocity of a state against the mole flows through it
// (stateFlowBalance), the coupling of MO, MA and VR of one process, and which
// process values the data window may accept.
#include "calc/calc.h"
#include "calc/calc_network_internal.h"
#include "document/document.h"
#include "notify/notify.h"

using namespace network;

namespace {

constexpr double kStandardMolarVolume = 24.14;                      // m3 per kg-mole at standard conditions
constexpr double kInverseStandardMolarVolume = 0.041425020712510356;  // 1/24.14

bool known(const StateRecord& s, int var) { return isKnown(s.varStatus[var]); }

// Stores a state value with status 'C'; 1 when it fits a float.
int putState(StateRecord& s, int var, double x) {
  if (!fitsFloat(x)) return 0;
  s.var[var] = static_cast<float>(x);
  s.varStatus[var] = kCalculated;
  return 1;
}

// Kg-moles at state a per kg-mole of the process's MO, which counts at its
// inlet: 1, except for a Reactor ending at a, whose reaction changes the mole
// count while the mass flow stays: M(inlet) / M(a).
double molesHerePerMole(int process, int a) {
  const ProcessRecord& p = gDoc.processes[process];
  if (p.type != kReactor || p.exit != a || !validState(p.inlet)) return 1.0;
  const double mInlet = gDoc.states[p.inlet].moleWt, mHere = gDoc.states[a].moleWt;
  return mInlet > 0.0 && mHere > 0.0 ? mInlet / mHere : 1.0;
}

// The mole flow at state a of the streams whose MO is known.
double sumOfKnownFlows(const StreamList& list, int a) {
  double sum = 0.0;
  for (int j = 0; j < list.count; ++j) {
    const int p = list.process[j];
    if (flowKnown(p)) sum += gDoc.processes[p].var[kMO] * molesHerePerMole(p, a);
  }
  return sum;
}

// The one unknown MO of a list takes the rest of the state's total.
int restOfTotal(const StreamList& list, double total, int a) {
  if (list.unknownFlows != 1) return 0;
  for (int j = 0; j < list.count; ++j) {
    const int p = list.process[j];
    if (flowKnown(p)) continue;
    const double mo = (total - sumOfKnownFlows(list, a)) / molesHerePerMole(p, a);
    if (!fitsFloat(mo)) return 0;
    setFlow(p, mo);
    return 1;
  }
  return 0;
}

}  // namespace

int stateFlowBalance(int a) {
  if (!validState(a)) return 0;
  StateRecord& s = gDoc.states[a];
  const double mw = s.moleWt;
  int count = 0;
  StreamList in = inflowsOf(a), out = outflowsOf(a);

  if (known(s, kVo) && known(s, kSV) && s.var[kSV] * mw != 0) {
    const double total = s.var[kVo] / (s.var[kSV] * mw);
    count += restOfTotal(in, total, a);
    count += restOfTotal(out, total, a);
    in = inflowsOf(a);
    out = outflowsOf(a);
  }

  const StreamList* through = nullptr;
  if (out.count > 0 && out.unknownFlows == 0) through = &out;
  else if (in.count > 0 && in.unknownFlows == 0) through = &in;
  if (through != nullptr) {
    const double x = sumOfKnownFlows(*through, a);
    if (x <= kSmallestNormal) {
      diagnostic("ERR F1");
    } else if (known(s, kSV) && !known(s, kVo)) {
      count += putState(s, kVo, x * s.var[kSV] * mw);
    } else if (!known(s, kSV) && known(s, kVo) && mw != 0) {
      count += putState(s, kSV, s.var[kVo] / (x * mw));
    }
  }

  if (gDoc.flowType != kUSUF) {
    // A stagnant state (Ve = 0) or a zero area has no finite counterpart.
    if (!known(s, kA) && known(s, kVo) && known(s, kVe)) {
      if (s.var[kVe] != 0) count += putState(s, kA, s.var[kVo] / s.var[kVe]);
    } else if (!known(s, kVo) && known(s, kA) && known(s, kVe)) {
      count += putState(s, kVo, static_cast<double>(s.var[kVe]) * s.var[kA]);
    } else if (!known(s, kVe) && known(s, kVo) && known(s, kA)) {
      if (s.var[kA] != 0) count += putState(s, kVe, s.var[kVo] / s.var[kA]);
    }
  }
  return count;
}

void coupleFlowRates(int p, int v) {
  if (p < 0 || p > kScratch || v < kMO || v > kVR) return;
  ProcessRecord& pr = gDoc.processes[p];
  if (!isKnown(pr.varStatus[v])) {
    for (int k : {kMO, kMA, kVR}) {
      pr.var[k] = 0.0f;
      pr.varStatus[k] = kUnknown;
    }
    return;
  }
  if (pr.inlet < 0 || pr.inlet > kScratch || !compositionKnown(pr.inlet)) return;
  const double mw = gDoc.states[pr.inlet].moleWt;
  double mo = pr.var[kMO];
  if (v == kMA) {
    if (mw == 0) return;
    mo = pr.var[kMA] / mw;
  } else if (v == kVR) {
    mo = pr.var[kVR] * kInverseStandardMolarVolume;
  }
  const double ma = mo * mw, vr = mo * kStandardMolarVolume;
  if (!fitsFloat(mo) || !fitsFloat(ma) || !fitsFloat(vr)) return;
  if (v != kMO) {
    pr.var[kMO] = static_cast<float>(mo);
    pr.varStatus[kMO] = kUser;
  }
  pr.var[kMA] = static_cast<float>(ma);
  pr.varStatus[kMA] = kCalculated;
  pr.var[kVR] = static_cast<float>(vr);
  pr.varStatus[kVR] = kCalculated;
}

namespace {

// Unknown W or Q among the processes of a list, each counted.
int unknownWorkOrHeat(const StreamList& list) {
  int n = 0;
  for (int j = 0; j < list.count; ++j) {
    const ProcessRecord& p = gDoc.processes[list.process[j]];
    n += !isKnown(p.varStatus[kW]);
    n += !isKnown(p.varStatus[kQ]);
  }
  return n;
}

}  // namespace

int isProcessVarSpecifiable(int p, int v) {
  if (p < 0 || p >= gDoc.processCount) return 0;
  if (v != kW && v != kQ) return 1;
  const ProcessRecord& pr = gDoc.processes[p];
  if (pathKind(p) != PathKind::NotPath) {
    const int other = v == kW ? kQ : kW;
    return pr.varStatus[other] == kUser ? 0 : 1;
  }
  if (validState(pr.inlet) && known(gDoc.states[pr.inlet], kA) && unknownWorkOrHeat(outflowsOf(pr.inlet)) == 1) {
    return 0;
  }
  if (validState(pr.exit) && known(gDoc.states[pr.exit], kA) && unknownWorkOrHeat(inflowsOf(pr.exit)) == 1) {
    return 0;
  }
  return 1;
}
