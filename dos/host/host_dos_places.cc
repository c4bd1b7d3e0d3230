// The host's DOS services: keeping a file in a directory that others
// share, on directories and files held open (host_places), and the files
// of the program's own use.
#include "dos/host/host_dos.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "dos/host/host_dos_shared.h"
#include "dos/host/host_new_files.h"
#include "dos/host/host_places.h"
#include "dos/host/host_status.h"

namespace dos {

int HostDos::DirectoryDescriptor(Directory directory) const {
  return directory < kDirectoryCount ? directories_[directory] : -1;
}

// The name resolved once, every link on the way followed only where the
// host's rule allows, the link at the name itself included: the file kept
// is the one it leads to.
uint16_t HostDos::OpenDirectoryOf(const char* name, Directory* directory, char* leaf) {
  *directory = kNoDirectory;
  std::string hostPath;
  uint16_t status = names_.Resolve(name, &hostPath);
  if (status != kOk) return status;
  Directory free = 0;
  while (free < kDirectoryCount && directories_[free] >= 0) ++free;
  if (free == kDirectoryCount) return kTooManyOpenFiles;
  HostPlace place;
  status = ResolveHostPlace(hostPath, true, &place, &refusal_);
  if (status == kOk && !ForeignLinksMayWriteAt(&place)) {
    refusal_ = Refusal::kProtectedLink;
    close(place.directory);
    status = kAccessDenied;
  }
  if (refusal_ == Refusal::kProtectedLink) {
    SetCause(FailureCause::kRefusedLink);
    detail_ = place.refusal;
    return Failed(name, hostPath, status);
  }
  if (status != kOk) return status;
  if (place.leaf.size() > kMaxNameLength) {
    close(place.directory);
    return kPathNotFound;
  }
  directories_[free] = place.directory;
  memcpy(leaf, place.leaf.c_str(), place.leaf.size() + 1);
  *directory = free;
  return kOk;
}

void HostDos::CloseDirectory(Directory directory) {
  int descriptor = DirectoryDescriptor(directory);
  if (descriptor < 0) return;
  close(descriptor);
  directories_[directory] = -1;
}

// A link at the name is not followed: one put there since the name was
// resolved leads nowhere (status 5).
uint16_t HostDos::OpenIn(Directory directory, const char* leaf, uint8_t mode, Handle* handle) {
  uint8_t access = AccessOf(mode);
  if (access > kReadWriteAccess || SharingOf(mode) > kDenyNone) return kInvalidAccessCode;
  int place = DirectoryDescriptor(directory);
  if (place < 0) return kPathNotFound;
  if (!handles_.HasFreeEntry()) return kTooManyOpenFiles;
  const int flags = HostAccessFlags(access);
  int descriptor = OpenInPlace(place, leaf, flags | O_NONBLOCK, 0);
  if (descriptor < 0 && errno == ELOOP) return kAccessDenied;
  if (descriptor < 0) {
    SetCause(FailureCause::kHostError, errno);
    return Failed(leaf, leaf, StatusOfHostError(error_, HostRequest::kOpen, {}));
  }
  // The list's own lock is a keeper's, which another run waits out.
  const ShareLock lock = ShareLockOf(SharingOf(mode)) == ShareLock::kExclusive
                             ? ShareLock::kKeeper
                             : ShareLockOf(SharingOf(mode));
  return Failed(leaf, leaf, TakeDescriptor(descriptor, flags, access, lock, handle));
}

uint16_t HostDos::CreateNewIn(Directory directory, const char* leaf, Handle* handle) {
  int place = DirectoryDescriptor(directory);
  if (place < 0) return kPathNotFound;
  if (!handles_.HasFreeEntry()) return kTooManyOpenFiles;
  const int flags = O_RDWR | O_CREAT | O_EXCL;
  int descriptor = OpenInPlace(place, leaf, flags | O_NONBLOCK, 0666);
  if (descriptor < 0 && errno == EEXIST) return kFileExists;
  if (descriptor < 0) {
    SetCause(FailureCause::kHostError, errno);
    return Failed(leaf, leaf, StatusOfHostError(error_, HostRequest::kOpen, {}));
  }
  return Failed(leaf, leaf,
                TakeDescriptor(descriptor, flags, kReadWriteAccess, ShareLock::kNone, handle));
}

// The name is the host's own (random, 8.3), not one made from `forLeaf`:
// names that someone else took never stop a run.
uint16_t HostDos::CreateTemporaryIn(Directory directory, const char*, char* leaf,
                                    Handle* handle) {
  int place = DirectoryDescriptor(directory);
  if (place < 0) return kPathNotFound;
  if (!handles_.HasFreeEntry()) return kTooManyOpenFiles;
  std::string name;
  uint16_t status = kOk;
  struct stat opened;
  int descriptor = CreateTemporaryFile(place, runStart_, &name, &status, &opened);
  if (descriptor < 0) return status;
  // Made without O_NONBLOCK, the descriptor is taken as it is: it needs
  // no change to blocking; its status was read as it was locked.
  status = TakeDescriptor(descriptor, O_RDWR | O_CREAT, kReadWriteAccess, ShareLock::kNone, handle,
                          true, &opened);
  if (status != kOk) {
    unlinkat(place, name.c_str(), 0);
    return status;
  }
  handles_.Find(*handle)->sendEarly = true;
  memcpy(leaf, name.c_str(), name.size() + 1);
  return kOk;
}

uint16_t HostDos::DeleteIn(Directory directory, const char* leaf) {
  int place = DirectoryDescriptor(directory);
  if (place < 0) return kPathNotFound;
  if (unlinkat(place, leaf, 0) == 0) return kOk;
  return StatusOfHostError(errno, HostRequest::kName, {});
}

// Renamed while still open, and so still locked: no run that clears the
// files of killed runs can take it for one meanwhile.
uint16_t HostDos::ReplaceIn(Directory directory, Handle handle, const char* from,
                            const char* to, Handle replaced) {
  HandleSlot* slot = handles_.Find(handle);
  const HandleSlot* old = replaced != kNoHandle ? handles_.Find(replaced) : nullptr;
  bool nameTaken = false;
  int place = DirectoryDescriptor(directory);
  uint16_t status = kInvalidHandle;
  const FileIdentity* oldIdentity =
      old != nullptr && old->identityKnown ? &old->identity : nullptr;
  if (slot != nullptr) {
    status = place < 0 ? static_cast<uint16_t>(kPathNotFound)
                       : ReplaceInPlace(place, slot->descriptor, from, to,
                                        old != nullptr ? old->descriptor : -1,
                                        oldIdentity, &nameTaken);
  }
  if (nameTaken) refusal_ = Refusal::kNameTaken;
  uint16_t closed = Close(handle);
  if (replaced != kNoHandle) (void)Close(replaced);  // its lock held until now
  return status != kOk ? status : closed;
}

bool HostDos::HoldsFile(Directory directory, const char* leaf, Handle handle) {
  HandleSlot* slot = handles_.Find(handle);
  int place = DirectoryDescriptor(directory);
  if (slot == nullptr || place < 0) return false;
  if (slot->identityKnown) {
    return PlaceHoldsFile(place, leaf, slot->identity);
  }
  return PlaceHoldsFile(place, leaf, slot->descriptor);
}

bool HostDos::SameFileIn(Directory directory, const char* leaf, const char* name) {
  int place = DirectoryDescriptor(directory);
  std::string hostPath;
  if (place < 0 || names_.Resolve(name, &hostPath) != kOk) return false;
  struct stat kept;
  struct stat other;
  return fstatat(place, leaf, &kept, AT_SYMLINK_NOFOLLOW) == 0 &&
         stat(hostPath.c_str(), &other) == 0 && kept.st_dev == other.st_dev &&
         kept.st_ino == other.st_ino;
}

// A name that holds nothing is no input: the inputs are not looked up.
bool HostDos::SameFileAsAnyIn(Directory directory, const char* leaf, const char* const* names,
                              size_t count) {
  int place = DirectoryDescriptor(directory);
  struct stat kept;
  if (place < 0 || fstatat(place, leaf, &kept, AT_SYMLINK_NOFOLLOW) != 0) return false;
  for (size_t i = 0; i < count; ++i) {
    std::string hostPath;
    struct stat other;
    if (names[i][0] != '\0' && names_.Resolve(names[i], &hostPath) == kOk &&
        stat(hostPath.c_str(), &other) == 0 && kept.st_dev == other.st_dev &&
        kept.st_ino == other.st_ino) {
      return true;
    }
  }
  return false;
}

uint16_t HostDos::CreateScratch(Handle* handle) {
  if (!handles_.HasFreeEntry()) return kTooManyOpenFiles;
  int descriptor = CreateScratchFile();
  if (descriptor < 0) return StatusOfHostError(errno, HostRequest::kOpen, {});
  return TakeDescriptor(descriptor, O_RDWR | O_CREAT, kReadWriteAccess, ShareLock::kNone, handle);
}

uint16_t HostDos::Reserve(Handle handle, uint32_t length) {
  HandleSlot* slot = handles_.Find(handle);
  if (slot == nullptr) return kInvalidHandle;
  if (!slot->regularFile) return kOk;
  return ReserveSpace(slot->descriptor, length);
}

// A file's kind never changes while it is open: the one found as it was
// opened answers.
bool HostDos::IsSpecialFile(Handle handle) {
  HandleSlot* slot = handles_.Find(handle);
  if (slot == nullptr || slot->descriptor == kNoDescriptor) return false;
  if (slot->identityKnown) return slot->specialFile;
  struct stat status;
  if (fstat(slot->descriptor, &status) != 0) return false;
  return !S_ISREG(status.st_mode) && !IsNullDevice(status);
}

bool HostDos::OthersMayPlace(const char* name, char* reason, size_t capacity) {
  std::string hostPath;
  std::string why;
  const bool shared =
      geteuid() == 0 && names_.Resolve(name, &hostPath) == kOk && SharedPlace(hostPath, &why);
  CopyOut(shared ? why : std::string(), reason, capacity);
  return shared;
}

Refusal HostDos::TakeRefusal() {
  Refusal refusal = refusal_;
  refusal_ = Refusal::kNone;
  return refusal;
}

}  // namespace dos
