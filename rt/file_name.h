// The name a file variable keeps, NUL-terminated for DOS. Files of records
// keep at most 79 characters, as the board's programs hold such names;
// text files keep the whole name they were given, so that a list is never
// written to, or read from, a file other than the one named.
#pragma once

#include <cstddef>

namespace rt {

inline constexpr size_t kMaxKeptName = 79;
inline constexpr size_t kMaxName = 255;

struct FileName {
  char text[kMaxName + 1] = {};
  size_t length = 0;

  /// Keeps the first `limit` characters of `name`.
  void Assign(const char* name, size_t count, size_t limit = kMaxName) {
    if (limit > kMaxName) limit = kMaxName;
    length = count > limit ? limit : count;
    for (size_t i = 0; i < length; ++i) text[i] = name[i];
    text[length] = '\0';
  }
};

/// The state of a file variable.
enum class FileState : unsigned char { kClosed, kInput, kOutput, kRecords };

}  // namespace rt
