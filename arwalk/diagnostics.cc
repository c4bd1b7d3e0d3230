/*
 * Builds one-line messages in a fixed buffer and hands them to the DOS services for writing. A
 * line goes through BeginDiagnostic, then the Add functions, then SendDiagnostic. DiagnoseFile and
 * DiagnoseText send theirs at once; WriteRunErrorNote, installed as the run time's error note,
 * chooses its message from the list and failed file noted beforehand. StartDiagnostics clears
 * those notes and installs the hook on the host alone.
 */
#include "arwalk/diagnostics.h"

#include "rt/file_name.h"
#include "rt/halt.h"
#include "rt/io_status.h"
#include "rt/runtime.h"

namespace arwalk {
namespace {

constexpr char kPrefix[] = "arwalk: ";
constexpr size_t kReasonRoom = 512;

void AddByte(DiagnosticLine& line, char c) {
  // The Add functions all store through here, so a full line drops further bytes and length never
  // passes kDiagnosticRoom. No NUL is stored: length alone marks the end.
  if (line.length < kDiagnosticRoom) line.text[line.length++] = c;
}

/// The file of a run-time error to come.
rt::FileName failedFile;
const char* failedFileReason = "";

/// The list being written, which a disk write error concerns; empty for
/// none, "-" for standard output.
rt::FileName listFile;

void WriteErrorMeaning(uint16_t code);

constexpr char kWriteFailure[] = "the disk is full, or the reader of a pipe or FIFO has gone";

// A write error is the list's; any other, the noted file's or its
// code's meaning alone.
void WriteRunErrorNote(uint16_t code) {
  if (code == rt::kDiskWrite && listFile.length > 0) {
    if (listFile.length == 1 && listFile.text[0] == '-') {
      DiagnoseText("the list on standard output could not be written: the reader has gone, "
                   "or the disk is full");
    } else {
      DiagnoseFile(listFile.text, listFile.length, kWriteFailure);
    }
    return;
  }
  // A disk write error gets here too when no list was noted. The note is not cleared after use; it
  // stands until the next NoteFailedFile or StartDiagnostics.
  if (failedFile.length > 0) {
    DiagnoseFile(failedFile.text, failedFile.length, failedFileReason);
    return;
  }
  WriteErrorMeaning(code);
}

// What a run-time error's code means, for one that no file was noted for.
const char* MeaningOf(uint16_t code) {
  // The switch serves only codes for which StatusText gives an empty text.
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
      // Codes 150 to 169 share one text, so 162 gets it if StatusText had none. For other codes
      // the meaning is empty and WriteErrorMeaning ends its line after the number.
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
  rt::FileName name;
  name.Assign(dosName, length);
  DiagnosticLine line;
  BeginDiagnostic(line);
  AddText(line, "\"");
  AddEscaped(line, name.text, name.length);
  AddText(line, "\"");
  char path[kHostPathRoom];
  bool exists = false;
  if (rt::Dos().HostPath(name.text, path, sizeof path, &exists) == 0) {
    AddText(line, " is \"");
    AddEscaped(line, path, rt::TextLength(path));
    AddText(line, "\" on the host");
  }
  char reason[kReasonRoom];
  const size_t reasonLength = rt::Dos().FailureReason(name.text, reason, sizeof reason);
  // The host's reason wins over the caller's. It is escaped like the names, while ownReason is
  // added as it is and so must be plain text.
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

void BeginDiagnostic(DiagnosticLine& line) {
  line.length = 0;
  AddText(line, kPrefix);
}

void AddText(DiagnosticLine& line, const char* text) {
  for (const char* c = text; *c != '\0'; ++c) AddByte(line, *c);
}

void AddEscaped(DiagnosticLine& line, const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (!IsControl(c)) {
      AddByte(line, static_cast<char>(c));
      continue;
    }
    AddByte(line, '\\');
    AddByte(line, 'x');
    // High four bits first: 0x1B splits into 1 and 11 and is written \x1B.
    AddByte(line, "0123456789ABCDEF"[c >> 4]);
    AddByte(line, "0123456789ABCDEF"[c & 0x0F]);
  }
}

void AddLine(DiagnosticLine& line, const DiagnosticLine& other) {
  for (size_t i = 0; i < other.length; ++i) AddByte(line, other.text[i]);
}

void AddNumber(DiagnosticLine& line, uint32_t value) {
  char digits[10];
  size_t count = 0;
  // Digits come out lowest first, 162 as 2, 6, 1, and are added in reverse. Testing after the step
  // gives 0 its one digit; the largest value, 4294967295, fills all ten places.
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) AddByte(line, digits[--count]);
}

bool AddHostPath(DiagnosticLine& line, const char* dosName, bool* exists) {
  char path[kHostPathRoom];
  if (rt::Dos().HostPath(dosName, path, sizeof path, exists) != 0) return false;
  AddEscaped(line, path, rt::TextLength(path));
  return true;
}

void SendDiagnostic(const DiagnosticLine& line) {
  rt::Dos().WriteDiagnostic(line.text, line.length);
}

bool DiagnosticsWanted() {
  return rt::Dos().OnHost();
}

void DiagnoseFile(const char* dosName, size_t length, const char* reason) {
  if (DiagnosticsWanted()) WriteFileLine(dosName, length, reason);
}

void StartDiagnostics() {
  failedFile = rt::FileName{};
  failedFileReason = "";
  listFile = rt::FileName{};
  if (DiagnosticsWanted()) rt::SetErrorNote(&WriteRunErrorNote);
}

void NoteFailedFile(const rt::FileName& name, const char* reason) {
  failedFile = name;
  // Only the pointer is kept, so the reason's text must outlive the note; a string literal does.
  failedFileReason = reason;
}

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
