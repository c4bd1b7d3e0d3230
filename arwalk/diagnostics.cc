/*
 * Builds one-line messages in a fixed buffer and hands them to the host hooks, which exist on the
 * host and not under DOS. A line is started with BeginDiagnostic, filled by the Add functions and
 * passed to SendDiagnostic. The rest is bookkeeping for errors still to come: the Note functions
 * store a file, a drive or the list's name, and WriteRunErrorNote, registered with the run time by
 * StartDiagnostics, picks one of them when a run-time error is reported. StartDiagnostics
 * therefore has to run before anything is noted, as it clears that state.
 */
#include "arwalk/diagnostics.h"

#include "console/cp437.h"
#include "dos/host_hooks.h"
#include "rt/file_name.h"
#include "rt/halt.h"
#include "rt/io_status.h"
#include "rt/runtime.h"

namespace arwalk {
namespace {

constexpr char kPrefix[] = "arwalk: ";
constexpr size_t kReasonRoom = 512;

// The Add functions all store through here, so length cannot pass kDiagnosticRoom: bytes beyond it
// are dropped without a sign. The text gets no closing NUL; readers must go by length.
void AddByte(DiagnosticLine& line, char c) {
  if (line.length < kDiagnosticRoom) line.text[line.length++] = c;
}

/// The file of a run-time error to come.
rt::FileName failedFile;
// Just the pointer is kept, so the text must still exist when the error is reported; a string
// literal does.
const char* failedFileReason = "";

/// The list being written, which a disk write error concerns; empty for
/// none, "-" for standard output.
rt::FileName listFile;

/// The drive of the failed file when the drive map does not name it.
char failedFileDrive = '\0';
/// Standard output was found closed: the write error is that.
bool outputClosed = false;
/// The letters already named by StoredHostDirectory, bit 0 for A:.
uint32_t namedUnnamedDrives = 0;

// Completes "(map it as F=" and supplies the closing parenthesis.
constexpr char kMapHint[] = "/host/directory, as the DOS emulator mounts it)";

// Names where the drive map came from as the host tells it, or plain DOSDRIVES when the host gives
// nothing.
void AddDriveSources(DiagnosticLine& line) {
  char sources[256];
  dos::HostHooks* host = rt::Dos().Host();
  const size_t length = host != nullptr ? host->DriveMapSources(sources, sizeof sources) : 0;
  if (length == 0) {
    AddText(line, "DOSDRIVES");
  } else {
    AddEscaped(line, sources, length);
  }
}

// "drive F: is not in DOSDRIVES (map it as F=/host/directory, ...)".
void AddUnnamedDrive(DiagnosticLine& line, char letter) {
  const char drive[] = {letter, ':', '\0'};
  AddText(line, "drive ");
  AddText(line, drive);
  AddText(line, " is not in ");
  AddDriveSources(line);
  AddText(line, " (map it as ");
  const char letterAlone[] = {letter, '\0'};
  AddText(line, letterAlone);
  AddText(line, "=");
  AddText(line, kMapHint);
}

void WriteUnnamedDriveLine(const rt::FileName& name, char letter) {
  DiagnosticLine line;
  BeginDiagnostic(line);
  AddText(line, "\"");
  AddEscaped(line, name.text, name.length);
  AddText(line, "\": no host path; ");
  AddUnnamedDrive(line, letter);
  SendDiagnostic(line);
}

// Declared early because WriteRunErrorNote falls back on it.
void WriteErrorMeaning(uint16_t code);

constexpr char kWriteFailure[] = "the disk is full, or the reader of a pipe or FIFO has gone";

// A write error is the list's; any other, the noted file's or its
// code's meaning alone.
void WriteRunErrorNote(uint16_t code) {
  // Tested first: closed output also raises the disk write code, and the list's branch below would
  // blame a reader that has gone or a full disk.
  if (code == rt::kDiskWrite && outputClosed) {
    DiagnoseText("standard output is closed (>&-): what the run writes there has nowhere to go");
    return;
  }
  // A noted drive is tested before the list, so it takes the report whatever the code is.
  if (failedFileDrive != '\0' && failedFile.length > 0) {
    WriteUnnamedDriveLine(failedFile, failedFileDrive);
    return;
  }
  if (code == rt::kDiskWrite && listFile.length > 0) {
    if (listFile.length == 1 && listFile.text[0] == '-') {
      DiagnoseText("the list on standard output could not be written: the reader has gone, "
                   "or the disk is full");
    } else {
      DiagnoseFile(listFile.text, listFile.length, kWriteFailure);
    }
    return;
  }
  if (failedFile.length > 0) {
    DiagnoseFile(failedFile.text, failedFile.length, failedFileReason);
    return;
  }
  WriteErrorMeaning(code);
}

// What a run-time error's code means, for one that no file was noted for.
const char* MeaningOf(uint16_t code) {
  // The DOS status text wins; the codes below are consulted when it is empty. Code 162, for
  // example, then falls to the default range 150 to 169, while 170 yields an empty text and the
  // line ends after the number.
  const char* text = dos::StatusText(code);
  if (*text != '\0') return text;
  switch (code) {
    case 100:
      return "a record could not be read whole";
    case 101:
      return "disk write error: the disk is full, or the reader of a pipe has gone";
    case 103:
      return "a file was not open";
    case 203:
      return "out of memory";
    default:
      return code >= 150 && code < 170 ? "a critical error of DOS (a read or write fault)" : "";
  }
}

void WriteErrorMeaning(uint16_t code) {
  DiagnosticLine line;
  BeginDiagnostic(line);
  AddText(line, "run-time error ");
  AddNumber(line, code);
  const char* meaning = MeaningOf(code);
  if (*meaning != '\0') {
    AddText(line, ": ");
    AddText(line, meaning);
  }
  SendDiagnostic(line);
}

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// The line for a failed name: the name, its host path, the reason.
[[gnu::noinline]] void WriteFileLine(const char* dosName, size_t length, const char* ownReason) {
  // The host calls below take a name without a length, so the counted bytes are first copied into
  // a FileName.
  rt::FileName name;
  name.Assign(dosName, length);
  DiagnosticLine line;
  BeginDiagnostic(line);
  AddText(line, "\"");
  AddEscaped(line, name.text, name.length);
  AddText(line, "\"");
  dos::HostHooks* host = rt::Dos().Host();
  char path[kHostPathRoom];
  bool exists = false;
  if (host != nullptr && host->HostPath(name.text, path, sizeof path, &exists) == 0) {
    AddText(line, " is \"");
    AddEscaped(line, path, rt::TextLength(path));
    AddText(line, "\" on the host");
  }
  // The host's reason takes precedence and is escaped; the caller's own is constant text and goes
  // in unchanged.
  char reason[kReasonRoom];
  const size_t reasonLength =
      host != nullptr ? host->FailureReason(name.text, reason, sizeof reason) : 0;
  if (reasonLength > 0) {
    AddText(line, ": ");
    AddEscaped(line, reason, reasonLength);
  } else if (*ownReason != '\0') {
    AddText(line, ": ");
    AddText(line, ownReason);
  }
  SendDiagnostic(line);
}

}  // namespace

// Must come before any Add call, since a freshly declared line has an indeterminate length.
void BeginDiagnostic(DiagnosticLine& line) {
  line.length = 0;
  AddText(line, kPrefix);
}

void AddText(DiagnosticLine& line, const char* text) {
  for (const char* c = text; *c != '\0'; ++c) AddByte(line, *c);
}

void AddEscaped(DiagnosticLine& line, const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // Unsigned, because where char is signed a byte above 127 would be negative and pass for a
    // control below 0x20.
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (!IsControl(c)) {
      AddByte(line, static_cast<char>(c));
      continue;
    }
    // Byte 0x1B becomes the four characters \x1B: the high half 1 picks '1', the low half 11 picks
    // 'B'.
    AddByte(line, '\\');
    AddByte(line, 'x');
    AddByte(line, "0123456789ABCDEF"[c >> 4]);
    AddByte(line, "0123456789ABCDEF"[c & 0x0F]);
  }
}

