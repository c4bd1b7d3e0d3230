// The seam between the screen model and what shows it: a real terminal
// (terminal_output), standard error as plain text when there is no
// terminal (plain_output), the PC's screen in the DOS build (bios/), or
// nothing at all for tests, which read the in-memory screen directly
// (memory_output).
#pragma once

#include <cstdint>

namespace console {

/// Key bytes the console itself acts on or gives: Ctrl-C, which is the
/// break, and Enter, which a key read gives where no keyboard can answer.
inline constexpr uint8_t kCtrlCKey = 0x03;
inline constexpr uint8_t kEnterKey = 0x0D;

struct Screen;

class ConsoleOutput {
 public:
  virtual ~ConsoleOutput() = default;

  /// Called once by StartConsole on a screen of blanks in 07, 80 columns
  /// by 25 rows: sets the screen's width and height (SetScreenSize) and
  /// the cursor it starts at, and may set the cells it
  /// already shows. The console's attribute then becomes that of the cell
  /// under the cursor, blink cleared. A terminal changes nothing here.
  virtual void Begin(Screen& screen) = 0;

  /// Called once, before the program first writes, moves the cursor, asks
  /// where it is or reads a key: the output takes hold of its device only
  /// now, and may correct the cursor (a terminal is asked where its cursor
  /// is). A program that never uses the screen leaves the device alone.
  virtual void Activate(Screen&) {}

  /// Called before each write: a screen whose size has changed since the
  /// last write (a terminal resized) gives the model its new size here.
  virtual void FollowSize(Screen&) {}

  /// A character was put into cell (row, column), counted from 0; the model
  /// has already stored it with its attribute. The model's cursor has not
  /// moved on yet: it is still on that cell.
  virtual void CellWritten(const Screen& screen, uint8_t row, uint8_t column) = 0;
#ifndef AREAWALK_REAL_MODE
  /// `count` characters were put into the cells of `row` from `column` on,
  /// all on that row, and the model has stored them; the cursor is still
  /// on the first of them. An output that shows a row's text in one piece
  /// takes them at once; the others are told of each cell in turn. (The
  /// DOS build, whose code and data have no room to spare, tells of every
  /// cell with CellWritten.)
  virtual void RunWritten(const Screen& screen, uint8_t row, uint8_t column, uint8_t count) {
    for (uint8_t cell = 0; cell < count; ++cell) CellWritten(screen, row, column + cell);
  }
#endif

  /// The cursor moved without a character being written (CR, LF, BS,
  /// GotoXY, or the move to the next row after the last column).
  virtual void CursorMoved(const Screen& screen) = 0;

  /// The screen scrolled up one row; the new bottom row is blank in
  /// `attribute`. The cursor is on the bottom row, in the model's column.
  virtual void ScrolledUp(const Screen& screen, uint8_t attribute) = 0;

  /// Writes out whatever is held back.
  virtual void Flush() = 0;

  /// Waits for one key and returns its byte; an extended key gives 0 here
  /// and its scan code through `*pendingScan`. Ctrl-C gives kCtrlCKey.
  virtual uint8_t ReadKey(uint8_t* pendingScan) = 0;

  /// Throws away keys typed and not yet read. Called by the break alone,
  /// which empties the keyboard buffer before it writes "^C".
  virtual void DiscardKeys() = 0;

  /// Restores the terminal; called on every way out. An output that was
  /// never activated has nothing to restore.
  virtual void End() = 0;
};

}  // namespace console
