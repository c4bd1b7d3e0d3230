// Memory on the host: the one block of conventional memory a program is
// given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "dos/far_buffer.h"

namespace dos {

/// Gives `size` bytes of pages mapped for one block back to the host.
struct UnmapBlock {
  size_t size = 0;
  void operator()(uint8_t* block) const;
};

/// The conventional memory of the process: the block is given once,
/// zero-filled; a second request gets nothing, as DOS has nothing left
/// after the first.
class ConventionalMemory {
 public:
  /// Up to 640 KiB of `requested`, its size in `*granted`; none (null,
  /// `*granted` 0) after the first request or when the host has none.
  FarBuffer Allocate(uint32_t requested, uint32_t* granted);

 private:
  // Pages mapped for it alone: zeroed by the host and touched only where
  // the run uses them, with no allocator's header page before them.
  std::unique_ptr<uint8_t, UnmapBlock> block_;
  bool given_ = false;
};

}  // namespace dos
