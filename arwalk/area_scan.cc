#include "arwalk/area_scan.h"

#include "arwalk/area_filter.h"
#include "arwalk/board_data.h"
#include "arwalk/run_state.h"
#include "rt/io_status.h"
#include "rt/record_file.h"
#include "rt/text_file.h"

namespace arwalk {
namespace {

constexpr char kAreaFileName[] = "FAREAS.DAT";

FileAreaRecord areaRecord;
rt::RecordFile areaFile;

bool Selects(const AreaFilter& list, const FileAreaRecord& record, uint32_t areaIndex) {
  return MatchAreaFilter(list, record.MatchName(), record.MatchNameLength(), areaIndex);
}

}  // namespace

bool AreaBelongsInList(const FileAreaRecord& record, uint32_t areaIndex) {
  if (IncludeList.count > 0 && !Selects(IncludeList, record, areaIndex)) return false;
  if (ExcludeList.count > 0 && Selects(ExcludeList, record, areaIndex)) return false;
  return true;
}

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
  rt::String255 path = DataDirectory();
  path.Append(kAreaFileName, sizeof kAreaFileName - 1);
  rt::AssignRecords(areaFile, path);
  OpenShared(areaFile, kAreaRecordSize, kDenyNoneReadOnly);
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
  rt::CloseText(OutputFile);
  rt::CheckIO();
}

}  // namespace arwalk
