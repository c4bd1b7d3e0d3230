// The banner and usage text, and the version line.
#pragma once

namespace arwalk {

/// Writes the banner and the usage text to the console.
void ShowUsage();

/// Writes the usage for the host's own terms to standard output: the
/// synopsis, the DOS and the long options, the environment, the exit
/// codes and where the manual is.
void WritePlainUsage();

/// Writes "arwalk <version>" and a line end to standard output.
void WriteVersion();

}  // namespace arwalk
