// Species balances at one state without reaction (junctionBalance) and the
// search for one unknown mixer branch flow from the mixer's exit temperature
// (mixerFlowFromTemperature).
#include <cmath>

#include "calc/calc.h"
#include "calc/calc_network_internal.h"
#include "document/document.h"
#include "notify/notify.h"
#include "thermo/thermo.h"

using namespace network;

namespace {

constexpr int kMixerIterations = 100;
constexpr double kMixerFirstTrial = 0.125;           // first branch flow, times the known inflow
constexpr double kMixerTolerance = 1e-4;             // on T'/T of the exit
constexpr double kMixerSmallestFlow = 1e-30, kMixerLargestFlow = 1e30;  // kg-mole/s
constexpr double kMixerFallback = 0.2;               // next trial when the secant step goes below 0
constexpr const char* kMsgMixerFlow = "Can't specify flow rate parameter--unrealistic data set?.";
constexpr int kCodeMixerFlow = 14;
constexpr int kCodeOutOfMemory = 1;

// The balance of one state: one column per stream (inflows, then outflows, or
// one extra column for a state without outflows), one row per input specie
// and a last row of 1.0 (the total flow).
struct Balance {
  int rows = 0, cols = 0;                            // rows include the row of 1.0
  int16_t specie[kMaxSpecies];
  int state[kMaxStreams];                            // whose composition the column carries
  int process[kMaxStreams];                          // -1 for the extra column
  bool inflow[kMaxStreams];
  // One row more than the species, for the row of 1.0, whose index is rows - 1.
  double fraction[kMaxSpecies + 1][kMaxStreams];
  // An unknown fraction is held as 0.0, so this flag must be read before the value is used.
  bool fractionKnown[kMaxSpecies + 1][kMaxStreams];
  // With these signs each row satisfies sum(fraction * flow) = 0. Inflows of 2 and 3 stand against
  // an outflow of -5.
  double flow[kMaxStreams];                          // MO of an inflow, -MO of an outflow
  bool flowKnownAt[kMaxStreams];
};

bool rowKnown(const Balance& b, int row) {
  for (int c = 0; c < b.cols; ++c) {
    if (!b.fractionKnown[row][c]) return false;
  }
  return true;
}

bool someRowOpen(const Balance& b) {
  for (int row = 0; row < b.rows; ++row) {
    if (!rowKnown(b, row)) return true;
  }
  return false;
}

void addColumn(Balance& b, int state, int process, bool inflow) {
  const int c = b.cols++;
  b.state[c] = state;
  b.process[c] = process;
  b.inflow[c] = inflow;
  // The extra column has no process, so its flow always starts as unknown and is solved like the
  // others.
  b.flowKnownAt[c] = process >= 0 && flowKnown(process);
  const double mo = b.flowKnownAt[c] ? gDoc.processes[process].var[kMO] : 0.0;
  b.flow[c] = inflow ? mo : -mo;
}

void fillFractions(Balance& b) {
  const int species = b.rows - 1;
  for (int c = 0; c < b.cols; ++c) {
    for (int r = 0; r < species; ++r) {
      const int entry = findEntry(b.state[c], b.specie[r]);
      const CompositionEntry* e = entry >= 0 ? &gDoc.states[b.state[c]].composition[entry] : nullptr;
      // A specie the state does not list is a known zero, not an unknown.
      b.fractionKnown[r][c] = e == nullptr || isKnown(e->status);
      b.fraction[r][c] = e != nullptr && isKnown(e->status) ? e->fraction : 0.0;
    }
    b.fraction[species][c] = 1.0;
    b.fractionKnown[species][c] = true;
  }
}

// Writes the fraction of row r into the composition of `state` (status 'C')
// and into every column that carries that state. 1 when written.
int writeFraction(Balance& b, int r, int state, double x) {
  const int entry = findEntry(state, b.specie[r]);
  if (entry < 0 || !fitsFloat(x)) return 0;
  CompositionEntry& e = gDoc.states[state].composition[entry];
  e.fraction = static_cast<float>(x);
  e.status = kCalculated;
  // All outflow columns carry the same state, so one result completes them together and is not
  // written a second time.
  for (int c = 0; c < b.cols; ++c) {
    if (b.state[c] != state) continue;
    b.fraction[r][c] = x;
    b.fractionKnown[r][c] = true;
  }
  return 1;
}

// A column with one unknown fraction takes what the others leave of 1.
int fractionsFromColumnSums(Balance& b) {
  int written = 0;
  const int species = b.rows - 1;
  for (int c = 0; c < b.cols; ++c) {
    int unknownRow = -1, unknown = 0;
    double sum = 0.0;
    for (int r = 0; r < species; ++r) {
      if (b.fractionKnown[r][c]) {
        sum += b.fraction[r][c];
      } else {
        ++unknown;
        unknownRow = r;
      }
    }
    // Known fractions adding up to 0.7 give 0.3. With two unknowns the column sum cannot decide.
    if (unknown == 1) written += writeFraction(b, unknownRow, b.state[c], 1.0 - sum);
  }
  return written;
}

// The unknown flows from the first fully known rows; -1 when they cannot be
// found.
int flowsFromRows(Balance& b) {
  int unknownCols[kMaxStreams], k = 0;
  for (int c = 0; c < b.cols; ++c) {
    if (!b.flowKnownAt[c]) unknownCols[k++] = c;
  }
  if (k == 0) return 0;
  int chosen[kMaxStreams], found = 0;
  for (int r = 0; r < b.rows && found < k; ++r) {
    // The row of 1.0 is always known, so a single unknown flow always finds a row.
    if (rowKnown(b, r)) chosen[found++] = r;
  }
  if (found < k || k > kLinearMaxOrder) return -1;
  // The arrays handed to solveLinear are filled from index 1; row and column 0 stay unused.
  float a[kLinearMaxOrder + 1][kLinearMaxOrder + 1] = {};
  float x[kLinearMaxOrder + 1] = {}, rhs[kLinearMaxOrder + 1] = {};
  for (int i = 0; i < k; ++i) {
    const int r = chosen[i];
    double known = 0.0;
    for (int c = 0; c < b.cols; ++c) {
      if (b.flowKnownAt[c]) known += b.fraction[r][c] * b.flow[c];
    }
    // The known flows move to the right-hand side. With one pure specie, an inflow of 2 and an
    // unknown outflow, the equation is 1 * x = -2, and the outflow is stored below as 2.
    rhs[i + 1] = static_cast<float>(-known);
    for (int j = 0; j < k; ++j) a[i + 1][j + 1] = static_cast<float>(b.fraction[r][unknownCols[j]]);
  }
  if (solveLinear(k, 1, a, x, rhs) != 1) return -1;
  // Every solution is tested before the first is written, so a failure leaves the flows of the
  // document as they were.
  for (int j = 1; j <= k; ++j) {
    if (!fitsFloat(x[j])) return -1;
  }
  int written = 0;
  for (int j = 0; j < k; ++j) {
    const int c = unknownCols[j];
    b.flow[c] = x[j + 1];
    b.flowKnownAt[c] = true;
    // The extra column closes the balance at a state without outflows. Its flow is used in the
    // table but belongs to no process, so it is neither stored nor counted.
    if (b.process[c] < 0) continue;
    setFlow(b.process[c], b.inflow[c] ? x[j + 1] : -x[j + 1]);
    ++written;
  }
  return written;
}

// With every flow known, a specie row with one unknown fraction balances.
// Outflows all carry the state's own mixture, so their unknowns count once.
int fractionsFromSpecieBalance(Balance& b) {
  int written = 0;
  const int species = b.rows - 1;
  for (int r = 0; r < species; ++r) {
    int unknownInflow = -1, unknownInflows = 0;
    bool outflowUnknown = false;
    double balance = 0.0, totalOut = 0.0;
    for (int c = 0; c < b.cols; ++c) {
      // Outflows are stored as negative numbers, so this adds up to a positive total.
      if (!b.inflow[c]) totalOut -= b.flow[c];
      if (b.fractionKnown[r][c]) {
        balance += b.fraction[r][c] * b.flow[c];
      } else if (b.inflow[c]) {
        ++unknownInflows;
        unknownInflow = c;
      } else {
        outflowUnknown = true;
      }
    }
    // An unknown fraction in two inflows, or in an inflow and the outflow, leaves one equation for
    // two values.
    if (unknownInflows + (outflowUnknown ? 1 : 0) != 1) continue;
    if (unknownInflows == 1) {
      // The unknown stream must supply what the others lack. If 5 leaves at 0.4 (-2) and an inflow
      // of 3 holds none of the specie, an unknown inflow of 2 gets 2 / 2 = 1.0.
      if (b.flow[unknownInflow] != 0) written += writeFraction(b, r, b.state[unknownInflow], -balance / b.flow[unknownInflow]);
    } else if (totalOut != 0) {
      // junctionBalance adds at least one outflow column, so this search ends.
      int outCol = 0;
      while (b.inflow[outCol]) ++outCol;
      // An inflow of 2 at 1.0 and one of 3 at 0 against a total outflow of 5 give 0.4.
      written += writeFraction(b, r, b.state[outCol], balance / totalOut);
    }
  }
  return written;
}

}  // namespace

