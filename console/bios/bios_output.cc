#include "console/bios/bios_output.h"

#include "console/console.h"
#include "console/screen.h"
#include "dos/real/far_memory.h"
#include "rt/runtime.h"

namespace console {
namespace {

constexpr uint16_t kBiosData = 0x0040;
constexpr uint16_t kColumnsOffset = 0x4A;    // word: columns of the mode
constexpr uint16_t kPageStartOffset = 0x4E;  // word: the shown page's offset
constexpr uint16_t kRowsOffset = 0x84;       // byte: rows - 1 (EGA and later)
constexpr uint16_t kModeControlOffset = 0x65;  // byte: the mode control register
constexpr uint8_t kBlinkEnabled = 0x20;         // its bit: attribute bit 7 blinks
constexpr uint8_t kMonochromeMode = 7;
constexpr uint8_t kColourTextMode = 3;

// INT 10h, with EBP saved around it: some video BIOSes change BP, and the
// compiler keeps its frame pointer there, so BP cannot simply be named
// among the clobbered registers. The operands are all registers, so the
// push does not move anything the asm refers to.
#define AREAWALK_VIDEO_INT "push %%ebp\n\tint $0x10\n\tpop %%ebp"

struct VideoState {
  uint8_t mode;
  uint8_t page;
};

VideoState ReadVideoState() {
  uint16_t ax = 0x0F00;
  uint16_t bx = 0;
  asm volatile(AREAWALK_VIDEO_INT : "+a"(ax), "+b"(bx) : : "cx", "dx", "si", "di", "memory", "cc");
  return VideoState{static_cast<uint8_t>(ax), static_cast<uint8_t>(bx >> 8)};
}

void SetVideoMode(uint8_t mode) {
  uint16_t ax = mode;
  asm volatile(AREAWALK_VIDEO_INT : "+a"(ax) : : "bx", "cx", "dx", "si", "di", "memory", "cc");
}

// INT 10h AX=1003h: BL=1, attribute bit 7 blinks; BL=0, it brightens the
// background.
void SetBlink(bool blink) {
  uint16_t ax = 0x1003;
  uint16_t bx = blink ? 1 : 0;
  asm volatile(AREAWALK_VIDEO_INT : "+a"(ax), "+b"(bx) : : "cx", "dx", "si", "di", "memory", "cc");
}

bool IsKeptMode(uint8_t mode) {
  return mode <= 3 || mode == kMonochromeMode;
}

void ReadCursor(uint8_t page, uint8_t* row, uint8_t* column) {
  uint16_t ax = 0x0300;
  uint16_t bx = static_cast<uint16_t>(page) << 8;
  uint16_t cx = 0;
  uint16_t dx = 0;
  asm volatile(AREAWALK_VIDEO_INT
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
               :
               : "si", "di", "memory", "cc");
  *row = static_cast<uint8_t>(dx >> 8);
  *column = static_cast<uint8_t>(dx);
}

void SetCursor(uint8_t page, uint8_t row, uint8_t column) {
  uint16_t ax = 0x0200;
  uint16_t bx = static_cast<uint16_t>(page) << 8;
  uint16_t dx = static_cast<uint16_t>((row << 8) | column);
  asm volatile(AREAWALK_VIDEO_INT
               : "+a"(ax), "+b"(bx), "+d"(dx)
               :
               : "cx", "si", "di", "memory", "cc");
}

// INT 16h function 1: true when a key waits; it stays in the buffer.
bool KeyWaiting() {
  uint16_t ax = 0x0100;
  bool none;
  asm volatile("int $0x16" : "=@ccz"(none), "+a"(ax) : : "memory");
  return !none;
}

// INT 16h function 0: the next key, its character in the low byte and its
// scan code in the high byte.
uint16_t TakeKey() {
  uint16_t ax = 0x0000;
  asm volatile("int $0x16" : "+a"(ax) : : "memory", "cc");
  return ax;
}

BiosOutput screenOutput;

}  // namespace

void BiosOutput::Begin(Screen& screen) {
  VideoState state = ReadVideoState();
  if (!IsKeptMode(state.mode)) {
    SetVideoMode(kColourTextMode);
    state = ReadVideoState();
  }
  segment_ = state.mode == kMonochromeMode ? 0xB000 : 0xB800;
  page_ = state.page;
  pageStart_ = dos::PeekWord(kBiosData, kPageStartOffset);
  const uint16_t columns = dos::PeekWord(kBiosData, kColumnsOffset);
  const uint8_t lastRow = dos::PeekByte(kBiosData, kRowsOffset);
  // The model is as wide as the mode, so rows wrap where the PC wraps
  // them: 40 columns in modes 0 and 1.
  SetScreenSize(screen, lastRow == 0 ? kDefaultRows : static_cast<uint8_t>(lastRow + 1),
                columns == 0 || columns > kColumns ? kColumns : static_cast<uint8_t>(columns));
  columns_ = screen.columns;
  for (uint8_t row = 0; row < screen.rows; ++row) {
    for (uint8_t column = 0; column < columns_; ++column) {
      uint16_t word = dos::PeekWord(segment_, pageStart_ + 2 * (row * columns_ + column));
      screen.At(row, column) = Cell{static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)};
    }
  }
  ReadCursor(page_, &screen.cursorRow, &screen.cursorColumn);
  cursorRow_ = screen.cursorRow;
  cursorColumn_ = screen.cursorColumn;
}

