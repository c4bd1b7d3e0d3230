// The names of a DOS process on the host: its drives and its current
// drive and directory, taken from the host's current directory at start
// and kept for the whole run, as DOS keeps a process's current directory;
// DOS names resolved against them, their true names, and whether two
// names are one file.
#pragma once

#include <cstdint>
#include <string>

#include "dos/host/drive_map.h"

namespace dos {

class HostNames {
 public:
  /// The names over `drives`, the current directory the host's now.
  explicit HostNames(const DriveMap& drives);

  const DriveMap& Drives() const { return drives_; }

  /// False, with a one-line message in `*error`, when the current
  /// directory taken at start could not be found or lies on no drive.
  bool CheckCurrentDirectory(std::string* error) const;

  /// The host path of the DOS name `name`, as ResolveDosName gives it.
  [[nodiscard]] uint16_t Resolve(const char* name, std::string* hostPath) const;

  /// The letter of the drive a directory the board stores lies on, when a
  /// drive map is given and does not name that drive; '\0' otherwise (a
  /// host path, a named drive, no drive map).
  char UnnamedDriveOf(const char* name) const;

  /// int 21h/60h into `buffer` (kMaxNameLength + 1 bytes).
  [[nodiscard]] uint16_t TrueName(const char* name, char* buffer) const;

  /// Whether both names resolve to one host file.
  bool SameFile(const char* first, const char* second) const;

  /// int 21h/19h.
  uint8_t CurrentDrive() const;

  /// int 21h/47h into `buffer` (kMaxNameLength + 1 bytes).
  [[nodiscard]] uint16_t CurrentDirectory(uint8_t drive, char* buffer) const;

 private:
  DriveMap drives_;
  // Drive kNoDrive when the host could not tell it: relative names then
  // fail, see ResolveDosName.
  DosLocation current_;
};

}  // namespace dos
