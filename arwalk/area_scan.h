// The list itself: the header file copied to the top, then the Directory
// of every chosen area of FAREAS.DAT, in file order, one a line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arwalk/area_filter.h"
#include "arwalk/board_data.h"
#include "arwalk/run_state.h"
#include "rt/counted_string.h"
#include "rt/record_file.h"

namespace arwalk {

inline constexpr uint16_t kAreaRecordSize = 411;

/// One record of FAREAS.DAT. Of it the lister uses two counted strings:
/// MatchName at offset 41 and Directory at offset 59. Every length byte
/// keeps its characters inside the record. The scan reads the two fields
/// where the record lies (rt::ReadRecordInPlace); this is their layout.
struct FileAreaRecord {
  static constexpr uint16_t kMatchNameOffset = 41;
  static constexpr uint16_t kDirectoryOffset = 59;

  uint8_t bytes[kAreaRecordSize];
};
static_assert(sizeof(FileAreaRecord) == kAreaRecordSize);

/// What the run made of the areas, for --verbose: the main routine's
/// ScanCounts.
struct AreaCounts {
  uint32_t read = 0;
  uint32_t listed = 0;
  uint32_t excluded = 0;
  uint32_t notIncluded = 0;
};

/// Where an area goes: into the list, or left out by which list.
enum class AreaDecision : uint8_t { kListed, kExcluded, kNotIncluded };

/// Adds the area's decision to the counts.
void CountDecision(AreaCounts& counts, AreaDecision decision);

/// Copies the header file named by the settings' HeaderName to the output,
/// followed by two empty lines; does nothing when no header is named or it
/// cannot be opened.
void CopyHeaderFile(const RunSettings& settings);

/// Writes the Directory of every area the lists choose (with --host-paths
/// the host directory it names, with an LF) into OutputFile, reading
/// FAREAS.DAT through `areaFile`, then closes it; returns what it made of
/// the areas. The list module commits the list.
AreaCounts ScanAreas(const RunSettings& settings, const AreaLists& lists,
                     const BoardConfigRecord& BoardConfig, rt::RecordFile& areaFile);

/// Opens FAREAS.DAT in the data directory of BoardConfig for the scan, through
/// the shared open; a failed open is a run-time error 103 (the record
/// count finds the file not open), noted on the host. Returns the number
/// of records.
uint32_t OpenAreaFile(rt::RecordFile& file, const BoardConfigRecord& BoardConfig);

}  // namespace arwalk
