#include "rt/record_file.h"

#include "rt/file_status.h"
#include "rt/halt.h"
#include "rt/io_status.h"
#include "rt/runtime.h"

namespace rt {
namespace {

bool RequireOpen(const RecordFile& file) {
  if (file.state == FileState::kRecords) return true;
  SetIOStatus(kFileNotOpen);
  return false;
}

}  // namespace

void AssignRecords(RecordFile& file, const char* name, size_t length) {
  file = RecordFile{};
  file.name.Assign(name, length);
}

void ResetRecords(RecordFile& file, uint16_t recordSize) {
  if (Blocked()) return;
  dos::Handle handle = 0;
  if (Fail(Dos().Open(file.name.text, FileMode(), &handle))) return;
  file.handle = handle;
  file.recordSize = recordSize == 0 ? 1 : recordSize;
  file.state = FileState::kRecords;
}

// The size comes from a move to the end, and the pointer goes back to
// where it was. A file that is not open gives 103 even while the status
// of its failed open is still pending: that is how a scan learns that its
// table could not be opened.
uint32_t RecordCount(RecordFile& file) {
  if (!RequireOpen(file) || Blocked()) return 0;
  uint32_t here = 0;
  uint32_t size = 0;
  uint32_t back = 0;
  if (Fail(Dos().Seek(file.handle, 0, dos::kFromCurrent, &here))) return 0;
  if (Fail(Dos().Seek(file.handle, 0, dos::kFromEnd, &size))) return 0;
  if (Fail(Dos().Seek(file.handle, static_cast<int32_t>(here), dos::kFromStart, &back))) {
    return 0;
  }
  return size / file.recordSize;
}

void ReadRecord(RecordFile& file, void* record) {
  if (Blocked() || !RequireOpen(file)) return;
  uint16_t got = 0;
  if (Fail(Dos().Read(file.handle, record, file.recordSize, &got))) return;
  PollBreak();
  Fail(got < file.recordSize ? kShortRecord : 0);
}

void CloseRecords(RecordFile& file) {
  if (Blocked() || !RequireOpen(file)) return;
  file.state = FileState::kClosed;
  Fail(Dos().Close(file.handle));
}

}  // namespace rt
