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

void AppendText(rt::String255& text, const char* words) {
  text.Append(words, rt::TextLength(words));
}

// Written in pieces, so that a long message (a file name of 255
// characters) keeps its line end; a control byte, which a file name may
// hold, is shown as \xHH, so that nothing of it acts on the terminal.
void WriteError(const rt::String255& message) {
  char piece[64] = "adscreen: ";
  size_t used = 10;
  for (size_t i = 0; i < message.Length(); ++i) {
    if (used + 5 > sizeof piece) {  // room for an escape and the line end
      (void)WriteHandle(kStandardError, piece, used);
      used = 0;
    }
    const auto c = static_cast<unsigned char>(message[i]);
    if (c >= 0x20 && c != 0x7F) {
      piece[used++] = static_cast<char>(c);
      continue;
    }
    constexpr char kHex[] = "0123456789ABCDEF";
    piece[used++] = '\\';
    piece[used++] = 'x';
    piece[used++] = kHex[c >> 4];
    piece[used++] = kHex[c & 0x0F];
  }
  piece[used++] = '\n';
  (void)WriteHandle(kStandardError, piece, used);
}

void EndWithOutput(uint8_t code) {
  if (!FlushOutput()) {
    WriteError(rt::MakeCounted<255>("standard output: cannot be written"));
    code = 1;
  }
  rt::Halt(code);
}

}  // namespace adscreen
