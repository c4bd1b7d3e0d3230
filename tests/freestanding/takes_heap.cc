// A heap allocation with freestanding headers only: the check must refuse
// the object this file compiles to.
#include <cstdint>

namespace probe {
uint8_t* Buffer() {
  return new uint8_t[16];
}
}  // namespace probe
