// The index of a list, built as its entries are loaded, so that testing an
// area looks only at the few entries that could select it instead of at
// every entry. The answer of a list is whether any entry selects the area,
// so the order in which entries are tried never changes it; the index only
// chooses which entries are tried, and each one it offers is then tested
// exactly as the plain test would test it.
//
// Keys. Every entry is filed under one key that any name it matches must
// carry, and a name is probed only with the keys it carries:
//   - an entry without `*`, `?` or `[` matches only the name equal to it:
//     it is keyed by its whole text;
//   - an entry that begins with plain characters, or ends with plain tokens,
//     is keyed by up to eight of them at the longer end (a name it matches
//     begins, or ends, with them); when it has both ends, the key is mixed
//     with the outermost character of the other end, and the rest of that
//     end is compared by a hash before the entry is tried;
//   - any other entry is keyed by two characters that stand side by side in
//     every name it matches (two plain characters in a row, a set of one
//     member counting as plain), or else by one character every such name
//     holds; of those, the one least common in board names is taken (by a
//     fixed order of letters), so that a key like `QZ` of `[QZ]QZX?*` or
//     `Q` of `*[!J][!J][!J]Q*` rules out nearly every name at once; an
//     entry without such a pair but with a set beside a character or another
//     set, of at most 16 pairs between them (`*[AB][CD]*`), is filed under
//     each of those pairs instead of under a common character, and so is
//     one whose pair is crowded (8 entries or more) when each of the set's
//     pairs is rarer (on a host, while spare nodes last);
//   - an entry with neither, but a run of two or more characters or sets of
//     few members at a known place from the start (before its first `*`)
//     or from the end (after its last `*`, give or take its closing `?`s),
//     as `?DOS?Q*`, `[QZ]ANS?*` or `*[AB]QU?`, is filed under each way of
//     spelling the run at each place it can stand (on a host, while spare
//     nodes last; on DOS only a run of one spelling at one place);
//   - an entry of `?`s and `*`s that ends in `*` (`*`, `?*`) matches every
//     name, and the list then selects every area;
//   - what is left (`*[A-M]*`, `?????`) is tried on every name.
// An entry that begins with "#:" is also keyed by the number its number
// text stands for, when that text is one NumberText could write.
//
// Pre-tests. Before the matcher runs on an entry, the entry's needs are set
// beside what the name holds, worked out once for each name:
//   - the characters every matching name holds (bit c % 64 of each);
//   - the pairs of adjacent characters it holds (a hash of the pair to one
//     of 64 bits);
//   - for the smallest set of a few members, that the name holds one of them;
//   - for a set beside a plain character or another set, with few pairs of
//     their characters between them, that the name holds one of the pairs;
//   - the kinds of adjacent characters (letter, digit, blank, dash, other
//     punctuation, small letter, upper half, control) where a token and the
//     one after it take one kind each: `[G-Z][0-9][A-W]` needs a letter
//     before a digit and a digit before a letter;
//   - the least and most characters of a matching name: a pattern without
//     `*` has at most one for each token, and `?` may take nothing;
//   - the rarest plain character before the first `*`, and the first one,
//     at their places from the start (`?DOS?Q*`: a Q sixth, a D second),
//     and the rarest and the last after the last `*` at their places from
//     the end, give or take the `?`s that close the entry (`*[CXA]MI?`: an
//     I last or last but one); the same for the smallest set of a few
//     members (a C, X or A third or fourth from the end);
//   - the same for a set of many members (up to three quarters of the
//     characters), negated ones among them, with all of its characters
//     (`*[!X]?????[\x01-\x1F]`: a control character last);
//   - a plain character the entry holds more than once, as many times
//     (`*MAC*MAC*`: two M).
// All of these are read from the tokens up to the first set whose end
// depends on the character it is tried on (`[A-]B]`), where the reading
// stops: what lies beyond it is not needed of a name. A pre-test only
// ever rules an entry out; one that cannot passes it on to the matcher.
//
// Identical entries are filed once: an entry equal to one already in its
// key's chain (asked of the caller, who holds the texts) gives the same
// answer, and is left out.
//
// A key leads to a chain of candidate entries in a table of fixed size. All
// of it lives in the list itself: fixed arrays, no allocation. On a host the
// chains are laid out one after another once the list is loaded, each
// candidate with the characters and pairs it needs, which rule most of them
// out where they lie. On DOS the pre-tests' masks do not fit the data
// segment beside the two lists, and are left out there: the keys alone
// choose the candidates.
//
// What a name costs here grows with the entries that its keys cannot rule
// out. On a host a list with entries the index would try on many names is
// answered by its automaton instead (list_automaton.h), which costs a step
// a character whatever the entries; the index then answers for the numbers,
// for the first selecting entry, and wherever the automaton gives up.
#pragma once

