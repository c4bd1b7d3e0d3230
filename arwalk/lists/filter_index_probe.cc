#include "arwalk/lists/bits.h"
#include "arwalk/lists/filter_index.h"
#include "arwalk/lists/filter_index_build.h"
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

/// A slot of 256 for a pair, for the pairs a name has had probed.
constexpr uint8_t PairKeySlot(char first, char second) {
  return static_cast<uint8_t>(static_cast<uint8_t>(first) * 31u + static_cast<uint8_t>(second));
}

template <size_t N>
bool HasBit(const uint8_t (&bits)[N], uint16_t n) {
  return ((bits[n >> 3] >> (n & 7)) & 1) != 0;
}

// A MatchName holds at most this many characters.
constexpr size_t kLongestName = 255;

/// One name asked about: tests the candidates its keys lead to.
class Probe {
 public:
  Probe(const FilterIndex& index, NameInQuestion& name, CandidateTest test, const void* context)
      : index_(index),
        name_{name.text, name.length},
        test_(test),
        context_(context),
        holds_(name) {}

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
  bool MayMatch(uint16_t node) const { return holds_.Meets(index_, node); }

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
    if (NameHolds::Sealed(index_)) return TestSealed(bucket, TagOf(key), kind);
    return TestChain(first, TagOf(key), kind);
  }

  /// The same along the sealed chain of `bucket` (on a host; on DOS the
  /// chains stay as filed, and this is never asked).
  [[gnu::noinline]] bool TestSealed(uint16_t bucket, uint8_t tag, KeyKind kind) const {
    const SealedNode* node = NameHolds::SealedChain(index_, bucket);
    const SealedNode* const end = NameHolds::SealedChain(index_, bucket + 1);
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
  mutable NameHolds holds_;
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
