#include "arwalk/list_output.h"

#include "arwalk/board_data.h"
#include "arwalk/diagnostics.h"
#include "arwalk/report.h"
#include "arwalk/run_state.h"
#include "arwalk/sharing_retry.h"
#include "dos/host_hooks.h"
#include "rt/halt.h"
#include "rt/io_status.h"
#include "rt/runtime.h"
#include "rt/text_file.h"

namespace arwalk {
namespace {

constexpr char kCreateFailure[] = "Unable to create output file!";
constexpr char kAppendFailure[] = "Unable to append/create output file!";
// The reasons of the refusals, for the line of diagnostics on the host.
const char* ReasonOf(ListRefusal why) {
  switch (why) {
    case ListRefusal::kNameTooLong:
      return "the name is longer than 255 characters";
    case ListRefusal::kNoDirectory:
      return "its directory is not there";
    case ListRefusal::kProtectedLink:
      return "a symbolic link in a sticky, world-writable directory, owned by neither this user "
             "nor the directory's owner, is not followed";
    case ListRefusal::kLocked:
      return "locked by another program";
    case ListRefusal::kSpecialFile:
      return "a FIFO, socket or device, not a file: a list is kept in a file (name it with "
             "--output= to write the list to it)";
    default:
      return "it cannot be written (read-only, not a file, or in a directory that takes no new "
             "file)";
  }
}

// Everything the module knows of the list, from the open to the commit.
// Kept small, for the DOS build keeps all module data in one 64 KB segment.
struct ListState {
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

ListState state;

const char* FailureMessage(const RunSettings& settings) {
  return settings.AppendMode ? kAppendFailure : kCreateFailure;
}

// The host's reason is the list's own only when the list is there: the
// last failure of a list that is not is its look before it was made.
[[gnu::noinline]] void DiagnoseRefusal(const RunSettings& settings, ListRefusal why) {
  char reason[256];
  bool exists = false;
  char path[kHostPathRoom];
  const rt::String255& name = settings.OutputName;
  // Only the host has reasons of its own.
  dos::HostHooks* host = rt::Dos().Host();
  // A link not followed is told as the walk found it, by the whole name.
  const bool linkTold =
      host != nullptr && why == ListRefusal::kProtectedLink &&
      host->FailureReason(rt::NameOf(name).text, reason, sizeof reason) > 0;
  const bool told =
      linkTold ||
      (host != nullptr && why != ListRefusal::kProtectedLink &&
       why != ListRefusal::kSpecialFile && state.leaf[0] != '\0' &&
       host->HostPath(rt::NameOf(name).text, path, sizeof path, &exists) == dos::kOk &&
       exists && host->FailureReason(state.leaf, reason, sizeof reason) > 0);
  DiagnoseFile(name.Data(), name.Length(), told ? reason : ReasonOf(why));
}

// The message is one for a missing directory, a read-only list and a
// locked one: on the host a line follows that names the list, its host
// path and the reason, the host's own where it has one for the list.
[[noreturn]] void Refuse(const RunSettings& settings, ListRefusal why) {
  state.refusal = why;
  WriteConsoleLine(FailureMessage(settings));
  if (DiagnosticsWanted()) DiagnoseRefusal(settings, why);
  rt::Halt(kHandledFailure);
}

// The one copy routine of the list: every part of a list is put together,
// written over and put back through it, in ListBuffer, which the lists,
// the header and the scan are done with by the time the list is kept.
void Copy(rt::TextFile& source, uint32_t from, rt::TextFile& target, uint32_t at,
          uint32_t count) {
  rt::CopyBytes(source, from, target, at, count, ListBuffer, kListBufferSize);
}

// The old bytes go back where the new ones were being written.
void PutOldBytesBack() {
  Copy(OutputFile, state.contentStart + state.newLength, state.list, state.at,
       state.oldEnd - state.at);
  rt::CutText(state.list, state.oldEnd);
  (void)rt::IOResult();  // nothing is left to report it to
  state.overwriting = false;
}

// The exit procedure, the end of the list's life: at every end but a
// committed list, the list goes back to what it was and the files of the
// run go away.
void DropUnfinishedList() {
  rt::ExitProc() = state.displacedExitProc;
  if (state.overwriting) PutOldBytesBack();
  rt::AbandonText(state.list);
  rt::AbandonText(state.joined);
  if (state.joinedMade) (void)rt::Dos().DeleteIn(state.directory, state.joined.name.text);
  state.joinedMade = false;
  rt::AbandonText(OutputFile);
  if (state.temporaryMade) (void)rt::Dos().DeleteIn(state.directory, OutputFile.name.text);
  state.temporaryMade = false;
  if (state.directory != dos::kNoDirectory) rt::Dos().CloseDirectory(state.directory);
  state.directory = dos::kNoDirectory;
}

// Resolves the output's name, once, into its directory and its name there.
void ResolveList(const RunSettings& settings) {
  rt::FileName output = rt::NameOf(settings.OutputName);
  if (rt::Dos().OpenDirectoryOf(output.text, &state.directory, state.leaf) == dos::kOk) return;
  Refuse(settings, rt::Dos().TakeRefusal() == dos::Refusal::kProtectedLink
                       ? ListRefusal::kProtectedLink
                       : ListRefusal::kNoDirectory);
}

// The run's lines must never land on a file the run reads: a list file,
// the header, or the board's own files.
void RefuseAnInput(const RunSettings& settings, const BoardConfigRecord& BoardConfig) {
  const rt::FileName inputs[] = {ConfigFileName(), AreaFileName(BoardConfig),
                                 rt::NameOf(settings.HeaderName),
                                 rt::NameOf(settings.IncludeName),
                                 rt::NameOf(settings.ExcludeName)};
  for (const rt::FileName& input : inputs) {
    if (input.length == 0 || !rt::Dos().SameFileIn(state.directory, state.leaf, input.text)) {
      continue;
    }
    state.refusal = ListRefusal::kIsAnInput;
    StopNamingFile("The output file ", settings.OutputName.Data(), settings.OutputName.Length(),
                   " is one of the files this run reads!",
                   "the same file as one the run reads; name another list");
  }
}

// Opens the list as it stands, for writing only and to this run alone,
// waiting out a lock another program holds for a moment: so a locked or
// read-only list is refused before anything is written, and a device or
// FIFO is opened as it must be written.
uint16_t OpenExistingList() {
  return RetrySharingConflict([] {
    rt::OpenTextIn(OutputFile, state.directory, state.leaf, dos::kWriteOnlyDenyAll);
    return rt::IOResult();
  });
}

// The list, open for reading and writing and locked against every other
// program, for the commit: a run that waited for the lock makes sure that
// the name still holds the file it locked, for another run may have put a
// new list in its place meanwhile. A list that is not there (yet) is made
// first, unless another run makes it meanwhile.
// For a replace alone (`forReplace`) the list is opened for writing only,
// as at the start, for nothing of it is read; and a list that is not
// there is left so, the list closed.
void LockList(const RunSettings& settings, bool forReplace = false) {
  const uint8_t mode = forReplace ? dos::kWriteOnlyDenyAll : dos::kReadWriteDenyAll;
  for (uint16_t round = 0; round < kSharingAttempts; ++round) {
    uint16_t status = RetrySharingConflict([mode] {
      rt::OpenTextIn(state.list, state.directory, state.leaf, mode);
      return rt::IOResult();
    });
    if (status == dos::kGeneralFailure) ReportTimeOut(rt::NameOf(settings.OutputName));
    if (status == dos::kFileNotFound && forReplace) return;
    if (status == dos::kFileNotFound) {
      rt::MakeNewTextIn(state.list, state.directory, state.leaf);
      status = rt::IOResult();
      if (status == dos::kOk) rt::CloseText(state.list);
      if (status == dos::kFileExists) status = dos::kOk;
      rt::SetIOStatus(status);
      rt::CheckIO();
      continue;
    }
    rt::SetIOStatus(status);
    rt::CheckIO();
    if (rt::Dos().HoldsFile(state.directory, state.leaf, state.list.handle)) return;
    rt::AbandonText(state.list);
  }
  ReportTimeOut(rt::NameOf(settings.OutputName));
}

// From here to the end of the run no request to stop is taken; one that
// came before is taken now, while the old list still stands.
void HoldBreaksForTheCommit() {
  rt::Dos().HoldBreaks();
  rt::PollBreak();
}

// Writes the new bytes of OutputFile over the list, from where its text
// ends with /A (from its start otherwise), the list locked. The old bytes
// are kept after the new ones and the disk space reserved first, so that
// a failure before the writing leaves the list untouched and one during
// it puts the old bytes back.
void WriteOverList(const RunSettings& settings, uint32_t contentStart, uint32_t newLength) {
  if (state.list.state == rt::FileState::kClosed) LockList(settings);
  state.contentStart = contentStart;
  state.newLength = newLength;
  state.at = 0;
  if (settings.AppendMode) {
    rt::AppendPoint end;
    rt::FindTextEnd(state.list, &end);
    state.at = end.offset;
  }
  state.oldEnd = rt::TextSize(state.list);
  rt::CheckIO();
  Copy(state.list, state.at, OutputFile, contentStart + newLength, state.oldEnd - state.at);
  rt::CheckIO();
  rt::ReserveText(state.list, state.at + state.newLength);
  rt::CheckIO();
  HoldBreaksForTheCommit();
  state.overwriting = true;
  Copy(OutputFile, contentStart, state.list, state.at, newLength);
  rt::CutText(state.list, state.at + state.newLength);
  rt::CheckIO();
  rt::CloseText(state.list);
  rt::CheckIO();
  state.overwriting = false;
  // The list is whole; a file of the run that cannot be removed is no
  // reason to report a failed run.
  rt::AbandonText(OutputFile);
  if (state.temporaryMade) rt::EraseFileIn(state.directory, OutputFile.name.text);
  state.temporaryMade = false;
  (void)rt::IOResult();
}

// Another user or program put a file (a link) at the list's name or at
// the name of `file`, the run's new file, during the commit: those names
// are left as they are, neither followed nor removed, and the run has not
// written the list.
[[noreturn]] void RefuseTakenName(const RunSettings& settings, const rt::TextFile& file) {
  if (&file == &OutputFile) state.temporaryMade = false;
  if (&file == &state.joined) state.joinedMade = false;
  state.refusal = ListRefusal::kNameTaken;
  StopNamingFile("The output file ", settings.OutputName.Data(), settings.OutputName.Length(),
                 " holds a file this run did not write!",
                 "another user or program put a file or link at the list's name (or at the "
                 "run's new file) during the commit; it is left as it is, and not followed");
}

// Puts `file`, a new file of the directory, in the list's place, and
// closes the list where it is open; false when the directory lets the
// list be written but not replaced (a sticky bit that keeps another
// user's list, a list mounted in its place), the breaks released again and
// nothing changed.
bool ReplaceListWith(const RunSettings& settings, rt::TextFile& file) {
  HoldBreaksForTheCommit();
  rt::ReplaceWithText(file, state.directory, state.leaf, state.list);
  uint16_t status = rt::IOResult();
  if (status == dos::kOk) return true;
  if (rt::Dos().TakeRefusal() == dos::Refusal::kNameTaken) RefuseTakenName(settings, file);
  if (status == dos::kFileExists) {  // a list came where there was none
    state.listAppeared = true;
    rt::Dos().ReleaseBreaks();
    return false;
  }
  rt::SetIOStatus(status == dos::kAccessDenied ? 0 : status);
  rt::CheckIO();
  rt::Dos().ReleaseBreaks();
  return false;
}

// Opens the closed new file of the run again, to write it over the list.
void ReopenTemporary() {
  rt::FileName name = OutputFile.name;
  rt::OpenTextIn(OutputFile, state.directory, name.text, dos::kReadWriteDenyAll);
  rt::CheckIO();
}

// The list is locked as /A locks it before the rename: so a replace waits
// for a run that appends (and another program that holds the list for a
// moment), and neither commit undoes the other. Where there is no list,
// none is made for the lock: the new file takes the name only while it is
// free, and a list another run made meanwhile is locked in its turn.
void ReplaceThroughNewFile(const RunSettings& settings) {
  const uint32_t length = rt::TextSize(OutputFile);
  rt::CheckIO();
  for (uint16_t round = 0; round < kSharingAttempts; ++round) {
    LockList(settings, true);
    state.listAppeared = false;
    if (ReplaceListWith(settings, OutputFile)) {
      state.temporaryMade = false;
      return;
    }
    ReopenTemporary();
    if (!state.listAppeared) {
      WriteOverList(settings, 0, length);
      return;
    }
  }
  ReportTimeOut(rt::NameOf(settings.OutputName));
}

// The old text up to its end-of-file mark, then the new lines, in a new
// file that takes the list's place; the list stays locked until then, so
// that runs appending at once follow one another. Where the text still
// ends where it did at the start, the old text fills the room left for it
// before the lines; otherwise both go into a second new file.
void AppendThroughNewFile(const RunSettings& settings) {
  const uint32_t length = rt::TextSize(OutputFile) - state.linesStart;
  rt::CheckIO();
  LockList(settings);
  rt::AppendPoint end;
  rt::FindTextEnd(state.list, &end);
  rt::CheckIO();
  rt::TextFile* whole = &OutputFile;
  if (end.offset == state.linesStart) {
    Copy(state.list, 0, OutputFile, 0, end.offset);
  } else {
    rt::MakeTemporaryText(state.joined, state.directory, state.leaf);
    rt::CheckIO();
    state.joinedMade = true;
    Copy(state.list, 0, state.joined, 0, end.offset);
    Copy(OutputFile, state.linesStart, state.joined, end.offset, length);
    whole = &state.joined;
  }
  rt::CheckIO();
  if (!ReplaceListWith(settings, *whole)) {
    if (state.joinedMade) rt::EraseFileIn(state.directory, state.joined.name.text);
    rt::CheckIO();
    state.joinedMade = false;
    if (whole == &OutputFile) ReopenTemporary();
    WriteOverList(settings, state.linesStart, length);
    return;
  }
  if (whole == &OutputFile) {
    state.temporaryMade = false;
    return;
  }
  state.joinedMade = false;
  rt::AbandonText(OutputFile);
  rt::EraseFileIn(state.directory, OutputFile.name.text);
  state.temporaryMade = false;
  (void)rt::IOResult();  // the list is whole, as after a replace
}

}  // namespace

void StartListKeeping() {
  state = ListState{};
  OutputFile = rt::TextFile{};
  state.displacedExitProc = rt::ExitProc();
  rt::ExitProc() = &DropUnfinishedList;
}

void OpenOutputFile(const RunSettings& settings, const BoardConfigRecord& BoardConfig) {
  if (settings.OutputNameTooLong) Refuse(settings, ListRefusal::kNameTooLong);
  ResolveList(settings);
  RefuseAnInput(settings, BoardConfig);
  uint16_t status = OpenExistingList();
  // A FIFO another user made at the list's name would take the list, or
  // hang the run; a device is no list either, the null device aside. The
  // operator's own --output= name may be one.
  if (status == dos::kOk && !settings.OutputByOption &&
      rt::Dos().IsSpecialFile(OutputFile.handle)) {
    Refuse(settings, ListRefusal::kSpecialFile);
  }
  if (status == dos::kOk && rt::IsDeviceText(OutputFile)) {
    state.keeping = Keeping::kDirect;
    return;
  }
  const bool listExists = status == dos::kOk;
  uint32_t textEnd = 0;
  if (listExists) {
    // With /A the new lines are written after room for the old text, as
    // long as the list is now, which the old text fills at the commit: so
    // the lines are written once. A list that has changed by then, or
    // whose text ends before an end-of-file mark, has its old text and
    // the lines put together in a second file instead.
    if (settings.AppendMode) textEnd = rt::TextSize(OutputFile);
    rt::CloseText(OutputFile);
    if (rt::IOResult() != dos::kOk) Refuse(settings, ListRefusal::kNotWritable);
  } else if (status == dos::kGeneralFailure) {
    Refuse(settings, ListRefusal::kLocked);
  } else if (status != dos::kFileNotFound) {
    Refuse(settings, rt::Dos().TakeRefusal() == dos::Refusal::kProtectedLink
                         ? ListRefusal::kProtectedLink
                         : ListRefusal::kNotWritable);
  }
  rt::MakeTemporaryText(OutputFile, state.directory, state.leaf);
  status = rt::IOResult();
  if (status == dos::kOk) {
    state.keeping = Keeping::kNewFile;
    state.temporaryMade = true;
    state.linesStart = textEnd;
    rt::SkipTo(OutputFile, textEnd);
    rt::CheckIO();
    return;
  }
  // The directory takes no new file: the lines are gathered outside it,
  // to be written over the list in place.
  if (status != dos::kAccessDenied || !listExists) Refuse(settings, ListRefusal::kNotWritable);
  rt::MakeScratchText(OutputFile);
  if (rt::IOResult() != dos::kOk) Refuse(settings, ListRefusal::kNotWritable);
  state.keeping = Keeping::kInPlace;
}

void CommitOutputFile(const RunSettings& settings) {
  switch (state.keeping) {
    case Keeping::kDirect:
      rt::CloseText(OutputFile);
      rt::CheckIO();
      break;
    case Keeping::kNewFile:
      if (settings.AppendMode) {
        AppendThroughNewFile(settings);
      } else {
        ReplaceThroughNewFile(settings);
      }
      break;
    case Keeping::kInPlace: {
      const uint32_t length = rt::TextSize(OutputFile);
      rt::CheckIO();
      WriteOverList(settings, 0, length);
      break;
    }
  }
}

Keeping OutputKeeping() {
  return state.keeping;
}

ListRefusal OutputRefusal() {
  return state.refusal;
}

}  // namespace arwalk
