/*
 * Empties the index of a list and files entries in it one at a time. An entry goes in by its
 * pattern first, through AddPatternKey; one such as "#:12" then goes in a second time, under the
 * hash of its number. Clearing sets the chain heads to kNoLink, so it comes before the first entry
 * is added.
 */
#include "arwalk/lists/filter_index.h"

#include "arwalk/lists/filter_index_build.h"
#include "arwalk/lists/filter_index_internal.h"

namespace arwalk {
namespace {

using namespace index_detail;

bool IsNumberEntry(const char* entry, size_t length) {
  return length >= 2 && entry[0] == '#' && entry[1] == ':';
}

/// The value of a number text as NumberText writes one: "0", or digits
/// without a leading zero, "-" before them when negative, within 32 bits.
/// False for every other text, which no area's NumberText equals.
bool ReadNumberText(const char* text, size_t length, int32_t* value) {
  const bool negative = length > 0 && text[0] == '-';
  const size_t first = negative ? 1 : 0;
  // Refuses an empty text and a lone "-"; ten digits are enough for 2147483648.
  if (length == first || length - first > 10) return false;
  if (text[first] == '0' && (length - first > 1 || negative)) return false;
  uint32_t magnitude = 0;
  for (size_t i = first; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    const uint32_t digit = static_cast<uint32_t>(text[i] - '0');
    // Tests before multiplying, so the sum cannot wrap: after 429496729 a digit 5 passes and a 6
    // is refused.
    if (magnitude > (0xFFFFFFFFu - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  // The negative side reaches one further: "-2147483648" is read, "2147483648" is not.
  const uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  if (magnitude > limit) return false;
  *value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
  return true;
}

}  // namespace

void ClearFilterIndex(FilterIndex& index) {
  index.selectsAll = false;
  index.hasNumbers = false;
  index.wholeLengths = 0;
  index.headOuters = index.tailOuters = 0;
  for (Singles& singles : index.headSingles) {
    for (uint8_t& bits : singles) bits = 0;
  }
  for (Singles& singles : index.tailSingles) {
    for (uint8_t& bits : singles) bits = 0;
  }
  index.hasInnerKeys = false;
  index.hasPlacedKeys = false;
  index.placesKeyed[0] = index.placesKeyed[1] = 0;
  for (auto& row : index.placedLengths) {
    for (uint8_t& lengths : row) lengths = 0;
  }
  for (auto& row : index.placedOuters) {
    for (uint64_t& outers : row) outers = 0;
  }
  index.sparesUsed = 0;
  for (uint8_t& bits : index.pairKeys) bits = 0;
  for (uint8_t& bits : index.innerStarts) bits = 0;
  for (uint16_t& lengths : index.headLengths) lengths = 0;
  for (uint16_t& lengths : index.tailLengths) lengths = 0;
  for (uint16_t& first : index.bucketFirst) first = FilterIndex::kNoLink;
  index.restFirst = index.restLast = FilterIndex::kNoLink;
  Unseal(index);
}

void AddToFilterIndex(FilterIndex& index, uint16_t number, const char* entry, size_t length,
                      SameEntries same, const void* context) {
  // Returns before Unseal, so a number out of range leaves the index as it was.
  if (number >= kFilterIndexCapacity) return;
  Unseal(index);
  // An identical entry already filed gives this one's answer, by its
  // number text too.
  if (!AddPatternKey(index, number, entry, length, same, context)) return;
  int32_t value = 0;
  // "#:007" stops here and stays filed by its pattern alone.
  if (!IsNumberEntry(entry, length) || !ReadNumberText(entry + 2, length - 2, &value)) return;
  index.hasNumbers = true;
  // Links for values start at the capacity, above every entry number let in, so they never
  // coincide with one.
  Chain(index, kFilterIndexCapacity + number, HashNumber(value));
}

}  // namespace arwalk
