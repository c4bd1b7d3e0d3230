// Memory on the host: blocks from the C library's heap, and the one block
// of conventional memory a program is given.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "dos/far_buffer.h"

namespace dos {

/// Gives a block from malloc, calloc or aligned_alloc back to the C
/// library's heap.
struct FreeHeapBlock {
  void operator()(uint8_t* block) const { std::free(block); }
};

/// A block from the C library's heap, given back when it goes.
using HeapBlock = std::unique_ptr<uint8_t, FreeHeapBlock>;

/// The conventional memory of the process: the block is given once,
/// zero-filled; a second request gets nothing, as DOS has nothing left
/// after the first.
class ConventionalMemory {
 public:
  /// Up to 640 KiB of `requested`, its size in `*granted`; none (null,
  /// `*granted` 0) after the first request or when the host has none.
  FarBuffer Allocate(uint32_t requested, uint32_t* granted);

 private:
  // From calloc, which leaves the zeroed pages of a large block alone, so
  // that only what the run uses is ever touched.
  HeapBlock block_;
  bool given_ = false;
};

}  // namespace dos
