// Text files: read line by line, written as lines ending in CR LF, through a
// buffer the caller attaches from the pool (a small built-in one until then).
//
// Reading: a line ends at CR, and an LF right after the CR is skipped; an
// LF on its own ends a line too, as files written with a Linux editor end
// their lines (no file written on DOS holds a lone LF in a line of a list
// or a header); a character 26 ends the text. A
// line longer than the string it is read into keeps its first characters
// and the rest of the line is skipped.
//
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

inline constexpr uint16_t kBuiltInTextBuffer = 128;
inline constexpr uint8_t kEndOfFileMark = 26;
/// How far back from its end an append looks for an end-of-file mark.
inline constexpr uint16_t kAppendScanSize = 128;

struct TextFile {
  dos::Handle handle = 0;
  FileState state = FileState::kClosed;
  FileName name;
  Block buffer;  // the attached pool block; none means builtIn
  uint16_t bufferSize = kBuiltInTextBuffer;
  uint16_t position = 0;  // next byte of the buffer to read or write
  uint16_t end = 0;       // bytes in the buffer when reading
  uint8_t builtIn[kBuiltInTextBuffer] = {};
};

/// Names the file; it keeps the whole name (up to 255 characters).
void AssignText(TextFile& file, const char* name, size_t length);
template <size_t N>
void AssignText(TextFile& file, const CountedString<N>& name) {
  AssignText(file, name.Data(), name.Length());
}

/// Opens the existing file for reading, read-only in compatibility mode
/// (open mode 0) whatever the process-wide open mode holds.
void ResetText(TextFile& file);

/// Makes the file a text output on the handle `handle`, open already (a
/// standard one), at whatever place the handle is.
void AttachTextOutput(TextFile& file, dos::Handle handle);

/// Creates the file, or empties an existing one, for writing.
void RewriteText(TextFile& file);

/// Where an append began and the bytes its cut at an end-of-file mark took
/// away: enough to put the old text back as it was.
struct AppendPoint {
  uint32_t offset = 0;
  uint16_t removedCount = 0;
  uint8_t removed[kAppendScanSize] = {};
};

/// Opens the existing file in the open mode `mode` for writing after its
/// text. When the last 128 bytes hold an end-of-file mark, the file is cut
/// at the first of them. `*point` learns where the appended text begins.
void AppendText(TextFile& file, uint8_t mode, AppendPoint* point);

/// Puts back the text the file held before the append at `point` began:
/// drops what the buffer holds, cuts what was appended and writes back
/// the bytes the end-of-file mark cut took. Runs whatever status is
/// pending, as a failed run's last step.
void UndoAppend(TextFile& file, const AppendPoint& point);

/// Opens the existing file for writing at its start, nothing cut, in the
/// open mode `mode` (a device is written this way).
void OpenTextOutput(TextFile& file, uint8_t mode);

/// Creates the file for writing, only when no file has its name (int
/// 21h/5Bh; status 80 when one has).
void MakeNewText(TextFile& file);

/// Copies the bytes of `source`, open for reading, to `target`, open for
/// writing, exactly as they are: no line is read, no mark ends the copy.
void CopyText(TextFile& source, TextFile& target);

/// Whether the open file is a device rather than a file on a disk.
bool IsDeviceText(TextFile& file);

/// Deletes, and renames (replacing a file of the new name), a file that is
/// not open.
void EraseFile(const FileName& name);
void RenameFile(const FileName& from, const FileName& to);

/// Attaches a pool block of `size` bytes as the file's buffer. Called right
/// after the open, before the first transfer.
void SetTextBuffer(TextFile& file, Block block, uint16_t size);

/// True at the end of the file or at an end-of-file mark.
bool EndOfText(TextFile& file);

/// Reads one line into `line` and moves past its line end.
void ReadLine(TextFile& file, String255& line);

void WriteChars(TextFile& file, const char* text, size_t count);
template <size_t N>
void WriteString(TextFile& file, const CountedString<N>& text) {
  WriteChars(file, text.Data(), text.Length());
}
/// Writes CR LF.
void WriteLineEnd(TextFile& file);

/// Writes `count` bytes from `text`, which may lie in a pool block (a
/// record read in place), and CR LF: one copy into the file's buffer.
void WriteLine(TextFile& file, dos::FarBuffer text, uint16_t count);

/// Writes out what the buffer holds (when writing) and closes the handle.
void CloseText(TextFile& file);

/// Closes the handle of an open file and drops what its buffer holds;
/// runs whatever status is pending, as a failed run's last step.
void AbandonText(TextFile& file);

}  // namespace rt
