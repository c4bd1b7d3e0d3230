/*
 * Puts the lister's messages on the console and ends failed runs: each stop function writes all
 * its text first and halts last, since nothing after the halt would run.
 */
#include "arwalk/report.h"

#include "arwalk/diagnostics.h"
#include "console/console.h"
#include "rt/halt.h"

namespace arwalk {

void WriteConsoleLine(const char* text) {
  console::WriteText(text);
  console::WriteLineEnd();
}

void StopWith(const char* message) {
  WriteConsoleLine(message);
  rt::Halt(kHandledFailure);
}

namespace {

// No spaces are added around the quotes, so `before` has to end with its own: `Cannot open ` and
// `A.LST` give `Cannot open "A.LST"`. The name is written by `length`, not up to a NUL.
void WriteNaming(const char* before, const char* name, size_t length, const char* after) {
  console::WriteText(before);
  console::WriteText("\"");
  console::WriteBytes(name, length);
  console::WriteText("\"");
  console::WriteText(after);
  console::WriteLineEnd();
}

}  // namespace

void StopNaming(const char* before, const char* name, size_t length, const char* after) {
  WriteNaming(before, name, length, after);
  rt::Halt(kHandledFailure);
}

void StopNamingFile(const char* before, const char* name, size_t length, const char* after,
                    const char* reason) {
  WriteNaming(before, name, length, after);
  DiagnoseFile(name, length, reason);
  rt::Halt(kHandledFailure);
}

}  // namespace arwalk
