// The steps here may run in a signal handler: the state is plain data set
// with the signals blocked, and they call only functions that are safe
// there (tcsetattr, write, tcgetpgrp). The handlers themselves belong to
// the host's signal module, which calls these steps.

#include "console/terminal_mode.h"

#include <signal.h>
#include <unistd.h>

#include "console/host_write.h"
#include "dos/host/host_signals.h"

namespace console {
namespace {

int modeDescriptor = -1;
int drawDescriptor = -1;
termios savedMode;
termios programMode;
bool programModeSet = false;
volatile sig_atomic_t terminalReset = 0;

// Only a program in the terminal's foreground may set its modes; from the
// background the attempt would stop it (SIGTTOU). A terminal that is not
// the controlling one has no foreground to ask about.
bool InForeground() {
  const pid_t foreground = tcgetpgrp(modeDescriptor);
  return foreground < 0 || foreground == getpgrp();
}

// Before a stop, or an end at once: the shell gets its terminal as it
// left it.
void PutSavedModeBack() {
  if (modeDescriptor < 0) return;
  WriteAll(drawDescriptor, kResetSgr, sizeof kResetSgr - 1);
  tcsetattr(modeDescriptor, TCSANOW, &savedMode);
  terminalReset = 1;
}

// After a continuation: the shell's modes are in force, the program's are
// set again.
void SetProgramModeAgain() {
  terminalReset = 1;
  if (modeDescriptor >= 0 && programModeSet && InForeground()) {
    tcsetattr(modeDescriptor, TCSANOW, &programMode);
  }
}

// Blocks the signals whose handlers read the state while it changes.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    constexpr int kHandled[] = {SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT};
    for (int signalNumber : kHandled) sigaddset(&held, signalNumber);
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
  SignalsHeld held;
  modeDescriptor = modeFd;
  drawDescriptor = drawFd;
  savedMode = saved;
  programModeSet = false;
  terminalReset = 0;
  dos::HostSignals::KeepTerminal(&PutSavedModeBack, &SetProgramModeAgain);
}

void SetProgramMode(const termios& mode) {
  SignalsHeld held;
  programMode = mode;
  programModeSet = true;
  if (modeDescriptor >= 0 && InForeground()) tcsetattr(modeDescriptor, TCSANOW, &programMode);
}

void ReleaseTerminal() {
  if (modeDescriptor < 0) return;
  SignalsHeld held;
  dos::HostSignals::ForgetTerminal();
  WriteAll(drawDescriptor, kResetSgr, sizeof kResetSgr - 1);
  tcsetattr(modeDescriptor, TCSADRAIN, &savedMode);
  modeDescriptor = -1;
  programModeSet = false;
}

void AwaitKey(bool awaiting) {
  dos::HostSignals::SetAwaitingKey(awaiting);
}

bool TakeTerminalReset() {
  if (terminalReset == 0) return false;
  terminalReset = 0;
  return true;
}

}  // namespace console
