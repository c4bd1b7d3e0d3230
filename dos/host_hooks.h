// The host's own ways in, which DOS has none of: diagnostics on standard
// error, the host path a DOS name stands for, the drive map, and why a
// call failed in the host's words. The host services give them
// (DosServices::Host); DOS gives none, and a caller that finds none
// leaves out what they would add, so the DOS build compiles no call of
// them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/dos_services.h"

namespace dos {

class HostHooks {
 public:
  /// Writes `length` bytes of `text` and a line end to standard error, as
  /// one line of diagnostics.
  virtual void WriteDiagnostic(const char* text, size_t length) = 0;

  /// The host path that the DOS name `name` stands for, each part that
  /// exists as it is named on disk (found without regard to case), the
  /// rest as given; ASCIIZ in `buffer` of `capacity` bytes, cut to fit.
  /// `*exists` tells whether something of the whole name exists there.
  /// 3 for a name that stands for no host path (a drive DOSDRIVES does not
  /// map), kInvalidFunction where the services have no host paths.
  [[nodiscard]] virtual uint16_t HostPath(const char* name, char* buffer, size_t capacity,
                                          bool* exists) = 0;

  /// For a directory the board stores (an area's directory, the data
  /// directory of its configuration): the letter of the drive it lies on
  /// (named, or the current one) when a drive map is given and does not
  /// name that drive, the host root's letter included, so that it stands
  /// for no host directory; '\0' when it does, when it is a host path
  /// ("/..."), and without a drive map.
  virtual char UnnamedDriveOf(const char* name) = 0;

  /// The drive map in use, one line ("C=/srv/bbs (DOSDRIVES); host root
  /// D:"), and where a drive is mapped ("DOSDRIVES", "DOSDRIVES or
  /// dosbox.conf"); ASCIIZ, cut to fit; their length, 0 without a map.
  virtual size_t DriveMapText(char* buffer, size_t capacity) = 0;
  virtual size_t DriveMapSources(char* buffer, size_t capacity) = 0;

  /// Whether standard input, output or error (`handle` 0 to 2) was closed
  /// when the program started; such a handle writes into nothing, and
  /// output meant for it has nowhere to go.
  virtual bool ClosedAtStart(Handle handle) = 0;

  /// Why the last call given the name `name` failed, in the host's words
  /// ("No such file or directory", "locked by another program"), followed
  /// by a hint where one fits (a drive that DOSDRIVES does not map);
  /// ASCIIZ in `buffer` of `capacity` bytes, cut to fit. Returns its
  /// length: 0 when the last failed call was given another name.
  virtual size_t FailureReason(const char* name, char* buffer, size_t capacity) = 0;

 protected:
  // Given out by the services that hold them, never owned through this.
  ~HostHooks() = default;
};

}  // namespace dos