#include <cstddef>
#include <cstdint>

namespace arwalk {

inline constexpr uint16_t kFilterIndexCapacity = 1000;  // entries of a list

/// What every name an entry matches must hold.
struct EntryNeeds {
  uint64_t characters;  // bit c % 64 of each character it must hold
  uint64_t pairs;       // bit PairBit of each pair of adjacent characters
  uint64_t oneOf;       // bits of characters of which it holds one; 0: none asked
  uint64_t pairOneOf;   // pair bits of which it holds one; 0: none asked
  uint64_t kindPairs;   // bit 8 * a + b: a character of kind a just before one of kind b
  bool asksHolds;       // any of the five masks above is asked
  uint8_t shortest;     // the least and most characters it can have
  uint8_t longest;      // 255: no bound
  // A character at its place from the start (1: the first), and one at its
  // place from the end (1: the last) or up to `tailSlack` places before
  // that; place 0: none asked.
  uint8_t headPlace;  // the rarest character
  char headCharacter;
  uint8_t tailPlace;
  char tailCharacter;
  uint8_t tailSlack;
  uint8_t headPlace2;  // the character nearest that end
  char headCharacter2;
  uint8_t tailPlace2;
  char tailCharacter2;
  uint8_t repeats;  // a character it holds this many times, when 2 or more
  char repeated;
  // The same for a set of few members (its characters as bits c % 64).
  uint8_t headSetPlace;
  uint8_t tailSetPlace;
  uint64_t headSet;
  uint64_t tailSet;
  // And for a set of many members (`[!X]`, `[\x01-\x1F]`), the one of
  // fewest at each end, all of its characters.
  uint8_t headWidePlace;
  uint8_t tailWidePlace;
  uint64_t headWide[4];
  uint64_t tailWide[4];
};

/// A candidate of a chain as the chains lie once the list is loaded: its
/// entry, the tag of its key, what it is, and the characters and pairs it
/// needs (0 for a number).
struct SealedNode {
  uint64_t characters;
  uint64_t pairs;
  uint16_t entry;
  uint8_t tag;
  uint8_t role;
};

struct FilterIndex {
  // The tables' sizes only change how many candidates a name meets, never
  // an answer. On DOS both lists' indexes share the one 64 KB data segment
  // with the rest of the program's data and its stack, so they are kept
  // small there (9 KB a list); on a host they are sized for speed.
#if defined(AREAWALK_REAL_MODE)
  static constexpr unsigned kBucketBits = 9;
  static constexpr uint16_t kPairSlots = 128;
  static constexpr uint16_t kSpareNodes = 0;
  static constexpr uint16_t kPairKeyBits = 256;
#else
  static constexpr unsigned kBucketBits = 12;
  static constexpr uint16_t kPairSlots = 1024;
  static constexpr uint16_t kSpareNodes = 8192;
  static constexpr uint16_t kPairKeyBits = 4096;
#endif
  static constexpr uint16_t kBuckets = 1u << kBucketBits;
  // A pattern node for each entry, then one for its number key (or, for an
  // entry tried on every name, for its text, so that an identical one is
  // found), then spare nodes for entries filed under several pairs.
  static constexpr uint16_t kSpareFirst = 2 * kFilterIndexCapacity;
  static constexpr uint16_t kNodes = kSpareFirst + kSpareNodes;
  static constexpr uint16_t kNoLink = 0;  // links hold a node's number + 1

