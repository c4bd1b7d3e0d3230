// Files of fixed-size records, opened with the process-wide open mode.
// Like every operation of the file layer, each does nothing while an I/O
// status is pending, and a failure leaves its status pending.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/dos_services.h"
#include "rt/counted_string.h"
#include "rt/file_name.h"

namespace rt {

struct RecordFile {
  dos::Handle handle = 0;
  FileState state = FileState::kClosed;
  FileName name;
  uint16_t recordSize = 0;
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

void CloseRecords(RecordFile& file);

}  // namespace rt
