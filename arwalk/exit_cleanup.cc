/*
 * Hooks a sweep of leftover handles into program exit, giving the slot back before the sweep
 * starts.
 */
#include "arwalk/exit_cleanup.h"

#include "rt/halt.h"
#include "rt/runtime.h"

namespace arwalk {
namespace {

rt::ExitProcedure displacedExitProc = nullptr;

}  // namespace

void StartExitCleanup() {
  // Call once: a second call would save CloseStrayHandles as its own successor.
  displacedExitProc = rt::ExitProc();
  rt::ExitProc() = &CloseStrayHandles;
}

void CloseStrayHandles() {
  rt::ExitProc() = displacedExitProc;
  dos::DosServices& services = rt::Dos();
  uint16_t count = services.HandleCount();
  for (uint16_t handle = dos::kPreassignedHandles; handle < count; ++handle) {
    if (services.HandleEntry(handle) == dos::kFreeHandle) continue;
    (void)services.Close(handle);  // a refused close changes nothing here
  }
}

}  // namespace arwalk
