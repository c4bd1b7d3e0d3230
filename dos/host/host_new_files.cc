#include "dos/host/host_new_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "dos/dos_services.h"
#include "dos/host/host_attributes.h"
#include "dos/host/host_places.h"
#include "dos/host/host_status.h"

namespace dos {
namespace {

constexpr int kNameAttempts = 100;
constexpr char kTemporaryPrefix[] = "AW";
constexpr char kTemporaryExtension[] = ".$$$";
constexpr size_t kRandomLetters = 6;
constexpr char kLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

char RandomLetter(uint8_t byte) {
  return kLetters[byte % (sizeof kLetters - 1)];
}

std::string RandomTemporaryName() {
  uint8_t bytes[kRandomLetters] = {};
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // No random source: the clock and the process tell runs apart.
    uint64_t seed = static_cast<uint64_t>(time(nullptr)) * 6364136223846793005ULL +
                    static_cast<uint64_t>(getpid()) + static_cast<uint64_t>(clock());
    for (uint8_t& byte : bytes) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      byte = static_cast<uint8_t>(seed >> 56);
    }
  }
  std::string name = kTemporaryPrefix;
  for (uint8_t byte : bytes) name += RandomLetter(byte);
  return name + kTemporaryExtension;
}

// A file of the temporary form that belongs to this user, holds no lock
// and was last changed before this run began: a killed run's.
bool Before(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The process's umask, read where a file made here replaces none, the
// first time only: the host has no call that reads it without setting it,
// and the run, of one thread, changes it nowhere else.
mode_t ProcessFileMask() {
  static mode_t mask = 0;
  static bool read = false;
  if (!read) {
    mask = umask(0);
    umask(mask);
    read = true;
  }
  return mask;
}

void RemoveIfLeftOver(int directory, const std::string& name, const struct timespec& runStart) {
  struct stat named;
  if (fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISREG(named.st_mode) || named.st_uid != geteuid() || !Before(named.st_mtim, runStart)) {
    return;
  }
  int descriptor =
      openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return;
  struct stat opened;
  if (fstat(descriptor, &opened) == 0 && opened.st_dev == named.st_dev &&
      opened.st_ino == named.st_ino && flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
      PlaceHoldsFile(directory, name, descriptor)) {
    unlinkat(directory, name.c_str(), 0);
  }
  close(descriptor);
}

// The entries of the directory being swept. Static, not on the stack:
// the sweep runs deep in the opening of the list, and a buffer of this
// size there took the stack pages below all the frames above it. A run
// is of one thread and sweeps one directory at a time.
alignas(struct dirent64) char sweptEntries[32768];

// The entries are read straight from the descriptor: the directory is one
// (O_DIRECTORY), which the stream of fdopendir would ask again, with the
// descriptor's flags, before its first read.
void RemoveLeftOvers(int directory, const struct timespec& runStart) {
  int listing = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;  // a directory that may not be read keeps what it holds
  for (;;) {
    const ssize_t length = getdents64(listing, sweptEntries, sizeof sweptEntries);
    if (length <= 0) break;
    for (ssize_t at = 0; at < length;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(sweptEntries + at);
      if (IsTemporaryName(entry->d_name)) RemoveIfLeftOver(directory, entry->d_name, runStart);
      at += entry->d_reclen;
    }
  }
  close(listing);
}

}  // namespace

