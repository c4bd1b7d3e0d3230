// The host's DOS services: the calls on files and handles, from the open
// by name to the close.
#include "dos/host/host_dos.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "dos/host/host_dos_shared.h"
#include "dos/host/host_places.h"
#include "dos/host/host_status.h"

namespace dos {
namespace {

// Takes the descriptor out of non-blocking mode, which the open used so
// that a FIFO without a writer cannot hang it. The open asked for none of
// the other status flags F_SETFL sets (append, direct, no access time,
// signal-driven), so they are cleared as they already are, without
// asking for them first.
void MakeBlocking(int descriptor) {
  fcntl(descriptor, F_SETFL, 0);
}

// A regular file without a write bit is read-only, as DOS's attribute
// makes it, for every user: the host's super-user could write it anyway.
bool IsReadOnlyFile(const struct stat& status) {
  return S_ISREG(status.st_mode) && (status.st_mode & 0222) == 0;
}

// The descriptor a name of the host's own stands for, which a program
// takes as it is: "-" and /dev/stdin for standard input, /dev/fd/N and
// /proc/self/fd/N for descriptor N (the shell's process substitution
// gives them); -1 for any other name. Nothing is walked or followed for
// them: what they hold is the caller's, as standard input is.
int DescriptorNamed(const char* dosName, const std::string& hostPath) {
  if (std::strcmp(dosName, "-") == 0 || hostPath == "/dev/stdin") return 0;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const size_t length = std::strlen(prefix);
    if (hostPath.compare(0, length, prefix) != 0 || hostPath.size() == length ||
        hostPath.size() > length + 9) {
      continue;
    }
    int number = 0;
    for (size_t i = length; i < hostPath.size(); ++i) {
      if (hostPath[i] < '0' || hostPath[i] > '9') return -1;
      number = number * 10 + (hostPath[i] - '0');
    }
    return number;
  }
  return -1;
}

// A device or socket, read from, hangs a run or feeds it what no file
// holds (/dev/zero has no end); a directory is no file either.
bool IsNoInput(const struct stat& status) {
  return (S_ISCHR(status.st_mode) && !IsNullDevice(status)) || S_ISBLK(status.st_mode) ||
         S_ISSOCK(status.st_mode);
}

}  // namespace

// int 21h/3Dh. Sharing becomes a lock held while the handle is open, see
// host_locks.
uint16_t HostDos::Open(const char* name, uint8_t mode, Handle* handle) {
  uint8_t access = AccessOf(mode);
  if (access > kReadWriteAccess || SharingOf(mode) > kDenyNone) return kInvalidAccessCode;
  std::string hostPath;
  uint16_t status = names_.Resolve(name, &hostPath);
  if (status != kOk) return Failed(name, {}, status);
  return Failed(name, hostPath,
                OpenHost(name, hostPath, HostAccessFlags(access), 0, access,
                         ShareLockOf(SharingOf(mode)), handle));
}

// int 21h/3Ch. DOS gives a file created read-only a handle for reading and
// writing all the same; the host does the same for a new file of mode 0444.
uint16_t HostDos::Create(const char* name, uint16_t attributes, Handle* handle) {
  if ((attributes & (kDirectory | kVolumeLabel)) != 0) return kAccessDenied;
  std::string hostPath;
  uint16_t status = names_.Resolve(name, &hostPath);
  if (status != kOk) return Failed(name, {}, status);
  // DOS refuses to empty a read-only file; the host's super-user would not.
  struct stat existing;
  if (stat(hostPath.c_str(), &existing) == 0 && IsReadOnlyFile(existing)) {
    SetCause(FailureCause::kReadOnly);
    return Failed(name, hostPath, kAccessDenied);
  }
  int permissions = (attributes & kReadOnly) != 0 ? 0444 : 0666;
  return Failed(name, hostPath,
                OpenHost(name, hostPath, O_RDWR | O_CREAT | O_TRUNC, permissions, kReadWriteAccess,
                         ShareLock::kNone, handle));
}

