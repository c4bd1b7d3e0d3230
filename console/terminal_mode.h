// The modes of the host terminal while a program has it: the mode found
// at the start is put back on every way out (the end of the run, and a
// request to end while a key is awaited), also while the program is
// stopped (SIGTSTP), and the program's own mode is set again when it
// continues (SIGCONT) in the foreground. The host's signal module owns
// the handlers and calls the steps this module gives it.
#pragma once

#include <termios.h>

namespace console {

/// The SGR sequence that gives the terminal back its own colours.
inline constexpr char kResetSgr[] = "\x1b[0m";

/// Takes the terminal: `saved` is the mode to put back on `modeFd`, and
/// `drawFd` (-1 for a terminal that takes no escape sequence) gets the
/// SGR reset; hands the signal module the steps that put it back and take
/// it again. The descriptors stay the caller's.
void TakeTerminal(int modeFd, int drawFd, const termios& saved);

/// Sets `mode` now, and again whenever the program continues after a stop.
void SetProgramMode(const termios& mode);

/// Puts the saved mode back once what was written has been sent, and
/// takes the steps back from the signal module.
void ReleaseTerminal();

/// Tells the signal module that a key is awaited (or no longer is).
void AwaitKey(bool awaiting);

/// True once after each time the terminal was handed back during a stop:
/// what it shows (colours, cursor) may then differ from what was drawn.
bool TakeTerminalReset();

}  // namespace console
