// The lines the lister adds on the host, on standard error, to say what to
// fix: "arwalk: " and the DOS name a failure concerns, the host path it
// became and the host's reason, with a hint where one fits. DOS keeps its
// console as it was: there every call here writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rt/file_name.h"

namespace arwalk {

/// Room of one line of diagnostics (and of --explain), a longer one cut,
/// and of a host path. On DOS they live on the program's 8 KB stack and
/// there are no host paths, so they are kept small there.
#if defined(AREAWALK_REAL_MODE)
inline constexpr size_t kDiagnosticRoom = 768;
inline constexpr size_t kHostPathRoom = 64;
#else
inline constexpr size_t kDiagnosticRoom = 2048;
inline constexpr size_t kHostPathRoom = 1024;
#endif

/// A line of diagnostics as it is built, "arwalk: " first.
struct DiagnosticLine {
  char text[kDiagnosticRoom];
  size_t length;
};

/// Starts a line with "arwalk: ".
void BeginDiagnostic(DiagnosticLine& line);

/// Adds a NUL-terminated constant text as it is.
void AddText(DiagnosticLine& line, const char* text);

/// Adds bytes of a name or an entry, control bytes (and DEL) as \xHH, so
/// that no byte of a board's data reaches a terminal as a control.
void AddEscaped(DiagnosticLine& line, const char* bytes, size_t count);

/// Adds text as the board stores it (code page 437), for a reader on the
/// host: control bytes (and DEL) as \xHH, the bytes above 127 as their
/// glyphs in UTF-8 when `utf8`, else as they are.
void AddStoredText(DiagnosticLine& line, const char* bytes, size_t count, bool utf8);

/// Adds what `other` holds, as it is.
void AddLine(DiagnosticLine& line, const DiagnosticLine& other);

/// Adds a number in decimal.
void AddNumber(DiagnosticLine& line, uint32_t value);

/// Adds the host path the DOS name stands for, escaped; `*exists` tells
/// whether it is there. False, adding nothing, when there is none.
bool AddHostPath(DiagnosticLine& line, const char* dosName, bool* exists);

/// Writes the line to standard error.
void SendDiagnostic(const DiagnosticLine& line);

/// On the host: one line naming the file `dosName` (as the run named it),
/// the host path it became and why the last call given it failed, or
/// `reason` when the host tells none.
void DiagnoseFile(const char* dosName, size_t length, const char* reason = "");

/// On the host: one line of `text` alone.
void DiagnoseText(const char* text);

/// The module's start-up step: on the host, every run-time error's report
/// is followed by a line naming the file it concerns (the list for a disk
/// write error, else the file noted), or else by what its code means.
void StartDiagnostics();

/// Notes the file whose failed step the next I/O check makes a run-time
/// error: on the host the error's report is followed by the line of
/// DiagnoseFile for it, with `reason` when the host tells none (a disk
/// write error excepted, which is the list's).
void NoteFailedFile(const rt::FileName& name, const char* reason = "");

/// Notes the list being written ("-" for standard output): on the host a
/// disk write error's report is followed by a line naming it.
void NoteListFile(const char* name, size_t length);

/// Notes that the file `name`, a name the board stores, lies on drive
/// `letter`, which the drive map does not name: the next run-time error's
/// report is followed by a line that says so, in place of a host path.
void NoteUnnamedDrive(const rt::FileName& name, char letter);

/// The host directory of an area's stored `directory` into `path` (room
/// kHostPathRoom), `*exists` whether it is there. False when it has none:
/// on a drive the drive map does not name (the first area of each such
/// letter gets one line on standard error that names the letter and the
/// map), or when the name stands for no host path at all (`*unnamed` then
/// false).
bool StoredHostDirectory(const char* directory, uint32_t areaIndex, char* path, bool* exists,
                         bool* unnamed);

/// Ends the run with run-time error 101 when standard output, which the
/// run's product goes to, was closed when the program started (`>&-`):
/// the product would go nowhere. A line on standard error says so.
void RefuseClosedStandardOutput();

/// Writes `count` bytes to standard output, for the run's product there
/// (--check, --json, the plain usage, the version); a write that fails or takes fewer bytes is a disk
/// write error, a run-time error 101, so that a cut answer is never taken
/// for the whole one.
void WriteToStandardOutput(const char* bytes, size_t count);

/// Whether the services are the host's, where the lines are written.
bool DiagnosticsWanted();

}  // namespace arwalk
