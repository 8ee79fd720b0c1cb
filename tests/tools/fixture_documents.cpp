// Writes the documents the tests build in code into a folder, as document
// files kxcalc reads: the maximal diagram and the Brayton chain of the study
// tests. scripts/calc-table.sh calculates them with every other document the
// tests know, so that a change to the calculation shows in one table.
//
//   kx_fixture_documents FOLDER
#include <cstdio>
#include <string>

#include "harness/maximal_document.h"
#include "study/study_fixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: kx_fixture_documents FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = kxtest::writeMaximalDocument(folder + "/maximal.kx1");
  studytest::brayton();
  ok = writeDocument((folder + "/brayton_chain.kx1").c_str()) == 1 && ok;
  if (!ok) std::fprintf(stderr, "kx_fixture_documents: a document could not be written into %s\n", folder.c_str());
  return ok ? 0 : 1;
}
