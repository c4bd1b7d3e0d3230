// Start-up of the run time: binds the DOS services, takes the memory pool
// from DOS, clears the pending I/O status and sets the open mode to 2.
#pragma once

#include <cstdint>

#include "dos/dos_services.h"

namespace rt {

/// Starts the run time over `services` with a dynamic pool of `poolBytes`.
void StartRunTime(dos::DosServices& services, uint32_t poolBytes);

/// The DOS services the run time was started over.
dos::DosServices& Dos();

/// The process-wide open mode byte handed to DOS by every open of an
/// existing file; 2 (read and write, compatibility) at start.
uint8_t& FileMode();

}  // namespace rt
