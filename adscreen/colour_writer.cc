// The colour-markup writer. A code is read digit by digit, the way the
// board's writer always read it: 0 to 7 by their value, 8 and 9 and the
// letters by their place after 7, with 8 and 9 as first digit also giving
// the blink bit. For every pair this is the two digits read as one
// hexadecimal number.

#include "adscreen/colour_writer.h"

#include "console/console.h"

namespace adscreen {
namespace {

using rt::String255;

constexpr char kLineEnd[] = "\r\n";
constexpr uint8_t kBlinkPart = 0x80;
constexpr int32_t kLargestValue = 2147483647;
constexpr int64_t kLargestMagnitude = 2147483648LL;  // of a negative value

bool IsCodeDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// True when a complete code starts at `position` (counted from 1): the
// backquote and two digits, all inside the text.
bool StartsCode(const String255& text, uint16_t position) {
  return text[position - 1] == kCodeMark && position + 2u <= text.Length() &&
         IsCodeDigit(text[position]) && IsCodeDigit(text[position + 1]);
}

// Characters `first` to `last` (counted from 1), as one write in the
// current attribute.
void WriteRun(const String255& text, uint16_t first, uint16_t last) {
  if (first > last) return;
  console::WriteBytes(text.Data() + (first - 1), last - first + 1u);
}

// A decimal digit's value, as the text-to-number conversion gives it for
// the digit alone, without a string of 255 characters on the stack for it.
uint8_t DigitValue(char c) {
  return static_cast<uint8_t>(c - '0');
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The standard text-to-number conversion: blanks, a sign, then decimal
// digits or "$" and hexadecimal digits. Returns 0 when the whole text was
// used, with the number in `*value`; otherwise the position (counted from
// 1) of the first character it cannot use, with `*value` 0. A number
// beyond the signed 32-bit range is held at the end of the range.
uint16_t ConvertNumber(const String255& text, int32_t* value) {
  *value = 0;
  const size_t length = text.Length();
  size_t at = 0;
  while (at < length && IsBlank(text[at])) ++at;
  bool negative = false;
  if (at < length && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int base = 10;
  if (at < length && text[at] == '$') {
    base = 16;
    ++at;
  }
  int64_t magnitude = 0;
  size_t digits = 0;
  for (; at < length; ++at, ++digits) {
    const int digit = HexDigitValue(text[at]);
    if (digit < 0 || digit >= base) break;
    magnitude = magnitude * base + digit;
    if (magnitude > kLargestMagnitude) magnitude = kLargestMagnitude;
  }
  if (digits == 0 || at < length) return static_cast<uint16_t>(at + 1);
  if (negative) {
    *value = static_cast<int32_t>(-magnitude);
  } else {
    *value = magnitude > kLargestValue ? kLargestValue : static_cast<int32_t>(magnitude);
  }
  return 0;
}

}  // namespace

void WriteCoded(uint8_t row, uint8_t column, const String255& text) {
  const uint8_t callersAttribute = console::TextAttr();
  if (row != 0 && column != 0) console::GotoXY(column, row);
  // Each run of characters between codes is written in the attribute in
  // force at its place, before the next code changes it.
  uint16_t runStart = 1;
  uint16_t position = 1;
  while (position <= text.Length()) {
    if (!StartsCode(text, position)) {
      ++position;
      continue;
    }
    WriteRun(text, runStart, position - 1);
    ApplyColourCode(text, position);
    ++position;  // past the second digit
    runStart = position;
  }
  WriteRun(text, runStart, text.Length());
  console::SetTextAttr(callersAttribute);
}

void WriteCodedLine(const String255& text) {
  String255 line = text;
  line.Append(kLineEnd, sizeof kLineEnd - 1);
  WriteCoded(0, 0, line);
}

void ApplyColourCode(const String255& text, uint16_t& position) {
  const char high = text[position];
  const char low = text[position + 1];
  const uint8_t blink = (high == '8' || high == '9' || high >= 'A') ? kBlinkPart : 0;
  uint8_t background = 0;
  if (high >= '0' && high <= '7') {
    background = DigitValue(high);
  } else if (high == '9') {
    background = 1;
  } else if (high >= 'A') {
    background = static_cast<uint8_t>(high - 0x3F);
  }
  uint8_t foreground = 8;
  if (low != '8') {
    foreground = low >= 'A' ? static_cast<uint8_t>(low - 0x37) : DigitValue(low);
  }
  console::SetTextAttr(static_cast<uint8_t>(background * 16 + foreground + blink));
  position += 2;
}

String255 RepeatText(const String255& text, int16_t count) {
  String255 result;
  // Once the result is full, or when the text is empty, further rounds
  // change nothing.
  if (text.Empty()) return result;
  for (int round = 1; round <= count && result.Length() < String255::kCapacity; ++round) {
    result.Append(text);
  }
  return result;
}

int32_t TextValue(String255 text) {
  int32_t value = 0;
  const uint16_t badPosition = ConvertNumber(text, &value);
  if (badPosition != 0) {
    // The conversion stopped: what stands ahead of the character it could
    // not use is converted once more, and that result is taken as it is.
    text.length = static_cast<uint8_t>(badPosition - 1);
    (void)ConvertNumber(text, &value);
  }
  return text.Empty() ? 0 : value;
}

}  // namespace adscreen
