// The exit procedure that closes, at every end of the lister, each DOS
// handle from 5 upward that is still in use: files that a failure left
// open. Handles 0 to 4 (standard input, output, error, aux and printer)
// are left alone, and buffered text is not written out.
#pragma once

namespace arwalk {

/// The module's start-up step: installs CloseStrayHandles in the
/// exit-procedure slot, keeping what the slot held.
void StartExitCleanup();

/// Puts the displaced exit procedure back, then closes every handle from 5
/// up to the end of the handle table whose entry is not free. Only the
/// halt sequence calls it.
void CloseStrayHandles();

}  // namespace arwalk
