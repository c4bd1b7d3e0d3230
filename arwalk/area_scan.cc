#include "arwalk/area_scan.h"

#include "arwalk/area_filter.h"
#include "arwalk/board_data.h"
#include "arwalk/diagnostics.h"
#include "arwalk/list_check.h"
#include "arwalk/run_state.h"
#include "dos/host_hooks.h"
#include "rt/io_status.h"
#include "rt/record_file.h"
#include "rt/text_file.h"

namespace arwalk {
namespace {

constexpr uint16_t kDirectoryCharacters = FileAreaRecord::kDirectoryOffset + 1;

uint16_t DirectoryLength(const rt::RecordView& record) {
  uint16_t length = rt::RecordByte(record, FileAreaRecord::kDirectoryOffset);
  const uint16_t held = rt::RecordBytesLeft(record, kDirectoryCharacters);
  return length < held ? length : held;
}

/// Writes the record's Directory and a line end in one step, straight
/// from where the record lies.
void WriteDirectory(const rt::RecordView& record) {
  rt::WriteFarLine(OutputFile, rt::RecordBytesAt(record, kDirectoryCharacters),
                   DirectoryLength(record));
}

// A directory that is not there is still written, as the drive map makes
// it (as stored when no drive holds it), and named on standard error. One
// on a drive that a given drive map does not name is left out: the host's
// root in its place would send the host's tools to /etc.
[[gnu::noinline]] void WriteHostDirectory(const rt::RecordView& record, uint32_t areaIndex) {
  char directory[256];
  const uint16_t length = DirectoryLength(record);
  rt::CopyRecordBytes(record, kDirectoryCharacters, directory, length);
  directory[length] = '\0';
  char path[kHostPathRoom];
  bool exists = false;
  bool unnamed = false;
  const bool mapped = StoredHostDirectory(directory, areaIndex, path, &exists, &unnamed);
  if (unnamed) return;
  if (mapped) {
    rt::WriteChars(OutputFile, path, rt::TextLength(path));
  } else {
    rt::WriteChars(OutputFile, directory, length);
  }
  rt::WriteChars(OutputFile, "\n", 1);
  if (exists || !DiagnosticsWanted()) return;
  DiagnosticLine line;
  BeginDiagnostic(line);
  AddText(line, "area ");
  AddNumber(line, areaIndex);
  AddText(line, ": the directory \"");
  AddEscaped(line, directory, length);
  if (mapped) {
    AddText(line, "\" is \"");
    AddEscaped(line, path, rt::TextLength(path));
    AddText(line, "\" on the host, which does not exist");
  } else {
    AddText(line, "\" is on no drive of DOSDRIVES");
  }
  SendDiagnostic(line);
}

// The decision for one area: included (when an include list has entries)
// and not excluded (when an exclude list has entries).
// What the lists read of the name is read once, for both.
AreaDecision DecideArea(const RunSettings& settings, const AreaLists& lists,
                        const rt::RecordText& matchName, uint32_t areaIndex) {
  NameInQuestion area(matchName.chars, matchName.length, static_cast<int32_t>(areaIndex));
  if (settings.VerboseMode) CheckArea(lists, matchName.chars, matchName.length, areaIndex);
  if (lists.IncludeList.count > 0 && !MatchAreaFilter(lists.IncludeList, area)) {
    return AreaDecision::kNotIncluded;
  }
  if (lists.ExcludeList.count > 0 && MatchAreaFilter(lists.ExcludeList, area)) {
    return AreaDecision::kExcluded;
  }
  return AreaDecision::kListed;
}

}  // namespace

void CountDecision(AreaCounts& counts, AreaDecision decision) {
  switch (decision) {
    case AreaDecision::kListed:
      ++counts.listed;
      break;
    case AreaDecision::kExcluded:
      ++counts.excluded;
      break;
    case AreaDecision::kNotIncluded:
      ++counts.notIncluded;
      break;
  }
}

// With --host-paths every line of the list ends in LF, the header's too.
void EndListLine(const RunSettings& settings) {
  if (settings.HostPathsMode) {
    rt::WriteChars(OutputFile, "\n", 1);
  } else {
    rt::WriteLineEnd(OutputFile);
  }
}

void CopyHeaderFile(const RunSettings& settings) {
  const rt::String255& headerName = settings.HeaderName;
  if (headerName.Empty()) return;
  rt::TextFile header;
  rt::AssignText(header, headerName);
  (void)rt::Dos().TakeRefusal();  // none of an earlier call's
  rt::ResetText(header);
  if (rt::IOResult() != 0) {
    // Passed over as a header that is not there; one the host refused (a
    // device, a directory, another user's link) is named on the host.
    if (rt::Dos().TakeRefusal() != dos::Refusal::kNone) {
      DiagnoseFile(headerName.Data(), headerName.Length());
    }
    return;
  }
  rt::SetTextBuffer(header, ListBuffer, kListBufferSize);
  rt::CheckIO();
  while (!rt::EndOfText(header)) {
    rt::ReadLine(header, LineBuffer);
    rt::CheckIO();
    rt::WriteString(OutputFile, LineBuffer);
    EndListLine(settings);
    rt::CheckIO();
  }
  rt::CheckIO();
  rt::CloseText(header);
  rt::CheckIO();
  EndListLine(settings);
  EndListLine(settings);
  rt::CheckIO();
}

uint32_t OpenAreaFile(rt::RecordFile& file, const BoardConfigRecord& BoardConfig) {
  rt::FileName path = AreaFileName(BoardConfig);
  rt::AssignRecords(file, path.text, path.length);
  // A data directory stored on a drive that a given drive map does not
  // name is not taken from the host's root: the file is not opened.
  dos::HostHooks* host = rt::Dos().Host();
  const char unnamedDrive = host != nullptr ? host->UnnamedDriveOf(path.text) : '\0';
  if (unnamedDrive != '\0') {
    NoteUnnamedDrive(path, unnamedDrive);
  } else {
    OpenShared(file, kAreaRecordSize, dos::kReadOnlyDenyNone);
    // A failed open is not tested here: the count finds the file not open.
    if (rt::PendingStatus() != 0) NoteFailedFile(path);
  }
  uint32_t records = rt::RecordCount(file);
  rt::CheckIO();
  return records;
}

// The index counts on past 65535 for a larger table, so every area is
// listed and "#:N" entries keep meaning the record with that number.
AreaCounts ScanAreas(const RunSettings& settings, const AreaLists& lists,
                     const BoardConfigRecord& BoardConfig, rt::RecordFile& areaFile) {
  uint32_t records = OpenAreaFile(areaFile, BoardConfig);
  // The records are read ahead into ListBuffer, whose lists and header
  // are done with by now; a MatchName that must be copied out of its
  // record for the lists to decide goes to LineBuffer, free again too.
  rt::SetRecordBuffer(areaFile, ListBuffer, kListBufferSize);
  const bool listsDecide = lists.IncludeList.count > 0 || lists.ExcludeList.count > 0;
  const bool hostPaths = settings.HostPathsMode;
  // Counted in a local, which the loop keeps in a register.
  AreaCounts counts;
  counts.read = records;
  for (uint32_t areaIndex = 0; areaIndex < records; ++areaIndex) {
    const rt::RecordView record = rt::ReadRecordInPlace(areaFile);
    rt::CheckIO();
    if (listsDecide) {
      const rt::RecordText matchName =
          rt::ReadRecordText(record, FileAreaRecord::kMatchNameOffset, LineBuffer);
      const AreaDecision decision = DecideArea(settings, lists, matchName, areaIndex);
      if (decision != AreaDecision::kListed) {
        ++(decision == AreaDecision::kExcluded ? counts.excluded : counts.notIncluded);
        continue;
      }
    }
    ++counts.listed;
    if (hostPaths) {
      WriteHostDirectory(record, areaIndex);
    } else {
      WriteDirectory(record);
    }
    rt::CheckIO();
  }
  rt::CloseRecords(areaFile);
  rt::CheckIO();
  return counts;
}

}  // namespace arwalk
