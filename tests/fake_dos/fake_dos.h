// A scriptable DOS for tests: files held in memory, the results of
// successive opens, sharing installed or not, the handle table's contents,
// failing reads and writes, a small memory pool, and a record of every
// call. Terminate throws FakeExit, so a test gets control back after the
// program's halt.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "dos/dos_services.h"
#include "dos/host_hooks.h"

namespace dos {

/// Thrown by FakeDos::Terminate: the program ended with `code`.
struct FakeExit {
  uint8_t code;
};

class FakeDos : public DosServices, public HostHooks {
 public:
  struct OpenCall {
    std::string name;
    uint8_t mode;
  };

  FakeDos();

  // --- Setting up -------------------------------------------------------
  /// Names are matched without regard to case, `/` as `\`, and relative
  /// to the current drive and directory.
  void AddFile(const std::string& name, const std::string& bytes, uint16_t attributes = kArchive);
  void AddDirectory(const std::string& name);
  /// A device under `name` (as NUL or CON are): writes to it are kept in
  /// order, whatever the file pointer, and reads give nothing.
  void AddDevice(const std::string& name);
  void SetEnv(const std::string& name, const std::string& value);
  void SetArguments(const std::vector<std::string>& words);
  /// "C:" and "BBS\\DATA" give C:\BBS\DATA as the current directory.
  void SetCurrentDirectory(char drive, const std::string& directory);
  /// The results of the next opens, one each, before they touch a file.
  void ScriptOpens(const std::vector<uint16_t>& statuses);
  void SetShareInstalled(bool installed) { shareAl_ = installed ? 0xFF : 0x00; }
  /// Plays the host's services: Host gives the host's ways in, and the
  /// lines of diagnostics are kept (Diagnostics).
  void SetOnHost(bool onHost) { onHost_ = onHost; }
  /// Marks a handle as in use by a file the program does not know about.
  void SetHandleEntry(uint16_t handle, uint8_t entry) { table_[handle] = entry; }
  /// Reads fail with `status` from the n-th read on (counted from 1).
  void FailReadsFrom(int nthRead, uint16_t status);
  /// From the n-th read on (counted from 1), reads bring half of what was
  /// asked for, as from a file that another program cut meanwhile.
  void ShortReadsFrom(int nthRead) { shortReadFrom_ = nthRead; }
  /// Writes to files fail with `status` from the n-th such write on
  /// (counted from 1; standard output is not counted).
  void FailWritesFrom(int nthWrite, uint16_t status) {
    failWriteFrom_ = nthWrite;
    failWriteStatus_ = status;
  }
  /// Close number `nthClose` (counted from 1) frees the handle but returns
  /// `status`, as a close whose flush of DOS's buffers failed.
  void FailClose(int nthClose, uint16_t status) {
    failClose_ = nthClose;
    failCloseStatus_ = status;
  }
  /// The n-th write (counted from 1) to the file `name` fails with
  /// `status`; the writes after it go through.
  void FailOneWriteTo(const std::string& name, int nthWrite, uint16_t status) {
    failOneKey_ = Key(name);
    failOneAt_ = nthWrite;
    failOneStatus_ = status;
  }
  /// A break comes at the moment the program holds the breaks.
  void RaiseBreakWhenHeld() { breakWhenHeld_ = true; }
  /// Writes accept only `bytes` more bytes in all, then come short.
  void LimitWrites(size_t bytes) { writeRoom_ = bytes; }
  /// Renames fail with `status`, as where the host's directory lets a file
  /// be written but not replaced.
  void RefuseRenames(uint16_t status) { renameRefusal_ = status; }
  void SetPoolLimit(uint32_t bytes) { poolLimit_ = bytes; }
  /// Ctrl-C now; while the breaks are held it waits for their release.
  void RaiseBreak() { (breaksHeld_ ? breakDeferred_ : breakPending_) = true; }
  /// Scratch files cannot be made (as on DOS, or a host whose TMPDIR is
  /// full).
  void RefuseScratch() { scratchRefused_ = true; }
  /// Ctrl-C comes with the n-th read (counted from 1).
  void RaiseBreakAtRead(int nthRead) { breakAtRead_ = nthRead; }

  // --- Looking at the result --------------------------------------------
  bool HasFile(const std::string& name) const;
  std::string FileBytes(const std::string& name) const;
  const std::vector<OpenCall>& Opens() const { return opens_; }
  const std::vector<std::string>& Creates() const { return creates_; }
  const std::vector<Handle>& Closes() const { return closes_; }
  /// For each close, in order, the full name of the file the handle had
  /// open; empty for a handle with no file behind it (a device, a free
  /// entry).
  const std::vector<std::string>& ClosedFiles() const { return closedFiles_; }
  /// Every file name present, as full names in upper case, in order.
  std::vector<std::string> FileNames() const;
  /// Milliseconds the program asked to wait, in all.
  uint32_t SleptMilliseconds() const { return slept_; }
  int AttributeQueries() const { return attributeQueries_; }
  /// What the program wrote to standard output (handle 1).
  const std::string& StandardOutput() const { return stdout_; }
  /// Whether breaks are held now, and how often the program held them.
  bool BreaksHeld() const { return breaksHeld_; }
  int BreakHolds() const { return breakHolds_; }
  /// The scratch files made so far.
  int ScratchesMade() const { return scratches_; }
  /// What the program wrote to standard error (handle 2).
  const std::string& StandardError() const { return stderr_; }
  /// The lines of diagnostics written, each with its line end.
  const std::string& Diagnostics() const { return diagnostics_; }
  /// The full name, in upper case, that `name` stands for here.
  std::string FullName(const std::string& name) const;

