// Files of fixed-size records, opened with the process-wide open mode.
// A record is read either into the caller's memory, or in place: where DOS
// reads ahead into a buffer of its own and hands its bytes out, a record is
// used where it lies there; otherwise the file reads many records at a time
// into a pool block attached to it. Either way its bytes are copied only to
// where the caller needs them (a record that straddles two of DOS's pieces
// is put together in the block).
// Like every operation of the file layer, each does nothing while an I/O
// status is pending, and a failure leaves its status pending.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/dos_services.h"
#include "rt/counted_string.h"
#include "rt/file_name.h"
#include "rt/memory_pool.h"

namespace rt {

struct RecordFile {
  dos::Handle handle = 0;
  FileState state = FileState::kClosed;
  FileName name;
  uint16_t recordSize = 0;
  Block buffer;             // the attached read-ahead block, if any
  dos::FarBuffer data;      // where that block lies, asked of the pool once
  uint16_t bufferSize = 0;  // the whole records of it in use
  uint16_t position = 0;    // where the next record begins in it
  uint16_t end = 0;         // bytes read into it
  bool drained = false;     // a read came short: the file has nothing more
  bool copyReads = false;   // DOS hands out no bytes in place: read into the block
  dos::FarBuffer chunk;     // bytes DOS handed out in place and not yet used
  uint16_t chunkLeft = 0;
};

/// A record read in place: its bytes in the file's block, valid until the
/// next read from the file, or its close. Reached only through the calls
/// below, as the block may lie outside the program's data.
struct RecordView {
  dos::FarBuffer bytes;
  uint16_t size = 0;
};

/// Names the file; it keeps the whole name (up to 255 characters), so
/// that no other file than the one named is opened.
void AssignRecords(RecordFile& file, const char* name, size_t length);
template <size_t N>
void AssignRecords(RecordFile& file, const CountedString<N>& name) {
  AssignRecords(file, name.Data(), name.Length());
}

/// Opens the existing file in the process-wide open mode, at its first
/// record. A failed open leaves the file closed.
void ResetRecords(RecordFile& file, uint16_t recordSize);

/// The number of whole records in the file; 103 when it is not open,
/// replacing any status still pending.
uint32_t RecordCount(RecordFile& file);

/// Reads the next record whole into `record`; 100 when fewer bytes come.
void ReadRecord(RecordFile& file, void* record);

/// Attaches a pool block of `size` bytes (at least one record) to the open
/// file, to read ahead into. Called after the open, before the first read.
void SetRecordBuffer(RecordFile& file, Block block, uint16_t size);

/// Reads the next record whole, in place; 100 when the file ends before
/// it does, as when a read into `ReadRecord` comes short. A failed read
/// gives an empty view.
RecordView ReadRecordInPlace(RecordFile& file);

/// The byte at `offset` of the record; 0 past its end.
uint8_t RecordByte(const RecordView& record, uint16_t offset);

/// Where the bytes from `offset` on lie, for a transfer of at most the
/// record's remaining `RecordBytesLeft` bytes.
dos::FarBuffer RecordBytesAt(const RecordView& record, uint16_t offset);
uint16_t RecordBytesLeft(const RecordView& record, uint16_t offset);

/// Copies `count` bytes of the record from `offset` on, which it holds.
void CopyRecordBytes(const RecordView& record, uint16_t offset, char* to, uint16_t count);

/// The counted string whose length byte is at `offset`: its characters,
/// as many as the length byte gives and the record holds, copied to
/// `text`.
template <size_t N>
void ReadRecordString(const RecordView& record, uint16_t offset, CountedString<N>& text) {
  uint16_t count = RecordByte(record, offset);
  const uint16_t left = RecordBytesLeft(record, static_cast<uint16_t>(offset + 1));
  if (count > left) count = left;
  if (count > N) count = N;
  CopyRecordBytes(record, static_cast<uint16_t>(offset + 1), text.Data(), count);
  text.length = static_cast<uint8_t>(count);
}

/// The characters of a counted string of a record, where the program can
/// read them until the next read from the file.
struct RecordText {
  const char* chars;
  uint16_t length;
};

/// The counted string whose length byte is at `offset`, as many characters
/// as the length byte gives and the record holds: read where they lie when
/// the record lies in the program's memory, else copied to `scratch`.
template <size_t N>
RecordText ReadRecordText(const RecordView& record, uint16_t offset, CountedString<N>& scratch) {
  const void* near = dos::NearAddress(RecordBytesAt(record, static_cast<uint16_t>(offset + 1)));
  if (near == nullptr) {
    ReadRecordString(record, offset, scratch);
    return {scratch.Data(), scratch.length};
  }
  uint16_t count = RecordByte(record, offset);
  const uint16_t left = RecordBytesLeft(record, static_cast<uint16_t>(offset + 1));
  return {static_cast<const char*>(near), count < left ? count : left};
}

void CloseRecords(RecordFile& file);

}  // namespace rt
