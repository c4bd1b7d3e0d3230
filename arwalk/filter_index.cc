#include "arwalk/filter_index.h"

#include "arwalk/wildcard.h"

namespace arwalk {
namespace {

// The longest head or tail a key holds: enough to tell most names apart,
// few enough probes for a name. The length masks have a bit for each
// length from 2 on.
constexpr size_t kLongestEnd = 8;
constexpr size_t kLongestWhole = 31;  // the bits of wholeLengths

enum KeyKind : uint8_t { kWhole = 1, kHead = 2, kTail = 3, kNumber = 4 };

// FNV-1a over the key's bytes, from a start that differs by kind, with a
// final mix so that the low bits choose the bucket and the next ones the tag.
constexpr uint32_t kFnvPrime = 0x01000193;

constexpr uint32_t Seed(KeyKind kind) {
  return 0x811C9DC5u ^ (kind * 0x9E3779B1u);
}

constexpr uint32_t Step(uint32_t hash, char c) {
  return (hash ^ static_cast<uint8_t>(c)) * kFnvPrime;
}

constexpr uint32_t Finish(uint32_t hash) {
  hash ^= hash >> 16;
  hash *= 0x85EBCA6Bu;
  return hash ^ (hash >> 13);
}

constexpr uint16_t BucketOf(uint32_t finished) {
  return static_cast<uint16_t>(finished & (FilterIndex::kBuckets - 1));
}

constexpr uint8_t TagOf(uint32_t finished) {
  return static_cast<uint8_t>(finished >> 10);
}

uint32_t HashForward(KeyKind kind, const char* text, size_t length) {
  uint32_t hash = Seed(kind);
  for (size_t i = 0; i < length; ++i) hash = Step(hash, text[i]);
  return Finish(hash);
}

// The ends of a text, as they are keyed: a head from its first character
// on, a tail from its last character back, so that a name's ends are
// hashed one character longer at a time.
struct Ends {
  const char* text;
  size_t length;

  char At(KeyKind side, size_t n) const {  // the n-th character from that end, from 0
    return side == kHead ? text[n] : text[length - 1 - n];
  }
  uint32_t Hash(KeyKind side, size_t keyLength) const {
    uint32_t hash = Seed(side);
    for (size_t n = 0; n < keyLength; ++n) hash = Step(hash, At(side, n));
    return Finish(hash);
  }
};

constexpr uint16_t PairSlot(char outer, char next) {
  return static_cast<uint16_t>(((static_cast<uint8_t>(outer) << 2) ^ static_cast<uint8_t>(next)) &
                               (FilterIndex::kPairSlots - 1));
}

uint8_t* SinglesOf(FilterIndex& index, KeyKind side) {
  return side == kHead ? index.headSingles : index.tailSingles;
}
const uint8_t* SinglesOf(const FilterIndex& index, KeyKind side) {
  return side == kHead ? index.headSingles : index.tailSingles;
}
uint8_t* LengthsOf(FilterIndex& index, KeyKind side) {
  return side == kHead ? index.headLengths : index.tailLengths;
}
const uint8_t* LengthsOf(const FilterIndex& index, KeyKind side) {
  return side == kHead ? index.headLengths : index.tailLengths;
}

/// Notes that a key of `keyLength` characters exists at that end.
void NoteKeyLength(FilterIndex& index, KeyKind side, const Ends& entry, size_t keyLength) {
  const uint8_t outer = static_cast<uint8_t>(entry.At(side, 0));
  if (keyLength == 1) {
    SinglesOf(index, side)[outer >> 3] |= static_cast<uint8_t>(1u << (outer & 7));
    return;
  }
  LengthsOf(index, side)[PairSlot(entry.At(side, 0), entry.At(side, 1))] |=
      static_cast<uint8_t>(1u << (keyLength - 2));
}

// The other end of a pattern: its length and 12 bits of its hash.
constexpr uint16_t OtherEnd(size_t length, uint32_t finished) {
  return static_cast<uint16_t>(length << 12 | (finished & 0xFFF));
}

constexpr uint16_t LinkTo(uint16_t node) {
  return static_cast<uint16_t>(node + 1);
}

constexpr uint16_t NodeOf(uint16_t link) {
  return static_cast<uint16_t>(link - 1);
}

void Chain(FilterIndex& index, uint16_t node, uint32_t finished) {
  const uint16_t bucket = BucketOf(finished);
  index.nodeTag[node] = TagOf(finished);
  index.nodeNext[node] = index.bucketFirst[bucket];
  index.bucketFirst[bucket] = LinkTo(node);
}

void AppendToRest(FilterIndex& index, uint16_t node) {
  index.nodeNext[node] = FilterIndex::kNoLink;
  if (index.restFirst == FilterIndex::kNoLink) {
    index.restFirst = LinkTo(node);
  } else {
    index.nodeNext[NodeOf(index.restLast)] = LinkTo(node);
  }
  index.restLast = LinkTo(node);
}

bool OnlyStars(const char* entry, size_t length) {
  if (length == 0) return false;
  for (size_t i = 0; i < length; ++i) {
    if (entry[i] != '*') return false;
  }
  return true;
}

constexpr size_t KeyLength(size_t plain) {
  return plain < kLongestEnd ? plain : kLongestEnd;
}

void AddPatternKey(FilterIndex& index, uint16_t node, const char* entry, size_t length) {
  const size_t head = PlainHeadLength(entry, length);
  if (head == length && length <= kLongestWhole) {
    index.wholeLengths |= uint32_t{1} << length;
    Chain(index, node, HashForward(kWhole, entry, length));
    return;
  }
  if (OnlyStars(entry, length)) {
    index.selectsAll = true;
    return;
  }
  const size_t headKey = KeyLength(head);
  const size_t tailKey = KeyLength(PlainTailLength(entry, length));
  if (headKey == 0 && tailKey == 0) {
    AppendToRest(index, node);
    return;
  }
  // Filed under the longer end; the shorter one, when there is one, is
  // checked on each name before the pattern is tried.
  const Ends ends{entry, length};
  const KeyKind side = headKey >= tailKey ? kHead : kTail;
  const KeyKind other = side == kHead ? kTail : kHead;
  const size_t keyLength = side == kHead ? headKey : tailKey;
  const size_t otherLength = side == kHead ? tailKey : headKey;
  NoteKeyLength(index, side, ends, keyLength);
  Chain(index, node, ends.Hash(side, keyLength));
  index.nodeOtherEnd[node] =
      otherLength == 0 ? 0 : OtherEnd(otherLength, ends.Hash(other, otherLength));
}

bool IsNumberEntry(const char* entry, size_t length) {
  return length >= 2 && entry[0] == '#' && entry[1] == ':';
}

/// One name asked about: tests the candidates its keys lead to.
class Probe {
 public:
  Probe(const FilterIndex& index, const char* name, size_t nameLength, CandidateTest test,
        const void* context)
      : index_(index), name_{name, nameLength}, test_(test), context_(context) {}

