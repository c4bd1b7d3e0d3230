// --explain: why each area of FAREAS.DAT is in the list or not, one line an
// area on standard output, for an operator's questions and for scripts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arwalk/area_filter.h"
#include "arwalk/area_scan.h"
#include "rt/counted_string.h"

namespace arwalk {

/// For every area of FAREAS.DAT, one line on standard output, fields
/// separated by tabs: the area number, "listed", "excluded" or
/// "not-included", the list entry that decided it as FILE:LINE:ENTRY
/// (empty when none did), the MatchName, the Directory as stored, and the
/// host directory it names, or "-" when there is none. Control bytes of
/// names are shown as \xHH, and the board's names in UTF-8 where the
/// locale is UTF-8. Writes no list.
void ExplainAreas();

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
ExplainedDecision ExplainDecision(const char* matchName, size_t matchNameLength,
                                  uint32_t areaIndex);

/// "listed", "excluded" or "not-included".
const char* DecisionWord(AreaDecision decision);

}  // namespace arwalk
