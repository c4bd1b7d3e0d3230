// The caller's terminal is sent only what it needs to show the cells: the
// clear, one cursor move for each row that shows something (from its
// first cell that is not a blank in 07 to its last), an SGR sequence
// where the attribute changes, and the glyphs. No byte of a cell ever
// acts on the caller's terminal: a control byte goes out as a stand-in in
// code page 437 and as its glyph in UTF-8.

#include "adscreen/door_screen.h"

#include "rt/counted_string.h"
#include "rt/runtime.h"

namespace adscreen {
namespace {

constexpr dos::Handle kStandardOutput = 1;
constexpr uint8_t kCallersAttribute = 0x07;
constexpr uint8_t kBright = 0x08;
constexpr uint8_t kBlink = 0x80;
constexpr char kResetAndClear[] = "\x1b[0m\x1b[2J\x1b[H";
constexpr char kClear[] = "\x1b[2J\x1b[H";

// PC colour numbers (blue in bit 0, red in bit 2) to ANSI colour numbers.
const uint8_t kAnsiColourOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

#ifdef AREAWALK_REAL_MODE
// ADSCREEN.EXE has no door; the writer is built all the same.
constexpr size_t kPaintBuffer = 512;
#else
// The most an 80 x 25 painting can take with every cell in a colour of its
// own (an SGR of 14 bytes and a glyph of 3), and a move for every row.
constexpr size_t kPaintBuffer = 36 * 1024;
#endif

char paint[kPaintBuffer];
size_t held = 0;
DoorStyle style;
uint8_t shown = kCallersAttribute;

void Put(const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (held == kPaintBuffer) SendDoorPaint();
    paint[held++] = bytes[i];
  }
}

void PutText(const char* text) {
  Put(text, rt::TextLength(text));
}

void PutNumber(unsigned number) {
  char digits[10];
  size_t count = 0;
  do {
    digits[sizeof digits - 1 - count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0 && count < sizeof digits);
  Put(digits + sizeof digits - count, count);
}

// One SGR sequence that takes the caller's terminal from the attribute it
// shows to `next`.
void ShowAttribute(uint8_t next) {
  if (!style.colours || shown == next) return;
  const bool reset =
      ((shown & kBright) && !(next & kBright)) || ((shown & kBlink) && !(next & kBlink));
  uint8_t from = reset ? kCallersAttribute : shown;
  PutText("\x1b[");
  bool first = true;
  auto part = [&](unsigned number) {
    if (!first) PutText(";");
    first = false;
    PutNumber(number);
  };
  if (reset) part(0);
  if ((next & kBright) && !(from & kBright)) part(1);
  if ((next & kBlink) && !(from & kBlink)) part(5);
  if ((next & 0x07) != (from & 0x07)) part(30u + kAnsiColourOfPc[next & 0x07]);
  if ((next & 0x70) != (from & 0x70)) part(40u + kAnsiColourOfPc[(next >> 4) & 0x07]);
  PutText("m");
  shown = next;
}

void MoveTo(uint8_t row, uint8_t column) {
  PutText("\x1b[");
  PutNumber(row + 1u);
  PutText(";");
  PutNumber(column + 1u);
  PutText("H");
}

// Without colours a blank is a blank in whatever attribute.
bool LeftAsCleared(const console::Cell& cell) {
  return cell.character == ' ' && (cell.attribute == kCallersAttribute || !style.colours);
}

void PutRow(const CellGrid& grid, uint16_t row, uint8_t screenRow) {
  uint16_t end = grid.columns < kDoorColumns ? grid.columns : kDoorColumns;
  while (end > 0 && LeftAsCleared(grid.At(row, end - 1))) --end;
  uint16_t start = 0;
  while (start < end && LeftAsCleared(grid.At(row, start))) ++start;
  if (start == end) return;
  MoveTo(screenRow, static_cast<uint8_t>(start));
  for (uint16_t column = start; column < end; ++column) {
    const console::Cell& cell = grid.At(row, column);
    ShowAttribute(cell.attribute);
    char glyph[console::kMaxGlyphUtf8];
    Put(glyph, console::EncodeGlyph(cell.character, style.glyphs, glyph));
  }
}

}  // namespace

CellGrid GridOf(const console::Screen& screen) {
  CellGrid grid;
  grid.cells = screen.cells;
  grid.rows = screen.rows;
  grid.columns = screen.columns;
  grid.stride = screen.columns;
  return grid;
}

void BeginDoorPaint(const DoorStyle& paintStyle) {
  style = paintStyle;
  held = 0;
  shown = kCallersAttribute;
  PutText(style.colours ? kResetAndClear : kClear);
}

void PutDoorRows(const CellGrid& grid, uint16_t first, uint16_t count, uint8_t screenRow) {
  for (uint16_t i = 0; i < count && first + i < grid.rows && screenRow + i < kDoorRows; ++i) {
    PutRow(grid, static_cast<uint16_t>(first + i), static_cast<uint8_t>(screenRow + i));
  }
}

// The caller's own colours come back before the cursor is left there, so
// that what the board writes next is not in the prompt's colours.
void PutDoorCursor(uint8_t row, uint8_t column) {
  ShowAttribute(kCallersAttribute);
  MoveTo(row, column);
}

void SendDoorPaint() {
  size_t sent = 0;
  while (sent < held) {
    uint16_t done = 0;
    const uint16_t status =
        rt::Dos().Write(kStandardOutput, paint + sent, static_cast<uint16_t>(held - sent), &done);
    if (status != 0 || done == 0) break;
    sent += done;
  }
  held = 0;
}

}  // namespace adscreen
