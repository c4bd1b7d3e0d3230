// The writes into the screen model, done as the PC BIOS teletype output
// does them, with the output told of every change so that it can show it.

#include "console/console.h"

#include "rt/halt.h"

namespace console {
namespace {

constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kBreakExitCode = 255;
constexpr char kBreakText[] = "^C\r\n";

Screen gScreen;
ConsoleOutput* gOutput = nullptr;
bool gActive = false;
bool gHasPendingScan = false;
uint8_t gPendingScan = 0;

// The output takes hold of its device when the program first uses the
// screen, and may then move the cursor to where the device has it.
void Activate() {
  if (gActive || gOutput == nullptr) return;
  gActive = true;
  gOutput->Activate(gScreen);
  ClampScreen(gScreen);
}

void NotifyCursorMoved() {
  if (gOutput != nullptr) gOutput->CursorMoved(gScreen);
}

// LF: one row down, or a scroll when the cursor is on the bottom row.
void LineFeed() {
  if (gScreen.cursorRow + 1 < gScreen.rows) {
    ++gScreen.cursorRow;
    NotifyCursorMoved();
    return;
  }
  ScrollUp(gScreen, gScreen.attribute);
  if (gOutput != nullptr) gOutput->ScrolledUp(gScreen, gScreen.attribute);
}

// A glyph goes into the cell under the cursor; a PC moves to the next row
// as soon as the last column is written, not at the next character.
void PutGlyph(uint8_t character) {
  const uint8_t row = gScreen.cursorRow;
  const uint8_t column = gScreen.cursorColumn;
  gScreen.At(row, column) = Cell{character, gScreen.attribute};
  if (gOutput != nullptr) gOutput->CellWritten(gScreen, row, column);
  if (++gScreen.cursorColumn < kColumns) return;
  gScreen.cursorColumn = 0;
  LineFeed();
}

void PutByte(uint8_t byte) {
  switch (byte) {
    case kCarriageReturn:
      gScreen.cursorColumn = 0;
      NotifyCursorMoved();
      break;
    case kLineFeed:
      LineFeed();
      break;
    case kBackspace:
      if (gScreen.cursorColumn > 0) --gScreen.cursorColumn;
      NotifyCursorMoved();
      break;
    case kBell:
      break;  // the PC beeps and draws nothing
    default:
      PutGlyph(byte);
      break;
  }
}

void PutBytes(const char* bytes, size_t count) {
  Activate();
  for (size_t i = 0; i < count; ++i) PutByte(static_cast<uint8_t>(bytes[i]));
  if (gOutput != nullptr) gOutput->Flush();
}

// Ctrl-Break: the keyboard buffer is emptied, "^C" and a line end are
// written in the current attribute, and the program ends with 255.
void WriteBreakAndHalt() {
  gHasPendingScan = false;
  if (gOutput != nullptr) gOutput->DiscardKeys();
  PutBytes(kBreakText, sizeof(kBreakText) - 1);
  rt::Halt(kBreakExitCode);
}

}  // namespace

void StartConsole(ConsoleOutput& output) {
  gOutput = &output;
  gActive = false;
  gHasPendingScan = false;
  FillScreen(gScreen, kStartAttribute);
  gScreen.rows = kDefaultRows;
  gScreen.cursorRow = 0;
  gScreen.cursorColumn = 0;
  output.Begin(gScreen);
  ClampScreen(gScreen);
  gScreen.attribute = gScreen.At(gScreen.cursorRow, gScreen.cursorColumn).attribute & ~kBlinkBit;
  rt::SetConsoleCloser(&CloseConsole);
  rt::SetBreakHandler(&WriteBreakAndHalt);
}

const Screen& CurrentScreen() {
  return gScreen;
}

uint8_t TextAttr() {
  return gScreen.attribute;
}

void SetTextAttr(uint8_t attribute) {
  gScreen.attribute = attribute;
}

void WriteBytes(const char* bytes, size_t count) {
  PutBytes(bytes, count);
  rt::PollBreak();
}

void WriteText(const char* text) {
  size_t length = 0;
  while (text[length] != '\0') ++length;
  WriteBytes(text, length);
}

void WriteLineEnd() {
  WriteBytes("\r\n", 2);
}

void GotoXY(uint8_t column, uint8_t row) {
  Activate();
  if (column < 1 || column > kColumns || row < 1 || row > gScreen.rows) return;
  gScreen.cursorColumn = column - 1;
  gScreen.cursorRow = row - 1;
  NotifyCursorMoved();
  if (gOutput != nullptr) gOutput->Flush();
}

uint8_t WhereX() {
  Activate();
  return gScreen.cursorColumn + 1;
}

uint8_t WhereY() {
  Activate();
  return gScreen.cursorRow + 1;
}

uint8_t ReadKey() {
  if (gHasPendingScan) {
    gHasPendingScan = false;
    return gPendingScan;
  }
  rt::PollBreak();
  if (gOutput == nullptr) return kCarriageReturn;  // no keyboard after close
  Activate();
  gOutput->Flush();
  uint8_t scan = 0;
  const uint8_t key = gOutput->ReadKey(&scan);
  if (key == kCtrlC) WriteBreakAndHalt();
  if (key == 0) {
    gPendingScan = scan;
    gHasPendingScan = true;
  }
  return key;
}

void CloseConsole() {
  if (gOutput == nullptr) return;
  ConsoleOutput* output = gOutput;
  gOutput = nullptr;
  output->Flush();
  output->End();
}

}  // namespace console
