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

// The keeper the exit procedure undoes, which takes no argument: the one
// the main routine handed to StartListKeeping.
ListKeeper* keptList = nullptr;

const char* FailureMessage(const ListKeeper& keeper) {
  return keeper.settings->AppendMode ? kAppendFailure : kCreateFailure;
}

// The host's reason is the list's own only when the list is there: the
// last failure of a list that is not is its look before it was made.
[[gnu::noinline]] void DiagnoseRefusal(ListKeeper& keeper, ListRefusal why) {
  char reason[256];
  bool exists = false;
  char path[kHostPathRoom];
  const rt::String255& name = keeper.settings->OutputName;
  // Only the host has reasons of its own.
  dos::HostHooks* host = rt::Dos().Host();
  // A link not followed is told as the walk found it, by the whole name.
  const bool linkTold =
      host != nullptr && why == ListRefusal::kProtectedLink &&
      host->FailureReason(rt::NameOf(name).text, reason, sizeof reason) > 0;
  const bool told =
      linkTold ||
      (host != nullptr && why != ListRefusal::kProtectedLink &&
       why != ListRefusal::kSpecialFile && keeper.leaf[0] != '\0' &&
       host->HostPath(rt::NameOf(name).text, path, sizeof path, &exists) == dos::kOk &&
       exists && host->FailureReason(keeper.leaf, reason, sizeof reason) > 0);
  DiagnoseFile(name.Data(), name.Length(), told ? reason : ReasonOf(why));
}

