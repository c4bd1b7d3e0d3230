// What every operation of the file layer does with the pending I/O
// status: nothing while one is pending, and a failure left pending.
#pragma once

#include <cstdint>

#include "rt/io_status.h"

namespace rt {

/// True while a status is pending: the operation then does nothing.
inline bool Blocked() {
  return PendingStatus() != 0;
}

/// Leaves a failing `status` pending; true when it failed.
inline bool Fail(uint16_t status) {
  if (status != 0) SetIOStatus(status);
  return status != 0;
}

}  // namespace rt
