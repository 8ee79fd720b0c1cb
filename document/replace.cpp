// The one way every writer replaces a file (documents, species files,
// reports, DXF and PostScript pages, recordings, the outputs of kxcalc and
// kxlesson, the Python module's save).
//
// The new contents go into a temporary file of a name nobody else holds
// (mkstemp: created exclusively, never through a link) in the target's own
// folder; it is flushed and synced, given the target's permission bits, and
// only then renamed over the target, so the target holds either the old file
// or the new one whole, whatever fails and whoever else writes at the same
// time. A target that is a symbolic link is resolved first: the file it
// names is replaced and the link stays a link. A read-only target is
// refused. On any failure the temporary file is removed, the old file is
// untouched and the reason is kept for the caller.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/document.h"

namespace {

constexpr int kMaxLinks = 40;                // links followed before the target counts as a loop (as the kernel's limit)
constexpr size_t kMaxTempStem = 160;         // bytes of the target's name kept in the temporary name (NAME_MAX is 255)
constexpr mode_t kNewFileMode = 0666;        // a new file, before the umask

char gLastFailure[ReplacingFile::kReasonSize];

void keepReason(char* out, const char* reason) { std::snprintf(out, ReplacingFile::kReasonSize, "%s", reason); }

// The umask without changing it for the other threads (screenshots): read
// from the process status, else set and restored at once.
mode_t currentUmask() {
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[128];
    unsigned mask = 0;
    bool found = false;
    for (int n = 0; n < 64 && !found && std::fgets(line, sizeof line, status); ++n)
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask);
  }
  const mode_t mask = umask(022);
  umask(mask);
  // a mask that takes the owner's own bits is no real one (the browser's is 0777)
  return (mask & 0700) ? 022 : mask;
}

// The file a path finally names: every symbolic link on the way followed
// (a link to a file not yet there names that file). False for a loop or a
// name too long.
bool resolveLinks(const char* path, char* out, size_t capacity) {
  if (std::snprintf(out, capacity, "%s", path) >= static_cast<int>(capacity)) return false;
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st;
    if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char link[PATH_MAX];
    const ssize_t n = readlink(out, link, sizeof link - 1);
    if (n < 0) return false;
    link[n] = '\0';
    if (link[0] == '/') {
      if (std::snprintf(out, capacity, "%s", link) >= static_cast<int>(capacity)) return false;
      continue;
    }
    // a relative link is relative to the folder that holds it
    char* slash = std::strrchr(out, '/');
    const size_t folder = slash ? static_cast<size_t>(slash - out + 1) : 0;
    if (folder + static_cast<size_t>(n) + 1 > capacity) return false;
    std::memmove(out + folder, link, static_cast<size_t>(n) + 1);
  }
  return false;
}

}  // namespace

ReplacingFile::ReplacingFile(const char* path) {
  if (!path || !path[0]) {
    keepReason(reason_, "no file name");
    return;
  }
  if (!resolveLinks(path, target_, sizeof target_)) {
    keepReason(reason_, "the name is too long or its links loop");
    return;
  }
  struct stat st;
  mode_t mode = kNewFileMode & ~currentUmask();
  const bool exists = stat(target_, &st) == 0;
  if (exists) {
    // a device or a pipe (/dev/null, /dev/stdout) cannot be replaced: it is written as it is
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
      file_ = std::fopen(target_, "wb");
      if (!file_) keepReason(reason_, std::strerror(errno));
      return;
    }
    if (!S_ISREG(st.st_mode)) {
      keepReason(reason_, S_ISDIR(st.st_mode) ? "is a folder" : "is not a plain file");
      return;
    }
    // A file without a write bit is read-only for everyone, the superuser included.
    if ((st.st_mode & 0222) == 0 || access(target_, W_OK) != 0) {
      keepReason(reason_, "the file is read-only");
      return;
    }
    mode = st.st_mode & 07777;
  }
  const char* slash = std::strrchr(target_, '/');
  const size_t folder = slash ? static_cast<size_t>(slash - target_ + 1) : 0;
  const char* name = target_ + folder;
  const int made = std::snprintf(temp_, sizeof temp_, "%.*s.%.*s%sXXXXXX", static_cast<int>(folder), target_,
                                 static_cast<int>(std::min(std::strlen(name), kMaxTempStem)), name, kTemporaryMark);
  if (made < 0 || made >= static_cast<int>(sizeof temp_)) {
    temp_[0] = '\0';
    keepReason(reason_, "the name is too long");
    return;
  }
