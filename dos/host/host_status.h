// The one translation of a host error (errno) into a DOS status. The same
// errno means different things to DOS depending on what was asked: EIO is
// a read or write fault on a handle but "access denied" on a name, and
// ENOENT tells a missing file from a missing directory only when the name
// is known.
#pragma once

#include <cstdint>
#include <string>

namespace dos {

/// What the host was asked when it failed.
enum class HostRequest : uint8_t {
  kName,    // a call on a name: stat, unlink, chmod and the like
  kOpen,    // open(2) of a name
  kRename,  // rename(2) of one name to another
  kRead,    // a read on a handle
  kWrite,   // a write on a handle
  kSetEnd,  // the end of a file set at its pointer (ftruncate)
};

/// The DOS status for the host error `error` of `request`; `hostPath` is
/// the name asked for (for a rename, the new name), unused on a handle.
/// 0 for a write or a set end that the host ended for want of room: DOS
/// reports that as a short count, not an error, and the run time turns
/// the short count into its own.
uint16_t StatusOfHostError(int error, HostRequest request, const std::string& hostPath = {});

}  // namespace dos
