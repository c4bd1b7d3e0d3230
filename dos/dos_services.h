// The DOS services both programs stand on: one interface, with a host
// implementation over POSIX (dos/host, host_dos), DOS's own (dos/real)
// and a scriptable fake for tests (tests/fake_dos). Every call mirrors
// one DOS function; a failing call returns the status the run time sees
// (a DOS error code, or 150 plus the critical-error code after the
// program's critical-error handler failed it). The host's own ways in are
// apart, in dos/host_hooks.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/far_buffer.h"

namespace dos {

using Handle = uint16_t;
/// No handle, where a call takes one that may be left out.
inline constexpr Handle kNoHandle = 0xFFFF;

/// Status values a call can return. 0 is success.
enum Status : uint16_t {
  kOk = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInvalidAccessCode = 12,
  kInvalidDrive = 15,
  kNotSameDevice = 17,  // a rename from one drive to another
  kSeekError = 25,
  kFileExists = 80,  // int 21h/5Bh on a name that is taken
  // Critical errors failed by the program's handler: 150 + the INT 24h code.
  kWriteFault = 160,     // code 0Ah
  kReadFault = 161,      // code 0Bh
  kGeneralFailure = 162  // code 0Ch: what a sharing conflict raises
};

/// What a status of a call on a name says, in the words of DOS's own
/// messages ("file not found"); empty for the others.
inline constexpr const char* StatusText(uint16_t status) {
  switch (status) {
    case kFileNotFound:
      return "file not found";
    case kPathNotFound:
      return "path not found";
    case kTooManyOpenFiles:
      return "too many open files";
    case kAccessDenied:
      return "access denied";
    default:
      return "";
  }
}

/// File attribute bits (int 21h/43h).
enum Attribute : uint16_t {
  kReadOnly = 0x01,
  kHidden = 0x02,
  kSystem = 0x04,
  kVolumeLabel = 0x08,
  kDirectory = 0x10,
  kArchive = 0x20,
};

/// A calendar date: the year in full, month and day counted from 1.
struct Date {
  uint16_t year = 1980;
  uint8_t month = 1;
  uint8_t day = 1;
};

/// Origins of a file-pointer move (int 21h/42h).
enum SeekOrigin : uint8_t { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

/// Size of the process handle table DOS gives a new process, and the value
/// of a free entry in it.
inline constexpr uint16_t kHandleTableSize = 20;
inline constexpr uint8_t kFreeHandle = 0xFF;
/// Handles 0 to 4 come preassigned to the standard devices (input,
/// output, error, auxiliary, printer); a program's own files follow.
inline constexpr uint16_t kPreassignedHandles = 5;

/// Longest file name the services take, without the terminating NUL.
inline constexpr size_t kMaxNameLength = 255;

/// A directory resolved once and kept for the run: the files a program
/// makes and replaces in it are named by their last component alone, so
/// that nothing is looked up along the way again.
using Directory = uint8_t;
inline constexpr Directory kNoDirectory = 0xFF;
/// How many directories may be held at once.
inline constexpr uint8_t kDirectoryCount = 2;

/// Why the services refused a name that DOS itself would have taken: the
/// status stays the DOS one (5, access denied), this tells the operator.
enum class Refusal : uint8_t {
  kNone = 0,
  kProtectedLink,  // a link not to be followed: in a shared directory, or
                   // another user's, leading where that user could not go
  kNotAFile,       // a FIFO or device where a file on a disk must be
  kHeldByKeeper,   // locked by another run that keeps the list, for its commit
  kNameTaken,      // the name held another file than the run's after the rename
};

class HostHooks;

class DosServices {
 public:
  virtual ~DosServices() = default;

  /// int 21h/3Dh: opens an existing file. `mode` is the access-and-sharing
  /// byte: bits 0-2 access, 4-6 sharing, 7 inheritance. `name` is ASCIIZ.
  [[nodiscard]] virtual uint16_t Open(const char* name, uint8_t mode, Handle* handle) = 0;

