// What a DOS program asks of its process on the host: the words of its
// command tail, taken from the host arguments, and its environment, with
// PATH given in DOS form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/host/drive_map.h"

namespace dos {

/// The words of a command tail: `arguments` split at blanks and tabs, with
/// no quoting; empty words vanish. An argument that begins with "--" (a
/// long option) is one word as it stands.
std::vector<std::string> SplitCommandTail(const std::vector<std::string>& arguments);

class CommandTail {
 public:
  /// The tail made of the host arguments `arguments` (argv without the
  /// program name).
  explicit CommandTail(const std::vector<std::string>& arguments);

  uint32_t WordCount() const;

  /// Word `index` (from 1) cut to `capacity` bytes into `buffer`, without a
  /// terminator; its length, 0 for an index out of range.
  uint16_t Word(uint32_t index, char* buffer, uint16_t capacity) const;

 private:
  std::vector<std::string> words_;
};

/// The value of the environment setting `name` cut to `capacity` bytes
/// into `buffer`, without a terminator; returns the number of bytes
/// copied, 0 when it is not set or empty. PATH comes in DOS form, its
/// entries put on the drives of `drives`.
uint16_t EnvironmentValue(const DriveMap& drives, const char* name, char* buffer,
                          uint16_t capacity);

}  // namespace dos
