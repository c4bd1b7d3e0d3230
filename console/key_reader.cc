// Reading keys on a host terminal. Every byte read goes into one queue
// first; keys are taken from its front, the cursor report from wherever it
// stands, so that nothing typed before or after the report is lost.

#include "console/key_reader.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace console {
namespace {

constexpr char kEscape = 0x1B;
constexpr size_t kLongestSequence = 32;

struct LetterKey {
  char final;
  uint8_t scan;
};
// ESC [ x and ESC O x keys, by their final byte.
const LetterKey kLetterKeys[] = {
    {'A', 0x48}, {'B', 0x50}, {'C', 0x4D}, {'D', 0x4B}, {'E', 0x4C}, {'H', 0x47},
    {'F', 0x4F}, {'P', 0x3B}, {'Q', 0x3C}, {'R', 0x3D}, {'S', 0x3E},
};

struct NumberKey {
  unsigned number;
  uint8_t scan;
};
// ESC [ n ~ keys, by their number.
const NumberKey kNumberKeys[] = {
    {1, 0x47},  {2, 0x52},  {3, 0x53},  {4, 0x4F},  {5, 0x49},  {6, 0x51},  {7, 0x47},
    {8, 0x4F},  {11, 0x3B}, {12, 0x3C}, {13, 0x3D}, {14, 0x3E}, {15, 0x3F}, {17, 0x40},
    {18, 0x41}, {19, 0x42}, {20, 0x43}, {21, 0x44}, {23, 0x85}, {24, 0x86},
};
constexpr uint8_t kLinuxF1Scan = 0x3B;  // ESC [ [ A to E: F1 to F5 on the Linux console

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

// Waits up to `milliseconds` (-1: for ever) for input; true when there is
// some, or the terminal has gone and a read will say so at once.
bool WaitForInput(int fd, int milliseconds) {
  pollfd waiting = {fd, POLLIN, 0};
  for (;;) {
    const int ready = poll(&waiting, 1, milliseconds);
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

uint8_t ScanOfLetter(char final) {
  for (const LetterKey& key : kLetterKeys) {
    if (key.final == final) return key.scan;
  }
  return KeyReader::kUnknownScan;
}

uint8_t ScanOfNumber(unsigned number) {
  for (const NumberKey& key : kNumberKeys) {
    if (key.number == number) return key.scan;
  }
  return KeyReader::kUnknownScan;
}

// The length of a control sequence ESC [ ... final starting at bytes[0];
// the bytes are parameters (0x30-0x3F), then intermediates (0x20-0x2F),
// then one final byte (0x40-0x7E).
size_t ControlSequenceLength(const char* bytes, size_t count, bool* complete) {
  *complete = true;
  if (count >= 3 && bytes[2] == '[') {  // the Linux console's ESC [ [ A
    if (count >= 4) return 4;
    *complete = false;
    return count;
  }
  for (size_t at = 2; at < count && at < kLongestSequence; ++at) {
    const auto byte = static_cast<uint8_t>(bytes[at]);
    if (byte >= 0x40 && byte <= 0x7E) return at + 1;
    if (byte < 0x20 || byte > 0x3F) return at;  // broken off: what came is one key
  }
  if (count >= kLongestSequence) return kLongestSequence;
  *complete = false;
  return count;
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
  if (count < 2 || (bytes[0] != '[' && bytes[0] != 'O')) return KeyReader::kUnknownScan;
  const char final = bytes[count - 1];
  if (bytes[0] == '[' && bytes[1] == '[') {
    if (count == 3 && final >= 'A' && final <= 'E') return kLinuxF1Scan + (final - 'A');
    return KeyReader::kUnknownScan;
  }
  // Parameters are digits and semicolons; the first is the key's number,
  // the others (modifiers such as Ctrl or Shift) do not change the key.
  unsigned number = 0;
  bool inFirst = true;
  for (size_t i = 1; i + 1 < count; ++i) {
    if (bytes[i] == ';') {
      inFirst = false;
    } else if (!IsDigit(bytes[i])) {
      return KeyReader::kUnknownScan;
    } else if (inFirst && number < 1000) {
      number = number * 10 + static_cast<unsigned>(bytes[i] - '0');
    }
  }
  if (final == '~') return bytes[0] == '[' ? ScanOfNumber(number) : KeyReader::kUnknownScan;
  if (number > 1) return KeyReader::kUnknownScan;
  return ScanOfLetter(final);
}

size_t KeyLength(const char* bytes, size_t count, bool* complete) {
  *complete = true;
  if (count == 0) {
    *complete = false;
    return 0;
  }
  if (bytes[0] != kEscape) return 1;
  if (count == 1) {
    *complete = false;  // Esc alone, or the start of a sequence
    return 1;
  }
  if (bytes[1] == kEscape) return 1;  // Esc, then another key
  if (bytes[1] == '[') return ControlSequenceLength(bytes, count, complete);
  if (bytes[1] == 'O' && count < 3) {
    *complete = false;
    return count;
  }
  return bytes[1] == 'O' ? 3 : 2;  // ESC O x, or Alt with a key
}

bool KeyReader::InputPending() {
  return queued_ > 0 || WaitForInput(fd_, 0);
}

// Reads what is there into the queue after waiting up to `milliseconds`
// (-1: for ever); false when nothing came, the queue is full or the
// terminal has gone.
bool KeyReader::ReadMore(int milliseconds) {
  if (queued_ == kQueueSize || !WaitForInput(fd_, milliseconds)) return false;
  for (;;) {
    const ssize_t got = read(fd_, queue_ + queued_, kQueueSize - queued_);
    if (got > 0) {
      queued_ += static_cast<size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    return false;
  }
}

// Takes `count` bytes from `start` out of the queue.
void KeyReader::Drop(size_t start, size_t count) {
  for (size_t i = start + count; i < queued_; ++i) queue_[i - count] = queue_[i];
  queued_ -= count;
}

// Takes an exact cursor report out of the queue, wherever it stands: keys
// typed before the query come ahead of it.
bool KeyReader::TakeCursorReport(unsigned* row, unsigned* column) {
  for (size_t start = 0; start < queued_; ++start) {
    if (queue_[start] != kEscape) continue;
    for (size_t end = start + 1; end < queued_ && end - start < kLongestSequence; ++end) {
      if (queue_[end] != 'R') continue;
      if (!ParseCursorReport(queue_ + start, end - start + 1, row, column)) break;
      Drop(start, end - start + 1);
      reportAwaited_ = false;
      return true;
    }
  }
  return false;
}

bool KeyReader::AwaitCursorReport(int milliseconds, unsigned* row, unsigned* column) {
  reportAwaited_ = true;
  querySent_ = MillisecondsNow();
  return AwaitReportUntil(querySent_ + milliseconds, row, column);
}

bool KeyReader::AwaitReportUntil(long deadline, unsigned* row, unsigned* column) {
  for (;;) {
    if (TakeCursorReport(row, column)) return true;
    const long left = deadline - MillisecondsNow();
    if (left <= 0 || !ReadMore(static_cast<int>(left))) return false;
  }
}

void KeyReader::SettleLateReport(int milliseconds) {
  unsigned row = 0;
  unsigned column = 0;
  if (reportAwaited_) (void)AwaitReportUntil(querySent_ + milliseconds, &row, &column);
  reportAwaited_ = false;
}

uint8_t KeyReader::ReadKey(uint8_t* pendingScan) {
  for (;;) {
    if (queued_ == 0 && !ReadMore(-1)) return kKeyWhenGone;
    bool complete = false;
    size_t length = KeyLength(queue_, queued_, &complete);
    // A sequence is read whole: its bytes come in together, so a pause
    // ends it, and an Esc alone is the Esc key.
    while (!complete && ReadMore(kKeyQuietMs)) length = KeyLength(queue_, queued_, &complete);
    unsigned row = 0;
    unsigned column = 0;
    if (reportAwaited_ && ParseCursorReport(queue_, length, &row, &column)) {
      reportAwaited_ = false;  // the late answer to the query, not a key
      Drop(0, length);
      continue;
    }
    const uint8_t first = static_cast<uint8_t>(queue_[0]);
    uint8_t scan = 0;
    if (length > 1) scan = ScanCodeOfSequence(queue_ + 1, length - 1);
    Drop(0, length);
    if (length == 1) return first;
    *pendingScan = scan;
    return 0;
  }
}

void KeyReader::Discard() {
  queued_ = 0;
  tcflush(fd_, TCIFLUSH);
}

void KeyReader::HandBack() {
  // TIOCSTI works on the program's own controlling terminal; where the
  // system refuses it, the bytes cannot be given back.
  for (size_t i = 0; i < queued_; ++i) {
    if (ioctl(fd_, TIOCSTI, &queue_[i]) != 0) break;
  }
  queued_ = 0;
}

}  // namespace console