  /// int 21h/3Ch: creates a file, or empties an existing one, opened for
  /// reading and writing.
  [[nodiscard]] virtual uint16_t Create(const char* name, uint16_t attributes, Handle* handle) = 0;

  /// int 21h/5Bh: creates a new file, opened for reading and writing;
  /// status 80 when a file of that name exists already, which is left as
  /// it is.
  [[nodiscard]] virtual uint16_t CreateNew(const char* name, uint16_t attributes,
                                           Handle* handle) = 0;

  /// int 21h/41h: deletes a file.
  [[nodiscard]] virtual uint16_t Delete(const char* name) = 0;

  /// int 21h/56h: gives the file `from` the name `to`, on the same drive
  /// (status 17 across drives). A file already under `to` is replaced, and
  /// the renamed file takes on its attributes (on the host its permission
  /// bits), so that a file put in another's place looks as the old one
  /// did. The host replaces in one step, so that no moment is without a
  /// file under `to`; DOS's 56h refuses a name that is taken, so on DOS
  /// the old file is read (43h/00h) and deleted (41h) first.
  [[nodiscard]] virtual uint16_t Rename(const char* from, const char* to) = 0;

  /// int 21h/60h: the canonical name of the file that `name` stands for,
  /// ASCIIZ in a buffer of at least 256 bytes: on DOS the full name with
  /// SUBST and JOIN undone; on the host the name of the file a symbolic
  /// link leads to. The file need not exist; its directory must (status 3).
  [[nodiscard]] virtual uint16_t TrueName(const char* name, char* buffer) = 0;

  /// Whether two names stand for one existing file: the same device and
  /// inode on the host (hard and symbolic links included), the same
  /// canonical name (60h) on DOS. A name of no file is the same as none.
  virtual bool SameFile(const char* first, const char* second) = 0;

  /// int 21h/44h subfunction 00h: whether the handle stands for a device
  /// (on the host: anything but a regular file, a pipe or FIFO included)
  /// rather than a file on a disk.
  [[nodiscard]] virtual uint16_t IsDevice(Handle handle, bool* device) = 0;

  /// int 15h/86h: waits `milliseconds` before it returns.
  virtual void Sleep(uint16_t milliseconds) = 0;

  /// int 21h/2Ah: today's date, as the system's clock has it in local time.
  virtual Date Today() = 0;

  /// int 21h/3Fh: reads up to `count` bytes; `*done` tells how many came.
  [[nodiscard]] virtual uint16_t Read(Handle handle, FarBuffer buffer, uint16_t count,
                                      uint16_t* done) = 0;

  /// int 21h/3Fh without the copy, where the services read ahead into a
  /// buffer of their own: up to `count` bytes of the file, which lie at
  /// `*where` until the next read, seek or close of any handle; `*done` is
  /// 0 at the end of the file. Services that keep no such buffer answer
  /// kInvalidFunction, and the caller reads with Read.
  [[nodiscard]] virtual uint16_t ReadInPlace(Handle handle, uint16_t count, FarBuffer* where,
                                             uint16_t* done) {
    (void)handle;
    (void)count;
    *where = FarBuffer();
    *done = 0;
    return kInvalidFunction;
  }

  /// int 21h/40h: writes `count` bytes; `*done` may come short on a full
  /// disk, with status 0. A count of 0 truncates the file at its pointer.
  [[nodiscard]] virtual uint16_t Write(Handle handle, FarBuffer buffer, uint16_t count,
                                       uint16_t* done) = 0;

  /// int 21h/42h: moves the file pointer; `*position` receives the new one.
  [[nodiscard]] virtual uint16_t Seek(Handle handle, int32_t offset, SeekOrigin origin,
                                      uint32_t* position) = 0;

