#include "dos/host/host_places.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace dos {
namespace {

constexpr int kMaxLinks = 40;  // as the host's own limit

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
  struct stat opened;
  return fstat(descriptor, &opened) == 0 && PlaceHoldsFile(directory, leaf, IdentityOf(opened));
}

bool PlaceHoldsFile(int directory, const std::string& leaf, const FileIdentity& identity) {
  struct stat named;
  return fstatat(directory, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         named.st_dev == identity.device && named.st_ino == identity.inode;
}

}  // namespace dos
