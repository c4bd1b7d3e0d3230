// What the list index's files share: the kinds of key, their hashes, the
// ends of a text as they are keyed, and the bits a key sets in the index
// (filter_index.cc, which clears the index and adds entries and numbers,
// filter_index_keys.cc, which files an entry under its keys,
// filter_index_needs.cc, which reads what an entry needs of a name, and
// filter_index_probe.cc, which asks the index about a name); no other module
// reads them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arwalk/lists/filter_index.h"
#include "arwalk/lists/filter_index_nodes.h"

namespace arwalk {
namespace index_detail {
// Of internal linkage in each of those files, as they were when they were
// one: the DOS build, compiled without link-time optimisation, then calls
// them as its own and keeps its code as small.
namespace {

// The longest head or tail a key holds: enough to tell most names apart,
// few enough probes for a name, and a bit for each length from 2 on in a
// byte of the length masks.
constexpr size_t kLongestEnd = 8;
constexpr size_t kLongestWhole = 31;  // the bits of wholeLengths

enum KeyKind : uint8_t {
  kWhole = 1,
  kHead = 2,
  kTail = 3,
  kNumber = 4,
  kPair = 5,
  kCharacter = 6,
  kText = 7,
  kHeadAt = 8,  // a key at a place from the start past the first
  kTailAt = 9   // the same from the end
};

// FNV-1a over the key's bytes, from a start that differs by kind. Its high
// bits, which every byte stirs, choose the bucket, and the bits below them
// the tag.
constexpr uint32_t kFnvPrime = 0x01000193;

constexpr uint32_t Seed(KeyKind kind) {
  return 0x811C9DC5u ^ (kind * 0x9E3779B1u);
}

constexpr uint32_t Step(uint32_t hash, char c) {
  return (hash ^ static_cast<uint8_t>(c)) * kFnvPrime;
}

constexpr unsigned kBucketBits = FilterIndex::kBucketBits;

constexpr uint16_t BucketOf(uint32_t key) {
  return static_cast<uint16_t>(key >> (32 - kBucketBits));
}

constexpr uint8_t TagOf(uint32_t key) {
  return static_cast<uint8_t>(key >> (32 - kBucketBits - 8));
}

uint32_t HashForward(KeyKind kind, const char* text, size_t length) {
  uint32_t hash = Seed(kind);
  for (size_t i = 0; i < length; ++i) hash = Step(hash, text[i]);
  return hash;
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
  template <KeyKind side>
  char AtEnd(size_t n) const {  // the same, the end known when compiled
    if constexpr (side == kHead) {
      return text[n];
    } else {
      return text[length - 1 - n];
    }
  }
  uint32_t Hash(KeyKind side, size_t keyLength) const {
    uint32_t hash = Seed(side);
    for (size_t n = 0; n < keyLength; ++n) hash = Step(hash, At(side, n));
    return hash;
  }
};

constexpr uint16_t PairSlot(char outer, char next) {
  return static_cast<uint16_t>(((static_cast<uint8_t>(outer) << 2) ^ static_cast<uint8_t>(next)) &
                               (FilterIndex::kPairSlots - 1));
}

using Singles = uint8_t[32];

constexpr unsigned kWithOtherShift = 8;

/// The key of a pattern with both ends: the key of the end it is filed
/// under, mixed with the outermost character of the other end, which
/// every name it matches has there too.
constexpr uint32_t WithOuter(uint32_t key, char outer) {
  return Step(key ^ 0x5Au, outer);
}

// The other end of a pattern: its length and 12 bits of its hash.
constexpr uint16_t OtherEnd(size_t length, uint32_t key) {
  return static_cast<uint16_t>(length << 12 | (key & 0xFFF));
}

/// The number of the lowest bit set (of a word that has one), in 32-bit
/// halves, which the DOS build finds without a library routine.
inline unsigned LowestBit(uint64_t bits) {
  const uint32_t low = static_cast<uint32_t>(bits);
  return low != 0 ? static_cast<unsigned>(__builtin_ctz(low))
                  : 32 + static_cast<unsigned>(__builtin_ctz(static_cast<uint32_t>(bits >> 32)));
}

/// The kind of a character, for the pairs of kinds a name holds.
constexpr unsigned KindOf(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return 0;
  if (c >= '0' && c <= '9') return 1;
  if (c == ' ') return 2;
  if (c == '-') return 3;
  if (c >= 'a' && c <= 'z') return 5;
  if (c >= 128) return 6;
  if (c < 32) return 7;
  return 4;
}

constexpr uint64_t CharacterBit(uint8_t c) {
  return uint64_t{1} << (c & 63);
}

inline uint32_t PairKey(char first, char second) {
  const char pair[2] = {first, second};
  return HashForward(kPair, pair, 2);
}

inline uint32_t CharacterKey(char c) {
  return HashForward(kCharacter, &c, 1);
}

/// The bit of a pair in FilterIndex::pairKeys.
constexpr uint16_t PairKeyBit(char first, char second) {
  if constexpr (FilterIndex::kPairKeyBits == 4096) {
    return static_cast<uint16_t>((static_cast<uint8_t>(first) & 63u) << 6 |
                                 (static_cast<uint8_t>(second) & 63u));
  } else {
    return static_cast<uint8_t>(static_cast<uint8_t>(first) * 31u + static_cast<uint8_t>(second));
  }
}

// The bits of FilterIndex::innerStarts.
constexpr uint8_t kIsCharacterKey = 1;
constexpr uint8_t kStartsPair = 2;

template <size_t N>
void SetBit(uint8_t (&bits)[N], uint16_t n) {
  bits[n >> 3] = static_cast<uint8_t>(bits[n >> 3] | 1u << (n & 7));
}

constexpr uint32_t PlacedSeed(KeyKind side, unsigned place) {
  return Seed(side == kHead ? kHeadAt : kTailAt) ^ (place * 0x85EBCA6Bu);
}

inline uint32_t HashNumber(int32_t value) {
  return (Seed(kNumber) ^ static_cast<uint32_t>(value)) * 0x9E3779B1u;
}

inline void Chain(FilterIndex& index, uint16_t node, uint32_t key) {
  const uint16_t bucket = BucketOf(key);
  index.nodeTag[node] = TagOf(key);
  index.nodeNext[node] = index.bucketFirst[bucket];
  index.bucketFirst[bucket] = LinkTo(node);
}

}  // namespace

/// Files entry `node` under its keys; false when it is left out, as
/// identical to an entry filed before.
bool AddPatternKey(FilterIndex& index, uint16_t node, const char* entry, size_t length,
                   SameEntries same, const void* context);

}  // namespace index_detail
}  // namespace arwalk
