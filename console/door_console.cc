// Keys from a caller on a stream. A telnet client (or a board's line
// driver) sends its commands in the same stream as the keys: IAC and a
// command byte, IAC WILL/WONT/DO/DONT and an option, IAC SB ... IAC SE; none
// of them is a key, and IAC IAC is the byte 255. The Return key comes as
// CR NUL or CR LF; the NUL or LF goes with the CR. An escape sequence (an
// arrow key) is one key, read whole.
//
// A byte is looked at before it is taken where the stream allows it (a
// socket, by a peek), so that a byte that turns out not to belong to the
// key stays in the stream for whoever reads it next; on a pipe the byte
// looked at is read and, when it does not belong to the key, lost.

#include "console/door_console.h"

#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "console/key_reader.h"
#include "console/terminal_mode.h"
#include "dos/host/host_signals.h"

namespace console {
namespace {

constexpr uint8_t kInterpretAsCommand = 255;  // IAC
constexpr uint8_t kSubnegotiationEnd = 240;   // SE
constexpr uint8_t kSubnegotiation = 250;      // SB
constexpr uint8_t kWill = 251;                // WILL, WONT, DO, DONT: an option follows
constexpr uint8_t kDont = 254;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kEscape = 0x1B;
constexpr size_t kLongestKey = 32;

long MillisecondsNow() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The milliseconds left until `deadline` (-1: none) for poll.
int LeftUntil(long deadline) {
  if (deadline < 0) return -1;
  const long left = deadline - MillisecondsNow();
  return left <= 0 ? 0 : static_cast<int>(left);
}

}  // namespace

DoorConsole::DoorConsole(int inputFd, int32_t waitMilliseconds)
    : fd_(inputFd), waitMs_(waitMilliseconds) {}

// The caller's screen is taken as the PC's: 80 x 25, painted from the top.
void DoorConsole::Begin(Screen& screen) {
  SetScreenSize(screen, kDefaultRows, kColumns);
  screen.cursorRow = 0;
  screen.cursorColumn = 0;
  peeked_ = false;
}

// The next byte, not yet taken, once one is there; kNone at the end of the
// input (or when it fails) and when `deadline` passes; kBreak when the
// program's own break (SIGINT) came meanwhile.
DoorConsole::Next DoorConsole::Peek(long deadline, uint8_t* byte) {
  if (peeked_) {
    *byte = peekedByte_;
    return Next::kByte;
  }
  for (;;) {
    pollfd waiting = {fd_, POLLIN, 0};
    const int ready = poll(&waiting, 1, LeftUntil(deadline));
    if (ready == 0) return Next::kNone;
    if (ready < 0) {
      if (errno != EINTR) return Next::kNone;
      if (dos::HostSignals::TakeBreak()) return Next::kBreak;
      continue;
    }
    ssize_t got = recv(fd_, &peekedByte_, 1, MSG_PEEK | MSG_DONTWAIT);
    peekedInStream_ = got >= 0 || errno != ENOTSOCK;
    if (!peekedInStream_) got = read(fd_, &peekedByte_, 1);
    if (got == 1) break;
    // Interrupted, or the byte poll saw has gone to another reader of the
    // stream: wait again.
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return Next::kNone;  // the end of the input, or a stream that failed
  }
  peeked_ = true;
  *byte = peekedByte_;
  return Next::kByte;
}

// The next byte, taken from the stream.
DoorConsole::Next DoorConsole::Take(long deadline, uint8_t* byte) {
  const Next next = Peek(deadline, byte);
  if (next != Next::kByte) return next;
  peeked_ = false;
  if (peekedInStream_) {
    uint8_t taken = 0;
    while (read(fd_, &taken, 1) < 0 && errno == EINTR) {
    }
  }
  return Next::kByte;
}

// After an IAC: the rest of the command, skipped; `*literal` when it was a
// second IAC, the byte 255 typed.
DoorConsole::Next DoorConsole::SkipTelnetCommand(long deadline, bool* literal) {
  *literal = false;
  uint8_t command = 0;
  Next next = Take(deadline, &command);
  if (next != Next::kByte) return next;
  if (command == kInterpretAsCommand) {
    *literal = true;
    return Next::kByte;
  }
  uint8_t option = 0;
  if (command >= kWill && command <= kDont) return Take(deadline, &option);
  if (command != kSubnegotiation) return Next::kByte;
  // IAC SB option parameters IAC SE; an IAC IAC inside is a parameter.
  for (;;) {
    uint8_t byte = 0;
    if ((next = Take(deadline, &byte)) != Next::kByte) return next;
    if (byte != kInterpretAsCommand) continue;
    if ((next = Take(deadline, &byte)) != Next::kByte) return next;
    if (byte == kSubnegotiationEnd) return Next::kByte;
  }
}

// CR NUL and CR LF are one Return key: the NUL or LF, when it comes with
// the CR, is taken with it; any other byte is left to the stream.
void DoorConsole::TakePartnerOfReturn() {
  uint8_t byte = 0;
  const long deadline = MillisecondsNow() + kPartnerWaitMs;
  if (Peek(deadline, &byte) != Next::kByte) return;
  if (byte == 0 || byte == kLineFeed) (void)Take(deadline, &byte);
}

// Esc and what follows it within a moment as one key: the Esc key alone,
// or an extended key (0, then its scan code) for a sequence.
uint8_t DoorConsole::ReadEscapeKey(uint8_t* pendingScan) {
  char key[kLongestKey] = {static_cast<char>(kEscape)};
  size_t length = 1;
  bool complete = false;
  while (length < kLongestKey) {
    uint8_t byte = 0;
    if (Peek(MillisecondsNow() + kPartnerWaitMs, &byte) != Next::kByte) break;
    key[length] = static_cast<char>(byte);
    if (KeyLength(key, length + 1, &complete) <= length) break;  // not part of this key
    (void)Take(-1, &byte);
    ++length;
    if (complete) break;
  }
  if (length == 1) return kEscape;
  *pendingScan = ScanCodeOfSequence(key + 1, length - 1);
  return 0;
}

uint8_t DoorConsole::ReadKey(uint8_t* pendingScan) {
  const long deadline = waitMs_ < 0 ? -1 : MillisecondsNow() + waitMs_;
  // A request to end (SIGTERM, SIGHUP) while the caller is awaited ends
  // the run at once, as on a terminal.
  AwaitKey(true);
  uint8_t key = kNoKey;
  for (;;) {
    uint8_t byte = 0;
    const Next next = Take(deadline, &byte);
    if (next == Next::kBreak) {
      key = kCtrlCKey;
      break;
    }
    if (next == Next::kNone) break;
    bool literal = false;
    if (byte == kInterpretAsCommand) {
      const Next rest = SkipTelnetCommand(deadline, &literal);
      if (rest == Next::kBreak) {
        key = kCtrlCKey;
        break;
      }
      if (rest == Next::kNone) break;
      if (!literal) continue;
    }
    key = byte;
    if (byte == kCarriageReturn) TakePartnerOfReturn();
    if (byte == kEscape) key = ReadEscapeKey(pendingScan);
    // The caller's Ctrl-C is a key like any other: the break is the
    // program's own (SIGINT), not the caller's.
    if (byte == kCtrlCKey) key = kNoKey;
    if (key == 0 && byte == 0) *pendingScan = 0;
    break;
  }
  AwaitKey(false);
  return key;
}

}  // namespace console
