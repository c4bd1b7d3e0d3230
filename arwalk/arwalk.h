// The lister's main routine: the banner and usage, the command line, the
// run order from the board's configuration to the closed list file.
#pragma once

namespace arwalk {

/// Runs the module start-up steps in their order (board data, then exit
/// cleanup) over a started run time and console.
void StartModules();

/// The main routine; it ends the program itself, always through the halt.
[[noreturn]] void RunArwalk();

/// Writes the banner and the usage text to the console.
void ShowUsage();

/// Fills the run settings from the arguments.
void ParseCommandLine();

/// Opens the output list for appending or by creating it; returns only
/// when it is open.
void OpenOutputFile();

}  // namespace arwalk
