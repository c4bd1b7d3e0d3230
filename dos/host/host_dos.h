// The DOS services over POSIX, and the host's own ways in: the calls on
// DOS handles over host descriptors here, their methods in files by
// concern (host_dos.cc the run's own, host_dos_files.cc files and
// handles, host_dos_names.cc names, host_dos_places.cc directories held
// open, host_dos_hooks.cc the host's ways in), the rest from the host
// modules, each with one concern: names (host_names, dos_name,
// host_lookup), the drive map (drive_map, emulator_drives), the handle
// table (handle_table), the command tail and environment
// (host_environment), sharing locks (host_locks), the read-ahead buffer
// (host_read_ahead), memory (host_memory), signals (host_signals), places
// and the rule for links (host_places, host_rights, host_attributes), the
// files made beside a list and put in its place (host_new_files), the
// reasons of failures (host_failures), standard handles and the terminal
// (host_process), host errors as DOS statuses (host_status) and host text
// (host_text).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_services.h"
#include "dos/host/drive_map.h"
#include "dos/host/handle_table.h"
#include "dos/host/host_environment.h"
#include "dos/host/host_failures.h"
#include "dos/host/host_locks.h"
#include "dos/host/host_memory.h"
#include "dos/host/host_names.h"
#include "dos/host/host_read_ahead.h"
#include "dos/host/host_signals.h"
#include "dos/host_hooks.h"

namespace dos {

class HostDos : public DosServices, public HostHooks {
 public:
  /// Services over `drives`, with the command tail made of the host
  /// arguments `arguments` (argv without the program name). The current
  /// drive and directory are the host's current directory now, kept for
  /// the whole run, as DOS keeps a process's current directory: a later
  /// removal of the host directory fails the names below it rather than
  /// moving them elsewhere. Installs the SIGINT handler that TakeBreak
  /// reports, and handlers for SIGTERM and SIGHUP, which TakeBreak reports
  /// too and EndRequested tells apart; a signal ignored at start stays so.
  /// With `takeSignals` false the program takes them itself when its run
  /// needs them (HostSignals::Take).
  HostDos(const DriveMap& drives, const std::vector<std::string>& arguments,
          bool takeSignals = true);
  ~HostDos() override;
  HostDos(const HostDos&) = delete;
  HostDos& operator=(const HostDos&) = delete;

  /// False, with a one-line message in `*error`, when the current
  /// directory taken at start could not be found or lies on no drive.
  bool CheckCurrentDirectory(std::string* error) const;

  uint16_t Open(const char* name, uint8_t mode, Handle* handle) override;
  uint16_t FileLength(Handle handle, uint32_t* length) override;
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
  Date Today() override;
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
  HostHooks* Host() override { return this; }

  // The host's own ways in.
  void WriteDiagnostic(const char* text, size_t length) override;
  uint16_t HostPath(const char* name, char* buffer, size_t capacity, bool* exists) override;
  size_t FailureReason(const char* name, char* buffer, size_t capacity) override;
  char UnnamedDriveOf(const char* name) override;
  size_t DriveMapText(char* buffer, size_t capacity) override;
  size_t DriveMapSources(char* buffer, size_t capacity) override;
  bool ClosedAtStart(Handle handle) override;

  // Files kept in a shared directory, on open directories (host_places).
  uint16_t OpenDirectoryOf(const char* name, Directory* directory, char* leaf) override;
  void CloseDirectory(Directory directory) override;
  uint16_t OpenIn(Directory directory, const char* leaf, uint8_t mode, Handle* handle) override;
  uint16_t CreateNewIn(Directory directory, const char* leaf, Handle* handle) override;
  uint16_t CreateTemporaryIn(Directory directory, const char* forLeaf, char* leaf,
                             Handle* handle) override;
  uint16_t DeleteIn(Directory directory, const char* leaf) override;
  uint16_t ReplaceIn(Directory directory, Handle handle, const char* from, const char* to,
                     Handle replaced) override;
  bool HoldsFile(Directory directory, const char* leaf, Handle handle) override;
  bool SameFileIn(Directory directory, const char* leaf, const char* name) override;
  bool SameFileAsAnyIn(Directory directory, const char* leaf, const char* const* names,
                       size_t count) override;
  uint16_t CreateScratch(Handle* handle) override;
  uint16_t Reserve(Handle handle, uint32_t length) override;
  void HoldBreaks() override;
  void ReleaseBreaks() override;
  Refusal TakeRefusal() override;
  bool IsSpecialFile(Handle handle) override;
  bool OthersMayPlace(const char* name, char* reason, size_t capacity) override;

 private:
  // Keeps why a call on `name` (a leaf, for a call in an open directory)
  // failed with `status`, the cause the host call left in cause_ and
  // error_; returns `status`.
  uint16_t Failed(const char* name, const std::string& hostPath, uint16_t status);
  // The cause of the next failure kept: the host's errno unless a step
  // says otherwise.
  void SetCause(FailureCause cause, int error = 0);

  uint16_t OpenHost(const char* dosName, const std::string& hostPath, int flags, int permissions,
                    uint8_t access, ShareLock lock, Handle* handle);
  /// Puts the open `descriptor` into the lowest free handle, checked and
  /// locked as an open of a file by name; closes it on failure. `known`,
  /// where given, is the descriptor's status, read just before.
  uint16_t TakeDescriptor(int descriptor, int flags, uint8_t access, ShareLock lock, Handle* handle,
                          bool asItIs = false, const struct stat* known = nullptr);
  /// The descriptor of an open directory, -1 for one not held.
  int DirectoryDescriptor(Directory directory) const;
  uint16_t Truncate(const HandleSlot& slot);
  void SendEarly(HandleSlot& slot, uint16_t written);

  HostNames names_;
  CommandTail commandTail_;
  HandleTable handles_;
  HostFailures failures_;
  FailureCause cause_ = FailureCause::kHostError;
  int error_ = 0;
  // The reason of kRefusedLink.
  std::string detail_;
  ReadAheadBuffer readAhead_;
  ConventionalMemory memory_;
  int directories_[kDirectoryCount] = {-1, -1};
  Refusal refusal_ = Refusal::kNone;
  // Files of a killed run are older than this.
  struct timespec runStart_ = {};
  // Last, so that the handlers are in place only while the rest is.
  HostSignals signals_;
};

/// The configurations of DOS emulators (DOSBox's, dosemu2's) whose drives
/// the map takes where DOSDRIVES leaves a letter free.
struct DriveSources {
  std::vector<std::string> dosboxConfigs;
  std::vector<std::string> dosemuConfigs;
};

/// The services for a program started with `argc` and `argv`, the drives
/// taken from the DOSDRIVES environment setting. Null, with a one-line
/// message in `*error` (input in it Printable), when DOSDRIVES is
/// malformed or names a directory that is not there, and, when the
/// command tail holds a word, when the host's current directory cannot
/// be found or lies on no drive. An empty command tail opens no file in
/// either program (the lister shows its usage), so it starts regardless.
///
/// The drives that DOSDRIVES leaves free are taken, letter by letter, from
/// the emulators' configurations of `sources`, each read whole first; one
/// that cannot be read gives null, with its message.
///
/// `takeSignals` false leaves the signal handlers to the program, for a
/// run that ends at its command line (HostDos).
std::unique_ptr<HostDos> MakeHostDos(int argc, char** argv, std::string* error,
                                     const DriveSources& sources = {}, bool takeSignals = true);

}  // namespace dos
