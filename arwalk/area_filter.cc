#include "arwalk/area_filter.h"

#include "arwalk/report.h"
#include "arwalk/run_state.h"
#include "arwalk/wildcard.h"
#include "console/console.h"
#include "rt/halt.h"
#include "rt/io_status.h"
#include "rt/text_file.h"

namespace arwalk {
namespace {

// Entries are read from the pool this many at a time.
constexpr uint16_t kEntriesPerChunk = 64;

bool IsNumberEntry(const ListEntry& entry) {
  return entry.Length() >= 2 && entry[0] == '#' && entry[1] == ':';
}

bool NumberMatches(const ListEntry& entry, const rt::String255& number) {
  size_t length = entry.Length() - 2;
  if (length != number.Length()) return false;
  for (size_t i = 0; i < length; ++i) {
    if (entry[2 + i] != number[i]) return false;
  }
  return true;
}

[[noreturn]] void RefuseLongList(const rt::String255& name) {
  StopNaming("The list file ", name.Data(), name.Length(), " holds more than 1000 entries!");
}

}  // namespace

void LoadAreaFilter(AreaFilter& list, const rt::String255& name) {
  rt::TextFile file;
  rt::AssignText(file, name);
  rt::ResetText(file);
  // A list that cannot be read would let through every area it should keep
  // out (or let in none): the run ends before the output is touched.
  if (rt::IOResult() != 0) StopNaming("Unable to open the list file ", name.Data(), name.Length(), "!");
  rt::SetTextBuffer(file, ListBuffer, kListBufferSize);
  rt::CheckIO();
  while (!rt::EndOfText(file)) {
    rt::ReadLine(file, LineBuffer);
    rt::CheckIO();
    if (list.count == kMaxListEntries) RefuseLongList(name);
    ++list.count;
    ListEntry entry;
    entry.Assign(UpperText(LineBuffer));
    rt::BlockWrite(list.entries, kEntrySize * (list.count - 1), &entry, kEntrySize);
  }
  rt::CheckIO();
  rt::CloseText(file);
  rt::CheckIO();
}

bool MatchAreaFilter(const AreaFilter& list, const char* matchName, size_t matchNameLength,
                     uint32_t areaIndex) {
  ListEntry chunk[kEntriesPerChunk];
  rt::String255 number;
  bool numberMade = false;
  for (uint16_t first = 0; first < list.count; first += kEntriesPerChunk) {
    uint16_t inChunk =
        list.count - first < kEntriesPerChunk ? list.count - first : kEntriesPerChunk;
    rt::BlockRead(list.entries, kEntrySize * first, chunk, kEntrySize * inChunk);
    for (uint16_t i = 0; i < inChunk; ++i) {
      const ListEntry& entry = chunk[i];
      if (MatchWildcard(matchName, matchNameLength, entry.Data(), entry.Length())) return true;
      if (!IsNumberEntry(entry)) continue;
      if (!numberMade) {
        number = NumberText(static_cast<int32_t>(areaIndex));
        numberMade = true;
      }
      if (NumberMatches(entry, number)) return true;
    }
  }
  return false;
}

rt::String255 NumberText(int32_t value) {
  char digits[12];
  size_t count = 0;
  // Work in the negative range, which holds every 32-bit value.
  int64_t rest = value < 0 ? value : -static_cast<int64_t>(value);
  do {
    digits[count++] = static_cast<char>('0' - rest % 10);
    rest /= 10;
  } while (rest != 0);
  rt::String255 result;
  if (value < 0) result.Append('-');
  while (count > 0) result.Append(digits[--count]);
  return result;
}

}  // namespace arwalk
