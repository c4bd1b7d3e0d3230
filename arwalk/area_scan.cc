#include "arwalk/area_scan.h"

#include "arwalk/area_filter.h"
#include "arwalk/board_data.h"
#include "arwalk/run_state.h"
#include "rt/io_status.h"
#include "rt/record_file.h"
#include "rt/text_file.h"

namespace arwalk {
namespace {

rt::RecordFile areaFile;
/// The MatchName of the area in question, when it must be copied out of
/// its record for a list to decide.
rt::String255 areaMatchName;

bool Selects(const AreaFilter& list, const rt::RecordText& matchName, uint32_t areaIndex) {
  return MatchAreaFilter(list, matchName.chars, matchName.length, areaIndex);
}

/// Writes the record's Directory and a line end in one step, straight
/// from where the record lies.
void WriteDirectory(const rt::RecordView& record) {
  constexpr uint16_t kCharacters = FileAreaRecord::kDirectoryOffset + 1;
  uint16_t length = rt::RecordByte(record, FileAreaRecord::kDirectoryOffset);
  const uint16_t held = rt::RecordBytesLeft(record, kCharacters);
  rt::WriteLine(OutputFile, rt::RecordBytesAt(record, kCharacters), length < held ? length : held);
}

// The decision for one area: included (when an include list has entries)
// and not excluded (when an exclude list has entries).
bool AreaBelongsInList(const rt::RecordText& matchName, uint32_t areaIndex) {
  if (IncludeList.count > 0 && !Selects(IncludeList, matchName, areaIndex)) return false;
  if (ExcludeList.count > 0 && Selects(ExcludeList, matchName, areaIndex)) return false;
  return true;
}

}  // namespace

void CopyHeaderFile() {
  if (HeaderName.Empty()) return;
  rt::TextFile header;
  rt::AssignText(header, HeaderName);
  rt::ResetText(header);
  if (rt::IOResult() != 0) return;
  rt::SetTextBuffer(header, ListBuffer, kListBufferSize);
  rt::CheckIO();
  while (!rt::EndOfText(header)) {
    rt::ReadLine(header, LineBuffer);
    rt::CheckIO();
    rt::WriteString(OutputFile, LineBuffer);
    rt::WriteLineEnd(OutputFile);
    rt::CheckIO();
  }
  rt::CheckIO();
  rt::CloseText(header);
  rt::CheckIO();
  rt::WriteLineEnd(OutputFile);
  rt::WriteLineEnd(OutputFile);
  rt::CheckIO();
}

// The index counts on past 65535 for a larger table, so every area is
// listed and "#:N" entries keep meaning the record with that number.
void ScanAreas() {
  rt::FileName path = AreaFileName();
  rt::AssignRecords(areaFile, path.text, path.length);
  OpenShared(areaFile, kAreaRecordSize, dos::kReadOnlyDenyNone);
  // A failed open is not tested here: the count finds the file not open.
  uint32_t records = rt::RecordCount(areaFile);
  rt::CheckIO();
  // The records are read ahead into ListBuffer, whose lists and header
  // are done with by now.
  rt::SetRecordBuffer(areaFile, ListBuffer, kListBufferSize);
  const bool listsDecide = IncludeList.count > 0 || ExcludeList.count > 0;
  for (uint32_t areaIndex = 0; areaIndex < records; ++areaIndex) {
    const rt::RecordView record = rt::ReadRecordInPlace(areaFile);
    rt::CheckIO();
    if (listsDecide) {
      const rt::RecordText matchName =
          rt::ReadRecordText(record, FileAreaRecord::kMatchNameOffset, areaMatchName);
      if (!AreaBelongsInList(matchName, areaIndex)) continue;
    }
    WriteDirectory(record);
    rt::CheckIO();
  }
  rt::CloseRecords(areaFile);
  rt::CheckIO();
}

}  // namespace arwalk
