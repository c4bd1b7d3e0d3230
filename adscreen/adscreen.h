// The advertisement screen: the board's advertisement painted from the
// cursor as 22 rows of colour markup, then one key.
#pragma once

#include <cstdint>

namespace adscreen {

/// The size of the pool. The program takes nothing from it; the run time
/// wants one all the same.
inline constexpr uint32_t kPoolSize = 1024;

/// Paints the 22 rows below the cursor (no row is cleared and the cursor
/// is not moved first), waits for one key and ends the program with exit
/// code 0. Ctrl-C ends it with "^C" and 255.
[[noreturn]] void RunAdscreen();

}  // namespace adscreen
