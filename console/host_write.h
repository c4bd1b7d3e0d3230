// Writing to a host descriptor (the terminal, standard error).
#pragma once

#include <cstddef>

namespace console {

/// Writes all of `bytes` to `fd`, again after an interruption. A reader
/// that has gone ends it quietly: the program goes on as a PC would with
/// its screen switched off. Safe in a signal handler.
void WriteAll(int fd, const char* bytes, size_t count);

}  // namespace console
