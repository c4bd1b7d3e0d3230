// Memory outside the data segment, reached by segment and offset: the
// program segment prefix, the environment, the handle table, the text
// screen. FS serves as the segment register for these reads and writes;
// the compiled code never uses it, so nothing else needs it kept.
#pragma once

#include <cstdint>

namespace dos {

inline uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%w2), %0"
               : "=q"(value)
               : "r"(segment), "b"(offset)
               : "memory");
  return value;
}

inline uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%w2), %0"
               : "=r"(value)
               : "r"(segment), "b"(offset)
               : "memory");
  return value;
}

inline void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%w1)"
               :
               : "r"(segment), "b"(offset), "r"(value)
               : "memory");
}

/// The offset of a near pointer in the data segment.
inline uint16_t OffsetOf(const void* pointer) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

}  // namespace dos
