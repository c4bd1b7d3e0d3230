// The lister's main routine: the banner and usage, the command line, the
// run order from the board's configuration to the closed list file.
#pragma once

#include <cstdint>

namespace arwalk {

/// The size of the lister's pool, the dynamic memory it runs in.
inline constexpr uint32_t kPoolSize = 150000;

/// Resets the run's state, then runs the six module start-up steps in
/// their order (diagnostics, the area filters, the list check, board
/// data, exit cleanup, list keeping) over a started run time and console.
void StartModules();

/// The main routine; it ends the program itself, always through the halt.
[[noreturn]] void RunArwalk();

/// Fills the run settings from the arguments.
void ParseCommandLine();

}  // namespace arwalk
