#include "arwalk/list_check.h"

#include "arwalk/area_filter.h"
#include "arwalk/area_scan.h"
#include "arwalk/diagnostics.h"
#include "arwalk/report.h"
#include "arwalk/run_state.h"
#include "arwalk/lists/wildcard.h"
#include "rt/halt.h"
#include "rt/io_status.h"
#include "rt/record_file.h"

namespace arwalk {
namespace {

constexpr size_t kEntryBits = (kMaxListEntries + 7) / 8;
/// How much of a MatchName that differs only in case is kept to name it.
constexpr uint8_t kKeptNameLength = 40;

/// What the areas showed of one list's entries.
struct EntryFacts {
  uint8_t matched[kEntryBits] = {};   // bit n - 1: entry n selects some area
  uint8_t decisive[kEntryBits] = {};  // bit n - 1: entry n is first for some area
#if !defined(AREAWALK_REAL_MODE)
  // For an entry that selects nothing: the first area (index + 1) whose
  // MatchName, in capitals, it would select, and that name.
  uint32_t caseArea[kMaxListEntries] = {};
  rt::CountedString<kKeptNameLength> caseName[kMaxListEntries] = {};
#endif
};

// Initialised in the image (all zeros), so that a run which checks no
// list spends no start-up code on their pages.
constinit EntryFacts includeFacts;
constinit EntryFacts excludeFacts;
// Whether an area was checked since the facts were last cleared: a run
// that checks none (the usage screen, a run without --verbose) leaves
// their pages as the image holds them.
constinit bool factsWritten = false;

bool Bit(const uint8_t* bits, uint16_t number) {
  const uint16_t at = static_cast<uint16_t>(number - 1u);
  return (bits[at / 8] >> (at % 8) & 1u) != 0;
}

void SetBit(uint8_t* bits, uint16_t number) {
  const uint16_t at = static_cast<uint16_t>(number - 1u);
  bits[at / 8] = static_cast<uint8_t>(bits[at / 8] | 1u << (at % 8));
}

void ClearFacts(EntryFacts& facts) {
  for (size_t i = 0; i < kEntryBits; ++i) {
    facts.matched[i] = 0;
    facts.decisive[i] = 0;
  }
#if !defined(AREAWALK_REAL_MODE)
  for (size_t i = 0; i < kMaxListEntries; ++i) facts.caseArea[i] = 0;
#endif
}

#if !defined(AREAWALK_REAL_MODE)
bool HasSmallLetter(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') return true;
  }
  return false;
}

// An entry is upper case, a MatchName as stored: one that the entry would
// select in capitals is the likely cause of an entry that selects nothing.
void NoteCaseOnly(const AreaFilter& list, EntryFacts& facts, uint16_t number,
                  const char* matchName, size_t length, uint32_t areaIndex) {
  if (facts.caseArea[number - 1] != 0 || !HasSmallLetter(matchName, length)) return;
  char upper[256];
  for (size_t i = 0; i < length; ++i) upper[i] = UpperLetter(matchName[i]);
  const ListEntry entry = EntryOf(list, number);
  if (!MatchWildcard(upper, length, entry.Data(), entry.Length())) return;
  facts.caseArea[number - 1] = areaIndex + 1;
  facts.caseName[number - 1].Assign(matchName, length);
}
#else
// DOS keeps no names for the hint: its data segment has no room for them.
void NoteCaseOnly(const AreaFilter&, EntryFacts&, uint16_t, const char*, size_t, uint32_t) {}
#endif

void CheckList(const AreaFilter& list, EntryFacts& facts, const char* matchName, size_t length,
               uint32_t areaIndex) {
  if (list.count == 0) return;
  const uint16_t first = FindSelectingEntry(list, matchName, length, areaIndex);
  if (first != 0) {
    SetBit(facts.decisive, first);
    SetBit(facts.matched, first);
  }
  for (uint16_t number = 1; number <= list.count; ++number) {
    if (Bit(facts.matched, number)) continue;
    if (EntrySelectsArea(list, number, matchName, length, areaIndex)) {
      SetBit(facts.matched, number);
    } else {
      NoteCaseOnly(list, facts, number, matchName, length, areaIndex);
    }
  }
}

bool IsDigits(const char* text, size_t length) {
  if (length == 0) return false;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// A "[" with no "]" after it: the set runs past the entry's end, and the
// match fails wherever it gets to it.
bool HasOpenSet(const ListEntry& entry) {
  bool open = false;
  for (size_t i = 0; i < entry.Length(); ++i) {
    if (entry[i] == '[') open = true;
    if (entry[i] == ']') open = false;
  }
  return open;
}

void AddCause(DiagnosticLine& line, const AreaFilter& list, const EntryFacts& facts,
              uint16_t number, uint32_t records, bool namesInUtf8) {
  (void)facts;
  (void)namesInUtf8;
  const ListEntry entry = EntryOf(list, number);
  const size_t length = entry.Length();
  if (length > 0 && entry[0] == ' ') {
    AddText(line, " (a leading blank)");
    return;
  }
  if (length > 0 && entry[length - 1] == ' ') {
    AddText(line, " (a trailing blank)");
    return;
  }
#if !defined(AREAWALK_REAL_MODE)
  if (facts.caseArea[number - 1] != 0) {
    const auto& name = facts.caseName[number - 1];
    AddText(line, " (a MatchName that differs only in case: area ");
    AddNumber(line, facts.caseArea[number - 1] - 1);
    AddText(line, ", \"");
    AddStoredText(line, name.Data(), name.Length(), namesInUtf8);
    AddText(line, "\")");
    return;
  }
#endif
  if (length > 2 && entry[0] == '#' && entry[1] == ':' && IsDigits(entry.Data() + 2, length - 2) &&
      (entry[2] != '0' || length == 3)) {
    AddText(line, " (area ");
    AddStoredText(line, entry.Data() + 2, length - 2, false);
    AddText(line, " is beyond the table, which holds ");
    AddNumber(line, records);
    AddText(line, records == 1 ? " area)" : " areas)");
    return;
  }
  if (EntryWasCut(list, number)) {
    AddText(line, " (the line is cut to the entry's 20 characters)");
    return;
  }
  // The matcher's own answer, so that the cause is named only where it
  // holds; a set may also take no character where it does close ("[]").
  if (!CanMatchNothing(entry.Data(), entry.Length())) return;
  if (HasOpenSet(entry)) {
    AddText(line, " (a set that never closes: the entry can match nothing)");
  } else {
    AddText(line, " (a set in it takes no character: the entry can match nothing)");
  }
}

/// A line of the report: "FILE:LINE: ", on standard error after
/// "arwalk: warning: ".
void BeginReportLine(DiagnosticLine& line, const rt::String255& file, uint16_t number,
                     bool asWarning) {
  if (asWarning) {
    BeginDiagnostic(line);
    AddText(line, "warning: ");
  } else {
    line.length = 0;
  }
  AddEscaped(line, file.Data(), file.Length());
  AddText(line, ":");
  AddNumber(line, number);
  AddText(line, ": ");
}

void AddEntryText(DiagnosticLine& line, const AreaFilter& list, uint16_t number,
                  bool namesInUtf8) {
  const ListEntry entry = EntryOf(list, number);
  AddText(line, "entry \"");
  AddStoredText(line, entry.Data(), entry.Length(), namesInUtf8);
  AddText(line, "\"");
}

void SendReportLine(DiagnosticLine& line, bool asWarning) {
  if (asWarning) {
    SendDiagnostic(line);
    return;
  }
  if (line.length == kDiagnosticRoom) --line.length;
  AddText(line, "\n");
  WriteToStandardOutput(line.text, line.length);
}

bool ReportList(bool namesInUtf8, const AreaFilter& list, const EntryFacts& facts,
                const rt::String255& file, uint32_t records, bool asWarnings) {
  if (file.Empty() || list.count == 0) return true;
  DiagnosticLine line;
  if (list.byteOrderMarkSkipped) {
    BeginReportLine(line, file, 1, asWarnings);
    AddText(line, "note: a byte-order mark (EF BB BF) before the first entry was skipped");
    SendReportLine(line, asWarnings);
  }
  bool clean = true;
  for (uint16_t number = 1; number <= list.count; ++number) {
    if (Bit(facts.matched, number) && Bit(facts.decisive, number)) continue;
    BeginReportLine(line, file, number, asWarnings);
    if (!Bit(facts.matched, number)) {
      clean = false;
      AddEntryText(line, list, number, namesInUtf8);
      AddText(line, " selects no area");
      AddCause(line, list, facts, number, records, namesInUtf8);
    } else {
      AddText(line, "note: ");
      AddEntryText(line, list, number, namesInUtf8);
      AddText(line, " is never decisive: every area it selects is selected by an earlier line");
    }
    SendReportLine(line, asWarnings);
  }
  return clean;
}

}  // namespace

void StartListCheck() {
  if (!factsWritten) return;
  ClearFacts(includeFacts);
  ClearFacts(excludeFacts);
  factsWritten = false;
}

void CheckArea(const AreaLists& lists, const char* matchName, size_t matchNameLength,
               uint32_t areaIndex) {
  factsWritten = true;
  CheckList(lists.IncludeList, includeFacts, matchName, matchNameLength, areaIndex);
  CheckList(lists.ExcludeList, excludeFacts, matchName, matchNameLength, areaIndex);
}

bool ReportListCheck(const RunSettings& settings, const AreaLists& lists, uint32_t records,
                     bool asWarnings) {
  const bool includeClean = ReportList(settings.NamesInUtf8, lists.IncludeList, includeFacts,
                                       settings.IncludeName, records, asWarnings);
  const bool excludeClean = ReportList(settings.NamesInUtf8, lists.ExcludeList, excludeFacts,
                                       settings.ExcludeName, records, asWarnings);
  return includeClean && excludeClean;
}

void CheckLists(const RunSettings& settings, const AreaLists& lists,
                const BoardConfigRecord& BoardConfig, rt::RecordFile& areaFile) {
  const uint32_t records = OpenAreaFile(areaFile, BoardConfig);
  FileAreaRecord record;
  for (uint32_t areaIndex = 0; areaIndex < records; ++areaIndex) {
    rt::ReadRecord(areaFile, record.bytes);
    rt::CheckIO();
    const uint16_t stored = record.bytes[FileAreaRecord::kMatchNameOffset];
    const uint16_t held = kAreaRecordSize - FileAreaRecord::kMatchNameOffset - 1;
    CheckArea(lists,
              reinterpret_cast<const char*>(record.bytes + FileAreaRecord::kMatchNameOffset + 1),
              stored < held ? stored : held, areaIndex);
  }
  rt::CloseRecords(areaFile);
  rt::CheckIO();
  rt::Halt(ReportListCheck(settings, lists, records, false) ? 0 : kHandledFailure);
}

}  // namespace arwalk
