#include "arwalk/report.h"

#include "console/console.h"
#include "rt/halt.h"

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

}  // namespace arwalk
