#include "arwalk/arwalk.h"

#include "arwalk/area_filter.h"
#include "arwalk/area_scan.h"
#include "arwalk/board_data.h"
#include "arwalk/exit_cleanup.h"
#include "arwalk/run_state.h"
#include "console/console.h"
#include "rt/halt.h"
#include "rt/io_status.h"
#include "rt/memory_pool.h"
#include "rt/runtime.h"
#include "rt/text_file.h"

namespace arwalk {
namespace {

constexpr uint8_t kTextAttribute = 15;

void WriteLine(const char* text) {
  console::WriteText(text);
  console::WriteLineEnd();
}

[[noreturn]] void StopWith(const char* message) {
  WriteLine(message);
  rt::Halt(0);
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

void TakeOption() {
  char letter = LineBuffer.Length() >= 2 ? UpperLetter(LineBuffer[1]) : '\0';
  switch (letter) {
    case 'A':
      AppendMode = true;
      break;
    case 'O':
      TakeOptionValue(HeaderName);
      break;
    case 'I':
      TakeOptionValue(IncludeName);
      break;
    case 'X':
      TakeOptionValue(ExcludeName);
      break;
    default:
      break;  // unknown options are ignored, without a message
  }
}

// With /A the list is created only when it does not exist yet: a list
// that exists but cannot be opened for appending (locked by another
// program, say) is left as it is, never replaced by an empty one.
bool AppendOrCreate() {
  rt::AppendText(OutputFile);
  uint16_t status = rt::IOResult();
  if (status == 0) return true;
  if (status != dos::kFileNotFound) return false;
  rt::AssignText(OutputFile, OutputName);
  rt::RewriteText(OutputFile);
  return rt::IOResult() == 0;
}

void TakeWorkingBuffers() {
  OutputBuffer = rt::GetMem(kOutputBufferSize);
  ListBuffer = rt::GetMem(kListBufferSize);
  IncludeList.entries = rt::GetMem(kEntryBlockSize);
  ExcludeList.entries = rt::GetMem(kEntryBlockSize);
}

void ReleaseWorkingBuffers() {
  rt::FreeMem(OutputBuffer);
  rt::FreeMem(ListBuffer);
  rt::FreeMem(IncludeList.entries);
  rt::FreeMem(ExcludeList.entries);
}

}  // namespace

void ResetRunState() {
  OutputName.Clear();
  HeaderName.Clear();
  IncludeName.Clear();
  ExcludeName.Clear();
  AppendMode = false;
  OutputNameTooLong = false;
  LineBuffer.Clear();
  OutputBuffer = rt::Block{};
  ListBuffer = rt::Block{};
  IncludeList = AreaFilter{};
  ExcludeList = AreaFilter{};
  OutputFile = rt::TextFile{};
}

void StartModules() {
  ResetRunState();
  StartBoardData();
  StartExitCleanup();
}

// Copies argument `index` into the line buffer, cut to 255 characters;
// false when it was longer.
bool ReadArgument(uint16_t index) {
  char word[256];
  uint16_t length = rt::Dos().Argument(index, word, sizeof word);
  LineBuffer.Assign(word, length);
  return length <= 255;
}

void ParseCommandLine() {
  uint16_t count = rt::Dos().ArgumentCount();
  for (uint16_t index = 1; index <= count; ++index) {
    bool whole = ReadArgument(index);
    bool isOption = !LineBuffer.Empty() && (LineBuffer[0] == '/' || LineBuffer[0] == '-');
    if (isOption) {
      TakeOption();
    } else {
      OutputName = LineBuffer;
      OutputNameTooLong = !whole;
    }
  }
}

void OpenOutputFile() {
  if (OutputNameTooLong) {
    StopWith(AppendMode ? "Unable to append/create output file!" : "Unable to create output file!");
  }
  rt::AssignText(OutputFile, OutputName);
  if (AppendMode) {
    if (!AppendOrCreate()) StopWith("Unable to append/create output file!");
    return;
  }
  rt::RewriteText(OutputFile);
  if (rt::IOResult() != 0) StopWith("Unable to create output file!");
}

void RunArwalk() {
  console::SetTextAttr(kTextAttribute);
  if (rt::Dos().ArgumentCount() == 0) {
    ShowUsage();
    rt::Halt(0);
  }
  ParseCommandLine();
  if (OutputName.Empty()) StopWith("There was no filename specified for the list!");
  LocateBoardConfig();
  TakeWorkingBuffers();
  if (!IncludeName.Empty()) LoadAreaFilter(IncludeList, IncludeName);
  if (!ExcludeName.Empty()) LoadAreaFilter(ExcludeList, ExcludeName);
  OpenOutputFile();
  rt::SetTextBuffer(OutputFile, OutputBuffer, kOutputBufferSize);
  CopyHeaderFile();
  ScanAreas();
  ReleaseWorkingBuffers();
  rt::Halt(0);
}

}  // namespace arwalk
