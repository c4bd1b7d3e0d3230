// The lister's main routine: the banner and usage, the command line, the
// run order from the board's configuration to the closed list file.
#pragma once

#include <cstdint>

namespace arwalk {

/// The size of the lister's pool, the dynamic memory it runs in.
inline constexpr uint32_t kPoolSize = 150000;

/// Runs the module start-up steps in their order (board data, exit
/// cleanup, list keeping) over a started run time and console.
void StartModules();

/// The main routine; it ends the program itself, always through the halt.
[[noreturn]] void RunArwalk();

/// Fills the run settings from the arguments.
void ParseCommandLine();

}  // namespace arwalk
