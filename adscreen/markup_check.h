// --check: what in an advertisement file would surprise its author,
// reported as NAME:LINE:COLUMN: message on standard output.
#pragma once

#include <cstdint>

#include "adscreen/rows.h"
#include "rt/counted_string.h"

namespace adscreen {

/// The width of the board's screen, past which a row wraps.
inline constexpr uint32_t kCheckedWidth = 80;
/// The rows above the cursor on a 25-row screen, which the advertisement
/// and its prompt may fill without the first rows scrolling away.
inline constexpr uint32_t kCheckedRows = 24;

/// Checks every row of `rows`, reporting each finding under `name`
/// (LINE and COLUMN counted from 1, COLUMN in characters of the line):
/// a row wider than 80 visible columns, a backquote that starts no code,
/// a code written with lower-case digits, a line cut at 255 characters or
/// whose line end is cut, and the first row that does not fit on a
/// 25-row screen with the prompt. Returns the number of findings.
uint32_t CheckRows(RowSource& rows, const rt::String255& name);

}  // namespace adscreen
