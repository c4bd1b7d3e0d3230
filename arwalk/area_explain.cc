#include "arwalk/area_explain.h"

#include "arwalk/area_filter.h"
#include "arwalk/area_scan.h"
#include "arwalk/diagnostics.h"
#include "arwalk/list_check.h"
#include "arwalk/run_state.h"
#include "rt/io_status.h"
#include "rt/record_file.h"
#include "rt/runtime.h"

namespace arwalk {
namespace {


struct AreaFields {
  char matchName[256];
  uint16_t matchNameLength;
  char directory[256];
  uint16_t directoryLength;
};

// A counted string of the record; its length byte keeps it inside.
void CopyField(const FileAreaRecord& record, uint16_t offset, char* to, uint16_t* length) {
  const uint16_t stored = record.bytes[offset];
  const uint16_t held = static_cast<uint16_t>(kAreaRecordSize - offset - 1);
  *length = stored < held ? stored : held;
  for (uint16_t i = 0; i < *length; ++i) to[i] = static_cast<char>(record.bytes[offset + 1 + i]);
  to[*length] = '\0';
}

void AddTab(DiagnosticLine& line) {
  AddText(line, "\t");
}

// FILE:LINE:ENTRY of the entry that decided.
void AddEntry(DiagnosticLine& line, const ExplainedDecision& decision, bool namesInUtf8) {
  if (decision.entry == 0) return;
  AddEscaped(line, decision.file->Data(), decision.file->Length());
  AddText(line, ":");
  AddNumber(line, decision.entry);
  AddText(line, ":");
  const ListEntry entry = EntryOf(*decision.list, decision.entry);
  AddStoredText(line, entry.Data(), entry.Length(), namesInUtf8);
}

AreaDecision AddDecision(DiagnosticLine& line, const RunSettings& settings,
                         const AreaLists& lists, const AreaFields& area, uint32_t areaIndex) {
  const ExplainedDecision decision =
      ExplainDecision(settings, lists, area.matchName, area.matchNameLength, areaIndex);
  AddText(line, DecisionWord(decision.decision));
  AddText(line, "\t");
  AddEntry(line, decision, settings.NamesInUtf8);
  return decision.decision;
}

// A write that takes fewer bytes than it is given is a disk write error, as
// for the list: a script must not take a cut answer for the whole one.
void WriteExplainedLine(const DiagnosticLine& line) {
  const uint16_t count = static_cast<uint16_t>(line.length);
  uint16_t written = 0;
  uint16_t status = rt::Dos().Write(1, line.text, count, &written);
  if (status == 0 && written < count) status = rt::kDiskWrite;
  rt::SetIOStatus(status);
  rt::CheckIO();
}

void ExplainArea(const RunSettings& settings, const AreaLists& lists, AreaCounts& counts,
                 const FileAreaRecord& record, uint32_t areaIndex) {
  const bool namesInUtf8 = settings.NamesInUtf8;
  AreaFields area;
  CopyField(record, FileAreaRecord::kMatchNameOffset, area.matchName, &area.matchNameLength);
  CopyField(record, FileAreaRecord::kDirectoryOffset, area.directory, &area.directoryLength);
  DiagnosticLine line;
  line.length = 0;
  AddNumber(line, areaIndex);
  AddTab(line);
  CountDecision(counts, AddDecision(line, settings, lists, area, areaIndex));
  AddTab(line);
  AddStoredText(line, area.matchName, area.matchNameLength, namesInUtf8);
  AddTab(line);
  AddStoredText(line, area.directory, area.directoryLength, namesInUtf8);
  AddTab(line);
  char path[kHostPathRoom];
  bool exists = false;
  bool unnamed = false;
  if (rt::Dos().Host() == nullptr) {
    // DOS has no host paths: the directory as stored, where DOS finds it.
    if (rt::Dos().DirectoryExists(area.directory)) {
      AddStoredText(line, area.directory, area.directoryLength, namesInUtf8);
    } else {
      AddText(line, "-");
    }
  } else if (StoredHostDirectory(area.directory, areaIndex, path, &exists, &unnamed) && exists) {
    AddEscaped(line, path, rt::TextLength(path));
  } else {
    AddText(line, "-");
  }
  // The line end is a byte of its own, so a cut line still ends.
  if (line.length == kDiagnosticRoom) --line.length;
  AddText(line, "\n");
  WriteExplainedLine(line);
}

}  // namespace

const char* DecisionWord(AreaDecision decision) {
  switch (decision) {
    case AreaDecision::kListed:
      return "listed";
    case AreaDecision::kExcluded:
      return "excluded";
    case AreaDecision::kNotIncluded:
      break;
  }
  return "not-included";
}

// The decision as the scan takes it, with the entry that took it: the
// first include entry that selects the area (none selecting leaves it
// out), then the first exclude entry.
ExplainedDecision ExplainDecision(const RunSettings& settings, const AreaLists& lists,
                                  const char* matchName, size_t matchNameLength,
                                  uint32_t areaIndex) {
  if (settings.VerboseMode) CheckArea(lists, matchName, matchNameLength, areaIndex);
  ExplainedDecision decision{AreaDecision::kListed, &settings.IncludeName, &lists.IncludeList, 0};
  if (lists.IncludeList.count > 0) {
    decision.entry = FindSelectingEntry(lists.IncludeList, matchName, matchNameLength, areaIndex);
    if (decision.entry == 0) {
      decision.decision = AreaDecision::kNotIncluded;
      return decision;
    }
  }
  const uint16_t excluded =
      lists.ExcludeList.count > 0
          ? FindSelectingEntry(lists.ExcludeList, matchName, matchNameLength, areaIndex)
          : 0;
  if (excluded != 0) {
    decision = {AreaDecision::kExcluded, &settings.ExcludeName, &lists.ExcludeList, excluded};
  }
  return decision;
}

void ExplainAreas(const RunSettings& settings, const AreaLists& lists,
                  const BoardConfigRecord& BoardConfig, rt::RecordFile& areaFile,
                  AreaCounts& counts) {
  // Record by record into a buffer of its own: the scan's read in place
  // stays the scan's alone, which the compiler then folds into its loop.
  const uint32_t records = OpenAreaFile(areaFile, BoardConfig);
  FileAreaRecord record;
  for (uint32_t areaIndex = 0; areaIndex < records; ++areaIndex) {
    rt::ReadRecord(areaFile, record.bytes);
    rt::CheckIO();
    ++counts.read;
    ExplainArea(settings, lists, counts, record, areaIndex);
  }
  rt::CloseRecords(areaFile);
  rt::CheckIO();
}

}  // namespace arwalk
