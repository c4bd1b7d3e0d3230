// The writes into the screen model, done as the PC BIOS teletype output
// does them, with the output told of every change so that it can show it.

#include "console/console.h"

#include "rt/counted_string.h"
#include "rt/halt.h"

namespace console {
namespace {

constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kBlinkBit = 0x80;
constexpr char kBreakText[] = "^C\r\n";

// The model lies in the zeroed memory behind the program's data, not in
// its image: 25,500 cells of blanks in 07 there would be 50 KB of data
// pages, which the kernel maps in whole with the first variable of the
// data read. Each start clears only the 80 x 25 cells an output begins
// on, and a larger screen clears the cells it grows into itself
// (SetScreenSize), so a run touches the pages of the cells it shows, not
// the whole model's.
alignas(Screen) unsigned char modelMemory[sizeof(Screen)];
Screen& screenModel = *reinterpret_cast<Screen*>(modelMemory);
ConsoleOutput* currentOutput = nullptr;
bool outputActive = false;
bool hasPendingScan = false;
uint8_t pendingScan = 0;
// Between GatherWrites and ShowGathered the writes are not flushed one by
// one: a painting goes out in as few writes as the output's buffer takes.
bool gathering = false;

// The output takes hold of its device when the program first uses the
// screen, and may then move the cursor to where the device has it.
void Activate() {
  if (outputActive || currentOutput == nullptr) return;
  outputActive = true;
  currentOutput->Activate(screenModel);
  ClampScreen(screenModel);
}

void NotifyCursorMoved() {
  if (currentOutput != nullptr) currentOutput->CursorMoved(screenModel);
}

// LF: one row down, or a scroll when the cursor is on the bottom row.
void LineFeed() {
  if (screenModel.cursorRow + 1 < screenModel.rows) {
    ++screenModel.cursorRow;
    NotifyCursorMoved();
    return;
  }
  ScrollUp(screenModel, screenModel.attribute);
  if (currentOutput != nullptr) currentOutput->ScrolledUp(screenModel, screenModel.attribute);
}

// A glyph goes into the cell under the cursor; a PC moves to the next row
// as soon as the last column is written, not at the next character.
void PutGlyph(uint8_t character) {
  const uint8_t row = screenModel.cursorRow;
  const uint8_t column = screenModel.cursorColumn;
  screenModel.At(row, column) = Cell{character, screenModel.attribute};
  if (currentOutput != nullptr) currentOutput->CellWritten(screenModel, row, column);
  if (++screenModel.cursorColumn < screenModel.columns) return;
  screenModel.cursorColumn = 0;
  LineFeed();
}

#ifndef AREAWALK_REAL_MODE
// Text runs the most bytes through the console (the usage screen, the
// lister's lines): the glyphs that fit on the cursor's row go into the
// model and to the output in one piece, and the cursor moves on once.
bool IsGlyph(uint8_t byte, bool glyphsOnly) {
  if (glyphsOnly) return true;
  return byte != kCarriageReturn && byte != kLineFeed && byte != kBackspace && byte != kBell;
}

size_t PutGlyphRun(const char* bytes, size_t count, bool glyphsOnly) {
  const uint8_t row = screenModel.cursorRow;
  const uint8_t column = screenModel.cursorColumn;
  const size_t room = column < screenModel.columns ? screenModel.columns - column : 0;
  uint8_t run = 0;
  while (run < room && run < count && IsGlyph(static_cast<uint8_t>(bytes[run]), glyphsOnly)) {
    screenModel.At(row, column + run) =
        Cell{static_cast<uint8_t>(bytes[run]), screenModel.attribute};
    ++run;
  }
  if (run == 0) return 0;
  if (currentOutput != nullptr) currentOutput->RunWritten(screenModel, row, column, run);
  screenModel.cursorColumn += run;
  if (screenModel.cursorColumn >= screenModel.columns) {
    screenModel.cursorColumn = 0;
    LineFeed();
  }
  return run;
}
#endif

void PutByte(uint8_t byte) {
  switch (byte) {
    case kCarriageReturn:
      screenModel.cursorColumn = 0;
      NotifyCursorMoved();
      break;
    case kLineFeed:
      LineFeed();
      break;
    case kBackspace:
      if (screenModel.cursorColumn > 0) --screenModel.cursorColumn;
      NotifyCursorMoved();
      break;
    case kBell:
      break;  // the PC beeps and draws nothing
    default:
      PutGlyph(byte);
      break;
  }
}

void PutBytes(const char* bytes, size_t count, bool glyphsOnly = false) {
  Activate();
  if (currentOutput != nullptr) currentOutput->FollowSize(screenModel);
#ifdef AREAWALK_REAL_MODE
  for (size_t i = 0; i < count; ++i) {
    if (glyphsOnly) {
      PutGlyph(static_cast<uint8_t>(bytes[i]));
    } else {
      PutByte(static_cast<uint8_t>(bytes[i]));
    }
  }
#else
  for (size_t i = 0; i < count;) {
    const size_t run = PutGlyphRun(bytes + i, count - i, glyphsOnly);
    if (run > 0) {
      i += run;
    } else {
      PutByte(static_cast<uint8_t>(bytes[i++]));
    }
  }
#endif
  if (currentOutput != nullptr && !gathering) currentOutput->Flush();
}

// Ctrl-Break: the keyboard buffer is emptied, "^C" and a line end are
// written in the current attribute, and the program ends with 255.
void WriteBreakAndHalt() {
  hasPendingScan = false;
  gathering = false;
  if (currentOutput != nullptr) currentOutput->DiscardKeys();
  PutBytes(kBreakText, sizeof(kBreakText) - 1);
  rt::Halt(rt::kBreakExitCode);
}

}  // namespace

void StartConsole(ConsoleOutput& output) {
  currentOutput = &output;
  outputActive = false;
  hasPendingScan = false;
  gathering = false;
  screenModel.rows = kDefaultRows;
  screenModel.columns = kColumns;
  ClearScreen(screenModel, kStartAttribute);
  screenModel.cursorRow = 0;
  screenModel.cursorColumn = 0;
  screenModel.brightBackgrounds = false;
  output.Begin(screenModel);
  ClampScreen(screenModel);
  screenModel.attribute =
      screenModel.At(screenModel.cursorRow, screenModel.cursorColumn).attribute & ~kBlinkBit;
  rt::SetConsoleCloser(&CloseConsole);
  rt::SetBreakHandler(&WriteBreakAndHalt);
}

const Screen& CurrentScreen() {
  return screenModel;
}

uint8_t TextAttr() {
  return screenModel.attribute;
}

void SetTextAttr(uint8_t attribute) {
  screenModel.attribute = attribute;
}

void WriteBytes(const char* bytes, size_t count) {
  PutBytes(bytes, count);
  rt::PollBreak();
}

void WriteGlyphs(const char* bytes, size_t count) {
  PutBytes(bytes, count, true);
  rt::PollBreak();
}

void SetBrightBackgrounds(bool bright) {
  screenModel.brightBackgrounds = bright;
}

void WriteText(const char* text) {
  WriteBytes(text, rt::TextLength(text));
}

void WriteLineEnd() {
  WriteBytes("\r\n", 2);
}

void GotoXY(uint8_t column, uint8_t row) {
  Activate();
  if (column < 1 || column > screenModel.columns || row < 1 || row > screenModel.rows) return;
  screenModel.cursorColumn = column - 1;
  screenModel.cursorRow = row - 1;
  NotifyCursorMoved();
  if (currentOutput != nullptr && !gathering) currentOutput->Flush();
}

void GatherWrites() {
  gathering = true;
}

void ShowGathered() {
  gathering = false;
  if (currentOutput != nullptr) currentOutput->Flush();
}

uint8_t WhereX() {
  Activate();
  return screenModel.cursorColumn + 1;
}

uint8_t WhereY() {
  Activate();
  return screenModel.cursorRow + 1;
}

uint8_t ReadKey() {
  if (hasPendingScan) {
    hasPendingScan = false;
    return pendingScan;
  }
  rt::PollBreak();
  if (currentOutput == nullptr) return kEnterKey;  // no keyboard after close
  Activate();
  currentOutput->Flush();
  uint8_t scan = 0;
  const uint8_t key = currentOutput->ReadKey(&scan);
  if (key == kCtrlCKey) WriteBreakAndHalt();
  if (key == 0) {
    pendingScan = scan;
    hasPendingScan = true;
  }
  return key;
}

void CloseConsole() {
  if (currentOutput == nullptr) return;
  ConsoleOutput* output = currentOutput;
  currentOutput = nullptr;
  output->Flush();
  output->End();
}

}  // namespace console
