// Fuzz target for the index of a list and for its automaton: the input
// gives a list of entries, a name and an area index; the index, with every
// candidate it offers tested exactly, must give the answer of the plain test
// of every entry in order, whatever keys, pre-tests and left-out identical
// entries chose the candidates; and the automaton, with the entries it
// cannot take tried beside it, the plain test's answer by pattern. As the
// lister does, entries that can match nothing are left out of both (and
// must match nothing); and now and then the automaton has room for two
// states only, so that it drops them and makes them again on nearly every
// step.
// Entries and the name are exactly sized heap copies, so that
// AddressSanitizer reports any read past one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "arwalk/lists/filter_index.h"
#include "arwalk/lists/list_automaton.h"
#include "arwalk/lists/wildcard.h"
#include "tests/arwalk/area_filter_model.h"

namespace {

constexpr size_t kEntryLength = 20;
constexpr uint8_t kEntryEnd = '\r';

struct Area {
  const std::vector<std::string>* entries;
  const char* name;
  size_t nameLength;
  std::string number;
};

bool CandidateSelects(const void* context, uint16_t number, bool byNumber) {
  const Area& area = *static_cast<const Area*>(context);
  const std::string& text = (*area.entries)[number];
  std::unique_ptr<char[]> entry(new char[text.size()]);
  std::memcpy(entry.get(), text.data(), text.size());
  if (!byNumber) return arwalk::MatchWildcard(area.name, area.nameLength, entry.get(), text.size());
  return text.size() >= 2 && text.compare(0, 2, "#:") == 0 && text.substr(2) == area.number;
}

bool SameEntries(const void* context, uint16_t earlier, uint16_t number) {
  const auto& entries = *static_cast<const std::vector<std::string>*>(context);
  return entries[earlier] == entries[number];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Four bytes of area index, a length byte and the name, then the entries,
  // each ended by a CR and cut to 20 characters, at most 1000 of them.
  if (size < 5) return 0;
  uint32_t areaIndex = 0;
  std::memcpy(&areaIndex, data, 4);
  size_t nameLength = data[4];
  data += 5;
  size -= 5;
  if (nameLength > size) nameLength = size;
  std::unique_ptr<char[]> name(new char[nameLength]);
  if (nameLength != 0) std::memcpy(name.get(), data, nameLength);
  data += nameLength;
  size -= nameLength;

  std::vector<std::string> entries;
  while (size > 0 && entries.size() < arwalk::kFilterIndexCapacity) {
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data, kEntryEnd, size));
    size_t length = end != nullptr ? static_cast<size_t>(end - data) : size;
    entries.emplace_back(reinterpret_cast<const char*>(data),
                         length < kEntryLength ? length : kEntryLength);
    size_t taken = end != nullptr ? length + 1 : length;
    data += taken;
    size -= taken;
  }

  static arwalk::FilterIndex index;
  arwalk::ClearFilterIndex(index);
  const std::string matchName(name.get(), nameLength);
  std::vector<bool> nothing(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    nothing[i] = arwalk::CanMatchNothing(entries[i].data(), entries[i].size());
    if (nothing[i] && arwalk_test::ModelMatchWildcard(matchName.data(), matchName.size(),
                                                      entries[i].data(), entries[i].size())) {
      std::fprintf(stderr, "entry %zu, said to match nothing, matches the name\n", i);
      std::abort();
    }
    if (nothing[i]) continue;
    arwalk::AddToFilterIndex(index, static_cast<uint16_t>(i), entries[i].data(), entries[i].size(),
                             SameEntries, &entries);
  }
  // The lister seals its lists; the chains as they were filed are tried
  // too, as the DOS build walks them.
  if (nameLength % 2 == 0) arwalk::SealFilterIndex(index);
  Area area{&entries, name.get(), nameLength, arwalk_test::ModelNumberText(areaIndex)};
  bool actual = arwalk::LookUpFilterIndex(index, name.get(), nameLength,
                                          static_cast<int32_t>(areaIndex), CandidateSelects, &area);
  bool expected = arwalk_test::ModelListSelects(entries, matchName, areaIndex);
  if (actual != expected) {
    std::fprintf(stderr, "the index gives %d, the plain test %d (%zu entries, name %zu bytes)\n",
                 actual, expected, entries.size(), nameLength);
    std::abort();
  }
  static arwalk::ListAutomaton automaton;
  const uint32_t room = (areaIndex >> 30) == 0 ? 0 : ~0u;
  automaton.LimitMemory(room, room);
  automaton.Clear();
  std::vector<size_t> beside;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!nothing[i] && !automaton.Add(entries[i].data(), entries[i].size())) beside.push_back(i);
  }
  automaton.Seal();
  bool byPattern = false;
  if (automaton.Answer(name.get(), nameLength, &byPattern)) {
    bool besideSelects = false;
    for (size_t i : beside) {
      besideSelects = besideSelects || arwalk::MatchWildcard(name.get(), nameLength,
                                                             entries[i].data(), entries[i].size());
    }
    byPattern = byPattern || besideSelects;
    bool expectedByPattern = false;
    for (const std::string& entry : entries) {
      expectedByPattern =
          expectedByPattern || arwalk_test::ModelMatchWildcard(matchName.data(), matchName.size(),
                                                               entry.data(), entry.size());
    }
    if (byPattern != expectedByPattern) {
      std::fprintf(stderr, "the automaton gives %d, the plain test %d (%zu entries)\n", byPattern,
                   expectedByPattern, entries.size());
      std::abort();
    }
    // Again, along the steps made the first time (or made again).
    bool again = false;
    if (!automaton.Answer(name.get(), nameLength, &again) ||
        (again || besideSelects) != expectedByPattern) {
      std::fprintf(stderr, "the automaton answers otherwise the second time\n");
      std::abort();
    }
  }
  return 0;
}
