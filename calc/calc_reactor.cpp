// Reactors: the exit composition of a Reactor follows from the conservation of
// the chemical elements, whose atoms are read from the specie names, and the
// one unknown mole flow around the reactor from the conservation of mass.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "calc/calc.h"
#include "calc/calc_network_internal.h"
#include "document/document.h"
#include "notify/notify.h"
#include "thermo/thermo.h"

using namespace network;

namespace {

constexpr int kMaxElements = 21;
constexpr float kSignificantAtoms = 1e-30f;        // a coefficient above it counts as present
constexpr const char* kMsgMissingElementStart = "Missing element '%c%c";
constexpr const char* kMsgMissingElementEnd = "' in reactor input or output.";
constexpr const char* kMsgNotEnoughInfo = "Not enough info to solve specie data.";
constexpr int kCodeMissingElement = 15;
constexpr int kCodeNotEnoughInfo = 16;

struct ElementList {
  char symbol[kMaxElements][3];
  int count = 0;
};

// Index of the symbol in the list, adding it when new; -1 when the list is full.
int elementIndex(ElementList& list, const char* symbol) {
  for (int i = 0; i < list.count; ++i) {
    if (std::strcmp(list.symbol[i], symbol) == 0) return i;
  }
  if (list.count >= kMaxElements) return -1;
  char* slot = list.symbol[list.count];
  slot[0] = symbol[0];
  slot[1] = symbol[0] != '\0' ? symbol[1] : '\0';
  slot[2] = '\0';
  return list.count++;
}

// Atoms of every listed element in each entry of a state; false when the
// element list overflows.
bool countAtoms(int state, ElementList& elements, int16_t (*atoms)[kMaxSpecies]) {
  const StateRecord& s = gDoc.states[state];
  for (int k = 0; k < s.specieCount && k < kMaxSpecies; ++k) {
    const int sp = s.composition[k].specie;
    if (sp < 0 || sp >= gDoc.specieCount) continue;
    ElementCount found[kMaxElements];
    const int n = elementSymbol(gDoc.species[sp].name, found, kMaxElements);
    for (int i = 0; i < n; ++i) {
      const int row = elementIndex(elements, found[i].symbol);
      if (row < 0) return false;
      atoms[row][k] = found[i].atoms;
    }
  }
  return true;
}

void showMissingElement(const char* symbol) {
  char text[96];
  const int length = std::snprintf(text, sizeof text, kMsgMissingElementStart, symbol[0], symbol[1]);
  // A one-letter symbol puts its NUL as the second character: drop it.
  const int start = symbol[1] == '\0' ? length - 1 : length;
  std::snprintf(text + start, sizeof text - static_cast<size_t>(start), "%s", kMsgMissingElementEnd);
  reportOnFinalPass(text, kCodeMissingElement);
}

int inletOfFirstInflow(int x) {
  const StreamList in = inflowsOf(x);
  if (in.count == 0) return -1;
  const int r = gDoc.processes[in.process[0]].inlet;
  return validState(r) ? r : -1;
}

int presentIn(const int16_t (*coefficients)[kMaxSpecies + 1], int row, int columns) {
  int n = 0;
  for (int j = 0; j < columns; ++j) n += coefficients[row][j] > kSignificantAtoms;
  return n;
}

}  // namespace

int elementSymbol(const char* name, ElementCount* out, int capacity) {
  int count = 0;
  if (name == nullptr || out == nullptr) return 0;
  const size_t length = strnlen(name, sizeof(SpecieRecord::name));
  for (size_t i = 0; i < length;) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!std::isalpha(c)) {
      ++i;
      continue;
    }
    char symbol[3] = {name[i], '\0', '\0'};
    ++i;
    if (i < length && std::islower(static_cast<unsigned char>(name[i]))) symbol[1] = name[i++];
    int atoms = 0;
    bool digits = false;
    while (i < length && std::isdigit(static_cast<unsigned char>(name[i]))) {
      if (atoms < 10000) atoms = atoms * 10 + (name[i] - '0');
      digits = true;
      ++i;
    }
    if (!digits) atoms = 1;
    bool seen = false;
    for (int k = 0; k < count; ++k) seen = seen || std::strcmp(out[k].symbol, symbol) == 0;
    if (seen || count >= capacity) continue;  // only the first occurrence counts
    std::memcpy(out[count].symbol, symbol, sizeof symbol);
    out[count].atoms = static_cast<int16_t>(atoms);
    ++count;
  }
  return count;
}

