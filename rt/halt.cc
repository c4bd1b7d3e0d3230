/*
 * Runs the end of the program and holds the hooks called on the way. Halt, RunErrorAt and
 * PollBreak all lead into FinishHalt, which empties the exit and console slots before calling
 * them, so a hook that halts again continues with what is left. Exit code and error state are
 * shared, so a nested Halt replaces the code but keeps a pending report.
 */
#include "rt/halt.h"

#include <cstdint>

#include "rt/halt_internal.h"
#include "rt/io_status.h"
#include "rt/runtime.h"

namespace rt {
namespace {

ExitProcedure exitProcedure = nullptr;
void (*consoleCloser)() = nullptr;
void (*breakHandler)() = nullptr;
void (*errorNote)(uint16_t) = nullptr;
uint8_t exitCode = 0;
uint16_t errorCode = 0;
uint32_t errorLocation = 0;
bool errorPending = false;
dos::Handle reportHandle = 1;

char HexDigit(uint32_t value) {
  return "0123456789ABCDEF"[value & 0x0F];
}

// "Runtime error NNN at XXXX:XXXX." and CR LF, through DOS standard output.
void WriteErrorReport() {
  char report[] = "Runtime error 000 at 0000:0000.\r\n";
  // The last % 10 keeps one digit per place: 203 prints as 203, 1234 as 234.
  report[14] = static_cast<char>('0' + errorCode / 100 % 10);
  report[15] = static_cast<char>('0' + errorCode / 10 % 10);
  report[16] = static_cast<char>('0' + errorCode % 10);
  uint32_t segment = errorLocation >> 16;
  uint32_t offset = errorLocation & 0xFFFF;
  for (int i = 0; i < 4; ++i) {
    report[21 + i] = HexDigit(segment >> (12 - 4 * i));
    report[26 + i] = HexDigit(offset >> (12 - 4 * i));
  }
  uint16_t written = 0;
  (void)Dos().Write(reportHandle, report, sizeof report - 1, &written);
}

[[noreturn]] void FinishHalt() {
  // The chain: each procedure may put another into the slot.
  while (exitProcedure != nullptr) {
    ExitProcedure procedure = exitProcedure;
    exitProcedure = nullptr;
    // File operations do nothing while a status is pending, so a leftover one would block those of
    // the exit procedure.
    SetIOStatus(0);
    procedure();
  }
  if (consoleCloser != nullptr) {
    auto closer = consoleCloser;
    consoleCloser = nullptr;
    closer();
  }
  if (errorPending) {
    // Cleared first, so that a halt from within the note does not print the report again.
    errorPending = false;
    WriteErrorReport();
    if (errorNote != nullptr) errorNote(errorCode);
  }
  Dos().Terminate(exitCode);
  __builtin_unreachable();
}

}  // namespace

void SetErrorReportHandle(dos::Handle handle) {
  reportHandle = handle;
}

ExitProcedure& ExitProc() {
  return exitProcedure;
}

void Halt(uint8_t code) {
  exitCode = code;
  FinishHalt();
}

[[gnu::noinline]] void RunError(uint16_t code) {
  RunErrorAt(code, __builtin_return_address(0));
}

void RunErrorAt(uint16_t code, const void* address) {
  errorCode = code;
  errorLocation = Dos().CodeLocation(address);  // DOS knows where the code was loaded
  errorPending = true;
  // Only the low byte fits: error 300 exits with 44, though the report shows 300.
  exitCode = static_cast<uint8_t>(code);
  FinishHalt();
}

void ResetHalt() {
  exitProcedure = nullptr;
  consoleCloser = nullptr;
  breakHandler = nullptr;
  errorNote = nullptr;
  exitCode = 0;
  errorCode = 0;
  errorPending = false;
  reportHandle = 1;
}

void SetConsoleCloser(void (*closer)()) {
  consoleCloser = closer;
}

void SetErrorNote(void (*note)(uint16_t code)) {
  errorNote = note;
}

void SetBreakHandler(void (*handler)()) {
  breakHandler = handler;
}

void PollBreak() {
  if (!Dos().TakeBreak()) return;
  // A handler may halt by itself; if it returns, or is skipped, the next line ends the program.
  if (breakHandler != nullptr && !Dos().EndRequested()) breakHandler();
  Halt(kBreakExitCode);
}

}  // namespace rt
