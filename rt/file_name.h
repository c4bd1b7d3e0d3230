// The name a file variable keeps, NUL-terminated for DOS: the whole name
// it was given, up to 255 characters, so that no file other than the one
// named is ever opened. Callers refuse a longer name rather than cut it.
#pragma once

#include <cstddef>

#include "rt/counted_string.h"

namespace rt {

inline constexpr size_t kMaxName = 255;

struct FileName {
  char text[kMaxName + 1] = {};
  size_t length = 0;

  /// Keeps `name`, or its first 255 characters.
  void Assign(const char* name, size_t count) {
    length = count > kMaxName ? kMaxName : count;
    for (size_t i = 0; i < length; ++i) text[i] = name[i];
    text[length] = '\0';
  }
};

/// The name that `text` holds, as a file variable keeps it.
template <size_t N>
FileName NameOf(const CountedString<N>& text) {
  FileName name;
  name.Assign(text.Data(), text.Length());
  return name;
}

/// The state of a file variable.
enum class FileState : unsigned char { kClosed, kInput, kOutput, kRecords };

}  // namespace rt
