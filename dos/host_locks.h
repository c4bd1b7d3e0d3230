// DOS sharing modes as whole-file flock locks, held while the handle is
// open: deny-all takes the lock exclusive, every other mode shared, so
// that readers never stop one another and a program that rewrites a file
// under an exclusive lock makes the open fail as DOS fails a sharing
// conflict.
#pragma once

#include <cstdint>

namespace dos {

enum class ShareLock : uint8_t { kNone, kShared, kExclusive };

/// The lock an open with the sharing field `sharing` takes.
ShareLock ShareLockOf(uint8_t sharing);

/// Takes `lock` on the open file `descriptor` without waiting. False only
/// when a lock held elsewhere stands in the way; a file system without
/// flock is used without one.
[[nodiscard]] bool TakeShareLock(int descriptor, ShareLock lock);

}  // namespace dos
