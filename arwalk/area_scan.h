// The list itself: the header file copied to the top, then the Directory
// of every chosen area of FAREAS.DAT, in file order, one a line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rt/counted_string.h"

namespace arwalk {

inline constexpr uint16_t kAreaRecordSize = 411;

/// One record of FAREAS.DAT. Of it the lister uses two counted strings:
/// MatchName at offset 41 and Directory at offset 59. Every length byte
/// keeps its characters inside the record. The scan reads the two fields
/// where the record lies (rt::ReadRecordInPlace); this is their layout.
struct FileAreaRecord {
  static constexpr uint16_t kMatchNameOffset = 41;
  static constexpr uint16_t kDirectoryOffset = 59;

  uint8_t bytes[kAreaRecordSize];
};
static_assert(sizeof(FileAreaRecord) == kAreaRecordSize);

/// Copies the header file named by HeaderName to the output, followed by
/// two empty lines; does nothing when no header is named or it cannot be
/// opened.
void CopyHeaderFile();

/// Writes the Directory of every area the lists choose into OutputFile,
/// then closes FAREAS.DAT. The list module commits the list.
void ScanAreas();

}  // namespace arwalk
