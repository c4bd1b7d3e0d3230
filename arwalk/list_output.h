// Keeping the output list, the whole of its life in this module: the open
// at the start, the commit at the end, and the undo of every other end.
// The scan only writes lines into OutputFile.
//
// A run never costs the operator the list it replaces or extends. The name
// is resolved once, into the directory that holds the list and the list's
// name there; every later step works in that directory and on open files.
// The run's lines go to a new file beside the list, which takes the list's
// place in one rename when the run has ended well; with /A the new file is
// the old text (cut at its end-of-file mark) and the new lines, put
// together under the list's exclusive lock. Where the directory takes no
// new file, or lets the list be written but not replaced, the lines are
// gathered outside it and written over the list in place, the disk space
// reserved first and the old bytes put back if that fails. A device (a
// FIFO, a terminal) is written directly.
//
// The commit (the rename, or the last write in place) is the one moment
// after which the run has succeeded: from just before it to the end,
// every request to stop is held back, and the run ends with exit code 0.
#pragma once

#include <cstdint>

#include "arwalk/board_data.h"
#include "arwalk/run_state.h"

namespace arwalk {

/// How the run's lines reach the list, as OpenOutputFile chose.
enum class Keeping : uint8_t {
  kDirect,    // OutputFile is the list itself: a device
  kNewFile,   // OutputFile is a new file beside the list
  kInPlace,   // OutputFile gathers the lines outside the list's directory
};

/// Why OpenOutputFile refused the list (kNone while it has not).
enum class ListRefusal : uint8_t {
  kNone,
  kNameTooLong,
  kNoDirectory,     // the list's directory is not there
  kProtectedLink,   // a link in a shared directory that is not followed
  kIsAnInput,       // the list is one of the files the run reads
  kLocked,          // another program holds it beyond the sharing retry
  kNotWritable,     // read-only, or a directory, or no way to write it
  kSpecialFile,     // a FIFO, socket or device not named with --output=
  kNameTaken,       // the name held another file than the run's at the commit
};

/// The module's start-up step: clears its state and installs, in the
/// exit-procedure slot, the procedure that undoes an unfinished list.
void StartListKeeping();

/// Opens OutputFile for the run's lines, to become the list the settings
/// name (OutputName, with AppendMode). Ends the run with exit code 1:
/// with a message naming the output when it is one of the files the run
/// reads; with "Unable to create output file!" (with /A "Unable to
/// append/create output file!") when it cannot be written, is read-only,
/// or another program holds it locked beyond the sharing retry.
void OpenOutputFile(const RunSettings& settings, const BoardConfigRecord& BoardConfig);

/// Puts the finished lines in place: the new file takes the list's name,
/// or the list is written over in place. From its start to the end of the
/// run no request to stop is taken.
void CommitOutputFile(const RunSettings& settings);

/// How OpenOutputFile keeps the list, and why it refused it.
Keeping OutputKeeping();
ListRefusal OutputRefusal();

}  // namespace arwalk
