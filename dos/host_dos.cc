#include "dos/host_dos.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "dos/dos_name.h"
#include "dos/host_image.h"
#include "dos/host_lookup.h"
#include "dos/host_text.h"

namespace dos {
namespace {

// The most a program gets from DOS: the conventional memory of a PC.
constexpr uint32_t kConventionalMemory = 640 * 1024;

// Set by SIGINT, the host's Ctrl-C, until TakeBreak reports it.
volatile sig_atomic_t breakSeen = 0;

void NoteBreak(int) {
  breakSeen = 1;
}

// The host's requests to end a program. Each is taken as a break, so that
// the run ends through its halt and its exit procedures put back what it
// had begun (a new list beside the old one, an append); the process then
// dies of the signal, as the one who sent it expects.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP};

// The ending signal seen, 0 while there is none.
volatile sig_atomic_t endingSignal = 0;

void NoteEnding(int signalNumber) {
  endingSignal = signalNumber;
  breakSeen = 1;
}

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

void CopyCut(const std::string& text, char* buffer, uint16_t capacity, uint16_t* copied) {
  *copied = static_cast<uint16_t>(std::min<size_t>(text.size(), capacity));
  if (*copied > 0) memcpy(buffer, text.data(), *copied);
}

}  // namespace

HostDos::HostDos(const DriveMap& drives, const std::vector<std::string>& arguments)
    : drives_(drives), current_(CurrentLocation(drives)), words_(SplitCommandTail(arguments)) {
  struct sigaction action = {};
  action.sa_handler = NoteBreak;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previousInterrupt_);
  // Without SA_RESTART, so that a write blocked on a FIFO's stalled reader
  // gives way to the request. A signal the caller ignores (nohup) stays
  // ignored.
  static_assert(sizeof kEndingSignals / sizeof kEndingSignals[0] == kEndingCount);
  struct sigaction ending = {};
  ending.sa_handler = NoteEnding;
  sigemptyset(&ending.sa_mask);
  for (size_t i = 0; i < kEndingCount; ++i) {
    sigaction(kEndingSignals[i], nullptr, &previousEnding_[i]);
    if (previousEnding_[i].sa_handler != SIG_IGN) sigaction(kEndingSignals[i], &ending, nullptr);
  }
  // A DOS write to a closed pipe fails; it never ends the program. With
  // SIGPIPE ignored the write reports EPIPE and the status takes its course.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previousPipe_);
}

HostDos::~HostDos() {
  for (Handle handle = 0; handle < kHandleTableSize; ++handle) {
    HandleSlot* slot = handles_.Find(handle);
    if (slot != nullptr && slot->ownsDescriptor) close(slot->descriptor);
  }
  sigaction(SIGINT, &previousInterrupt_, nullptr);
  for (size_t i = 0; i < kEndingCount; ++i) sigaction(kEndingSignals[i], &previousEnding_[i], nullptr);
  sigaction(SIGPIPE, &previousPipe_, nullptr);
}

// int 21h/3Dh. Sharing becomes a whole-file flock held while the handle
// is open: deny-all takes it exclusive, every other mode shared, so that
// readers never stop one another and a program that rewrites a file under
// an exclusive lock makes the open fail as DOS fails a sharing conflict.
uint16_t HostDos::Open(const char* name, uint8_t mode, Handle* handle) {
  uint8_t access = AccessOf(mode);
  if (access > kReadWriteAccess || SharingOf(mode) > kDenyNone) return kInvalidAccessCode;
  std::string hostPath;
  uint16_t status = Resolve(name, &hostPath);
  if (status != kOk) return status;
  int lock = SharingOf(mode) == kDenyAll ? LOCK_EX : LOCK_SH;
  return OpenHost(hostPath, HostAccessFlags(access), 0, access, lock, handle);
}

