#include "arwalk/area_filter.h"

#include "arwalk/report.h"
#include "arwalk/run_state.h"
#include "arwalk/lists/wildcard.h"
#include "console/console.h"
#include "dos/far_buffer.h"
#include "rt/halt.h"
#include "rt/io_status.h"
#include "rt/text_file.h"

namespace arwalk {
namespace {

bool IsNumberEntry(const ListEntry& entry) {
  return entry.Length() >= 2 && entry[0] == '#' && entry[1] == ':';
}

/// The longest NumberText: a sign and ten digits.
constexpr size_t kLongestNumber = 11;

/// NumberText's characters, written backwards from `end`; gives where they
/// begin. 32-bit arithmetic only: the magnitude of every int32_t fits.
char* NumberDigits(int32_t value, char* end) {
  uint32_t rest = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char* first = end;
  do {
    *--first = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) *--first = '-';
  return first;
}

/// The list and the area it is asked about, for the candidates of its index.
struct AreaInQuestion {
  const AreaFilter& list;
  const uint8_t* inPlace;  // the entries, when they can be read where they lie
  const NameInQuestion& area;
};

bool SameText(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

/// Entry `number` of the list where it lies, when the list's block lies in
/// the program's data (on a host); otherwise copied into `copy`.
const ListEntry& EntryAt(const AreaFilter& list, const uint8_t* inPlace, uint16_t number,
                         ListEntry& copy) {
  if (inPlace != nullptr) return *reinterpret_cast<const ListEntry*>(inPlace + kEntrySize * number);
  rt::BlockRead(list.entries, kEntrySize * number, &copy, kEntrySize);
  return copy;
}

const uint8_t* EntriesInPlace(const AreaFilter& list) {
  return static_cast<const uint8_t*>(dos::NearAddress(rt::BlockBuffer(list.entries)));
}

#if !defined(AREAWALK_REAL_MODE)
bool ReadEntrySets(ListSets& sets, uint16_t number, const ListEntry& entry);
#endif

/// The test of one entry: the pattern against MatchName, or the number text
/// against NumberText of the area's index.
bool EntrySelects(const void* context, uint16_t number, bool byNumber) {
  const auto& question = *static_cast<const AreaInQuestion*>(context);
  const NameInQuestion& area = question.area;
  ListEntry copy;
  const ListEntry& entry = EntryAt(question.list, question.inPlace, number, copy);
  if (!byNumber) {
#if !defined(AREAWALK_REAL_MODE)
    if (ListSets* sets = question.list.sets; sets != nullptr) {
      // The entry's sets are read the first time it is tried, and kept:
      // a list its automaton answers never spends the time or the pages.
      if (!sets->read[number]) {
        (void)ReadEntrySets(*sets, number, entry);
        sets->read[number] = true;
      }
      return MatchWildcard(area.text, area.length, entry.Data(), entry.Length(),
                           PatternSets{sets->outcomes, sets->at[number]});
    }
#endif
    return MatchWildcard(area.text, area.length, entry.Data(), entry.Length());
  }
  char digits[kLongestNumber];
  const char* text = NumberDigits(area.number, digits + kLongestNumber);
  const size_t length = static_cast<size_t>(digits + kLongestNumber - text);
  return IsNumberEntry(entry) && entry.Length() - 2 == length &&
         SameText(entry.Data() + 2, text, length);
}

/// Whether two entries of the list being loaded are the same text.
bool SameListEntries(const void* context, uint16_t earlier, uint16_t number) {
  const auto& list = *static_cast<const AreaFilter*>(context);
  const uint8_t* inPlace = EntriesInPlace(list);
  ListEntry first;
  ListEntry second;
  const ListEntry& a = EntryAt(list, inPlace, earlier, first);
  const ListEntry& b = EntryAt(list, inPlace, number, second);
  return a.Length() == b.Length() && SameText(a.Data(), b.Data(), a.Length());
}

// A UTF-8 byte-order mark, as Notepad saves one, at the very start of the
// file: part of no entry, or the first entry would select nothing.
bool SkipByteOrderMark(rt::String255& line) {
  if (line.Length() < 3 || static_cast<uint8_t>(line[0]) != 0xEF ||
      static_cast<uint8_t>(line[1]) != 0xBB || static_cast<uint8_t>(line[2]) != 0xBF) {
    return false;
  }
  rt::String255 rest;
  rest.Assign(line.Data() + 3, line.Length() - 3);
  line = rest;
  return true;
}

[[noreturn]] void RefuseLongList(const rt::String255& name) {
  StopNamingFile("The list file ", name.Data(), name.Length(), " holds more than 1000 entries!",
                 "more than 1000 lines; one wildcard entry can stand for many areas");
}

}  // namespace

namespace {
#if !defined(AREAWALK_REAL_MODE)
// Each list's automaton is made the first time a load of that list needs
// one: its constructor writes across its megabyte, which a run that loads
// no such list never touches. The two lists answer in turn, their states
// from the two ends of one arena: a list with few states leaves the room
// to the other.
ListAutomaton* IncludeAutomaton() {
  static ListAutomaton automaton;
  automaton.TakeArenaFrom(ArenaEnd::kBottom);
  return &automaton;
}

ListAutomaton* ExcludeAutomaton() {
  static ListAutomaton automaton;
  automaton.TakeArenaFrom(ArenaEnd::kTop);
  return &automaton;
}

constinit ListSets includeSets;
constinit ListSets excludeSets;
// Of the list being loaded: whether each entry can match nothing.
bool MatchesNothing[kMaxListEntries];

/// The table of the set written as `key`, read from `entry` at `open`
/// (as `reach` holds it) when no set was written alike before: its
/// number + 1, or 0 when the tables are full.
uint16_t KeepSetTable(ListSets& sets, const char* entry, size_t open, size_t length,
                      size_t keyLength, const PatternReach& reach) {
  const char* key = entry + open;
  uint32_t hash = 0x811C9DC5u;
  for (size_t i = 0; i < keyLength; ++i) hash = (hash ^ static_cast<uint8_t>(key[i])) * 0x01000193u;
  uint32_t slot = (hash ^ (hash >> 16)) & (ListSets::kSlots - 1);
  for (;; slot = (slot + 1) & (ListSets::kSlots - 1)) {
    const uint16_t kept = sets.slots[slot];
    if (kept == 0) break;
    if (sets.keyLength[kept - 1] == keyLength && SameText(sets.key[kept - 1], key, keyLength))
      return kept;
  }
  if (sets.tables == ListSets::kMostTables) return 0;
  const uint16_t table = sets.tables++;
  ReadSetOutcomes(entry, open, length, reach, sets.outcomes[table]);
  sets.keyLength[table] = static_cast<uint8_t>(keyLength);
  for (size_t i = 0; i < keyLength; ++i) sets.key[table][i] = key[i];
  sets.slots[slot] = static_cast<uint16_t>(table + 1);
  return static_cast<uint16_t>(table + 1);
}

/// Reads the sets of entry `number` into the list's tables. A set is the
/// same as another written alike up to its `]`, or, when its end depends
/// on the character, up to the end of the entry. True when the entry can
/// match nothing.
bool ReadEntrySets(ListSets& sets, uint16_t number, const ListEntry& entry) {
  uint16_t(&at)[kEntryLength] = sets.at[number];
  for (uint16_t& table : at) table = 0;
  const char* text = entry.Data();
  const size_t length = entry.Length();
  PatternReach reach;
  if (!ReadPatternReach(text, length, reach)) return CanMatchNothing(text, length);
  for (uint32_t starts = reach.sets; starts != 0; starts &= starts - 1) {
    const size_t open = static_cast<size_t>(__builtin_ctz(starts));
    const size_t end = reach.setEnd[open] != 0 ? reach.setEnd[open] : length;
    at[open] = KeepSetTable(sets, text, open, length, end - open, reach);
  }
  return reach.matchesNothing;
}

void ClearSets(ListSets& sets) {
  if (sets.tables == 0) return;
  for (uint16_t& slot : sets.slots) slot = 0;
  sets.tables = 0;
}

/// True when the index leaves some entry to be tried on many names: one
/// keyed by an inner pair or character, by a place, or by nothing.
bool IndexTriesMany(const FilterIndex& index) {
  return index.hasInnerKeys || index.hasPlacedKeys || index.restFirst != FilterIndex::kNoLink;
}
#endif

/// Empties a list. Its index (some hundred kilobytes on a host) is left
/// untouched: no list is asked before one is loaded, which clears it, and
/// a run that loads none never has its pages made.
void EmptyList(AreaFilter& list) {
  list.count = 0;
  list.entries = rt::Block{};
  list.byteOrderMarkSkipped = false;
  for (uint8_t& bits : list.cutEntries) bits = 0;
#if !defined(AREAWALK_REAL_MODE)
  list.byAutomaton = false;
#endif
}
}  // namespace

void StartAreaFilters(AreaLists& lists) {
  EmptyList(lists.IncludeList);
  EmptyList(lists.ExcludeList);
#if !defined(AREAWALK_REAL_MODE)
  lists.IncludeList.sets = &includeSets;
  lists.ExcludeList.sets = &excludeSets;
  lists.IncludeList.automaton = nullptr;
  lists.ExcludeList.automaton = nullptr;
  lists.IncludeList.makeAutomaton = &IncludeAutomaton;
  lists.ExcludeList.makeAutomaton = &ExcludeAutomaton;
#endif
}

void LoadAreaFilter(AreaFilter& list, const rt::String255& name) {
  ClearFilterIndex(list.index);
#if !defined(AREAWALK_REAL_MODE)
  ListAutomaton* automaton = list.automaton;
  list.byAutomaton = false;
  if (list.sets != nullptr) ClearSets(*list.sets);
#endif
  rt::TextFile file;
  rt::AssignText(file, name);
  rt::ResetText(file);
  // A list that cannot be read would let through every area it should keep
  // out (or let in none): the run ends before the output is touched.
  if (rt::IOResult() != 0)
    StopNamingFile("Unable to open the list file ", name.Data(), name.Length(), "!");
  rt::SetTextBuffer(file, ListBuffer, kListBufferSize);
  rt::CheckIO();
  list.byteOrderMarkSkipped = false;
  for (uint8_t& bits : list.cutEntries) bits = 0;
  while (!rt::EndOfText(file)) {
    rt::ReadLine(file, LineBuffer);
    rt::CheckIO();
    if (list.count == kMaxListEntries) RefuseLongList(name);
    if (list.count == 0) list.byteOrderMarkSkipped = SkipByteOrderMark(LineBuffer);
    if (LineBuffer.Length() > kEntryLength) {
      list.cutEntries[list.count / 8] = static_cast<uint8_t>(list.cutEntries[list.count / 8] |
                                                             1u << (list.count % 8));
    }
    ++list.count;
    ListEntry entry;
    entry.Assign(UpperText(LineBuffer));
    rt::BlockWrite(list.entries, kEntrySize * (list.count - 1), &entry, kEntrySize);
    // An entry that can match nothing (a typo such as `[A-Z`) selects no
    // area by pattern, nor by number (its `[` is no digit): leaving it out
    // changes no answer, and spares every name a look at it.
#if !defined(AREAWALK_REAL_MODE)
    const bool nothing = CanMatchNothing(entry.Data(), entry.Length());
    MatchesNothing[list.count - 1] = nothing;
    if (list.sets != nullptr) list.sets->read[list.count - 1] = false;
#else
    const bool nothing = CanMatchNothing(entry.Data(), entry.Length());
#endif
    if (nothing) continue;
    AddToFilterIndex(list.index, list.count - 1, entry.Data(), entry.Length(), SameListEntries,
                     &list);
  }
  rt::CheckIO();
  rt::CloseText(file);
  rt::CheckIO();
  SealFilterIndex(list.index);
#if !defined(AREAWALK_REAL_MODE)
  // Only a list that needs it makes its automaton, so that the pages of one
  // that is not used are never touched.
  const bool needsAutomaton = !SelectsEveryArea(list.index) && IndexTriesMany(list.index);
  if (needsAutomaton && automaton == nullptr && list.makeAutomaton != nullptr) {
    automaton = list.automaton = list.makeAutomaton();
  }
  if (automaton != nullptr && needsAutomaton) {
    automaton->Clear();
    list.besideCount = 0;
    const uint8_t* inPlace = EntriesInPlace(list);
    bool taken = true;
    for (uint16_t number = 0; number < list.count && taken; ++number) {
      ListEntry copy;
      const ListEntry& entry = EntryAt(list, inPlace, number, copy);
      if (MatchesNothing[number] || automaton->Add(entry.Data(), entry.Length())) {
        continue;
      }
      // Too many the automaton cannot take: the index answers for the list.
      taken = list.besideCount < AreaFilter::kMostBeside;
      if (taken) list.beside[list.besideCount++] = number;
    }
    if (taken) automaton->Seal();
    list.byAutomaton = taken && automaton->Ready();
  }
#endif
}

bool MatchAreaFilter(const AreaFilter& list, NameInQuestion& area) {
  if (SelectsEveryArea(list.index)) return true;
#if !defined(AREAWALK_REAL_MODE)
  // The automaton answers for the patterns; the numbers are the index's.
  bool selected = false;
  if (list.byAutomaton && list.automaton->Answer(area.text, area.length, &selected)) {
    if (selected) return true;
    if (list.besideCount == 0 && !list.index.hasNumbers) return false;
    const AreaInQuestion question{list, EntriesInPlace(list), area};
    for (uint8_t k = 0; k < list.besideCount; ++k) {
      if (EntrySelects(&question, list.beside[k], false)) return true;
    }
    return list.index.hasNumbers && LookUpNumberKeys(list.index, area, EntrySelects, &question);
  }
#endif
  const AreaInQuestion question{list, EntriesInPlace(list), area};
  return LookUpFilterIndex(list.index, area, EntrySelects, &question);
}

/// The area in question and the first entry found to select it so far.
struct FirstSelecting {
  AreaInQuestion area;
  uint16_t first;  // entry number + 1, 0 for none
};

/// Records a candidate that selects, and answers no, so that the look-up
/// offers every candidate: the first in list order is the smallest.
bool NoteSelecting(const void* context, uint16_t number, bool byNumber) {
  auto& search = *static_cast<FirstSelecting*>(const_cast<void*>(context));
  const bool before = search.first == 0 || number + 1 < search.first;
  if (before && EntrySelects(&search.area, number, byNumber)) {
    search.first = static_cast<uint16_t>(number + 1);
  }
  return false;
}

uint16_t FindSelectingEntry(const AreaFilter& list, const char* matchName, size_t matchNameLength,
                            uint32_t areaIndex) {
  NameInQuestion area(matchName, matchNameLength, static_cast<int32_t>(areaIndex));
  FirstSelecting search{{list, EntriesInPlace(list), area}, 0};
  // Every entry that can select the area is a candidate of the index; a
  // list with an entry that matches every name selects without offering any, and
  // is tested entry by entry up to the first that selects.
  if (!SelectsEveryArea(list.index)) {
    (void)LookUpFilterIndex(list.index, area, NoteSelecting, &search);
    return search.first;
  }
  for (uint16_t number = 0; number < list.count; ++number) {
    if (EntrySelects(&search.area, number, false) || EntrySelects(&search.area, number, true)) {
      return static_cast<uint16_t>(number + 1);
    }
  }
  return 0;
}

bool EntrySelectsArea(const AreaFilter& list, uint16_t number, const char* matchName,
                      size_t matchNameLength, uint32_t areaIndex) {
  NameInQuestion area(matchName, matchNameLength, static_cast<int32_t>(areaIndex));
  const AreaInQuestion question{list, EntriesInPlace(list), area};
  const uint16_t at = static_cast<uint16_t>(number - 1u);
  return EntrySelects(&question, at, false) || EntrySelects(&question, at, true);
}

ListEntry EntryOf(const AreaFilter& list, uint16_t number) {
  ListEntry entry;
  rt::BlockRead(list.entries, kEntrySize * (number - 1u), &entry, kEntrySize);
  return entry;
}

rt::String255 NumberText(int32_t value) {
  char digits[kLongestNumber];
  char* first = NumberDigits(value, digits + kLongestNumber);
  rt::String255 result;
  result.Assign(first, static_cast<size_t>(digits + kLongestNumber - first));
  return result;
}

}  // namespace arwalk
