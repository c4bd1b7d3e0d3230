#include "arwalk/area_json.h"

#include "arwalk/area_explain.h"
#include "arwalk/area_filter.h"
#include "arwalk/area_scan.h"
#include "arwalk/board_data.h"
#include "arwalk/diagnostics.h"
#include "arwalk/run_state.h"
#include "console/cp437.h"
#include "rt/io_status.h"
#include "rt/record_file.h"
#include "rt/runtime.h"

namespace arwalk {
namespace {


/// The object as it is written, a buffer at a time.
struct JsonOutput {
#if defined(AREAWALK_REAL_MODE)
  static constexpr size_t kRoom = 512;  // on the program's 8 KB stack
#else
  static constexpr size_t kRoom = 4096;
#endif
  char text[kRoom];
  size_t length = 0;
};

void Flush(JsonOutput& out) {
  WriteToStandardOutput(out.text, out.length);
  out.length = 0;
}

void AddByte(JsonOutput& out, char c) {
  if (out.length == JsonOutput::kRoom) Flush(out);
  out.text[out.length++] = c;
}

void AddRaw(JsonOutput& out, const char* text) {
  for (const char* c = text; *c != '\0'; ++c) AddByte(out, *c);
}

void AddNumber(JsonOutput& out, uint32_t value) {
  char digits[10];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) AddByte(out, digits[--count]);
}

// A character of a string: '"' and '\' escaped, and every character below
// U+0020 and U+007F written as \u00XX.
void AddAsciiChar(JsonOutput& out, uint8_t c) {
  if (c == '"' || c == '\\') {
    AddByte(out, '\\');
    AddByte(out, static_cast<char>(c));
  } else if (c < 0x20 || c == 0x7F) {
    AddRaw(out, "\\u00");
    AddByte(out, "0123456789abcdef"[c >> 4]);
    AddByte(out, "0123456789abcdef"[c & 0x0F]);
  } else {
    AddByte(out, static_cast<char>(c));
  }
}

/// Text the board stores: each byte as the PC draws it, so 0x00-0x1F and
/// 0x7F are their glyphs and nothing a reader acts on.
void AddStoredString(JsonOutput& out, const char* bytes, size_t count) {
  AddByte(out, '"');
  for (size_t i = 0; i < count; ++i) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    if (c >= 0x20 && c < 0x7F) {
      AddAsciiChar(out, c);
      continue;
    }
    char glyph[console::kMaxGlyphUtf8];
    const size_t length = console::EncodeCp437Utf8(c, glyph);
    if (length == 1) {
      AddAsciiChar(out, static_cast<uint8_t>(glyph[0]));  // the PC's blank for 0x00
    } else {
      for (size_t k = 0; k < length; ++k) AddByte(out, glyph[k]);
    }
  }
  AddByte(out, '"');
}

/// The length of the well-formed UTF-8 sequence at `bytes`, 0 when the
/// byte there starts none (a stray continuation, an overlong form, a
/// surrogate, past U+10FFFF, or cut short).
size_t Utf8SequenceLength(const uint8_t* bytes, size_t count) {
  const uint8_t lead = bytes[0];
  size_t length = 0;
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (count < length || bytes[1] < low || bytes[1] > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (bytes[i] < 0x80 || bytes[i] > 0xBF) return 0;
  }
  return length;
}

/// A host path or a name given on the host: UTF-8 as it is where it is
/// well formed, U+FFFD for each byte where it is not.
void AddHostString(JsonOutput& out, const char* text, size_t count) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  AddByte(out, '"');
  size_t i = 0;
  while (i < count) {
    if (bytes[i] < 0x80) {
      AddAsciiChar(out, bytes[i++]);
      continue;
    }
    const size_t length = Utf8SequenceLength(bytes + i, count - i);
    if (length == 0) {
      AddRaw(out, "\xEF\xBF\xBD");
      ++i;
      continue;
    }
    for (size_t k = 0; k < length; ++k) AddByte(out, text[i + k]);
    i += length;
  }
  AddByte(out, '"');
}

