// Everything here may run in a signal handler: the state is plain data set
// with the signals blocked, and the handlers call only functions that are
// safe there (tcsetattr, write, raise, sigaction, sigprocmask, tcgetpgrp).

#include "console/terminal_mode.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "console/host_write.h"

namespace console {
namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT};
constexpr size_t kEndingCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

int modeDescriptor = -1;
int drawDescriptor = -1;
termios savedMode;
termios programMode;
bool programModeSet = false;
volatile sig_atomic_t terminalReset = 0;
struct sigaction previousEnding[kEndingCount];
struct sigaction previousStop;
struct sigaction previousContinue;

// Only a program in the terminal's foreground may set its modes; from the
// background the attempt would stop it (SIGTTOU). A terminal that is not
// the controlling one has no foreground to ask about.
bool InForeground() {
  const pid_t foreground = tcgetpgrp(modeDescriptor);
  return foreground < 0 || foreground == getpgrp();
}

void PutSavedModeBack() {
  if (modeDescriptor < 0) return;
  WriteAll(drawDescriptor, kResetSgr, sizeof kResetSgr - 1);
  tcsetattr(modeDescriptor, TCSANOW, &savedMode);
}

void SetProgramModeAgain() {
  if (modeDescriptor >= 0 && programModeSet && InForeground()) {
    tcsetattr(modeDescriptor, TCSANOW, &programMode);
  }
}

// SIGTERM, SIGHUP, SIGQUIT: the terminal is put back, then the process
// dies of the signal as its default action would (SA_RESETHAND has put the
// default back already).
void OnEndingSignal(int signalNumber) {
  const int savedErrno = errno;
  PutSavedModeBack();
  raise(signalNumber);
  errno = savedErrno;
}

void OnContinue(int);

// SIGTSTP (Ctrl-Z): the shell gets its terminal as it left it; the stop
// itself is the default action's, taken with the handler out of the way.
void OnStop(int) {
  const int savedErrno = errno;
  PutSavedModeBack();
  terminalReset = 1;
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  struct sigaction ours;
  sigaction(SIGTSTP, &standard, &ours);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Here the process has been continued.
  sigaction(SIGTSTP, &ours, nullptr);
  SetProgramModeAgain();
  errno = savedErrno;
}

// SIGCONT: after `fg`, or after a stop that no handler saw (SIGSTOP), the
// shell's modes are in force; the program's are set again.
void OnContinue(int) {
  const int savedErrno = errno;
  terminalReset = 1;
  SetProgramModeAgain();
  errno = savedErrno;
}

void Install(int signalNumber, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigfillset(&action.sa_mask);  // no other of these handlers runs inside one
  sigaction(signalNumber, &action, previous);
}

// Blocks the handled signals while the state they read changes.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signalNumber : kEndingSignals) sigaddset(&held, signalNumber);
    sigaddset(&held, SIGTSTP);
    sigaddset(&held, SIGCONT);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

void TakeTerminal(int modeFd, int drawFd, const termios& saved) {
  {
    SignalsHeld held;
    modeDescriptor = modeFd;
    drawDescriptor = drawFd;
    savedMode = saved;
    programModeSet = false;
    terminalReset = 0;
  }
  for (size_t i = 0; i < kEndingCount; ++i) {
    Install(kEndingSignals[i], &OnEndingSignal, SA_RESETHAND, &previousEnding[i]);
  }
  Install(SIGTSTP, &OnStop, SA_RESTART, &previousStop);
  Install(SIGCONT, &OnContinue, SA_RESTART, &previousContinue);
}

void SetProgramMode(const termios& mode) {
  SignalsHeld held;
  programMode = mode;
  programModeSet = true;
  if (modeDescriptor >= 0 && InForeground()) tcsetattr(modeDescriptor, TCSANOW, &programMode);
}

void ReleaseTerminal() {
  if (modeDescriptor < 0) return;
  {
    SignalsHeld held;
    WriteAll(drawDescriptor, kResetSgr, sizeof kResetSgr - 1);
    tcsetattr(modeDescriptor, TCSADRAIN, &savedMode);
    modeDescriptor = -1;
    programModeSet = false;
  }
  for (size_t i = 0; i < kEndingCount; ++i)
    sigaction(kEndingSignals[i], &previousEnding[i], nullptr);
  sigaction(SIGTSTP, &previousStop, nullptr);
  sigaction(SIGCONT, &previousContinue, nullptr);
}

bool TakeTerminalReset() {
  if (terminalReset == 0) return false;
  terminalReset = 0;
  return true;
}

}  // namespace console
