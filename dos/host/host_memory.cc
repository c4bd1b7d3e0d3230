#include "dos/host/host_memory.h"

#include <sys/mman.h>

#include <algorithm>

namespace dos {
namespace {

// The most a program gets from DOS: the conventional memory of a PC.
constexpr uint32_t kConventionalMemory = 640 * 1024;

}  // namespace

void UnmapBlock::operator()(uint8_t* block) const {
  munmap(block, size);
}

FarBuffer ConventionalMemory::Allocate(uint32_t requested, uint32_t* granted) {
  *granted = 0;
  if (given_) return FarBuffer{};
  given_ = true;
  uint32_t size = std::min(requested, kConventionalMemory);
  const size_t mapped = size == 0 ? 1 : size;
  void* block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return FarBuffer{};
  block_ = std::unique_ptr<uint8_t, UnmapBlock>(static_cast<uint8_t*>(block), UnmapBlock{mapped});
  *granted = size;
  return block_.get();
}

}  // namespace dos
