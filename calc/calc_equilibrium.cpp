// Chemical equilibrium by the element-potential method.
//
// At fixed T and P the ideal-gas mixture of least Gibbs energy satisfies, for
// every gas j, mu_j / RT = g_j / RT + ln(n_j / n) + ln(P / P0) = sum_i a_ij pi_i
// (pi the element potentials, a_ij the atoms of element i in gas j), with the
// elements conserved. A damped Newton iteration on ln n_j, ln n and pi
// (the reduced form of Gordon and McBride, NASA RP-1311, 1994) solves it,
// starting from the complete-combustion products: each step solves m + 1
// linear equations (m elements). At fixed H and P an outer bracketed secant
// on T solves h_eq(T) = h, each temperature starting from the last answer.
//
//   1. Gas table and element matrix
//   2. Properties of one gas
//   3. The working problem and its start
//   4. Newton iteration at fixed T and P
//   5. The enthalpy-pressure solve
#include "calc/calc_equilibrium.h"

#include <cmath>
#include <cstring>

#include "calc/calc.h"
#include "thermo/thermo.h"

namespace {

#include "nasa_gases.inc"

constexpr int kGasCount = static_cast<int>(sizeof kNasaGases / sizeof kNasaGases[0]);
static_assert(kGasCount <= kEquilibriumMaxGases, "the equilibrium's gas table holds kEquilibriumMaxGases");
constexpr int kMaxElements = 8;
constexpr int kMaxOrder = kMaxElements + 1;
constexpr double kStandardPressure = 1.0e5;          // Pa, of the tables' entropies
constexpr double kRu = 1000.0 * static_cast<double>(kGasConstant);   // J/kg-mole/K
constexpr int kNewtonLimit = 200;                    // Newton steps of one temperature
constexpr int kTemperatureLimit = 80;                // temperatures of one enthalpy solve
constexpr double kLowestT = 200.0, kHighestT = 5000.0;   // K, where the data hold
constexpr double kTraceLn = -18.420680743952367;     // ln 1e-8: a gas below it is a trace
constexpr double kTraceCeilingLn = -9.2103403719761836;  // ln 1e-4: a trace gas grows at most to it in one step
constexpr double kFloorLn = -600.0;                  // ln(n_j / n) kept above it (no underflow)
constexpr double kStartTrace = 1e-9;                 // share of the total a gas without a product role starts with
constexpr double kStepTolerance = 1e-11;             // converged: n_j |dln n_j| / n below it for every gas
constexpr double kElementTolerance = 1e-12;          // and the elements balanced to it, relative
constexpr double kTemperatureTolerance = 1e-7;       // K: the enthalpy solve's last step

// ===========================================================================
// 1. Gas table and element matrix
// ===========================================================================
struct ElementTable {
  int count = 0;
  char symbol[kMaxElements][3] = {};
  int atoms[kEquilibriumMaxGases][kMaxElements] = {};
  bool usable[kEquilibriumMaxGases] = {};   // every element of the gas found a row
};

ElementTable buildElements() {
  ElementTable t;
  for (int j = 0; j < kGasCount; ++j) {
    ElementCount found[kMaxElements];
    const int n = elementSymbol(kNasaGases[j].name, found, kMaxElements);
    t.usable[j] = n > 0;
    for (int k = 0; k < n; ++k) {
      int row = -1;
      for (int i = 0; i < t.count; ++i)
        if (std::strcmp(t.symbol[i], found[k].symbol) == 0) row = i;
      if (row < 0 && t.count < kMaxElements) {
        row = t.count++;
        std::memcpy(t.symbol[row], found[k].symbol, sizeof t.symbol[row]);
      }
      if (row < 0) {
        t.usable[j] = false;
        continue;
      }
      t.atoms[j][row] = found[k].atoms;
    }
  }
  return t;
}

const ElementTable& elements() {
  static const ElementTable table = buildElements();
  return table;
}

int elementRow(const char* symbol) {
  const ElementTable& e = elements();
  for (int i = 0; i < e.count; ++i)
    if (std::strcmp(e.symbol[i], symbol) == 0) return i;
  return -1;
}

// ===========================================================================
// 2. Properties of one gas (dimensionless: cp/R, h/RT, s/R)
// ===========================================================================
const double* rangeOf(int gas, double t) { return t < kNasaGases[gas].tMid ? kNasaGases[gas].low : kNasaGases[gas].high; }

double cpOverR(const double* a, double t) { return a[0] + t * (a[1] + t * (a[2] + t * (a[3] + t * a[4]))); }
double hOverRT(const double* a, double t) {
  return a[0] + t * (a[1] / 2 + t * (a[2] / 3 + t * (a[3] / 4 + t * a[4] / 5))) + a[5] / t;
}
double sOverR(const double* a, double t) {
  return a[0] * std::log(t) + t * (a[1] + t * (a[2] / 2 + t * (a[3] / 3 + t * a[4] / 4))) + a[6];
}

// ===========================================================================
// 3. The working problem: the gases that may form, the elements they share
// ===========================================================================
struct Problem {
  int gases = 0;                          // gases taking part
  int gas[kEquilibriumMaxGases] = {};     // their table indexes
  int m = 0;                              // elements present
  double a[kEquilibriumMaxGases][kMaxElements] = {};   // atoms of element i in taking part gas j
  double b[kMaxElements] = {};            // atoms of each element in the mixture
  double bMax = 0.0;
  int row[kMaxElements] = {};             // the problem's row of each element of the table, -1 when absent
  double lnP = 0.0;                       // ln(P / P0)
  double lnN[kEquilibriumMaxGases] = {};  // ln n_j
  double lnTotal = 0.0;                   // ln n
  double g[kEquilibriumMaxGases] = {};    // g_j / RT at the current T
  double h[kEquilibriumMaxGases] = {};    // h_j / RT
  double cp[kEquilibriumMaxGases] = {};   // cp_j / R
  int iterations = 0;
};

// false when nothing holds the mixture's elements
bool setUpProblem(Problem& q, const double* moles, const bool* allowed, double p) {
  const ElementTable& e = elements();
  double atoms[kMaxElements] = {};
  for (int j = 0; j < kGasCount; ++j) {
    if (!(moles[j] > 0.0)) continue;
    if (!e.usable[j]) return false;
    for (int i = 0; i < e.count; ++i) atoms[i] += e.atoms[j][i] * moles[j];
  }
  int* row = q.row;
  for (int i = 0; i < e.count; ++i) {
    if (atoms[i] > 0.0) {
      row[i] = q.m;
      q.b[q.m++] = atoms[i];
      q.bMax = std::fmax(q.bMax, atoms[i]);
    } else {
      row[i] = -1;
    }
  }
  if (q.m == 0) return false;
  for (int j = 0; j < kGasCount; ++j) {
    if (!e.usable[j] || (allowed && !allowed[j] && !(moles[j] > 0.0))) continue;
    bool formable = true;
    for (int i = 0; i < e.count; ++i) formable = formable && (e.atoms[j][i] == 0 || row[i] >= 0);
    if (!formable) continue;
    q.gas[q.gases] = j;
    for (int i = 0; i < e.count; ++i)
      if (row[i] >= 0) q.a[q.gases][row[i]] = e.atoms[j][i];
    ++q.gases;
  }
  // every element needs a gas to hold it
  for (int i = 0; i < q.m; ++i) {
    bool held = false;
    for (int j = 0; j < q.gases; ++j) held = held || q.a[j][i] > 0.0;
    if (!held) return false;
  }
  q.lnP = std::log(p / kStandardPressure);
  return true;
}

int taking(const Problem& q, const char* name) {
  for (int j = 0; j < q.gases; ++j)
    if (std::strcmp(kNasaGases[q.gas[j]].name, name) == 0) return j;
  return -1;
}

double element(const Problem& q, const char* symbol) {
  const int r = elementRow(symbol);
  return r >= 0 && q.row[r] >= 0 ? q.b[q.row[r]] : 0.0;
}

// Complete combustion: carbon to CO then CO2 and hydrogen to H2O as far as the
// oxygen goes, the rest of the hydrogen as H2, of the oxygen as O2, nitrogen
// as N2, argon as Ar; what no such product holds goes to the simplest gas that
// takes the element.
void completeProducts(const Problem& q, double* n) {
  double c = element(q, "C"), hy = element(q, "H"), o = element(q, "O");
  const double co = std::fmin(c, o);
  o -= co;
  const double water = std::fmin(hy / 2, o);
  o -= water;
  const double dioxide = std::fmin(co, o);
  o -= dioxide;
  const struct {
    const char* name;
    double amount;
  } products[] = {{"CO2", dioxide}, {"CO", co - dioxide}, {"H2O", water}, {"H2", hy / 2 - water},
                  {"O2", o / 2},    {"N2", element(q, "N") / 2},        {"Ar", element(q, "Ar")}};
  for (const auto& p : products) {
    const int j = taking(q, p.name);
    if (j >= 0 && p.amount > 0.0) n[j] += p.amount;
  }
  // elements the products above do not hold (missing gases, carbon beyond the oxygen)
  for (int i = 0; i < q.m; ++i) {
    double held = 0.0;
    for (int j = 0; j < q.gases; ++j) held += q.a[j][i] * n[j];
    const double rest = q.b[i] - held;
    if (!(rest > 1e-12 * q.b[i])) continue;
    int best = -1;
    double fewest = 1e300;
    for (int j = 0; j < q.gases; ++j) {
      if (q.a[j][i] <= 0.0) continue;
      double atoms = 0.0;
      for (int k = 0; k < q.m; ++k) atoms += q.a[j][k];
      if (atoms < fewest) fewest = atoms, best = j;
    }
    if (best >= 0) n[best] += rest / q.a[best][i];
  }
}

// The start of the iteration: the complete-combustion products, every other gas a trace.
void startFromProducts(Problem& q) {
  double n[kEquilibriumMaxGases] = {};
  completeProducts(q, n);
  double total = 0.0;
  for (int j = 0; j < q.gases; ++j) total += n[j];
  if (!(total > 0.0)) total = q.bMax;
  for (int j = 0; j < q.gases; ++j) {
    const double v = std::fmax(n[j], kStartTrace * total);
    q.lnN[j] = std::log(v);
  }
  double sum = 0.0;
  for (int j = 0; j < q.gases; ++j) sum += std::exp(q.lnN[j]);
  q.lnTotal = std::log(sum);
}

void propertiesAt(Problem& q, double t) {
  for (int j = 0; j < q.gases; ++j) {
    const double* a = rangeOf(q.gas[j], t);
    q.h[j] = hOverRT(a, t);
    q.cp[j] = cpOverR(a, t);
    q.g[j] = q.h[j] - sOverR(a, t);
  }
}

// Gaussian elimination with partial pivoting of an order-n system; false when singular.
bool solveSystem(int n, double (*m)[kMaxOrder + 1], double* x) {
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
    if (!(std::fabs(m[pivot][c]) > 1e-300)) return false;
    if (pivot != c)
      for (int k = 0; k <= n; ++k) std::swap(m[c][k], m[pivot][k]);
    for (int r = c + 1; r < n; ++r) {
      const double f = m[r][c] / m[c][c];
      if (f == 0.0) continue;
      for (int k = c; k <= n; ++k) m[r][k] -= f * m[c][k];
    }
  }
  for (int r = n - 1; r >= 0; --r) {
    double v = m[r][n];
    for (int k = r + 1; k < n; ++k) v -= m[r][k] * x[k];
    x[r] = v / m[r][r];
    if (!std::isfinite(x[r])) return false;
  }
  return true;
}

