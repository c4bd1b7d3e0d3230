// DOS sharing modes as whole-file locks, held while the handle is open:
// a flock and a POSIX record lock (open-file-description) over the whole
// file, so that programs locking either way are seen, and see ours.
// Deny-all takes the locks exclusive, every other mode shared, so that
// readers never stop one another and a program that rewrites a file
// under an exclusive lock (or a write lock on any range of it) makes the
// open fail as DOS fails a sharing conflict.
#pragma once

#include <cstdint>

namespace dos {

enum class ShareLock : uint8_t { kNone, kShared, kExclusive };

/// The lock an open with the sharing field `sharing` takes.
ShareLock ShareLockOf(uint8_t sharing);

/// Takes `lock` on the open file `descriptor` without waiting. False only
/// when a lock held elsewhere stands in the way, a flock or a record lock
/// on any range; a file system without locks is used without them.
[[nodiscard]] bool TakeShareLock(int descriptor, ShareLock lock);

}  // namespace dos
