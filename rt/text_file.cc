#include "rt/text_file.h"

#include "rt/file_status.h"
#include "rt/halt.h"
#include "rt/io_status.h"
#include "rt/runtime.h"

namespace rt {
namespace {

// Where the buffer lies: the attached block, asked of the pool, or the
// built-in one.
dos::FarBuffer BufferOf(TextFile& file) {
  return file.buffer.Valid() ? BlockBuffer(file.buffer) : dos::FarBuffer(file.builtIn);
}

bool RequireState(const TextFile& file, FileState state) {
  if (file.state == state) return true;
  SetIOStatus(kFileNotOpen);
  return false;
}

// The file is open on `handle`, its buffer empty.
void TakeHandle(TextFile& file, dos::Handle handle, FileState state) {
  file.handle = handle;
  file.state = state;
  file.position = 0;
  file.end = 0;
}

void OpenWithMode(TextFile& file, uint8_t mode, FileState state) {
  dos::Handle handle = 0;
  if (Fail(Dos().Open(file.name.text, mode, &handle))) return;
  TakeHandle(file, handle, state);
}

// Reads the next piece of the file into the buffer; false at its end or
// when the read fails.
bool Refill(TextFile& file) {
  uint16_t got = 0;
  if (Fail(Dos().Read(file.handle, BufferOf(file), file.bufferSize, &got))) return false;
  PollBreak();
  file.position = 0;
  file.end = got;
  return got != 0;
}

// The next byte without taking it; -1 at the end of the file. `buffer`
// is where the file's buffer lies.
int PeekByte(TextFile& file, dos::FarBuffer buffer) {
  if (file.position == file.end && !Refill(file)) return -1;
  return dos::FarByteAt(buffer, file.position);
}

bool FlushOutput(TextFile& file) {
  if (file.position == 0) return true;
  uint16_t written = 0;
  uint16_t count = file.position;
  file.position = 0;
  if (Fail(Dos().Write(file.handle, BufferOf(file), count, &written))) return false;
  PollBreak();
  return !Fail(written < count ? kDiskWrite : 0);
}

// Copies `count` bytes into the buffer, writing it out whenever it is
// full; false when a write fails.
bool CopyOut(TextFile& file, dos::FarBuffer text, size_t count) {
  const dos::FarBuffer buffer = BufferOf(file);
  while (count > 0) {
    if (file.position == file.bufferSize && !FlushOutput(file)) return false;
    size_t room = file.bufferSize - file.position;
    uint16_t take = static_cast<uint16_t>(count < room ? count : room);
    dos::CopyFar(dos::Advance(buffer, file.position), text, take);
    file.position = static_cast<uint16_t>(file.position + take);
    text = dos::Advance(text, take);
    count -= take;
  }
  return true;
}

// Finds the first end-of-file mark among the file's last 128 bytes, so
// that appended lines follow the old text directly. `point` learns where
// the text ends and what lies after it; the pointer is left anywhere.
void FindEndOfText(TextFile& file, AppendPoint* point) {
  uint32_t size = 0;
  if (Fail(Dos().Seek(file.handle, 0, dos::kFromEnd, &size))) return;
  point->offset = size;
  point->removedCount = 0;
  uint32_t start = size > kAppendScanSize ? size - kAppendScanSize : 0;
  uint32_t position = 0;
  if (Fail(Dos().Seek(file.handle, static_cast<int32_t>(start), dos::kFromStart, &position))) {
    return;
  }
  uint8_t* tail = point->removed;
  uint16_t got = 0;
  if (Fail(Dos().Read(file.handle, tail, kAppendScanSize, &got))) return;
  for (uint16_t i = 0; i < got; ++i) {
    if (tail[i] != kEndOfFileMark) continue;
    // Keep the cut bytes at the front of `removed`.
    __builtin_memmove(tail, tail + i, got - i);
    point->offset = start + i;
    point->removedCount = static_cast<uint16_t>(got - i);
    return;
  }
}

// Cuts the file where its text ends (FindEndOfText) and leaves the
// pointer there.
void CutAtEndOfFileMark(TextFile& file, AppendPoint* point) {
  FindEndOfText(file, point);
  if (Blocked()) return;
  uint32_t position = 0;
  if (Fail(Dos().Seek(file.handle, static_cast<int32_t>(point->offset), dos::kFromStart,
                      &position))) {
    return;
  }
  if (point->removedCount == 0) return;
  uint16_t written = 0;
  Fail(Dos().Write(file.handle, point->removed, 0, &written));  // a count of 0 truncates
}

}  // namespace

void AssignText(TextFile& file, const char* name, size_t length) {
  file = TextFile{};
  file.name.Assign(name, length);
}

void ResetText(TextFile& file) {
  if (Blocked()) return;
  OpenWithMode(file, dos::kReadOnlyCompatibility, FileState::kInput);
}

void AttachTextOutput(TextFile& file, dos::Handle handle) {
  if (Blocked()) return;
  TakeHandle(file, handle, FileState::kOutput);
}

void RewriteText(TextFile& file) {
  if (Blocked()) return;
  dos::Handle handle = 0;
  if (Fail(Dos().Create(file.name.text, 0, &handle))) return;
  TakeHandle(file, handle, FileState::kOutput);
}

void AppendText(TextFile& file, uint8_t mode, AppendPoint* point) {
  if (Blocked()) return;
  OpenWithMode(file, mode, FileState::kOutput);
  if (file.state != FileState::kOutput) return;
  // A failure here leaves the file open and the status pending; the
  // caller's I/O check ends the run and the handle is closed at exit.
  CutAtEndOfFileMark(file, point);
}

void OpenTextOutput(TextFile& file, uint8_t mode) {
  if (Blocked()) return;
  OpenWithMode(file, mode, FileState::kOutput);
}

void MakeNewText(TextFile& file) {
  if (Blocked()) return;
  dos::Handle handle = 0;
  if (Fail(Dos().CreateNew(file.name.text, 0, &handle))) return;
  TakeHandle(file, handle, FileState::kOutput);
}

// Runs whatever status is pending: it serves the way out of a failed run.
void UndoAppend(TextFile& file, const AppendPoint& point) {
  if (file.state != FileState::kOutput) return;
  file.position = 0;  // what the buffer holds is dropped
  uint32_t position = 0;
  uint16_t written = 0;
  if (Dos().Seek(file.handle, static_cast<int32_t>(point.offset), dos::kFromStart, &position) !=
      0) {
    return;
  }
  if (point.removedCount > 0) {
    (void)Dos().Write(file.handle, point.removed, point.removedCount, &written);
  }
  (void)Dos().Write(file.handle, point.removed, 0, &written);  // the end of the old text
}

// What the source's buffer holds goes straight to the target's handle.
void CopyText(TextFile& source, TextFile& target) {
  if (Blocked() || !RequireState(source, FileState::kInput)) return;
  if (!RequireState(target, FileState::kOutput) || !FlushOutput(target)) return;
  while (source.position < source.end || Refill(source)) {
    uint16_t count = static_cast<uint16_t>(source.end - source.position);
    uint16_t written = 0;
    dos::FarBuffer bytes = dos::Advance(BufferOf(source), source.position);
    source.position = source.end;
    if (Fail(Dos().Write(target.handle, bytes, count, &written))) return;
    PollBreak();
    if (Fail(written < count ? kDiskWrite : 0)) return;
  }
}

bool IsDeviceText(TextFile& file) {
  bool device = false;
  if (Blocked() || file.state == FileState::kClosed) return false;
  Fail(Dos().IsDevice(file.handle, &device));
  return device;
}

void EraseFile(const FileName& name) {
  if (Blocked()) return;
  Fail(Dos().Delete(name.text));
}

void RenameFile(const FileName& from, const FileName& to) {
  if (Blocked()) return;
  Fail(Dos().Rename(from.text, to.text));
}

void OpenTextIn(TextFile& file, dos::Directory directory, const char* leaf, uint8_t mode) {
  file = TextFile{};
  file.name.Assign(leaf, TextLength(leaf));
  if (Blocked()) return;
  dos::Handle handle = 0;
  if (Fail(Dos().OpenIn(directory, leaf, mode, &handle))) return;
  TakeHandle(file, handle, FileState::kOutput);
}

void MakeNewTextIn(TextFile& file, dos::Directory directory, const char* leaf) {
  file = TextFile{};
  file.name.Assign(leaf, TextLength(leaf));
  if (Blocked()) return;
  dos::Handle handle = 0;
  if (Fail(Dos().CreateNewIn(directory, leaf, &handle))) return;
  TakeHandle(file, handle, FileState::kOutput);
}

void MakeTemporaryText(TextFile& file, dos::Directory directory, const char* forLeaf) {
  file = TextFile{};
  if (Blocked()) return;
  char leaf[kMaxName + 1] = {};
  dos::Handle handle = 0;
  if (Fail(Dos().CreateTemporaryIn(directory, forLeaf, leaf, &handle))) return;
  file.name.Assign(leaf, TextLength(leaf));
  TakeHandle(file, handle, FileState::kOutput);
}

void MakeScratchText(TextFile& file) {
  file = TextFile{};
  if (Blocked()) return;
  dos::Handle handle = 0;
  if (Fail(Dos().CreateScratch(&handle))) return;
  TakeHandle(file, handle, FileState::kOutput);
}

void ReplaceWithText(TextFile& file, dos::Directory directory, const char* to,
                     TextFile& replaced) {
  if (Blocked() || !RequireState(file, FileState::kOutput) || !FlushOutput(file)) return;
  file.state = FileState::kClosed;
  const bool replacedOpen = replaced.state != FileState::kClosed;
  replaced.state = FileState::kClosed;
  replaced.position = 0;
  Fail(Dos().ReplaceIn(directory, file.handle, file.name.text, to,
                       replacedOpen ? replaced.handle : dos::kNoHandle));
}

void SkipTo(TextFile& file, uint32_t offset) {
  if (Blocked() || !RequireState(file, FileState::kOutput) || offset == 0) return;
  uint32_t position = 0;
  Fail(Dos().Seek(file.handle, static_cast<int32_t>(offset), dos::kFromStart, &position));
}

void EraseFileIn(dos::Directory directory, const char* leaf) {
  if (Blocked()) return;
  Fail(Dos().DeleteIn(directory, leaf));
}

uint32_t TextSize(TextFile& file) {
  uint32_t size = 0;
  if (Blocked() || !RequireState(file, FileState::kOutput) || !FlushOutput(file)) return 0;
  Fail(Dos().Seek(file.handle, 0, dos::kFromEnd, &size));
  return size;
}

void FindTextEnd(TextFile& file, AppendPoint* point) {
  if (Blocked() || !RequireState(file, FileState::kOutput)) return;
  FindEndOfText(file, point);
}

// The one copy of bytes from file to file: where a list is put together
// from its parts, written over in place, and put back.
void CopyBytes(TextFile& source, uint32_t from, TextFile& target, uint32_t at, uint32_t count,
               Block buffer, uint16_t size) {
  if (Blocked() || source.state == FileState::kClosed || target.state == FileState::kClosed) {
    if (!Blocked()) SetIOStatus(kFileNotOpen);
    return;
  }
  const dos::FarBuffer bytes = BlockBuffer(buffer);
  const uint32_t room = BlockSize(buffer) < size ? BlockSize(buffer) : size;
  while (count > 0) {
    const uint16_t piece = static_cast<uint16_t>(count < room ? count : room);
    uint32_t position = 0;
    uint16_t got = 0;
    if (Fail(Dos().Seek(source.handle, static_cast<int32_t>(from), dos::kFromStart, &position)) ||
        Fail(Dos().Read(source.handle, bytes, piece, &got)) ||
        Fail(got < piece ? kShortRecord : 0)) {
      return;
    }
    uint16_t written = 0;
    if (Fail(Dos().Seek(target.handle, static_cast<int32_t>(at), dos::kFromStart, &position)) ||
        Fail(Dos().Write(target.handle, bytes, piece, &written)) ||
        Fail(written < piece ? kDiskWrite : 0)) {
      return;
    }
    PollBreak();
    from += piece;
    at += piece;
    count -= piece;
  }
}

void CutText(TextFile& file, uint32_t length) {
  if (Blocked() || !RequireState(file, FileState::kOutput) || !FlushOutput(file)) return;
  uint32_t position = 0;
  uint16_t written = 0;
  if (Fail(Dos().Seek(file.handle, static_cast<int32_t>(length), dos::kFromStart, &position))) {
    return;
  }
  Fail(Dos().Write(file.handle, file.builtIn, 0, &written));  // a count of 0 cuts
}

void ReserveText(TextFile& file, uint32_t length) {
  if (Blocked() || !RequireState(file, FileState::kOutput)) return;
  Fail(Dos().Reserve(file.handle, length) != 0 ? kDiskWrite : 0);
}

void SetTextBuffer(TextFile& file, Block block, uint16_t size) {
  uint32_t room = BlockSize(block);
  file.buffer = block;
  file.bufferSize = room < size ? static_cast<uint16_t>(room) : size;
  file.position = 0;
  file.end = 0;
}

bool EndOfText(TextFile& file) {
  if (Blocked() || !RequireState(file, FileState::kInput)) return true;
  int next = PeekByte(file, BufferOf(file));
  return next < 0 || next == kEndOfFileMark;
}

void ReadLine(TextFile& file, String255& line) {
  line.Clear();
  if (Blocked() || !RequireState(file, FileState::kInput)) return;
  const dos::FarBuffer buffer = BufferOf(file);
  int next = PeekByte(file, buffer);
  while (next >= 0 && next != '\r' && next != '\n' && next != kEndOfFileMark) {
    line.Append(static_cast<char>(next));  // keeps the first 255
    ++file.position;
    next = PeekByte(file, buffer);
  }
  if (next == '\n') {  // a line end of a file written on Linux
    ++file.position;
    return;
  }
  if (next != '\r') return;  // the end of the text ends the line too
  ++file.position;
  if (PeekByte(file, buffer) == '\n') ++file.position;
}

void WriteChars(TextFile& file, const char* text, size_t count) {
  if (Blocked() || !RequireState(file, FileState::kOutput)) return;
  CopyOut(file, dos::FarBuffer(text), count);
}

void WriteLineEnd(TextFile& file) {
  WriteChars(file, "\r\n", 2);
}

void WriteFarLine(TextFile& file, dos::FarBuffer text, uint16_t count) {
  if (Blocked() || !RequireState(file, FileState::kOutput)) return;
  if (file.bufferSize - file.position < count + 2) {
    // No room for the whole line: it goes in pieces, the buffer written
    // out as it fills.
    if (CopyOut(file, text, count)) CopyOut(file, dos::FarBuffer("\r\n"), 2);
    return;
  }
  const dos::FarBuffer at = dos::Advance(BufferOf(file), file.position);
  dos::CopyFar(at, text, count);
  dos::CopyToFar(dos::Advance(at, count), "\r\n", 2);
  file.position = static_cast<uint16_t>(file.position + count + 2);
}

void CloseText(TextFile& file) {
  if (Blocked()) return;
  if (file.state == FileState::kClosed) {
    SetIOStatus(kFileNotOpen);
    return;
  }
  bool flushed = file.state != FileState::kOutput || FlushOutput(file);
  if (!flushed) return;
  file.state = FileState::kClosed;
  Fail(Dos().Close(file.handle));
}

void AbandonText(TextFile& file) {
  if (file.state == FileState::kClosed) return;
  file.state = FileState::kClosed;
  file.position = 0;
  (void)Dos().Close(file.handle);  // nothing is left to report it to
}

}  // namespace rt
