// kalvex: the live edition. Everything happens in runProgram; this main adds
// the JSON form of a document (what kxcalc --json writes) to what File > Open
// and the command line read, through the reader kxcalc uses.
#include "jsondoc/jsondoc.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
  installDocumentFormReader(openJsonDocumentKeeping);
  return runProgram(argc, argv, Edition::Live);
}
