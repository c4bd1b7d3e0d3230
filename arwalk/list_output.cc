#include "arwalk/list_output.h"

#include "arwalk/board_data.h"
#include "arwalk/report.h"
#include "arwalk/run_state.h"
#include "arwalk/sharing_retry.h"
#include "rt/halt.h"
#include "rt/io_status.h"
#include "rt/runtime.h"
#include "rt/text_file.h"

namespace arwalk {
namespace {

constexpr char kCreateFailure[] = "Unable to create output file!";
constexpr char kAppendFailure[] = "Unable to append/create output file!";

// The new file beside the list: the list's base name (as DOS keeps one, at
// most 8 characters) and ".$$$", the extension DOS programs give a file
// they are still writing, so that one a killed run leaves behind is seen
// for what it is. When that name is taken (another run writing the same
// list) ".$01" to ".$99" follow.
constexpr size_t kBaseNameLength = 8;
constexpr int kTemporaryNames = 100;

// How the run's lines reach the list.
enum class Keeping : uint8_t {
  kDirect,         // OutputFile is the list: a device, or a list written in place
  kReplace,        // OutputFile is the new file that takes the list's place
  kAppendLater,    // OutputFile gathers the lines that are appended at the end
  kAppendInPlace,  // OutputFile is the list, locked, and the lines go straight on
};

rt::ExitProcedure displacedExitProc = nullptr;
Keeping keeping = Keeping::kDirect;
// The new file while it is open or named: OutputFile, or at the end of an
// /A run the file the gathered lines are read back from.
rt::TextFile* temporary = nullptr;
// While OutputFile is the list cut at its end-of-file mark and appended
// to: where the appended text begins and what the cut took away.
rt::AppendPoint appendPoint;
bool appendUnderway = false;

const char* FailureMessage() {
  return AppendMode ? kAppendFailure : kCreateFailure;
}

// The file the output names, a symbolic link followed, so that a link
// keeps leading where it did and the new file is made beside the file it
// leads to. A name whose full form is too long to hold is used as given.
rt::FileName ListName() {
  rt::FileName given = rt::NameOf(OutputName);
  char canonical[rt::kMaxName + 1];
  if (rt::Dos().TrueName(given.text, canonical) != dos::kOk) return given;
  rt::FileName name;
  name.Assign(canonical, rt::TextLength(canonical));
  return name;
}

// The exit procedure: at every end but a finished list, the list goes back
// to what it was and the new file goes away. Its state is kept small, for
// the DOS build keeps all module data in one 64 KB segment.
void DropUnfinishedList() {
  rt::ExitProc() = displacedExitProc;
  if (appendUnderway) {
    rt::UndoAppend(OutputFile, appendPoint);
    rt::AbandonText(OutputFile);
    appendUnderway = false;
  }
  if (temporary != nullptr) {
    rt::AbandonText(*temporary);
    (void)rt::Dos().Delete(temporary->name.text);  // a refused delete changes nothing here
    temporary = nullptr;
  }
}

// The run's lines must never land on a file the run reads: a list file,
// the header, or the board's own files.
void RefuseAnInput(const rt::FileName& output) {
  const rt::FileName inputs[] = {ConfigFileName(), AreaFileName(), rt::NameOf(HeaderName),
                                 rt::NameOf(IncludeName), rt::NameOf(ExcludeName)};
  for (const rt::FileName& input : inputs) {
    if (input.length == 0 || !rt::Dos().SameFile(output.text, input.text)) continue;
    StopNaming("The output file ", OutputName.Data(), OutputName.Length(),
               " is one of the files this run reads!");
  }
}

// Opens what the output names, if anything, for writing only and to this
// run alone, waiting out a lock another program holds for a moment: so a
// locked or read-only list is refused before anything is written, and a
// device or FIFO is opened as it must be written.
uint16_t OpenExistingOutput(const rt::FileName& output) {
  rt::AssignText(OutputFile, output.text, output.length);
  return RetrySharingConflict([] {
    rt::OpenTextOutput(OutputFile, dos::kWriteOnlyDenyAll);
    return rt::IOResult();
  });
}

// Names `file` as the new file beside `list`: the list's directory, its
// base name cut to 8 characters, and the extension of attempt `attempt`.
// False when that would be longer than a name can be.
bool NameTemporary(const rt::FileName& list, int attempt, rt::TextFile& file) {
  size_t directoryEnd = list.length;
  while (directoryEnd > 0) {
    char c = list.text[directoryEnd - 1];
    if (c == '\\' || c == '/' || c == ':') break;
    --directoryEnd;
  }
  size_t baseEnd = directoryEnd;
  while (baseEnd < list.length && list.text[baseEnd] != '.' &&
         baseEnd - directoryEnd < kBaseNameLength) {
    ++baseEnd;
  }
  char extension[] = ".$$$";
  if (attempt > 0) {
    extension[2] = static_cast<char>('0' + attempt / 10);
    extension[3] = static_cast<char>('0' + attempt % 10);
  }
  if (baseEnd + sizeof extension - 1 > rt::kMaxName) return false;
  char name[rt::kMaxName + 1];
  __builtin_memcpy(name, list.text, baseEnd);
  __builtin_memcpy(name + baseEnd, extension, sizeof extension);
  rt::AssignText(file, name, baseEnd + sizeof extension - 1);
  return true;
}

// Makes the new file in OutputFile; its status, access denied when the
// directory takes no new file (or no name fits).
uint16_t MakeTemporary(const rt::FileName& list) {
  for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
    if (!NameTemporary(list, attempt, OutputFile)) return dos::kAccessDenied;
    rt::MakeNewText(OutputFile);
    uint16_t status = rt::IOResult();
    if (status == dos::kOk) temporary = &OutputFile;
    if (status != dos::kFileExists) return status;
  }
  return dos::kFileExists;
}

// Opens the list in OutputFile to append to it, locked against every other
// program, and cuts it at its end-of-file mark; a list that is not there
// (yet) is made first, unless another run makes it meanwhile.
uint16_t OpenListForAppending(const rt::FileName& list) {
  uint16_t status = dos::kFileNotFound;
  for (uint16_t round = 0; round < kSharingAttempts && status == dos::kFileNotFound; ++round) {
    rt::AssignText(OutputFile, list.text, list.length);
    status = RetrySharingConflict([] {
      rt::AppendText(OutputFile, dos::kReadWriteDenyAll, &appendPoint);
      return rt::IOResult();
    });
    if (status != dos::kFileNotFound) break;
    rt::MakeNewText(OutputFile);
    uint16_t made = rt::IOResult();
    if (made == dos::kOk) {
      rt::CloseText(OutputFile);
      made = rt::IOResult();
    }
    if (made != dos::kOk && made != dos::kFileExists) return made;
  }
  if (status == dos::kOk) appendUnderway = true;
  return status;
}

// Where the list's directory takes no new file, the list is written in
// place, as it always was; an append then holds the list locked for the
// whole run and is undone if the run fails.
void WriteInPlace(const rt::FileName& list, bool listExists) {
  if (AppendMode && listExists) {
    keeping = Keeping::kAppendInPlace;
    if (OpenListForAppending(list) != dos::kOk) StopWith(kAppendFailure);
    return;
  }
  keeping = Keeping::kDirect;
  rt::AssignText(OutputFile, list.text, list.length);
  rt::RewriteText(OutputFile);
  if (rt::IOResult() != dos::kOk) StopWith(FailureMessage());
}

// The end of an /A run: the gathered lines, read back from the new file
// and copied to the end of the list under its lock; then the new file is
// removed.
void AppendNewLines() {
  rt::TextFile gathered = OutputFile;  // closed, and named
  temporary = &gathered;
  uint16_t status = OpenListForAppending(ListName());
  if (status == dos::kGeneralFailure) ReportTimeOut(rt::NameOf(OutputName));
  rt::SetIOStatus(status);
  rt::CheckIO();
  rt::ResetText(gathered);
  rt::CheckIO();
  rt::SetTextBuffer(gathered, ListBuffer, kListBufferSize);
  rt::CopyText(gathered, OutputFile);
  rt::CheckIO();
  rt::CloseText(OutputFile);
  rt::CheckIO();
  appendUnderway = false;
  rt::CloseText(gathered);
  rt::CheckIO();
  rt::EraseFile(gathered.name);
  // The list is whole; a new file that cannot be removed is no reason to
  // report a failed run.
  (void)rt::IOResult();
  temporary = nullptr;
}

// Where the list may be written but not replaced (a directory whose sticky
// bit keeps another user's list, a list mounted in its place), the finished
// list is copied over the old one, as a directory that takes no new file
// has it written in place; then the new file is removed.
void CopyOverList() {
  rt::TextFile written = OutputFile;  // closed, and named
  temporary = &written;
  rt::FileName list = ListName();
  rt::AssignText(OutputFile, list.text, list.length);
  rt::RewriteText(OutputFile);
  if (rt::IOResult() != dos::kOk) StopWith(kCreateFailure);
  rt::ResetText(written);
  rt::CheckIO();
  rt::SetTextBuffer(written, ListBuffer, kListBufferSize);
  rt::CopyText(written, OutputFile);
  rt::CheckIO();
  rt::CloseText(OutputFile);
  rt::CheckIO();
  rt::CloseText(written);
  rt::CheckIO();
  rt::EraseFile(written.name);
  (void)rt::IOResult();  // the list is whole, as after an append
  temporary = nullptr;
}

// Puts the finished new file in the list's place.
void ReplaceList() {
  rt::RenameFile(OutputFile.name, ListName());
  uint16_t status = rt::IOResult();
  if (status == dos::kAccessDenied) {
    CopyOverList();
    return;
  }
  rt::SetIOStatus(status);
  rt::CheckIO();
  temporary = nullptr;
}

}  // namespace

