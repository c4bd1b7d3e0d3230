// How the list index's nodes are linked and what a sealed node is, for the
// index's files (filter_index.cc, and the layout of the chains of each
// build, filter_index_host.cc and filter_index_dos.cc); no other module
// reads the nodes.
#pragma once

#include <cstdint>

namespace arwalk {

/// A link names node n as n + 1, so that 0 (FilterIndex::kNoLink) ends a
/// chain.
constexpr uint16_t LinkTo(uint16_t node) {
  return static_cast<uint16_t>(node + 1);
}

constexpr uint16_t NodeOf(uint16_t link) {
  return static_cast<uint16_t>(link - 1);
}

// What a sealed node is: a pattern to test, one whose other end is compared
// first when it is met by that end's key, or a number.
enum SealedRole : uint8_t { kPatternNode = 0, kEndsNode = 1, kNumberNode = 2 };

}  // namespace arwalk