// int 21h/3Ch. DOS gives a file created read-only a handle for reading and
// writing all the same; the host does the same for a new file of mode 0444.
uint16_t HostDos::Create(const char* name, uint16_t attributes, Handle* handle) {
  if ((attributes & (kDirectory | kVolumeLabel)) != 0) return kAccessDenied;
  std::string hostPath;
  uint16_t status = Resolve(name, &hostPath);
  if (status != kOk) return status;
  // DOS refuses to empty a read-only file; the host's super-user would not.
  struct stat existing;
  if (stat(hostPath.c_str(), &existing) == 0 && IsReadOnlyFile(existing)) return kAccessDenied;
  int permissions = (attributes & kReadOnly) != 0 ? 0444 : 0666;
  return OpenHost(hostPath, O_RDWR | O_CREAT | O_TRUNC, permissions, kReadWriteAccess, 0, handle);
}

// Opens `hostPath` into the lowest free handle; `lock` 0 takes no flock.
// A full table is found before the file is touched, as DOS does.
uint16_t HostDos::OpenHost(const std::string& hostPath, int flags, int permissions, uint8_t access,
                           int lock, Handle* handle) {
  if (!handles_.HasFreeEntry()) return kTooManyOpenFiles;
  int descriptor = open(hostPath.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, permissions);
  // A FIFO opened for writing while no reader has it open: busy, as a
  // device that is not ready, so the sharing retry gives a reader time.
  if (descriptor < 0 && errno == ENXIO) return kGeneralFailure;
  if (descriptor < 0 && errno == EEXIST) return kFileExists;
  if (descriptor < 0) return StatusOfHostError(errno, hostPath);
  struct stat status;
  if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode) ||
      (access != kReadAccess && IsReadOnlyFile(status) && (flags & O_CREAT) == 0)) {
    close(descriptor);
    return kAccessDenied;
  }
  // Only a lock held elsewhere fails the open; a file system without
  // flock is used without one.
  if (lock != 0 && flock(descriptor, lock | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    close(descriptor);
    return kGeneralFailure;
  }
  MakeBlocking(descriptor);
  if (!handles_.Take(descriptor, access, S_ISREG(status.st_mode), handle)) {
    close(descriptor);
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
    return ReadAhead(handle, *slot, bytes, count, done);
  }
  while (*done < count) {
    ssize_t got = read(slot->descriptor, bytes + *done, count - *done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno == EIO ? kReadFault : kAccessDenied;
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
  if (handle != readAheadHandle_) {
    DropReadAhead();
    readAheadHandle_ = handle;
  }
  if (readAheadNext_ == readAheadEnd_) {
    errno = 0;
    if (!Refill(*slot)) return errno == 0 ? kOk : (errno == EIO ? kReadFault : kAccessDenied);
  }
  const size_t take = std::min<size_t>(count, readAheadEnd_ - readAheadNext_);
  *where = FarBuffer(readAhead_.get() + readAheadNext_);
  readAheadNext_ += take;
  *done = static_cast<uint16_t>(take);
  return kOk;
}

uint16_t HostDos::ReadAhead(Handle handle, const HandleSlot& slot, uint8_t* bytes, uint16_t count,
                            uint16_t* done) {
  if (handle != readAheadHandle_) {
    DropReadAhead();
    readAheadHandle_ = handle;
  }
  while (*done < count) {
    // A large read with nothing read ahead goes straight into the caller's
    // buffer: it would only be copied once more on its way through ours.
    if (readAheadNext_ == readAheadEnd_ && static_cast<size_t>(count - *done) >= kDirectReadSize) {
      ssize_t got = read(slot.descriptor, bytes + *done, count - *done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return errno == EIO ? kReadFault : kAccessDenied;
      if (got == 0) break;
      *done = static_cast<uint16_t>(*done + got);
      continue;
    }
    if (readAheadNext_ == readAheadEnd_) {
      errno = 0;
      if (!Refill(slot)) return errno == 0 ? kOk : (errno == EIO ? kReadFault : kAccessDenied);
    }
    size_t take = std::min<size_t>(count - *done, readAheadEnd_ - readAheadNext_);
    std::memcpy(bytes + *done, readAhead_.get() + readAheadNext_, take);
    readAheadNext_ += take;
    *done = static_cast<uint16_t>(*done + take);
  }
  return kOk;
}

void HostDos::FreeAligned::operator()(uint8_t* bytes) const {
  std::free(bytes);
}

// False at the end of the file (errno 0) or on a failed read.
bool HostDos::Refill(const HandleSlot& slot) {
  if (!readAhead_) {
    readAhead_.reset(
        static_cast<uint8_t*>(std::aligned_alloc(kReadAheadAlignment, kReadAheadSize)));
  }
  if (!readAhead_) {
    errno = ENOMEM;
    return false;
  }
  ssize_t got;
  do {
    got = read(slot.descriptor, readAhead_.get(), kReadAheadSize);
  } while (got < 0 && errno == EINTR);
  readAheadNext_ = 0;
  readAheadEnd_ = got > 0 ? static_cast<size_t>(got) : 0;
  if (got == 0) errno = 0;
  return got > 0;
}

// Moves the file pointer of the buffered handle back over what was read
// ahead and not taken, so the handle's position is what DOS would report.
void HostDos::DropReadAhead() {
  HandleSlot* slot = handles_.Find(readAheadHandle_);
  size_t unread = readAheadEnd_ - readAheadNext_;
  if (slot != nullptr && unread > 0) {
    (void)lseek(slot->descriptor, -static_cast<off_t>(unread), SEEK_CUR);
  }
  readAheadHandle_ = kHandleTableSize;
  readAheadNext_ = readAheadEnd_ = 0;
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
    if (wrote < 0 && errno == EINTR && endingSignal == 0) continue;
    if (wrote < 0 && errno == EINTR) return kOk;
    // A full disk, and a pipe whose reader has gone, end the write short,
    // which the run time reports as a disk write error.
    if (wrote < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG || errno == EPIPE)) {
      return kOk;
    }
    if (wrote < 0) return errno == EIO ? kWriteFault : kAccessDenied;
    if (wrote == 0) return kOk;
    *done = static_cast<uint16_t>(*done + wrote);
  }
  return kOk;
}

// A write of 0 bytes sets the end of the file at its pointer, shortening
// or lengthening it. Devices and pipes have no end to set.
uint16_t HostDos::Truncate(const HandleSlot& slot) {
  if (!slot.regularFile) return kOk;
  off_t pointer = lseek(slot.descriptor, 0, SEEK_CUR);
  if (pointer < 0) return kOk;
  if (ftruncate(slot.descriptor, pointer) == 0) return kOk;
  if (errno == EFBIG || errno == ENOSPC) return kOk;
  return errno == EIO ? kWriteFault : kAccessDenied;
}

// int 21h/42h. A move before the start of the file, or past what the
// 32-bit pointer holds, fails with "seek error" and keeps the pointer.
// Devices and pipes stay at 0, as DOS devices do.
uint16_t HostDos::Seek(Handle handle, int32_t offset, SeekOrigin origin, uint32_t* position) {
  HandleSlot* slot = handles_.Find(handle);
  if (slot == nullptr) return kInvalidHandle;
  if (origin > kFromEnd) return kInvalidFunction;
  if (handle == readAheadHandle_) DropReadAhead();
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
  if (handle == readAheadHandle_) {
    readAheadHandle_ = kHandleTableSize;
    readAheadNext_ = readAheadEnd_ = 0;
  }
  if (slot->ownsDescriptor) close(slot->descriptor);
  handles_.Release(handle);
  return kOk;
}

// int 21h/43h subfunction 00h. The host keeps no DOS attributes: a
// directory is 10h, a regular file carries the archive bit, and a file
// we may not write is read-only.
uint16_t HostDos::GetAttributes(const char* name, uint16_t* attributes) {
  std::string hostPath;
  uint16_t status = Resolve(name, &hostPath);
  if (status != kOk) return status;
  struct stat host;
  if (stat(hostPath.c_str(), &host) != 0) return StatusOfHostError(errno, hostPath);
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
  uint16_t status = Resolve(name, &hostPath);
  if (status != kOk) return status;
  int permissions = (attributes & kReadOnly) != 0 ? 0444 : 0666;
  return OpenHost(hostPath, O_RDWR | O_CREAT | O_EXCL, permissions, kReadWriteAccess, 0, handle);
}

// int 21h/41h. A directory is not a file to delete.
uint16_t HostDos::Delete(const char* name) {
  std::string hostPath;
  uint16_t status = Resolve(name, &hostPath);
  if (status != kOk) return status;
  struct stat host;
  if (lstat(hostPath.c_str(), &host) != 0) return StatusOfHostError(errno, hostPath);
  if (S_ISDIR(host.st_mode)) return kAccessDenied;
  if (unlink(hostPath.c_str()) != 0) return StatusOfHostError(errno, hostPath);
  return kOk;
}

// int 21h/56h, replacing in one rename(2). The file put in another's
// place takes its permission bits, and its owner where the host lets us.
uint16_t HostDos::Rename(const char* from, const char* to) {
  std::string fromPath;
  std::string toPath;
  uint16_t status = Resolve(from, &fromPath);
  if (status == kOk) status = Resolve(to, &toPath);
  if (status != kOk) return status;
  struct stat source;
  if (lstat(fromPath.c_str(), &source) != 0) return StatusOfHostError(errno, fromPath);
  if (S_ISDIR(source.st_mode)) return kAccessDenied;
  struct stat replaced;
  if (stat(toPath.c_str(), &replaced) == 0) {
    if (S_ISDIR(replaced.st_mode)) return kAccessDenied;
    if (S_ISREG(replaced.st_mode) && S_ISREG(source.st_mode)) {
      // What the new file already has is not set again. A change of owner
      // may clear the set-id bits, so the mode follows one in any case.
      const bool sameOwner = source.st_uid == replaced.st_uid && source.st_gid == replaced.st_gid;
      if (!sameOwner) {
        (void)!chown(fromPath.c_str(), replaced.st_uid, replaced.st_gid);  // only where allowed
      }
      if ((!sameOwner || (source.st_mode & 07777) != (replaced.st_mode & 07777)) &&
          chmod(fromPath.c_str(), replaced.st_mode & 07777) != 0) {
        return StatusOfHostError(errno, fromPath);
      }
    }
  }
  if (rename(fromPath.c_str(), toPath.c_str()) == 0) return kOk;
  if (errno == EXDEV) return kNotSameDevice;
  return StatusOfHostError(errno, toPath);
}

namespace {

// The host path a chain of symbolic links ends at, followed even when its
// last link leads nowhere; its directory with every link resolved.
bool FollowLinks(std::string path, std::string* resolved) {
  constexpr int kMaxLinks = 40;  // as the host's own limit
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    char target[4096];
    ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    if (length < 0) break;
    target[length] = '\0';
    size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    path = target[0] == '/' ? std::string(target) : directory + target;
  }
  size_t slash = path.rfind('/');
  std::string directory = slash == 0 ? "/" : path.substr(0, slash);
  std::string base = path.substr(slash + 1);
  char* real = realpath(directory.c_str(), nullptr);
  if (real == nullptr) return false;
  *resolved = JoinHostPath(real, base);
  free(real);
  return true;
}

}  // namespace

