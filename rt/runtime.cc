#include "rt/runtime.h"

#include "rt/halt_internal.h"
#include "rt/io_status.h"
#include "rt/memory_pool.h"

namespace rt {
namespace {
dos::DosServices* services = nullptr;
uint8_t fileMode = dos::kReadWriteCompatibility;
}  // namespace

void StartRunTime(dos::DosServices& dosServices, uint32_t poolBytes) {
  services = &dosServices;
  ResetHalt();
  SetIOStatus(0);
  fileMode = dos::kReadWriteCompatibility;
  // Taken at its first use: a run that ends at its command line maps none.
  StartPoolOnDemand(*services, poolBytes);
}

dos::DosServices& Dos() {
  return *services;
}

// A write through this reference lasts until the next StartRunTime.
uint8_t& FileMode() {
  return fileMode;
}

}  // namespace rt