void StartListKeeping() {
  keeping = Keeping::kDirect;
  temporary = nullptr;
  appendPoint = rt::AppendPoint{};
  appendUnderway = false;
  displacedExitProc = rt::ExitProc();
  rt::ExitProc() = &DropUnfinishedList;
}

void OpenOutputFile() {
  if (OutputNameTooLong) StopWith(FailureMessage());
  rt::FileName output = rt::NameOf(OutputName);
  RefuseAnInput(output);
  uint16_t status = OpenExistingOutput(output);
  if (status == dos::kOk && rt::IsDeviceText(OutputFile)) {
    keeping = Keeping::kDirect;
    return;
  }
  const bool listExists = status == dos::kOk;
  if (listExists) {
    rt::CloseText(OutputFile);
    if (rt::IOResult() != dos::kOk) StopWith(FailureMessage());
  } else if (status != dos::kFileNotFound) {
    StopWith(FailureMessage());
  }
  rt::FileName list = ListName();
  status = MakeTemporary(list);
  if (status == dos::kOk) {
    keeping = AppendMode ? Keeping::kAppendLater : Keeping::kReplace;
    return;
  }
  if (status != dos::kAccessDenied) StopWith(FailureMessage());
  WriteInPlace(list, listExists);
}

void CloseOutputFile() {
  rt::CloseText(OutputFile);
  rt::CheckIO();
  switch (keeping) {
    case Keeping::kDirect:
      break;
    case Keeping::kAppendInPlace:
      appendUnderway = false;
      break;
    case Keeping::kReplace:
      ReplaceList();
      break;
    case Keeping::kAppendLater:
      AppendNewLines();
      break;
  }
}

}  // namespace arwalk
