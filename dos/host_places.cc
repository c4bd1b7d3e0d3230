#include "dos/host_places.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <linux/openat2.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <deque>

#include "dos/host_status.h"

namespace dos {
namespace {

constexpr int kMaxLinks = 40;  // as the host's own limit
constexpr int kNameAttempts = 100;
constexpr char kTemporaryPrefix[] = "AW";
constexpr char kTemporaryExtension[] = ".$$$";
// With the two letters of the prefix these fill the eight characters before the dot; six of 36
// letters give about 2.2 billion names.
constexpr size_t kRandomLetters = 6;
constexpr char kLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The components of `path`, empty ones and "." left out.
std::deque<std::string> ComponentsOf(const std::string& path) {
  // "/a//b/./c" gives a, b, c. ".." stays in, because only the walk knows which directory it leads
  // up from.
  std::deque<std::string> components;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    if (!component.empty() && component != ".") components.push_back(component);
    start = end + 1;
  }
  return components;
}

// Replaces `*directory` by `next`, closing the one it held.
void MoveTo(int* directory, int next) {
  // `next` is opened before this call, often relative to the directory closed here. It may be -1,
  // which the caller then has to check.
  close(*directory);
  *directory = next;
}

// Whether the link `name` of `directory` may be followed; its target in
// `*target` when it may.
uint16_t ReadFollowableLink(int directory, const std::string& name, const struct stat& link,
                            std::string* target, Refusal* refusal) {
  struct stat holder;
  if (fstat(directory, &holder) != 0) return kPathNotFound;
  if (!LinkMayBeFollowed(holder, link, geteuid())) {
    *refusal = Refusal::kProtectedLink;
    return kAccessDenied;
  }
  char text[4096];
  ssize_t length = readlinkat(directory, name.c_str(), text, sizeof text - 1);
  // An empty target is refused too, so the walk may look at its first character.
  if (length <= 0) return kPathNotFound;
  target->assign(text, static_cast<size_t>(length));
  return kOk;
}

char RandomLetter(uint8_t byte) {
  return kLetters[byte % (sizeof kLetters - 1)];
}

std::string RandomTemporaryName() {
  uint8_t bytes[kRandomLetters] = {};
  // A short answer counts as a failure, and every byte is then made anew below.
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // No random source: the clock and the process tell runs apart.
    uint64_t seed = static_cast<uint64_t>(time(nullptr)) * 6364136223846793005ULL +
                    static_cast<uint64_t>(getpid()) + static_cast<uint64_t>(clock());
    for (uint8_t& byte : bytes) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      // The top byte is taken because the low bits of such a generator repeat after few steps.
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
  // Strictly earlier: a file changed at the very instant the run began is kept.
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The cheap checks by name come first, but the name may change hands before the open, so the
// opened file is compared with the one examined.
void RemoveIfLeftOver(int directory, const std::string& name, const struct timespec& runStart) {
  struct stat named;
  if (fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISREG(named.st_mode) || named.st_uid != geteuid() || !Before(named.st_mtim, runStart)) {
    return;
  }
  // O_NONBLOCK keeps the open from waiting should a FIFO have taken the name since the check.
  int descriptor =
      openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return;
  struct stat opened;
  // The name is checked once more after the lock is won: its owner may have renamed the file and
  // ended in between, and the name could by now be another file's.
  if (fstat(descriptor, &opened) == 0 && opened.st_dev == named.st_dev &&
      opened.st_ino == named.st_ino && flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
      PlaceHoldsFile(directory, name, descriptor)) {
    unlinkat(directory, name.c_str(), 0);
  }
  close(descriptor);
}

void RemoveLeftOvers(int directory, const struct timespec& runStart) {
  // The directory may be open with O_PATH only, which cannot be listed, so it is opened again for
  // reading. Once fdopendir succeeds, closedir closes this descriptor.
  int listing = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;  // a directory that may not be read keeps what it holds
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    close(listing);
    return;
  }
  while (const struct dirent* entry = readdir(entries)) {
    if (IsTemporaryName(entry->d_name)) RemoveIfLeftOver(directory, entry->d_name, runStart);
  }
  closedir(entries);
}

}  // namespace

