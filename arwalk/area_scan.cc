#include "arwalk/area_scan.h"

#include "arwalk/area_filter.h"
#include "arwalk/board_data.h"
#include "arwalk/list_output.h"
#include "arwalk/run_state.h"
#include "rt/io_status.h"
#include "rt/record_file.h"
#include "rt/text_file.h"

namespace arwalk {
namespace {

FileAreaRecord areaRecord;
rt::RecordFile areaFile;

bool Selects(const AreaFilter& list, const FileAreaRecord& record, uint32_t areaIndex) {
  return MatchAreaFilter(list, record.MatchName(), record.MatchNameLength(), areaIndex);
}

// The decision for one area: included (when an include list has entries)
// and not excluded (when an exclude list has entries).
bool AreaBelongsInList(const FileAreaRecord& record, uint32_t areaIndex) {
  if (IncludeList.count > 0 && !Selects(IncludeList, record, areaIndex)) return false;
  if (ExcludeList.count > 0 && Selects(ExcludeList, record, areaIndex)) return false;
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
  for (uint32_t areaIndex = 0; areaIndex < records; ++areaIndex) {
    rt::ReadRecord(areaFile, areaRecord.bytes);
    rt::CheckIO();
    if (!AreaBelongsInList(areaRecord, areaIndex)) continue;
    rt::WriteChars(OutputFile, areaRecord.Directory(), areaRecord.DirectoryLength());
    rt::WriteLineEnd(OutputFile);
    rt::CheckIO();
  }
  rt::CloseRecords(areaFile);
  rt::CheckIO();
  CloseOutputFile();
}

}  // namespace arwalk