double elementError(const Problem& q) {
  double worst = 0.0;
  for (int i = 0; i < q.m; ++i) {
    double held = 0.0;
    for (int j = 0; j < q.gases; ++j) held += q.a[j][i] * std::exp(q.lnN[j]);
    worst = std::fmax(worst, std::fabs(held - q.b[i]));
  }
  return worst / q.bMax;
}

// ===========================================================================
// 4. Newton iteration at fixed T and P
// ===========================================================================
EquilibriumOutcome solveAtT(Problem& q, double t) {
  propertiesAt(q, t);
  const int m = q.m, order = m + 1;
  for (int step = 0; step < kNewtonLimit; ++step) {
    ++q.iterations;
    double n[kEquilibriumMaxGases], mu[kEquilibriumMaxGases];
    double sum = 0.0;
    for (int j = 0; j < q.gases; ++j) {
      n[j] = std::exp(q.lnN[j]);
      sum += n[j];
      mu[j] = q.g[j] + q.lnN[j] - q.lnTotal + q.lnP;
    }
    const double total = std::exp(q.lnTotal);
    double mat[kMaxOrder][kMaxOrder + 1] = {};
    for (int k = 0; k < m; ++k) {
      double held = 0.0, rhs = 0.0;
      for (int j = 0; j < q.gases; ++j) {
        if (q.a[j][k] == 0.0) continue;
        const double an = q.a[j][k] * n[j];
        for (int i = 0; i < m; ++i) mat[k][i] += an * q.a[j][i];
        held += an;
        rhs += an * mu[j];
      }
      mat[k][m] = held;
      mat[k][order] = q.b[k] - held + rhs;
    }
    double muSum = 0.0;
    for (int j = 0; j < q.gases; ++j) muSum += n[j] * mu[j];
    for (int i = 0; i < m; ++i) mat[m][i] = mat[i][m];
    mat[m][m] = sum - total;
    mat[m][order] = total - sum + muSum;
    double x[kMaxOrder];
    if (!solveSystem(order, mat, x)) return EquilibriumOutcome::NoElementBalance;
    const double dlnTotal = x[m];
    double d[kEquilibriumMaxGases];
    double largest = 5.0 * std::fabs(dlnTotal), lambda2 = 1.0, change = std::fabs(dlnTotal) * total / sum;
    for (int j = 0; j < q.gases; ++j) {
      double v = -mu[j] + dlnTotal;
      for (int i = 0; i < m; ++i) v += q.a[j][i] * x[i];
      d[j] = v;
      change = std::fmax(change, n[j] * std::fabs(v) / sum);
      const double share = q.lnN[j] - q.lnTotal;
      if (share > kTraceLn) {
        largest = std::fmax(largest, std::fabs(v));
      } else if (v - dlnTotal > 0.0) {
        lambda2 = std::fmin(lambda2, std::fabs((-share + kTraceCeilingLn) / (v - dlnTotal)));
      }
    }
    double lambda = std::fmin(1.0, lambda2);
    if (largest > 2.0) lambda = std::fmin(lambda, 2.0 / largest);
    q.lnTotal += lambda * dlnTotal;
    for (int j = 0; j < q.gases; ++j) q.lnN[j] = std::fmax(q.lnN[j] + lambda * d[j], q.lnTotal + kFloorLn);
    if (!std::isfinite(q.lnTotal)) return EquilibriumOutcome::NotConverged;
    if (lambda == 1.0 && change < kStepTolerance && elementError(q) < kElementTolerance)
      return EquilibriumOutcome::Converged;
  }
  return EquilibriumOutcome::NotConverged;
}