#ifdef __EMSCRIPTEN__
  const int fd = mkstemp(temp_);
#else
  const int fd = mkostemp(temp_, O_CLOEXEC | O_NOFOLLOW);
#endif
  if (fd < 0) {
    keepReason(reason_, std::strerror(errno));
    temp_[0] = '\0';
    return;
  }
  // the owner of a file another user owns (the superuser saving it) stays its owner
  if (exists && (st.st_uid != geteuid() || st.st_gid != getegid())) {
    if (fchown(fd, st.st_uid, st.st_gid) != 0) { /* kept as the writer's own */ }
  }
  if (fchmod(fd, mode) != 0 || !(file_ = fdopen(fd, "wb"))) {
    keepReason(reason_, std::strerror(errno));
    close(fd);
    unlink(temp_);
    temp_[0] = '\0';
  }
}

ReplacingFile::~ReplacingFile() { abandon(); }

void ReplacingFile::abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (temp_[0]) unlink(temp_);
  temp_[0] = '\0';
}

bool ReplacingFile::commit() {
  if (!file_) {
    if (!reason_[0]) keepReason(reason_, "not open");
    keepReason(gLastFailure, reason_);
    return false;
  }
  errno = 0;
  bool ok = std::ferror(file_) == 0;
  if (!ok) keepReason(reason_, errno ? std::strerror(errno) : "write error");
  if (ok && std::fflush(file_) != 0) ok = false, keepReason(reason_, std::strerror(errno));
#ifndef __EMSCRIPTEN__  // the browser's file system is memory (and its fd_sync fails under Asyncify)
  if (ok && temp_[0] && fsync(fileno(file_)) != 0 && errno != EINVAL) ok = false, keepReason(reason_, std::strerror(errno));
#endif
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (ok && closed != 0) ok = false, keepReason(reason_, std::strerror(errno));
  if (ok && temp_[0] && std::rename(temp_, target_) != 0) ok = false, keepReason(reason_, std::strerror(errno));
  if (!ok) {
    if (!reason_[0]) keepReason(reason_, "write error");
    keepReason(gLastFailure, reason_);
    if (temp_[0]) unlink(temp_);
    temp_[0] = '\0';
    return false;
  }
  temp_[0] = '\0';
  gLastFailure[0] = '\0';
  return true;
}

const char* lastWriteFailure() { return gLastFailure; }

bool isTemporaryFileName(const char* name) { return name && std::strstr(name, ReplacingFile::kTemporaryMark); }

bool replaceFileBytes(const char* path, const void* data, size_t size) {
  ReplacingFile f(path);
  if (!f.get()) return f.commit();
  if (size > 0 && std::fwrite(data, 1, size, f.get()) != size) {
    const int error = errno ? errno : EIO;
    f.abandon();
    keepReason(gLastFailure, std::strerror(error));
    return false;
  }
  return f.commit();
}

bool replaceFileFrom(const char* path, FILE* from) {
  ReplacingFile f(path);
  if (!f.get() || !from) return f.commit();
  std::rewind(from);
  char buffer[8192];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, from)) > 0;)
    if (std::fwrite(buffer, 1, n, f.get()) != n) break;
  if (std::ferror(from)) {
    f.abandon();
    keepReason(gLastFailure, "the text to write could not be read back");
    return false;
  }
  return f.commit();
}
