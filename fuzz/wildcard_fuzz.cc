// Fuzz target for the wildcard matcher: the input is split into a text and a
// pattern, each copied into a heap buffer of exactly its length so that
// AddressSanitizer reports any read past either one, and the matcher's answer
// must agree with the plain model of the tests.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "arwalk/lists/wildcard.h"
#include "tests/arwalk/wildcard_model.h"

namespace {

constexpr size_t kLongestString = 255;

/// An exactly sized copy; a zero-length one is still a distinct allocation.
std::unique_ptr<char[]> ExactCopy(const uint8_t* bytes, size_t length) {
  std::unique_ptr<char[]> copy(new char[length]);
  if (length != 0) std::memcpy(copy.get(), bytes, length);
  return copy;
}

/// The sets a pattern can ever try (bit p for position p).
uint32_t ReachOf(const char* pattern, size_t patternLength) {
  arwalk::PatternReach reach{};
  return arwalk::ReadPatternReach(pattern, patternLength, reach) ? reach.sets : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte gives the text's length; the text follows, the pattern is
  // the rest. Both are cut to the longest counted string.
  size_t textLength = data[0];
  const uint8_t* rest = data + 1;
  size_t restLength = size - 1;
  if (textLength > restLength) textLength = restLength;
  size_t patternLength = restLength - textLength;
  if (patternLength > kLongestString) patternLength = kLongestString;

  std::unique_ptr<char[]> text = ExactCopy(rest, textLength);
  std::unique_ptr<char[]> pattern = ExactCopy(rest + textLength, patternLength);

  bool actual = arwalk::MatchWildcard(text.get(), textLength, pattern.get(), patternLength);
  bool expected =
      arwalk_test::ModelMatchWildcard(text.get(), textLength, pattern.get(), patternLength);
  if (actual != expected) {
    std::fprintf(stderr, "MatchWildcard gives %d, the model %d (text %zu bytes, pattern %zu)\n",
                 actual, expected, textLength, patternLength);
    std::abort();
  }
  // The same with the pattern's sets read once into tables, and a pattern
  // said to match nothing must not match.
  if (patternLength <= 32) {
    static arwalk::SetOutcomes tables[32];
    uint16_t at[32] = {};
    uint16_t count = 0;
    for (uint32_t starts = ReachOf(pattern.get(), patternLength); starts != 0;
         starts &= starts - 1) {
      const size_t open = static_cast<size_t>(__builtin_ctz(starts));
      arwalk::ReadSetOutcomes(pattern.get(), open, patternLength, tables[count]);
      at[open] = ++count;
    }
    std::unique_ptr<uint16_t[]> exactAt(new uint16_t[patternLength + 1]);
    for (size_t i = 0; i < patternLength; ++i) exactAt[i] = at[i];
    const bool withTables =
        arwalk::MatchWildcard(text.get(), textLength, pattern.get(), patternLength,
                              arwalk::PatternSets{tables, exactAt.get()});
    if (withTables != expected ||
        (expected && arwalk::CanMatchNothing(pattern.get(), patternLength))) {
      std::fprintf(stderr, "with its sets read once %d, the model %d\n", withTables, expected);
      std::abort();
    }
  }
  return 0;
}