// Enthalpy of the current amounts, J (kg-mole basis), and their frozen cp, J/K.
void enthalpyOf(const Problem& q, double t, double& h, double& cp) {
  h = cp = 0.0;
  for (int j = 0; j < q.gases; ++j) {
    const double n = std::exp(q.lnN[j]);
    h += n * q.h[j] * kRu * t;
    cp += n * q.cp[j] * kRu;
  }
}

EquilibriumResult resultOf(const Problem& q, double t, EquilibriumOutcome outcome) {
  EquilibriumResult r;
  r.outcome = outcome;
  r.temperature = t;
  r.iterations = q.iterations;
  if (outcome != EquilibriumOutcome::Converged) return r;
  for (int j = 0; j < q.gases; ++j) {
    r.moles[q.gas[j]] = std::exp(q.lnN[j]);
    r.totalMoles += r.moles[q.gas[j]];
  }
  r.elementError = elementError(q);
  return r;
}

}  // namespace

// ===========================================================================
// Public operations
// ===========================================================================
int nasaGasCount() { return kGasCount; }
const NasaSpecies& nasaGas(int i) { return kNasaGases[i]; }
int findNasaGas(const char* name) {
  for (int i = 0; name && i < kGasCount; ++i)
    if (std::strcmp(kNasaGases[i].name, name) == 0) return i;
  return -1;
}
int nasaMixtureCount() { return kNasaMixtureEntries; }
const NasaMixture& nasaMixture(int i) { return kNasaMixtures[i]; }
int findNasaMixture(const char* name) {
  for (int i = 0; name && i < kNasaMixtureEntries; ++i)
    if (std::strcmp(kNasaMixtures[i].name, name) == 0) return i;
  return -1;
}
double nasaCpOverR(int gas, double t) { return cpOverR(rangeOf(gas, t), t); }
double nasaEnthalpy(int gas, double t) { return hOverRT(rangeOf(gas, t), t) * kRu * t; }
double nasaEntropy(int gas, double t) { return sOverR(rangeOf(gas, t), t) * kRu; }