  bool Whole() const {
    const size_t length = name_.length;
    if (length > kLongestWhole || ((index_.wholeLengths >> length) & 1) == 0) return false;
    return Candidates(HashForward(kWhole, name_.text, length), kWhole);
  }

  /// The keys of the name's head (or tail) of every length that some
  /// pattern is filed under.
  bool End(KeyKind side) {
    const size_t length = name_.length;
    if (length == 0) return false;
    const uint8_t outer = static_cast<uint8_t>(name_.At(side, 0));
    uint32_t hash = Step(Seed(side), name_.At(side, 0));
    if (((SinglesOf(index_, side)[outer >> 3] >> (outer & 7)) & 1) != 0 &&
        Candidates(Finish(hash), side)) {
      return true;
    }
    if (length == 1) return false;
    unsigned lengths = LengthsOf(index_, side)[PairSlot(name_.At(side, 0), name_.At(side, 1))];
    for (size_t keyLength = 2; lengths != 0 && keyLength <= length; ++keyLength, lengths >>= 1) {
      hash = Step(hash, name_.At(side, keyLength - 1));
      if ((lengths & 1) != 0 && Candidates(Finish(hash), side)) return true;
    }
    return false;
  }

  bool Number(const char* text, size_t length) const {
    return index_.hasNumbers && Candidates(HashForward(kNumber, text, length), kNumber);
  }

  /// The patterns with neither end, in list order.
  bool Rest() const {
    for (uint16_t link = index_.restFirst; link != FilterIndex::kNoLink;) {
      const uint16_t node = NodeOf(link);
      if (test_(context_, node, false)) return true;
      link = index_.nodeNext[node];
    }
    return false;
  }

 private:
  /// Tests the candidates filed under the key whose finished hash is given.
  bool Candidates(uint32_t finished, KeyKind kind) const {
    const uint8_t tag = TagOf(finished);
    for (uint16_t link = index_.bucketFirst[BucketOf(finished)]; link != FilterIndex::kNoLink;) {
      const uint16_t node = NodeOf(link);
      link = index_.nodeNext[node];
      if (index_.nodeTag[node] != tag) continue;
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
      if (test_(context_, node, false)) return true;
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
  mutable uint32_t endHash_[2 * kLongestEnd];
  mutable uint32_t known_ = 0;
};

}  // namespace

void ClearFilterIndex(FilterIndex& index) {
  index.selectsAll = false;
  index.hasNumbers = false;
  index.wholeLengths = 0;
  for (uint8_t& bits : index.headSingles) bits = 0;
  for (uint8_t& bits : index.tailSingles) bits = 0;
  for (uint8_t& lengths : index.headLengths) lengths = 0;
  for (uint8_t& lengths : index.tailLengths) lengths = 0;
  for (uint16_t& first : index.bucketFirst) first = FilterIndex::kNoLink;
  index.restFirst = index.restLast = FilterIndex::kNoLink;
}

void AddToFilterIndex(FilterIndex& index, uint16_t number, const char* entry, size_t length) {
  if (number >= kFilterIndexCapacity) return;
  AddPatternKey(index, number, entry, length);
  if (!IsNumberEntry(entry, length)) return;
  index.hasNumbers = true;
  Chain(index, kFilterIndexCapacity + number, HashForward(kNumber, entry + 2, length - 2));
}

bool LookUpFilterIndex(const FilterIndex& index, const char* name, size_t nameLength,
                       const char* numberText, size_t numberLength, CandidateTest test,
                       const void* context) {
  if (index.selectsAll) return true;
  Probe probe(index, name, nameLength, test, context);
  return probe.Whole() || probe.End(kHead) || probe.End(kTail) ||
         probe.Number(numberText, numberLength) || probe.Rest();
}

}  // namespace arwalk
