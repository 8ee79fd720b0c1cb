// The steady-flow energy balance per unit mass, q - w = dh + d(V^2/2),
// solved for whichever single term is missing.
#include <cmath>

#include "calc/calc.h"
#include "thermo/thermo.h"
#include "thermo/thermo_internal.h"

using namespace thermo_internal;

namespace {

// Both end states know H and Ve.
bool endsKnowEnthalpyAndVelocity(const StateRecord& i, const StateRecord& e) {
  return varKnown(i, kH) && varKnown(e, kH) && varKnown(i, kVe) && varKnown(e, kVe);
}

// sqrt(2 * energy) as a velocity; a negative energy (the kinetic energy
// cannot balance) fills in nothing.
int storeVelocity(StateRecord& s, double energy) {
  const double radicand = 2.0 * energy;
  // Written as a negated test so that a NaN radicand is refused along with a negative one, while
  // exactly zero passes and stores a velocity of 0.
  if (!(radicand >= 0.0)) return 0;
  return storeStateVar(s, kVe, std::sqrt(radicand));
}

}  // namespace

int heatFromBalance(int process) {
  StateRecord *i, *e;
  if (!processEnds(process, i, e)) return 0;
  ProcessRecord& p = gDoc.processes[process];
  // A known Q is left as it is. Since this needs W and workFromBalance needs Q, neither fills
  // anything while both are unknown.
  if (isKnown(p.varStatus[kQ]) || !isKnown(p.varStatus[kW]) || !endsKnowEnthalpyAndVelocity(*i, *e)) return 0;
  return storeProcessVar(p, kQ, (static_cast<double>(p.var[kW]) + varChange(process, kH)) + kineticChange(process));
}

int workFromBalance(int process) {
  StateRecord *i, *e;
  if (!processEnds(process, i, e)) return 0;
  ProcessRecord& p = gDoc.processes[process];
  if (isKnown(p.varStatus[kW]) || !isKnown(p.varStatus[kQ]) || !endsKnowEnthalpyAndVelocity(*i, *e)) return 0;
  return storeProcessVar(p, kW, (static_cast<double>(p.var[kQ]) - kineticChange(process)) - varChange(process, kH));
}

int endFromBalance(int process) {
  StateRecord *i, *e;
  if (!processEnds(process, i, e)) return 0;
  const ProcessRecord& p = gDoc.processes[process];
  if (!isKnown(p.varStatus[kQ]) || !isKnown(p.varStatus[kW])) return 0;
  // Widened to double so that small heat, work and kinetic terms are not rounded away against
  // large enthalpies.
  const double q = p.var[kQ], w = p.var[kW];
  int count = 0;
  // Each of the four cases requires the other three end values, so with two of them missing
  // nothing is written. Changes run exit minus inlet, hence dKE is added for the inlet and
  // subtracted for the exit.
  if (!varKnown(*i, kH) && varKnown(*e, kH) && varKnown(*i, kVe) && varKnown(*e, kVe))
    count += storeStateVar(*i, kH, (e->var[kH] - q + w) + kineticChange(process));
  if (!varKnown(*e, kH) && varKnown(*i, kH) && varKnown(*i, kVe) && varKnown(*e, kVe))
    count += storeStateVar(*e, kH, (i->var[kH] - w + q) - kineticChange(process));
  if (!varKnown(*i, kVe) && varKnown(*i, kH) && varKnown(*e, kH) && varKnown(*e, kVe))
    count += storeVelocity(*i, kineticEnergy(p.exit) + (varChange(process, kH) + (w - q)));
  // With inlet Ve 100 m/s (5000 J/kg), q = 1000, w = 0 and dH = 2000, the exit keeps 4000 J/kg,
  // about 89.4 m/s. With dH = 7000 the result is -1000 and Ve stays unknown.
  if (!varKnown(*e, kVe) && varKnown(*i, kH) && varKnown(*e, kH) && varKnown(*i, kVe))
    count += storeVelocity(*e, kineticEnergy(p.inlet) + ((q - w) - varChange(process, kH)));
  return count;
}
