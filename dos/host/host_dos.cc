#include "dos/host/host_dos.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "dos/host/emulator_drives.h"
#include "dos/host/host_image.h"
#include "dos/host/host_places.h"
#include "dos/host/host_process.h"
#include "dos/host/host_status.h"

namespace dos {
namespace {

int HostAccessFlags(uint8_t access) {
  if (access == kWriteAccess) return O_WRONLY;
  if (access == kReadWriteAccess) return O_RDWR;
  return O_RDONLY;
}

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

// The emulators' drives, each configuration read whole before any is
// taken, so that a line that cannot be read stops the run before it
// opens anything.
bool AddConfiguredDrives(const DriveSources& sources, DriveMap* drives, std::string* error) {
  for (const std::string& path : sources.dosboxConfigs) {
    EmulatorDrives found;
    if (!ReadDosboxDrives(path, &found, error)) return false;
    AddEmulatorDrives(found, drives);
  }
  for (const std::string& path : sources.dosemuConfigs) {
    EmulatorDrives found;
    if (!ReadDosemuDrives(path, &found, error)) return false;
    AddEmulatorDrives(found, drives);
  }
  return true;
}

void CopyOut(const std::string& text, char* buffer, size_t capacity);

// The null device, the one device every reader and list may be.
bool IsNullDevice(const struct stat& status) {
  return S_ISCHR(status.st_mode) && status.st_rdev == makedev(1, 3);
}

// A device or socket, read from, hangs a run or feeds it what no file
// holds (/dev/zero has no end); a directory is no file either.
bool IsNoInput(const struct stat& status) {
  return (S_ISCHR(status.st_mode) && !IsNullDevice(status)) || S_ISBLK(status.st_mode) ||
         S_ISSOCK(status.st_mode);
}

}  // namespace

HostDos::HostDos(const DriveMap& drives, const std::vector<std::string>& arguments)
    : names_(drives), commandTail_(arguments) {
  clock_gettime(CLOCK_REALTIME, &runStart_);
  fileMask_ = umask(0);
  umask(fileMask_);
}

HostDos::~HostDos() {
  for (Handle handle = 0; handle < kHandleTableSize; ++handle) {
    HandleSlot* slot = handles_.Find(handle);
    if (slot != nullptr && slot->ownsDescriptor) close(slot->descriptor);
  }
  for (int directory : directories_) {
    if (directory >= 0) close(directory);
  }
}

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
                                 Handle* handle, bool asItIs) {
  struct stat status;
  const bool statted = fstat(descriptor, &status) == 0;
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
  if (!asItIs) MakeBlocking(descriptor);
  if (!handles_.Take(descriptor, access, S_ISREG(status.st_mode), handle)) {
    close(descriptor);
    SetCause(FailureCause::kHandleTable);
    return kTooManyOpenFiles;
  }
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

// int 21h/44h subfunction 00h: bit 7 of the device word.
uint16_t HostDos::IsDevice(Handle handle, bool* device) {
  HandleSlot* slot = handles_.Find(handle);
  if (slot == nullptr) return kInvalidHandle;
  *device = !slot->regularFile;
  return kOk;
}

// int 15h/86h. A signal does not cut the wait short.
void HostDos::Sleep(uint16_t milliseconds) {
  struct timespec rest = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

// int 21h/2Ah.
Date HostDos::Today() {
  const time_t now = time(nullptr);
  struct tm local = {};
  if (localtime_r(&now, &local) == nullptr) return Date{};
  return Date{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
              static_cast<uint8_t>(local.tm_mday)};
}

// int 21h/60h.
uint16_t HostDos::TrueName(const char* name, char* buffer) {
  return names_.TrueName(name, buffer);
}

// int 21h/19h.
uint8_t HostDos::CurrentDrive() {
  return names_.CurrentDrive();
}

// int 21h/47h.
uint16_t HostDos::CurrentDirectory(uint8_t drive, char* buffer) {
  return names_.CurrentDirectory(drive, buffer);
}

uint16_t HostDos::GetEnvironment(const char* name, char* buffer, uint16_t capacity) {
  return EnvironmentValue(names_.Drives(), name, buffer, capacity);
}

uint32_t HostDos::ArgumentCount() {
  return commandTail_.WordCount();
}

uint16_t HostDos::Argument(uint32_t index, char* buffer, uint16_t capacity) {
  return commandTail_.Word(index, buffer, capacity);
}

uint8_t HostDos::ShareInstallCheck() {
  return 0xFF;
}

uint16_t HostDos::HandleCount() {
  return kHandleTableSize;
}

uint8_t HostDos::HandleEntry(uint16_t handle) {
  return handles_.Entry(handle);
}

FarBuffer HostDos::AllocateMemory(uint32_t requested, uint32_t* granted) {
  return memory_.Allocate(requested, granted);
}

// The offset from the image's start, split into the report's two words.
uint32_t HostDos::CodeLocation(const void* address) {
  return ImageOffset(address);
}

bool HostDos::TakeBreak() {
  return HostSignals::TakeBreak();
}

bool HostDos::EndRequested() {
  return HostSignals::EndRequested();
}

void HostDos::Terminate(uint8_t code) {
  HostSignals::Terminate(code);
}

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
  int descriptor = CreateTemporaryFile(place, runStart_, &name, &status);
  if (descriptor < 0) return status;
  status = TakeDescriptor(descriptor, O_RDWR | O_CREAT, kReadWriteAccess, ShareLock::kNone, handle);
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
  if (slot != nullptr) {
    status = place < 0 ? static_cast<uint16_t>(kPathNotFound)
                       : ReplaceInPlace(place, slot->descriptor, from, to, fileMask_,
                                        old != nullptr ? old->descriptor : -1, &nameTaken);
  }
  if (nameTaken) refusal_ = Refusal::kNameTaken;
  uint16_t closed = Close(handle);
  if (replaced != kNoHandle) (void)Close(replaced);  // its lock held until now
  return status != kOk ? status : closed;
}

bool HostDos::HoldsFile(Directory directory, const char* leaf, Handle handle) {
  HandleSlot* slot = handles_.Find(handle);
  int place = DirectoryDescriptor(directory);
  return slot != nullptr && place >= 0 && PlaceHoldsFile(place, leaf, slot->descriptor);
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

void HostDos::HoldBreaks() {
  HostSignals::Hold();
}

void HostDos::ReleaseBreaks() {
  HostSignals::Release();
}

bool HostDos::IsSpecialFile(Handle handle) {
  HandleSlot* slot = handles_.Find(handle);
  struct stat status;
  if (slot == nullptr || slot->descriptor == kNoDescriptor ||
      fstat(slot->descriptor, &status) != 0) {
    return false;
  }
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

bool HostDos::CheckCurrentDirectory(std::string* error) const {
  return names_.CheckCurrentDirectory(error);
}

std::unique_ptr<HostDos> MakeHostDos(int argc, char** argv, std::string* error,
                                     const DriveSources& sources) {
  DriveMap drives;
  if (!DriveMap::Parse(getenv("DOSDRIVES"), &drives, error)) return nullptr;
  if (!AddConfiguredDrives(sources, &drives, error)) return nullptr;
  if (!drives.CheckRoots(error)) return nullptr;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  auto services = std::make_unique<HostDos>(drives, arguments);
  // A run must know where its relative names go before it opens anything:
  // a list written to a drive's root instead of the directory it was
  // started in is a file the user never pointed at.
  if (services->ArgumentCount() != 0 && !services->CheckCurrentDirectory(error)) return nullptr;
  return services;
}

// --- The host's own ways in ------------------------------------------------

void HostDos::SetCause(FailureCause cause, int error) {
  cause_ = cause;
  error_ = error;
  detail_.clear();
}

uint16_t HostDos::Failed(const char* name, const std::string& hostPath, uint16_t status) {
  if (status == kOk) return status;
  // A name that became no host path failed in the resolution itself.
  if (hostPath.empty()) SetCause(FailureCause::kNoHostPath);
  failures_.Remember(name, hostPath, cause_, error_, detail_);
  SetCause(FailureCause::kHostError);
  return status;
}

void HostDos::WriteDiagnostic(const char* text, size_t length) {
  std::string line(text, length);
  line += '\n';
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t wrote = write(2, line.data() + done, line.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;  // standard error closed or gone: nothing to tell
    done += static_cast<size_t>(wrote);
  }
}

namespace {

void CopyOut(const std::string& text, char* buffer, size_t capacity) {
  if (capacity == 0) return;
  const size_t count = text.size() < capacity ? text.size() : capacity - 1;
  memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
}

bool IsDosSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

// A directory as a board stores it ends in a backslash, which names no
// file: it is resolved without it, and a drive's root ("C:\") is the
// drive's host directory.
uint16_t HostDos::HostPath(const char* name, char* buffer, size_t capacity, bool* exists) {
  *exists = false;
  CopyOut({}, buffer, capacity);
  std::string dosName(name);
  while (dosName.size() > 1 && IsDosSeparator(dosName.back()) &&
         !(dosName.size() == 3 && dosName[1] == ':')) {
    dosName.pop_back();
  }
  std::string hostPath;
  if (dosName.size() == 3 && dosName[1] == ':' && IsDosSeparator(dosName[2])) {
    const int drive = DriveOfLetter(dosName[0]);
    if (drive == kNoDrive || names_.Drives().Root(drive).empty()) return kPathNotFound;
    hostPath = names_.Drives().Root(drive);
  } else if (dosName == "/") {
    hostPath = "/";
  } else {
    const uint16_t status = names_.Resolve(dosName.c_str(), &hostPath);
    if (status != kOk) return status;
  }
  struct stat host;
  *exists = stat(hostPath.c_str(), &host) == 0;
  CopyOut(hostPath, buffer, capacity);
  return kOk;
}

size_t HostDos::FailureReason(const char* name, char* buffer, size_t capacity) {
  const std::string reason = failures_.Reason(name, names_.Drives());
  CopyOut(reason, buffer, capacity);
  return reason.size() < capacity ? reason.size() : (capacity == 0 ? 0 : capacity - 1);
}

char HostDos::UnnamedDriveOf(const char* name) {
  return names_.UnnamedDriveOf(name);
}

size_t HostDos::DriveMapText(char* buffer, size_t capacity) {
  const std::string text = names_.Drives().Describe();
  CopyOut(text, buffer, capacity);
  return capacity == 0 ? 0 : strnlen(buffer, capacity);
}

size_t HostDos::DriveMapSources(char* buffer, size_t capacity) {
  const std::string text = names_.Drives().Sources();
  CopyOut(text, buffer, capacity);
  return capacity == 0 ? 0 : strnlen(buffer, capacity);
}

bool HostDos::ClosedAtStart(Handle handle) {
  return StandardDescriptorClosedAtStart(handle);
}

}  // namespace dos
