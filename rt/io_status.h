// The pending I/O status: one value for the whole program, 0 when nothing
// has failed. A failing operation sets it; IOResult reads and resets it;
// CheckIO ends the run with a run-time error when it is not 0.
#pragma once

#include <cstdint>

namespace rt {

/// The run time's own status codes, beside the DOS error codes.
enum IOError : uint16_t {
  kShortRecord = 100,  // a record read got fewer bytes than a record
  kDiskWrite = 101,    // a write got fewer bytes onto the disk than it gave
  kFileNotOpen = 103,
  kOutOfMemory = 203,
  kInvalidPointer = 204,
};

/// Returns the pending status and resets it to 0.
uint16_t IOResult();

/// The pending status without resetting it.
uint16_t PendingStatus();

/// Sets the pending status; a 0 clears it.
void SetIOStatus(uint16_t status);

/// Ends the run with a run-time error carrying the pending status when one
/// is pending. Called after every operation whose failure the program does
/// not handle itself.
void CheckIO();

}  // namespace rt
