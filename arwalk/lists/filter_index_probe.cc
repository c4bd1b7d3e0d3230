#include "arwalk/lists/bits.h"
#include "arwalk/lists/filter_index.h"
#include "arwalk/lists/filter_index_internal.h"
#include "arwalk/lists/filter_index_nodes.h"

namespace arwalk {
namespace {

using namespace index_detail;

const Singles& SinglesOf(const FilterIndex& index, KeyKind side, bool withOther) {
  return side == kHead ? index.headSingles[withOther] : index.tailSingles[withOther];
}
const uint16_t* LengthsOf(const FilterIndex& index, KeyKind side) {
  return side == kHead ? index.headLengths : index.tailLengths;
}

bool HasSingle(const Singles& singles, uint8_t c) {
  return ((singles[c >> 3] >> (c & 7)) & 1) != 0;
}

#if !defined(AREAWALK_REAL_MODE)
/// The kind of each character, for reading a name at once.
struct KindOfCharacter {
  uint8_t kind[256] = {};
  constexpr KindOfCharacter() {
    for (unsigned c = 0; c < 256; ++c)
      kind[c] = static_cast<uint8_t>(KindOf(static_cast<uint8_t>(c)));
  }
};
constexpr KindOfCharacter kKindOf;
#endif

/// A slot of 256 for a pair, for the pairs a name has had probed.
constexpr uint8_t PairKeySlot(char first, char second) {
  return static_cast<uint8_t>(static_cast<uint8_t>(first) * 31u + static_cast<uint8_t>(second));
}

template <size_t N>
bool HasBit(const uint8_t (&bits)[N], uint16_t n) {
  return ((bits[n >> 3] >> (n & 7)) & 1) != 0;
}

#if !defined(AREAWALK_REAL_MODE)
/// The pre-tests of one name: what it holds, read once for each area.
class NameHolds {
 public:
  explicit NameHolds(NameInQuestion& name) : name_(name) {}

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

// A MatchName holds at most this many characters.
constexpr size_t kLongestName = 255;

/// One name asked about: tests the candidates its keys lead to.
class Probe {
 public:
  Probe(const FilterIndex& index, NameInQuestion& name, CandidateTest test, const void* context)
      : index_(index),
        name_{name.text, name.length},
        test_(test),
        context_(context)
#if !defined(AREAWALK_REAL_MODE)
        ,
        holds_(name)
#endif
  {
  }

  bool Whole() const {
    const size_t length = name_.length;
    if (length > kLongestWhole || ((index_.wholeLengths >> length) & 1) == 0) return false;
    return Candidates(HashForward(kWhole, name_.text, length), kWhole);
  }

  /// The keys of the name's head (or tail) of every length that some
  /// pattern is filed under. Built for each end apart, and into the
  /// look-up itself, for it runs twice for every area.
  template <KeyKind side>
  [[gnu::always_inline]] bool End() {
    constexpr KeyKind kOther = side == kHead ? kTail : kHead;
    const size_t length = name_.length;
    if (length == 0) return false;
    const uint8_t outer = static_cast<uint8_t>(name_.template AtEnd<side>(0));
    const uint64_t outers = side == kHead ? index_.headOuters : index_.tailOuters;
    if (((outers >> (outer & 63)) & 1) == 0) return false;
    const char otherOuter = name_.template AtEnd<kOther>(0);
    uint32_t hash = Step(Seed(side), static_cast<char>(outer));
    const bool alone = HasSingle(SinglesOf(index_, side, false), outer);
    const bool withOther = HasSingle(SinglesOf(index_, side, true), outer);
    if ((alone || withOther) && Keys(alone, withOther, hash, otherOuter, side)) return true;
    if (length == 1) return false;
    unsigned lengths =
        LengthsOf(index_, side)[PairSlot(static_cast<char>(outer), name_.template AtEnd<side>(1))];
    const size_t longest = length < kLongestEnd ? length : kLongestEnd;
    for (size_t keyLength = 2; lengths != 0 && keyLength <= longest; ++keyLength, lengths >>= 1) {
      hash = Step(hash, name_.template AtEnd<side>(keyLength - 1));
      if ((lengths & (1u | 1u << kWithOtherShift)) != 0 &&
          Keys((lengths & 1) != 0, ((lengths >> kWithOtherShift) & 1) != 0, hash, otherOuter,
               side)) {
        return true;
      }
    }
    return false;
  }

