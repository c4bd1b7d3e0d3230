// The host's signals as DOS programs see them: SIGINT, the host's Ctrl-C,
// is a break; SIGTERM and SIGHUP, the host's requests to end a program,
// are breaks too, told apart by EndRequested; SIGPIPE is ignored, so that
// a write to a closed pipe fails rather than ending the program.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

namespace dos {

class HostSignals {
 public:
  /// Installs the handlers; a signal ignored at start stays so.
  HostSignals();
  /// Puts back the handlers found at start.
  ~HostSignals();
  HostSignals(const HostSignals&) = delete;
  HostSignals& operator=(const HostSignals&) = delete;

  /// Whether a break came since the last call, and forgets it.
  static bool TakeBreak();
  /// Whether the host asked the program to end.
  static bool EndRequested();
  /// Ends the process with `code`, or, after a request to end, of the
  /// signal that asked for it, as the one who sent it expects.
  [[noreturn]] static void Terminate(uint8_t code);

 private:
  struct sigaction previousInterrupt_ = {};
  struct sigaction previousPipe_ = {};
  static constexpr size_t kEndingCount = 2;  // SIGTERM, SIGHUP
  struct sigaction previousEnding_[kEndingCount] = {};
};

}  // namespace dos
