// What the engine does alike on a host and on DOS: the entries' loading
// into the index, the test of one entry, the first selecting entry. What
// differs (the automaton, the sets read once) is in list_engine_host.cc
// and list_engine_dos.cc.
#include "arwalk/lists/list_engine.h"

#include "dos/far_buffer.h"
#include "rt/memory_pool.h"

namespace arwalk {
namespace {

bool IsNumberEntry(const ListEntry& entry) {
  return entry.Length() >= 2 && entry[0] == '#' && entry[1] == ':';
}

/// The longest NumberText: a sign and ten digits.
constexpr size_t kLongestNumber = 11;

/// NumberText's characters, written backwards from `end`; gives where they
/// begin. 32-bit arithmetic only: the magnitude of every int32_t fits.
char* NumberDigits(int32_t value, char* end) {
  uint32_t rest = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char* first = end;
  do {
    *--first = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) *--first = '-';
  return first;
}

bool SameText(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

/// The test of one entry: the pattern against MatchName, or the number text
/// against NumberText of the area's index.
bool ListEngine::TestCandidate(const void* context, uint16_t number, bool byNumber) {
  const auto& question = *static_cast<const Question*>(context);
  const NameInQuestion& area = question.area;
  ListEntry copy;
  const ListEntry& entry = question.engine.EntryAt(question.inPlace, number, copy);
  if (!byNumber) return question.engine.TestsPattern(number, entry, area);
  char digits[kLongestNumber];
  const char* text = NumberDigits(area.number, digits + kLongestNumber);
  const size_t length = static_cast<size_t>(digits + kLongestNumber - text);
  return IsNumberEntry(entry) && entry.Length() - 2 == length &&
         SameText(entry.Data() + 2, text, length);
}

/// Whether two entries of the list being loaded are the same text.
bool ListEngine::SameEntries(const void* context, uint16_t earlier, uint16_t number) {
  const auto& engine = *static_cast<const ListEngine*>(context);
  const auto* inPlace =
      static_cast<const uint8_t*>(dos::NearAddress(rt::BlockBuffer(engine.entries_)));
  ListEntry first;
  ListEntry second;
  const ListEntry& a = engine.EntryAt(inPlace, earlier, first);
  const ListEntry& b = engine.EntryAt(inPlace, number, second);
  return a.Length() == b.Length() && SameText(a.Data(), b.Data(), a.Length());
}

/// Records a candidate that selects, and answers no, so that the look-up
/// offers every candidate: the first in list order is the smallest.
bool ListEngine::NoteSelecting(const void* context, uint16_t number, bool byNumber) {
  auto& search = *static_cast<FirstFound*>(const_cast<void*>(context));
  const bool before = search.first == 0 || number + 1 < search.first;
  if (before && TestCandidate(&search.question, number, byNumber)) {
    search.first = static_cast<uint16_t>(number + 1);
  }
  return false;
}

uint16_t ListEngine::FirstSelecting(const char* matchName, size_t matchNameLength,
                                    int32_t areaNumber) const {
  NameInQuestion area(matchName, matchNameLength, areaNumber);
  FirstFound search{{*this, EntriesInPlace(), area}, 0};
  // Every entry that can select the area is a candidate of the index; a
  // list with an entry that matches every name selects without offering
  // any, and is tested entry by entry up to the first that selects.
  if (!SelectsEveryArea(index_)) {
    (void)LookUpFilterIndex(index_, area, NoteSelecting, &search);
    return search.first;
  }
  for (uint16_t number = 0; number < count_; ++number) {
    if (TestCandidate(&search.question, number, false) ||
        TestCandidate(&search.question, number, true)) {
      return static_cast<uint16_t>(number + 1);
    }
  }
  return 0;
}

bool ListEngine::EntrySelects(uint16_t number, const char* matchName, size_t matchNameLength,
                              int32_t areaNumber) const {
  const NameInQuestion area(matchName, matchNameLength, areaNumber);
  const Question question{*this, EntriesInPlace(), area};
  const uint16_t at = static_cast<uint16_t>(number - 1u);
  return TestCandidate(&question, at, false) || TestCandidate(&question, at, true);
}

rt::String255 NumberText(int32_t value) {
  char digits[kLongestNumber];
  char* first = NumberDigits(value, digits + kLongestNumber);
  rt::String255 result;
  result.Assign(first, static_cast<size_t>(digits + kLongestNumber - first));
  return result;
}

}  // namespace arwalk
