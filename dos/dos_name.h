// DOS names turned into host paths. "\" and "/" both separate
// directories; a leading drive letter and colon (either case) picks the
// drive, else the current one; a name that does not start at the root
// goes on from the current directory of its drive ("." and ".." as DOS
// takes them, ".." never above the root). Every component is found on
// the host as FindEntry finds it; from the first one that is missing on,
// the rest are kept as given, so that a create makes the file with the
// name as given and a failing open can tell a missing file from a
// missing directory.
#pragma once

#include <cstdint>
#include <string>

#include "dos/drive_map.h"

namespace dos {

/// The current drive and directory: those of the host's current
/// directory. When no drive holds it (DOSDRIVES took every letter for
/// the host root) or the host cannot tell it, the root of the host root
/// drive, or of C:, stands in.
DosLocation CurrentLocation(const DriveMap& map);

/// Resolves the ASCIIZ DOS name `name` to `*hostPath`. Returns 0, or 3
/// (path not found) for a name longer than 255 characters, an empty one,
/// one that ends in a separator or names no file ("C:"), and one on a
/// drive that does not exist.
[[nodiscard]] uint16_t ResolveDosName(const DriveMap& map, const char* name, std::string* hostPath);

}  // namespace dos
