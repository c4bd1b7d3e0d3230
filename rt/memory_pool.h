// The dynamic memory pool: one arena of fixed size, taken from DOS at
// start-up, from which the working buffers are taken and released.
// Program code reaches a block only through its handle, never through a
// pointer it keeps, so the pool may lie outside the program's data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/far_buffer.h"

namespace dos {
class DosServices;
}  // namespace dos

namespace rt {

/// A block of the pool; the default value is no block.
struct Block {
  uint8_t id = 0;
  constexpr bool Valid() const { return id != 0; }
};

/// Takes a block of `size` bytes; run-time error 203 when the pool has no
/// free run that large.
Block GetMem(uint32_t size);

/// Releases the block and clears the handle.
void FreeMem(Block& block);

uint32_t BlockSize(Block block);

/// Copies between a block and program memory; a range outside the block is
/// run-time error 204.
void BlockRead(Block block, uint32_t offset, void* destination, uint32_t count);
void BlockWrite(Block block, uint32_t offset, const void* source, uint32_t count);

/// Bytes of the pool not taken by any block.
uint32_t MemAvail();

/// Run-time internals: the pool over `arena` (outside the data segment on
/// DOS), and where a block lies, for the file layer's transfers between
/// DOS and a buffer block.
void StartPool(dos::FarBuffer arena, uint32_t size);
/// The pool of `size` bytes asked of `services` at its first use (GetMem,
/// MemAvail), as StartPool over what they grant.
void StartPoolOnDemand(dos::DosServices& services, uint32_t size);
dos::FarBuffer BlockBuffer(Block block);

}  // namespace rt