  /// The length of the file open on `handle`, its pointer left where it
  /// is: as DOS tells it, by moving the pointer to the end and back (0 for
  /// a device). A failed move gives its status, and the pointer may then
  /// be at the end.
  [[nodiscard]] virtual uint16_t FileLength(Handle handle, uint32_t* length);

  /// int 21h/3Eh: closes a handle and frees its table entry.
  [[nodiscard]] virtual uint16_t Close(Handle handle) = 0;

  /// int 21h/43h subfunction 00h: reads a file's attributes.
  [[nodiscard]] virtual uint16_t GetAttributes(const char* name, uint16_t* attributes) = 0;

  /// Whether `name` names a directory that is there, by DOS's own calls:
  /// its attributes (int 21h/43h) without a closing backslash, which DOS
  /// refuses; for a root (C:\ or \ or C:), which has no entry to read,
  /// whether its drive tells its current directory (int 21h/47h).
  virtual bool DirectoryExists(const char* name);

  /// int 21h/19h: the current drive, 0 for A:.
  virtual uint8_t CurrentDrive() = 0;

  /// int 21h/47h: the current directory of `drive` (0 the current drive,
  /// 1 A:, ...), without drive and leading backslash, as ASCIIZ in a buffer
  /// of at least 256 bytes. An empty string is the root.
  [[nodiscard]] virtual uint16_t CurrentDirectory(uint8_t drive, char* buffer) = 0;

  /// The value of an environment variable, cut to `capacity` bytes (no NUL
  /// is written); returns its length, 0 when it is not set. PATH comes in
  /// DOS form, its entries separated by ";".
  virtual uint16_t GetEnvironment(const char* name, char* buffer, uint16_t capacity) = 0;

  /// The words of the command tail, as DOS programs see them: the
  /// arguments split at blanks and tabs, with no quoting (a host argument
  /// holding a blank gives two words). `Argument` copies word `index`
  /// (counted from 1) cut to `capacity` bytes, no NUL, and returns its
  /// length; 0 for an index past the last word.
  /// The count is 32 bits wide: a host command line may hold more words
  /// than a 16-bit count can tell.
  virtual uint32_t ArgumentCount() = 0;
  virtual uint16_t Argument(uint32_t index, char* buffer, uint16_t capacity) = 0;

  /// int 2Fh AX=1000h: the file-sharing installation check; returns AL
  /// (FFh when sharing is installed).
  virtual uint8_t ShareInstallCheck() = 0;

  /// The handle table of the program segment prefix: its entry count
  /// (offset 32h) and one entry (the system file number, or FFh when free).
  virtual uint16_t HandleCount() = 0;
  virtual uint8_t HandleEntry(uint16_t handle) = 0;

  /// The program's memory for its dynamic pool, asked for once at start-up.
  /// Returns the block and its size in `*granted`, which may be smaller
  /// than `requested` (or 0, with a null buffer) when DOS has less to give.
  /// On DOS it lies outside the data segment.
  virtual FarBuffer AllocateMemory(uint32_t requested, uint32_t* granted) = 0;

  /// Where a code address lies, as a run-time error reports it: a segment
  /// in the high word and an offset in the low word, counted from the start
  /// of the program's code, so that one failure reports one location in
  /// every run wherever the program was loaded.
  virtual uint32_t CodeLocation(const void* address) = 0;

  /// Reports, and clears, a Ctrl-C or Ctrl-Break seen since the last call.
  virtual bool TakeBreak() = 0;

  /// True when the break came from the host's request to end the program
  /// rather than from the keyboard: the run ends the same way, without
  /// "^C". DOS makes no such request.
  virtual bool EndRequested() { return false; }

  /// int 21h/4Ch: ends the process with `code`.
  [[noreturn]] virtual void Terminate(uint8_t code) = 0;

  // --- The host's own ways in --------------------------------------------

