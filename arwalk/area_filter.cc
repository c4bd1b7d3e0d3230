#include "arwalk/area_filter.h"

#include "arwalk/report.h"
#include "arwalk/run_state.h"
#include "console/console.h"
#include "rt/halt.h"
#include "rt/io_status.h"
#include "rt/text_file.h"

namespace arwalk {
namespace {

// A UTF-8 byte-order mark, as Notepad saves one, at the very start of the
// file: part of no entry, or the first entry would select nothing.
bool SkipByteOrderMark(rt::String255& line) {
  if (line.Length() < 3 || static_cast<uint8_t>(line[0]) != 0xEF ||
      static_cast<uint8_t>(line[1]) != 0xBB || static_cast<uint8_t>(line[2]) != 0xBF) {
    return false;
  }
  rt::String255 rest;
  rest.Assign(line.Data() + 3, line.Length() - 3);
  line = rest;
  return true;
}

[[noreturn]] void RefuseLongList(const rt::String255& name) {
  StopNamingFile("The list file ", name.Data(), name.Length(), " holds more than 1000 entries!",
                 "more than 1000 lines; one wildcard entry can stand for many areas");
}

/// Empties a list. Its index (some hundred kilobytes on a host) is left
/// untouched: no list is asked before one is loaded, which clears it, and
/// a run that loads none never has its pages made.
void EmptyList(AreaFilter& list) {
  list.count = 0;
  list.entries = rt::Block{};
  list.byteOrderMarkSkipped = false;
  for (uint8_t& bits : list.cutEntries) bits = 0;
}

}  // namespace

void StartAreaFilters(AreaLists& lists) {
  EmptyList(lists.IncludeList);
  EmptyList(lists.ExcludeList);
  lists.IncludeList.engine.TakeRoom(ListRoom::kFirst);
  lists.ExcludeList.engine.TakeRoom(ListRoom::kSecond);
}

void LoadAreaFilter(AreaFilter& list, const rt::String255& name) {
  list.engine.Clear(list.entries);
  rt::TextFile file;
  rt::AssignText(file, name);
  rt::ResetText(file);
  // A list that cannot be read would let through every area it should keep
  // out (or let in none): the run ends before the output is touched.
  if (rt::IOResult() != 0)
    StopNamingFile("Unable to open the list file ", name.Data(), name.Length(), "!");
  rt::SetTextBuffer(file, ListBuffer, kListBufferSize);
  rt::CheckIO();
  list.byteOrderMarkSkipped = false;
  for (uint8_t& bits : list.cutEntries) bits = 0;
  while (!rt::EndOfText(file)) {
    rt::ReadLine(file, LineBuffer);
    rt::CheckIO();
    if (list.count == kMaxListEntries) RefuseLongList(name);
    if (list.count == 0) list.byteOrderMarkSkipped = SkipByteOrderMark(LineBuffer);
    if (LineBuffer.Length() > kEntryLength) {
      list.cutEntries[list.count / 8] = static_cast<uint8_t>(list.cutEntries[list.count / 8] |
                                                             1u << (list.count % 8));
    }
    ++list.count;
    ListEntry entry;
    entry.Assign(UpperText(LineBuffer));
    rt::BlockWrite(list.entries, kEntrySize * (list.count - 1), &entry, kEntrySize);
    list.engine.Add(static_cast<uint16_t>(list.count - 1), entry);
  }
  rt::CheckIO();
  rt::CloseText(file);
  rt::CheckIO();
  list.engine.Seal();
}

uint16_t FindSelectingEntry(const AreaFilter& list, const char* matchName, size_t matchNameLength,
                            uint32_t areaIndex) {
  return list.engine.FirstSelecting(matchName, matchNameLength, static_cast<int32_t>(areaIndex));
}

bool EntrySelectsArea(const AreaFilter& list, uint16_t number, const char* matchName,
                      size_t matchNameLength, uint32_t areaIndex) {
  return list.engine.EntrySelects(number, matchName, matchNameLength,
                                  static_cast<int32_t>(areaIndex));
}

ListEntry EntryOf(const AreaFilter& list, uint16_t number) {
  ListEntry entry;
  rt::BlockRead(list.entries, kEntrySize * (number - 1u), &entry, kEntrySize);
  return entry;
}

}  // namespace arwalk
