// What the list index's reading of an entry gives the keys it is filed
// under (filter_index_needs.cc, which reads it, and filter_index_keys.cc,
// which files it): the rarity of characters, the few members of a set, and the
// reading itself; no other module reads them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "arwalk/lists/bits.h"
#include "arwalk/lists/filter_index.h"
#include "arwalk/lists/filter_index_internal.h"

namespace arwalk {
namespace index_detail {
namespace {

// How common a character is in board names, most common first: the
// inner key of an entry is its rarest pair or character. Every character
// not named here (X, J, Q, Z, punctuation, the upper half) counts as rare.
constexpr char kCommonCharacters[] = " EASIORNTLCDUMPGHB-YFWKV1234567890";
constexpr int kRare = sizeof kCommonCharacters - 1;
// A pair is kept in fewer names than either of its characters.
constexpr int kPairBonus = 12;

/// The rarity of each character, looked up at once.
struct RarityTable {
  uint8_t rarity[256] = {};
  constexpr RarityTable() {
    for (unsigned c = 0; c < 256; ++c) rarity[c] = kRare;
    for (int i = kRare; i-- > 0;)
      rarity[static_cast<uint8_t>(kCommonCharacters[i])] = static_cast<uint8_t>(i);
  }
};
constexpr RarityTable kRarities;

int Rarity(char c) {
  return kRarities.rarity[static_cast<uint8_t>(c)];
}

// A set of more members than this is hardly ever missing from a name.
constexpr unsigned kMostOneOf = 16;
}  // namespace

/// The members of a set, when it has few: up to kMostOneOf of them.
struct FewMembers {
  unsigned count = 0;  // all of them, even when more than are kept
  unsigned kinds = 0;  // bit k: a member of kind k; 0: no token
  uint8_t members[kMostOneOf];
};

/// What the tokens of an entry tell, read from the left up to its first
/// set that can only be read character by character.
struct Reading {
  EntryNeeds needs{};
  char pair[2] = {0, 0};
  int pairScore = -1;  // -1: no pair, no character
  char single = 0;
  int singleScore = -1;
  // The set beside a character or a set with the fewest pairs between them.
  FewMembers pairFirst;
  FewMembers pairSecond;
};

/// Reads an entry: what a name needs to match it, and the keys it offers.
Reading ReadEntry(const char* entry, size_t length);

namespace {

FewMembers ListMembers(const uint64_t (&members)[4]) {
  FewMembers few;
  for (uint64_t word : members) few.count += CountBits(word);
  if (few.count > kMostOneOf) return few;
  unsigned kept = 0;
  for (unsigned word = 0; word < 4; ++word) {
    for (uint64_t bits = members[word]; bits != 0; bits &= bits - 1) {
      few.members[kept++] = static_cast<uint8_t>(word * 64 + LowestBit(bits));
    }
  }
  return few;
}

}  // namespace
}  // namespace index_detail
}  // namespace arwalk
