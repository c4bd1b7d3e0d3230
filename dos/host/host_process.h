// What a program on the host needs of its process before anything else.
#pragma once

namespace dos {

/// Puts /dev/null on each of the standard descriptors 0, 1 and 2 that is
/// closed, so that no file the program opens later takes one of their
/// numbers and receives what is meant for the console or the error
/// report. False when one is closed and /dev/null cannot be had; the
/// program must then end without opening anything.
[[nodiscard]] bool OpenStandardDescriptors();

/// True when OpenStandardDescriptors found `descriptor` (0 to 2) closed
/// and put /dev/null there: what is written to it goes nowhere.
bool StandardDescriptorClosedAtStart(int descriptor);

}  // namespace dos
