// --check: the entries of the include and exclude lists that select no
// area of the board at all, each with its likely cause, so that a list
// that silently keeps nothing out (a trailing blank, a byte-order mark, a
// MatchName stored in mixed case) is found before it publishes private
// areas. A run with --verbose gives the same lines on standard error, as
// warnings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arwalk/area_filter.h"
#include "arwalk/board_data.h"
#include "arwalk/run_state.h"
#include "rt/record_file.h"

namespace arwalk {

/// Forgets what earlier areas showed; part of the lister's start-up.
void StartListCheck();

/// Notes which entries of the loaded lists select the area, and which of
/// them decides it (the first in its list), whether or not the other list
/// decided the area first.
void CheckArea(const AreaLists& lists, const char* matchName, size_t matchNameLength,
               uint32_t areaIndex);

/// Reports, for a board of `records` areas: each entry that selected no
/// area as `FILE:LINE: entry "..." selects no area` with its likely
/// cause, and notes that change nothing (a byte-order mark skipped, an
/// entry never decisive). On standard output, or with `asWarnings` on
/// standard error as "arwalk: warning: " lines. True when every entry
/// selected some area.
bool ReportListCheck(const RunSettings& settings, const AreaLists& lists, uint32_t records,
                     bool asWarnings);

/// --check: loads nothing more, writes no list; reads FAREAS.DAT through
/// `areaFile`, reports
/// on standard output and ends the run: exit code 0 when every entry
/// selects some area, 1 otherwise.
[[noreturn]] void CheckLists(const RunSettings& settings, const AreaLists& lists,
                             const BoardConfigRecord& BoardConfig, rt::RecordFile& areaFile);

}  // namespace arwalk
