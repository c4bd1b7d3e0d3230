// Counting the bits of a word, as the list's index and its automaton need,
// with shifts and adds only: the DOS build has no library routine for it,
// and neither may the code both builds share.
#pragma once

#include <cstdint>

namespace arwalk {

/// The bits set in a word, by halves added up in place, so that a set of
/// many members (`[!J]`) costs no more than one of few.
constexpr unsigned CountBits(uint64_t bits) {
  bits = bits - ((bits >> 1) & 0x5555555555555555u);
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  bits += bits >> 8;
  bits += bits >> 16;
  bits += bits >> 32;
  return static_cast<unsigned>(bits & 0x7F);
}

static_assert(CountBits(0) == 0 && CountBits(~uint64_t{0}) == 64 &&
              CountBits(0x8000000000000001u) == 2);

}  // namespace arwalk
