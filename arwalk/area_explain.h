// --explain: why each area of FAREAS.DAT is in the list or not, one line an
// area on standard output, for an operator's questions and for scripts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arwalk/area_filter.h"
#include "arwalk/area_scan.h"
#include "arwalk/run_state.h"
#include "rt/counted_string.h"
#include "rt/record_file.h"

namespace arwalk {

/// For every area of FAREAS.DAT, one line on standard output, fields
/// separated by tabs: the area number, "listed", "excluded" or
/// "not-included", the list entry that decided it as FILE:LINE:ENTRY
/// (empty when none did), the MatchName, the Directory as stored, and the
/// host directory it names, or "-" when there is none. Control bytes of
/// names are shown as \xHH, and the board's names in UTF-8 where the
/// locale is UTF-8. FAREAS.DAT is read through `areaFile`. Writes no
/// list; adds the areas to the counts.
void ExplainAreas(const RunSettings& settings, const AreaLists& lists,
                  const BoardConfigRecord& BoardConfig, rt::RecordFile& areaFile,
                  AreaCounts& counts);

/// The decision about an area and the entry that took it: the list file
/// and list, and the entry's number (0 when none decided: without an
/// include list a listed area, and an area no include entry selects).
struct ExplainedDecision {
  AreaDecision decision;
  const rt::String255* file;
  const AreaFilter* list;
  uint16_t entry;
};
/// With --verbose the area is also noted for the report of list entries
/// that select nothing (list_check).
ExplainedDecision ExplainDecision(const RunSettings& settings, const AreaLists& lists,
                                  const char* matchName, size_t matchNameLength,
                                  uint32_t areaIndex);

/// "listed", "excluded" or "not-included".
const char* DecisionWord(AreaDecision decision);

}  // namespace arwalk
