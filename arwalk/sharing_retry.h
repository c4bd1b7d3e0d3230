// Opens retried over a sharing conflict: another program that holds a
// file locked for a moment (a board program rewriting it) is waited out
// rather than taken as a failure. The board's files and the list are
// opened this way.
#pragma once

#include <cstdint>

#include "dos/dos_services.h"
#include "rt/file_name.h"
#include "rt/halt.h"
#include "rt/runtime.h"

namespace arwalk {

/// Opens that fail with a sharing conflict (status 162) are tried this
/// many times in all, with a pause between two attempts, so that a lock
/// another program holds for a moment is waited out: about one second.
inline constexpr uint16_t kSharingAttempts = 101;
inline constexpr uint16_t kSharingPauseMs = 10;

/// Runs `attempt`, a call that returns an open's status, again while it
/// fails with a sharing conflict, up to kSharingAttempts in all, pausing
/// between two attempts; returns the last status. An attempt that found
/// the file locked by another run for the commit of its list is not
/// counted: runs wait for one another's commits however long they take.
/// Ctrl-C ends the wait.
template <typename Attempt>
uint16_t RetrySharingConflict(Attempt attempt) {
  uint16_t status = attempt();
  uint16_t made = 1;
  while (status == dos::kGeneralFailure && made < kSharingAttempts) {
    if (rt::Dos().TakeRefusal() != dos::Refusal::kHeldByKeeper) ++made;
    rt::Dos().Sleep(kSharingPauseMs);
    rt::PollBreak();
    status = attempt();
  }
  return status;
}

/// Writes the time-out line for the file of that name, which every
/// attempt found locked, and halts with the exit code of a handled
/// failure.
[[noreturn]] void ReportTimeOut(const rt::FileName& name);

}  // namespace arwalk
