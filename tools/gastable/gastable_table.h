// The text table of NASA 7-coefficient polynomials (data/species/*.txt) as
// gastable and nasatable read it: each gas checked and given the one quartic
// cp fit a specie record carries, each mix resolved into its gases.
#pragma once

#include "document/document.h"

namespace gastable {

constexpr int kCoefficients = 7;
constexpr int kTerms = 5;                            // the program's cp polynomial: T^0..T^4
constexpr int kNameSize = sizeof(SpecieRecord::name);
constexpr int kMaxEntries = kMaxSpecies;             // entries of all tables read, at most

// One range of a NASA polynomial, molar basis divided by R.
struct Nasa {
  double a[kCoefficients];
};

// One entry of the table, molar basis, before conversion.
struct Entry {
  char name[kNameSize];
  double moleWt;
  double tMin, tMid, tMax;    // source ranges
  Nasa low, high;
  bool mixture;
  int parts;
  double fraction[kMaxSpecies];
  char part[kMaxSpecies][kNameSize];
  int index[kMaxSpecies];
  int line;
  // the fit: cp/R polynomial over fitMin..fitMax (a mix: where all of its
  // gases have one), h/R (K) and s/R at 298 K
  double c[kTerms];
  double fitMin, fitMax;
  double h298, s298;
};

extern Entry gEntries[kMaxEntries];   // every entry read so far, in the order of the tables
extern int gEntryCount;

bool readTable(const char* path);     // appends the file's entries, checked and fitted; false (reason on stderr) when refused
bool toSpecie(const Entry& e, SpecieRecord& s);  // the specie record of an entry: per kg, reference values at 298 K
void printErrors();                   // each entry's largest fit errors against its source, on stdout

}  // namespace gastable
