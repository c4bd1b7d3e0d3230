// The sets of a list's entries, each read once, on a host: the first time
// the entry is tried, so that testing an entry never reads its sets again.
// The DOS build has no room for them, and reads an entry's sets at each
// test.
#pragma once

#include <cstdint>

#include "arwalk/lists/list_engine.h"
#include "arwalk/lists/wildcard.h"

namespace arwalk {

/// A table of what each set gives on each character, one for each set
/// written alike, and for each entry the tables of its sets.
struct ListSets {
  static constexpr uint16_t kMostTables = 1024;  // more sets are read as they come
  static constexpr uint16_t kSlots = 2048;
  // Every member initialised, so that the two lists' tables are made in the
  // image (zeros) and a start spends no code or page on their 1.5 MiB.
  uint16_t tables = 0;
  SetOutcomes outcomes[kMostTables] = {};
  uint8_t keyLength[kMostTables] = {};  // each table's set as written, up to its end
  char key[kMostTables][kEntryLength] = {};
  uint16_t slots[kSlots] = {};  // the tables (number + 1; 0: none) by a hash of their sets
  uint16_t at[kMaxListEntries][kEntryLength] = {};  // by entry and position, as PatternSets
  bool read[kMaxListEntries] = {};                  // the entry's sets are in the tables
};

}  // namespace arwalk
