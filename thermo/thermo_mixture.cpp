// Mixture constants of a state from its composition and the specie table,
// the specie plausibility check, composition copies, the differences across
// a process, kinetic energy and availability.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "thermo/thermo.h"
#include "thermo/thermo_internal.h"

using namespace thermo_internal;

namespace {

constexpr float kMinMassFraction = 1.1754943508222875e-38f;  // smallest normal float
constexpr float kOpenRangeLow = -1.01e30f;
constexpr float kOpenRangeHigh = 1.01e30f;
constexpr double kRuToJoules = 1000.0;                       // kJ -> J in Ru/M
constexpr double kRefVolumeFactor = 0.00298;                 // T0 / P0, K/Pa
constexpr double kRefPressureD = 100000.0;

// Specie checks: lowest Tmin, highest Tmax, lowest mole weight.
constexpr float kSpecieMinTemperature = 1e-10f;
constexpr float kSpecieMaxTemperature = 1.01e30f;
constexpr float kSpecieMinMoleWt = 0.0f;

bool validSpecie(int specie) { return specie >= 0 && specie < kMaxSpecies; }

bool mixtureFinite(const StateRecord& s) {
  const float fields[] = {s.moleWt, s.gasConst, s.refH, s.refS, s.refVolume, s.refU,
                          s.cp[0],  s.cp[1],    s.cp[2], s.cp[3], s.cp[4]};
  return std::all_of(std::begin(fields), std::end(fields), [](float v) { return std::isfinite(v); });
}

// A failed set-up leaves what it had written, except that constants which
// overflowed are zeroed: no infinity may stay in the document (a saved
// document holding one could not be read back).
void clearMixture(StateRecord& s) {
  s.moleWt = s.gasConst = s.refH = s.refS = s.refVolume = s.refU = 0.0f;
  std::fill(std::begin(s.cp), std::end(s.cp), 0.0f);
}

bool fillMixture(StateRecord& s) {
  const int count = s.specieCount;
  if (count <= 0 || count > kMaxSpecies) return false;

  float m = 0.0f;
  for (int i = 0; i < count; ++i) {
    const CompositionEntry& e = s.composition[i];
    if (e.status == kUnknown || !validSpecie(e.specie)) return false;
    m = static_cast<float>(m + static_cast<double>(gDoc.species[e.specie].moleWt) * e.fraction);
  }
  s.moleWt = m;

  s.gasConst = s.refH = s.refS = 0.0f;
  std::fill(std::begin(s.cp), std::end(s.cp), 0.0f);
  s.tMin = kOpenRangeLow;
  s.tMax = kOpenRangeHigh;
  for (int i = 0; i < count; ++i) {
    const CompositionEntry& e = s.composition[i];
    const SpecieRecord& sp = gDoc.species[e.specie];
    const double x = e.fraction;
    const double mi = sp.moleWt;
    if (m == 0.0f || !(x > 0.0)) return false;
    const float y = static_cast<float>(mi * x / m);
    if (!(y >= kMinMassFraction)) return false;
    s.gasConst = static_cast<float>(s.gasConst + y * (kGasConstant / mi) * kRuToJoules);
    s.refH = static_cast<float>(s.refH + static_cast<double>(y) * sp.refH);
    s.refS = static_cast<float>(s.refS + y * (sp.refS - kRuToJoules * kGasConstant * std::log(x) / mi));
    for (int k = 0; k < 5; ++k) s.cp[k] = static_cast<float>(s.cp[k] + static_cast<double>(y) * sp.cp[k]);
    s.tMin = std::max(s.tMin, sp.tMin);
    s.tMax = std::min(s.tMax, sp.tMax);
  }
  s.refVolume = static_cast<float>(s.gasConst * kRefVolumeFactor);
  s.refU = static_cast<float>(s.refH + s.refVolume * -kRefPressureD);
  // Damaged specie data can overflow a constant: such a mixture is unusable.
  return mixtureFinite(s);
}

// The last successful set-up of each state slot: the composition and the
// specie data it was made from, and the constants it gave. A set-up of the
// same composition from the same specie data gives the same constants, so
// they are copied instead of summed again (a calculation sets up every state
// several times). Compared by content: an edit of the composition or of the
// specie table needs no notice.
constexpr size_t kSpecieDataBegin = offsetof(SpecieRecord, moleWt);
constexpr size_t kSpecieDataSize = offsetof(SpecieRecord, tMax) + sizeof(float) - kSpecieDataBegin;

struct MixtureMade {
  int count = 0;                                   // 0: nothing kept
  CompositionEntry entry[kMaxSpecies];
  unsigned char specieData[kMaxSpecies][kSpecieDataSize];
  float moleWt, gasConst, refH, refS, refVolume, refU, cp[5], tMin, tMax;
};
MixtureMade gMade[kScratch + 1];

const unsigned char* specieData(int specie) {
  return reinterpret_cast<const unsigned char*>(&gDoc.species[specie]) + kSpecieDataBegin;
}

bool sameEntry(const CompositionEntry& a, const CompositionEntry& b) {
  return a.specie == b.specie && a.status == b.status && std::memcmp(&a.fraction, &b.fraction, sizeof a.fraction) == 0;
}

// The mixture constants, from a state to what is kept of it or back (both
// hold them under the same names).
template <typename To, typename From>
void copyConstants(To& to, const From& from) {
  to.moleWt = from.moleWt;
  to.gasConst = from.gasConst;
  to.refH = from.refH;
  to.refS = from.refS;
  to.refVolume = from.refVolume;
  to.refU = from.refU;
  std::copy(std::begin(from.cp), std::end(from.cp), to.cp);
  to.tMin = from.tMin;
  to.tMax = from.tMax;
}

bool madeBefore(int state, StateRecord& s) {
  const MixtureMade& m = gMade[state];
  if (m.count == 0 || m.count != s.specieCount) return false;
  for (int i = 0; i < m.count; ++i) {
    if (!sameEntry(m.entry[i], s.composition[i])) return false;
    if (std::memcmp(m.specieData[i], specieData(s.composition[i].specie), kSpecieDataSize) != 0) return false;
  }
  copyConstants(s, m);
  return true;
}

void keepMade(int state, const StateRecord& s) {
  MixtureMade& m = gMade[state];
  m.count = s.specieCount;  // 1..kMaxSpecies after a successful fill
  for (int i = 0; i < m.count; ++i) {
    m.entry[i] = s.composition[i];
    std::memcpy(m.specieData[i], specieData(s.composition[i].specie), kSpecieDataSize);
  }
  copyConstants(m, s);
}

}  // namespace

