// The seam between the screen model and what shows it: a real terminal
// (terminal_output), standard error as plain text when there is no
// terminal (plain_output), or nothing at all for tests, which read the
// in-memory screen directly (memory_output).
#pragma once

#include <cstdint>

namespace console {

struct Screen;

class ConsoleOutput {
 public:
  virtual ~ConsoleOutput() = default;

  /// Called once by StartConsole: sets the screen's height and the cursor
  /// it starts at (a terminal is asked where its cursor is).
  virtual void Begin(Screen& screen) = 0;

  /// A character was put into cell (row, column), counted from 0, in
  /// `attribute`; the model has already stored it.
  virtual void CellWritten(const Screen& screen, uint8_t row, uint8_t column) = 0;

  /// The cursor moved without a character being written (CR, LF, GotoXY,
  /// or the move to the next row after the last column).
  virtual void CursorMoved(const Screen& screen) = 0;

  /// The screen scrolled up one row; the new bottom row is blank in
  /// `attribute`.
  virtual void ScrolledUp(const Screen& screen, uint8_t attribute) = 0;

  /// Write out whatever is held back.
  virtual void Flush() = 0;

  /// Waits for one key and returns its byte; an extended key gives 0 here
  /// and its scan code through `*pendingScan`. Ctrl-C gives 3.
  virtual uint8_t ReadKey(uint8_t* pendingScan) = 0;

  /// Restores the terminal; called on every way out.
  virtual void End() = 0;
};

}  // namespace console
