// Opening the JSON form of a document in a program that must keep the
// document it has when the file is refused (the live edition's File > Open
// and command line).
#include <cstring>
#include <string>

#include "document/document.h"
#include "jsondoc/jsondoc.h"

int openJsonDocumentKeeping(const char* path) {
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
