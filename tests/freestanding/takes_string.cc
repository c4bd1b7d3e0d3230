// Hosted library code where only freestanding code may stand: the check
// must refuse this file.
#include <string>

namespace probe {
unsigned long Length(const char* text) {
  return std::string(text).size();
}
}  // namespace probe
