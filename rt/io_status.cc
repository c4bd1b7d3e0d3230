#include "rt/io_status.h"

#include "rt/halt_internal.h"

namespace rt {
namespace {
uint16_t pendingStatus = 0;
}  // namespace

uint16_t IOResult() {
  uint16_t status = pendingStatus;
  pendingStatus = 0;
  return status;
}

uint16_t PendingStatus() {
  return pendingStatus;
}

void SetIOStatus(uint16_t status) {
  pendingStatus = status;
}

// Not inlined, so that the return address names the program's call site in
// the run-time error report.
[[gnu::noinline]] void CheckIO() {
  if (pendingStatus != 0) {
    uint16_t status = IOResult();
    RunErrorAt(status, __builtin_return_address(0));
  }
}

}  // namespace rt
