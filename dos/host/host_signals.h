// The host's signals, with one owner for both programs: SIGINT, the host's
// Ctrl-C, is a break; SIGTERM, SIGHUP and SIGQUIT, the host's requests to
// end a program, are breaks too, told apart by EndRequested, so that the
// run ends through its halt and its exit procedures and then dies of the
// signal; SIGPIPE is ignored, so that a write to a closed pipe fails
// rather than ending the program. A signal ignored at start (nohup) stays
// ignored. The console does not install handlers of its own: it hands
// this module the steps that put its terminal back and take it again, for
// a stop (SIGTSTP) and its continuation (SIGCONT), and for a request to
// end that comes while it waits for a key.
#pragma once

#include <cstdint>

namespace dos {

class HostSignals {
 public:
  /// Installs the handlers once; the first thing a program does whose run
  /// goes on past its command line, so that a signal at any later moment
  /// is a break.
  static void Take();
  /// SIGPIPE alone ignored, for a run that takes no handlers: a write to
  /// a closed pipe fails there too, rather than ending the program.
  static void IgnoreBrokenPipes();
  /// Take() when `take`, for the life of the services; a run that ends
  /// at its command line (the usage, the help) leaves them to the caller.
  explicit HostSignals(bool take = true);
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

  /// Holds back SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGTSTP until
  /// Release: what comes meanwhile waits, and dies with the process when
  /// it ends first.
  static void Hold();
  static void Release();

  /// The console's terminal, while it holds one (the handlers taken first,
  /// if they are not yet): `putBack` gives the
  /// terminal its own mode, `takeAgain` sets the program's again. Both
  /// run in a signal handler.
  static void KeepTerminal(void (*putBack)(), void (*takeAgain)());
  static void ForgetTerminal();
  /// While the console waits for a key, a request to end ends the
  /// process at once, the terminal put back: nothing else would notice it.
  static void SetAwaitingKey(bool awaiting);
};

}  // namespace dos
