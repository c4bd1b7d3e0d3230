#include "arwalk/arwalk.h"

#include "arwalk/area_explain.h"
#include "arwalk/area_filter.h"
#include "arwalk/area_json.h"
#include "arwalk/area_scan.h"
#include "arwalk/board_data.h"
#include "arwalk/diagnostics.h"
#include "arwalk/exit_cleanup.h"
#include "arwalk/list_check.h"
#include "arwalk/list_output.h"
#include "arwalk/report.h"
#include "arwalk/run_state.h"
#include "arwalk/usage.h"
#include "console/console.h"
#include "dos/host_hooks.h"
#include "rt/halt.h"
#include "rt/io_status.h"
#include "rt/memory_pool.h"
#include "rt/runtime.h"
#include "rt/text_file.h"

namespace arwalk {
namespace {

constexpr uint8_t kTextAttribute = 15;

// The words that ask for help or the version, as the host's tools take
// them. On the host "--help" and "-h" get the plain usage on standard
// output; "-?" and "/?", as DOS programs take them, the banner screen.
constexpr const char* kPlainHelpWords[] = {"--help", "-h"};
constexpr const char* kScreenHelpWords[] = {"-?", "/?"};
constexpr char kVersionWord[] = "--version";

// The long options, words of their own that begin with "--".
constexpr char kOutputOption[] = "--output=";
constexpr char kStandardOutputName[] = "-";
constexpr char kExplainOption[] = "--explain";
constexpr char kHostPathsOption[] = "--host-paths";
constexpr char kVerboseOption[] = "--verbose";
constexpr char kCheckOption[] = "--check";
constexpr char kJsonOption[] = "--json";
// Read by the host's start-up, before the run: the drive map of a DOS
// emulator's configuration.
constexpr const char* kEmulatorOptions[] = {"--dosbox-conf=", "--dosemu-conf="};
constexpr dos::Handle kStandardOutputHandle = 1;

// Copies argument `index` into the line buffer, cut to 255 characters;
// false when it was longer.
bool ReadArgument(uint32_t index) {
  char word[256];
  uint16_t length = rt::Dos().Argument(index, word, sizeof word);
  LineBuffer.Assign(word, length);
  return length <= 255;
}

bool LineBufferIs(const char* word) {
  return LineBuffer == rt::MakeCounted(word);
}

bool LineBufferIsOneOf(const char* const* words, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (LineBufferIs(words[i])) return true;
  }
  return false;
}

bool LineBufferStartsWith(const char* prefix) {
  const size_t length = rt::TextLength(prefix);
  if (LineBuffer.Length() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (LineBuffer[i] != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool AsksForHelpOrVersion(const char* word) {
  const auto same = [word](const char* answered) {
    size_t i = 0;
    while (word[i] != 0 && word[i] == answered[i]) ++i;
    return word[i] == answered[i];
  };
  return same(kPlainHelpWords[0]) || same(kPlainHelpWords[1]) || same(kScreenHelpWords[0]) ||
         same(kScreenHelpWords[1]) || same(kVersionWord);
}

namespace {

// Help and the version are answered before anything else is looked at.
void AnswerHelpOrVersion() {
  uint32_t count = rt::Dos().ArgumentCount();
  for (uint32_t index = 1; index <= count; ++index) {
    ReadArgument(index);
    const bool plain = LineBufferIsOneOf(kPlainHelpWords, 2);
    if (plain && rt::Dos().Host() != nullptr) {
      WritePlainUsage();
      rt::Halt(0);
    }
    if (plain || LineBufferIsOneOf(kScreenHelpWords, 2)) {
      ShowUsage();
      rt::Halt(0);
    }
    if (LineBufferIs(kVersionWord)) {
      WriteVersion();
      rt::Halt(0);
    }
  }
}

// The value of /O:, /I: and /X: runs from the argument's fourth character;
// the third is skipped whatever it is.
void TakeOptionValue(rt::String255& setting) {
  setting.Clear();
  if (LineBuffer.Length() > 3) {
    size_t length = LineBuffer.Length() - 3;
    setting.Assign(LineBuffer.Data() + 3, length > kMaxOptionValue ? kMaxOptionValue : length);
  }
}

char OptionLetter() {
  return LineBuffer.Length() >= 2 ? UpperLetter(LineBuffer[1]) : '\0';
}

bool IsFileOption(char letter) {
  return letter == 'O' || letter == 'I' || letter == 'X';
}

// "/X PRIVATE.LST", a blank for the colon, would clear the exclude list
// and make PRIVATE.LST the output: the private areas published over the
// exclude list itself. So /O, /I or /X with no name right before a plain
// word refuses the run, showing the option as it was meant.
[[noreturn]] void RefuseSeparatedName(const char* option, size_t optionLength) {
  console::WriteText("No file name follows ");
  console::WriteBytes(option, optionLength);
  console::WriteText(": write ");
  console::WriteBytes(option, 2);
  console::WriteText(":");
  console::WriteBytes(LineBuffer.Data(), LineBuffer.Length());
  console::WriteText(", with no blank!");
  console::WriteLineEnd();
  DiagnoseText("an option with no name before a plain word would make that word the list; "
               "nothing was opened");
  rt::Halt(kHandledFailure);
}

// A word of "--" that is no long option of the program ("--exclude=..."
// as a host user would guess) would be passed over, and the areas it
// should keep out published: the run is refused.
[[noreturn]] void RefuseUnknownLongOption() {
  console::WriteText("Unknown option \"");
  console::WriteBytes(LineBuffer.Data(), LineBuffer.Length());
  console::WriteText("\"!");
  console::WriteLineEnd();
  WriteConsoleLine(rt::Dos().Host() != nullptr ? "Type \"arwalk --help\" for the options."
                                               : "Type \"ARWALK /?\" for the options.");
  DiagnoseText("the long options are --output=FILE, --explain, --json, --check, --host-paths, "
               "--verbose, --dosbox-conf=FILE, --dosemu-conf=FILE, --help and --version; "
               "nothing was opened");
  rt::Halt(kHandledFailure);
}

/// Where the list's name came from, so that a second name is refused
/// rather than taken for the list.
enum class OutputNaming : uint8_t { kNone, kPlainWord, kOutputOption };

// "arwalk AREAS.LST PRIVATE.LST", the /X: forgotten, would write the list
// over the exclude list, and from the next night on exclude nothing: a
// second name for the list is refused before anything is opened.
[[noreturn]] void RefuseSecondListName(const RunSettings& settings, OutputNaming first) {
  console::WriteText("Two list files named: ");
  if (first == OutputNaming::kOutputOption) console::WriteText(kOutputOption);
  console::WriteBytes(settings.OutputName.Data(), settings.OutputName.Length());
  console::WriteText(" and ");
  console::WriteBytes(LineBuffer.Data(), LineBuffer.Length());
  console::WriteText(": name one!");
  console::WriteLineEnd();
  DiagnoseText("the list is named once, by one plain word or by --output=FILE; a list file "
               "meant for /I: or /X: needs its option; nothing was opened");
  rt::Halt(kHandledFailure);
}

// --output=FILE names the list by a host path (or any name); "-" is
// standard output.
void TakeOutputOption(RunSettings& settings, OutputNaming& outputNaming, bool whole) {
  const size_t prefix = sizeof kOutputOption - 1;
  if (LineBuffer.Length() == prefix) RefuseUnknownLongOption();  // names nothing
  if (outputNaming == OutputNaming::kPlainWord) RefuseSecondListName(settings, outputNaming);
  outputNaming = OutputNaming::kOutputOption;
  settings.OutputName.Assign(LineBuffer.Data() + prefix, LineBuffer.Length() - prefix);
  settings.OutputNameTooLong = !whole;
  settings.OutputByOption = true;
  settings.OutputToStandard = settings.OutputName == rt::MakeCounted(kStandardOutputName);
}

void TakeLongOption(RunSettings& settings, OutputNaming& outputNaming, bool whole) {
  if (LineBufferStartsWith(kOutputOption)) {
    TakeOutputOption(settings, outputNaming, whole);
  } else if (LineBufferIs(kExplainOption)) {
    settings.ExplainMode = true;
  } else if (LineBufferIs(kHostPathsOption)) {
    settings.HostPathsMode = true;
  } else if (LineBufferIs(kVerboseOption)) {
    settings.VerboseMode = true;
  } else if (LineBufferIs(kCheckOption)) {
    settings.CheckMode = true;
  } else if (LineBufferIs(kJsonOption)) {
    settings.JsonMode = true;
  } else if (LineBufferStartsWith(kEmulatorOptions[0]) ||
             LineBufferStartsWith(kEmulatorOptions[1])) {
    // Taken by the start-up already; one that names no file is no option.
    if (LineBuffer.Length() == rt::TextLength(kEmulatorOptions[0])) RefuseUnknownLongOption();
    settings.EmulatorDrivesNamed = true;
  } else if (!LineBufferIs(kVersionWord) && !LineBufferIsOneOf(kPlainHelpWords, 1)) {
    RefuseUnknownLongOption();
  }
}

void TakeOption(RunSettings& settings) {
  char letter = OptionLetter();
  switch (letter) {
    case 'A':
      settings.AppendMode = true;
      break;
    case 'O':
      TakeOptionValue(settings.HeaderName);
      break;
    case 'I':
      TakeOptionValue(settings.IncludeName);
      break;
    case 'X':
      TakeOptionValue(settings.ExcludeName);
      break;
    default:
      break;  // unknown options are ignored, without a message
  }
}

void TakeWorkingBuffers(AreaLists& lists) {
  OutputBuffer = rt::GetMem(kOutputBufferSize);
  ListBuffer = rt::GetMem(kListBufferSize);
  lists.IncludeList.entries = rt::GetMem(kEntryBlockSize);
  lists.ExcludeList.entries = rt::GetMem(kEntryBlockSize);
}

void ReleaseWorkingBuffers(AreaLists& lists) {
  rt::FreeMem(OutputBuffer);
  rt::FreeMem(ListBuffer);
  rt::FreeMem(lists.IncludeList.entries);
  rt::FreeMem(lists.ExcludeList.entries);
}

// --output=-: the list goes to standard output as it is written, with no
// file of its own; an append there would have nothing to append to.
void OpenStandardOutput(const RunSettings& settings) {
  if (settings.AppendMode) {
    StopWith("The list cannot be appended to standard output: leave out /A!");
  }
  rt::AttachTextOutput(OutputFile, kStandardOutputHandle);
}

// --verbose: "arwalk: N areas read, N listed, N excluded, N not included"
// and where the list went.
void ReportCounts(const RunSettings& settings, const AreaCounts& ScanCounts) {
  if (!settings.VerboseMode || !DiagnosticsWanted()) return;
  DiagnosticLine line;
  BeginDiagnostic(line);
  const struct {
    uint32_t count;
    const char* what;
  } counts[] = {{ScanCounts.read, " areas read, "},
                {ScanCounts.listed, " listed, "},
                {ScanCounts.excluded, " excluded, "},
                {ScanCounts.notIncluded, " not included; "}};
  for (const auto& count : counts) {
    AddNumber(line, count.count);
    AddText(line, count.what);
  }
  if (settings.ExplainMode || settings.JsonMode) {
    AddText(line, "no list written");
  } else if (settings.OutputToStandard) {
    AddText(line, "the list written to standard output");
  } else {
    AddText(line, "the list written to \"");
    AddEscaped(line, settings.OutputName.Data(), settings.OutputName.Length());
    AddText(line, "\"");
    DiagnosticLine path;
    path.length = 0;
    bool exists = false;
    if (AddHostPath(path, rt::NameOf(settings.OutputName).text, &exists)) {
      AddText(line, ", \"");
      AddLine(line, path);
      AddText(line, "\" on the host");
    }
  }
  SendDiagnostic(line);
}

// --verbose with an emulator's configuration: the drive map the run uses,
// and where each drive came from.
void ShowDriveMap(const RunSettings& settings) {
  dos::HostHooks* host = rt::Dos().Host();
  if (!settings.VerboseMode || !settings.EmulatorDrivesNamed || host == nullptr) return;
  DiagnosticLine line;
  BeginDiagnostic(line);
  AddText(line, "drives: ");
  char map[kDiagnosticRoom];
  (void)host->DriveMapText(map, sizeof map);
  AddText(line, map);
  SendDiagnostic(line);
}

// --json or --explain: what decided each area, and no list.
void TellAreas(const RunSettings& settings, const AreaLists& lists,
               const BoardConfigRecord& BoardConfig, rt::RecordFile& areaFile,
               AreaCounts& counts) {
  if (settings.JsonMode) {
    WriteAreasJson(settings, lists, BoardConfig, areaFile, counts);
  } else {
    ExplainAreas(settings, lists, BoardConfig, areaFile, counts);
  }
}

// The list itself: opened, the header, the areas, put in place.
AreaCounts WriteList(ListKeeper& keeper, const RunSettings& settings, const AreaLists& lists,
                     const BoardConfigRecord& BoardConfig, rt::RecordFile& areaFile) {
  if (settings.OutputToStandard) {
    OpenStandardOutput(settings);
  } else {
    OpenOutputFile(keeper, settings, BoardConfig);
  }
  NoteListFile(settings.OutputName.Data(), settings.OutputName.Length());
  rt::SetTextBuffer(OutputFile, OutputBuffer, kOutputBufferSize);
  CopyHeaderFile(settings);
  const AreaCounts counts = ScanAreas(settings, lists, BoardConfig, areaFile);
  CommitOutputFile(keeper, settings);
  return counts;
}

}  // namespace

void StartModules() {
  StartDiagnostics();
  StartListCheck();
  StartBoardData();
  StartExitCleanup();
}

void ParseCommandLine(RunSettings& settings) {
  uint32_t count = rt::Dos().ArgumentCount();
  // The word before, when it was /O, /I or /X with no name ("/X", "/X:").
  char namelessOption[3];
  size_t namelessLength = 0;
  OutputNaming outputNaming = OutputNaming::kNone;
  for (uint32_t index = 1; index <= count; ++index) {
    bool whole = ReadArgument(index);
    bool isOption = !LineBuffer.Empty() && (LineBuffer[0] == '/' || LineBuffer[0] == '-');
    if (!isOption && namelessLength > 0) RefuseSeparatedName(namelessOption, namelessLength);
    namelessLength = 0;
    if (isOption && LineBufferStartsWith("--")) {
      TakeLongOption(settings, outputNaming, whole);
    } else if (isOption) {
      TakeOption(settings);
      if (IsFileOption(OptionLetter()) && LineBuffer.Length() <= 3) {
        namelessLength = LineBuffer.Length();
        for (size_t i = 0; i < namelessLength; ++i) namelessOption[i] = LineBuffer[i];
      }
    } else {
      if (outputNaming != OutputNaming::kNone) RefuseSecondListName(settings, outputNaming);
      outputNaming = OutputNaming::kPlainWord;
      settings.OutputName = LineBuffer;
      settings.OutputNameTooLong = !whole;
      settings.OutputByOption = false;
      settings.OutputToStandard = false;
    }
  }
}

void RunArwalk(bool namesInUtf8) {
  // The run's state, owned here and handed to the steps by reference (the
  // settings, the two lists, the counts, the board's configuration, the
  // file FAREAS.DAT is read through and the list keeper):
  // static instances, out of the small DOS stack, set afresh for each run.
  static constinit AreaLists lists{};
  static constinit RunSettings settings;
  static constinit AreaCounts ScanCounts;
  static constinit BoardConfigRecord BoardConfig{};
  static constinit rt::RecordFile areaFile{};
  static constinit ListKeeper keeper{};
  settings = RunSettings{};
  ScanCounts = AreaCounts{};
  StartListKeeping(keeper);
  console::SetTextAttr(kTextAttribute);
  if (rt::Dos().ArgumentCount() == 0) {
    ShowUsage();
    rt::Halt(0);
  }
  AnswerHelpOrVersion();
  // After the usage screen and the help, which read no list: their runs
  // leave the lists' pages untouched.
  StartAreaFilters(lists);
  ParseCommandLine(settings);
  settings.NamesInUtf8 = namesInUtf8;
  const bool noList = settings.ExplainMode || settings.JsonMode || settings.CheckMode;
  if (settings.OutputName.Empty() && !noList) {
    WriteConsoleLine("There was no filename specified for the list!");
    DiagnoseText("name the list as the first word, or with --output=FILE (arwalk --help)");
    rt::Halt(kHandledFailure);
  }
  // What the run writes on standard output is its product there: a
  // standard output closed at start is a failure, and a run-time error's
  // report goes to standard error, out of the list's way.
  if (settings.OutputToStandard || settings.JsonMode || settings.CheckMode) {
    rt::SetErrorReportHandle(2);
  }
  if (noList || settings.OutputToStandard) RefuseClosedStandardOutput();
  ShowDriveMap(settings);
  LocateBoardConfig(BoardConfig);
  TakeWorkingBuffers(lists);
  if (!settings.IncludeName.Empty()) LoadAreaFilter(lists.IncludeList, settings.IncludeName);
  if (!settings.ExcludeName.Empty()) LoadAreaFilter(lists.ExcludeList, settings.ExcludeName);
  if (settings.CheckMode) CheckLists(settings, lists, BoardConfig, areaFile);
  if (settings.JsonMode || settings.ExplainMode) {
    TellAreas(settings, lists, BoardConfig, areaFile, ScanCounts);
  } else {
    ScanCounts = WriteList(keeper, settings, lists, BoardConfig, areaFile);
  }
  if (settings.VerboseMode && DiagnosticsWanted()) {
    (void)ReportListCheck(settings, lists, ScanCounts.read, true);
  }
  ReleaseWorkingBuffers(lists);
  ReportCounts(settings, ScanCounts);
  rt::Halt(0);
}

}  // namespace arwalk
