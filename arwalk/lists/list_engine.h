// The engine of one include or exclude list: what the lister asks of a
// list, whatever answers it. It is loaded one entry at a time as the list
// file is read, and then answers whether the list selects an area, and
// which entry is the first that does: always the answer of testing every
// entry in order, one after the other.
//
// Inside, the list's index (filter_index.h) chooses which entries are
// tried on a name. On a host, where it has room, a list with entries that
// the index would try on many names is answered by its automaton
// (list_automaton.h) instead, with the entries the automaton cannot take
// tried one by one beside it, and the sets of the entries are read once
// into tables rather than at every test. On DOS the index alone answers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arwalk/lists/filter_index.h"
#include "arwalk/lists/wildcard.h"
#include "rt/counted_string.h"
#include "rt/memory_pool.h"

namespace arwalk {

inline constexpr uint16_t kMaxListEntries = kFilterIndexCapacity;
inline constexpr uint8_t kEntryLength = 20;
inline constexpr uint32_t kEntrySize = kEntryLength + 1;
inline constexpr uint32_t kEntryBlockSize = kMaxListEntries * kEntrySize;  // 21000

/// An entry as loaded: upper-cased and cut to 20 characters.
using ListEntry = rt::CountedString<kEntryLength>;
static_assert(sizeof(ListEntry) == kEntrySize);

/// Which of the lister's two lists an engine serves: each has tables of
/// its own, and their automata take their states from the two ends of one
/// arena, so that a list with few states leaves the room to the other.
enum class ListRoom : uint8_t { kFirst, kSecond };

class ListAutomaton;  // on a host: list_automaton.h
struct ListSets;      // on a host: list_sets.h

class ListEngine {
 public:
  /// Empties it for a new load. The entries it is asked about lie in
  /// `entries`, entry n (from 0) at kEntrySize * n, written there by the
  /// caller before each is added.
  void Clear(rt::Block entries) {
    ClearFilterIndex(index_);
    entries_ = entries;
    count_ = 0;
    ClearRoom();
  }

  /// Takes entry `number` (from 0, below 1000), as read from the list file.
  /// An entry that can match nothing is kept out of the index and the
  /// automaton: it selects no area.
  void Add(uint16_t number, const ListEntry& entry) {
    count_ = static_cast<uint16_t>(number + 1);
    // An entry that can match nothing (a typo such as `[A-Z`) selects no
    // area by pattern, nor by number (its `[` is no digit): leaving it out
    // changes no answer, and spares every name a look at it.
    const bool nothing = CanMatchNothing(entry.Data(), entry.Length());
    NoteEntry(number, nothing);
    if (!nothing) AddToFilterIndex(index_, number, entry.Data(), entry.Length(), SameEntries, this);
  }

  /// True when an entry selects the area, by pattern or by number. What
  /// the index reads of the name is kept in `area` for the other list.
  bool Selects(NameInQuestion& area) const;

  /// The number (from 1) of the first entry in list order that selects the
  /// area of that MatchName and NumberText; 0 when none does.
  uint16_t FirstSelecting(const char* matchName, size_t matchNameLength, int32_t areaNumber) const;

  /// True when entry `number` (from 1) selects the area of that MatchName
  /// and NumberText: the plain test of that entry alone, wherever it stands.
  bool EntrySelects(uint16_t number, const char* matchName, size_t matchNameLength,
                    int32_t areaNumber) const;

#if defined(AREAWALK_REAL_MODE)
  /// Gives the engine its list's room: on DOS there is none to give, and
  /// the engine answers by its index alone.
  void TakeRoom(ListRoom) {}

  /// Makes the engine ready to answer, once the last entry is in: on DOS
  /// the index's chains stay as filed.
  void Seal() {}
#else
  /// Gives the engine its list's room: the tables of its sets, and what
  /// makes its automaton the first time a load needs one. An engine
  /// without one answers by its index alone.
  void TakeRoom(ListRoom room);

