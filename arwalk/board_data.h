// The board's data: finding and reading CONFIG.TG, and the shared open
// of the board's files, retried as sharing_retry retries.
#pragma once

#include <cstdint>

#include "dos/dos_services.h"
#include "rt/counted_string.h"
#include "rt/file_name.h"
#include "rt/record_file.h"
#include "rt/runtime.h"

namespace arwalk {

inline constexpr uint16_t kConfigRecordSize = 7076;

/// The first 7076 bytes of CONFIG.TG as read; of them the lister uses the
/// data directory, a counted string at offset 2.
struct BoardConfigRecord {
  uint8_t bytes[kConfigRecordSize];
};
static_assert(sizeof(BoardConfigRecord) == kConfigRecordSize);

/// The module's start-up step: clears its state and runs DetectShare.
/// (The record itself, BoardConfig, is the main routine's.)
void StartBoardData();

/// Sets ShareInstalled from the file-sharing installation check.
void DetectShare();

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
void LocateBoardConfig(BoardConfigRecord& BoardConfig);

/// The data directory of BoardConfig.
rt::String255 DataDirectory(const BoardConfigRecord& BoardConfig);

/// The names of CONFIG.TG as opened, and of FAREAS.DAT: the data directory
/// and "FAREAS.DAT" with nothing between; empty until LocateBoardConfig
/// has read the configuration.
const rt::FileName& ConfigFileName();
rt::FileName AreaFileName(const BoardConfigRecord& BoardConfig);

}  // namespace arwalk
