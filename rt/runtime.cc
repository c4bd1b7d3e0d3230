/*
 * Holds the process-wide DOS services pointer and open mode byte; StartRunTime must come before
 * Dos(), which dereferences a pointer that is null until then.
 */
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
  uint32_t granted = 0;
  dos::FarBuffer arena = services->AllocateMemory(poolBytes, &granted);
  // The pool is sized by what DOS reports as granted, not by `poolBytes`.
  StartPool(arena, granted);
}

dos::DosServices& Dos() {
  return *services;
}

// A write through this reference lasts until the next StartRunTime.
uint8_t& FileMode() {
  return fileMode;
}

}  // namespace rt