// Opens `hostPath` into the lowest free handle, with `lock` on it. A
// symbolic link on the way that the host's rule for shared directories
// would not follow, or another user's that leads where that user could not
// open the file so, is refused (status 5, kProtectedLink), whichever file
// it leads to. A full table is found before the file is touched, as DOS
// does. The file is opened in the directory the walk ended in, its leaf
// not followed, so that a name another user swaps for a link after the
// walk checked it leads nowhere else; a name the walk cannot follow is
// not opened another way.
uint16_t HostDos::OpenHost(const char* dosName, const std::string& hostPath, int flags,
                           int permissions, uint8_t access, ShareLock lock, Handle* handle) {
  SetCause(FailureCause::kHandleTable);
  if (!handles_.HasFreeEntry()) return kTooManyOpenFiles;
  const int named = access == kReadAccess ? DescriptorNamed(dosName, hostPath) : -1;
  if (named >= 0) {
    const int descriptor = fcntl(named, F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) {
      SetCause(FailureCause::kHostError, errno);
      return StatusOfHostError(error_ == EBADF ? ENOENT : error_, HostRequest::kOpen, hostPath);
    }
    return TakeDescriptor(descriptor, flags, access, lock, handle, true);
  }
  // A path without links needs no look at them: one call opens it, and the
  // kernel refuses any link that may have come meanwhile.
  int descriptor =
      OpenWithoutLinks(hostPath, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, permissions);
  if (descriptor < 0 && (errno == ELOOP || errno == ENOSYS || errno == EXDEV)) {
    HostPlace place;
    Refusal refusal = Refusal::kNone;
    uint16_t walked = ResolveHostPlace(hostPath, true, &place, &refusal);
    // Why a walk that found no way failed, as the host's open would say.
    const int walkError = walked == kAccessDenied ? EACCES : errno;
    if (walked == kOk && access != kReadAccess && !ForeignLinksMayWriteAt(&place)) {
      refusal = Refusal::kProtectedLink;
      walked = kAccessDenied;
    }
    errno = walkError;
    descriptor = walked != kOk ? -1
                               : OpenInPlace(place.directory, place.leaf, flags | O_NONBLOCK,
                                             static_cast<mode_t>(permissions));
    if (descriptor >= 0 && access == kReadAccess &&
        !ForeignLinksMayOpen(&place, descriptor, kMayRead)) {
      close(descriptor);
      refusal = Refusal::kProtectedLink;
      walked = kAccessDenied;
    }
    if (place.directory >= 0) close(place.directory);
    if (refusal != Refusal::kNone) {
      refusal_ = refusal;
      SetCause(FailureCause::kRefusedLink);
      detail_ = place.refusal;
      return walked;
    }
  }
  if (descriptor < 0) {
    SetCause(FailureCause::kHostError, errno);
    return StatusOfHostError(error_, HostRequest::kOpen, hostPath);
  }
  return TakeDescriptor(descriptor, flags, access, lock, handle);
}

// A file opened for reading must be one that ends: a device or socket is
// refused as a directory is (status 5, kNotAFile), unless the caller's own
// descriptor was named (`asItIs`), which is taken as it stands.
uint16_t HostDos::TakeDescriptor(int descriptor, int flags, uint8_t access, ShareLock lock,
                                 Handle* handle, bool asItIs, const struct stat* known) {
  struct stat status;
  const bool statted = known != nullptr ? (status = *known, true) : fstat(descriptor, &status) == 0;
  if (!statted) SetCause(FailureCause::kHostError, errno);
  if (statted && S_ISDIR(status.st_mode)) SetCause(FailureCause::kDirectory);
  if (statted && !S_ISDIR(status.st_mode)) SetCause(FailureCause::kReadOnly);
  const bool noInput = statted && !asItIs && access == kReadAccess && IsNoInput(status);
  if (noInput) SetCause(FailureCause::kNotAFile);
  if (statted && (noInput || (S_ISDIR(status.st_mode) && access == kReadAccess))) {
    refusal_ = Refusal::kNotAFile;
  }
  if (!statted || S_ISDIR(status.st_mode) || noInput ||
      (access != kReadAccess && IsReadOnlyFile(status) && (flags & O_CREAT) == 0)) {
    close(descriptor);
    return kAccessDenied;
  }
  if (!TakeShareLock(descriptor, lock)) {
    if (lock == ShareLock::kKeeper && KeeperHoldsLock(descriptor)) {
      refusal_ = Refusal::kHeldByKeeper;
    }
    close(descriptor);
    SetCause(FailureCause::kLocked);
    return kGeneralFailure;
  }
  // A regular file's reads and writes never wait, whatever O_NONBLOCK
  // says: only what can wait (a FIFO, a device) is made blocking again.
  if (!asItIs && !S_ISREG(status.st_mode)) MakeBlocking(descriptor);
  if (!handles_.Take(descriptor, access, S_ISREG(status.st_mode), handle)) {
    close(descriptor);
    SetCause(FailureCause::kHandleTable);
    return kTooManyOpenFiles;
  }
  HandleSlot* slot = handles_.Find(*handle);
  slot->identityKnown = true;
  slot->identity = IdentityOf(status);
  slot->specialFile = !S_ISREG(status.st_mode) && !IsNullDevice(status);
  return kOk;
}