EquilibriumResult equilibriumAtTP(const double* moles, const bool* allowed, double t, double p) {
  static thread_local Problem q;
  q = Problem{};
  if (!moles || !(p > 0.0) || !std::isfinite(p) || !(t >= kLowestT && t <= kHighestT)) {
    EquilibriumResult r;
    r.outcome = EquilibriumOutcome::OutOfRange;
    r.temperature = t;
    return r;
  }
  if (!setUpProblem(q, moles, allowed, p)) return resultOf(q, t, EquilibriumOutcome::NoElementBalance);
  startFromProducts(q);
  return resultOf(q, t, solveAtT(q, t));
}

EquilibriumResult equilibriumAtHP(const double* moles, const bool* allowed, double h, double p) {
  static thread_local Problem q;
  q = Problem{};
  if (!moles || !(p > 0.0) || !std::isfinite(p) || !std::isfinite(h)) {
    EquilibriumResult r;
    r.outcome = EquilibriumOutcome::OutOfRange;
    return r;
  }
  if (!setUpProblem(q, moles, allowed, p)) return resultOf(q, 0.0, EquilibriumOutcome::NoElementBalance);
  startFromProducts(q);

  // The products' own (frozen) temperature at h starts the search.
  double t = 2000.0, hq = 0.0, cp = 0.0;
  for (int i = 0; i < 50; ++i) {
    propertiesAt(q, t);
    enthalpyOf(q, t, hq, cp);
    const double next = std::fmin(kHighestT, std::fmax(kLowestT, t - (hq - h) / cp));
    if (std::fabs(next - t) < 1e-3) break;
    t = next;
  }

  // A bracketed secant on f(T) = h_eq(T) - h; a step that leaves the bracket
  // tries the data's limit on an open side, else bisects.
  double lo = kLowestT, hi = kHighestT, tPrev = NAN, fPrev = NAN;
  bool haveLo = false, haveHi = false;
  for (int i = 0; i < kTemperatureLimit; ++i) {
    const EquilibriumOutcome o = solveAtT(q, t);
    if (o != EquilibriumOutcome::Converged) return resultOf(q, t, o);
    enthalpyOf(q, t, hq, cp);
    const double f = hq - h;
    if (std::fabs(f) < kTemperatureTolerance * cp) return resultOf(q, t, EquilibriumOutcome::Converged);
    if (f > 0.0) {
      if (t <= kLowestT) return resultOf(q, t, EquilibriumOutcome::OutOfRange);
      hi = t, haveHi = true;
    } else {
      if (t >= kHighestT) return resultOf(q, t, EquilibriumOutcome::OutOfRange);
      lo = t, haveLo = true;
    }
    double next = std::isfinite(tPrev) && f != fPrev ? t - f * (t - tPrev) / (f - fPrev) : t - f / cp;
    if (!(next > lo && next < hi)) {
      if (next <= lo) next = haveLo ? 0.5 * (lo + hi) : kLowestT;
      else next = haveHi ? 0.5 * (lo + hi) : kHighestT;
    }
    tPrev = t, fPrev = f;
    t = next;
  }
  return resultOf(q, t, EquilibriumOutcome::NotConverged);
}

