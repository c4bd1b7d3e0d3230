// What the run time's own modules need of the halt sequence.
#pragma once

#include <cstdint>

namespace rt {

/// Ends the program with run-time error `code`, reported at `address`.
[[noreturn]] void RunErrorAt(uint16_t code, const void* address);

/// Resets the halt state; part of the run time's start-up.
void ResetHalt();

}  // namespace rt