  /// Makes the engine ready to answer, once the last entry is in: the
  /// index's chains laid out, and the automaton made where the list needs
  /// it.
  void Seal();

  /// On a host, for the tests: the automaton, and the tables of the sets,
  /// that the next loads use (none: the index alone, and sets read at each
  /// test), and what the last load made of them.
  void UseAutomaton(ListAutomaton* automaton) { automaton_ = automaton; }
  void UseSets(ListSets* sets) { sets_ = sets; }
  bool ByAutomaton() const { return byAutomaton_; }
  uint8_t BesideCount() const { return besideCount_; }
#endif

 private:
  /// The engine and the area it is asked about, for the candidates of its
  /// index.
  struct Question {
    const ListEngine& engine;
    const uint8_t* inPlace;  // the entries, when they can be read where they lie
    const NameInQuestion& area;
  };
  /// The area in question and the first entry found to select it so far.
  struct FirstFound {
    Question question;
    uint16_t first;  // entry number + 1, 0 for none
  };

  static bool TestCandidate(const void* context, uint16_t number, bool byNumber);
  static bool NoteSelecting(const void* context, uint16_t number, bool byNumber);
  static bool SameEntries(const void* context, uint16_t earlier, uint16_t number);
  /// Entry `number` where it lies, when the entries lie in the program's
  /// data; otherwise copied into `copy`.
  const ListEntry& EntryAt(const uint8_t* inPlace, uint16_t number, ListEntry& copy) const {
    if (inPlace != nullptr)
      return *reinterpret_cast<const ListEntry*>(inPlace + kEntrySize * number);
    rt::BlockRead(entries_, kEntrySize * number, &copy, kEntrySize);
    return copy;
  }

  rt::Block entries_;
  uint16_t count_ = 0;
  FilterIndex index_ = {};  // the entries by key, built as they are loaded
#if defined(AREAWALK_REAL_MODE)
  // On DOS the index alone answers, and an entry's sets are read at each
  // test: the engine has nothing else to keep or to clear. The entries lie
  // outside the data segment, and are read into a copy.
  void ClearRoom() {}
  const uint8_t* EntriesInPlace() const { return nullptr; }
  void NoteEntry(uint16_t, bool) {}
  bool TestsPattern(uint16_t, const ListEntry& entry, const NameInQuestion& area) const {
    return MatchWildcard(area.text, area.length, entry.Data(), entry.Length());
  }
#else
  // The automaton of the list, which answers instead of the index when
  // the list holds entries that the index's keys leave to be tried on many
  // names (`byAutomaton_`). None: the index alone.
  ListAutomaton* automaton_ = nullptr;
  // Where there is none yet: what makes the list's own the first time a
  // load needs one. None: the index alone.
  ListAutomaton* (*makeAutomaton_)() = nullptr;
  bool byAutomaton_ = false;
  // The few entries the automaton cannot take (a set whose end depends on
  // the character, as `[A-]B]`), tested one by one beside it.
  static constexpr uint8_t kMostBeside = 16;
  uint8_t besideCount_ = 0;
  uint16_t beside_[kMostBeside] = {};
  // Where it has room: the entries' sets as read once. None: read per test.
  ListSets* sets_ = nullptr;
  // The entries where they lie, found once the list is loaded rather than
  // for each name (a block of the pool stays where it was taken); none
  // while it loads: read into a copy.
  const uint8_t* inPlace_ = nullptr;

  void ClearRoom();
  const uint8_t* EntriesInPlace() const { return inPlace_; }
  void NoteEntry(uint16_t number, bool matchesNothing);
  bool TestsPattern(uint16_t number, const ListEntry& entry, const NameInQuestion& area) const;
  void BuildAutomaton();
#endif
};

/// The number in decimal, "-" first when negative, no leading zeros.
rt::String255 NumberText(int32_t value);

}  // namespace arwalk
