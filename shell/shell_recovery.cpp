// Recovery copies of the live edition's unsaved work.
//
// While the document has changes that are not saved, a copy of it is kept in
// this user's state folder ("recovery-PID.kxr": a header line, the
// document's name on a line, then the document file's bytes), written at most
// every 30 s and at once when a signal ends the program. A normal Save,
// Close, Open or Quit removes it. At the next start a copy left by a run that
// no longer exists is offered: "Recover unsaved changes to NAME?".
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/document.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "shell/shell_internal.h"
#include "ui/ui.h"

namespace {

constexpr const char* kRecoveryHeader = "Kalvex recovery 1\n";
constexpr const char* kRecoveryPattern = "recovery-*.kxr";
constexpr const char* kRecoverQuestion = "Recover unsaved changes to %s?";
constexpr double kRecoveryIntervalSeconds = 30.0;
constexpr int kMaxRecoveryFiles = 16;          // copies looked at, at one start
constexpr int kShownNameLength = 40;           // characters of the name the question shows (the box spans 80 at most)
constexpr size_t kMaxRecoveryBytes = 64 + kPathCapacity + kMaxDocumentFileBytes;

struct RecoveryState {
  char path[kPathCapacity];                  // this run's copy ("" until the folder is known)
  char folder[kPathCapacity];                // the folder that holds it
  bool written;                              // the copy exists
  double lastWrite;                          // clockSeconds() of the last write, < 0 for none
  std::vector<uint8_t> lastBytes;            // what it holds
};
RecoveryState gRecovery{};

bool ownRecoveryPath() {
  if (gRecovery.path[0]) return true;
  char folder[kPathCapacity];
  if (!userStateFolder(edition().program, folder, sizeof folder, true)) return false;
  std::snprintf(gRecovery.folder, sizeof gRecovery.folder, "%s", folder);
  const int n = std::snprintf(gRecovery.path, sizeof gRecovery.path, "%srecovery-%ld.kxr", folder, processId());
  if (n > 0 && n < static_cast<int>(sizeof gRecovery.path)) return true;
  gRecovery.path[0] = '\0';
  return false;
}

// The copy's bytes for the document as it is now.
std::vector<uint8_t> recoveryBytes() {
  static uint8_t document[kMaxDocumentFileBytes];
  const int size = encodeDocument(gDoc, document, kMaxDocumentFileBytes);
  std::vector<uint8_t> out;
  if (size <= 0) return out;
  const char* name = gDoc.fileName;
  out.insert(out.end(), kRecoveryHeader, kRecoveryHeader + std::strlen(kRecoveryHeader));
  out.insert(out.end(), name, name + std::strlen(name));
  out.push_back('\n');
  out.insert(out.end(), document, document + size);
  return out;
}

// The copy goes, and the folder too when nothing else is in it.
void removeOwnCopy() {
  if (gRecovery.written) {
    removeFile(gRecovery.path);
    if (removeEmptyFolder(gRecovery.folder)) gRecovery.path[0] = '\0';  // made again when next needed
  }
  gRecovery.written = false;
  gRecovery.lastBytes.clear();
}

// A copy read back: the document's name and its file bytes; false when it is not one.
bool readCopy(const char* path, std::vector<uint8_t>& bytes, std::string& name, size_t& documentAt) {
  FileHandle f(std::fopen(path, "rb"));
  if (!f) return false;
  bytes.resize(kMaxRecoveryBytes);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f.get()));
  const size_t header = std::strlen(kRecoveryHeader);
  if (bytes.size() <= header || std::memcmp(bytes.data(), kRecoveryHeader, header) != 0) return false;
  size_t end = header;
  while (end < bytes.size() && bytes[end] != '\n') ++end;
  if (end >= bytes.size() || end - header >= static_cast<size_t>(kPathCapacity)) return false;
  name.assign(reinterpret_cast<const char*>(bytes.data()) + header, end - header);
  documentAt = end + 1;
  return true;
}

}  // namespace

void resetRecovery() {
  gRecovery.path[0] = '\0';
  gRecovery.folder[0] = '\0';
  gRecovery.written = false;
  gRecovery.lastWrite = -1.0;
  gRecovery.lastBytes.clear();
}

void keepRecoveryCopy(bool now) {
  if (!edition().keepsRecovery) return;
  if (!gDoc.modified) {
    removeOwnCopy();
    return;
  }
  const double clock = clockSeconds();
  if (!now && gRecovery.lastWrite >= 0.0 && clock - gRecovery.lastWrite < kRecoveryIntervalSeconds) return;
  if (!ownRecoveryPath()) return;
  gRecovery.lastWrite = clock;
  std::vector<uint8_t> bytes = recoveryBytes();
  if (bytes.empty() || (gRecovery.written && bytes == gRecovery.lastBytes)) return;
  if (!replaceFileBytes(gRecovery.path, bytes.data(), bytes.size())) {
    diagnostic("ERR recovery: %s", lastWriteFailure());
    return;
  }
  gRecovery.written = true;
  gRecovery.lastBytes = std::move(bytes);
}

void dropRecoveryCopy() { removeOwnCopy(); }

bool offerRecovery() {
  if (!edition().keepsRecovery) return false;
  char folder[kPathCapacity];
  if (!userStateFolder(edition().program, folder, sizeof folder, false)) return false;
  static char names[kMaxRecoveryFiles][100];
  const int count = listDirectory(folder, kRecoveryPattern, names, kMaxRecoveryFiles);
  for (int i = 0; i < count; ++i) {
    long pid = 0;
    if (std::sscanf(names[i], "recovery-%ld.kxr", &pid) != 1 || pid == processId() || processAlive(pid)) continue;
    char path[kPathCapacity];
    std::snprintf(path, sizeof path, "%s%s", folder, names[i]);
    std::vector<uint8_t> bytes;
    std::string name;
    size_t at = 0;
    if (!readCopy(path, bytes, name, at)) continue;  // not ours to remove
    const char* shown = name.empty() ? kUntitledName : name.c_str();
    if (const char* slash = std::strrchr(shown, '/'); slash && slash[1]) shown = slash + 1;
    // a name too long for the box is cut, with "..." to say so
    char cut[kShownNameLength + 4];
    std::snprintf(cut, sizeof cut, "%.*s%s", kShownNameLength, shown,
                  std::strlen(shown) > static_cast<size_t>(kShownNameLength) ? "..." : "");
    char question[sizeof cut + 64];
    std::snprintf(question, sizeof question, kRecoverQuestion, cut);
    const bool take = MessageBox(question, 0) == 1;
    bool recovered = false;
    if (take && readDocumentData(bytes.data() + at, static_cast<int>(bytes.size() - at)) == 1) {
      std::snprintf(gDoc.fileName, sizeof gDoc.fileName, "%s", name.c_str());
      gDoc.modified = 1;  // the changes are still to be saved
      recovered = true;
    }
    removeFile(path);
    removeEmptyFolder(folder);
    if (recovered) {
      keepRecoveryCopy(true);  // this run's own copy from the start
      return true;
    }
    if (take) clearDocument();
  }
  return false;
}