  /// The host's own ways in (dos/host_hooks.h): diagnostics on standard
  /// error, host paths, the drive map, the host's reasons. Null where
  /// there are none, as on DOS, whose console stays as it was: the caller
  /// then leaves out what they would add. Services over a host system give
  /// them, and their operator also gets long options and a plain usage on
  /// standard output.
  virtual HostHooks* Host() { return nullptr; }

  // --- Keeping a file in a directory that others share -------------------
  // The defaults work on names, as DOS does (dos_services.cc); the host
  // works on open directories and files instead.

  /// Resolves `name` once into the directory that holds the file it names
  /// and that file's name there, ASCIIZ in `leaf` (256 bytes). A symbolic
  /// link at the name is followed where the host's rule for links in
  /// shared directories allows it, so the file is the one it leads to.
  [[nodiscard]] virtual uint16_t OpenDirectoryOf(const char* name, Directory* directory,
                                                 char* leaf);
  virtual void CloseDirectory(Directory directory);

  /// int 21h/3Dh on the file `leaf` of `directory`; a symbolic link put
  /// at that name since it was resolved is not followed (status 5).
  [[nodiscard]] virtual uint16_t OpenIn(Directory directory, const char* leaf, uint8_t mode,
                                        Handle* handle);

  /// int 21h/5Bh on the file `leaf` of `directory`, for reading and
  /// writing: status 80 when that name is taken, a link included.
  [[nodiscard]] virtual uint16_t CreateNewIn(Directory directory, const char* leaf,
                                             Handle* handle);

  /// A new file in `directory` for the file `forLeaf` while it is being
  /// made: readable by its owner alone, and locked for as long as it is
  /// open, so that its name is never taken for one a killed run left.
  /// Its name goes to `leaf` (256 bytes). DOS names it after `forLeaf`
  /// with the extension ".$$$", then ".$01" to ".$99"; the host names it
  /// at random and first removes those a killed run of its user left.
  [[nodiscard]] virtual uint16_t CreateTemporaryIn(Directory directory, const char* forLeaf,
                                                   char* leaf, Handle* handle);

  /// int 21h/41h on the file `leaf` of `directory`.
  [[nodiscard]] virtual uint16_t DeleteIn(Directory directory, const char* leaf);

  /// Puts the file open on `handle`, named `from` in `directory`, in the
  /// place of `to` there: the file takes the owner and permission bits of
  /// the file it replaces (a new file's where there is none), is written
  /// through to the disk, and is renamed over `to` in one step. Status 5
  /// when the directory lets `to` be written but not replaced. `replaced`
  /// is the caller's handle of the file under `to`, or kNoHandle: DOS
  /// cannot rename a file that is open and closes it first, the host
  /// closes it after the rename, so that its lock lasts until the new
  /// file is in place; it copies that file's ACL and extended attributes
  /// too. With kNoHandle the host takes `to` only while no file has the
  /// name (status 80 when one came meanwhile, for the caller to lock).
  /// Status 5 and TakeRefusal's kNameTaken when `from` no longer holds
  /// the file, or `to` does not hold it after the rename: the names are
  /// then left as they are. Both handles are closed on every path.
  [[nodiscard]] virtual uint16_t ReplaceIn(Directory directory, Handle handle, const char* from,
                                           const char* to, Handle replaced);

  /// Whether `leaf` in `directory` still names the file open on `handle`
  /// (a run that waited for the file's lock asks whether it locked the
  /// file that is there now). DOS cannot tell, and says yes.
  virtual bool HoldsFile(Directory directory, const char* leaf, Handle handle);

  /// Whether `leaf` in `directory` and `name` are one existing file.
  virtual bool SameFileIn(Directory directory, const char* leaf, const char* name);
  /// Whether `leaf` in `directory` is one existing file with any of the
  /// `count` names of `names` (an empty name is none): SameFileIn of each,
  /// the file at `leaf` looked at once.
  virtual bool SameFileAsAnyIn(Directory directory, const char* leaf, const char* const* names,
                               size_t count);

