#include "dos/host/host_locks.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>

#include "dos/dos_services.h"

namespace dos {
namespace {

constexpr off_t kKeeperLength = static_cast<off_t>(kKeeperLockLength);

// A whole-file record lock of the kind `lock` asks for: from byte 0 to
// the end, however far the file grows (a keeper's to its own end).
struct flock WholeFile(ShareLock lock) {
  struct flock range = {};
  range.l_type = lock == ShareLock::kShared ? F_RDLCK : F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = lock == ShareLock::kKeeper ? kKeeperLength : 0;
  return range;
}

bool LockHeldElsewhere(int error) {
  return error == EAGAIN || error == EACCES;
}

// Whether another's record lock stands in the way of `lock`, asked
// without taking one: an open-file-description lock query sees both kinds
// of record lock, a process-associated query (older hosts) those of other
// processes. A file system without record locks has none in the way.
bool RecordLockInTheWay(int descriptor, ShareLock lock) {
  struct flock range = WholeFile(lock);
  if (fcntl(descriptor, F_OFD_GETLK, &range) != 0) {
    if (errno != EINVAL) return false;
    range = WholeFile(lock);
    if (fcntl(descriptor, F_GETLK, &range) != 0) return false;
  }
  return range.l_type != F_UNLCK;
}

// Programs that lock with POSIX record locks (fcntl and lockf, as
// dosemu2's file sharing and Samba do) lock ranges of a file: any lock
// of theirs that overlaps the whole file and conflicts with ours keeps the
// file from being opened, as their flock would. The open takes an
// open-file-description lock of the same kind over the whole file, held
// while the descriptor is open, so that those programs see ours too;
// where the descriptor cannot hold one (a shared lock on a file opened
// for writing only), the open only asks whether one is in the way.
bool TakeRecordLock(int descriptor, ShareLock lock) {
  struct flock range = WholeFile(lock);
  if (fcntl(descriptor, F_OFD_SETLK, &range) == 0) return true;
  if (LockHeldElsewhere(errno)) return false;
  return !RecordLockInTheWay(descriptor, lock);
}

}  // namespace

bool KeeperHoldsLock(int descriptor) {
  struct flock range = WholeFile(ShareLock::kExclusive);
  if (fcntl(descriptor, F_OFD_GETLK, &range) != 0) return false;
  // A write lock: one that only a program that may write the list can
  // take, so that a reader cannot make runs wait for ever.
  return range.l_type == F_WRLCK && range.l_start == 0 && range.l_len == kKeeperLength;
}

ShareLock ShareLockOf(uint8_t sharing) {
  return sharing == kDenyAll ? ShareLock::kExclusive : ShareLock::kShared;
}

bool TakeShareLock(int descriptor, ShareLock lock) {
  if (lock == ShareLock::kNone) return true;
  const int operation = lock == ShareLock::kShared ? LOCK_SH : LOCK_EX;
  const bool flockFree = flock(descriptor, operation | LOCK_NB) == 0 || errno != EWOULDBLOCK;
  return flockFree && TakeRecordLock(descriptor, lock);
}

}  // namespace dos
