// The drive map a DOS emulator keeps already: the `mount` lines of the
// [autoexec] section of a DOSBox (or DOSBox-X) configuration, and the
// `$_hdimage` setting and `lredir`/`lredir2` lines of dosemu2. The
// operator need not type it again into DOSDRIVES, and a drive the
// emulator mounts is not forgotten on the host.
//
// Only the plain forms are read: a drive letter and an absolute host
// directory, with or without double quotes, the emulator's options around
// them. A line of those kinds that says something else (no directory, a
// relative one, a variable, an unclosed quote) is refused with its number,
// never guessed at: a guess would send the lister to a directory the
// emulator does not serve.
#pragma once

#include <string>

#include "dos/host/drive_map.h"

namespace dos {

/// The drives one configuration mounts: each a host directory and where
/// it was read ("dosbox.conf:12"); an empty root is a drive not mounted.
/// As in the emulators, a letter mounted twice keeps its first mount
/// until it is unmounted (`mount -u C`, `lredir2 -d C:`).
struct EmulatorDrives {
  std::string roots[kDriveCount];
  std::string origins[kDriveCount];
};

/// Reads the drives of the DOSBox configuration `path` into `*drives`.
/// False, with a one-line message in `*error` naming the file (and the
/// line, by its number), when the file cannot be read or a mount line of
/// its [autoexec] section cannot be read.
[[nodiscard]] bool ReadDosboxDrives(const std::string& path, EmulatorDrives* drives,
                                    std::string* error);

/// The same for a dosemu2 configuration (dosemu.conf, .dosemurc) or a
/// batch file it runs: `$_hdimage` directories become C:, D:, ... in
/// order; `lredir` and `lredir2` lines map a letter to LINUX\FS\path.
[[nodiscard]] bool ReadDosemuDrives(const std::string& path, EmulatorDrives* drives,
                                    std::string* error);

/// Adds the drives to `map`, each where DOSDRIVES leaves the letter free.
void AddEmulatorDrives(const EmulatorDrives& drives, DriveMap* map);

}  // namespace dos
