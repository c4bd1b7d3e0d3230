// Everything the handlers touch is a flag or a pointer set before they can
// run, and they call only functions that are safe in a handler.
#include "dos/host/host_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace dos {
namespace {

// The requests to end, Ctrl-C, the stop and its continuation, the pipe.
constexpr int kHandledSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGTSTP, SIGCONT, SIGPIPE};
constexpr size_t kHandledCount = sizeof kHandledSignals / sizeof kHandledSignals[0];
// What Hold holds back.
constexpr int kHeldSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// Set by SIGINT and the requests to end, until TakeBreak reports it.
volatile sig_atomic_t breakSeen = 0;
// The request to end seen, 0 while there is none.
volatile sig_atomic_t endingSignal = 0;
volatile sig_atomic_t awaitingKey = 0;
void (*volatile terminalPutBack)() = nullptr;
void (*volatile terminalTakeAgain)() = nullptr;

bool taken = false;
struct sigaction previous[kHandledCount];

void PutTerminalBack() {
  void (*putBack)() = terminalPutBack;
  if (putBack != nullptr) putBack();
}

void TakeTerminalAgain() {
  void (*takeAgain)() = terminalTakeAgain;
  if (takeAgain != nullptr) takeAgain();
}

// Gives `signalNumber` its default action and lets it through.
void Unblock(int signalNumber) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signalNumber);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void DieOf(int signalNumber) {
  signal(signalNumber, SIG_DFL);
  Unblock(signalNumber);
  raise(signalNumber);
}

void NoteBreak(int) {
  breakSeen = 1;
}

void NoteEnding(int signalNumber) {
  const int savedErrno = errno;
  endingSignal = signalNumber;
  breakSeen = 1;
  if (awaitingKey != 0) {
    PutTerminalBack();
    DieOf(signalNumber);
  }
  errno = savedErrno;
}

void OnStop(int);

// SIGTSTP (Ctrl-Z): the shell gets its terminal as it left it; the stop
// itself is the default action's, taken with the handler out of the way.
void OnStop(int) {
  const int savedErrno = errno;
  PutTerminalBack();
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  struct sigaction ours;
  sigaction(SIGTSTP, &standard, &ours);
  Unblock(SIGTSTP);
  raise(SIGTSTP);
  // Here the process has been continued.
  sigaction(SIGTSTP, &ours, nullptr);
  TakeTerminalAgain();
  errno = savedErrno;
}

// SIGCONT: after `fg`, or after a stop that no handler saw (SIGSTOP), the
// shell's modes are in force; the program's are set again.
void OnContinue(int) {
  const int savedErrno = errno;
  TakeTerminalAgain();
  errno = savedErrno;
}

void (*HandlerOf(int signalNumber))(int) {
  switch (signalNumber) {
    case SIGINT:
      return NoteBreak;
    case SIGTSTP:
      return OnStop;
    case SIGCONT:
      return OnContinue;
    case SIGPIPE:
      return SIG_IGN;
    default:
      return NoteEnding;
  }
}

// Ctrl-C and the continuation restart what they interrupt; a request to
// end does not, so that a write blocked on a FIFO's stalled reader gives
// way to it.
int FlagsOf(int signalNumber) {
  return signalNumber == SIGINT || signalNumber == SIGTSTP || signalNumber == SIGCONT
             ? SA_RESTART
             : 0;
}

}  // namespace

// One call a signal sets our handler and gives the one found, while the
// signals wait behind the mask: a signal ignored at start (nohup) gets its
// SIG_IGN back before any of them can arrive, and putting it back discards
// one that came meanwhile, as an ignored signal is never delivered.
void HostSignals::Take() {
  // One exchange, a write from the start: the flag's untouched page then
  // costs one fault, not a read's and then a write's.
  if (__atomic_exchange_n(&taken, true, __ATOMIC_RELAXED)) return;
  sigset_t handled;
  sigemptyset(&handled);
  for (int signalNumber : kHandledSignals) sigaddset(&handled, signalNumber);
  sigset_t callerMask;
  sigprocmask(SIG_BLOCK, &handled, &callerMask);
  for (size_t i = 0; i < kHandledCount; ++i) {
    const int signalNumber = kHandledSignals[i];
    struct sigaction action = {};
    action.sa_handler = HandlerOf(signalNumber);
    action.sa_flags = FlagsOf(signalNumber);
    sigfillset(&action.sa_mask);  // no other of these handlers runs inside one
    sigaction(signalNumber, &action, &previous[i]);
    // A DOS write to a closed pipe fails; it never ends the program.
    if (signalNumber != SIGPIPE && previous[i].sa_handler == SIG_IGN) {
      sigaction(signalNumber, &previous[i], nullptr);
    }
  }
  sigprocmask(SIG_SETMASK, &callerMask, nullptr);
}

// One call: the old action is of no use, since the ignoring stays.
void HostSignals::IgnoreBrokenPipes() {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}

HostSignals::HostSignals(bool take) {
  if (take) Take();
}

HostSignals::~HostSignals() {
  if (!taken) return;
  for (size_t i = 0; i < kHandledCount; ++i) sigaction(kHandledSignals[i], &previous[i], nullptr);
  taken = false;
}

bool HostSignals::TakeBreak() {
  bool seen = breakSeen != 0;
  breakSeen = 0;
  return seen;
}

bool HostSignals::EndRequested() {
  return endingSignal != 0;
}

// All output went out through write(2), so nothing is left to flush. A
// request held back since the commit is not the one that ends the run.
void HostSignals::Terminate(uint8_t code) {
  if (endingSignal != 0) DieOf(endingSignal);
  _exit(code);
}

void HostSignals::Hold() {
  sigset_t set;
  sigemptyset(&set);
  for (int signalNumber : kHeldSignals) sigaddset(&set, signalNumber);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void HostSignals::Release() {
  sigset_t set;
  sigemptyset(&set);
  for (int signalNumber : kHeldSignals) sigaddset(&set, signalNumber);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// A terminal held in the program's modes must be put back on every way
// out: a run that deferred its handlers takes them here at the latest.
void HostSignals::KeepTerminal(void (*putBack)(), void (*takeAgain)()) {
  Take();
  terminalPutBack = putBack;
  terminalTakeAgain = takeAgain;
}

void HostSignals::ForgetTerminal() {
  terminalPutBack = nullptr;
  terminalTakeAgain = nullptr;
}

// A request that came just before the wait began would not be noticed in
// it: it ends the process here. The flag is set first, so a request comes
// either before the look (seen here) or after it (seen by the handler).
void HostSignals::SetAwaitingKey(bool awaiting) {
  awaitingKey = awaiting ? 1 : 0;
  if (!awaiting || endingSignal == 0) return;
  PutTerminalBack();
  DieOf(endingSignal);
}

}  // namespace dos