  /// A file for the program's own use while it runs, outside every
  /// directory it writes (the host's TMPDIR), gone when it is closed.
  /// DOS has none to give (status 5).
  [[nodiscard]] virtual uint16_t CreateScratch(Handle* handle);

  /// Reserves the disk space for the file open on `handle` to grow to
  /// `length` bytes without changing its length; status 0 and nothing
  /// done where the disk cannot reserve, a short write is then still
  /// reported as a full disk. DOS cannot reserve.
  [[nodiscard]] virtual uint16_t Reserve(Handle handle, uint32_t length);

  /// Holds back, until ReleaseBreaks or the end of the process, every
  /// request to stop or end the program (Ctrl-C, and on the host SIGINT,
  /// SIGTERM, SIGHUP, SIGQUIT, SIGTSTP): what comes meanwhile waits, and
  /// dies with the process when it ends first.
  virtual void HoldBreaks() {}
  virtual void ReleaseBreaks() {}

  /// The reason of the last refusal that status 5 alone does not tell,
  /// cleared by the call.
  virtual Refusal TakeRefusal() { return Refusal::kNone; }

  /// Whether the file open on `handle` is a FIFO, socket or device other
  /// than the null device: on the host no file a list is kept in. DOS's
  /// devices (PRN, NUL) are the operator's to name, and it says no.
  virtual bool IsSpecialFile(Handle) { return false; }

  /// Whether the file `name`, found by a search, lies where other users
  /// may write (its directory or one above it writable by a group or all)
  /// while the run has the super-user's rights; the reason in `reason`.
  /// DOS has no other users, and says no.
  virtual bool OthersMayPlace(const char*, char* reason, size_t capacity) {
    if (capacity > 0) reason[0] = '\0';
    return false;
  }

 protected:
  /// The name of the file `leaf` of `directory` as DOS takes it, in
  /// `name` (256 bytes); false when it is longer.
  bool NameIn(Directory directory, const char* leaf, char* name) const;

 private:
  // The directories held, by name with its last separator, as the
  // defaults keep them.
  char directoryNames_[kDirectoryCount][kMaxNameLength + 1] = {};
  bool directoryHeld_[kDirectoryCount] = {};
};

/// Access and sharing fields of an open-mode byte.
inline constexpr uint8_t AccessOf(uint8_t mode) {
  return mode & 0x07;
}
inline constexpr uint8_t SharingOf(uint8_t mode) {
  return (mode >> 4) & 0x07;
}

enum Access : uint8_t { kReadAccess = 0, kWriteAccess = 1, kReadWriteAccess = 2 };
enum Sharing : uint8_t {
  kCompatibility = 0,
  kDenyAll = 1,
  kDenyWrite = 2,
  kDenyRead = 3,
  kDenyNone = 4
};

/// The open-mode byte of an access and a sharing mode, handle inherited.
inline constexpr uint8_t OpenMode(Access access, Sharing sharing) {
  return static_cast<uint8_t>(access | (sharing << 4));
}

/// The open modes the programs use: read-only deny-none for the board's
/// files when sharing is loaded (40h), read and write in compatibility
/// mode otherwise and at start (2), read-only compatibility for text
/// files read (0), and deny-all for a file the program must have to
/// itself while it changes it (a list it appends to).
inline constexpr uint8_t kReadOnlyDenyNone = OpenMode(kReadAccess, kDenyNone);
inline constexpr uint8_t kReadWriteCompatibility = OpenMode(kReadWriteAccess, kCompatibility);
inline constexpr uint8_t kReadOnlyCompatibility = OpenMode(kReadAccess, kCompatibility);
inline constexpr uint8_t kReadWriteDenyAll = OpenMode(kReadWriteAccess, kDenyAll);
inline constexpr uint8_t kWriteOnlyDenyAll = OpenMode(kWriteAccess, kDenyAll);
static_assert(kReadOnlyDenyNone == 0x40 && kReadWriteCompatibility == 0x02);

}  // namespace dos