// The message is one for a missing directory, a read-only list and a
// locked one: on the host a line follows that names the list, its host
// path and the reason, the host's own where it has one for the list.
[[noreturn]] void Refuse(ListKeeper& keeper, ListRefusal why) {
  keeper.refusal = why;
  WriteConsoleLine(FailureMessage(keeper));
  if (DiagnosticsWanted()) DiagnoseRefusal(keeper, why);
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
void PutOldBytesBack(ListKeeper& keeper) {
  Copy(OutputFile, keeper.contentStart + keeper.newLength, keeper.list, keeper.at,
       keeper.oldEnd - keeper.at);
  rt::CutText(keeper.list, keeper.oldEnd);
  (void)rt::IOResult();  // nothing is left to report it to
  keeper.overwriting = false;
}

// The exit procedure, the end of the list's life: at every end but a
// committed list, the list goes back to what it was and the files of the
// run go away.
void DropUnfinishedList() {
  ListKeeper& keeper = *keptList;
  rt::ExitProc() = keeper.displacedExitProc;
  if (keeper.overwriting) PutOldBytesBack(keeper);
  rt::AbandonText(keeper.list);
  rt::AbandonText(keeper.joined);
  if (keeper.joinedMade) (void)rt::Dos().DeleteIn(keeper.directory, keeper.joined.name.text);
  keeper.joinedMade = false;
  rt::AbandonText(OutputFile);
  if (keeper.temporaryMade) (void)rt::Dos().DeleteIn(keeper.directory, OutputFile.name.text);
  keeper.temporaryMade = false;
  if (keeper.directory != dos::kNoDirectory) rt::Dos().CloseDirectory(keeper.directory);
  keeper.directory = dos::kNoDirectory;
}

// Resolves the output's name, once, into its directory and its name there.
void ResolveList(ListKeeper& keeper, const rt::String255& outputName) {
  rt::FileName output = rt::NameOf(outputName);
  if (rt::Dos().OpenDirectoryOf(output.text, &keeper.directory, keeper.leaf) == dos::kOk) return;
  Refuse(keeper, rt::Dos().TakeRefusal() == dos::Refusal::kProtectedLink
                       ? ListRefusal::kProtectedLink
                       : ListRefusal::kNoDirectory);
}

// The run's lines must never land on a file the run reads: a list file,
// the header, or the board's own files. The list's name is looked at once
// for all of them.
void RefuseAnInput(ListKeeper& keeper, const RunSettings& settings,
                   const BoardConfigRecord& BoardConfig) {
  const rt::FileName inputs[] = {ConfigFileName(), AreaFileName(BoardConfig),
                                 rt::NameOf(settings.HeaderName),
                                 rt::NameOf(settings.IncludeName),
                                 rt::NameOf(settings.ExcludeName)};
  constexpr size_t kInputCount = sizeof inputs / sizeof inputs[0];
  const char* names[kInputCount];
  for (size_t i = 0; i < kInputCount; ++i) names[i] = inputs[i].text;
  if (rt::Dos().SameFileAsAnyIn(keeper.directory, keeper.leaf, names, kInputCount)) {
    keeper.refusal = ListRefusal::kIsAnInput;
    const rt::String255& name = keeper.settings->OutputName;
    StopNamingFile("The output file ", name.Data(), name.Length(),
                   " is one of the files this run reads!",
                   "the same file as one the run reads; name another list");
  }
}

// Opens the list as it stands, for writing only and to this run alone,
// waiting out a lock another program holds for a moment: so a locked or
// read-only list is refused before anything is written, and a device or
// FIFO is opened as it must be written.
uint16_t OpenExistingList(ListKeeper& keeper) {
  return RetrySharingConflict([&keeper] {
    rt::OpenTextIn(OutputFile, keeper.directory, keeper.leaf, dos::kWriteOnlyDenyAll);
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
void LockList(ListKeeper& keeper, bool forReplace = false) {
  const uint8_t mode = forReplace ? dos::kWriteOnlyDenyAll : dos::kReadWriteDenyAll;
  for (uint16_t round = 0; round < kSharingAttempts; ++round) {
    uint16_t status = RetrySharingConflict([&keeper, mode] {
      rt::OpenTextIn(keeper.list, keeper.directory, keeper.leaf, mode);
      return rt::IOResult();
    });
    if (status == dos::kGeneralFailure) ReportTimeOut(rt::NameOf(keeper.settings->OutputName));
    if (status == dos::kFileNotFound && forReplace) return;
    if (status == dos::kFileNotFound) {
      rt::MakeNewTextIn(keeper.list, keeper.directory, keeper.leaf);
      status = rt::IOResult();
      if (status == dos::kOk) rt::CloseText(keeper.list);
      if (status == dos::kFileExists) status = dos::kOk;
      rt::SetIOStatus(status);
      rt::CheckIO();
      continue;
    }
    rt::SetIOStatus(status);
    rt::CheckIO();
    if (rt::Dos().HoldsFile(keeper.directory, keeper.leaf, keeper.list.handle)) return;
    rt::AbandonText(keeper.list);
  }
  ReportTimeOut(rt::NameOf(keeper.settings->OutputName));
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
void WriteOverList(ListKeeper& keeper, uint32_t contentStart, uint32_t newLength) {
  if (keeper.list.state == rt::FileState::kClosed) LockList(keeper);
  keeper.contentStart = contentStart;
  keeper.newLength = newLength;
  keeper.at = 0;
  if (keeper.settings->AppendMode) {
    rt::AppendPoint end;
    rt::FindTextEnd(keeper.list, &end);
    keeper.at = end.offset;
  }
  keeper.oldEnd = rt::TextSize(keeper.list);
  rt::CheckIO();
  Copy(keeper.list, keeper.at, OutputFile, contentStart + newLength, keeper.oldEnd - keeper.at);
  rt::CheckIO();
  rt::ReserveText(keeper.list, keeper.at + keeper.newLength);
  rt::CheckIO();
  HoldBreaksForTheCommit();
  keeper.overwriting = true;
  Copy(OutputFile, contentStart, keeper.list, keeper.at, newLength);
  rt::CutText(keeper.list, keeper.at + keeper.newLength);
  rt::CheckIO();
  rt::CloseText(keeper.list);
  rt::CheckIO();
  keeper.overwriting = false;
  // The list is whole; a file of the run that cannot be removed is no
  // reason to report a failed run.
  rt::AbandonText(OutputFile);
  if (keeper.temporaryMade) rt::EraseFileIn(keeper.directory, OutputFile.name.text);
  keeper.temporaryMade = false;
  (void)rt::IOResult();
}

// Another user or program put a file (a link) at the list's name or at
// the name of `file`, the run's new file, during the commit: those names
// are left as they are, neither followed nor removed, and the run has not
// written the list.
[[noreturn]] void RefuseTakenName(ListKeeper& keeper, const rt::TextFile& file) {
  if (&file == &OutputFile) keeper.temporaryMade = false;
  if (&file == &keeper.joined) keeper.joinedMade = false;
  keeper.refusal = ListRefusal::kNameTaken;
  const rt::String255& name = keeper.settings->OutputName;
  StopNamingFile("The output file ", name.Data(), name.Length(),
                 " holds a file this run did not write!",
                 "another user or program put a file or link at the list's name (or at the "
                 "run's new file) during the commit; it is left as it is, and not followed");
}

// Puts `file`, a new file of the directory, in the list's place, and
// closes the list where it is open; false when the directory lets the
// list be written but not replaced (a sticky bit that keeps another
// user's list, a list mounted in its place), the breaks released again and
// nothing changed.
bool ReplaceListWith(ListKeeper& keeper, rt::TextFile& file) {
  HoldBreaksForTheCommit();
  rt::ReplaceWithText(file, keeper.directory, keeper.leaf, keeper.list);
  uint16_t status = rt::IOResult();
  if (status == dos::kOk) return true;
  if (rt::Dos().TakeRefusal() == dos::Refusal::kNameTaken) RefuseTakenName(keeper, file);
  if (status == dos::kFileExists) {  // a list came where there was none
    keeper.listAppeared = true;
    rt::Dos().ReleaseBreaks();
    return false;
  }
  rt::SetIOStatus(status == dos::kAccessDenied ? 0 : status);
  rt::CheckIO();
  rt::Dos().ReleaseBreaks();
  return false;
}

// Opens the closed new file of the run again, to write it over the list.
void ReopenTemporary(ListKeeper& keeper) {
  rt::FileName name = OutputFile.name;
  rt::OpenTextIn(OutputFile, keeper.directory, name.text, dos::kReadWriteDenyAll);
  rt::CheckIO();
}

// The list is locked as /A locks it before the rename: so a replace waits
// for a run that appends (and another program that holds the list for a
// moment), and neither commit undoes the other. Where there is no list,
// none is made for the lock: the new file takes the name only while it is
// free, and a list another run made meanwhile is locked in its turn.
void ReplaceThroughNewFile(ListKeeper& keeper) {
  const uint32_t length = rt::TextSize(OutputFile);
  rt::CheckIO();
  for (uint16_t round = 0; round < kSharingAttempts; ++round) {
    LockList(keeper, true);
    keeper.listAppeared = false;
    if (ReplaceListWith(keeper, OutputFile)) {
      keeper.temporaryMade = false;
      return;
    }
    ReopenTemporary(keeper);
    if (!keeper.listAppeared) {
      WriteOverList(keeper, 0, length);
      return;
    }
  }
  ReportTimeOut(rt::NameOf(keeper.settings->OutputName));
}

// The old text up to its end-of-file mark, then the new lines, in a new
// file that takes the list's place; the list stays locked until then, so
// that runs appending at once follow one another. Where the text still
// ends where it did at the start, the old text fills the room left for it
// before the lines; otherwise both go into a second new file.
void AppendThroughNewFile(ListKeeper& keeper) {
  const uint32_t length = rt::TextSize(OutputFile) - keeper.linesStart;
  rt::CheckIO();
  LockList(keeper);
  rt::AppendPoint end;
  rt::FindTextEnd(keeper.list, &end);
  rt::CheckIO();
  rt::TextFile* whole = &OutputFile;
  if (end.offset == keeper.linesStart) {
    Copy(keeper.list, 0, OutputFile, 0, end.offset);
  } else {
    rt::MakeTemporaryText(keeper.joined, keeper.directory, keeper.leaf);
    rt::CheckIO();
    keeper.joinedMade = true;
    Copy(keeper.list, 0, keeper.joined, 0, end.offset);
    Copy(OutputFile, keeper.linesStart, keeper.joined, end.offset, length);
    whole = &keeper.joined;
  }
  rt::CheckIO();
  if (!ReplaceListWith(keeper, *whole)) {
    if (keeper.joinedMade) rt::EraseFileIn(keeper.directory, keeper.joined.name.text);
    rt::CheckIO();
    keeper.joinedMade = false;
    if (whole == &OutputFile) ReopenTemporary(keeper);
    WriteOverList(keeper, keeper.linesStart, length);
    return;
  }
  if (whole == &OutputFile) {
    keeper.temporaryMade = false;
    return;
  }
  keeper.joinedMade = false;
  rt::AbandonText(OutputFile);
  rt::EraseFileIn(keeper.directory, OutputFile.name.text);
  keeper.temporaryMade = false;
  (void)rt::IOResult();  // the list is whole, as after a replace
}

}  // namespace

void StartListKeeping(ListKeeper& keeper) {
  keeper = ListKeeper{};
  keptList = &keeper;
  OutputFile = rt::TextFile{};
  keeper.displacedExitProc = rt::ExitProc();
  rt::ExitProc() = &DropUnfinishedList;
}

void OpenOutputFile(ListKeeper& keeper, const RunSettings& settings,
                    const BoardConfigRecord& BoardConfig) {
  keeper.settings = &settings;
  if (settings.OutputNameTooLong) Refuse(keeper, ListRefusal::kNameTooLong);
  ResolveList(keeper, settings.OutputName);
  RefuseAnInput(keeper, settings, BoardConfig);
  uint16_t status = OpenExistingList(keeper);
  // A FIFO another user made at the list's name would take the list, or
  // hang the run; a device is no list either, the null device aside. The
  // operator's own --output= name may be one.
  if (status == dos::kOk && !settings.OutputByOption &&
      rt::Dos().IsSpecialFile(OutputFile.handle)) {
    Refuse(keeper, ListRefusal::kSpecialFile);
  }
  if (status == dos::kOk && rt::IsDeviceText(OutputFile)) {
    keeper.keeping = Keeping::kDirect;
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
    if (rt::IOResult() != dos::kOk) Refuse(keeper, ListRefusal::kNotWritable);
  } else if (status == dos::kGeneralFailure) {
    Refuse(keeper, ListRefusal::kLocked);
  } else if (status != dos::kFileNotFound) {
    Refuse(keeper, rt::Dos().TakeRefusal() == dos::Refusal::kProtectedLink
                         ? ListRefusal::kProtectedLink
                         : ListRefusal::kNotWritable);
  }
  rt::MakeTemporaryText(OutputFile, keeper.directory, keeper.leaf);
  status = rt::IOResult();
  if (status == dos::kOk) {
    keeper.keeping = Keeping::kNewFile;
    keeper.temporaryMade = true;
    keeper.linesStart = textEnd;
    rt::SkipTo(OutputFile, textEnd);
    rt::CheckIO();
    return;
  }
  // The directory takes no new file: the lines are gathered outside it,
  // to be written over the list in place.
  if (status != dos::kAccessDenied || !listExists) Refuse(keeper, ListRefusal::kNotWritable);
  rt::MakeScratchText(OutputFile);
  if (rt::IOResult() != dos::kOk) Refuse(keeper, ListRefusal::kNotWritable);
  keeper.keeping = Keeping::kInPlace;
}

void CommitOutputFile(ListKeeper& keeper, const RunSettings& settings) {
  keeper.settings = &settings;
  switch (keeper.keeping) {
    case Keeping::kDirect:
      rt::CloseText(OutputFile);
      rt::CheckIO();
      break;
    case Keeping::kNewFile:
      if (settings.AppendMode) {
        AppendThroughNewFile(keeper);
      } else {
        ReplaceThroughNewFile(keeper);
      }
      break;
    case Keeping::kInPlace: {
      const uint32_t length = rt::TextSize(OutputFile);
      rt::CheckIO();
      WriteOverList(keeper, 0, length);
      break;
    }
  }
}

Keeping OutputKeeping(const ListKeeper& keeper) {
  return keeper.keeping;
}

ListRefusal OutputRefusal(const ListKeeper& keeper) {
  return keeper.refusal;
}

}  // namespace arwalk
