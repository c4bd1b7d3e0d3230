// The banner and usage text, and the version line.
#pragma once

namespace arwalk {

/// Writes the banner and the usage text to the console.
void ShowUsage();

/// Writes "arwalk <version>" and a line end to standard output.
void WriteVersion();

}  // namespace arwalk