  // --- DosServices -------------------------------------------------------
  uint16_t Open(const char* name, uint8_t mode, Handle* handle) override;
  uint16_t Create(const char* name, uint16_t attributes, Handle* handle) override;
  uint16_t Read(Handle handle, FarBuffer buffer, uint16_t count, uint16_t* done) override;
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
  void Sleep(uint16_t milliseconds) override { slept_ += milliseconds; }
  Date Today() override { return today_; }
  /// The date Today gives; 1980-01-01 unless set.
  void SetToday(Date today) { today_ = today; }
  uint8_t CurrentDrive() override;
  uint16_t CurrentDirectory(uint8_t drive, char* buffer) override;
  uint16_t GetEnvironment(const char* name, char* buffer, uint16_t capacity) override;
  uint32_t ArgumentCount() override;
  uint16_t Argument(uint32_t index, char* buffer, uint16_t capacity) override;
  uint8_t ShareInstallCheck() override { return shareAl_; }
  uint16_t HandleCount() override { return kHandleTableSize; }
  uint8_t HandleEntry(uint16_t handle) override;
  FarBuffer AllocateMemory(uint32_t requested, uint32_t* granted) override;
  uint32_t CodeLocation(const void* address) override;
  bool TakeBreak() override;
  [[noreturn]] void Terminate(uint8_t code) override;
  uint16_t CreateScratch(Handle* handle) override;
  uint16_t Reserve(Handle handle, uint32_t length) override;
  void HoldBreaks() override {
    breaksHeld_ = true;
    ++breakHolds_;
    if (breakWhenHeld_) breakDeferred_ = true;
  }
  void ReleaseBreaks() override {
    breaksHeld_ = false;
    breakPending_ = breakPending_ || breakDeferred_;
    breakDeferred_ = false;
  }
  HostHooks* Host() override { return onHost_ ? this : nullptr; }

  // The host's own ways in, while the fake plays the host's services:
  // diagnostics are kept, and it has no host paths, drive map or reasons.
  void WriteDiagnostic(const char* text, size_t length) override {
    diagnostics_.append(text, length).push_back('\n');
  }
  uint16_t HostPath(const char* name, char* buffer, size_t capacity, bool* exists) override;
  char UnnamedDriveOf(const char*) override { return '\0'; }
  size_t DriveMapText(char* buffer, size_t capacity) override { return NoText(buffer, capacity); }
  size_t DriveMapSources(char* buffer, size_t capacity) override {
    return NoText(buffer, capacity);
  }
  bool ClosedAtStart(Handle) override { return false; }
  size_t FailureReason(const char*, char* buffer, size_t capacity) override {
    return NoText(buffer, capacity);
  }

 private:
  Date today_;
  struct Node {
    std::string bytes;
    uint16_t attributes = kArchive;
    bool device = false;
  };
  struct OpenFile {
    std::string key;
    uint32_t position = 0;
  };

  // An empty text in `buffer`, and its length.
  static size_t NoText(char* buffer, size_t capacity) {
    if (capacity > 0) buffer[0] = '\0';
    return 0;
  }
  std::string Key(const std::string& name) const;
  bool ParentExists(const std::string& key) const;
  /// 0 when a new file may be made under `key`: its directory exists and
  /// is not read-only (a directory the program may not write to).
  uint16_t MayMakeFile(const std::string& key) const;
  uint16_t Allocate(const std::string& key, Handle* handle);

  std::map<std::string, Node> nodes_;
  std::map<Handle, OpenFile> open_;
  std::map<std::string, std::string> env_;
  std::vector<std::string> arguments_;
  std::deque<uint16_t> scriptedOpens_;
  std::vector<OpenCall> opens_;
  std::vector<std::string> creates_;
  std::vector<Handle> closes_;
  std::vector<std::string> closedFiles_;
  std::string stdout_;
  std::string stderr_;
  std::string diagnostics_;
  bool onHost_ = false;
  std::vector<uint8_t> pool_;
  uint8_t table_[kHandleTableSize];
  char drive_ = 'C';
  std::string directory_;
  uint8_t shareAl_ = 0xFF;
  int reads_ = 0;
  int failReadFrom_ = 0;
  uint16_t failReadStatus_ = 0;
  int shortReadFrom_ = 0;
  int writes_ = 0;
  int failWriteFrom_ = 0;
  uint16_t failWriteStatus_ = 0;
  int failClose_ = 0;
  uint16_t failCloseStatus_ = 0;
  size_t writeRoom_ = SIZE_MAX;
  uint16_t renameRefusal_ = 0;
  uint32_t poolLimit_ = UINT32_MAX;
  int attributeQueries_ = 0;
  bool breakPending_ = false;
  int breakAtRead_ = 0;
  uint32_t slept_ = 0;
  bool scratchRefused_ = false;
  int scratches_ = 0;
  bool breaksHeld_ = false;
  bool breakDeferred_ = false;
  bool breakWhenHeld_ = false;
  std::string failOneKey_;
  int failOneAt_ = 0;
  int failOneWrites_ = 0;
  uint16_t failOneStatus_ = 0;
  int breakHolds_ = 0;
};

}  // namespace dos
