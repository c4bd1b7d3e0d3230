// Include and exclude lists: one entry a line of a list file, upper-cased
// and cut to 20 characters. Every entry is a wildcard pattern matched
// against an area's MatchName; an entry that begins with "#:" is also an
// area number, compared as text with the area's index.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arwalk/lists/list_engine.h"
#include "rt/counted_string.h"
#include "rt/memory_pool.h"

namespace arwalk {

struct AreaFilter {
  uint16_t count = 0;  // entries loaded
  rt::Block entries;   // room for 1000 entries; entry n at 21 * (n - 1)
  ListEngine engine;   // what answers for the entries, loaded with them
  // What the load saw of the file, for --check: a byte-order mark skipped
  // before the first entry, and the entries whose lines were longer than
  // an entry (bit n - 1 for entry n).
  bool byteOrderMarkSkipped = false;
  uint8_t cutEntries[(kMaxListEntries + 7) / 8] = {};
};

/// The lists of /I and /X, empty (count 0) when the option is not given;
/// the main routine owns them and hands them to the steps that ask them.
struct AreaLists {
  AreaFilter IncludeList;
  AreaFilter ExcludeList;
};

/// The lists' start-up step: empties both lists.
void StartAreaFilters(AreaLists& lists);

/// Loads the list from the named text file through ListBuffer. An entry
/// that can match no name is kept in the list, as the user wrote it, but
/// left out of the engine's index and automaton. A file that
/// cannot be opened, and one of more than 1000 lines, is refused with a
/// message naming it and the run ends with exit code 1, before the output
/// file is touched.
void LoadAreaFilter(AreaFilter& list, const rt::String255& name);

/// True when an entry of the list selects the area, by pattern or by number:
/// the answer of testing every entry in order, found through the list's
/// engine. What the index reads of the name is kept in `area` for the
/// other list.
inline bool MatchAreaFilter(const AreaFilter& list, NameInQuestion& area) {
  return list.engine.Selects(area);
}

/// The same for the area of that MatchName and index.
inline bool MatchAreaFilter(const AreaFilter& list, const char* matchName, size_t matchNameLength,
                            uint32_t areaIndex) {
  NameInQuestion area(matchName, matchNameLength, static_cast<int32_t>(areaIndex));
  return MatchAreaFilter(list, area);
}

/// The number (from 1) of the first entry of the list that selects the
/// area, tested one after the other in list order; 0 when none does.
uint16_t FindSelectingEntry(const AreaFilter& list, const char* matchName, size_t matchNameLength,
                            uint32_t areaIndex);

/// True when entry `number` (from 1) selects the area, by pattern or by
/// number: the plain test of that entry alone, wherever it stands.
bool EntrySelectsArea(const AreaFilter& list, uint16_t number, const char* matchName,
                      size_t matchNameLength, uint32_t areaIndex);

/// True when the line of entry `number` (from 1) was longer than an entry.
inline bool EntryWasCut(const AreaFilter& list, uint16_t number) {
  const uint16_t bit = static_cast<uint16_t>(number - 1u);
  return (list.cutEntries[bit / 8] >> (bit % 8) & 1u) != 0;
}

/// Entry `number` (from 1) of the list.
ListEntry EntryOf(const AreaFilter& list, uint16_t number);

/// The capital of a letter a to z; every other byte, those above 127
/// included, unchanged.
constexpr char UpperLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

/// The text with a to z turned into capitals; every other byte unchanged.
template <size_t N>
rt::String255 UpperText(const rt::CountedString<N>& text) {
  rt::String255 result;
  for (size_t i = 0; i < text.Length(); ++i) result.Append(UpperLetter(text[i]));
  return result;
}

}  // namespace arwalk
