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

#include "arwalk/wildcard.h"
#include "tests/arwalk/wildcard_model.h"

namespace {

constexpr size_t kLongestString = 255;

/// An exactly sized copy; a zero-length one is still a distinct allocation.
std::unique_ptr<char[]> ExactCopy(const uint8_t* bytes, size_t length) {
  std::unique_ptr<char[]> copy(new char[length]);
  if (length != 0) std::memcpy(copy.get(), bytes, length);
  return copy;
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
  return 0;
}