int junctionBalance(int a) {
  if (!validState(a)) return 0;
  const SpecieList in = inputSpecies(a), own = stateSpecies(a);
  if (in.count != own.count) {
    diagnostic("ERR 53");
    return 0;
  }
  const StreamList inflows = inflowsOf(a), outflows = outflowsOf(a);
  if (inflows.count + (outflows.count > 0 ? outflows.count : 1) > kMaxStreams) {
    reportOnFinalPass(msg::kOutOfMemory, kCodeOutOfMemory);
    return 0;
  }
  Balance b;
  b.rows = in.count + 1;
  for (int r = 0; r < in.count; ++r) b.specie[r] = in.specie[r];
  for (int j = 0; j < inflows.count; ++j) {
    const int p = inflows.process[j];
    if (!validState(gDoc.processes[p].inlet)) return 0;
    addColumn(b, gDoc.processes[p].inlet, p, true);
  }
  for (int j = 0; j < outflows.count; ++j) addColumn(b, a, outflows.process[j], false);
  if (outflows.count == 0) addColumn(b, a, -1, false);
  fillFractions(b);

  int written = 0;
  if (someRowOpen(b)) written += fractionsFromColumnSums(b);
  const int flows = flowsFromRows(b);
  if (flows < 0) return -1;
  written += flows;
  if (someRowOpen(b)) written += fractionsFromSpecieBalance(b);
  return written;
}

