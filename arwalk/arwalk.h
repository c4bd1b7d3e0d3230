// The lister's main routine: the banner and usage, the command line, the
// run order from the board's configuration to the closed list file.
#pragma once

#include <cstdint>

#include "arwalk/run_state.h"

namespace arwalk {

/// The size of the lister's pool, the dynamic memory it runs in.
inline constexpr uint32_t kPoolSize = 150000;

/// Runs the four module start-up steps in their order (diagnostics, the
/// list check, board data, exit cleanup) over a started run time and
/// console.
void StartModules();

/// The main routine; it ends the program itself, always through the halt.
/// It owns the run's settings, the two lists, the scan's counts, the
/// board's configuration and the list keeper, and starts the lists and
/// the keeper (the last two start-up steps) before it reads the command
/// line. With `namesInUtf8` the board's names go out in UTF-8.
[[noreturn]] void RunArwalk(bool namesInUtf8 = false);

/// Fills the run settings, a value as RunSettings{} makes it, from the
/// arguments.
void ParseCommandLine(RunSettings& settings);

/// Whether `word`, one whole argument, asks for the help or the version,
/// which the main routine answers before anything else is looked at.
bool AsksForHelpOrVersion(const char* word);

}  // namespace arwalk
