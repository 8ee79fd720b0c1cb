// gastable: turns a text table of NASA 7-coefficient polynomials into a
// species file of the program's own format.
//
//   gastable INPUT OUTPUT
//
// INPUT holds '#' comments and two kinds of line (data/species/gases.txt):
//   gas NAME MOLEWT TMIN TMAX a1 a2 a3 a4 a5 a6 a7
//   mix NAME FRACTION GAS FRACTION GAS ...
// A gas gives cp/R = a1 + a2 T + ... + a5 T^4 (T in K, molar basis) in its
// range TMIN..TMAX, with h and s from a6 and a7. A mix is an ideal mixture of
// gases of the same file by mole fraction. Each entry becomes one specie in
// the file's order: the cp polynomial per kg, and the enthalpy (J/kg) and
// entropy (J/kg/K, at 100 kPa) at the reference temperature of 298 K.
// Anything malformed is refused with its line number and nothing is written.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/document.h"
#include "thermo/thermo.h"

namespace {

constexpr int kLineSize = 1024;
constexpr int kMaxLines = 10000;
constexpr int kMaxTokens = 2 + 2 * kMaxSpecies;
constexpr int kCoefficients = 7;
constexpr int kNameSize = sizeof(SpecieRecord::name);
constexpr double kReferenceT = kRefTemperature;
constexpr double kFractionSumTolerance = 1e-4;
constexpr int kRangeSamples = 100;               // points of the range at which cp must be positive

// One entry of the table, molar basis, before conversion.
struct Entry {
  char name[kNameSize];
  double moleWt;
  double tMin, tMax;
  double a[kCoefficients];
  bool mixture;
  int parts;
  double fraction[kMaxSpecies];
  char part[kMaxSpecies][kNameSize];
  int line;
};

Entry gEntries[kMaxSpecies];
int gEntryCount = 0;
const char* gInput = "";

bool fail(int line, const char* why, const char* what = "") {
  std::fprintf(stderr, "%s:%d: %s%s\n", gInput, line, why, what);
  return false;
}

bool number(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(value);
}

int splitTokens(char* line, char** tokens) {
  int n = 0;
  for (char* t = std::strtok(line, " \t\r\n"); t != nullptr; t = std::strtok(nullptr, " \t\r\n")) {
    if (n == kMaxTokens) return kMaxTokens + 1;
    tokens[n++] = t;
  }
  return n;
}

int findEntry(const char* name) {
  for (int i = 0; i < gEntryCount; ++i)
    if (std::strcmp(gEntries[i].name, name) == 0) return i;
  return -1;
}

double cpOverR(const double* a, double t) { return a[0] + t * (a[1] + t * (a[2] + t * (a[3] + t * a[4]))); }

double hOverR(const double* a, double t) {
  return t * (a[0] + t * (a[1] / 2 + t * (a[2] / 3 + t * (a[3] / 4 + t * a[4] / 5)))) + a[5];
}

double sOverR(const double* a, double t) {
  return a[0] * std::log(t) + t * (a[1] + t * (a[2] / 2 + t * (a[3] / 3 + t * a[4] / 4))) + a[6];
}

bool parseGas(Entry& e, char** tokens, int n) {
  if (n != 12) return fail(e.line, "a gas needs a name, MOLEWT TMIN TMAX and seven coefficients");
  double values[10];
  for (int i = 0; i < 10; ++i)
    if (!number(tokens[2 + i], values[i])) return fail(e.line, "not a number: ", tokens[2 + i]);
  e.moleWt = values[0];
  e.tMin = values[1];
  e.tMax = values[2];
  for (int k = 0; k < kCoefficients; ++k) e.a[k] = values[3 + k];
  if (!(e.moleWt > 0.0)) return fail(e.line, "the molecular weight must be positive");
  if (!(e.tMin > 0.0 && e.tMin < e.tMax)) return fail(e.line, "the range must run upwards from above 0 K");
  return true;
}

bool parseMix(Entry& e, char** tokens, int n) {
  if (n < 4 || n % 2 != 0) return fail(e.line, "a mix needs a name and pairs of FRACTION GAS");
  e.mixture = true;
  e.parts = (n - 2) / 2;
  for (int i = 0; i < e.parts; ++i) {
    if (!number(tokens[2 + 2 * i], e.fraction[i]) || !(e.fraction[i] > 0.0))
      return fail(e.line, "not a positive mole fraction: ", tokens[2 + 2 * i]);
    if (std::strlen(tokens[3 + 2 * i]) >= kNameSize) return fail(e.line, "name too long: ", tokens[3 + 2 * i]);
    std::strcpy(e.part[i], tokens[3 + 2 * i]);
  }
  return true;
}

bool parseLine(char* line, int lineNumber) {
  char* tokens[kMaxTokens + 1];
  const int n = splitTokens(line, tokens);
  if (n == 0 || tokens[0][0] == '#') return true;
  if (n > kMaxTokens) return fail(lineNumber, "too many fields");
  const bool gas = std::strcmp(tokens[0], "gas") == 0, mix = std::strcmp(tokens[0], "mix") == 0;
  if (!gas && !mix) return fail(lineNumber, "a line starts with gas, mix or #, not ", tokens[0]);
  if (n < 2) return fail(lineNumber, "no name");
  if (std::strlen(tokens[1]) >= kNameSize) return fail(lineNumber, "name too long: ", tokens[1]);
  if (findEntry(tokens[1]) >= 0) return fail(lineNumber, "listed twice: ", tokens[1]);
  if (gEntryCount == kMaxSpecies) return fail(lineNumber, "more gases than a specie table holds");
  Entry& e = gEntries[gEntryCount];
  e = Entry{};
  e.line = lineNumber;
  std::strcpy(e.name, tokens[1]);
  if (!(gas ? parseGas(e, tokens, n) : parseMix(e, tokens, n))) return false;
  ++gEntryCount;
  return true;
}

// A mixture's molar coefficients are the mole-weighted ones of its gases; a7
// takes the entropy of mixing, -sum x ln x; its range is where all hold.
bool resolveMix(Entry& e) {
  double sum = 0.0;
  e.tMin = 0.0;
  e.tMax = HUGE_VAL;
  for (int i = 0; i < e.parts; ++i) {
    const int j = findEntry(e.part[i]);
    if (j < 0 || gEntries[j].mixture) return fail(e.line, "not a gas of this file: ", e.part[i]);
    const Entry& g = gEntries[j];
    const double x = e.fraction[i];
    sum += x;
    e.moleWt += x * g.moleWt;
    for (int k = 0; k < kCoefficients; ++k) e.a[k] += x * g.a[k];
    e.a[6] -= x * std::log(x);
    e.tMin = std::fmax(e.tMin, g.tMin);
    e.tMax = std::fmin(e.tMax, g.tMax);
  }
  if (std::fabs(sum - 1.0) > kFractionSumTolerance) return fail(e.line, "the mole fractions do not add up to 1");
  if (!(e.tMin < e.tMax)) return fail(e.line, "the gases have no temperature range in common");
  return true;
}

bool fitsFloat(double v) { return std::isfinite(v) && std::fabs(v) < 3.0e38; }

// The specie record of an entry: everything per kg, reference values at 298 K.
bool toSpecie(const Entry& e, SpecieRecord& s) {
  for (int i = 0; i <= kRangeSamples; ++i) {
    const double t = e.tMin + (e.tMax - e.tMin) * i / kRangeSamples;
    if (!(cpOverR(e.a, t) > 0.0)) return fail(e.line, "cp is not positive everywhere in the range");
  }
  const double r = 1000.0 * static_cast<double>(kGasConstant) / e.moleWt;   // J/kg/K
  std::memset(&s, 0, sizeof s);
  std::strcpy(s.name, e.name);
  s.moleWt = static_cast<float>(e.moleWt);
  double values[] = {hOverR(e.a, kReferenceT) * r, sOverR(e.a, kReferenceT) * r};
  for (double v : values)
    if (!fitsFloat(v)) return fail(e.line, "a value out of range");
  s.refH = static_cast<float>(values[0]);
  s.refS = static_cast<float>(values[1]);
  for (int k = 0; k < 5; ++k) {
    if (!fitsFloat(e.a[k] * r)) return fail(e.line, "a coefficient out of range");
    s.cp[k] = static_cast<float>(e.a[k] * r);
  }
  s.tMin = static_cast<float>(e.tMin);
  s.tMax = static_cast<float>(e.tMax);
  return true;
}

bool readTable(const char* path) {
  std::FILE* in = std::fopen(path, "rb");
  if (!in) {
    std::fprintf(stderr, "gastable: cannot read %s\n", path);
    return false;
  }
  char line[kLineSize];
  bool ok = true;
  int lineNumber = 0;
  while (ok && std::fgets(line, sizeof line, in) != nullptr) {
    if (++lineNumber > kMaxLines) {
      ok = fail(lineNumber, "too many lines");
      break;
    }
    if (std::strchr(line, '\n') == nullptr && !std::feof(in)) {
      ok = fail(lineNumber, "line too long");
      break;
    }
    ok = parseLine(line, lineNumber);
  }
  std::fclose(in);
  if (ok && gEntryCount == 0) ok = fail(lineNumber, "no gas listed");
  for (int i = 0; ok && i < gEntryCount; ++i)
    if (gEntries[i].mixture) ok = resolveMix(gEntries[i]);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gastable INPUT OUTPUT\n");
    return 2;
  }
  gInput = argv[1];
  if (!readTable(argv[1])) return 1;
  initDocument();
  for (int i = 0; i < gEntryCount; ++i)
    if (!toSpecie(gEntries[i], gDoc.species[i])) return 1;
  gDoc.specieCount = static_cast<int16_t>(gEntryCount);
  // writeSpecies asks before replacing a file: the build replaces it always.
  std::remove(argv[2]);
  if (writeSpecies(argv[2]) != 1) {
    std::fprintf(stderr, "gastable: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