void AddDecidedBy(JsonOutput& out, const ExplainedDecision& decision) {
  if (decision.entry == 0) {
    AddRaw(out, "null");
    return;
  }
  AddRaw(out, "{\"file\": ");
  AddHostString(out, decision.file->Data(), decision.file->Length());
  AddRaw(out, ", \"line\": ");
  AddNumber(out, decision.entry);
  AddRaw(out, ", \"entry\": ");
  const ListEntry entry = EntryOf(*decision.list, decision.entry);
  AddStoredString(out, entry.Data(), entry.Length());
  AddRaw(out, "}");
}

/// A counted string of the record, its length kept inside the record.
size_t FieldLength(const FileAreaRecord& record, uint16_t offset) {
  const size_t stored = record.bytes[offset];
  const size_t held = kAreaRecordSize - offset - 1u;
  return stored < held ? stored : held;
}

void AddArea(JsonOutput& out, const RunSettings& settings, const AreaLists& lists,
             AreaCounts& counts, const FileAreaRecord& record, uint32_t areaIndex) {
  const auto* name =
      reinterpret_cast<const char*>(record.bytes + FileAreaRecord::kMatchNameOffset + 1);
  const size_t nameLength = FieldLength(record, FileAreaRecord::kMatchNameOffset);
  char directory[256];
  const size_t directoryLength = FieldLength(record, FileAreaRecord::kDirectoryOffset);
  for (size_t i = 0; i < directoryLength; ++i) {
    directory[i] = static_cast<char>(record.bytes[FileAreaRecord::kDirectoryOffset + 1 + i]);
  }
  directory[directoryLength] = '\0';
  const ExplainedDecision decision = ExplainDecision(settings, lists, name, nameLength, areaIndex);
  CountDecision(counts, decision.decision);
  AddRaw(out, areaIndex == 0 ? "\n  " : ",\n  ");
  AddRaw(out, "{\"number\": ");
  AddNumber(out, areaIndex);
  AddRaw(out, ", \"name\": ");
  AddStoredString(out, name, nameLength);
  AddRaw(out, ", \"directory\": ");
  AddStoredString(out, directory, directoryLength);
  AddRaw(out, ", \"host_directory\": ");
  char path[kHostPathRoom];
  bool exists = false;
  bool unnamed = false;
  if (rt::Dos().Host() == nullptr) {
    // DOS has no host paths: the directory as stored, where DOS finds it.
    if (rt::Dos().DirectoryExists(directory)) {
      AddStoredString(out, directory, directoryLength);
    } else {
      AddRaw(out, "null");
    }
  } else if (StoredHostDirectory(directory, areaIndex, path, &exists, &unnamed) && exists) {
    AddHostString(out, path, rt::TextLength(path));
  } else {
    AddRaw(out, "null");
  }
  AddRaw(out, ", \"listed\": ");
  AddRaw(out, decision.decision == AreaDecision::kListed ? "true" : "false");
  AddRaw(out, ", \"decision\": \"");
  AddRaw(out, DecisionWord(decision.decision));
  AddRaw(out, "\", \"decided_by\": ");
  AddDecidedBy(out, decision);
  AddRaw(out, "}");
}

}  // namespace

void WriteAreasJson(const RunSettings& settings, const AreaLists& lists,
                    const BoardConfigRecord& BoardConfig, rt::RecordFile& areaFile,
                    AreaCounts& counts) {
  const uint32_t records = OpenAreaFile(areaFile, BoardConfig);
  JsonOutput out;
  AddRaw(out, "{\"format\": \"arwalk-areas\", \"version\": 1, \"data_directory\": ");
  const rt::String255 dataDirectory = DataDirectory(BoardConfig);
  AddStoredString(out, dataDirectory.Data(), dataDirectory.Length());
  AddRaw(out, ", \"areas\": [");
  FileAreaRecord record;
  for (uint32_t areaIndex = 0; areaIndex < records; ++areaIndex) {
    rt::ReadRecord(areaFile, record.bytes);
    rt::CheckIO();
    ++counts.read;
    AddArea(out, settings, lists, counts, record, areaIndex);
  }
  AddRaw(out, records == 0 ? "]}\n" : "\n]}\n");
  Flush(out);
  rt::CloseRecords(areaFile);
  rt::CheckIO();
}

}  // namespace arwalk