  /// The keys at each place past that end of the name that some entry
  /// is filed under, of each length keyed there.
  template <KeyKind side>
  bool Placed() const {
    const unsigned row = side == kHead ? 0 : 1;
    const size_t length = name_.length;
    unsigned places = index_.placesKeyed[row];
    if (length < FilterIndex::kPlaces) places &= (1u << length) - 1;  // places within the name
    for (; places != 0; places &= places - 1) {
      const unsigned place = LowestBit(places);
      unsigned lengths = index_.placedLengths[row][place];
      const uint8_t first = static_cast<uint8_t>(name_.template AtEnd<side>(place));
      if ((index_.placedOuters[row][place] & CharacterBit(first)) == 0) continue;
      uint32_t hash = PlacedSeed(side, place);
      for (size_t n = 0; lengths != 0 && place + n < length; ++n, lengths >>= 1) {
        hash = Step(hash, name_.template AtEnd<side>(place + n));
        if ((lengths & 1) != 0 && Candidates(hash, side == kHead ? kHeadAt : kTailAt)) {
          return true;
        }
      }
    }
    return false;
  }

  bool Number(int32_t value) const {
    return index_.hasNumbers && Candidates(HashNumber(value), kNumber);
  }

  /// The inner keys the name carries: each pair of adjacent characters and
  /// each character, once.
  bool Inner() const {
    if (!index_.hasInnerKeys) return false;
    const char* text = name_.text;
    const size_t length = name_.length < kLongestName ? name_.length : kLongestName;
    uint8_t characters[32] = {};   // characters whose key has been probed
    uint16_t pairs[kLongestName];  // pairs whose key has been probed
    uint8_t pairSlots[32] = {};    // their slots
    size_t pairCount = 0;
    for (size_t i = 0; i < length; ++i) {
      const uint8_t c = static_cast<uint8_t>(text[i]);
      const uint8_t starts = index_.innerStarts[c];
      if (starts == 0) continue;
      if ((starts & kIsCharacterKey) != 0 && !HasBit(characters, c)) {
        SetBit(characters, c);
        if (Candidates(CharacterKey(text[i]), kCharacter)) return true;
      }
      if ((starts & kStartsPair) == 0 || i + 1 == length ||
          !HasBit(index_.pairKeys, PairKeyBit(text[i], text[i + 1]))) {
        continue;
      }
      // The list of pairs probed is searched only when a pair of the same
      // slot was probed before, which is seldom.
      const uint16_t pair = static_cast<uint16_t>(c << 8 | static_cast<uint8_t>(text[i + 1]));
      const uint8_t slot = PairKeySlot(text[i], text[i + 1]);
      if (HasBit(pairSlots, slot) && Probed(pairs, pairCount, pair)) continue;
      SetBit(pairSlots, slot);
      pairs[pairCount++] = pair;
      if (Candidates(PairKey(text[i], text[i + 1]), kPair)) return true;
    }
    return false;
  }

  /// The patterns keyed by nothing the name could carry.
  bool Rest() const {
    for (uint16_t link = index_.restFirst; link != FilterIndex::kNoLink;) {
      const uint16_t node = NodeOf(link);
      if (MayMatch(node) && test_(context_, node, false)) return true;
      link = index_.nodeNext[node];
    }
    return false;
  }

 private:
  /// True when `pair` is among the `count` pairs probed already.
  static bool Probed(const uint16_t* pairs, size_t count, uint16_t pair) {
    for (size_t i = 0; i < count; ++i) {
      if (pairs[i] == pair) return true;
    }
    return false;
  }

  /// The pre-tests: false when the name lacks what the entry needs.
  bool MayMatch([[maybe_unused]] uint16_t node) const {
#if defined(AREAWALK_REAL_MODE)
    return true;
#else
    return holds_.Meets(index_.needs[node]);
#endif
  }

  /// The keys of one end of the name at one length: alone, and mixed with
  /// the outermost character of the other end.
  bool Keys(bool alone, bool withOther, uint32_t key, char otherOuter, KeyKind side) const {
    if (alone && Candidates(key, side)) return true;
    return withOther && Candidates(WithOuter(key, otherOuter), side);
  }

