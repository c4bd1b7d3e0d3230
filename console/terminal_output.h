// The console drawn on a host terminal: every cell as its code-page-437
// glyph in UTF-8, attributes as SGR colours, the cursor moved by the model
// (never by the terminal's own wrapping). The terminal is left alone until
// the program first uses the screen; keys come from the key reader.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>

#include "console/console_output.h"
#include "console/cp437.h"
#include "console/key_reader.h"
#include "console/screen.h"

namespace console {

class TerminalOutput final : public ConsoleOutput {
 public:
  /// How long the first use waits for the answer to the cursor query.
  static constexpr int kReplyWaitMs = 300;
  /// How long after the query the end of a run still waits for an answer
  /// that did not come in time, so that it does not reach the shell.
  static constexpr int kLateReplyMs = 600;

  /// Reads keys and terminal replies from `inputFd` and draws on
  /// `outputFd`; on a host both are one descriptor of /dev/tty. The
  /// descriptors stay the caller's. The glyphs go out in `glyphs`; with
  /// `textOnly` (a terminal that takes no colour, TERM=dumb) no escape
  /// sequence is sent at all: no colours, no cursor query, no cursor move
  /// but CR and LF.
  TerminalOutput(int inputFd, int outputFd, GlyphEncoding glyphs = GlyphEncoding::kUtf8,
                 bool textOnly = false);

  void Begin(Screen& screen) override;
  void Activate(Screen& screen) override;
  void FollowSize(Screen& screen) override;
  void CellWritten(const Screen& screen, uint8_t row, uint8_t column) override;
  void CursorMoved(const Screen& screen) override;
  void ScrolledUp(const Screen& screen, uint8_t attribute) override;
  void Flush() override;
  uint8_t ReadKey(uint8_t* pendingScan) override;
  void DiscardKeys() override;
  void End() override;

  /// The keys read ahead and not yet used (for tests).
  const KeyReader& Keys() const { return keys_; }

 private:
  // Room for a whole advertisement painted from the bottom row, where
  // every line end also paints a new row blank.
  static constexpr size_t kBufferSize = 16384;

  void TerminalSize(uint8_t* rows, uint8_t* columns) const;
  void Put(const char* bytes, size_t count);
  void PutText(const char* text);
  void PutNumber(unsigned number);
  void ShowAttribute(uint8_t attribute, bool brightBackgrounds);
  void MoveCursor(uint8_t row, uint8_t column);
  void MoveCursorAbsolute(uint8_t row, uint8_t column);
  void MoveCursorAsText(uint8_t row, uint8_t column);
  void SetKeyboardMode(bool signals);
  void AskCursorPosition(Screen& screen);
  void ForgetWhatIsShownAfterAStop();
  void StepBackOverTheEchoedBreak(Screen& screen);

  int inputFd_;
  int outputFd_;
  KeyReader keys_;
  bool active_ = false;
  bool breakBeforeUse_ = false;  // a Ctrl-C came before the terminal was taken
  bool isTerminal_ = false;
  termios savedMode_ = {};
  char buffer_[kBufferSize];
  size_t buffered_ = 0;
  bool attributeKnown_ = false;
  uint8_t shownAttribute_ = 0;
  bool shownBright_ = false;
  bool positionKnown_ = false;
  uint8_t shownRows_ = kDefaultRows;  // the terminal's size as last asked
  uint8_t shownColumns_ = kColumns;
  // The size is asked again only where the user had time to change it: at
  // the first write after a key wait or a stop, not at every write of a
  // painting that takes a few milliseconds.
  bool sizeMayHaveChanged_ = false;
  GlyphEncoding glyphs_;
  bool textOnly_;
  // Where the terminal's cursor is. column_ is the width after a glyph in
  // the last column: the terminal then waits to wrap, and only CR or an
  // absolute move leave that state predictably.
  uint8_t row_ = 0;
  uint8_t column_ = 0;
};

}  // namespace console
