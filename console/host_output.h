// The console's output on a host (Linux): the controlling terminal, or
// plain text on standard error when there is none.
#pragma once

#include "console/console_output.h"

namespace console {

/// The host's output: the controlling terminal when one can be opened and
/// the program runs in its foreground, else standard error as plain UTF-8
/// text. Opening the terminal changes nothing on it.
ConsoleOutput& HostOutput();

}  // namespace console
