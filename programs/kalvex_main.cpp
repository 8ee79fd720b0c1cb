// kalvex: the live edition. Everything happens in runProgram; this main adds
// the JSON form of a document (what kxcalc --json writes) to what File > Open
// and the command line read, through the reader kxcalc uses.
#include <cstring>
#include <string>

#include "document/document.h"
#include "jsondoc/jsondoc.h"
#include "shell/shell.h"

namespace {

// -1 when the file is no JSON document; 1 when it replaced the document; 0
// when it was refused, the document there was put back as it stood.
int readJsonForm(const char* path) {
  if (!looksLikeJsonDocument(path)) return -1;
  static uint8_t kept[kMaxDocumentFileBytes];
  const int keptSize = encodeDocument(gDoc, kept, kMaxDocumentFileBytes);
  char keptName[kFileNameSize];
  std::memcpy(keptName, gDoc.fileName, sizeof keptName);
  const int16_t keptUnits = gDoc.units, keptModified = gDoc.modified, keptSpeciesModified = gDoc.speciesModified;
  std::string why;
  if (readJsonDocumentFile(path, why) == 1) return 1;
  if (keptSize > 0) readDocumentData(kept, keptSize);
  std::memcpy(gDoc.fileName, keptName, sizeof keptName);
  gDoc.units = keptUnits;
  gDoc.modified = keptModified;
  gDoc.speciesModified = keptSpeciesModified;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  installDocumentFormReader(readJsonForm);
  return runProgram(argc, argv, Edition::Live);
}