// int 21h/3Fh. A regular file is read until `count` or its end; a
// terminal or pipe gives what one host read brings, as DOS gives a line
// of the console.
uint16_t HostDos::Read(Handle handle, FarBuffer far, uint16_t count, uint16_t* done) {
  void* buffer = far.address;
  *done = 0;
  HandleSlot* slot = handles_.Find(handle);
  if (slot == nullptr) return kInvalidHandle;
  if (slot->access == kWriteAccess) return kAccessDenied;
  if (slot->descriptor == kNoDescriptor) return kOk;
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  if (slot->regularFile && slot->access == kReadAccess) {
    return readAhead_.Read(handle, slot->descriptor, bytes, count, done);
  }
  while (*done < count) {
    ssize_t got = read(slot->descriptor, bytes + *done, count - *done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return StatusOfHostError(errno, HostRequest::kRead);
    if (got == 0) break;
    *done = static_cast<uint16_t>(*done + got);
    if (!slot->regularFile) break;
  }
  return kOk;
}

// The read-ahead buffer handed out as it is: a read-only regular file
// read this way costs one host read per 256 KiB and no copy. Every other
// file is left to Read.
uint16_t HostDos::ReadInPlace(Handle handle, uint16_t count, FarBuffer* where, uint16_t* done) {
  *where = FarBuffer();
  *done = 0;
  HandleSlot* slot = handles_.Find(handle);
  if (slot == nullptr) return kInvalidHandle;
  if (slot->descriptor == kNoDescriptor || !slot->regularFile || slot->access != kReadAccess) {
    return kInvalidFunction;
  }
  return readAhead_.ReadInPlace(handle, slot->descriptor, count, where, done);
}

// int 21h/40h. A full disk or quota ends the write short with status 0,
// as DOS reports it; the run time turns the short count into its error.
uint16_t HostDos::Write(Handle handle, FarBuffer far, uint16_t count, uint16_t* done) {
  const void* buffer = far.address;
  *done = 0;
  HandleSlot* slot = handles_.Find(handle);
  if (slot == nullptr) return kInvalidHandle;
  if (slot->access == kReadAccess) return kAccessDenied;
  if (count == 0) return Truncate(*slot);
  if (slot->descriptor == kNoDescriptor) {
    *done = count;
    return kOk;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  while (*done < count) {
    ssize_t wrote = write(slot->descriptor, bytes + *done, count - *done);
    // Interrupted by a request to end: written short, so the run ends.
    if (wrote < 0 && errno == EINTR && !HostSignals::EndRequested()) continue;
    if (wrote < 0 && errno == EINTR) return kOk;
    // A full disk, and a pipe whose reader has gone, end the write short
    // (status 0), which the run time reports as a disk write error.
    if (wrote < 0) return StatusOfHostError(errno, HostRequest::kWrite);
    if (wrote == 0) return kOk;
    *done = static_cast<uint16_t>(*done + wrote);
  }
  if (slot->sendEarly) SendEarly(*slot, count);
  return kOk;
}

// Starts the writeback of what a new list's file holds, without waiting
// for it, each time another 256 KiB were written: the whole pages below
// the file pointer only, for a later write to a page on its way to the
// disk would wait for it.
void HostDos::SendEarly(HandleSlot& slot, uint16_t written) {
  constexpr uint32_t kSendEvery = 256 * 1024;
  constexpr off_t kPage = 4096;
  slot.unsent += written;
  if (slot.unsent < kSendEvery) return;
  slot.unsent = 0;
  const off_t pointer = lseek(slot.descriptor, 0, SEEK_CUR);
  const off_t whole = pointer - pointer % kPage;
  if (whole <= slot.sent) return;
  (void)sync_file_range(slot.descriptor, slot.sent, whole - slot.sent, SYNC_FILE_RANGE_WRITE);
  slot.sent = whole;
}

// A write of 0 bytes sets the end of the file at its pointer, shortening
// or lengthening it. Devices and pipes have no end to set.
uint16_t HostDos::Truncate(const HandleSlot& slot) {
  if (!slot.regularFile) return kOk;
  off_t pointer = lseek(slot.descriptor, 0, SEEK_CUR);
  if (pointer < 0) return kOk;
  if (ftruncate(slot.descriptor, pointer) == 0) return kOk;
  return StatusOfHostError(errno, HostRequest::kSetEnd);
}

// int 21h/42h. A move before the start of the file, or past what the
// 32-bit pointer holds, fails with "seek error" and keeps the pointer.
// Devices and pipes stay at 0, as DOS devices do.
uint16_t HostDos::Seek(Handle handle, int32_t offset, SeekOrigin origin, uint32_t* position) {
  HandleSlot* slot = handles_.Find(handle);
  if (slot == nullptr) return kInvalidHandle;
  if (origin > kFromEnd) return kInvalidFunction;
  readAhead_.GiveBack(handle);
  // A regular file moved from its start or end needs no look at where it is.
  off_t current = 0;
  if (slot->descriptor == kNoDescriptor) {
    current = -1;
  } else if (!slot->regularFile || origin == kFromCurrent) {
    current = lseek(slot->descriptor, 0, SEEK_CUR);
  }
  if (current < 0) {
    *position = 0;
    return kOk;
  }
  int64_t base = 0;
  if (origin == kFromCurrent) base = current;
  if (origin == kFromEnd) {
    struct stat status;
    if (fstat(slot->descriptor, &status) != 0) return kSeekError;
    base = status.st_size;
  }
  int64_t target = base + offset;
  if (target < 0 || target > static_cast<int64_t>(UINT32_MAX)) return kSeekError;
  // Asked where the pointer is: it stays where it was found.
  if (origin == kFromCurrent && offset == 0) {
    *position = static_cast<uint32_t>(target);
    return kOk;
  }
  if (lseek(slot->descriptor, static_cast<off_t>(target), SEEK_SET) < 0) return kSeekError;
  *position = static_cast<uint32_t>(target);
  return kOk;
}

// A regular file's length is its status's: the pointer need not move.
// One past what the 32-bit pointer holds fails as the move to its end
// would.
uint16_t HostDos::FileLength(Handle handle, uint32_t* length) {
  HandleSlot* slot = handles_.Find(handle);
  if (slot == nullptr || !slot->regularFile || slot->descriptor == kNoDescriptor) {
    return DosServices::FileLength(handle, length);
  }
  *length = 0;
  struct stat status;
  if (fstat(slot->descriptor, &status) != 0) return kSeekError;
  if (status.st_size > static_cast<off_t>(UINT32_MAX)) return kSeekError;
  *length = static_cast<uint32_t>(status.st_size);
  return kOk;
}

// int 21h/3Eh. Handles 0-2 free their entry and leave the host's standard
// descriptors open: other layers (the console, the error report) write
// to them directly.
uint16_t HostDos::Close(Handle handle) {
  HandleSlot* slot = handles_.Find(handle);
  if (slot == nullptr) return kInvalidHandle;
  readAhead_.Forget(handle);
  if (slot->ownsDescriptor) close(slot->descriptor);
  handles_.Release(handle);
  return kOk;
}

// int 21h/44h subfunction 00h: bit 7 of the device word.
uint16_t HostDos::IsDevice(Handle handle, bool* device) {
  HandleSlot* slot = handles_.Find(handle);
  if (slot == nullptr) return kInvalidHandle;
  *device = !slot->regularFile;
  return kOk;
}

}  // namespace dos