  bool selectsAll;
  bool hasNumbers;
  bool hasInnerKeys;      // some entry is keyed by an inner pair or character
  bool hasPlacedKeys;     // some entry is keyed at a place past an end
  uint32_t wholeLengths;  // bit n: an entry keyed whole has n characters
  // Bit c % 64: some key of that end begins with character c (a name whose
  // outer character has no bit is passed over without a look at the tables).
  uint64_t headOuters;
  uint64_t tailOuters;
  // Which lengths of head and tail keys exist, so that a name is probed
  // only at those: keys of one character in bitmaps by that character,
  // longer ones by their two outer characters, bit n-2 for n characters.
  // A pattern with both ends is filed under its key mixed with the
  // outermost character of its other end; those lengths have a set of
  // their own ([1], the high byte).
  uint8_t headSingles[2][32];
  uint8_t tailSingles[2][32];
  uint16_t headLengths[kPairSlots];
  uint16_t tailLengths[kPairSlots];
  // Keys at a known place from the start (row 0) or the end (row 1),
  // `place` characters in: bit n - 1 when a key of n characters begins
  // there, and bit c % 64 of each character a key begins with. Place 0 is
  // that of the head and tail keys.
  static constexpr unsigned kPlaces = 8;
  uint8_t placesKeyed[2];  // bit p: some key at place p
  uint8_t placedLengths[2][kPlaces];
  uint64_t placedOuters[2][kPlaces];
  // Inner keys: a bit for each pair that some entry is keyed by (on a
  // host one of its own for each pair of letters, digits, blanks and
  // dashes), so that most pairs of a name cost no look at the buckets.
  uint8_t pairKeys[kPairKeyBits / 8];
  // For each character: 1 when it is a key, 2 when some pair key begins
  // with it, so that most of a name's characters cost one look.
  uint8_t innerStarts[256];
  uint16_t bucketFirst[kBuckets];
  uint16_t restFirst;
  uint16_t restLast;
  uint16_t nodeNext[kNodes];
  uint8_t nodeTag[kNodes];  // hash bits beyond the bucket, to pass over others' keys
  /// For a pattern filed by its head, its tail, and the other way round:
  /// the length (high 4 bits) and 12 hash bits of that other end, or 0.
  uint16_t nodeOtherEnd[kFilterIndexCapacity];
  uint16_t sparesUsed;
  uint16_t spareEntry[kSpareNodes > 0 ? kSpareNodes : 1];  // the entry of each spare node
#if !defined(AREAWALK_REAL_MODE)
  EntryNeeds needs[kFilterIndexCapacity];
  // The chains laid out one after another, bucket by bucket, once every
  // entry is filed (SealFilterIndex): a walk along a chain then reads one
  // run of memory and rules out most candidates where they lie, by the
  // characters and pairs they need. Filing another entry undoes it.
  bool sealed;
  uint16_t sealedFirst[kBuckets + 1];
  SealedNode sealedNodes[kNodes];
#endif
};

/// The bit of a pair of adjacent characters in EntryNeeds::pairs.
constexpr unsigned PairBit(char first, char second) {
  return (static_cast<uint8_t>(first) * 7u + static_cast<uint8_t>(second)) & 63u;
}

/// Reads what every name `entry` matches must hold.
EntryNeeds ReadEntryNeeds(const char* entry, size_t length);

/// Empties the index. An index of zero bytes is empty too.
void ClearFilterIndex(FilterIndex& index);

/// Asked whether entry `earlier` of the list is identical to entry `number`.
using SameEntries = bool (*)(const void* context, uint16_t earlier, uint16_t number);

/// Files entry `number` (counted from 0, below 1000), whose text is
/// `entry`, under its keys; an entry `same` finds identical to one already
/// filed is left out (`same` may be null: none is).
void AddToFilterIndex(FilterIndex& index, uint16_t number, const char* entry, size_t length,
                      SameEntries same = nullptr, const void* context = nullptr);

/// Lays the chains out for the look-ups, once every entry is filed (on a
/// host; elsewhere nothing). The answers stay the same.
void SealFilterIndex(FilterIndex& index);

/// True when an entry of the list matches every name.
inline bool SelectsEveryArea(const FilterIndex& index) {
  return index.selectsAll;
}

/// Asked about one candidate: true when entry `number` selects the area,
/// by pattern, or (when `byNumber`) by its number text.
using CandidateTest = bool (*)(const void* context, uint16_t number, bool byNumber);

/// The area a list is asked about: its name, the number its NumberText is
/// that of, and what the pre-tests need to know of the name, read on the
/// first candidate of either list and kept for the other list.
struct NameInQuestion {
  NameInQuestion(const char* nameText, size_t nameLength, int32_t areaNumber)
      : text(nameText), length(nameLength), number(areaNumber) {}

  const char* text;
  size_t length;
  int32_t number;
#if !defined(AREAWALK_REAL_MODE)
  bool holdsRead = false;
  uint64_t characters = 0;  // bit c % 64 of each character
  uint64_t pairs = 0;       // bit PairBit of each pair of adjacent characters
  uint64_t kindPairs = 0;   // bit 8 * a + b: a character of kind a just before one of kind b
#endif
};

/// True when an entry selects the area in question, `test` deciding each
/// candidate. The same answer as testing every entry.
bool LookUpFilterIndex(const FilterIndex& index, NameInQuestion& name, CandidateTest test,
                       const void* context);

/// True when an entry selects the area in question by its number text.
bool LookUpNumberKeys(const FilterIndex& index, NameInQuestion& name, CandidateTest test,
                      const void* context);

/// The same for the area of `name` whose NumberText is that of `number`.
inline bool LookUpFilterIndex(const FilterIndex& index, const char* name, size_t nameLength,
                              int32_t number, CandidateTest test, const void* context) {
  NameInQuestion area(name, nameLength, number);
  return LookUpFilterIndex(index, area, test, context);
}

}  // namespace arwalk
