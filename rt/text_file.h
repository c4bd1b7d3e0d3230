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

// --- A file kept in a directory resolved once ----------------------------
// Each names the file by its last component in `directory` (dos::Directory)
// and keeps that component as the file's name.

/// Opens the existing file `leaf` for writing at its start, nothing cut,
/// in the open mode `mode`; for reading too when `mode` asks for it.
void OpenTextIn(TextFile& file, dos::Directory directory, const char* leaf, uint8_t mode);

/// Creates the file `leaf` for writing, only when no file has that name.
void MakeNewTextIn(TextFile& file, dos::Directory directory, const char* leaf);

/// Creates the new file beside `forLeaf` that is to take its place
/// (dos::DosServices::CreateTemporaryIn); the file keeps the name given.
void MakeTemporaryText(TextFile& file, dos::Directory directory, const char* forLeaf);

/// Creates a file for the program's own use, gone when it is closed.
void MakeScratchText(TextFile& file);

/// Writes out what the buffer holds and puts the file in the place of
/// `to` (dos::DosServices::ReplaceIn); the file, and `replaced` when it
/// is open (the file under `to`, nothing written to it), are closed on
/// every path.
void ReplaceWithText(TextFile& file, dos::Directory directory, const char* to,
                     TextFile& replaced);

/// Moves the write pointer of a file opened for writing, its buffer still
/// empty, to `offset`: the bytes before it are left to be written later.
void SkipTo(TextFile& file, uint32_t offset);

/// Deletes the file `leaf`, which is not open.
void EraseFileIn(dos::Directory directory, const char* leaf);

/// The length of the open file, its buffer written out first.
uint32_t TextSize(TextFile& file);

/// Where the text of the open file ends, as an append finds it (before
/// the first end-of-file mark among its last 128 bytes), with what lies
/// after it; the file itself is not changed.
void FindTextEnd(TextFile& file, AppendPoint* point);

/// Copies `count` bytes of `source` from offset `from` to `target` at
/// offset `at`, both open, through `buffer` (`size` bytes), exactly as
/// they are. Their buffers must hold nothing unwritten.
void CopyBytes(TextFile& source, uint32_t from, TextFile& target, uint32_t at, uint32_t count,
               Block buffer, uint16_t size);

/// Sets the end of the open file at `length`.
void CutText(TextFile& file, uint32_t length);

/// Reserves the disk space for the file to grow to `length` bytes; a
/// disk without the room fails with a disk write error.
void ReserveText(TextFile& file, uint32_t length);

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
void WriteFarLine(TextFile& file, dos::FarBuffer text, uint16_t count);

/// Writes out what the buffer holds (when writing) and closes the handle.
void CloseText(TextFile& file);

/// Closes the handle of an open file and drops what its buffer holds;
/// runs whatever status is pending, as a failed run's last step.
void AbandonText(TextFile& file);

}  // namespace rt
