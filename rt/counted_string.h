// CountedString<N>: a length byte followed by up to N characters, the form
// of every string of both programs and of the string fields of the board's
// files. Assigning or appending more than fits keeps the first N
// characters, exactly where the originals cut.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

template <size_t N>
struct CountedString {
  static_assert(N >= 1 && N <= 255, "a counted string holds 1 to 255 characters");
  static constexpr size_t kCapacity = N;

  uint8_t length = 0;
  char chars[N] = {};

  constexpr size_t Length() const { return length; }
  constexpr bool Empty() const { return length == 0; }
  constexpr const char* Data() const { return chars; }
  constexpr char* Data() { return chars; }
  constexpr char operator[](size_t index) const { return chars[index]; }

  constexpr void Clear() { length = 0; }

  /// Replaces the content with the first N characters of `text`.
  constexpr void Assign(const char* text, size_t count) {
    length = 0;
    Append(text, count);
  }
  template <size_t M>
  constexpr void Assign(const CountedString<M>& other) {
    Assign(other.chars, other.length);
  }

  /// Adds `text` behind the content, keeping the first N characters.
  constexpr void Append(const char* text, size_t count) {
    size_t room = N - length;
    if (count > room) count = room;
    for (size_t i = 0; i < count; ++i) chars[length + i] = text[i];
    length = static_cast<uint8_t>(length + count);
  }
  template <size_t M>
  constexpr void Append(const CountedString<M>& other) {
    Append(other.chars, other.length);
  }
  constexpr void Append(char character) { Append(&character, 1); }

  /// Equal when the lengths and the bytes are equal.
  template <size_t M>
  constexpr bool operator==(const CountedString<M>& other) const {
    if (length != other.length) return false;
    for (size_t i = 0; i < length; ++i) {
      if (chars[i] != other.chars[i]) return false;
    }
    return true;
  }
};

/// Counted string of the largest capacity, the type of names and lines.
using String255 = CountedString<255>;

/// Length of a NUL-terminated byte string, for constants.
constexpr size_t TextLength(const char* text) {
  size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

/// A counted string made from a NUL-terminated constant.
template <size_t N = 255>
constexpr CountedString<N> MakeCounted(const char* text) {
  CountedString<N> result;
  result.Assign(text, TextLength(text));
  return result;
}

}  // namespace rt
