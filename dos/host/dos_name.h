// DOS names turned into host paths. "\" and "/" both separate
// directories. A name that begins with "/" is a host path, whatever the
// current drive, so that an absolute host name means one file from every
// directory. Otherwise a leading drive letter and colon (either case)
// picks the drive, else the current one; a name that does not start at
// the root goes on from the current directory of its drive ("." and ".."
// as DOS takes them, ".." never above the root), and one that begins with
// "\" is on the current drive, as in DOS. Every component is found on the
// host as FindEntry finds it; from the first one that is missing on, the
// rest are kept as given, so that a create makes the file with the name
// as given and a failing open can tell a missing file from a missing
// directory.
#pragma once

#include <cstdint>
#include <string>

#include "dos/host/drive_map.h"

namespace dos {

/// The current drive and directory: those of the host's current
/// directory. Drive kNoDrive when the host cannot tell it (removed, or
/// out of reach) or no drive holds it (DOSDRIVES took every letter for
/// the host root).
DosLocation CurrentLocation(const DriveMap& map);

/// Resolves the ASCIIZ DOS name `name` to `*hostPath`, with `current` the
/// current drive and directory. Returns 0, or 3 (path not found) for a
/// name longer than 255 characters, an empty one, one that ends in a
/// separator or names no file ("C:"), one on a drive that does not exist,
/// and one that needs the current drive or directory when `current` has
/// no drive.
///
/// In a host path "\" separates too, since the programs join names with
/// it ("/srv/bbs/tg" and "\CONFIG.TG"); its "." and ".." components are
/// left to the host, which takes ".." through symbolic links as it does
/// for every host path.
[[nodiscard]] uint16_t ResolveDosName(const DriveMap& map, const DosLocation& current,
                                      const char* name, std::string* hostPath);

}  // namespace dos
