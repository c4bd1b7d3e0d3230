// The index of a list, built as its entries are loaded, so that testing an
// area looks only at the few entries that could select it instead of at
// every entry.
//
// Every entry is sorted under one key that any name it matches must carry:
//   - an entry without `*`, `?` or `[` matches only the name equal to it,
//     so it is keyed by its whole text;
//   - otherwise, by up to its first eight characters when it begins with
//     plain characters, or by up to its last eight when it ends with plain
//     tokens (a name it matches begins, or ends, with them), whichever is
//     longer; the other end is then checked before the entry is tested;
//   - an entry of stars alone matches every name, and the list then
//     selects every area;
//   - the rest (`*GAMES*`, `?X?`) are tried on every name, in list order.
// An entry that begins with "#:" is also keyed by the number its number
// text stands for, when that text is one NumberText could write: it
// selects the area whose NumberText it equals.
//
// A key leads to a chain of candidate entries in a table of fixed size;
// each candidate is then tested exactly as the plain test would test it, so
// the index changes only which entries are tested, never an answer. All of
// it lives in the list itself: fixed arrays, no allocation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace arwalk {

inline constexpr uint16_t kFilterIndexCapacity = 1000;  // entries of a list

struct FilterIndex {
  // The tables' sizes only change how many candidates a name meets, never
  // an answer. On DOS both lists' indexes share the one 64 KB data segment
  // with the rest of the program's data and its stack, so they are kept
  // small there (9 KB a list); on a host they are sized for speed (21 KB).
#if defined(AREAWALK_REAL_MODE)
  static constexpr unsigned kBucketBits = 9;
  static constexpr uint16_t kPairSlots = 128;
#else
  static constexpr unsigned kBucketBits = 12;
  static constexpr uint16_t kPairSlots = 1024;
#endif
  static constexpr uint16_t kBuckets = 1u << kBucketBits;
  static constexpr uint16_t kNodes = 2 * kFilterIndexCapacity;  // pattern, then number keys
  static constexpr uint16_t kNoLink = 0;                        // links hold a node's number + 1

  bool selectsAll;
  bool hasNumbers;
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
  uint16_t bucketFirst[kBuckets];
  uint16_t restFirst;
  uint16_t restLast;
  uint16_t nodeNext[kNodes];
  uint8_t nodeTag[kNodes];  // hash bits beyond the bucket, to pass over others' keys
  /// For a pattern filed by its head, its tail, and the other way round:
  /// the length (high 4 bits) and 12 hash bits of that other end, or 0.
  uint16_t nodeOtherEnd[kFilterIndexCapacity];
};

/// Empties the index. An index of zero bytes is empty too.
void ClearFilterIndex(FilterIndex& index);

/// Files entry `number` (counted from 0, below 1000), whose text is
/// `entry`, under its keys.
void AddToFilterIndex(FilterIndex& index, uint16_t number, const char* entry, size_t length);

/// True when an entry of the list matches every name.
inline bool SelectsEveryArea(const FilterIndex& index) {
  return index.selectsAll;
}

/// Asked about one candidate: true when entry `number` selects the area,
/// by pattern, or (when `byNumber`) by its number text.
using CandidateTest = bool (*)(const void* context, uint16_t number, bool byNumber);

/// True when an entry selects the area of `name` whose NumberText is that
/// of `number`, `test` deciding each candidate. The same answer as testing
/// every entry.
bool LookUpFilterIndex(const FilterIndex& index, const char* name, size_t nameLength,
                       int32_t number, CandidateTest test, const void* context);

}  // namespace arwalk
