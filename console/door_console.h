// The console of a door: a caller whose terminal is reached through
// standard input and output (a socket or a pipe that a board's door menu,
// inetd, socat or systemd hands over). The screen model is 80 x 25 and
// shows nothing by itself: the program sends the caller what the model
// holds, and only keys come through here. Keys are read one byte at a
// time, so that nothing after the key is taken from a stream that goes on
// to the board's next program; no mode of the stream is changed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console_output.h"
#include "console/screen.h"

namespace console {

class DoorConsole final : public ConsoleOutput {
 public:
  /// How long a CR waits for the NUL or LF that a telnet client sends
  /// with it, and an Esc for the rest of its sequence.
  static constexpr int kPartnerWaitMs = 50;
  /// What a key read gives when the wait ended without a key: the end of
  /// the input, or the time limit.
  static constexpr uint8_t kNoKey = kEnterKey;

  /// Reads the caller's keys from `inputFd`, which stays the caller's;
  /// a key read gives up after `waitMilliseconds` (-1: never).
  DoorConsole(int inputFd, int32_t waitMilliseconds);

  void Begin(Screen& screen) override;
  void CellWritten(const Screen&, uint8_t, uint8_t) override {}
  void CursorMoved(const Screen&) override {}
  void ScrolledUp(const Screen&, uint8_t) override {}
  void Flush() override {}
  uint8_t ReadKey(uint8_t* pendingScan) override;
  void DiscardKeys() override {}
  void End() override {}

 private:
  enum class Next : uint8_t { kByte, kNone, kBreak };

  Next Peek(long deadline, uint8_t* byte);
  Next Take(long deadline, uint8_t* byte);
  Next SkipTelnetCommand(long deadline, bool* literal);
  void TakePartnerOfReturn();
  uint8_t ReadEscapeKey(uint8_t* pendingScan);

  int fd_;
  int32_t waitMs_;
  // The byte looked at and not yet taken: on a socket it is still in the
  // stream (a peek), on a pipe it was read and is held here.
  bool peeked_ = false;
  bool peekedInStream_ = false;
  uint8_t peekedByte_ = 0;
};

}  // namespace console
