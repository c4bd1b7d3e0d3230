// The DOS services over POSIX: DOS names resolved through the drive map
// and found on the host without regard to case, DOS handles over host
// descriptors, sharing modes as whole-file flock locks, host errors as
// DOS statuses.
#pragma once

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_services.h"
#include "dos/drive_map.h"
#include "dos/handle_table.h"

namespace dos {

class HostDos : public DosServices {
 public:
  /// Services over `drives`, with the command tail made of the host
  /// arguments `arguments` (argv without the program name). The current
  /// drive and directory are the host's current directory now, kept for
  /// the whole run, as DOS keeps a process's current directory: a later
  /// removal of the host directory fails the names below it rather than
  /// moving them elsewhere. Installs the SIGINT handler that TakeBreak
  /// reports, and handlers for SIGTERM and SIGHUP, which TakeBreak reports
  /// too and EndRequested tells apart; a signal ignored at start stays so.
  HostDos(const DriveMap& drives, const std::vector<std::string>& arguments);
  ~HostDos() override;
  HostDos(const HostDos&) = delete;
  HostDos& operator=(const HostDos&) = delete;

  /// False, with a one-line message in `*error`, when the current
  /// directory taken at start could not be found or lies on no drive.
  bool CheckCurrentDirectory(std::string* error) const;

  uint16_t Open(const char* name, uint8_t mode, Handle* handle) override;
  uint16_t Create(const char* name, uint16_t attributes, Handle* handle) override;
  uint16_t Read(Handle handle, FarBuffer buffer, uint16_t count, uint16_t* done) override;
  uint16_t ReadInPlace(Handle handle, uint16_t count, FarBuffer* where, uint16_t* done) override;
  uint16_t Write(Handle handle, FarBuffer buffer, uint16_t count, uint16_t* done) override;
  uint16_t Seek(Handle handle, int32_t offset, SeekOrigin origin, uint32_t* position) override;
  uint16_t Close(Handle handle) override;
  uint16_t GetAttributes(const char* name, uint16_t* attributes) override;
  uint16_t CreateNew(const char* name, uint16_t attributes, Handle* handle) override;
  uint16_t Delete(const char* name) override;
  uint16_t Rename(const char* from, const char* to) override;
  uint16_t TrueName(const char* name, char* buffer) override;
  bool SameFile(const char* first, const char* second) override;
  uint16_t IsDevice(Handle handle, bool* device) override;
  void Sleep(uint16_t milliseconds) override;
  uint8_t CurrentDrive() override;
  uint16_t CurrentDirectory(uint8_t drive, char* buffer) override;
  uint16_t GetEnvironment(const char* name, char* buffer, uint16_t capacity) override;
  uint32_t ArgumentCount() override;
  uint16_t Argument(uint32_t index, char* buffer, uint16_t capacity) override;
  uint8_t ShareInstallCheck() override;
  uint16_t HandleCount() override;
  uint8_t HandleEntry(uint16_t handle) override;
  FarBuffer AllocateMemory(uint32_t requested, uint32_t* granted) override;
  uint32_t CodeLocation(const void* address) override;
  bool TakeBreak() override;
  bool EndRequested() override;
  [[noreturn]] void Terminate(uint8_t code) override;

 private:
  uint16_t OpenHost(const std::string& hostPath, int flags, int permissions, uint8_t access,
                    int lock, Handle* handle);
  uint16_t Truncate(const HandleSlot& slot);
  uint16_t ReadAhead(Handle handle, const HandleSlot& slot, uint8_t* bytes, uint16_t count,
                     uint16_t* done);
  bool Refill(const HandleSlot& slot);
  void DropReadAhead();

  // Reads of one read-only regular file go through a read-ahead buffer, as
  // DOS's disk buffers served small record reads: a table read record by
  // record then costs one host read per 256 KiB, not one per record. Only
  // one handle holds the buffer at a time; a seek or close of it, or a
  // read of another handle, gives the unread part back to the file.
  static constexpr size_t kReadAheadSize = 256 * 1024;
  // Reads of at least this much bypass the read-ahead buffer.
  static constexpr size_t kDirectReadSize = 8192;
  // Page-aligned, as the host's page cache is: the kernel copies into a
  // buffer that lies off the page's alignment at a fraction of the speed.
  struct FreeAligned {
    void operator()(uint8_t* bytes) const;
  };
  static constexpr size_t kReadAheadAlignment = 4096;
  std::unique_ptr<uint8_t, FreeAligned> readAhead_;
  Handle readAheadHandle_ = kHandleTableSize;  // none
  size_t readAheadNext_ = 0;
  size_t readAheadEnd_ = 0;

  uint16_t Resolve(const char* name, std::string* hostPath) const;

  DriveMap drives_;
  // Drive kNoDrive when the host could not tell it: relative names then
  // fail, see ResolveDosName.
  DosLocation current_;
  std::vector<std::string> words_;
  HandleTable handles_;
  // From calloc, which leaves the zeroed pages of a large block alone, so
  // that only what the run uses is ever touched.
  std::unique_ptr<uint8_t, FreeAligned> memory_;
  bool memoryGiven_ = false;
  struct sigaction previousInterrupt_ = {};
  struct sigaction previousPipe_ = {};
  static constexpr size_t kEndingCount = 2;  // SIGTERM, SIGHUP
  struct sigaction previousEnding_[kEndingCount] = {};
};

/// The words of a command tail: `arguments` split at blanks and tabs, with
/// no quoting; empty words vanish.
std::vector<std::string> SplitCommandTail(const std::vector<std::string>& arguments);

/// The services for a program started with `argc` and `argv`, the drives
/// taken from the DOSDRIVES environment setting. Null, with a one-line
/// message in `*error` (input in it Printable), when DOSDRIVES is
/// malformed or names a directory that is not there, and, when the
/// command tail holds a word, when the host's current directory cannot
/// be found or lies on no drive. An empty command tail opens no file in
/// either program (the lister shows its usage), so it starts regardless.
std::unique_ptr<HostDos> MakeHostDos(int argc, char** argv, std::string* error);

}  // namespace dos
