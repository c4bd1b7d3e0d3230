// The plain test of a list, for the tests and the fuzz target only: every
// entry in order, first as a pattern (through the plain wildcard model), then,
// for an entry that begins with "#:", by its number text against the area
// index written in decimal. The indexed MatchAreaFilter must agree with it
// on every (list, name, index).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/arwalk/wildcard_model.h"

namespace arwalk_test {

/// The area index as NumberText writes it: as a signed 32-bit number.
inline std::string ModelNumberText(uint32_t areaIndex) {
  return std::to_string(static_cast<int32_t>(areaIndex));
}

inline bool ModelEntrySelects(const std::string& entry, const std::string& matchName,
                              uint32_t areaIndex) {
  if (ModelMatchWildcard(matchName.data(), matchName.size(), entry.data(), entry.size())) {
    return true;
  }
  return entry.size() >= 2 && entry[0] == '#' && entry[1] == ':' &&
         entry.substr(2) == ModelNumberText(areaIndex);
}

inline bool ModelListSelects(const std::vector<std::string>& entries, const std::string& matchName,
                             uint32_t areaIndex) {
  for (const std::string& entry : entries) {
    if (ModelEntrySelects(entry, matchName, areaIndex)) return true;
  }
  return false;
}

}  // namespace arwalk_test
