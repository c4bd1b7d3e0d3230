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
#include "dos/dos_services.h"
#include "rt/file_name.h"
#include "rt/halt.h"
#include "rt/text_file.h"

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

/// Everything the keeper knows of the list, from the open to the commit;
/// the main routine owns it. Kept small, for the DOS build keeps all data
/// in one 64 KB segment.
struct ListKeeper {
  // The settings that name the list (OutputName, AppendMode), as the open
  // and the commit are handed them.
  const RunSettings* settings = nullptr;
  rt::ExitProcedure displacedExitProc = nullptr;
  Keeping keeping = Keeping::kDirect;
  ListRefusal refusal = ListRefusal::kNone;
  // Where the list is: its directory, resolved once, and its name there.
  dos::Directory directory = dos::kNoDirectory;
  char leaf[rt::kMaxName + 1] = {};
  // OutputFile is a new file in that directory, named OutputFile.name.
  bool temporaryMade = false;
  // With /A: the old text and the new lines put together, the file that
  // takes the list's place.
  rt::TextFile joined;
  bool joinedMade = false;
  // The list itself, open and locked while the commit lasts.
  rt::TextFile list;
  // With /A in a new file: where the new lines begin in it, after room
  // for the old text as the list held it at the start.
  uint32_t linesStart = 0;
  // While the list is written over in place: OutputFile holds the new
  // bytes (`newLength` of them, from `contentStart`) and after them the
  // list's old bytes from `at` to `oldEnd`, which go back if the writing
  // fails.
  bool overwriting = false;
  uint32_t contentStart = 0;
  uint32_t newLength = 0;
  uint32_t at = 0;
  uint32_t oldEnd = 0;
  // A replace found a list at the name that was not there when it looked.
  bool listAppeared = false;
};


/// The keeper's start-up step: clears the keeper and installs, in the
/// exit-procedure slot, the procedure that undoes its unfinished list.
void StartListKeeping(ListKeeper& keeper);

/// Opens OutputFile for the run's lines, to become the list the settings
/// name (OutputName, with AppendMode). Ends the run with exit code 1:
/// with a message naming the output when it is one of the files the run
/// reads; with "Unable to create output file!" (with /A "Unable to
/// append/create output file!") when it cannot be written, is read-only,
/// or another program holds it locked beyond the sharing retry.
void OpenOutputFile(ListKeeper& keeper, const RunSettings& settings,
                    const BoardConfigRecord& BoardConfig);

/// Puts the finished lines in place: the new file takes the list's name,
/// or the list is written over in place. From its start to the end of the
/// run no request to stop is taken.
void CommitOutputFile(ListKeeper& keeper, const RunSettings& settings);

/// How OpenOutputFile keeps the list, and why it refused it.
Keeping OutputKeeping(const ListKeeper& keeper);
ListRefusal OutputRefusal(const ListKeeper& keeper);

}  // namespace arwalk
