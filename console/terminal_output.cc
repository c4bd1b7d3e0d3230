// Drawing on a host terminal. The terminal is treated as a dumb grid that
// shows glyphs: program bytes are always sent as UTF-8 glyphs, so the only
// control sequences it receives are the ones written here (SGR colours,
// cursor moves, the cursor-position query, CR and CR LF).

#include "console/terminal_output.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "console/cp437.h"

namespace console {
namespace {

constexpr char kEscape = 0x1B;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr char kResetSgr[] = "\x1b[0m";

// PC colour numbers (blue in bit 0, red in bit 2) to ANSI colour numbers
// (red in bit 0, blue in bit 2).
static const uint8_t kAnsiColourOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct LetterKey {
  char final;
  uint8_t scan;
};
// ESC [ x and ESC O x keys, by their final byte.
static const LetterKey kLetterKeys[] = {
    {'A', 0x48}, {'B', 0x50}, {'C', 0x4D}, {'D', 0x4B}, {'E', 0x4C}, {'H', 0x47},
    {'F', 0x4F}, {'P', 0x3B}, {'Q', 0x3C}, {'R', 0x3D}, {'S', 0x3E},
};

struct NumberKey {
  unsigned number;
  uint8_t scan;
};
// ESC [ n ~ keys, by their number.
static const NumberKey kNumberKeys[] = {
    {1, 0x47},  {2, 0x52},  {3, 0x53},  {4, 0x4F},  {5, 0x49},  {6, 0x51},  {7, 0x47},
    {8, 0x4F},  {11, 0x3B}, {12, 0x3C}, {13, 0x3D}, {14, 0x3E}, {15, 0x3F}, {17, 0x40},
    {18, 0x41}, {19, 0x42}, {20, 0x43}, {21, 0x44}, {23, 0x85}, {24, 0x86},
};
constexpr uint8_t kLinuxF1Scan = 0x3B;  // ESC [ [ A to E: F1 to F5 on the Linux console

// What the signal handlers need to put the terminal back; set while a
// TerminalOutput has begun and not ended.
int gRestoreFd = -1;
termios gRestoreMode;
bool gRestoreModeValid = false;

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT};
struct sigaction gPreviousActions[3];

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads a run of 1 to 3 digits at bytes[*at]; false when there is none or
// there are more.
bool ReadSmallNumber(const char* bytes, size_t count, size_t* at, unsigned* number) {
  size_t digits = 0;
  *number = 0;
  while (*at < count && IsDigit(bytes[*at])) {
    if (++digits > 3) return false;
    *number = *number * 10 + static_cast<unsigned>(bytes[*at] - '0');
    ++*at;
  }
  return digits > 0 && *number > 0;
}

long MillisecondsNow() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits up to `milliseconds` for input; true when there is some.
bool WaitForInput(int fd, int milliseconds) {
  pollfd waiting = {fd, POLLIN, 0};
  for (;;) {
    const int ready = poll(&waiting, 1, milliseconds);
    if (ready > 0) return (waiting.revents & POLLIN) != 0;
    if (ready == 0 || errno != EINTR) return false;
  }
}

ssize_t ReadSome(int fd, char* bytes, size_t count) {
  for (;;) {
    const ssize_t got = read(fd, bytes, count);
    if (got >= 0 || errno != EINTR) return got;
  }
}

void WriteAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t done = write(fd, bytes, count);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;  // the screen is gone; the program goes on as a PC would
    bytes += done;
    count -= static_cast<size_t>(done);
  }
}

void RestoreTerminal() {
  if (gRestoreFd < 0) return;
  if (gRestoreModeValid) tcsetattr(gRestoreFd, TCSANOW, &gRestoreMode);
  WriteAll(gRestoreFd, kResetSgr, sizeof(kResetSgr) - 1);
}

// SIGTERM, SIGHUP, SIGQUIT: put the terminal back, then die of the signal
// as the default action would (SA_RESETHAND has restored it already).
void OnFatalSignal(int signalNumber) {
  const int savedErrno = errno;
  RestoreTerminal();
  raise(signalNumber);
  errno = savedErrno;
}

void InstallSignalRestore(int fd, const termios* mode) {
  gRestoreFd = fd;
  gRestoreModeValid = mode != nullptr;
  if (mode != nullptr) gRestoreMode = *mode;
  struct sigaction action = {};
  action.sa_handler = &OnFatalSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < 3; ++i) sigaction(kFatalSignals[i], &action, &gPreviousActions[i]);
}

void RemoveSignalRestore() {
  for (size_t i = 0; i < 3; ++i) sigaction(kFatalSignals[i], &gPreviousActions[i], nullptr);
  gRestoreFd = -1;
  gRestoreModeValid = false;
}

