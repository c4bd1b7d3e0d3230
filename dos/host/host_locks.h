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

enum class ShareLock : uint8_t { kNone, kShared, kExclusive, kKeeper };

/// The lock an open with the sharing field `sharing` takes.
ShareLock ShareLockOf(uint8_t sharing);

/// kKeeper is the exclusive lock of a run that keeps a list: the same
/// flock, and a record lock over every byte but the last few a file could
/// have, a range no other program locks; so another run that finds the
/// list locked can tell a run that commits (and waits for it however long
/// that takes) from another program (waited for as a sharing conflict).

/// Takes `lock` on the open file `descriptor` without waiting. False only
/// when a lock held elsewhere stands in the way, a flock or a record lock
/// on any range; a file system without locks is used without them.
[[nodiscard]] bool TakeShareLock(int descriptor, ShareLock lock);

/// The length of a kKeeper record lock, from byte 0: "AW" in the high
/// word of a range no list reaches the end of.
inline constexpr int64_t kKeeperLockLength = 0x7FFF415700000000LL;

/// Whether the lock that stands in the way of an exclusive one on the open
/// file `descriptor` is a kKeeper lock of another run (a write lock of
/// that length).
bool KeeperHoldsLock(int descriptor);

}  // namespace dos