void BiosOutput::PutCell(const Screen& screen, uint8_t row, uint8_t column) {
  const Cell& cell = screen.At(row, column);
  dos::PokeWord(segment_, pageStart_ + 2 * (row * columns_ + column),
                static_cast<uint16_t>(cell.character | (cell.attribute << 8)));
}

void BiosOutput::TakeBrightBackgrounds(const Screen& screen) {
  if (!screen.brightBackgrounds || intensitySet_) return;
  blinkBefore_ = (dos::PeekByte(kBiosData, kModeControlOffset) & kBlinkEnabled) != 0;
  SetBlink(false);
  intensitySet_ = true;
}

void BiosOutput::CellWritten(const Screen& screen, uint8_t row, uint8_t column) {
  TakeBrightBackgrounds(screen);
  PutCell(screen, row, column);
}

void BiosOutput::CursorMoved(const Screen&) {}

// The model has scrolled already: the whole screen is shown again from it.
void BiosOutput::ScrolledUp(const Screen& screen, uint8_t) {
  for (uint8_t row = 0; row < screen.rows; ++row) {
    for (uint8_t column = 0; column < columns_; ++column) PutCell(screen, row, column);
  }
}

void BiosOutput::PlaceCursor(const Screen& screen) {
  if (screen.cursorRow == cursorRow_ && screen.cursorColumn == cursorColumn_) return;
  cursorRow_ = screen.cursorRow;
  cursorColumn_ = screen.cursorColumn;
  SetCursor(page_, cursorRow_, cursorColumn_);
}

void BiosOutput::Flush() {
  PlaceCursor(CurrentScreen());
}

// Waits for a key; a Ctrl-Break seen meanwhile (INT 1Bh) reads as Ctrl-C.
uint8_t BiosOutput::ReadKey(uint8_t* pendingScan) {
  while (!KeyWaiting()) {
    if (rt::Dos().TakeBreak()) return kCtrlCKey;
  }
  uint16_t key = TakeKey();
  uint8_t character = static_cast<uint8_t>(key);
  if (character == 0 && key == 0) return kCtrlCKey;  // what Ctrl-Break leaves
  if (character == 0) *pendingScan = static_cast<uint8_t>(key >> 8);
  return character;
}

void BiosOutput::DiscardKeys() {
  while (KeyWaiting()) TakeKey();
}

void BiosOutput::End() {
  Flush();
  if (intensitySet_) SetBlink(blinkBefore_);
  intensitySet_ = false;
}

ConsoleOutput& BiosScreen() {
  return screenOutput;
}

}  // namespace console