bool setUpMixture(int state) {
  if (!validState(state)) return false;
  StateRecord& s = gDoc.states[state];
  if (madeBefore(state, s)) return true;
  gMade[state].count = 0;
  if (fillMixture(s)) {
    keepMade(state, s);
    return true;
  }
  if (!mixtureFinite(s)) clearMixture(s);
  return false;
}

bool checkSpecie(int specie) {
  if (!validSpecie(specie)) return false;
  const SpecieRecord& sp = gDoc.species[specie];
  if (!(sp.tMin <= sp.tMax)) return false;
  if (!(sp.tMin >= kSpecieMinTemperature)) return false;
  if (!(sp.tMax <= kSpecieMaxTemperature)) return false;
  if (!(sp.moleWt >= kSpecieMinMoleWt)) return false;
  StateRecord& scratch = gDoc.states[kScratch];
  scratch.specieCount = 1;
  scratch.composition[0] = CompositionEntry{static_cast<int16_t>(specie), 1.0f, kCalculated};
  setUpMixture(kScratch);  // a failed set-up leaves zero coefficients, which the cp test refuses
  return cpAt(sp.tMax, kScratch) > 0.0f && cpAt(sp.tMin, kScratch) > 0.0f;
}

void copyComposition(int destination, int source) {
  if (!validState(destination) || !validState(source) || destination == source) return;
  const StateRecord& from = gDoc.states[source];
  StateRecord& to = gDoc.states[destination];
  // Every entry: the unused ones too, so that none of the destination's old
  // entries stays behind with a specie the table may no longer have.
  to.specieCount = static_cast<int16_t>(std::clamp<int>(from.specieCount, 0, kMaxSpecies));
  std::copy_n(from.composition, kMaxSpecies, to.composition);
}

float varChange(int process, int var) {
  StateRecord *inlet, *exit;
  if (var < 0 || var >= kStateVars || !processEnds(process, inlet, exit)) return 0.0f;
  return finiteFloat(static_cast<double>(exit->var[var]) - inlet->var[var]);
}

float kineticChange(int process) {
  StateRecord *inlet, *exit;
  if (!processEnds(process, inlet, exit)) return 0.0f;
  const double ve = exit->var[kVe], vi = inlet->var[kVe];
  return finiteFloat(0.5 * (ve * ve - vi * vi));
}

float kineticEnergy(int state) {
  if (!validState(state)) return 0.0f;
  const double v = gDoc.states[state].var[kVe];
  return finiteFloat(0.5 * v * v);
}

int flowAvailability(int state) {
  if (!validState(state)) return 0;
  StateRecord& s = gDoc.states[state];
  if (varKnown(s, kZ) || !varKnown(s, kH) || !varKnown(s, kS) || !varKnown(s, kVe)) return 0;
  const double ve = s.var[kVe];
  const double z = (static_cast<double>(s.var[kH]) - s.refH) + (static_cast<double>(s.refS) - s.var[kS]) * kRefTemperature +
                   0.5 * ve * ve;
  return storeStateVar(s, kZ, z);
}

int nonFlowAvailability(int state) {
  if (!validState(state)) return 0;
  StateRecord& s = gDoc.states[state];
  if (varKnown(s, kZ) || !varKnown(s, kU) || !varKnown(s, kSV) || !varKnown(s, kS) || !varKnown(s, kVe)) return 0;
  const double ve = s.var[kVe];
  const double z = (static_cast<double>(s.var[kU]) - s.refU) + (static_cast<double>(s.var[kSV]) - s.refVolume) * kRefPressureD +
                   (static_cast<double>(s.refS) - s.var[kS]) * kRefTemperature + 0.5 * ve * ve;
  return storeStateVar(s, kZ, z);
}
