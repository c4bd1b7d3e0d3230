#include "arwalk/arwalk.h"

#include "arwalk/area_filter.h"
#include "arwalk/area_scan.h"
#include "arwalk/board_data.h"
#include "arwalk/exit_cleanup.h"
#include "arwalk/list_output.h"
#include "arwalk/report.h"
#include "arwalk/run_state.h"
#include "arwalk/usage.h"
#include "console/console.h"
#include "rt/halt.h"
#include "rt/io_status.h"
#include "rt/memory_pool.h"
#include "rt/runtime.h"
#include "rt/text_file.h"

namespace arwalk {
namespace {

constexpr uint8_t kTextAttribute = 15;

// The words that ask for help or the version, as the host's tools take them.
constexpr const char* kHelpWords[] = {"--help", "-h", "-?", "/?"};
constexpr char kVersionWord[] = "--version";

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

// Help and the version are answered before anything else is looked at.
void AnswerHelpOrVersion() {
  uint32_t count = rt::Dos().ArgumentCount();
  for (uint32_t index = 1; index <= count; ++index) {
    ReadArgument(index);
    for (const char* word : kHelpWords) {
      if (!LineBufferIs(word)) continue;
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

void StartModules() {
  ResetRunState();
  StartAreaFilters();
  StartBoardData();
  StartExitCleanup();
  StartListKeeping();
}

void ParseCommandLine() {
  uint32_t count = rt::Dos().ArgumentCount();
  for (uint32_t index = 1; index <= count; ++index) {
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

void RunArwalk() {
  console::SetTextAttr(kTextAttribute);
  if (rt::Dos().ArgumentCount() == 0) {
    ShowUsage();
    rt::Halt(0);
  }
  AnswerHelpOrVersion();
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
