#include "dos/host/host_places.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <linux/fs.h>
#include <linux/openat2.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <deque>

#include "dos/host/host_attributes.h"
#include "dos/host/host_status.h"

namespace dos {
namespace {

constexpr int kMaxLinks = 40;  // as the host's own limit
constexpr int kNameAttempts = 100;
constexpr char kTemporaryPrefix[] = "AW";
constexpr char kTemporaryExtension[] = ".$$$";
constexpr size_t kRandomLetters = 6;
constexpr char kLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The components of `path`, empty ones and "." left out.
std::deque<std::string> ComponentsOf(const std::string& path) {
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
  close(*directory);
  *directory = next;
}

// "the symbolic link "PATH", of user NAME, ": the start of every reason a
// link is refused for.
std::string LinkOfUser(const std::string& path, const std::string& user) {
  return "the symbolic link \"" + path + "\", of user " + user + ", ";
}

std::string NameOfOwner(uid_t uid) {
  return UserOf(uid).name;
}

// Whether the link `name` of `directory` may be followed; its target in
// `*target` when it may. A link of another user is noted in `*place`.
uint16_t ReadFollowableLink(int directory, const std::string& name, const std::string& path,
                            const struct stat& link, std::string* target, HostPlace* place,
                            Refusal* refusal) {
  struct stat holder;
  if (fstat(directory, &holder) != 0) return kPathNotFound;
  if (!LinkMayBeFollowed(holder, link, geteuid())) {
    *refusal = Refusal::kProtectedLink;
    place->refusal = LinkOfUser(path, NameOfOwner(link.st_uid)) +
                     "lies in a sticky, world-writable directory and belongs to neither this "
                     "user nor the directory's owner: it is not followed";
    return kAccessDenied;
  }
  char text[4096];
  ssize_t length = readlinkat(directory, name.c_str(), text, sizeof text - 1);
  if (length <= 0) return kPathNotFound;
  target->assign(text, static_cast<size_t>(length));
  if (link.st_uid != geteuid() && link.st_uid != 0) {
    const bool known =
        std::any_of(place->foreignLinks.begin(), place->foreignLinks.end(),
                    [&](const ForeignLink& l) { return l.owner.uid == link.st_uid; });
    if (!known) place->foreignLinks.push_back(ForeignLink{UserOf(link.st_uid), path});
  }
  return kOk;
}

// Whether the owners of the foreign links met so far may look up a name
// in `directory`, as the rest of the way needs.
uint16_t CheckPassage(int directory, const std::string& path, HostPlace* place, Refusal* refusal) {
  for (const ForeignLink& link : place->foreignLinks) {
    if (UserMayOpen(link.owner, directory, kMaySearch)) continue;
    *refusal = Refusal::kProtectedLink;
    place->refusal = LinkOfUser(link.path, link.owner.name) + "leads through \"" + path +
                     "\", which that user may not pass: it is not followed";
    return kAccessDenied;
  }
  return kOk;
}

// The path of `component` in the directory of path `at`, for the reasons.
std::string Below(const std::string& at, const std::string& component) {
  return at == "/" ? "/" + component : at + "/" + component;
}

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

void RemoveLeftOvers(int directory, const struct timespec& runStart) {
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
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == follower || link.st_uid == directory.st_uid;
}

uint16_t ResolveHostPlace(const std::string& hostPath, bool followLast, HostPlace* place,
                          Refusal* refusal) {
  *refusal = Refusal::kNone;
  std::deque<std::string> rest = ComponentsOf(hostPath);
  if (rest.empty()) return kPathNotFound;  // the root itself, or nothing: no file
  int directory =
      open(hostPath[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return kPathNotFound;
  // The directory's path as the walk took it, for the reasons alone.
  std::string at = hostPath[0] == '/' ? "/" : ".";
  int links = 0;
  while (!rest.empty()) {
    std::string component = rest.front();
    rest.pop_front();
    const bool last = rest.empty();
    uint16_t passed = CheckPassage(directory, at, place, refusal);
    if (passed != kOk) {
      close(directory);
      return passed;
    }
    struct stat status;
    const bool exists = fstatat(directory, component.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISLNK(status.st_mode) && (!last || followLast)) {
      std::string target;
      uint16_t read = kPathNotFound;
      if (++links <= kMaxLinks) {
        read = ReadFollowableLink(directory, component, Below(at, component), status, &target,
                                  place, refusal);
      } else {
        errno = ELOOP;
      }
      if (read != kOk) {
        close(directory);
        return read;
      }
      std::deque<std::string> steps = ComponentsOf(target);
      rest.insert(rest.begin(), steps.begin(), steps.end());
      if (target[0] == '/') {
        MoveTo(&directory, open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        at = "/";
      }
      if (directory < 0) return kPathNotFound;
      if (rest.empty()) {  // a link to the root
        close(directory);
        return kAccessDenied;
      }
      continue;
    }
    if (last) {
      place->directory = directory;
      place->leaf = component;
      return kOk;
    }
    int next = openat(directory, component.c_str(),
                      O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      close(directory);
      return kPathNotFound;
    }
    MoveTo(&directory, next);
    at = Below(at, component);
  }
  close(directory);
  return kPathNotFound;
}

bool ForeignLinksMayOpen(HostPlace* place, int descriptor, unsigned wanted) {
  for (const ForeignLink& link : place->foreignLinks) {
    if (UserMayOpen(link.owner, descriptor, wanted)) continue;
    place->refusal = LinkOfUser(link.path, link.owner.name) + "leads to a file that user may not " +
                     (wanted == kMayRead ? "read" : "write") + ": it is not followed";
    return false;
  }
  return true;
}

bool ForeignLinksMayWriteAt(HostPlace* place) {
  if (place->foreignLinks.empty()) return true;
  int file = openat(place->directory, place->leaf.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (file >= 0) {
    const bool may = ForeignLinksMayOpen(place, file, kMayWrite);
    close(file);
    return may;
  }
  for (const ForeignLink& link : place->foreignLinks) {
    if (UserMayOpen(link.owner, place->directory, kMayWrite | kMaySearch)) continue;
    place->refusal = LinkOfUser(link.path, link.owner.name) +
                     "leads into a directory where that user may not make a file: it is not "
                     "followed";
    return false;
  }
  return true;
}

int OpenWithoutLinks(const std::string& hostPath, int flags, mode_t permissions) {
  struct open_how how = {};
  how.flags = static_cast<uint64_t>(flags);
  how.mode = (flags & O_CREAT) != 0 ? permissions : 0;
  how.resolve = RESOLVE_NO_SYMLINKS;
  return static_cast<int>(syscall(SYS_openat2, AT_FDCWD, hostPath.c_str(), &how, sizeof how));
}

int OpenInPlace(int directory, const std::string& leaf, int flags, mode_t permissions) {
  return openat(directory, leaf.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, permissions);
}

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
                        uint16_t* status) {
  RemoveLeftOvers(directory, runStart);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = RandomTemporaryName();
    int descriptor = OpenInPlace(directory, name, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (descriptor < 0 && errno == EEXIST) continue;
    if (descriptor < 0) {
      *status = StatusOfHostError(errno, HostRequest::kOpen, {});
      return -1;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0 && PlaceHoldsFile(directory, name, descriptor)) {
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
                        const std::string& to, mode_t fileMask, int replacedDescriptor,
                        bool* nameTaken) {
  *nameTaken = false;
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
      struct stat held;
      const bool holds = replacedDescriptor >= 0 && fstat(replacedDescriptor, &held) == 0 &&
                         held.st_dev == replaced.st_dev && held.st_ino == replaced.st_ino;
      const int old =
          holds ? replacedDescriptor : OpenInPlace(directory, to, O_RDONLY | O_NONBLOCK, 0);
      struct stat opened;
      if (old >= 0 && fstat(old, &opened) == 0 && opened.st_dev == replaced.st_dev &&
          opened.st_ino == replaced.st_ino) {
        mode = CopyAttributes(old, descriptor, mode);
      }
      if (old >= 0 && !holds) close(old);
    }
  }
  // A change of owner may clear the set-id bits, so the mode is set after
  // it; and after the ACL, whose mask it sets to the old list's.
  if (fchmod(descriptor, mode) != 0) return StatusOfHostError(errno, HostRequest::kName, {});
  if (fsync(descriptor) != 0 && errno != EINVAL) {
    if (errno == EIO) return kWriteFault;
    return StatusOfHostError(errno, HostRequest::kName, {});
  }
  // The name the run made must still hold its file, and the list's name
  // hold it after the rename: one that holds another file (a link another
  // user put in the place of either) is left as it is and not followed.
  if (!PlaceHoldsFile(directory, from, descriptor)) {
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
  if (!PlaceHoldsFile(directory, to, descriptor)) {
    *nameTaken = true;
    return kAccessDenied;
  }
  return kOk;
}

// The holding directory counts whether sticky or not: others may make a
// file in it. One above it counts unless it is sticky and the directory
// below it on the way is the super-user's or this user's, which the
// sticky bit keeps others from moving away and putting their own in its
// place.
bool SharedPlace(const std::string& hostPath, std::string* why) {
  const size_t slash = hostPath.rfind('/');
  const std::string holder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : hostPath.substr(0, slash);
  char* real = realpath(holder.c_str(), nullptr);
  if (real == nullptr) return false;
  std::string directory = real;
  free(real);
  bool holding = true;
  uid_t below = 0;
  for (;;) {
    struct stat status;
    if (stat(directory.c_str(), &status) != 0) return false;
    const bool writable = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    const bool guarded =
        !holding && (status.st_mode & S_ISVTX) != 0 && (below == 0 || below == geteuid());
    if (writable && !guarded) {
      *why = "\"" + directory + "\" may be written by " +
             ((status.st_mode & S_IWOTH) != 0 ? "every user" : "its group") +
             ", and this run has the super-user's rights: a file planted there is not taken";
      return true;
    }
    if (directory == "/") return false;
    holding = false;
    below = status.st_uid;
    const size_t up = directory.rfind('/');
    directory = up == 0 ? "/" : directory.substr(0, up);
  }
}

bool PlaceHoldsFile(int directory, const std::string& leaf, int descriptor) {
  struct stat named;
  struct stat opened;
  return fstatat(directory, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstat(descriptor, &opened) == 0 && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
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