bool IsTemporaryName(const std::string& name) {
  const size_t prefix = sizeof kTemporaryPrefix - 1;
  const size_t extension = sizeof kTemporaryExtension - 1;
  if (name.size() != prefix + kRandomLetters + extension) return false;
  if (name.compare(0, prefix, kTemporaryPrefix) != 0) return false;
  if (name.compare(prefix + kRandomLetters, extension, kTemporaryExtension) != 0) return false;
  for (size_t i = prefix; i < prefix + kRandomLetters; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

// The lock is taken right after the file is made; a run removing left-over
// files that came in between has taken the name away, which the check of
// the name afterwards finds, and the file is made again.
int CreateTemporaryFile(int directory, const struct timespec& runStart, std::string* leaf,
                        uint16_t* status, struct stat* opened) {
  RemoveLeftOvers(directory, runStart);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = RandomTemporaryName();
    int descriptor = OpenInPlace(directory, name, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (descriptor < 0 && errno == EEXIST) continue;
    if (descriptor < 0) {
      *status = StatusOfHostError(errno, HostRequest::kOpen, {});
      return -1;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0 && fstat(descriptor, opened) == 0 &&
        PlaceHoldsFile(directory, name, IdentityOf(*opened))) {
      *leaf = name;
      return descriptor;
    }
    close(descriptor);
  }
  *status = kFileExists;
  return -1;
}

// The old list's attributes are read from the open file the caller holds
// locked where it is the one at the name, else from the file at the name
// opened without following it.
uint16_t ReplaceInPlace(int directory, int descriptor, const std::string& from,
                        const std::string& to, int replacedDescriptor,
                        const FileIdentity* replacedIdentity, bool* nameTaken) {
  *nameTaken = false;
  struct stat source;
  if (fstat(descriptor, &source) != 0) return kAccessDenied;
  // The new file's identity, which the checks of the names below compare.
  const FileIdentity made = IdentityOf(source);
  FileIdentity heldIdentity;
  struct stat replaced;
  mode_t mode = 0;
  const bool replacesOne = fstatat(directory, to.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0;
  if (!replacesOne || !S_ISREG(replaced.st_mode)) mode = 0666 & ~ProcessFileMask();
  if (replacesOne) {
    if (S_ISDIR(replaced.st_mode)) return kAccessDenied;
    if (S_ISREG(replaced.st_mode)) {
      mode = replaced.st_mode & 07777;
      if (source.st_uid != replaced.st_uid || source.st_gid != replaced.st_gid) {
        (void)!fchown(descriptor, replaced.st_uid, replaced.st_gid);  // only where allowed
      }
      struct stat held;
      if (replacedIdentity == nullptr && replacedDescriptor >= 0 &&
          fstat(replacedDescriptor, &held) == 0) {
        replacedIdentity = &heldIdentity;
        heldIdentity = IdentityOf(held);
      }
      const bool holds = replacedDescriptor >= 0 && replacedIdentity != nullptr &&
                         replacedIdentity->device == replaced.st_dev &&
                         replacedIdentity->inode == replaced.st_ino;
      const int old =
          holds ? replacedDescriptor : OpenInPlace(directory, to, O_RDONLY | O_NONBLOCK, 0);
      // The held file was found to be the one at the name just above; a
      // file opened here is checked to be it.
      struct stat opened;
      const bool isReplaced =
          holds || (old >= 0 && fstat(old, &opened) == 0 && opened.st_dev == replaced.st_dev &&
                    opened.st_ino == replaced.st_ino);
      if (isReplaced) mode = CopyAttributes(old, descriptor, mode);
      if (old >= 0 && !holds) close(old);
    }
  }
  // A change of owner may clear the set-id bits, so the mode is set after
  // it; and after the ACL, whose mask it sets to the old list's.
  if (fchmod(descriptor, mode) != 0) return StatusOfHostError(errno, HostRequest::kName, {});
  // The new file's data reach the disk before the name points at it, so
  // that a crash leaves the old list or the whole new one. A list of no
  // bytes has no data to wait for (its size and the rename are the file
  // system's own records, kept in order), and the flush is skipped.
  if (source.st_size > 0 && fsync(descriptor) != 0 && errno != EINVAL) {
    if (errno == EIO) return kWriteFault;
    return StatusOfHostError(errno, HostRequest::kName, {});
  }
  // The name the run made must still hold its file, and the list's name
  // hold it after the rename: one that holds another file (a link another
  // user put in the place of either) is left as it is and not followed.
  if (!PlaceHoldsFile(directory, from, made)) {
    *nameTaken = true;
    return kAccessDenied;
  }
  // Where the caller found no list, the name is taken only while it is
  // free: a list made meanwhile is the caller's to lock first (status 80).
  const bool renamed =
      replacedDescriptor < 0 &&
      syscall(SYS_renameat2, directory, from.c_str(), directory, to.c_str(), RENAME_NOREPLACE) == 0;
  if (!renamed && replacedDescriptor < 0 && errno == EEXIST) return kFileExists;
  if (!renamed && renameat(directory, from.c_str(), directory, to.c_str()) != 0) {
    // A list mounted in its place can be written but not replaced.
    if (errno == EBUSY) return kAccessDenied;
    return StatusOfHostError(errno, HostRequest::kRename, {});
  }
  if (!PlaceHoldsFile(directory, to, made)) {
    *nameTaken = true;
    return kAccessDenied;
  }
  return kOk;
}

int CreateScratchFile() {
  const char* directory = getenv("TMPDIR");
  if (directory == nullptr || *directory == '\0') directory = "/tmp";
  int descriptor = open(directory, O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return descriptor;
  // A file system without unnamed files: a named one, removed at once.
  std::string name = std::string(directory) + "/arwalkXXXXXX";
  descriptor = mkostemp(name.data(), O_CLOEXEC);
  if (descriptor >= 0) unlink(name.c_str());
  return descriptor;
}

uint16_t ReserveSpace(int descriptor, uint32_t length) {
  if (length == 0) return kOk;
  if (fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0) return kOk;
  if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return kWriteFault;
  return kOk;  // EOPNOTSUPP and the like: the writes themselves will tell
}

}  // namespace dos