// ===========================================================================
// Mixer branch flow from the exit temperature
// ===========================================================================
namespace {

bool stateKnown(int s, int var) { return isKnown(gDoc.states[s].varStatus[var]); }

// Specific energy carried by a stream per kg-mole: MW (Ve^2/2 + e), J/kg-mole.
double molarEnergy(int s, int energyVar) {
  const StateRecord& st = gDoc.states[s];
  return st.moleWt * (0.5 * st.var[kVe] * st.var[kVe] + st.var[energyVar]);
}

// Flow-weighted mix of the inflows' compositions into the mixer exit.
void mixInto(int a, const StreamList& in, double total) {
  StateRecord& s = gDoc.states[a];
  for (int k = 0; k < s.specieCount && k < kMaxSpecies; ++k) {
    double sum = 0.0;
    for (int j = 0; j < in.count; ++j) {
      const ProcessRecord& p = gDoc.processes[in.process[j]];
      const int entry = findEntry(p.inlet, s.composition[k].specie);
      // A specie absent from an inlet adds nothing to the sum.
      if (entry >= 0) sum += p.var[kMO] * gDoc.states[p.inlet].composition[entry].fraction;
    }
    // total must not be zero; the caller ensures this by requiring a positive known inflow and
    // keeping the trial flow from going negative.
    s.composition[k].fraction = static_cast<float>(sum / total);
    s.composition[k].status = kCalculated;
  }
  const SpecieList inputs = inputSpecies(a);
  for (int k = 0; k < inputs.count; ++k) {
    if (findEntry(a, inputs.specie[k]) < 0) {
      diagnostic("ERR 5578");
      break;
    }
  }
}

}  // namespace

