// The console drawn on a host terminal: every cell as its code-page-437
// glyph in UTF-8, attributes as SGR colours, the cursor moved by the model
// (never by the terminal's own wrapping), keys read in raw mode.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>

#include "console/console_output.h"
#include "console/screen.h"

namespace console {

class TerminalOutput final : public ConsoleOutput {
 public:
  /// How long Begin waits for the reply to the cursor-position query.
  static constexpr int kReplyWaitMs = 300;
  /// An escape sequence has ended once the input has been quiet this long.
  static constexpr int kKeyQuietMs = 30;
  /// The scan code given for an escape sequence no PC key matches.
  static constexpr uint8_t kUnknownScan = 0xFF;

  /// Reads keys and terminal replies from `inputFd` and draws on
  /// `outputFd`; on a host both are one descriptor of /dev/tty. The
  /// descriptors stay the caller's.
  TerminalOutput(int inputFd, int outputFd);

  void Begin(Screen& screen) override;
  void CellWritten(const Screen& screen, uint8_t row, uint8_t column) override;
  void CursorMoved(const Screen& screen) override;
  void ScrolledUp(const Screen& screen, uint8_t attribute) override;
  void Flush() override;
  uint8_t ReadKey(uint8_t* pendingScan) override;
  void DiscardKeys() override;
  void End() override;

 private:
  static constexpr size_t kBufferSize = 4096;

  void Put(const char* bytes, size_t count);
  void PutText(const char* text);
  void PutNumber(unsigned number);
  void ShowAttribute(uint8_t attribute);
  void MoveCursor(uint8_t row, uint8_t column);
  void MoveCursorAbsolute(uint8_t row, uint8_t column);
  void SetKeyboardMode(bool signals);
  void AskCursorPosition(Screen& screen);
  uint8_t ReadEscapeSequence();

  int inputFd_;
  int outputFd_;
  bool begun_ = false;
  bool isTerminal_ = false;
  termios savedMode_ = {};
  char buffer_[kBufferSize];
  size_t buffered_ = 0;
  bool attributeKnown_ = false;
  uint8_t shownAttribute_ = 0;
  bool positionKnown_ = false;
  // Where the terminal's cursor is. column_ is kColumns after a glyph in
  // the last column: the terminal then waits to wrap, and only CR or an
  // absolute move leave that state predictably.
  uint8_t row_ = 0;
  uint8_t column_ = 0;
};

/// Parses a cursor-position report, accepted only in its exact form ESC [
/// row ; column R, with both numbers from 1 to 999. Returns false for
/// anything else.
bool ParseCursorReport(const char* bytes, size_t count, unsigned* row, unsigned* column);

/// The PC scan code of the key whose escape sequence follows the ESC in
/// `bytes` (arrows, Home, End, PgUp, PgDn, Ins, Del, F1-F12, with or
/// without modifiers); TerminalOutput::kUnknownScan for any other.
uint8_t ScanCodeOfSequence(const char* bytes, size_t count);

}  // namespace console
