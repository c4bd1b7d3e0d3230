// The halt sequence, the exit-procedure slot and run-time errors. Every end
// of a program passes through Halt: the exit procedure runs first, then the
// console is closed, then a run-time error is reported, then DOS ends the
// process with the exit code.
#pragma once

#include <cstdint>

#include "dos/dos_services.h"

namespace rt {

using ExitProcedure = void (*)();

/// The exit code of a program ended by Ctrl-C or Ctrl-Break.
inline constexpr uint8_t kBreakExitCode = 255;

/// The one slot of the exit-procedure chain. An installer saves what it
/// holds and puts its own procedure in; the procedure puts the saved one
/// back when it runs.
ExitProcedure& ExitProc();

/// Ends the program with `code`.
[[noreturn]] void Halt(uint8_t code);

/// Ends the program with run-time error `code`: "Runtime error NNN at
/// XXXX:XXXX." on standard output after the exit procedure has run, and
/// `code` as the exit code.
[[noreturn]] void RunError(uint16_t code);

/// The handle the run-time error's report goes to: standard output (1)
/// unless a program that writes its product there sets standard error (2).
void SetErrorReportHandle(dos::Handle handle);

/// The console's closing step of the halt sequence, set by the console at
/// start-up.
void SetConsoleCloser(void (*closer)());

/// A step run after a run-time error's report, given the error's code,
/// which a program sets to say on the host what the failure concerned;
/// none at start.
void SetErrorNote(void (*note)(uint16_t code));

/// What to do when Ctrl-C or Ctrl-Break has been seen: the console writes
/// "^C" and a line end, then halts with kBreakExitCode. Without a handler
/// the program halts with it at once.
void SetBreakHandler(void (*handler)());

/// Checks for a pending Ctrl-C or Ctrl-Break and ends the program when one
/// is there. The console calls it after each write and at a key read; the
/// file layer after each DOS transfer, so a long run can be stopped.
void PollBreak();

}  // namespace rt
