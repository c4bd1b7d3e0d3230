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
  file.position = file.end = 0;
  file.drained = false;
  file.copyReads = false;
  file.chunkLeft = 0;
}

// The size is the file's length, the pointer left where it was. A file
// that is not open gives 103 even while the status of its failed open is
// still pending: that is how a scan learns that its table could not be
// opened.
uint32_t RecordCount(RecordFile& file) {
  if (!RequireOpen(file) || Blocked()) return 0;
  uint32_t size = 0;
  if (Fail(Dos().FileLength(file.handle, &size))) return 0;
  return size / file.recordSize;
}

void ReadRecord(RecordFile& file, void* record) {
  if (Blocked() || !RequireOpen(file)) return;
  uint16_t got = 0;
  if (Fail(Dos().Read(file.handle, record, file.recordSize, &got))) return;
  PollBreak();
  Fail(got < file.recordSize ? kShortRecord : 0);
}

void SetRecordBuffer(RecordFile& file, Block block, uint16_t size) {
  const uint32_t room = BlockSize(block);
  const uint16_t usable = room < size ? static_cast<uint16_t>(room) : size;
  file.buffer = block;
  file.data = BlockBuffer(block);
  file.bufferSize = static_cast<uint16_t>(usable - usable % file.recordSize);
  file.position = file.end = 0;
  file.drained = false;
  file.chunkLeft = 0;
}

// Brings the next record whole into the block. What is left of the
// previous read (part of a record, after a read that came short of a
// whole one) moves to the front first; records begin at multiples of the
// record size, so it never overlaps where it goes. A read that brings less
// than was asked for marks the end of the file, as it ends DOS's reads.
bool FillRecords(RecordFile& file) {
  if (file.bufferSize < file.recordSize) return !Fail(kShortRecord);
  const dos::FarBuffer buffer = file.data;
  const uint16_t kept = static_cast<uint16_t>(file.end - file.position);
  if (file.position != 0 && kept != 0) {
    dos::CopyFar(buffer, dos::Advance(buffer, file.position), kept);
  }
  file.position = 0;
  file.end = kept;
  while (file.end - file.position < file.recordSize) {
    if (file.drained) return !Fail(kShortRecord);
    const uint16_t room = static_cast<uint16_t>(file.bufferSize - file.end);
    uint16_t got = 0;
    if (Fail(Dos().Read(file.handle, dos::Advance(buffer, file.end), room, &got))) return false;
    PollBreak();
    file.end = static_cast<uint16_t>(file.end + got);
    file.drained = got < room;
  }
  return true;
}

// The next record from the bytes DOS hands out in place: where it lies
// when it lies whole in one piece, else put together in the block. False
// with nothing pending when DOS keeps no such bytes.
bool NextInPlace(RecordFile& file, RecordView* record) {
  const uint16_t size = file.recordSize;
  uint16_t gathered = 0;
  for (;;) {
    if (gathered == 0 && file.chunkLeft >= size) {
      *record = {file.chunk, size};
      file.chunk = dos::Advance(file.chunk, size);
      file.chunkLeft = static_cast<uint16_t>(file.chunkLeft - size);
      return true;
    }
    if (file.chunkLeft > 0) {
      if (file.bufferSize < size) return !Fail(kShortRecord);
      const uint16_t want = static_cast<uint16_t>(size - gathered);
      const uint16_t take = file.chunkLeft < want ? file.chunkLeft : want;
      dos::CopyFar(dos::Advance(file.data, gathered), file.chunk, take);
      gathered = static_cast<uint16_t>(gathered + take);
      file.chunk = dos::Advance(file.chunk, take);
      file.chunkLeft = static_cast<uint16_t>(file.chunkLeft - take);
      if (gathered == size) {
        *record = {file.data, size};
        return true;
      }
    }
    dos::FarBuffer where;
    uint16_t got = 0;
    const uint16_t status = Dos().ReadInPlace(file.handle, 0xFFFF, &where, &got);
    if (status == dos::kInvalidFunction && gathered == 0) {
      file.copyReads = true;
      return false;
    }
    if (Fail(status)) return false;
    PollBreak();
    if (got == 0) return !Fail(kShortRecord);
    file.chunk = where;
    file.chunkLeft = got;
  }
}

RecordView ReadRecordInPlace(RecordFile& file) {
  if (Blocked() || !RequireOpen(file)) return {};
  if (!file.copyReads) {
    RecordView record;
    if (NextInPlace(file, &record)) return record;
    if (!file.copyReads) return {};
  }
  if (file.end - file.position < file.recordSize && !FillRecords(file)) return {};
  RecordView record{dos::Advance(file.data, file.position), file.recordSize};
  file.position = static_cast<uint16_t>(file.position + file.recordSize);
  return record;
}

uint8_t RecordByte(const RecordView& record, uint16_t offset) {
  return offset < record.size ? dos::FarByteAt(record.bytes, offset) : 0;
}

dos::FarBuffer RecordBytesAt(const RecordView& record, uint16_t offset) {
  return dos::Advance(record.bytes, offset < record.size ? offset : record.size);
}

uint16_t RecordBytesLeft(const RecordView& record, uint16_t offset) {
  return offset < record.size ? static_cast<uint16_t>(record.size - offset) : 0;
}

void CopyRecordBytes(const RecordView& record, uint16_t offset, char* to, uint16_t count) {
  const uint16_t left = RecordBytesLeft(record, offset);
  dos::CopyFromFar(to, RecordBytesAt(record, offset), count < left ? count : left);
}

void CloseRecords(RecordFile& file) {
  if (Blocked() || !RequireOpen(file)) return;
  file.state = FileState::kClosed;
  Fail(Dos().Close(file.handle));
}

}  // namespace rt
