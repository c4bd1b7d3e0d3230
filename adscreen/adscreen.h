// The advertisement screen: the board's advertisement painted from the
// cursor as 22 rows of colour markup, then one key.
#pragma once

#include <cstdint>

#include "adscreen/command_line.h"

namespace adscreen {

/// The size of the pool. The program takes nothing from it; the run time
/// wants one all the same.
inline constexpr uint32_t kPoolSize = 1024;

/// Paints the 22 rows below the cursor (no row is cleared and the cursor
/// is not moved first), waits for one key and ends the program with exit
/// code 0. Ctrl-C ends it with "^C" and 255.
[[noreturn]] void RunAdscreen();

/// Runs as `settings` say: paints the advertisement file's rows, or the
/// ANSI art it holds, instead of the built-in rows (then the same prompt
/// and key), or checks the file, prints the built-in rows as markup, or
/// writes the .ANS file. A file that cannot be read, markup that holds a
/// character code page 437 lacks, art larger than its canvas, or a SAUCE
/// field that is not printable code page 437 ends the run with a message
/// and 1 before the screen is used.
[[noreturn]] void RunAdscreen(const RunSettings& settings);

}  // namespace adscreen
