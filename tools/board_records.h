// Builders of the board's records, for the sample board, the tests and the
// benchmarks: CONFIG.TG with its data directory at offset 2, and
// FAREAS.DAT records with MatchName at offset 41 and Directory at offset
// 59, each a length byte followed by its characters.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace board_records {

inline constexpr size_t kConfigSize = 7076;
inline constexpr size_t kAreaSize = 411;
inline constexpr size_t kDataDirectoryOffset = 2;
inline constexpr size_t kAreaNameOffset = 1;
inline constexpr size_t kMatchNameOffset = 41;
inline constexpr size_t kDirectoryOffset = 59;

/// Puts a counted string at `offset`; the text is cut to 255 characters.
inline void PutCounted(std::string& record, size_t offset, const std::string& text) {
  size_t length = text.size() > 255 ? 255 : text.size();
  record[offset] = static_cast<char>(length);
  record.replace(offset + 1, length, text, 0, length);
}

/// A CONFIG.TG record naming `dataDirectory`; the other bytes hold `fill`.
inline std::string ConfigRecord(const std::string& dataDirectory, char fill = '\0') {
  std::string record(kConfigSize, fill);
  PutCounted(record, kDataDirectoryOffset, dataDirectory);
  return record;
}

/// A FAREAS.DAT record. The area's title, shown by the board, goes in a
/// counted string at offset 1 (the lister does not read it).
inline std::string AreaRecord(const std::string& matchName, const std::string& directory,
                              const std::string& title = "") {
  std::string record(kAreaSize, '\0');
  if (!title.empty()) PutCounted(record, kAreaNameOffset, title.substr(0, 39));
  PutCounted(record, kMatchNameOffset, matchName);
  PutCounted(record, kDirectoryOffset, directory);
  return record;
}

/// An area as the tests describe it: what the lister reads of its record.
struct Area {
  std::string matchName;
  std::string directory;
};

/// A FAREAS.DAT holding a record for each of `areas`, in order.
inline std::string AreaFile(const std::vector<Area>& areas) {
  std::string bytes;
  for (const Area& area : areas) bytes += AreaRecord(area.matchName, area.directory);
  return bytes;
}

}  // namespace board_records
