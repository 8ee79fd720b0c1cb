// The energy closures of Rayleigh flow, each reduced to one unknown: a closed
// form where the unknown end's cp is constant, else Newton steps kept inside
// a bracket of the root. Pure arithmetic on the caloric properties of one end
// mixture; calc_rayleigh.cpp reads and writes the states.
#pragma once

#include "document/document.h"

namespace rayleigh_roots {

// The caloric properties of the end whose state is unknown.
struct EndGas {
  const StateRecord* mixture;  // set-up mixture constants
  double gasConst;             // J/kg/K
  bool constantCp;             // Cp1..Cp4 all 0: h = base + cp T at every T
  double cp;                   // cp[0], J/kg/K
  double base;                 // refH - 298 cp, J/kg
  double h(double t) const;    // enthalpy at T, J/kg
  double cpAt(double t) const; // cp at T, J/kg/K
};
EndGas endGas(const StateRecord& mixture);

// Along the line of a known near end (mass flux g = V/SV, momentum
// P + g V, volume nearVolume): the far volume s where the stagnation enthalpy
// h(T(s)) + (g s)^2 / 2, T = (momentum - g^2 s) s / R, has risen by heat from
// its value at the near end. Of the two roots the one on the near end's side
// of the speed of sound, where the stagnation enthalpy turns: heating beyond
// that point chokes the flow, and there is no root.
bool farVolumeOnLine(const EndGas& far, double g, double momentum, double nearVolume, double heat, double& volume);

// Near end k knows P and SV (and so its enthalpy hk), the far end its volume;
// both velocities unknown. The squared mass flux y = G^2 > 0 with
// h(T(y)) + y (farVolume^2 - nearVolume^2) / 2 = hk + heat, where
// T = (nearP + y (nearVolume - farVolume)) farVolume / R.
bool massFluxSquared(const EndGas& far, double nearP, double nearVolume, double farVolume, double hk, double heat,
                     double& y);

// Both pressures and one volume known (the near end's, with its enthalpy hk):
// the far volume s where h(farP s / R) - hk + (Vo^2 - Vk^2) / 2 = heat, heat
// added on the way from the near end to the far end. With both velocities
// unknown, mass and momentum give Vo^2 - Vk^2 = -(farP - nearP)(nearVolume + s)
// and the squared mass flux (farP - nearP) / (nearVolume - s) must be
// positive; with one velocity known (nearVelocity or farVelocity > 0), mass
// alone gives the other.
struct KnownVelocity {
  double nearVelocity = 0, farVelocity = 0;  // m/s; 0 when unknown
};
bool farVolumeBothPressures(const EndGas& far, double nearP, double farP, double nearVolume, double hk, double heat,
                            KnownVelocity known, double& volume);

// End u knows its temperature tu and enthalpy hu, not its pressure or its
// velocity; the other end n knows its velocity and, fixed, its volume
// (volumeGiven) or its pressure. A velocity v of u gives n's enthalpy by the
// energy relation, hn = hu + heat + (v^2 - vn^2) / 2, so its temperature tn
// and its other variable; mass gives SVu = v SVn / vn, momentum the pressure
// of u, which must be R Tu / SVu. Of the velocities where it is, the first
// one met going up from startVelocity in growing steps, or going down when
// the mismatch grows upwards; a start so slow that n's enthalpy has no
// temperature moves up to the first velocity where it has, and from there
// up only.
struct VelocityProblem {
  double tu, hu, heat;  // K, J/kg, J/kg added on the way from u to n
  double vn, fixed;     // m/s; SVn (m3/kg) or Pn (Pa)
  bool volumeGiven;
};
bool velocityOfEnd(const EndGas& near, const EndGas& far, const VelocityProblem& problem, double startVelocity,
                   double& velocity, double& farTemperature);

// The same problem where the answer must keep both ends on one side of the
// speed of sound (oneSideOfSound): u is subsonic below its speed of sound,
// n above the velocity of u that makes n's temperature sonic for vn, so
// the velocities between the two are the only ones allowed. The slowest root
// among them; false when there is none.
bool velocityOfEndOnOneSide(const EndGas& near, const EndGas& far, const VelocityProblem& problem, double& velocity,
                            double& farTemperature);

// The square of the speed of sound at T, cp/(cp - R) R T with cp at T, m2/s2;
// 0 when cp is not above R. A flow at this speed is where heat stops moving
// it along the Rayleigh line (the stagnation enthalpy turns there).
double soundSquared(const EndGas& gas, double t);

// The squared Mach number of velocity v at temperature t, v^2 over the
// square of the speed of sound; NaN where the speed of sound cannot be formed.
double machSquared(const EndGas& gas, double t, double v);

// Heating or cooling alone drives a flow towards the speed of sound from
// either side and never through it: the ends of one duct are both subsonic
// or both supersonic, an exactly sonic end (the choking limit) going with
// either; an end within `sonicBand` of 1 counts as sonic. Arguments: the
// squared Mach numbers of the two ends.
bool oneSideOfSound(double machSquared0, double machSquared1, double sonicBand = 0.0);

}  // namespace rayleigh_roots