void AddStoredText(DiagnosticLine& line, const char* bytes, size_t count, bool utf8) {
  for (size_t i = 0; i < count; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80 || !utf8) {
      AddEscaped(line, bytes + i, 1);
      continue;
    }
    char glyph[console::kMaxGlyphUtf8];
    const size_t length = console::EncodeCp437Utf8(c, glyph);
    for (size_t k = 0; k < length; ++k) AddByte(line, glyph[k]);
  }
}

void AddLine(DiagnosticLine& line, const DiagnosticLine& other) {
  for (size_t i = 0; i < other.length; ++i) AddByte(line, other.text[i]);
}

void AddNumber(DiagnosticLine& line, uint32_t value) {
  // Ten digits hold the largest 32-bit value, 4294967295. They are produced last digit first, 407
  // as 7, 0, 4, and then added in reverse; the do loop makes zero come out as "0".
  char digits[10];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) AddByte(line, digits[--count]);
}

bool AddHostPath(DiagnosticLine& line, const char* dosName, bool* exists) {
  dos::HostHooks* host = rt::Dos().Host();
  if (host == nullptr) {
    *exists = false;
    return false;
  }
  char path[kHostPathRoom];
  if (host->HostPath(dosName, path, sizeof path, exists) != 0) return false;
  AddEscaped(line, path, rt::TextLength(path));
  return true;
}

