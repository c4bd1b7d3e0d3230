/*
 * Turns a DOS sharing mode into a shared or exclusive flock, tried without blocking.
 */
#include "dos/host_locks.h"

#include <errno.h>
#include <sys/file.h>

#include "dos/dos_services.h"

namespace dos {

ShareLock ShareLockOf(uint8_t sharing) {
  return sharing == kDenyAll ? ShareLock::kExclusive : ShareLock::kShared;
}

bool TakeShareLock(int descriptor, ShareLock lock) {
  if (lock == ShareLock::kNone) return true;
  const int operation = lock == ShareLock::kExclusive ? LOCK_EX : LOCK_SH;
  // Only EWOULDBLOCK counts as a conflict; any other flock error still returns true.
  return flock(descriptor, operation | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

}  // namespace dos