bool completeCombustion(const double* moles, const bool* allowed, double* products) {
  static thread_local Problem q;
  q = Problem{};
  for (int j = 0; j < kGasCount; ++j) products[j] = 0.0;
  if (!moles || !setUpProblem(q, moles, allowed, kStandardPressure)) return false;
  double n[kEquilibriumMaxGases] = {};
  completeProducts(q, n);
  // carbon beyond the oxygen (or a product the allowed gases lack) leaves the
  // elements out of balance: no complete combustion
  for (int i = 0; i < q.m; ++i) {
    double held = 0.0;
    for (int j = 0; j < q.gases; ++j) held += q.a[j][i] * n[j];
    if (std::fabs(held - q.b[i]) > 1e-9 * q.bMax) return false;
  }
  for (int j = 0; j < q.gases; ++j) products[q.gas[j]] = n[j];
  return true;
}

const char* equilibriumOutcomeText(EquilibriumOutcome outcome) {
  switch (outcome) {
    case EquilibriumOutcome::Converged: return "converged";
    case EquilibriumOutcome::NoElementBalance: return "no element balance possible";
    case EquilibriumOutcome::NotConverged: return "no convergence within the iteration limit";
    case EquilibriumOutcome::OutOfRange: return "temperature outside 200..5000 K";
  }
  return "";
}