void SendDiagnostic(const DiagnosticLine& line) {
  if (dos::HostHooks* host = rt::Dos().Host()) host->WriteDiagnostic(line.text, line.length);
}

bool DiagnosticsWanted() {
  return rt::Dos().Host() != nullptr;
}

void DiagnoseFile(const char* dosName, size_t length, const char* reason) {
  if (DiagnosticsWanted()) WriteFileLine(dosName, length, reason);
}

void StartDiagnostics() {
  failedFile = rt::FileName{};
  failedFileReason = "";
  listFile = rt::FileName{};
  failedFileDrive = '\0';
  outputClosed = false;
  namedUnnamedDrives = 0;
  if (DiagnosticsWanted()) rt::SetErrorNote(&WriteRunErrorNote);
}

// Clears the drive as well, or one noted earlier would still win in WriteRunErrorNote.
void NoteFailedFile(const rt::FileName& name, const char* reason) {
  failedFile = name;
  failedFileReason = reason;
  failedFileDrive = '\0';
}

void NoteUnnamedDrive(const rt::FileName& name, char letter) {
  failedFile = name;
  failedFileReason = "";
  failedFileDrive = letter;
}

bool StoredHostDirectory(const char* directory, uint32_t areaIndex, char* path, bool* exists,
                         bool* unnamed) {
  *exists = false;
  path[0] = '\0';
  dos::HostHooks* host = rt::Dos().Host();
  // Without a host the letter stays '\0', so the call ends in the branch below with false and
  // *unnamed false.
  const char letter = host != nullptr ? host->UnnamedDriveOf(directory) : '\0';
  *unnamed = letter != '\0';
  if (!*unnamed) {
    return host != nullptr && host->HostPath(directory, path, kHostPathRoom, exists) == 0;
  }
  const int drive = letter - 'A';
  // One bit per letter: F gives 5 and bit 0x20, so a second area on F: returns false without
  // another line. The range check keeps the shift within 32 bits.
  if (drive < 0 || drive >= 32 || (namedUnnamedDrives >> drive & 1u) != 0) return false;
  namedUnnamedDrives |= 1u << drive;
  DiagnosticLine line;
  BeginDiagnostic(line);
  AddText(line, "area ");
  AddNumber(line, areaIndex);
  AddText(line, ": the directory \"");
  AddEscaped(line, directory, rt::TextLength(directory));
  AddText(line, "\" has no host directory, nor has any other on its drive: ");
  AddUnnamedDrive(line, letter);
  SendDiagnostic(line);
  return false;
}

void WriteToStandardOutput(const char* bytes, size_t count) {
  while (count > 0) {
    // The count goes out in 16 bits, so large output is split: 40000 bytes go as 16384, 16384 and
    // 7232.
    const uint16_t chunk = count > 0x4000 ? 0x4000 : static_cast<uint16_t>(count);
    uint16_t written = 0;
    uint16_t status = rt::Dos().Write(1, bytes, chunk, &written);
    // Success with nothing written would keep this loop going forever, so it becomes a disk write
    // error. After a shorter, nonzero write the loop offers the remaining bytes again.
    if (status == 0 && written == 0) status = rt::kDiskWrite;
    rt::SetIOStatus(status);
    rt::CheckIO();
    bytes += written;
    count -= written;
  }
}

void RefuseClosedStandardOutput() {
  dos::HostHooks* host = rt::Dos().Host();
  if (host == nullptr || !host->ClosedAtStart(1)) return;
  // Set before CheckIO, which raises the error whose note reads this flag.
  outputClosed = true;
  rt::SetIOStatus(rt::kDiskWrite);
  rt::CheckIO();
}

// A length of zero means no list, and a disk write error is then explained by the noted file or
// its code.
void NoteListFile(const char* name, size_t length) {
  listFile.Assign(name, length);
}

void DiagnoseText(const char* text) {
  if (!DiagnosticsWanted()) return;
  DiagnosticLine line;
  BeginDiagnostic(line);
  AddText(line, text);
  SendDiagnostic(line);
}

}  // namespace arwalk