  /// Tests the candidates filed under the key whose key hash is given.
  /// Most of a name's keys lead to an empty bucket: that is seen here,
  /// without the call that walks a chain.
  bool Candidates(uint32_t key, KeyKind kind) const {
    const uint16_t bucket = BucketOf(key);
    const uint16_t first = index_.bucketFirst[bucket];
    if (first == FilterIndex::kNoLink) return false;
#if !defined(AREAWALK_REAL_MODE)
    if (index_.sealed) return TestSealed(bucket, TagOf(key), kind);
#endif
    return TestChain(first, TagOf(key), kind);
  }

#if !defined(AREAWALK_REAL_MODE)
  /// The same along the sealed chain of `bucket`.
  [[gnu::noinline]] bool TestSealed(uint16_t bucket, uint8_t tag, KeyKind kind) const {
    const SealedNode* node = index_.sealedNodes + index_.sealedFirst[bucket];
    const SealedNode* const end = index_.sealedNodes + index_.sealedFirst[bucket + 1];
    for (; node != end; ++node) {
      if (node->tag != tag) continue;
      if (node->role == kNumberNode) {
        if (kind == kNumber && test_(context_, node->entry, true)) return true;
        continue;
      }
      if (holds_.Lacks(node->characters, node->pairs)) continue;
      if (node->role == kEndsNode && (kind == kHead || kind == kTail) &&
          !HasOtherEnd(node->entry, kind == kHead ? kTail : kHead)) {
        continue;
      }
      if (MayMatch(node->entry) && test_(context_, node->entry, false)) return true;
    }
    return false;
  }
#endif

  /// Tests the candidates of the chain from `link` whose tag is `tag`.
  [[gnu::noinline]] bool TestChain(uint16_t link, uint8_t tag, KeyKind kind) const {
    while (link != FilterIndex::kNoLink) {
      const uint16_t node = NodeOf(link);
      link = index_.nodeNext[node];
      if (index_.nodeTag[node] != tag) continue;
      if (node >= FilterIndex::kSpareFirst) {
        const uint16_t entry = index_.spareEntry[node - FilterIndex::kSpareFirst];
        if (MayMatch(entry) && test_(context_, entry, false)) return true;
        continue;
      }
      if (node >= kFilterIndexCapacity) {
        if (kind == kNumber &&
            test_(context_, static_cast<uint16_t>(node - kFilterIndexCapacity), true)) {
          return true;
        }
        continue;
      }
      if ((kind == kHead || kind == kTail) && !HasOtherEnd(node, kind == kHead ? kTail : kHead)) {
        continue;
      }
      if (MayMatch(node) && test_(context_, node, false)) return true;
    }
    return false;
  }

  /// False when the name lacks the other end of the pattern at `node`.
  /// The name's hash of each end length is worked out once.
  bool HasOtherEnd(uint16_t node, KeyKind other) const {
    const uint16_t otherEnd = index_.nodeOtherEnd[node];
    const size_t length = otherEnd >> 12;
    if (length == 0) return true;
    if (length > name_.length) return false;
    const size_t slot = (other == kHead ? 0 : kLongestEnd) + length - 1;
    if ((known_ >> slot & 1) == 0) {
      endHash_[slot] = name_.Hash(other, length);
      known_ |= 1u << slot;
    }
    return OtherEnd(length, endHash_[slot]) == otherEnd;
  }

  const FilterIndex& index_;
  const Ends name_;
  CandidateTest test_;
  const void* context_;
#if !defined(AREAWALK_REAL_MODE)
  mutable NameHolds holds_;
#endif
  mutable uint32_t endHash_[2 * kLongestEnd];
  mutable uint32_t known_ = 0;
};

}  // namespace

bool LookUpNumberKeys(const FilterIndex& index, NameInQuestion& name, CandidateTest test,
                      const void* context) {
  return index.hasNumbers && Probe(index, name, test, context).Number(name.number);
}

bool LookUpFilterIndex(const FilterIndex& index, NameInQuestion& name, CandidateTest test,
                       const void* context) {
  if (index.selectsAll) return true;
  Probe probe(index, name, test, context);
  return probe.Whole() || probe.End<kHead>() || probe.End<kTail>() || probe.Number(name.number) ||
         (index.hasPlacedKeys && (probe.Placed<kHead>() || probe.Placed<kTail>())) ||
         probe.Inner() || probe.Rest();
}
}  // namespace arwalk
