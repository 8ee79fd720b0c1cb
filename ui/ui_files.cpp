// The file dialog over the working folder's sorted listing, the question
// that offers a changed specie table for saving, and the data font's metrics.
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "platform/platform.h"
#include "ui/ui.h"

int16_t charWidth = kStartCharWidth;
int16_t lineHeight = kStartLineHeight;

namespace {

constexpr const char* kSpeciesPattern = "*.sp?";
constexpr const char* kSpeciesSuggestion = "Kalvex.sp1";  // a name "*.sp?" lists again
constexpr const char* kSaveSpecies = "! Save changes to specie data?";
constexpr const char* kCantOpen = "Can't Open Input/Output File";

void copyName(char* out, size_t capacity, const char* name) { std::snprintf(out, capacity, "%s", name); }

// A file being written (".NAME.kxtmp-XXXXXX") or one of a run's scratch
// files, named with the run's process number ("print-1234.xxx").
bool isOwnTemporaryFile(const char* name) {
  if (isTemporaryFileName(name)) return true;
  const char* ext = std::strrchr(name, '.');
  const char* dash = std::strrchr(name, '-');
  if (!ext || std::strcmp(ext, ".xxx") != 0 || !dash || dash + 1 >= ext) return false;
  for (const char* c = dash + 1; c < ext; ++c)
    if (*c < '0' || *c > '9') return false;
  return true;
}

}  // namespace

int listFiles(const char* directory, const char* pattern, FileList& list) {
  const char* folder = (directory && directory[0]) ? directory : ".";
  int count = listDirectory(folder, pattern, list.names, kFileListCapacity - 2);
  if (count < 0) count = 0;
  if (count > kFileListCapacity - 2) count = kFileListCapacity - 2;
  for (int i = 0; i < count; ++i) list.names[i][kFileListNameSize - 1] = '\0';
  // the program's own temporary files are not the user's to pick
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (isOwnTemporaryFile(list.names[i])) continue;
    if (kept != i) std::memcpy(list.names[kept], list.names[i], kFileListNameSize);
    ++kept;
  }
  count = kept;
  // Every later name that compares smaller is swapped into place i.
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (std::strcmp(list.names[j], list.names[i]) < 0) {
        char held[kFileListNameSize];
        std::memcpy(held, list.names[i], sizeof held);
        std::memcpy(list.names[i], list.names[j], sizeof held);
        std::memcpy(list.names[j], held, sizeof held);
      }
    }
  }
  list.count = count;
  return count;
}

int chooseFile(const char* pattern, char* path, int capacity, bool mustExist, bool proposeListed, bool offerLocal) {
  static FileList list;
  const int count = listFiles("", pattern, list);
  const char* names[kFileListCapacity];
  for (int k = 0; k < count; ++k) names[k] = list.names[k];
  // Where the user's own files are elsewhere (the browser), the last line
  // fetches one of them into the working folder.
  const char* fetch = offerLocal ? localFileEntry() : nullptr;
  const int shown = fetch ? count + 1 : count;
  if (fetch) names[count] = fetch;
  char name[kFileNameSize];
  copyName(name, sizeof name, shown > 0 ? path : "");
  if (!proposeListed) copyName(name, sizeof name, path);
  const int chosen = listSelector(shown, names, name, sizeof name, true, proposeListed);
  if (chosen < 0) return -1;
  if (fetch && chosen == count) {
    if (pickLocalFile(pattern, name, sizeof name) != 1) return -1;
    copyName(path, static_cast<size_t>(capacity), name);
    return chosen;
  }
  const char* result = chosen < shown ? names[chosen] : name;
  if (result[0] == '\0') return -1;
  if (mustExist && !fileExists(result)) return -1;
  copyName(path, static_cast<size_t>(capacity), result);
  return chosen;
}

int offerSpeciesSave() {
  if (!gDoc.speciesModified) return 1;
  if (MessageBox(kSaveSpecies, 0) == 1) {
    char path[kFileNameSize];
    copyName(path, sizeof path, kSpeciesSuggestion);
    if (chooseFile(kSpeciesPattern, path, sizeof path, false) < 0) return 0;
    const int written = writeSpecies(path);
    if (written < 0) return 0;
    // a table that could not be saved stays marked, and the caller does not go on
    if (written == 0) {
      MessageBox(kCantOpen, 1);
      return 0;
    }
  }
  gDoc.speciesModified = 0;
  return 1;
}
