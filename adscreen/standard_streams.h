// Standard output and standard error of adscreen, through the DOS
// handles 1 and 2: what --check, --markup and --ans print, and the
// messages that end a run before the screen is used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rt/counted_string.h"

namespace adscreen {

/// Bytes for standard output, held in a buffer until it fills or
/// FlushOutput.
void PutOutput(const char* bytes, size_t count);
void PutOutputText(const char* text);
template <size_t N>
void PutOutputString(const rt::CountedString<N>& text) {
  PutOutput(text.Data(), text.Length());
}

/// Writes out what the buffer holds; false when a write of standard
/// output failed or came short (a full disk, a closed pipe), now or before.
bool FlushOutput();

/// `text` followed by the decimal digits of `number`.
void AppendNumber(rt::String255& text, uint32_t number);

/// `text` followed by the NUL-ended `words`, as far as they fit: the
/// messages' constant parts, added without a counted copy of each.
void AppendText(rt::String255& text, const char* words);

/// "adscreen: ", `message` and a line end, on standard error; control
/// bytes of the message are shown as \xHH.
void WriteError(const rt::String255& message);

/// Flushes standard output and ends the program with `code`; with 1
/// when standard output could not be written.
[[noreturn]] void EndWithOutput(uint8_t code);

}  // namespace adscreen
