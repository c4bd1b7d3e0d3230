// A buffer that may lie outside the program's data: on DOS a real-mode
// segment and offset, reached only by the copies below, so that no near
// access can go past the data segment; on a host a plain pointer. The
// memory pool and the DOS transfers take it; a pointer into the data
// converts to it.
#pragma once

#include <cstdint>

namespace dos {

#if defined(AREAWALK_REAL_MODE)

extern "C" void dos_far_copy(uint32_t to, uint32_t from, uint32_t count);

struct FarBuffer {
  uint32_t far = 0;  // the segment in the high word, the offset in the low

  constexpr FarBuffer() = default;
  /// A buffer in the data segment.
  FarBuffer(const void* near) {  // NOLINT: converts implicitly, as a near pointer does
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    far = (static_cast<uint32_t>(segment) << 16) |
          static_cast<uint16_t>(reinterpret_cast<uintptr_t>(near));
  }
  static constexpr FarBuffer At(uint16_t segment, uint16_t offset) {
    FarBuffer buffer;
    buffer.far = (static_cast<uint32_t>(segment) << 16) | offset;
    return buffer;
  }
  constexpr uint16_t Segment() const { return static_cast<uint16_t>(far >> 16); }
  constexpr uint16_t Offset() const { return static_cast<uint16_t>(far); }
};

inline bool IsNull(FarBuffer buffer) {
  return buffer.far == 0;
}

/// `bytes` further on, normalised so that the offset stays below 16 and a
/// transfer of up to 65520 bytes from there cannot wrap.
inline FarBuffer Advance(FarBuffer buffer, uint32_t bytes) {
  uint32_t linear = buffer.Offset() + bytes;
  return FarBuffer::At(static_cast<uint16_t>(buffer.Segment() + (linear >> 4)),
                       static_cast<uint16_t>(linear & 0x0F));
}

inline void CopyToFar(FarBuffer to, const void* from, uint16_t count) {
  dos_far_copy(to.far, FarBuffer(from).far, count);
}

inline void CopyFromFar(void* to, FarBuffer from, uint16_t count) {
  dos_far_copy(FarBuffer(to).far, from.far, count);
}

/// Copies between two buffers that do not overlap.
inline void CopyFar(FarBuffer to, FarBuffer from, uint16_t count) {
  dos_far_copy(to.far, from.far, count);
}

inline uint8_t FarByteAt(FarBuffer buffer, uint16_t index) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%w2), %0"
               : "=q"(value)
               : "r"(buffer.Segment()), "b"(static_cast<uint16_t>(buffer.Offset() + index))
               : "memory");
  return value;
}

/// Where the buffer lies as a pointer the program may read through, or
/// null when it lies outside the data segment (always, for a pool block).
inline const void* NearAddress(FarBuffer) {
  return nullptr;
}

#else

struct FarBuffer {
  uint8_t* address = nullptr;

  constexpr FarBuffer() = default;
  /// Any buffer of the program; a read-only one is only ever written from.
  FarBuffer(const void* near)  // NOLINT: converts implicitly, as a near pointer does
      : address(static_cast<uint8_t*>(const_cast<void*>(near))) {}
};

inline bool IsNull(FarBuffer buffer) {
  return buffer.address == nullptr;
}

inline FarBuffer Advance(FarBuffer buffer, uint32_t bytes) {
  return FarBuffer(buffer.address + bytes);
}

// A copy of nothing touches neither side, which may then be null.
inline void CopyToFar(FarBuffer to, const void* from, uint16_t count) {
  if (count != 0) __builtin_memcpy(to.address, from, count);
}

/// A copy of a count not known where it is compiled. The count is hidden
/// from the compiler, which would otherwise copy short runs (a field of a
/// record, a line) with a string instruction that costs more to start than
/// the C library's copy takes.
inline void CopyCounted(void* to, const void* from, uint16_t count) {
  if (count == 0) return;
  unsigned long bytes = count;
  asm("" : "+r"(bytes));
  __builtin_memcpy(to, from, bytes);
}

inline void CopyFromFar(void* to, FarBuffer from, uint16_t count) {
  CopyCounted(to, from.address, count);
}

/// Copies between two buffers that do not overlap.
inline void CopyFar(FarBuffer to, FarBuffer from, uint16_t count) {
  CopyCounted(to.address, from.address, count);
}

inline uint8_t FarByteAt(FarBuffer buffer, uint16_t index) {
  return buffer.address[index];
}

inline const void* NearAddress(FarBuffer buffer) {
  return buffer.address;
}

#endif

}  // namespace dos