int reactorSpeciesBalance(int x) {
  if (!validState(x)) return 0;
  const int r = inletOfFirstInflow(x);
  if (r < 0) return 0;
  const StateRecord& in = gDoc.states[r];
  StateRecord& out = gDoc.states[x];

  // 1. Elements of the inlet species, then new ones of the exit species.
  ElementList elements;
  int16_t atomsIn[kMaxElements][kMaxSpecies] = {};
  int16_t atomsOut[kMaxElements][kMaxSpecies] = {};
  if (!countAtoms(r, elements, atomsIn) || !countAtoms(x, elements, atomsOut)) {
    diagnostic("ERR 831");
    return 0;
  }
  for (int e = 0; e < elements.count; ++e) {
    int inlet = 0, exit = 0;
    for (int k = 0; k < in.specieCount && k < kMaxSpecies; ++k) inlet += atomsIn[e][k];
    for (int k = 0; k < out.specieCount && k < kMaxSpecies; ++k) exit += atomsOut[e][k];
    if (inlet == 0 || exit == 0) {
      showMissingElement(elements.symbol[e]);
      return 0;
    }
  }

  // 2. Unknown exit species; the inlet must be fully known.
  int unknownEntry[kMaxSpecies], n = 0;
  for (int k = 0; k < out.specieCount && k < kMaxSpecies; ++k) {
    if (!isKnown(out.composition[k].status)) unknownEntry[n++] = k;
  }
  for (int k = 0; k < in.specieCount && k < kMaxSpecies; ++k) {
    if (!isKnown(in.composition[k].status)) {
      diagnostic("ERR K1");
      break;
    }
  }
  if (n == 0) return 0;

  // 3. One element balance per row: atoms in the known inlet species against
  // the amounts y of the unknown exit species, per mole of inlet.
  const int m = elements.count;
  int16_t coefficient[kMaxElements][kMaxSpecies + 1] = {};
  double rhs[kMaxElements] = {};
  for (int e = 0; e < m; ++e) {
    for (int k = 0; k < in.specieCount && k < kMaxSpecies; ++k) {
      if (isKnown(in.composition[k].status)) rhs[e] += atomsIn[e][k] * static_cast<double>(in.composition[k].fraction);
    }
    for (int j = 0; j < n; ++j) coefficient[e][j] = atomsOut[e][unknownEntry[j]];
  }
  if (m < n) {
    reportOnFinalPass(kMsgNotEnoughInfo, kCodeNotEnoughInfo);
    return 0;
  }

  // 4. With more elements than unknowns, each unknown column takes the row,
  // not yet taken, that names it with the fewest other species (the first on
  // ties), so no row serves two columns.
  int row[kMaxSpecies];
  bool taken[kMaxElements] = {};
  for (int j = 0; j < n; ++j) {
    if (m == n) {
      row[j] = j;
      continue;
    }
    int best = -1, bestCount = n;
    for (int e = 0; e < m; ++e) {
      if (taken[e] || coefficient[e][j] <= kSignificantAtoms) continue;
      const int present = presentIn(coefficient, e, n);
      if (present < bestCount) {
        best = e;
        bestCount = present;
      }
    }
    if (best < 0) {
      for (int e = 0; e < m && best < 0; ++e) {
        if (!taken[e]) best = e;
      }
    }
    row[j] = best;
    taken[best] = true;
  }

  // 5. Solve and normalise.
  float a[kLinearMaxOrder + 1][kLinearMaxOrder + 1] = {};
  float y[kLinearMaxOrder + 1] = {}, b[kLinearMaxOrder + 1] = {};
  for (int i = 0; i < n; ++i) {
    b[i + 1] = static_cast<float>(rhs[row[i]]);
    for (int j = 0; j < n; ++j) a[i + 1][j + 1] = coefficient[row[i]][j];
  }
  if (solveLinear(n, 1, a, y, b) != 1) return 0;
  double total = 0.0;
  for (int j = 1; j <= n; ++j) {
    if (!fitsFloat(y[j])) return 0;
    total += y[j];
  }
  if (total == 0.0) return 0;
  for (int j = 0; j < n; ++j) {
    CompositionEntry& entry = out.composition[unknownEntry[j]];
    entry.fraction = static_cast<float>(y[j + 1] / total);
    entry.status = kCalculated;
  }
  return 1;
}

int reactorMassBalance(int x) {
  if (!validState(x)) return 0;
  const StreamList in = inflowsOf(x), out = outflowsOf(x);
  if (in.count == 0 || out.count == 0 || in.unknownFlows + out.unknownFlows != 1) return 0;
  double massIn = 0.0, massOut = 0.0;
  int unknown = -1;
  for (int j = 0; j < in.count; ++j) {
    const int p = in.process[j], inlet = gDoc.processes[p].inlet;
    if (!validState(inlet)) return 0;
    setUpMixture(inlet);
    if (!flowKnown(p)) {
      unknown = p;
      continue;
    }
    massIn += gDoc.processes[p].var[kMO] * static_cast<double>(gDoc.states[inlet].moleWt);
  }
  // The exit's own molecular weight follows its (just found) composition.
  if (compositionKnown(x)) setUpMixture(x);
  const double exitWeight = gDoc.states[x].moleWt;
  for (int j = 0; j < out.count; ++j) {
    const int p = out.process[j];
    if (!flowKnown(p)) {
      unknown = p;
      continue;
    }
    massOut += gDoc.processes[p].var[kMO] * exitWeight;
  }
  const bool inflow = gDoc.processes[unknown].exit == x;
  const double weight = inflow ? gDoc.states[gDoc.processes[unknown].inlet].moleWt : exitWeight;
  if (weight == 0) return 0;
  const double difference = inflow ? massOut - massIn : massIn - massOut;
  if (difference < 0) diagnostic(inflow ? "ERR  588" : "ERR 589");
  const double mo = difference / weight;
  if (!fitsFloat(mo)) return 0;
  setFlow(unknown, mo);
  return 1;
}
