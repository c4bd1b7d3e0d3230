#include "arwalk/board_data.h"

#include "arwalk/area_filter.h"
#include "arwalk/diagnostics.h"
#include "arwalk/report.h"
#include "arwalk/sharing_retry.h"
#include "console/console.h"
#include "dos/host_hooks.h"
#include "rt/halt.h"
#include "rt/io_status.h"
#include "rt/runtime.h"

namespace arwalk {
namespace {

constexpr uint8_t kShareInstalledAl = 0xFF;
constexpr size_t kDataDirectoryOffset = 2;
constexpr char kConfigName[] = "CONFIG.TG";
constexpr char kAreaFileName[] = "FAREAS.DAT";

bool ShareInstalled = false;
rt::RecordFile configFile;

void DiagnoseMissingConfig();

[[noreturn]] void ReportMissingConfig() {
  WriteConsoleLine("Unable to locate CONFIG.TG!");
  WriteConsoleLine("");
  WriteConsoleLine("Your CONFIG.TG file MUST be in one of these locations:");
  WriteConsoleLine("");
  WriteConsoleLine("    1) The directory specified by the TELEGARD environment variable");
  WriteConsoleLine("    2) Any directory in your PATH");
  WriteConsoleLine("    3) The current directory");
  DiagnoseMissingConfig();
  rt::Halt(kHandledFailure);
}

[[noreturn]] void RefuseLongName(const char* file) {
  console::WriteText("The name of ");
  console::WriteText(file);
  console::WriteText(" is longer than 255 characters!");
  console::WriteLineEnd();
  DiagnoseText("a name is never cut short, as the shorter one could be another file: give "
               "TELEGARD (or the data directory in CONFIG.TG) a shorter name");
  rt::Halt(kHandledFailure);
}

// The value of TELEGARD; one longer than 255 characters, which no name can
// hold whole, is refused.
rt::String255 TelegardDirectory() {
  char text[256];
  uint16_t length = rt::Dos().GetEnvironment("TELEGARD", text, sizeof text);
  if (length > 255) RefuseLongName(kConfigName);
  rt::String255 value;
  value.Assign(text, length);
  return value;
}

// The value of PATH, of which the lister keeps 255 characters; an entry
// that the cut runs through is left out, since what remains of it could
// name another directory.
rt::String255 SearchPathValue() {
  char text[256];
  uint16_t length = rt::Dos().GetEnvironment("PATH", text, sizeof text);
  if (length > 255) {
    length = 255;
    while (length > 0 && text[length] != ';') --length;
  }
  rt::String255 value;
  value.Assign(text, length);
  return value;
}

// Whether `count` more characters fit behind `text`.
bool Fits(const rt::String255& text, size_t count) {
  return text.Length() + count <= 255;
}

// int 21h/43h: a candidate is found when its attributes can be read and it
// is neither a directory nor a volume label.
bool CandidateExists(const rt::String255& candidate) {
  uint16_t attributes = 0;
  rt::FileName name = rt::NameOf(candidate);
  if (rt::Dos().GetAttributes(name.text, &attributes) != 0) return false;
  return (attributes & (dos::kDirectory | dos::kVolumeLabel)) == 0;
}

// Calls `visit` with each candidate in the order of the search, the name
// alone first (the current directory), then each PATH entry from left to
// right, until it returns true; returns whether one did. An entry too
// long to hold the name whole names no candidate.
template <typename Visit>
bool ForEachCandidate(const rt::String255& path, Visit visit) {
  rt::String255 candidate = rt::MakeCounted(kConfigName);
  if (visit(candidate)) return true;
  size_t start = 0;
  while (start < path.Length()) {
    size_t end = start;
    while (end < path.Length() && path[end] != ';') ++end;
    candidate.Assign(path.Data() + start, end - start);
    bool separated = !candidate.Empty() && (candidate[candidate.Length() - 1] == ':' ||
                                            candidate[candidate.Length() - 1] == '\\');
    bool fits = Fits(candidate, (separated ? 0 : 1) + sizeof kConfigName - 1);
    if (!separated) candidate.Append('\\');
    candidate.Append(kConfigName, sizeof kConfigName - 1);
    if (fits && visit(candidate)) return true;
    start = end + 1;
  }
  return false;
}

void AddPlace(DiagnosticLine& line, const rt::String255& name) {
  const rt::FileName file = rt::NameOf(name);
  AddText(line, "\"");
  AddEscaped(line, file.text, file.length);
  AddText(line, "\" (");
  bool exists = false;
  if (!AddHostPath(line, file.text, &exists)) AddText(line, "on no drive of DOSDRIVES");
  AddText(line, ")");
}

// A candidate in a directory others may write, as the super-user's run
// finds it, could be anyone's: it is passed over, with a line that names
// it and says why. The run looks on for one the operator put in place.
bool PlantedCandidate(const rt::String255& candidate, bool tell) {
  char reason[512];
  const rt::FileName name = rt::NameOf(candidate);
  if (!rt::Dos().OthersMayPlace(name.text, reason, sizeof reason)) return false;
  if (tell && DiagnosticsWanted()) {
    DiagnosticLine line;
    BeginDiagnostic(line);
    AddText(line, "CONFIG.TG ");
    AddPlace(line, candidate);
    AddText(line, " passed over: ");
    AddEscaped(line, reason, rt::TextLength(reason));
    SendDiagnostic(line);
  }
  return true;
}

// The first candidate found, as it was built; `tell` tells of the ones
// passed over.
rt::String255 SearchPath(const rt::String255& path, bool tell = false) {
  rt::String255 found;
  ForEachCandidate(path, [&](const rt::String255& candidate) {
    if (!CandidateExists(candidate) || PlantedCandidate(candidate, tell)) return false;
    found = candidate;
    return true;
  });
  return found;
}

// On the host: the places tried, in the order tried, with their host
// paths, and why the last one failed.
[[gnu::noinline]] void WriteConfigPlaces() {
  DiagnosticLine line;
  BeginDiagnostic(line);
  AddText(line, "CONFIG.TG not found; tried ");
  const rt::String255 telegard = TelegardDirectory();
  if (!telegard.Empty()) {
    rt::String255 name;
    name.Assign(configFile.name.text, configFile.name.length);
    AddPlace(line, name);
    AddText(line, ", named by TELEGARD");
    char reason[256];
    dos::HostHooks* host = rt::Dos().Host();
    const size_t length =
        host != nullptr ? host->FailureReason(configFile.name.text, reason, sizeof reason) : 0;
    if (length > 0) {
      AddText(line, ": ");
      AddEscaped(line, reason, length);
    }
  } else {
    const char* separator = "";
    ForEachCandidate(SearchPathValue(), [&](const rt::String255& candidate) {
      AddText(line, separator);
      AddPlace(line, candidate);
      separator = ", ";
      return false;
    });
    AddText(line, "; TELEGARD is not set");
    bool passedOver = false;
    ForEachCandidate(SearchPathValue(), [&](const rt::String255& candidate) {
      passedOver = passedOver || (CandidateExists(candidate) && PlantedCandidate(candidate, false));
      return false;
    });
    if (passedOver && SearchPath(SearchPathValue()).Empty()) {
      AddText(line, ", and the ones found lie where others may write");
    } else if (SearchPath(SearchPathValue()).Empty()) {
      AddText(line, ", and none of them is a file");
    } else {
      AddText(line, "; the one found could not be opened");
    }
  }
  SendDiagnostic(line);
}

void DiagnoseMissingConfig() {
  if (DiagnosticsWanted()) WriteConfigPlaces();
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Adds one step of a name to an expanded path "X:\...", dropping "." and
// letting ".." remove the step before it, never past the root.
void AddStep(rt::String255& expanded, const char* step, size_t length) {
  if (length == 0 || (length == 1 && step[0] == '.')) return;
  if (length == 2 && step[0] == '.' && step[1] == '.') {
    size_t cut = expanded.Length() - 1;  // the backslash ending the path
    if (cut <= 2) return;                // at the root
    while (cut > 2 && expanded[cut - 1] != '\\') --cut;
    expanded.length = static_cast<uint8_t>(cut);
    return;
  }
  if (!Fits(expanded, length + 1)) RefuseLongName(kConfigName);
  for (size_t i = 0; i < length; ++i) expanded.Append(UpperLetter(step[i]));
  expanded.Append('\\');
}

void AddSteps(rt::String255& expanded, const char* text, size_t length) {
  size_t start = 0;
  while (start <= length) {
    size_t end = start;
    while (end < length && !IsSeparator(text[end])) ++end;
    AddStep(expanded, text + start, end - start);
    start = end + 1;
  }
}

// The full path of a name: drive letter and colon, the current directory
// of that drive unless the name starts at the root, then the name; all in
// capitals. An empty name is the current directory, ending in a backslash.
rt::String255 ExpandPath(const rt::String255& name) {
  const char* rest = name.Data();
  size_t restLength = name.Length();
  char drive = static_cast<char>('A' + rt::Dos().CurrentDrive());
  if (restLength >= 2 && name[1] == ':') {
    drive = UpperLetter(name[0]);
    rest += 2;
    restLength -= 2;
  }
  rt::String255 expanded;
  expanded.Append(drive);
  expanded.Append(":\\", 2);
  if (restLength == 0 || !IsSeparator(rest[0])) {
    char directory[256] = {};
    uint8_t driveNumber = static_cast<uint8_t>(drive - 'A' + 1);
    if (rt::Dos().CurrentDirectory(driveNumber, directory) == 0) {
      AddSteps(expanded, directory, rt::TextLength(directory));
    }
  }
  AddSteps(expanded, rest, restLength);
  bool endsInStep = restLength > 0 && !IsSeparator(rest[restLength - 1]);
  if (endsInStep && expanded.Length() > 3) --expanded.length;  // no backslash after a file
  return expanded;
}

rt::String255 ConfigName() {
  rt::String255 directory = TelegardDirectory();
  if (directory.Empty()) return ExpandPath(SearchPath(SearchPathValue(), true));
  rt::String255 name = directory;
  bool separated = name[name.Length() - 1] == '\\';
  if (!Fits(name, (separated ? 0 : 1) + sizeof kConfigName - 1)) RefuseLongName(kConfigName);
  if (!separated) name.Append('\\');
  name.Append(kConfigName, sizeof kConfigName - 1);
  return name;
}

// The data directory runs straight into "FAREAS.DAT"; a name too long to
// hold whole is refused.
void CheckAreaFileName(const BoardConfigRecord& BoardConfig) {
  if (!Fits(DataDirectory(BoardConfig), sizeof kAreaFileName - 1)) RefuseLongName(kAreaFileName);
}

// A board file must be a file on a disk: a FIFO or a device gives no
// records of the board (an empty table, a list published for none), so it
// is refused as a file that cannot be opened, and closed again.
bool IsFileOnADisk(rt::RecordFile& file) {
  bool device = false;
  if (rt::Dos().IsDevice(file.handle, &device) == dos::kOk && !device) return true;
  rt::CloseRecords(file);
  (void)rt::IOResult();
  return false;
}

}  // namespace

void StartBoardData() {
  configFile = rt::RecordFile{};
  DetectShare();
}

void DetectShare() {
  ShareInstalled = rt::Dos().ShareInstallCheck() == kShareInstalledAl;
}

void OpenShared(rt::RecordFile& file, uint16_t recordSize, uint8_t requestedMode) {
  uint8_t savedMode = rt::FileMode();
  rt::FileMode() = ShareInstalled ? requestedMode : dos::kReadWriteCompatibility;
  uint16_t status = RetrySharingConflict([&] {
    rt::ResetRecords(file, recordSize);
    return rt::IOResult();
  });
  rt::FileMode() = savedMode;
  if (status == dos::kGeneralFailure) ReportTimeOut(file.name);
  if (status == dos::kOk && !IsFileOnADisk(file)) status = dos::kAccessDenied;
  rt::SetIOStatus(status);
}

void LocateBoardConfig(BoardConfigRecord& BoardConfig) {
  rt::AssignRecords(configFile, ConfigName());
  OpenShared(configFile, kConfigRecordSize, dos::kReadOnlyDenyNone);
  if (rt::IOResult() != 0) ReportMissingConfig();
  rt::ReadRecord(configFile, BoardConfig.bytes);
  if (rt::PendingStatus() != 0) NoteFailedFile(configFile.name, "shorter than its record");
  rt::CheckIO();
  rt::CloseRecords(configFile);
  rt::CheckIO();
  CheckAreaFileName(BoardConfig);
}

rt::String255 DataDirectory(const BoardConfigRecord& BoardConfig) {
  rt::String255 directory;
  const uint8_t* field = BoardConfig.bytes + kDataDirectoryOffset;
  directory.Assign(reinterpret_cast<const char*>(field + 1), field[0]);
  return directory;
}

const rt::FileName& ConfigFileName() {
  return configFile.name;
}

rt::FileName AreaFileName(const BoardConfigRecord& BoardConfig) {
  rt::String255 path = DataDirectory(BoardConfig);
  path.Append(kAreaFileName, sizeof kAreaFileName - 1);
  rt::FileName name;
  if (configFile.recordSize != 0) name.Assign(path.Data(), path.Length());
  return name;
}

}  // namespace arwalk
