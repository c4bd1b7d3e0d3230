// Drawing on a host terminal. The terminal is treated as a dumb grid that
// shows glyphs: program bytes are always sent as glyphs (UTF-8, or code
// page 437 with its control bytes stood in for), so the only
// control sequences it receives are the ones written here (SGR colours,
// cursor moves, the cursor-position query, CR and CR LF).

#include "console/terminal_output.h"

#include <sys/ioctl.h>

#include "console/cp437.h"
#include "console/host_write.h"
#include "console/terminal_mode.h"
#include "rt/counted_string.h"

namespace console {
namespace {

constexpr char kCursorQuery[] = "\x1b[6n";

// PC colour numbers (blue in bit 0, red in bit 2) to ANSI colour numbers
// (red in bit 0, blue in bit 2).
const uint8_t kAnsiColourOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

TerminalOutput::TerminalOutput(int inputFd, int outputFd, GlyphEncoding glyphs, bool textOnly)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      keys_(inputFd),
      glyphs_(glyphs),
      textOnly_(textOnly) {}

// Nothing is sent and no mode is changed yet: a run that never uses the
// screen leaves the terminal as it found it. The cursor is taken to be at
// the start of the bottom row until the terminal says otherwise.
void TerminalOutput::Begin(Screen& screen) {
  active_ = false;
  breakBeforeUse_ = false;
  buffered_ = 0;
  attributeKnown_ = false;
  positionKnown_ = false;
  sizeMayHaveChanged_ = false;
  TerminalSize(&shownRows_, &shownColumns_);
  SetScreenSize(screen, shownRows_, shownColumns_);
  screen.cursorRow = screen.rows - 1;
  screen.cursorColumn = 0;
}

// The terminal's rows and columns, 25 and 80 for a terminal that does not
// say; more than the model holds is cut to what it holds.
void TerminalOutput::TerminalSize(uint8_t* rows, uint8_t* columns) const {
  winsize size = {};
  const bool sized =
      ioctl(inputFd_, TIOCGWINSZ, &size) == 0 || ioctl(outputFd_, TIOCGWINSZ, &size) == 0;
  *columns = (!sized || size.ws_col == 0) ? kColumns
             : size.ws_col > kMaxColumns  ? kMaxColumns
                                          : static_cast<uint8_t>(size.ws_col);
  const uint8_t most = MostRows(*columns);
  *rows = (!sized || size.ws_row == 0) ? kDefaultRows
          : size.ws_row > most         ? most
                                       : static_cast<uint8_t>(size.ws_row);
}

// A terminal resized during a key wait or a stop: the model takes the new
// size at the next write, and the cursor is asked for again, since the
// terminal may have moved it (or rewrapped the rows) as it changed size.
void TerminalOutput::FollowSize(Screen& screen) {
  ForgetWhatIsShownAfterAStop();
  if (!active_ || !isTerminal_ || !sizeMayHaveChanged_) return;
  sizeMayHaveChanged_ = false;
  uint8_t rows = 0;
  uint8_t columns = 0;
  TerminalSize(&rows, &columns);
  if (rows == shownRows_ && columns == shownColumns_) return;
  shownRows_ = rows;
  shownColumns_ = columns;
  SetScreenSize(screen, rows, columns);
  positionKnown_ = false;
  if (!textOnly_) AskCursorPosition(screen);
}

void TerminalOutput::Activate(Screen& screen) {
  active_ = true;
  isTerminal_ = tcgetattr(inputFd_, &savedMode_) == 0;
  if (!isTerminal_) return;
  // A terminal that takes no escape sequence is not sent the colour reset.
  TakeTerminal(inputFd_, textOnly_ ? -1 : outputFd_, savedMode_);
  SetKeyboardMode(true);
  if (textOnly_) {
    // Not asked: the cursor is taken to be where the model has it, at the
    // start of the bottom row after the command was typed.
    row_ = screen.cursorRow;
    column_ = screen.cursorColumn;
    positionKnown_ = true;
  } else {
    AskCursorPosition(screen);
  }
  StepBackOverTheEchoedBreak(screen);
}

// A Ctrl-C pressed before the program took the terminal was echoed by the
// terminal itself as "^C" at the cursor; the console's own "^C" is written
// over it rather than beside it.
void TerminalOutput::StepBackOverTheEchoedBreak(Screen& screen) {
  const tcflag_t echoing = ISIG | ECHO | ECHOCTL;
  if (!breakBeforeUse_ || (savedMode_.c_lflag & echoing) != echoing) return;
  if (!positionKnown_ || screen.cursorColumn < 2) return;
  screen.cursorColumn -= 2;
}

// ESC [ 6 n, answered by ESC [ row ; column R, asked once and only when no
// key waits: typed-ahead keys belong to the program's key read or, after
// the run, to the shell. Without a usable answer the cursor stays at the
// start of the bottom row, where it stands after a command typed on a full
// screen, and is moved there.
void TerminalOutput::AskCursorPosition(Screen& screen) {
  if (keys_.InputPending()) return;
  PutText(kCursorQuery);
  Flush();
  unsigned row = 0;
  unsigned column = 0;
  if (!keys_.AwaitCursorReport(kReplyWaitMs, &row, &column)) return;
  if (row > screen.rows || column > screen.columns) return;
  screen.cursorRow = static_cast<uint8_t>(row - 1);
  screen.cursorColumn = static_cast<uint8_t>(column - 1);
  row_ = screen.cursorRow;
  column_ = screen.cursorColumn;
  positionKnown_ = true;
}

// While the program runs the terminal neither echoes nor edits lines, as
// the PC keyboard does not; Ctrl-C raises SIGINT (`signals`) except during
// a key read, where it is read as the byte 3. The interrupt flushes
// nothing (NOFLSH): what was written stays on the screen before "^C", as
// on the PC.
void TerminalOutput::SetKeyboardMode(bool signals) {
  termios mode = savedMode_;
  mode.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  mode.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN | ISIG);
  mode.c_lflag |= NOFLSH;
  if (signals) mode.c_lflag |= ISIG;
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  SetProgramMode(mode);
}

// After a stop the shell has had the terminal: the colours were reset and
// the cursor may have moved, so both are sent in full again.
void TerminalOutput::ForgetWhatIsShownAfterAStop() {
  if (!TakeTerminalReset()) return;
  attributeKnown_ = false;
  positionKnown_ = false;
  sizeMayHaveChanged_ = true;
}

void TerminalOutput::Put(const char* bytes, size_t count) {
  if (buffered_ + count > kBufferSize) Flush();
  if (count > kBufferSize) {
    WriteAll(outputFd_, bytes, count);
    return;
  }
  for (size_t i = 0; i < count; ++i) buffer_[buffered_ + i] = bytes[i];
  buffered_ += count;
}

void TerminalOutput::PutText(const char* text) {
  Put(text, rt::TextLength(text));
}

void TerminalOutput::PutNumber(unsigned number) {
  char digits[10];
  size_t count = 0;
  do {
    digits[sizeof(digits) - 1 - count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0 && count < sizeof(digits));
  Put(digits + sizeof(digits) - count, count);
}

// One SGR sequence, sent only when the attribute differs from what the
// terminal shows, and holding only the parts that differ; the first, and
// the first after a stop, sets every part from a reset.
// With bright backgrounds (iCE colours) the blink bit is background
// intensity, SGR 100-107, and nothing blinks.
void TerminalOutput::ShowAttribute(uint8_t attribute, bool brightBackgrounds) {
  if (textOnly_) return;
  if (attributeKnown_ && shownAttribute_ == attribute && shownBright_ == brightBackgrounds) return;
  const bool full = !attributeKnown_ || shownBright_ != brightBackgrounds;
  const uint8_t changed = full ? 0xFF : attribute ^ shownAttribute_;
  const uint8_t foreground = attribute & 0x0F;
  const uint8_t background = (attribute >> 4) & 0x07;
  const bool blink = (attribute & 0x80) != 0;
  PutText(full ? "\x1b[0" : "\x1b[");
  bool first = !full;
  auto part = [&](unsigned number) {
    if (!first) PutText(";");
    first = false;
    PutNumber(number);
  };
  if ((changed & 0x0F) != 0)
    part((foreground < 8 ? 30u : 90u) + kAnsiColourOfPc[foreground & 0x07]);
  if (brightBackgrounds) {
    if ((changed & 0xF0) != 0) part((blink ? 100u : 40u) + kAnsiColourOfPc[background]);
  } else {
    if ((changed & 0x70) != 0) part(40u + kAnsiColourOfPc[background]);
    if ((changed & 0x80) != 0 && (blink || !full)) part(blink ? 5u : 25u);
  }
  PutText("m");
  attributeKnown_ = true;
  shownAttribute_ = attribute;
  shownBright_ = brightBackgrounds;
}

void TerminalOutput::MoveCursorAbsolute(uint8_t row, uint8_t column) {
  PutText("\x1b[");
  PutNumber(row + 1u);
  PutText(";");
  PutNumber(column + 1u);
  PutText("H");
  row_ = row;
  column_ = column;
  positionKnown_ = true;
}

// Brings the terminal's cursor to the model's: CR, LF or CR LF for the
// usual line moves (CR also ends a pending wrap), an absolute move
// otherwise.
void TerminalOutput::MoveCursor(uint8_t row, uint8_t column) {
  if (positionKnown_ && row == row_ && column == column_) return;
  if (textOnly_) {
    MoveCursorAsText(row, column);
    return;
  }
  if (positionKnown_ && column == 0 && (row == row_ || row == row_ + 1)) {
    // A lone LF from column 0 lands in column 0 whether or not the
    // terminal turns it into CR LF.
    PutText(row == row_ ? "\r" : column_ == 0 ? "\n" : "\r\n");
    row_ = row;
    column_ = 0;
    return;
  }
  MoveCursorAbsolute(row, column);
}

// Without escape sequences the cursor goes down with CR LF and along a row
// with blanks; it cannot go up, so a move up stays on the row it is on.
void TerminalOutput::MoveCursorAsText(uint8_t row, uint8_t column) {
  if ((row > row_ || column < column_) && column_ != 0) {
    PutText("\r");
    column_ = 0;
  }
  for (; row_ < row; ++row_) PutText("\n");
  for (; column_ < column; ++column_) PutText(" ");
}

void TerminalOutput::CellWritten(const Screen& screen, uint8_t row, uint8_t column) {
  ForgetWhatIsShownAfterAStop();
  const Cell& cell = screen.At(row, column);
  MoveCursor(row, column);
  ShowAttribute(cell.attribute, screen.brightBackgrounds);
  char glyph[kMaxGlyphUtf8];
  Put(glyph, EncodeGlyph(cell.character, glyphs_, glyph));
  ++column_;
}

void TerminalOutput::CursorMoved(const Screen& screen) {
  ForgetWhatIsShownAfterAStop();
  MoveCursor(screen.cursorRow, screen.cursorColumn);
}

// CR LF on the bottom row scrolls the terminal; the new row is then
// painted with blanks in the attribute, since not every terminal erases in
// the current background colour.
void TerminalOutput::ScrolledUp(const Screen& screen, uint8_t attribute) {
  ForgetWhatIsShownAfterAStop();
  const uint8_t bottom = screen.rows - 1;
  if (textOnly_) {
    // The terminal brings in a blank row itself; no colour to paint it in.
    PutText(column_ == 0 ? "\n" : "\r\n");
    row_ = bottom;
    column_ = 0;
    MoveCursor(screen.cursorRow, screen.cursorColumn);
    return;
  }
  if (!positionKnown_ || row_ != bottom) MoveCursorAbsolute(bottom, 0);
  PutText("\r\n");
  ShowAttribute(attribute, screen.brightBackgrounds);
  static const char kBlanks[] = "                                ";
  for (size_t left = screen.columns; left > 0;) {
    const size_t count = left < sizeof kBlanks - 1 ? left : sizeof kBlanks - 1;
    Put(kBlanks, count);
    left -= count;
  }
  PutText("\r");
  row_ = bottom;
  column_ = 0;
  MoveCursor(screen.cursorRow, screen.cursorColumn);
}

void TerminalOutput::Flush() {
  WriteAll(outputFd_, buffer_, buffered_);
  buffered_ = 0;
}

uint8_t TerminalOutput::ReadKey(uint8_t* pendingScan) {
  Flush();
  if (isTerminal_) SetKeyboardMode(false);
  AwaitKey(true);
  const uint8_t key = keys_.ReadKey(pendingScan);
  AwaitKey(false);
  if (isTerminal_) SetKeyboardMode(true);
  sizeMayHaveChanged_ = true;  // the user had time to resize the window
  return key;
}

// The break empties the keyboard buffer, as on the PC; before the program
// has taken the terminal, the terminal's interrupt has done so already.
void TerminalOutput::DiscardKeys() {
  if (!active_) breakBeforeUse_ = true;
  if (active_ && isTerminal_) keys_.Discard();
}

void TerminalOutput::End() {
  if (!active_) return;
  active_ = false;
  Flush();
  attributeKnown_ = false;
  if (!isTerminal_) {
    if (!textOnly_) WriteAll(outputFd_, kResetSgr, sizeof kResetSgr - 1);
    return;
  }
  keys_.SettleLateReport(kLateReplyMs);
  ReleaseTerminal();
  keys_.HandBack();
}

}  // namespace console
