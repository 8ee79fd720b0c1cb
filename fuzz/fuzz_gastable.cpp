// Fuzzes the species reader: every input leaves a usable table of 1..20 species.
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::freshProgram();
  readSpecies(fuzz::writeInput(data, size, ".sp1"));
  if (gDoc.specieCount < 1 || gDoc.specieCount > kMaxSpecies) std::abort();
  for (int i = 0; i < gDoc.specieCount; ++i)
    if (!std::memchr(gDoc.species[i].name, '\0', sizeof gDoc.species[i].name)) std::abort();
  return 0;
}