// Looks for an exact cursor report anywhere in what came in: keys typed
// before the query may stand ahead of it.
bool FindCursorReport(const char* bytes, size_t count, unsigned* row, unsigned* column) {
  for (size_t start = 0; start < count; ++start) {
    if (bytes[start] != kEscape) continue;
    for (size_t end = start + 1; end < count; ++end) {
      if (bytes[end] != 'R') continue;
      if (ParseCursorReport(bytes + start, end - start + 1, row, column)) return true;
      break;
    }
  }
  return false;
}

uint8_t ScanOfLetter(char final) {
  for (const LetterKey& key : kLetterKeys) {
    if (key.final == final) return key.scan;
  }
  return TerminalOutput::kUnknownScan;
}

uint8_t ScanOfNumber(unsigned number) {
  for (const NumberKey& key : kNumberKeys) {
    if (key.number == number) return key.scan;
  }
  return TerminalOutput::kUnknownScan;
}

}  // namespace

bool ParseCursorReport(const char* bytes, size_t count, unsigned* row, unsigned* column) {
  if (count < 6 || bytes[0] != kEscape || bytes[1] != '[') return false;
  size_t at = 2;
  if (!ReadSmallNumber(bytes, count, &at, row)) return false;
  if (at >= count || bytes[at] != ';') return false;
  ++at;
  if (!ReadSmallNumber(bytes, count, &at, column)) return false;
  return at + 1 == count && bytes[at] == 'R';
}

uint8_t ScanCodeOfSequence(const char* bytes, size_t count) {
  if (count < 2 || (bytes[0] != '[' && bytes[0] != 'O')) return TerminalOutput::kUnknownScan;
  const char final = bytes[count - 1];
  if (bytes[0] == '[' && bytes[1] == '[') {
    if (count == 3 && final >= 'A' && final <= 'E') return kLinuxF1Scan + (final - 'A');
    return TerminalOutput::kUnknownScan;
  }
  // Parameters are digits and semicolons; the first is the key's number,
  // the others (modifiers such as Ctrl or Shift) do not change the key.
  unsigned number = 0;
  bool inFirst = true;
  for (size_t i = 1; i + 1 < count; ++i) {
    if (bytes[i] == ';') {
      inFirst = false;
    } else if (!IsDigit(bytes[i])) {
      return TerminalOutput::kUnknownScan;
    } else if (inFirst && number < 1000) {
      number = number * 10 + static_cast<unsigned>(bytes[i] - '0');
    }
  }
  if (final == '~') return bytes[0] == '[' ? ScanOfNumber(number) : TerminalOutput::kUnknownScan;
  if (number > 1) return TerminalOutput::kUnknownScan;
  return ScanOfLetter(final);
}

TerminalOutput::TerminalOutput(int inputFd, int outputFd)
    : inputFd_(inputFd), outputFd_(outputFd) {}

void TerminalOutput::Begin(Screen& screen) {
  isTerminal_ = tcgetattr(inputFd_, &savedMode_) == 0;
  InstallSignalRestore(outputFd_, isTerminal_ ? &savedMode_ : nullptr);
  begun_ = true;
  buffered_ = 0;
  attributeKnown_ = false;
  winsize size = {};
  const bool sized =
      ioctl(inputFd_, TIOCGWINSZ, &size) == 0 || ioctl(outputFd_, TIOCGWINSZ, &size) == 0;
  screen.rows = (!sized || size.ws_row == 0) ? kDefaultRows
                : size.ws_row > kMaxRows     ? kMaxRows
                                             : static_cast<uint8_t>(size.ws_row);
  AskCursorPosition(screen);
  if (isTerminal_) SetKeyboardMode(true);
}

