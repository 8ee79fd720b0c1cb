// The file dialog over the working folder's sorted listing, the question
// that offers a changed specie table for saving, and the data font's metrics.
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "input/input.h"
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

// Where the user's own files are elsewhere (the browser), the list's last
// line fetches one of them into the working folder: the names shown.
static int withLocalEntry(const char** names, int count, bool offerLocal) {
  const char* fetch = offerLocal ? localFileEntry() : nullptr;
  if (!fetch) return count;
  names[count] = fetch;
  return count + 1;
}

// The list selector over the names; the index chosen, -1 when cancelled, a
// fetch from the user's computer failed or no name was given. A file fetched
// is in `path` already (`result` nullptr); otherwise `result` is the name
// chosen, a listed one or the one typed into `name`.
static int selectListed(const char* pattern, const char** names, int count, int shown, char* name, int nameSize,
                        bool proposeListed, char* path, int capacity, const char*& result) {
  result = nullptr;
  const int chosen = listSelector(shown, names, name, nameSize, true, proposeListed);
  if (chosen < 0) return -1;
  if (shown != count && chosen == count) {
    if (pickLocalFile(pattern, name, static_cast<size_t>(nameSize)) != 1) return -1;
    copyName(path, static_cast<size_t>(capacity), name);
    return chosen;
  }
  result = chosen < shown ? names[chosen] : name;
  return result[0] == '\0' ? -1 : chosen;
}

// The live dialog lists the folder of the suggested path (a document opened
// from elsewhere saves beside itself) and the program folder's files of the
// pattern after the folder's own (the example documents), and shows its
// title and folder. The names chosen come back with that folder in front.
static int chooseFileLive(const char* pattern, char* path, int capacity, bool mustExist, bool proposeListed,
                          const char* title, bool offerLocal) {
  static FileList list, beside;
  char folder[kFileNameSize] = "";
  const char* slash = std::strrchr(path, '/');
  if (slash) std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(slash - path + 1), path);
  int count = listFiles(folder, pattern, list);
  const char* names[kFileListCapacity];
  for (int k = 0; k < count; ++k) names[k] = list.names[k];
  const char* programFolder = uiRules().programFolder ? uiRules().programFolder : "";
  char cwd[kFileNameSize] = "";
  workingFolder(cwd, sizeof cwd);
  char shownFolder[kFileNameSize];
  if (folder[0] == '/') copyName(shownFolder, sizeof shownFolder, folder);
  else std::snprintf(shownFolder, sizeof shownFolder, "%s/%s", cwd, folder);
  if (programFolder[0] && std::strcmp(programFolder, shownFolder) != 0) {
    const int more = listFiles(programFolder, pattern, beside);
    for (int k = 0; k < more && count < kFileListCapacity - 2; ++k) {
      bool known = false;
      for (int i = 0; i < count; ++i) known = known || std::strcmp(names[i], beside.names[k]) == 0;
      if (!known) names[count++] = beside.names[k];
    }
  }
  const int shown = withLocalEntry(names, count, offerLocal);
  char name[kFileNameSize];
  copyName(name, sizeof name, slash ? slash + 1 : path);
  if (shown == 0) name[0] = path[0] ? name[0] : '\0';
  setListSelectorCaption(title ? title : "Choose a file", shownFolder);
  const char* result = nullptr;
  const int chosen = selectListed(pattern, names, count, shown, name, sizeof name, proposeListed, path, capacity, result);
  if (chosen < 0 || !result) return chosen;
  char full[kFileNameSize];
  if (result[0] == '/') copyName(full, sizeof full, result);
  else std::snprintf(full, sizeof full, "%s%s", folder, result);
  if (mustExist && !fileExists(full)) {
    // an example of the program folder is found by name
    char there[kFileNameSize];
    std::snprintf(there, sizeof there, "%s%s", programFolder, result);
    if (!fileExists(there)) return -1;
  }
  copyName(path, static_cast<size_t>(capacity), full);
  return chosen;
}

int chooseFile(const char* pattern, char* path, int capacity, bool mustExist, bool proposeListed, const char* title,
               bool offerLocal) {
  // a recording being made keeps the dialog kxtutor plays it back with
  if (uiRules().fileDialogs && liveInputNow() && !recordingRunning())
    return chooseFileLive(pattern, path, capacity, mustExist, proposeListed, title, offerLocal);
  static FileList list;
  const int count = listFiles("", pattern, list);
  const char* names[kFileListCapacity];
  for (int k = 0; k < count; ++k) names[k] = list.names[k];
  const int shown = withLocalEntry(names, count, offerLocal);
  char name[kFileNameSize];
  copyName(name, sizeof name, shown > 0 ? path : "");
  if (!proposeListed) copyName(name, sizeof name, path);
  const char* result = nullptr;
  const int chosen = selectListed(pattern, names, count, shown, name, sizeof name, proposeListed, path, capacity, result);
  if (chosen < 0 || !result) return chosen;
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
