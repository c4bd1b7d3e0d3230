#include "adscreen/standard_streams.h"

#include "rt/halt.h"
#include "rt/runtime.h"

namespace adscreen {
namespace {

constexpr dos::Handle kStandardOutput = 1;
constexpr dos::Handle kStandardError = 2;
constexpr size_t kOutputBuffer = 512;

char outputBuffer[kOutputBuffer];
size_t outputHeld = 0;
bool outputFailed = false;

bool WriteHandle(dos::Handle handle, const char* bytes, size_t count) {
  uint16_t done = 0;
  const uint16_t status = rt::Dos().Write(handle, bytes, static_cast<uint16_t>(count), &done);
  return status == 0 && done == count;
}

}  // namespace

void PutOutput(const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (outputHeld == kOutputBuffer) (void)FlushOutput();
    outputBuffer[outputHeld++] = bytes[i];
  }
}

void PutOutputText(const char* text) {
  PutOutput(text, rt::TextLength(text));
}

bool FlushOutput() {
  if (outputHeld > 0 && !outputFailed)
    outputFailed = !WriteHandle(kStandardOutput, outputBuffer, outputHeld);
  outputHeld = 0;
  return !outputFailed;
}

void AppendNumber(rt::String255& text, uint32_t number) {
  char digits[10];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0);
  while (count > 0) text.Append(digits[--count]);
}

void WriteError(const rt::String255& message) {
  rt::String255 line = rt::MakeCounted<255>("adscreen: ");
  line.Append(message);
  line.Append('\n');
  (void)WriteHandle(kStandardError, line.Data(), line.Length());
}

void EndWithOutput(uint8_t code) {
  if (!FlushOutput()) {
    WriteError(rt::MakeCounted<255>("standard output: cannot be written"));
    code = 1;
  }
  rt::Halt(code);
}

}  // namespace adscreen
