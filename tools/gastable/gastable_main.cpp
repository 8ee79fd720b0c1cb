// gastable: turns a text table of NASA 7-coefficient polynomials into a
// species file of the program's own format.
//
//   gastable INPUT OUTPUT      writes the species file
//   gastable --errors INPUT    prints each entry's fit errors, writes nothing
//
// INPUT holds '#' comments and two kinds of line (data/species/gases.txt):
//   gas NAME MOLEWT FROM TO TMIN TMID TMAX a1..a7 b1..b7
//   mix NAME FRACTION GAS FRACTION GAS ...
// A gas has two NASA ranges, a1..a7 from TMIN to TMID and b1..b7 from TMID to
// TMAX: cp/R = a1 + a2 T + ... + a5 T^4 (T in K, molar basis), with h and s
// from a6 and a7. The two must meet at TMID in cp, h and s.
//
// A specie of the program has one 4th-degree cp polynomial over one range.
// Each gas gets one fitted to cp/R from FROM to TO, a range inside the
// source's, on an even grid of about 1 K across both NASA ranges: least
// squares of the relative error, refined by Lawson's reweighting towards the
// smallest largest error. The fit is refused when cp is off the source by
// more than 1 % anywhere in its range. The enthalpy and entropy constants
// make h and s equal the source's at 298.15 K. A mix is an ideal mixture of gases of the same file
// by mole fraction: its polynomial and constants are the mole-weighted ones
// of its gases' fits, with the entropy of mixing. Each entry becomes one
// specie in the file's order: the cp polynomial per kg, and the enthalpy
// (J/kg) and entropy (J/kg/K, at 100 kPa) at the reference temperature of
// 298 K. Anything malformed is refused with its line number and nothing is
// written.
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "tools/gastable/gastable_table.h"

using namespace gastable;

int main(int argc, char** argv) {
  const bool errors = argc == 3 && std::strcmp(argv[1], "--errors") == 0;
  if (argc != 3) {
    std::fprintf(stderr, "usage: gastable INPUT OUTPUT | gastable --errors INPUT\n");
    return 2;
  }
  if (!readTable(argv[errors ? 2 : 1])) return 1;
  if (errors) {
    printErrors();
    return 0;
  }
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