// int 21h/60h. The name in DOS form when a drive holds the file, else its
// host path, which names it from every drive.
uint16_t HostDos::TrueName(const char* name, char* buffer) {
  std::string hostPath;
  uint16_t status = Resolve(name, &hostPath);
  if (status != kOk) return status;
  std::string resolved;
  if (!FollowLinks(hostPath, &resolved)) return kPathNotFound;
  std::string canonical;
  if (!drives_.ToDosPath(resolved, &canonical)) canonical = resolved;
  if (canonical.size() > kMaxNameLength) return kPathNotFound;
  memcpy(buffer, canonical.c_str(), canonical.size() + 1);
  return kOk;
}

bool HostDos::SameFile(const char* first, const char* second) {
  std::string firstPath;
  std::string secondPath;
  if (Resolve(first, &firstPath) != kOk || Resolve(second, &secondPath) != kOk) return false;
  struct stat a;
  struct stat b;
  if (stat(firstPath.c_str(), &a) != 0 || stat(secondPath.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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

uint16_t HostDos::Resolve(const char* name, std::string* hostPath) const {
  return ResolveDosName(drives_, current_, name, hostPath);
}

// int 21h/19h. MakeHostDos lets no run with a command word start without
// a current drive; the host root drive (or C:) answers for one that did.
uint8_t HostDos::CurrentDrive() {
  if (current_.drive != kNoDrive) return static_cast<uint8_t>(current_.drive);
  return static_cast<uint8_t>(drives_.HostRootDrive() != kNoDrive ? drives_.HostRootDrive()
                                                                  : kDriveC);
}

// int 21h/47h: the components below the drive's root joined with "\",
// case as on the host; another drive than the current one is at its
// root. A deeper directory than the buffer holds is cut at 255 bytes.
// Without a known current directory the current drive has none to give.
uint16_t HostDos::CurrentDirectory(uint8_t drive, char* buffer) {
  int wanted = drive == 0 ? CurrentDrive() : drive - 1;
  if (drives_.Root(wanted).empty()) return kInvalidDrive;
  if (wanted == CurrentDrive() && current_.drive == kNoDrive) return kInvalidDrive;
  std::string directory;
  if (wanted == current_.drive) {
    for (const std::string& component : current_.components) {
      if (!directory.empty()) directory += '\\';
      directory += component;
    }
  }
  uint16_t length = 0;
  CopyCut(directory, buffer, kMaxNameLength, &length);
  buffer[length] = '\0';
  return kOk;
}

// Returns the number of bytes copied, so a value cut to `capacity` reads
// as exactly what the buffer holds.
uint16_t HostDos::GetEnvironment(const char* name, char* buffer, uint16_t capacity) {
  if (name == nullptr) return 0;
  const char* value = getenv(name);
  if (value == nullptr || *value == '\0') return 0;
  std::string text = strcmp(name, "PATH") == 0 ? SearchPathToDos(drives_, value) : value;
  uint16_t copied = 0;
  CopyCut(text, buffer, capacity, &copied);
  return copied;
}

uint32_t HostDos::ArgumentCount() {
  return static_cast<uint32_t>(words_.size());
}

uint16_t HostDos::Argument(uint32_t index, char* buffer, uint16_t capacity) {
  if (index == 0 || index > words_.size()) return 0;
  uint16_t copied = 0;
  CopyCut(words_[index - 1], buffer, capacity, &copied);
  return copied;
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

// The block is given once, zero-filled; a second request gets nothing, as
// DOS has nothing left after the first.
FarBuffer HostDos::AllocateMemory(uint32_t requested, uint32_t* granted) {
  *granted = 0;
  if (memoryGiven_) return FarBuffer{};
  memoryGiven_ = true;
  uint32_t size = std::min(requested, kConventionalMemory);
  memory_.reset(static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1)));
  if (memory_ == nullptr) return FarBuffer{};
  *granted = size;
  return memory_.get();
}

// The offset from the image's start, split into the report's two words.
uint32_t HostDos::CodeLocation(const void* address) {
  return ImageOffset(address);
}

bool HostDos::TakeBreak() {
  bool seen = breakSeen != 0;
  breakSeen = 0;
  return seen;
}

bool HostDos::EndRequested() {
  return endingSignal != 0;
}

// All output went out through write(2), so nothing is left to flush. After
// a request to end, the process dies of the signal that asked for it.
void HostDos::Terminate(uint8_t code) {
  if (endingSignal != 0) {
    signal(endingSignal, SIG_DFL);
    raise(endingSignal);
  }
  _exit(code);
}

std::vector<std::string> SplitCommandTail(const std::vector<std::string>& arguments) {
  std::vector<std::string> words;
  for (const std::string& argument : arguments) {
    for (std::string& word : SplitAt(argument, " \t")) {
      if (!word.empty()) words.push_back(std::move(word));
    }
  }
  return words;
}

// The host is asked again only to tell the two failures apart.
bool HostDos::CheckCurrentDirectory(std::string* error) const {
  if (current_.drive != kNoDrive) return true;
  std::string directory = CurrentHostDirectory();
  if (directory.empty()) {
    *error = "the current directory cannot be found (removed, or out of reach)";
  } else {
    *error = "the current directory " + Quoted(directory) + " lies on no drive of DOSDRIVES";
  }
  return false;
}

std::unique_ptr<HostDos> MakeHostDos(int argc, char** argv, std::string* error) {
  DriveMap drives;
  if (!DriveMap::Parse(getenv("DOSDRIVES"), &drives, error)) return nullptr;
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

}  // namespace dos