int mixerFlowFromTemperature(int a) {
  if (!validState(a)) return 0;
  const bool usuf = gDoc.flowType == kUSUF;
  const int energyVar = usuf ? kU : kH;
  if (!stateKnown(a, kVe) || !(stateKnown(a, kT) || stateKnown(a, kH) || stateKnown(a, kU))) return 0;
  const StreamList in = inflowsOf(a);
  double n = 0.0, e = 0.0, tMin = 1.01e30, tMax = -1.01e30;
  int branch = -1;
  for (int j = 0; j < in.count; ++j) {
    const int p = in.process[j], u = gDoc.processes[p].inlet;
    if (!validState(u) || !compositionKnown(u) || !setUpMixture(u)) return 0;
    // A temperature the user gave fixes the inlet's energy: one calculated
    // before the temperature was last changed is found again from it.
    StateRecord& inlet = gDoc.states[u];
    const int16_t tStatus = inlet.varStatus[kT];
    if ((tStatus == kUser || tStatus == kPreset) && inlet.varStatus[energyVar] == kCalculated) {
      inlet.varStatus[energyVar] = kUnknown;
      inlet.var[energyVar] = 0.0f;
    }
    completeState(u);
    if (!stateKnown(u, kT) || !stateKnown(u, kVe)) return 0;
    tMin = std::fmin(tMin, gDoc.states[u].var[kT]);
    tMax = std::fmax(tMax, gDoc.states[u].var[kT]);
    if (!flowKnown(p)) {
      if (branch >= 0) {
        diagnostic("ERR 662");
        return 0;
      }
      branch = p;
      continue;
    }
    if (!stateKnown(u, energyVar)) {
      diagnostic("ERR 9932");
      return 0;
    }
    n += gDoc.processes[p].var[kMO];
    e += gDoc.processes[p].var[kMO] * molarEnergy(u, energyVar);
  }
  if (branch < 0 || n < kSmallestNormal) return 0;
  const int branchInlet = gDoc.processes[branch].inlet;
  if (!stateKnown(branchInlet, energyVar)) {
    diagnostic("ERR 9932");
    return 0;
  }
  const double branchEnergy = molarEnergy(branchInlet, energyVar);

  double b = kMixerFirstTrial * n, w = b, bPrevious = 0.0, dPrevious = 0.0;
  bool found = false;
  for (int it = 0; it < kMixerIterations; ++it) {
    setFlow(branch, b);
    mixInto(a, in, n + b);
    if (!setUpMixture(a)) break;
    clearCalculatedState(a);
    completeState(a);
    const StateRecord& s = gDoc.states[a];
    if (!stateKnown(a, kT)) break;
    const double ta = s.var[kT];
    if (ta < tMin || ta > tMax || b < kMixerSmallestFlow || b > kMixerLargestFlow) break;
    if (s.moleWt == 0 || ta == 0) break;
    const double ea = (e + b * branchEnergy) / (s.moleWt * (n + b)) - 0.5 * s.var[kVe] * s.var[kVe];
    if (!fitsFloat(ea)) break;
    const double t = usuf ? tempFromIntEnergy(static_cast<float>(ea), a) : tempFromEnthalpy(static_cast<float>(ea), a);
    const double ratio = t / ta;
    if (ratio > 1.0 - kMixerTolerance && ratio < 1.0 + kMixerTolerance) {
      found = true;
      break;
    }
    const double d = t - ta;
    if (it > 0 && d != dPrevious) w = -d * (b - bPrevious) / (d - dPrevious);
    bPrevious = b;
    dPrevious = d;
    b = b + w >= 0.0 ? b + w : kMixerFallback * b;
    if (!fitsFloat(b)) break;
  }
  if (found) return 1;
  StateRecord& s = gDoc.states[a];
  for (int k = 0; k < s.specieCount && k < kMaxSpecies; ++k) {
    if (s.composition[k].status == kCalculated) {
      s.composition[k].fraction = 0.0f;
      s.composition[k].status = kUnknown;
    }
  }
  gDoc.processes[branch].var[kMO] = 0.0f;
  gDoc.processes[branch].varStatus[kMO] = kUnknown;
  reportOnFinalPass(kMsgMixerFlow, kCodeMixerFlow);
  return -1;
}
