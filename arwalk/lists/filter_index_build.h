// What the list index keeps and asks beyond its keys, chosen by build. On
// a host: what each entry needs of a name, the pre-tests that rule an
// entry out before the matcher runs (NameHolds), and the chains sealed, laid
// out one after another. On DOS the data segment has room for none of
// these: every candidate the keys offer is tried, along the chains as
// filed. For the index's files only (filter_index.cc, filter_index_keys.cc,
// filter_index_probe.cc).
#pragma once

#include <cstddef>
#include <cstdint>

#include "arwalk/lists/filter_index.h"
#include "arwalk/lists/filter_index_internal.h"

namespace arwalk {
namespace index_detail {
namespace {

#if defined(AREAWALK_REAL_MODE)

/// Filing an entry leaves nothing sealed to undo.
inline void Unseal(FilterIndex&) {}

/// An entry's needs are not kept.
inline void KeepNeeds(FilterIndex&, uint16_t, const EntryNeeds&) {}

/// No pre-test: a name meets every entry's needs, and the chains are never
/// sealed.
class NameHolds {
 public:
  explicit NameHolds(NameInQuestion&) {}
  static constexpr bool Meets(const FilterIndex&, uint16_t) { return true; }
  static constexpr bool Lacks(uint64_t, uint64_t) { return false; }
  static constexpr bool Sealed(const FilterIndex&) { return false; }
  static constexpr const SealedNode* SealedChain(const FilterIndex&, uint16_t) { return nullptr; }
};

#else

/// Filing another entry undoes the layout of the chains.
inline void Unseal(FilterIndex& index) {
  index.sealed = false;
}

/// Keeps what every name the entry at `node` matches must hold.
inline void KeepNeeds(FilterIndex& index, uint16_t node, const EntryNeeds& needs) {
  index.needs[node] = needs;
}

/// The kind of each character, for reading a name at once.
struct KindOfCharacter {
  uint8_t kind[256] = {};
  constexpr KindOfCharacter() {
    for (unsigned c = 0; c < 256; ++c)
      kind[c] = static_cast<uint8_t>(KindOf(static_cast<uint8_t>(c)));
  }
};
constexpr KindOfCharacter kKindOf;

/// The pre-tests of one name: what it holds, read once for each area.
class NameHolds {
 public:
  explicit NameHolds(NameInQuestion& name) : name_(name) {}

  /// The pre-tests of the entry at `node`.
  bool Meets(const FilterIndex& index, uint16_t node) { return Meets(index.needs[node]); }

  /// Whether the chains are laid out one after another, and where the
  /// sealed chain of `bucket` begins (that of the next bucket: where it ends).
  static bool Sealed(const FilterIndex& index) { return index.sealed; }
  static const SealedNode* SealedChain(const FilterIndex& index, uint16_t bucket) {
    return index.sealedNodes + index.sealedFirst[bucket];
  }

  bool Meets(const EntryNeeds& needs) {
    const bool asksHolds = needs.asksHolds;
    if (asksHolds && !name_.holdsRead) {
      // The tests that look at the name itself come first, so that an
      // entry they rule out, or one that asks nothing of what the name
      // holds (`[A-Z]*`), costs no reading of it.
      if (!HasPlaces(needs)) return false;
      Read();
    }
    if (asksHolds && !Holds(needs)) return false;
    return HasPlaces(needs) && HasRepeats(needs, name_.length);
  }

  /// True when the name lacks one of `characters` or of `pairs` (bits as
  /// in EntryNeeds), the name read first when it has not been.
  bool Lacks(uint64_t characters, uint64_t pairs) {
    if (!name_.holdsRead) Read();
    return ((characters & ~name_.characters) | (pairs & ~name_.pairs)) != 0;
  }

