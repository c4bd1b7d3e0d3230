// Where code lies in a program image on the host.
#pragma once

#include <cstdint>

// The start of the program's image, set by the linker.
extern "C" const char __executable_start;

namespace dos {

/// The offset of `address` from the start of the image. A host image is
/// one flat range, so the same code has the same offset in every run,
/// wherever the image was loaded.
inline uint32_t ImageOffset(const void* address) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address) -
                               reinterpret_cast<uintptr_t>(&__executable_start));
}

}  // namespace dos
