#include "rt/memory_pool.h"

#include "dos/dos_services.h"

#include "rt/halt.h"
#include "rt/halt_internal.h"
#include "rt/io_status.h"

namespace rt {
namespace {

// Blocks are kept in a small table; a free run is any gap between the
// blocks in use. Sizes are rounded up to 8 bytes, as DOS-era heaps did.
constexpr uint8_t kMaxBlocks = 16;
constexpr uint32_t kGranule = 8;

struct BlockEntry {
  uint32_t offset = 0;
  uint32_t size = 0;
  bool inUse = false;
};

dos::FarBuffer poolArena;
uint32_t poolSize = 0;
BlockEntry blocks[kMaxBlocks + 1];  // entry 0 is "no block"
// The services the pool is asked of at its first use, and its size: a
// run that ends at its command line (the usage, the help) asks none.
dos::DosServices* poolSource = nullptr;
uint32_t poolRequested = 0;

void TakeRequestedArena() {
  if (poolSource == nullptr) return;
  dos::DosServices& source = *poolSource;
  uint32_t granted = 0;
  const dos::FarBuffer arena = source.AllocateMemory(poolRequested, &granted);
  StartPool(arena, granted);
}

uint32_t RoundUp(uint32_t size) {
  return (size + kGranule - 1) / kGranule * kGranule;
}

bool Overlaps(uint32_t offset, uint32_t size, const BlockEntry& entry) {
  return entry.inUse && offset < entry.offset + entry.size && entry.offset < offset + size;
}

bool RunIsFree(uint32_t offset, uint32_t size) {
  for (uint8_t id = 1; id <= kMaxBlocks; ++id) {
    if (Overlaps(offset, size, blocks[id])) return false;
  }
  return true;
}

// First fit: the lowest offset, at the start of the pool or just behind a
// block in use, where the whole size is free.
bool FindFreeRun(uint32_t size, uint32_t* offset) {
  uint32_t best = poolSize;
  bool found = false;
  auto consider = [&](uint32_t candidate) {
    if (candidate <= poolSize && size <= poolSize - candidate && RunIsFree(candidate, size) &&
        (!found || candidate < best)) {
      best = candidate;
      found = true;
    }
  };
  consider(0);
  for (uint8_t id = 1; id <= kMaxBlocks; ++id) {
    if (blocks[id].inUse) consider(blocks[id].offset + blocks[id].size);
  }
  *offset = best;
  return found;
}

const BlockEntry& EntryOf(Block block, const void* caller) {
  if (block.id == 0 || block.id > kMaxBlocks || !blocks[block.id].inUse) {
    RunErrorAt(kInvalidPointer, caller);
  }
  return blocks[block.id];
}

void CheckRange(const BlockEntry& entry, uint32_t offset, uint32_t count, const void* caller) {
  if (offset > entry.size || count > entry.size - offset) RunErrorAt(kInvalidPointer, caller);
}

// Transfers between the pool and the program's data go in pieces that a
// 16-bit count holds: `copy(done, piece)` moves `piece` bytes from `done` on.
constexpr uint32_t kPiece = 0x8000;

template <typename Copy>
void InPieces(uint32_t count, Copy copy) {
  for (uint32_t done = 0; done < count;) {
    uint16_t piece = static_cast<uint16_t>(count - done < kPiece ? count - done : kPiece);
    copy(done, piece);
    done += piece;
  }
}

}  // namespace

void StartPool(dos::FarBuffer arena, uint32_t size) {
  poolSource = nullptr;
  poolArena = arena;
  poolSize = dos::IsNull(arena) ? 0 : size;
  for (auto& entry : blocks) entry = BlockEntry{};
}

void StartPoolOnDemand(dos::DosServices& services, uint32_t size) {
  StartPool(dos::FarBuffer{}, 0);
  poolSource = &services;
  poolRequested = size;
}

[[gnu::noinline]] Block GetMem(uint32_t size) {
  TakeRequestedArena();
  uint32_t rounded = RoundUp(size == 0 ? 1 : size);
  uint32_t offset = 0;
  uint8_t id = 1;
  while (id <= kMaxBlocks && blocks[id].inUse) ++id;
  if (id > kMaxBlocks || rounded < size || !FindFreeRun(rounded, &offset)) {
    RunErrorAt(kOutOfMemory, __builtin_return_address(0));
  }
  blocks[id] = BlockEntry{offset, rounded, true};
  return Block{id};
}

[[gnu::noinline]] void FreeMem(Block& block) {
  EntryOf(block, __builtin_return_address(0));
  blocks[block.id].inUse = false;
  block = Block{};
}

[[gnu::noinline]] uint32_t BlockSize(Block block) {
  return EntryOf(block, __builtin_return_address(0)).size;
}

[[gnu::noinline]] void BlockRead(Block block, uint32_t offset, void* destination, uint32_t count) {
  const BlockEntry& entry = EntryOf(block, __builtin_return_address(0));
  CheckRange(entry, offset, count, __builtin_return_address(0));
  auto* to = static_cast<uint8_t*>(destination);
  InPieces(count, [&](uint32_t done, uint16_t piece) {
    dos::CopyFromFar(to + done, dos::Advance(poolArena, entry.offset + offset + done), piece);
  });
}

[[gnu::noinline]] void BlockWrite(Block block, uint32_t offset, const void* source,
                                  uint32_t count) {
  const BlockEntry& entry = EntryOf(block, __builtin_return_address(0));
  CheckRange(entry, offset, count, __builtin_return_address(0));
  const auto* from = static_cast<const uint8_t*>(source);
  InPieces(count, [&](uint32_t done, uint16_t piece) {
    dos::CopyToFar(dos::Advance(poolArena, entry.offset + offset + done), from + done, piece);
  });
}

uint32_t MemAvail() {
  TakeRequestedArena();
  uint32_t used = 0;
  for (uint8_t id = 1; id <= kMaxBlocks; ++id) {
    if (blocks[id].inUse) used += blocks[id].size;
  }
  return poolSize - used;
}

dos::FarBuffer BlockBuffer(Block block) {
  return dos::Advance(poolArena, EntryOf(block, __builtin_return_address(0)).offset);
}

}  // namespace rt