// ESC [ 6 n, answered by ESC [ row ; column R. Without a usable answer the
// cursor is taken to be at the start of the bottom row, where it stands
// after a command typed on a full screen, and is moved there.
void TerminalOutput::AskCursorPosition(Screen& screen) {
  screen.cursorRow = screen.rows - 1;
  screen.cursorColumn = 0;
  positionKnown_ = false;
  if (!isTerminal_) return;
  SetKeyboardMode(false);
  PutText("\x1b[6n");
  Flush();
  char reply[64];
  size_t got = 0;
  unsigned row = 0;
  unsigned column = 0;
  bool found = false;
  const long deadline = MillisecondsNow() + kReplyWaitMs;
  while (!found) {
    const long left = deadline - MillisecondsNow();
    if (left <= 0 || !WaitForInput(inputFd_, static_cast<int>(left))) break;
    if (got == sizeof(reply)) got = 0;  // junk ahead of the reply: start over
    const ssize_t n = ReadSome(inputFd_, reply + got, sizeof(reply) - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
    found = FindCursorReport(reply, got, &row, &column);
  }
  tcflush(inputFd_, TCIFLUSH);
  if (!found || row > screen.rows || column > kColumns) return;
  screen.cursorRow = static_cast<uint8_t>(row - 1);
  screen.cursorColumn = static_cast<uint8_t>(column - 1);
  row_ = screen.cursorRow;
  column_ = screen.cursorColumn;
  positionKnown_ = true;
}

// While the program runs the terminal neither echoes nor edits lines, as
// the PC keyboard does not; Ctrl-C raises SIGINT (`signals`) except during
// a key read, where it is read as the byte 3.
void TerminalOutput::SetKeyboardMode(bool signals) {
  termios mode = savedMode_;
  mode.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  mode.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN | ISIG);
  if (signals) mode.c_lflag |= ISIG;
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  tcsetattr(inputFd_, TCSANOW, &mode);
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
  size_t length = 0;
  while (text[length] != '\0') ++length;
  Put(text, length);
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

// One SGR sequence with every part of the attribute, sent only when it
// differs from what the terminal shows.
void TerminalOutput::ShowAttribute(uint8_t attribute) {
  if (attributeKnown_ && shownAttribute_ == attribute) return;
  const uint8_t foreground = attribute & 0x0F;
  const uint8_t background = (attribute >> 4) & 0x07;
  PutText("\x1b[0;");
  PutNumber((foreground < 8 ? 30u : 90u) + kAnsiColourOfPc[foreground & 0x07]);
  PutText(";");
  PutNumber(40u + kAnsiColourOfPc[background]);
  if ((attribute & 0x80) != 0) PutText(";5");
  PutText("m");
  attributeKnown_ = true;
  shownAttribute_ = attribute;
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

void TerminalOutput::CellWritten(const Screen& screen, uint8_t row, uint8_t column) {
  const Cell& cell = screen.At(row, column);
  MoveCursor(row, column);
  ShowAttribute(cell.attribute);
  char glyph[kMaxGlyphUtf8];
  Put(glyph, EncodeCp437Utf8(cell.character, glyph));
  ++column_;
}

void TerminalOutput::CursorMoved(const Screen& screen) {
  MoveCursor(screen.cursorRow, screen.cursorColumn);
}

// CR LF on the bottom row scrolls the terminal; the new row is then
// painted with blanks in the attribute, since not every terminal erases in
// the current background colour.
void TerminalOutput::ScrolledUp(const Screen& screen, uint8_t attribute) {
  const uint8_t bottom = screen.rows - 1;
  if (!positionKnown_ || row_ != bottom) MoveCursorAbsolute(bottom, 0);
  PutText("\r\n");
  ShowAttribute(attribute);
  static const char kBlankRow[kColumns + 1] =
      "                                                                                ";
  Put(kBlankRow, kColumns);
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
  char key = 0;
  uint8_t result = kCarriageReturn;  // no keyboard left: as if Enter was pressed
  if (ReadSome(inputFd_, &key, 1) == 1) {
    result = static_cast<uint8_t>(key);
    if (key == kEscape) {
      const uint8_t scan = ReadEscapeSequence();
      if (scan != 0) {
        *pendingScan = scan;
        result = 0;
      }
    }
  }
  if (isTerminal_) SetKeyboardMode(true);
  return result;
}

// Reads what follows an ESC until the input is quiet, so that the whole
// sequence is taken as one key; 0 when the ESC came alone (the Esc key).
uint8_t TerminalOutput::ReadEscapeSequence() {
  char sequence[16];
  size_t count = 0;
  while (WaitForInput(inputFd_, kKeyQuietMs)) {
    char discard[16];
    const bool room = count < sizeof(sequence);
    const ssize_t got = room ? ReadSome(inputFd_, sequence + count, sizeof(sequence) - count)
                             : ReadSome(inputFd_, discard, sizeof(discard));
    if (got <= 0) break;
    if (room) count += static_cast<size_t>(got);
  }
  if (count == 0) return 0;
  return ScanCodeOfSequence(sequence, count);
}

void TerminalOutput::DiscardKeys() {
  if (isTerminal_) tcflush(inputFd_, TCIFLUSH);
}

void TerminalOutput::End() {
  if (!begun_) return;
  begun_ = false;
  Flush();
  WriteAll(outputFd_, kResetSgr, sizeof(kResetSgr) - 1);
  if (isTerminal_) tcsetattr(inputFd_, TCSADRAIN, &savedMode_);
  RemoveSignalRestore();
  attributeKnown_ = false;
}

}  // namespace console
