// The board's data: finding and reading CONFIG.TG, and the shared open
// with retry used for both of the board's files.
#pragma once

#include <cstdint>

#include "dos/dos_services.h"
#include "rt/counted_string.h"
#include "rt/file_name.h"
#include "rt/halt.h"
#include "rt/record_file.h"
#include "rt/runtime.h"

namespace arwalk {

inline constexpr uint16_t kConfigRecordSize = 7076;

/// Opens that fail with a sharing conflict (status 162) are tried this
/// many times in all, with a pause between two attempts, so that a lock
/// another program holds for a moment is waited out: about one second.
inline constexpr uint16_t kSharingAttempts = 101;
inline constexpr uint16_t kSharingPauseMs = 10;

/// The first 7076 bytes of CONFIG.TG as read; of them the lister uses the
/// data directory, a counted string at offset 2.
struct BoardConfigRecord {
  uint8_t bytes[kConfigRecordSize];
};
static_assert(sizeof(BoardConfigRecord) == kConfigRecordSize);

inline BoardConfigRecord BoardConfig;

/// The module's start-up step: clears its state and runs DetectShare.
void StartBoardData();

/// Sets ShareInstalled from the file-sharing installation check.
void DetectShare();

/// Runs `attempt`, a call that returns an open's status, again while it
/// fails with a sharing conflict, up to kSharingAttempts in all, pausing
/// between two attempts; returns the last status. Ctrl-C ends the wait.
template <typename Attempt>
uint16_t RetrySharingConflict(Attempt attempt) {
  uint16_t status = attempt();
  for (uint16_t made = 1; status == dos::kGeneralFailure && made < kSharingAttempts; ++made) {
    rt::Dos().Sleep(kSharingPauseMs);
    rt::PollBreak();
    status = attempt();
  }
  return status;
}

/// Writes the time-out line for the file of that name and halts with the
/// exit code of a handled failure.
[[noreturn]] void ReportTimeOut(const rt::FileName& name);

/// Opens the named, closed file of records in `requestedMode` when file
/// sharing is loaded (mode 2 when it is not), retrying an open that fails
/// with status 162 up to 101 attempts in all, over about a second. Leaves
/// the status of the last attempt pending; when every attempt got 162,
/// writes the time-out line and halts with exit code 1. The open mode is
/// put back on every path.
void OpenShared(rt::RecordFile& file, uint16_t recordSize, uint8_t requestedMode);

/// Finds CONFIG.TG through TELEGARD, or in the current directory and along
/// PATH, and reads its record into BoardConfig. When it cannot be opened,
/// writes the report of where it must be and halts with exit code 1. A
/// name of CONFIG.TG, or of FAREAS.DAT in the data directory, longer than
/// 255 characters is refused with a message and exit code 1, never cut.
void LocateBoardConfig();

/// The data directory of BoardConfig.
rt::String255 DataDirectory();

/// The names of CONFIG.TG as opened, and of FAREAS.DAT: the data directory
/// and "FAREAS.DAT" with nothing between; empty until LocateBoardConfig
/// has read the configuration.
const rt::FileName& ConfigFileName();
rt::FileName AreaFileName();

}  // namespace arwalk
