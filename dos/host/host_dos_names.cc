// The host's DOS services: the calls on names (attributes, a new file,
// delete, rename, one file under two names, the canonical name).
#include "dos/host/host_dos.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/host/host_status.h"

namespace dos {

// int 21h/43h subfunction 00h. The host keeps no DOS attributes: a
// directory is 10h, a regular file carries the archive bit, and a file
// we may not write is read-only.
uint16_t HostDos::GetAttributes(const char* name, uint16_t* attributes) {
  std::string hostPath;
  uint16_t status = names_.Resolve(name, &hostPath);
  if (status != kOk) return Failed(name, {}, status);
  struct stat host;
  if (stat(hostPath.c_str(), &host) != 0) {
    SetCause(FailureCause::kHostError, errno);
    return Failed(name, hostPath, StatusOfHostError(error_, HostRequest::kName, hostPath));
  }
  if (S_ISDIR(host.st_mode)) {
    *attributes = kDirectory;
    return kOk;
  }
  *attributes = S_ISREG(host.st_mode) ? kArchive : 0;
  if (access(hostPath.c_str(), W_OK) != 0) *attributes |= kReadOnly;
  return kOk;
}

// int 21h/5Bh.
uint16_t HostDos::CreateNew(const char* name, uint16_t attributes, Handle* handle) {
  if ((attributes & (kDirectory | kVolumeLabel)) != 0) return kAccessDenied;
  std::string hostPath;
  uint16_t status = names_.Resolve(name, &hostPath);
  if (status != kOk) return Failed(name, {}, status);
  int permissions = (attributes & kReadOnly) != 0 ? 0444 : 0666;
  return Failed(name, hostPath,
                OpenHost(name, hostPath, O_RDWR | O_CREAT | O_EXCL, permissions, kReadWriteAccess,
                         ShareLock::kNone, handle));
}

// int 21h/41h. A directory is not a file to delete.
uint16_t HostDos::Delete(const char* name) {
  std::string hostPath;
  uint16_t status = names_.Resolve(name, &hostPath);
  if (status != kOk) return status;
  struct stat host;
  if (lstat(hostPath.c_str(), &host) != 0) {
    return StatusOfHostError(errno, HostRequest::kName, hostPath);
  }
  if (S_ISDIR(host.st_mode)) return kAccessDenied;
  if (unlink(hostPath.c_str()) != 0) {
    return StatusOfHostError(errno, HostRequest::kName, hostPath);
  }
  return kOk;
}

// int 21h/56h, replacing in one rename(2). The file put in another's
// place takes its permission bits, and its owner where the host lets us.
uint16_t HostDos::Rename(const char* from, const char* to) {
  std::string fromPath;
  std::string toPath;
  uint16_t status = names_.Resolve(from, &fromPath);
  if (status == kOk) status = names_.Resolve(to, &toPath);
  if (status != kOk) return status;
  struct stat source;
  if (lstat(fromPath.c_str(), &source) != 0) {
    return StatusOfHostError(errno, HostRequest::kName, fromPath);
  }
  if (S_ISDIR(source.st_mode)) return kAccessDenied;
  struct stat replaced;
  if (stat(toPath.c_str(), &replaced) == 0) {
    if (S_ISDIR(replaced.st_mode)) return kAccessDenied;
    if (S_ISREG(replaced.st_mode) && S_ISREG(source.st_mode)) {
      // What the new file already has is not set again. A change of owner
      // may clear the set-id bits, so the mode follows one in any case.
      // Set through the open file, which is the one found above: a link
      // put at the name meanwhile is not followed to another file.
      const bool sameOwner = source.st_uid == replaced.st_uid && source.st_gid == replaced.st_gid;
      const bool sameMode = (source.st_mode & 07777) == (replaced.st_mode & 07777);
      if (!sameOwner || !sameMode) {
        const int file = open(fromPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat opened;
        if (file < 0 || fstat(file, &opened) != 0 || opened.st_dev != source.st_dev ||
            opened.st_ino != source.st_ino) {
          if (file >= 0) close(file);
          return kAccessDenied;
        }
        if (!sameOwner) (void)!fchown(file, replaced.st_uid, replaced.st_gid);  // where allowed
        const bool moded = fchmod(file, replaced.st_mode & 07777) == 0;
        const int error = errno;
        close(file);
        if (!moded) return StatusOfHostError(error, HostRequest::kName, fromPath);
      }
    }
  }
  if (rename(fromPath.c_str(), toPath.c_str()) == 0) return kOk;
  return StatusOfHostError(errno, HostRequest::kRename, toPath);
}

bool HostDos::SameFile(const char* first, const char* second) {
  return names_.SameFile(first, second);
}

// int 21h/60h.
uint16_t HostDos::TrueName(const char* name, char* buffer) {
  return names_.TrueName(name, buffer);
}

}  // namespace dos
