#include "dos/host/host_memory.h"

#include <algorithm>

namespace dos {
namespace {

// The most a program gets from DOS: the conventional memory of a PC.
constexpr uint32_t kConventionalMemory = 640 * 1024;

}  // namespace

FarBuffer ConventionalMemory::Allocate(uint32_t requested, uint32_t* granted) {
  *granted = 0;
  if (given_) return FarBuffer{};
  given_ = true;
  uint32_t size = std::min(requested, kConventionalMemory);
  block_.reset(static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1)));
  if (block_ == nullptr) return FarBuffer{};
  *granted = size;
  return block_.get();
}

}  // namespace dos