bool LinkMayBeFollowed(const struct stat& directory, const struct stat& link, uid_t follower) {
  // In /tmp (mode 1777, owner 0), user 1000 follows links of users 1000 and 0, but not one of user
  // 1001. Without either of the two bits every link passes.
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == follower || link.st_uid == directory.st_uid;
}

// Keeps one directory open and a queue of components still to walk. For "/a/l/f" with l a link to
// "../b", the queue at /a becomes "..", "b", "f" and the walk goes on from /a. `*place` is set
// only on success; each failure closes the directory.
uint16_t ResolveHostPlace(const std::string& hostPath, bool followLast, HostPlace* place,
                          Refusal* refusal) {
  *refusal = Refusal::kNone;
  std::deque<std::string> rest = ComponentsOf(hostPath);
  if (rest.empty()) return kPathNotFound;  // the root itself, or nothing: no file
  // O_PATH needs no read permission, so directories that may only be searched can be walked.
  int directory =
      open(hostPath[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return kPathNotFound;
  int links = 0;
  while (!rest.empty()) {
    std::string component = rest.front();
    rest.pop_front();
    const bool last = rest.empty();
    struct stat status;
    const bool exists = fstatat(directory, component.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISLNK(status.st_mode) && (!last || followLast)) {
      std::string target;
      uint16_t read = kPathNotFound;
      // The count covers the whole walk, so links that lead in a circle end at the 41st with
      // kPathNotFound.
      if (++links <= kMaxLinks) {
        read = ReadFollowableLink(directory, component, status, &target, refusal);
      }
      if (read != kOk) {
        close(directory);
        return read;
      }
      std::deque<std::string> steps = ComponentsOf(target);
      rest.insert(rest.begin(), steps.begin(), steps.end());
      if (target[0] == '/') MoveTo(&directory, open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
      // MoveTo has already closed the old directory, so nothing is left to close.
      if (directory < 0) return kPathNotFound;
      if (rest.empty()) {  // a link to the root
        close(directory);
        return kAccessDenied;
      }
      continue;
    }
    // The last component is handed over unopened; it may be missing, a directory, or a link when
    // `followLast` is false.
    if (last) {
      place->directory = directory;
      place->leaf = component;
      return kOk;
    }
    // A directory swapped for a link since fstatat fails here instead of being followed unchecked.
    int next = openat(directory, component.c_str(),
                      O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      close(directory);
      return kPathNotFound;
    }
    MoveTo(&directory, next);
  }
  close(directory);
  return kPathNotFound;
}

// RESOLVE_NO_SYMLINKS covers every component, where O_NOFOLLOW guards only the last. Unlike
// OpenInPlace this adds no flags, so a caller that wants O_CLOEXEC passes it.
int OpenWithoutLinks(const std::string& hostPath, int flags, mode_t permissions) {
  struct open_how how = {};
  how.flags = static_cast<uint64_t>(flags);
  // openat2 refuses a mode without O_CREAT, which open would ignore.
  how.mode = (flags & O_CREAT) != 0 ? permissions : 0;
  how.resolve = RESOLVE_NO_SYMLINKS;
  return static_cast<int>(syscall(SYS_openat2, AT_FDCWD, hostPath.c_str(), &how, sizeof how));
}

// `leaf` must be a single component, since O_NOFOLLOW does not guard any directory before it.
int OpenInPlace(int directory, const std::string& leaf, int flags, mode_t permissions) {
  return openat(directory, leaf.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, permissions);
}

bool IsTemporaryName(const std::string& name) {
  const size_t prefix = sizeof kTemporaryPrefix - 1;
  const size_t extension = sizeof kTemporaryExtension - 1;
  // 2 + 6 + 4 = 12 characters, as in "AW0A1B2C.$$$"; the length check also keeps the indexing
  // below in range.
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
                        uint16_t* status) {
  RemoveLeftOvers(directory, runStart);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = RandomTemporaryName();
    // O_EXCL makes a taken name fail with EEXIST, even a dangling link, and the next attempt draws
    // another.
    int descriptor = OpenInPlace(directory, name, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (descriptor < 0 && errno == EEXIST) continue;
    if (descriptor < 0) {
      *status = StatusOfHostError(errno, HostRequest::kOpen, {});
      return -1;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0 && PlaceHoldsFile(directory, name, descriptor)) {
      *leaf = name;
      // The lock lives as long as this descriptor; once it is closed, a run started later may
      // remove the file as left over.
      return descriptor;
    }
    close(descriptor);
  }
  *status = kFileExists;
  return -1;
}

uint16_t ReplaceInPlace(int directory, int descriptor, const std::string& from,
                        const std::string& to, mode_t fileMask) {
  struct stat source;
  if (fstat(descriptor, &source) != 0) return kAccessDenied;
  struct stat replaced;
  mode_t mode = 0666 & ~fileMask;
  if (fstatat(directory, to.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(replaced.st_mode)) return kAccessDenied;
    if (S_ISREG(replaced.st_mode)) {
      mode = replaced.st_mode & 07777;
      if (source.st_uid != replaced.st_uid || source.st_gid != replaced.st_gid) {
        (void)!fchown(descriptor, replaced.st_uid, replaced.st_gid);  // only where allowed
      }
    }
  }
  // A change of owner may clear the set-id bits, so the mode is set after it.
  if (fchmod(descriptor, mode) != 0) return StatusOfHostError(errno, HostRequest::kName, {});
  // The new file's data reach the disk before the name points at it, so
  // that a crash leaves the old list or the whole new one. A list of no
  // bytes has no data to wait for (its size and the rename are the file
  // system's own records, kept in order), and the flush is skipped.
  if (source.st_size > 0 && fsync(descriptor) != 0 && errno != EINVAL) {
    if (errno == EIO) return kWriteFault;
    return StatusOfHostError(errno, HostRequest::kName, {});
  }
  if (renameat(directory, from.c_str(), directory, to.c_str()) == 0) return kOk;
  // A list mounted in its place can be written but not replaced.
  if (errno == EBUSY) return kAccessDenied;
  return StatusOfHostError(errno, HostRequest::kRename, {});
}

bool PlaceHoldsFile(int directory, const std::string& leaf, int descriptor) {
  struct stat named;
  struct stat opened;
  // Device and inode together identify a file, and the inode cannot be reused while the descriptor
  // is open. A missing name gives false.
  return fstatat(directory, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstat(descriptor, &opened) == 0 && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
}

int CreateScratchFile() {
  const char* directory = getenv("TMPDIR");
  if (directory == nullptr || *directory == '\0') directory = "/tmp";
  // With O_TMPFILE, O_EXCL means the file can never be given a name later.
  int descriptor = open(directory, O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return descriptor;
  // A file system without unnamed files: a named one, removed at once.
  std::string name = std::string(directory) + "/arwalkXXXXXX";
  // mkostemp writes the chosen letters over the X's in `name`, which unlink then uses; the file
  // lives on until its descriptor is closed.
  descriptor = mkostemp(name.data(), O_CLOEXEC);
  if (descriptor >= 0) unlink(name.c_str());
  return descriptor;
}

uint16_t ReserveSpace(int descriptor, uint32_t length) {
  // fallocate rejects a length of zero.
  if (length == 0) return kOk;
  if (fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0) return kOk;
  if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return kWriteFault;
  return kOk;  // EOPNOTSUPP and the like: the writes themselves will tell
}

}  // namespace dos
