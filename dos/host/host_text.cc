/*
 * Cuts text into pieces, escapes it for display and copies it into fixed buffers. Printable walks
 * the text, where SequenceLength measures what lies outside ASCII, IsC1Control picks out the
 * two-byte controls, and AppendEscaped writes what must not reach the terminal as it is. Quoted
 * builds on Printable; the functions share no changing state.
 */
#include "dos/host/host_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace dos {
namespace {

void AppendEscaped(uint8_t byte, std::string* out) {
  static const char kHex[] = "0123456789abcdef";
  *out += "\\x";
  *out += kHex[byte >> 4];
  *out += kHex[byte & 0x0F];
}

bool IsContinuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence of two or more bytes that
// starts `text` at `at`, or 0 when there is none there.
size_t SequenceLength(std::string_view text, size_t at) {
  uint8_t lead = static_cast<uint8_t>(text[at]);
  size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  // A sequence cut off by the end of the text counts as none, which also keeps the loop below
  // within the text.
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if (!IsContinuation(static_cast<uint8_t>(text[at + i]))) return 0;
  }
  return length;
}

// U+0080 to U+009F: C2 80 to C2 9F.
bool IsC1Control(std::string_view sequence) {
  return sequence.size() == 2 && static_cast<uint8_t>(sequence[0]) == 0xC2 &&
         static_cast<uint8_t>(sequence[1]) <= 0x9F;
}

}  // namespace

std::vector<std::string> SplitAt(std::string_view text, std::string_view separators) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    pieces.emplace_back(text.substr(start, end - start));
    if (end == text.size()) return pieces;
    // A separator at the very end leaves start at the text's size, so one more empty piece
    // follows: "a;" gives "a" and "".
    start = end + 1;
  }
}

std::string Printable(std::string_view text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    uint8_t byte = static_cast<uint8_t>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
      ++at;
      continue;
    }
    size_t length = byte >= 0x80 ? SequenceLength(text, at) : 0;
    std::string_view sequence = text.substr(at, length);
    if (length == 0 || IsC1Control(sequence)) {
      // A malformed byte is passed alone, so that what follows is looked at afresh: E2 41 gives
      // \xe2 and then A.
      size_t escaped = length == 0 ? 1 : length;
      for (size_t i = 0; i < escaped; ++i) AppendEscaped(static_cast<uint8_t>(text[at + i]), &out);
      at += escaped;
      continue;
    }
    out += sequence;
    at += length;
  }
  return out;
}

std::string Quoted(std::string_view text) {
  return "\"" + Printable(text) + "\"";
}

uint16_t CopyCut(std::string_view text, char* buffer, uint16_t capacity) {
  // The minimum is taken before narrowing; a size of 70000 cast first would become 4464.
  const auto copied = static_cast<uint16_t>(std::min<size_t>(text.size(), capacity));
  if (copied > 0) std::memcpy(buffer, text.data(), copied);
  return copied;
}

}  // namespace dos
