// The engine on a host, where it has room: the automaton that answers for
// a list the index would try on many names, the entries it cannot take
// tried beside it, and the entries' sets read once into tables.
#include "arwalk/lists/list_automaton.h"
#include "arwalk/lists/list_engine.h"
#include "arwalk/lists/list_sets.h"
#include "dos/far_buffer.h"
#include "rt/memory_pool.h"

namespace arwalk {
namespace {

// Each list's automaton is made the first time a load of that list needs
// one: its constructor writes across its megabyte, which a run that loads
// no such list never touches. The two lists answer in turn, their states
// from the two ends of one arena: a list with few states leaves the room
// to the other.
ListAutomaton* FirstListAutomaton() {
  static ListAutomaton automaton;
  automaton.TakeArenaFrom(ArenaEnd::kBottom);
  return &automaton;
}

ListAutomaton* SecondListAutomaton() {
  static ListAutomaton automaton;
  automaton.TakeArenaFrom(ArenaEnd::kTop);
  return &automaton;
}

constinit ListSets firstListSets;
constinit ListSets secondListSets;
// Of the list being loaded: whether each entry can match nothing.
bool MatchesNothing[kMaxListEntries];

bool SameText(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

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
/// on the character, up to the end of the entry.
void ReadEntrySets(ListSets& sets, uint16_t number, const ListEntry& entry) {
  uint16_t(&at)[kEntryLength] = sets.at[number];
  for (uint16_t& table : at) table = 0;
  const char* text = entry.Data();
  const size_t length = entry.Length();
  PatternReach reach;
  if (!ReadPatternReach(text, length, reach)) return;
  for (uint32_t starts = reach.sets; starts != 0; starts &= starts - 1) {
    const size_t open = static_cast<size_t>(__builtin_ctz(starts));
    const size_t end = reach.setEnd[open] != 0 ? reach.setEnd[open] : length;
    at[open] = KeepSetTable(sets, text, open, length, end - open, reach);
  }
}

/// True when the index leaves some entry to be tried on many names: one
/// keyed by an inner pair or character, by a place, or by nothing.
bool IndexTriesMany(const FilterIndex& index) {
  return index.hasInnerKeys || index.hasPlacedKeys || index.restFirst != FilterIndex::kNoLink;
}

}  // namespace

void ListEngine::TakeRoom(ListRoom room) {
  const bool first = room == ListRoom::kFirst;
  sets_ = first ? &firstListSets : &secondListSets;
  automaton_ = nullptr;
  makeAutomaton_ = first ? &FirstListAutomaton : &SecondListAutomaton;
  byAutomaton_ = false;
}

void ListEngine::ClearRoom() {
  inPlace_ = nullptr;
  byAutomaton_ = false;
  if (sets_ == nullptr || sets_->tables == 0) return;
  for (uint16_t& slot : sets_->slots) slot = 0;
  sets_->tables = 0;
}

void ListEngine::NoteEntry(uint16_t number, bool matchesNothing) {
  MatchesNothing[number] = matchesNothing;
  if (sets_ != nullptr) sets_->read[number] = false;
}

bool ListEngine::TestsPattern(uint16_t number, const ListEntry& entry,
                              const NameInQuestion& area) const {
  ListSets* sets = sets_;
  if (sets == nullptr) return MatchWildcard(area.text, area.length, entry.Data(), entry.Length());
  // The entry's sets are read the first time it is tried, and kept: a
  // list its automaton answers never spends the time or the pages.
  if (!sets->read[number]) {
    ReadEntrySets(*sets, number, entry);
    sets->read[number] = true;
  }
  return MatchWildcard(area.text, area.length, entry.Data(), entry.Length(),
                       PatternSets{sets->outcomes, sets->at[number]});
}

void ListEngine::Seal() {
  inPlace_ = static_cast<const uint8_t*>(dos::NearAddress(rt::BlockBuffer(entries_)));
  SealFilterIndex(index_);
  // Only a list that needs it makes its automaton, so that the pages of one
  // that is not used are never touched.
  const bool needsAutomaton = !SelectsEveryArea(index_) && IndexTriesMany(index_);
  if (needsAutomaton && automaton_ == nullptr && makeAutomaton_ != nullptr) {
    automaton_ = makeAutomaton_();
  }
  if (automaton_ != nullptr && needsAutomaton) BuildAutomaton();
}

/// The automaton of the list's patterns, with the few it cannot take kept
/// to be tested beside it; none when they are too many.
void ListEngine::BuildAutomaton() {
  automaton_->Clear();
  besideCount_ = 0;
  const uint8_t* inPlace = EntriesInPlace();
  bool taken = true;
  for (uint16_t number = 0; number < count_ && taken; ++number) {
    ListEntry copy;
    const ListEntry& entry = EntryAt(inPlace, number, copy);
    if (MatchesNothing[number] || automaton_->Add(entry.Data(), entry.Length())) continue;
    // Too many the automaton cannot take: the index answers for the list.
    taken = besideCount_ < kMostBeside;
    if (taken) beside_[besideCount_++] = number;
  }
  if (taken) automaton_->Seal();
  byAutomaton_ = taken && automaton_->Ready();
}

bool ListEngine::Selects(NameInQuestion& area) const {
  if (SelectsEveryArea(index_)) return true;
  // The automaton answers for the patterns; the numbers are the index's.
  bool selected = false;
  if (byAutomaton_ && automaton_->Answer(area.text, area.length, &selected)) {
    if (selected) return true;
    if (besideCount_ == 0 && !index_.hasNumbers) return false;
    const Question question{*this, EntriesInPlace(), area};
    for (uint8_t k = 0; k < besideCount_; ++k) {
      if (TestCandidate(&question, beside_[k], false)) return true;
    }
    return index_.hasNumbers && LookUpNumberKeys(index_, area, TestCandidate, &question);
  }
  const Question question{*this, EntriesInPlace(), area};
  return LookUpFilterIndex(index_, area, TestCandidate, &question);
}

}  // namespace arwalk
