// The name a file variable keeps: at most 79 characters, NUL-terminated for
// DOS, as the file variables of DOS-era run times hold it.
#pragma once

#include <cstddef>

namespace rt {

inline constexpr size_t kMaxKeptName = 79;

struct FileName {
  char text[kMaxKeptName + 1] = {};
  size_t length = 0;

  /// Keeps the first 79 characters of `name`.
  void Assign(const char* name, size_t count) {
    length = count > kMaxKeptName ? kMaxKeptName : count;
    for (size_t i = 0; i < length; ++i) text[i] = name[i];
    text[length] = '\0';
  }
};

/// The state of a file variable.
enum class FileState : unsigned char { kClosed, kInput, kOutput, kRecords };

}  // namespace rt
