// The text table of NASA polynomials that gastable and nasatable read:
// parsing, the checks of each gas, and the one-quartic fit of each entry.
// The forms and the fit are described in gastable_main.cpp.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "tools/gastable/gastable_table.h"
#include "thermo/thermo.h"

namespace gastable {

Entry gEntries[kMaxEntries];
int gEntryCount = 0;

namespace {

constexpr int kLineSize = 1024;
constexpr int kMaxLines = 10000;
constexpr int kMaxTokens = 2 + 2 * kMaxSpecies;
constexpr int kGasFields = 8 + 2 * kCoefficients;   // gas NAME MOLEWT FROM TO TMIN TMID TMAX and two ranges
constexpr double kReferenceT = kRefTemperature;      // the program's reference, 298 K
constexpr double kTableT = 298.15;                   // the standard temperature of the source's h and s
constexpr double kFractionSumTolerance = 1e-4;
constexpr double kFitBound = 0.01;                   // largest relative cp error of a fit
constexpr int kFitSamples = 3300;                    // intervals of the fitting and checking grid (about 1 K)
constexpr double kMeetCp = 5e-5;                     // the two ranges meet at TMID: cp relative,
constexpr double kMeetH = 5e-5;                      // h relative to |h| + cp T,
constexpr double kMeetS = 5e-5;                      // s relative (about 5 significant digits each)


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

// ===========================================================================
// The source: NASA polynomials of a gas, and the mole-weighted sum of a mix
// ===========================================================================
double cpOverR(const Nasa& n, double t) {
  const double* a = n.a;
  return a[0] + t * (a[1] + t * (a[2] + t * (a[3] + t * a[4])));
}

double hOverR(const Nasa& n, double t) {   // K
  const double* a = n.a;
  return t * (a[0] + t * (a[1] / 2 + t * (a[2] / 3 + t * (a[3] / 4 + t * a[4] / 5)))) + a[5];
}

double sOverR(const Nasa& n, double t) {
  const double* a = n.a;
  return a[0] * std::log(t) + t * (a[1] + t * (a[2] / 2 + t * (a[3] / 3 + t * a[4] / 4))) + a[6];
}

const Nasa& rangeAt(const Entry& g, double t) { return t < g.tMid ? g.low : g.high; }

// cp/R, h/R and s/R of the source at T (a mix: per mole of the mix).
struct Source {
  double cp, h, s;
};

Source sourceAt(const Entry& e, double t) {
  if (!e.mixture) {
    const Nasa& n = rangeAt(e, t);
    return {cpOverR(n, t), hOverR(n, t), sOverR(n, t)};
  }
  Source sum{0.0, 0.0, 0.0};
  for (int i = 0; i < e.parts; ++i) {
    const Source p = sourceAt(gEntries[e.index[i]], t);
    const double x = e.fraction[i];
    sum.cp += x * p.cp;
    sum.h += x * p.h;
    sum.s += x * (p.s - std::log(x));
  }
  return sum;
}

// ===========================================================================
// The fit: one polynomial in T and the integrals of it that the program takes
// ===========================================================================
double fitCp(const double* c, double t) { return c[0] + t * (c[1] + t * (c[2] + t * (c[3] + t * c[4]))); }
double fitCpPrimitive(const double* c, double t) {
  return t * (c[0] + t * (c[1] / 2 + t * (c[2] / 3 + t * (c[3] / 4 + t * c[4] / 5))));
}
double fitCpOverTPrimitive(const double* c, double t) {
  return c[0] * std::log(t) + t * (c[1] + t * (c[2] / 2 + t * (c[3] / 3 + t * c[4] / 4)));
}

// The integrals of cp and cp/T from a to b (a <= b) as the program takes them:
// cp held at its value at the nearer end of the range outside it.
void clampedIntegrals(const Entry& e, double a, double b, double& ofCp, double& ofCpOverT) {
  ofCp = ofCpOverT = 0.0;
  const double edges[] = {e.fitMin, e.fitMax};
  double from = a;
  for (int piece = 0; piece < 3 && from < b; ++piece) {
    const double to = piece < 2 ? std::fmin(b, std::fmax(from, edges[piece])) : b;
    if (to <= from) continue;
    if (piece == 1) {
      ofCp += fitCpPrimitive(e.c, to) - fitCpPrimitive(e.c, from);
      ofCpOverT += fitCpOverTPrimitive(e.c, to) - fitCpOverTPrimitive(e.c, from);
    } else {
      const double cp = fitCp(e.c, edges[piece == 0 ? 0 : 1]);
      ofCp += cp * (to - from);
      ofCpOverT += cp * std::log(to / from);
    }
    from = to;
  }
}

// The fit's h/R (K) and s/R at T, from its constants at 298 K.
Source fitAt(const Entry& e, double t) {
  double ofCp = 0.0, ofCpOverT = 0.0;
  clampedIntegrals(e, std::fmin(t, kReferenceT), std::fmax(t, kReferenceT), ofCp, ofCpOverT);
  const double sign = t < kReferenceT ? -1.0 : 1.0;
  const double tc = std::fmin(std::fmax(t, e.fitMin), e.fitMax);
  return {fitCp(e.c, tc), e.h298 + sign * ofCp, e.s298 + sign * ofCpOverT};
}

bool fitsFloat(double v) { return std::isfinite(v) && std::fabs(v) < 3.0e38; }

double gridT(const Entry& e, int i) { return e.fitMin + (e.fitMax - e.fitMin) * i / kFitSamples; }

// The fit's grid: T and the source's cp/R at each point.
struct Grid {
  double t[kFitSamples + 1], cp[kFitSamples + 1];
};

// Weighted least squares of the relative error: the quartic b in
// u = (T - mid) / half (in -1..1, where the normal equations are well
// conditioned) minimising sum w ((p - cp) / cp)^2, by elimination with
// partial pivoting. False when the equations are singular.
bool solveWeighted(const Grid& g, const double* w, double mid, double half, double* b) {
  double m[kTerms][kTerms + 1] = {};
  for (int i = 0; i <= kFitSamples; ++i) {
    const double u = (g.t[i] - mid) / half, v = w[i] / (g.cp[i] * g.cp[i]);
    double powers[kTerms];
    powers[0] = 1.0;
    for (int k = 1; k < kTerms; ++k) powers[k] = powers[k - 1] * u;
    for (int r = 0; r < kTerms; ++r) {
      for (int k = 0; k < kTerms; ++k) m[r][k] += v * powers[r] * powers[k];
      m[r][kTerms] += v * powers[r] * g.cp[i];
    }
  }
  for (int col = 0; col < kTerms; ++col) {
    int pivot = col;
    for (int r = col + 1; r < kTerms; ++r)
      if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
    if (!(std::fabs(m[pivot][col]) > 0.0)) return false;
    for (int k = 0; k <= kTerms; ++k) std::swap(m[col][k], m[pivot][k]);
    for (int r = col + 1; r < kTerms; ++r) {
      const double f = m[r][col] / m[col][col];
      for (int k = col; k <= kTerms; ++k) m[r][k] -= f * m[col][k];
    }
  }
  for (int r = kTerms - 1; r >= 0; --r) {
    double v = m[r][kTerms];
    for (int k = r + 1; k < kTerms; ++k) v -= m[r][k] * b[k];
    b[r] = v / m[r][r];
  }
  for (int k = 0; k < kTerms; ++k)
    if (!std::isfinite(b[k])) return false;
  return true;
}

// The quartic in T whose largest relative error on the grid is smallest, by
// Lawson's iteration: least squares of the relative error, then each point's
// weight multiplied by its error, so that the weight gathers where the error
// is largest, until the largest error no longer falls. The first step alone
// is the plain least-squares fit; the best step found is kept.
bool fitPolynomial(Entry& e) {
  constexpr int kLawsonSteps = 400;          // reweightings at most: more lower no error of the shipped fits by 0.001 % of cp
  constexpr double kLawsonSettled = 1e-6;    // relative fall of the largest error over 50 steps that ends it
  static Grid g;
  static double w[kFitSamples + 1];
  const double mid = 0.5 * (e.fitMin + e.fitMax), half = 0.5 * (e.fitMax - e.fitMin);
  for (int i = 0; i <= kFitSamples; ++i) {
    g.t[i] = gridT(e, i);
    g.cp[i] = sourceAt(e, g.t[i]).cp;
    w[i] = 1.0;
  }
  double best[kTerms], bestError = HUGE_VAL, checkpoint = HUGE_VAL;
  for (int step = 0; step < kLawsonSteps; ++step) {
    double b[kTerms];
    if (!solveWeighted(g, w, mid, half, b)) break;
    double worst = 0.0, sum = 0.0;
    for (int i = 0; i <= kFitSamples; ++i) {
      const double u = (g.t[i] - mid) / half;
      const double err = std::fabs((b[0] + u * (b[1] + u * (b[2] + u * (b[3] + u * b[4])))) - g.cp[i]) / g.cp[i];
      worst = std::fmax(worst, err);
      w[i] *= err;
      sum += w[i];
    }
    if (worst < bestError) {
      bestError = worst;
      std::memcpy(best, b, sizeof best);
    }
    if (!(sum > 0.0)) break;   // an exact fit
    for (double& v : w) v /= sum;
    if (step % 50 == 49) {
      if (checkpoint - bestError < kLawsonSettled * bestError) break;
      checkpoint = bestError;
    }
  }
  if (!(bestError < HUGE_VAL)) return fail(e.line, "no polynomial fits the range of ", e.name);
  // sum b_k ((T - mid) / half)^k = sum over j of T^j times
  // sum over k >= j of b_k / half^k binom(k, j) (-mid)^(k - j)
  constexpr double kBinomial[kTerms][kTerms] = {
      {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};
  for (int j = 0; j < kTerms; ++j) {
    e.c[j] = 0.0;
    for (int k = j; k < kTerms; ++k) e.c[j] += best[k] / std::pow(half, k) * kBinomial[k][j] * std::pow(-mid, k - j);
  }
  for (double v : e.c)
    if (!std::isfinite(v)) return fail(e.line, "no polynomial fits the range of ", e.name);
  return true;
}

// The fit's coefficients as the specie record holds them: floats per kg.
void roundAsStored(Entry& e) {
  const double r = 1000.0 * static_cast<double>(kGasConstant) / e.moleWt;   // J/kg/K
  for (double& c : e.c)
    if (fitsFloat(c * r)) c = static_cast<float>(c * r) / r;
}

// h and s of the fit equal the source's at 298.15 K.
void fitConstants(Entry& e) {
  const Source at = sourceAt(e, kTableT);
  double ofCp = 0.0, ofCpOverT = 0.0;
  clampedIntegrals(e, kReferenceT, kTableT, ofCp, ofCpOverT);
  e.h298 = at.h - ofCp;
  e.s298 = at.s - ofCpOverT;
}

// The largest relative cp error of the fit on the grid and where it is.
double largestCpError(const Entry& e, double& where) {
  double worst = 0.0;
  where = e.fitMin;
  for (int i = 0; i <= kFitSamples; ++i) {
    const double t = gridT(e, i), cp = sourceAt(e, t).cp;
    const double err = std::fabs(fitCp(e.c, t) - cp) / cp;
    if (err > worst) worst = err, where = t;
  }
  return worst;
}

// ===========================================================================
// Reading the table
// ===========================================================================
bool parseGas(Entry& e, char** tokens, int n) {
  if (n != kGasFields)
    return fail(e.line, "a gas needs a name, MOLEWT FROM TO TMIN TMID TMAX and seven coefficients for each of two ranges");
  double values[kGasFields - 2];
  for (int i = 0; i < kGasFields - 2; ++i)
    if (!number(tokens[2 + i], values[i])) return fail(e.line, "not a number: ", tokens[2 + i]);
  e.moleWt = values[0];
  e.fitMin = values[1];
  e.fitMax = values[2];
  e.tMin = values[3];
  e.tMid = values[4];
  e.tMax = values[5];
  for (int k = 0; k < kCoefficients; ++k) {
    e.low.a[k] = values[6 + k];
    e.high.a[k] = values[6 + kCoefficients + k];
  }
  if (!(e.moleWt > 0.0)) return fail(e.line, "the molecular weight must be positive");
  if (!(e.tMin > 0.0 && e.tMin < e.tMid && e.tMid < e.tMax))
    return fail(e.line, "the ranges must run upwards from above 0 K: TMIN < TMID < TMAX");
  if (!(e.tMin <= e.fitMin && e.fitMin < e.fitMax && e.fitMax <= e.tMax))
    return fail(e.line, "the fit's range FROM..TO must run upwards inside TMIN..TMAX");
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
  if (gEntryCount == kMaxEntries) return fail(lineNumber, "more gases than a specie table holds");
  Entry& e = gEntries[gEntryCount];
  e = Entry{};
  e.line = lineNumber;
  std::strcpy(e.name, tokens[1]);
  if (!(gas ? parseGas(e, tokens, n) : parseMix(e, tokens, n))) return false;
  ++gEntryCount;
  return true;
}

// A gas's source: cp positive on both ranges, and the two ranges meeting at
// TMID in cp, h and s, which catches most mistyped coefficients.
bool checkSource(const Entry& e) {
  constexpr int kRangeSamples = 100;   // points of each range at which cp must be positive
  for (int i = 0; i <= kRangeSamples; ++i) {
    const double tLow = e.tMin + (e.tMid - e.tMin) * i / kRangeSamples;
    const double tHigh = e.tMid + (e.tMax - e.tMid) * i / kRangeSamples;
    if (!(cpOverR(e.low, tLow) > 0.0 && cpOverR(e.high, tHigh) > 0.0))
      return fail(e.line, "cp is not positive everywhere in the ranges of ", e.name);
  }
  const double t = e.tMid;
  const double cpLow = cpOverR(e.low, t), cpHigh = cpOverR(e.high, t);
  const double hLow = hOverR(e.low, t), hHigh = hOverR(e.high, t);
  const double sLow = sOverR(e.low, t), sHigh = sOverR(e.high, t);
  const struct {
    const char* what;
    double low, high, bound;
  } meets[] = {
      {"cp", cpLow, cpHigh, kMeetCp * std::fabs(cpLow)},
      {"h", hLow, hHigh, kMeetH * (std::fabs(hLow) + cpLow * t)},
      {"s", sLow, sHigh, kMeetS * std::fabs(sLow)},
  };
  for (const auto& m : meets) {
    if (std::fabs(m.high - m.low) <= m.bound) continue;
    char why[160];
    std::snprintf(why, sizeof why, "%s: the two ranges disagree at %g K in %s (%.6g and %.6g): a coefficient mistyped?",
                  e.name, t, m.what, m.low, m.high);
    return fail(e.line, why);
  }
  return true;
}

// A gas's fit, refused beyond the bound.
bool fitGas(Entry& e) {
  if (!checkSource(e)) return false;
  if (!fitPolynomial(e)) return false;
  roundAsStored(e);
  fitConstants(e);
  double where = 0.0;
  const double worst = largestCpError(e, where);
  if (worst > kFitBound) {
    char why[160];
    std::snprintf(why, sizeof why, "%s: the fitted cp is %.2f %% off the source at %.0f K (the bound is %.0f %%)",
                  e.name, 100.0 * worst, where, 100.0 * kFitBound);
    return fail(e.line, why);
  }
  return true;
}

// A mixture's polynomial and constants are the mole-weighted ones of its
// gases' fits; s takes the entropy of mixing, -sum x ln x; its range is where
// all of its gases have one.
bool resolveMix(Entry& e) {
  double sum = 0.0;
  e.fitMin = 0.0;
  e.fitMax = HUGE_VAL;
  for (int i = 0; i < e.parts; ++i) {
    const int j = findEntry(e.part[i]);
    if (j < 0 || gEntries[j].mixture) return fail(e.line, "not a gas of this file: ", e.part[i]);
    e.index[i] = j;
    const Entry& g = gEntries[j];
    const double x = e.fraction[i];
    sum += x;
    e.moleWt += x * g.moleWt;
    for (int k = 0; k < kTerms; ++k) e.c[k] += x * g.c[k];
    e.h298 += x * g.h298;
    e.s298 += x * (g.s298 - std::log(x));
    e.fitMin = std::fmax(e.fitMin, g.fitMin);
    e.fitMax = std::fmin(e.fitMax, g.fitMax);
  }
  if (std::fabs(sum - 1.0) > kFractionSumTolerance) return fail(e.line, "the mole fractions do not add up to 1");
  if (!(e.fitMin < e.fitMax)) return fail(e.line, "the gases have no temperature range in common");
  roundAsStored(e);
  return true;
}

}  // namespace

bool readTable(const char* path) {
  gInput = path;
  std::FILE* in = std::fopen(path, "rb");
  if (!in) {
    std::fprintf(stderr, "gastable: cannot read %s\n", path);
    return false;
  }
  char line[kLineSize];
  bool ok = true;
  int lineNumber = 0;
  const int first = gEntryCount;   // the entries of this file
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
  if (ok && gEntryCount == first) ok = fail(lineNumber, "no gas listed");
  for (int i = first; ok && i < gEntryCount; ++i)
    if (!gEntries[i].mixture) ok = fitGas(gEntries[i]);
  for (int i = first; ok && i < gEntryCount; ++i)
    if (gEntries[i].mixture) ok = resolveMix(gEntries[i]);
  return ok;
}

// ===========================================================================
// Writing the species file, or the fit errors
// ===========================================================================
// The specie record of an entry: everything per kg, reference values at 298 K.
bool toSpecie(const Entry& e, SpecieRecord& s) {
  const double r = 1000.0 * static_cast<double>(kGasConstant) / e.moleWt;   // J/kg/K
  std::memset(&s, 0, sizeof s);
  std::strcpy(s.name, e.name);
  s.moleWt = static_cast<float>(e.moleWt);
  const double values[] = {e.h298 * r, e.s298 * r};
  for (double v : values)
    if (!fitsFloat(v)) return fail(e.line, "a value out of range");
  s.refH = static_cast<float>(values[0]);
  s.refS = static_cast<float>(values[1]);
  for (int k = 0; k < kTerms; ++k) {
    if (!fitsFloat(e.c[k] * r)) return fail(e.line, "a coefficient out of range");
    s.cp[k] = static_cast<float>(e.c[k] * r);
  }
  s.tMin = static_cast<float>(e.fitMin);
  s.tMax = static_cast<float>(e.fitMax);
  return true;
}

// Each entry's largest errors over its range against the source: cp in %,
// h in kJ/kg-mole, s in kJ/kg-mole/K.
void printErrors() {
  const double r = kGasConstant;
  std::printf("%-6s %6s %6s  %8s %6s  %8s %8s\n", "entry", "from", "to", "cp %", "at K", "h", "s");
  for (int i = 0; i < gEntryCount; ++i) {
    const Entry& e = gEntries[i];
    double where = 0.0, dh = 0.0, ds = 0.0;
    const double cp = largestCpError(e, where);
    for (int k = 0; k <= kFitSamples; ++k) {
      const double t = gridT(e, k);
      const Source fit = fitAt(e, t), source = sourceAt(e, t);
      dh = std::fmax(dh, std::fabs(fit.h - source.h) * r);
      ds = std::fmax(ds, std::fabs(fit.s - source.s) * r);
    }
    std::printf("%-6s %6.0f %6.0f  %8.3f %6.0f  %8.3f %8.4f\n", e.name, e.fitMin, e.fitMax, 100.0 * cp, where, dh, ds);
  }
}

}  // namespace gastable
