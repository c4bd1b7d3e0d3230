#include "arwalk/report.h"

#include "console/console.h"
#include "rt/counted_string.h"
#include "rt/halt.h"
#include "rt/runtime.h"

namespace arwalk {

void WriteLine(const char* text) {
  console::WriteText(text);
  console::WriteLineEnd();
}

void StopWith(const char* message) {
  WriteLine(message);
  rt::Halt(kHandledFailure);
}

void StopNaming(const char* before, const char* name, size_t length, const char* after) {
  console::WriteText(before);
  console::WriteText("\"");
  console::WriteBytes(name, length);
  console::WriteText("\"");
  console::WriteText(after);
  console::WriteLineEnd();
  rt::Halt(kHandledFailure);
}

// Through DOS's standard error handle, beside the console's text: on the
// host the operator's log, wherever the console draws.
void WriteDiagnostic(const char* name, size_t length, const char* reason) {
  constexpr dos::Handle kStandardError = 2;
  constexpr char kProgram[] = "arwalk: ";
  uint16_t written = 0;
  (void)rt::Dos().Write(kStandardError, kProgram, sizeof kProgram - 1, &written);
  (void)rt::Dos().Write(kStandardError, name, static_cast<uint16_t>(length), &written);
  (void)rt::Dos().Write(kStandardError, reason, static_cast<uint16_t>(rt::TextLength(reason)),
                        &written);
  (void)rt::Dos().Write(kStandardError, "\n", 1, &written);
}

}  // namespace arwalk
