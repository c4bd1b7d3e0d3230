// Keys from a host terminal: bytes read in raw mode become PC keys (an
// escape sequence is one extended key, read whole), and the terminal's
// answer to the cursor-position query is told apart from keys, whether it
// comes in time or late. Bytes read ahead of need are kept: typed keys are
// never thrown away except by the break, and whatever is left unread when
// the program ends is given back to the terminal's input for the shell.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console_output.h"

namespace console {

class KeyReader {
 public:
  /// An escape sequence has ended once the input has been quiet this long.
  static constexpr int kKeyQuietMs = 30;
  /// The scan code given for an escape sequence no PC key matches.
  static constexpr uint8_t kUnknownScan = 0xFF;
  /// What a key read gives when the terminal has gone (end of input).
  static constexpr uint8_t kKeyWhenGone = kEnterKey;

  /// Reads from `fd`, which stays the caller's.
  explicit KeyReader(int fd) : fd_(fd) {}

  /// True when a byte waits, read ahead or still on the descriptor.
  bool InputPending();

  /// Once the query has been sent: reads until its exact answer comes or
  /// `milliseconds` have passed, keeping every other byte as typed keys.
  /// On time-out the answer is still awaited: when it comes later, a key
  /// read or SettleLateReport drops it.
  bool AwaitCursorReport(int milliseconds, unsigned* row, unsigned* column);

  /// Waits for one key, typed ahead or not; an extended key gives 0 and
  /// its scan code through `*pendingScan`.
  uint8_t ReadKey(uint8_t* pendingScan);

  /// Throws away every key typed and not yet read.
  void Discard();

  /// At the end of a run: when an answer to the query is still awaited,
  /// waits for it until `milliseconds` after the query was sent and drops
  /// it, so that it never reaches the shell.
  void SettleLateReport(int milliseconds);

  /// Gives the bytes read ahead and not used back to the terminal's input,
  /// in order, as if typed again.
  void HandBack();

  /// Bytes read ahead and not yet used (for tests).
  size_t Queued() const { return queued_; }

 private:
  static constexpr size_t kQueueSize = 256;

  bool ReadMore(int milliseconds);
  bool TakeCursorReport(unsigned* row, unsigned* column);
  bool AwaitReportUntil(long deadline, unsigned* row, unsigned* column);
  void Drop(size_t start, size_t count);

  int fd_;
  char queue_[kQueueSize];
  size_t queued_ = 0;
  bool reportAwaited_ = false;
  long querySent_ = 0;  // monotonic milliseconds
};

/// Parses a cursor-position report, accepted only in its exact form ESC [
/// row ; column R, with both numbers from 1 to 999. Returns false for
/// anything else.
bool ParseCursorReport(const char* bytes, size_t count, unsigned* row, unsigned* column);

/// The PC scan code of the key whose escape sequence follows the ESC in
/// `bytes` (arrows, Home, End, PgUp, PgDn, Ins, Del, F1-F12, with or
/// without modifiers); KeyReader::kUnknownScan for any other.
uint8_t ScanCodeOfSequence(const char* bytes, size_t count);

/// The length of the key that starts `bytes`: 1 for a plain byte, or the
/// whole escape sequence. `*complete` is false when the bytes end before
/// the sequence does.
size_t KeyLength(const char* bytes, size_t count, bool* complete);

}  // namespace console