 private:
  /// Reads what the name holds; asked only when an entry is to be tested.
  void Read() {
    const char* text = name_.text;
    uint64_t characters = 0;
    uint64_t pairs = 0;
    uint64_t kindPairs = 0;
    unsigned previousKind = 0;
    for (size_t i = 0; i < name_.length; ++i) {
      const uint8_t c = static_cast<uint8_t>(text[i]);
      const unsigned kind = kKindOf.kind[c];
      characters |= CharacterBit(c);
      if (i > 0) {
        pairs |= uint64_t{1} << PairBit(text[i - 1], text[i]);
        kindPairs |= uint64_t{1} << (8 * previousKind + kind);
      }
      previousKind = kind;
    }
    name_.characters = characters;
    name_.pairs = pairs;
    name_.kindPairs = kindPairs;
    name_.holdsRead = true;
  }

  bool Holds(const EntryNeeds& needs) const {
    return (needs.characters & ~name_.characters) == 0 && (needs.pairs & ~name_.pairs) == 0 &&
           (needs.kindPairs & ~name_.kindPairs) == 0 &&
           (needs.oneOf == 0 || (needs.oneOf & name_.characters) != 0) &&
           (needs.pairOneOf == 0 || (needs.pairOneOf & name_.pairs) != 0);
  }

  /// The length, and the characters and sets at their places.
  bool HasPlaces(const EntryNeeds& needs) const {
    const size_t length = name_.length;
    return length >= needs.shortest && length <= needs.longest && HasHead(needs, length) &&
           HasTail(needs, length);
  }

  /// The character needed more than once, that often.
  bool HasRepeats(const EntryNeeds& needs, size_t length) const {
    if (needs.repeats < 2) return true;
    unsigned found = 0;
    for (size_t i = 0; i < length; ++i) {
      if (name_.text[i] == needs.repeated && ++found == needs.repeats) return true;
    }
    return false;
  }

  /// The character at `place` from the start (1: the first); place 0
  /// asks nothing.
  bool HasAt(size_t place, char c, size_t length) const {
    return place == 0 || (place <= length && name_.text[place - 1] == c);
  }

  /// The same from the end, `slack` places further in.
  bool HasFromEnd(size_t place, char c, size_t length, size_t slack) const {
    return place == 0 || (place + slack <= length && name_.text[length - place - slack] == c);
  }

  bool HasHead(const EntryNeeds& needs, size_t length) const {
    const size_t setPlace = needs.headSetPlace;
    const size_t widePlace = needs.headWidePlace;
    return HasAt(needs.headPlace, needs.headCharacter, length) &&
           HasAt(needs.headPlace2, needs.headCharacter2, length) &&
           (setPlace == 0 ||
            (setPlace <= length && (needs.headSet & CharacterBit(static_cast<uint8_t>(
                                                        name_.text[setPlace - 1]))) != 0)) &&
           (widePlace == 0 || (widePlace <= length && InSet(needs.headWide, widePlace - 1)));
  }

  /// True when the name's character at `at` is a member of `members`.
  bool InSet(const uint64_t (&members)[4], size_t at) const {
    const uint8_t c = static_cast<uint8_t>(name_.text[at]);
    return ((members[c >> 6] >> (c & 63)) & 1) != 0;
  }

  /// The characters and the set at their places from the end, within the
  /// slack of the closing `?`s.
  bool HasTail(const EntryNeeds& needs, size_t length) const {
    if (needs.tailPlace == 0 && needs.tailSetPlace == 0 && needs.tailWidePlace == 0) return true;
    for (size_t slack = 0; slack <= needs.tailSlack; ++slack) {
      if (HasTailAt(needs, length, slack)) return true;
    }
    return false;
  }

  bool HasTailAt(const EntryNeeds& needs, size_t length, size_t slack) const {
    const size_t setPlace = needs.tailSetPlace;
    const size_t widePlace = needs.tailWidePlace;
    if (!HasFromEnd(needs.tailPlace, needs.tailCharacter, length, slack) ||
        !HasFromEnd(needs.tailPlace2, needs.tailCharacter2, length, slack) ||
        (widePlace != 0 &&
         (widePlace + slack > length || !InSet(needs.tailWide, length - widePlace - slack)))) {
      return false;
    }
    return setPlace == 0 ||
           (setPlace + slack <= length &&
            (needs.tailSet &
             CharacterBit(static_cast<uint8_t>(name_.text[length - setPlace - slack]))) != 0);
  }

  NameInQuestion& name_;
};

#endif

}  // namespace
}  // namespace index_detail
}  // namespace arwalk
