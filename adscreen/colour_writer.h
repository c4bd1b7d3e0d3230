// The colour-markup writer: text in which a backquote and two hexadecimal
// digits (capital A to F) set the text attribute for the characters that
// follow, written to the console at the cursor. The attribute in force
// when a write begins is put back when it returns.
#pragma once

#include <cstdint>

#include "rt/counted_string.h"

namespace adscreen {

/// The character that starts a colour code.
inline constexpr char kCodeMark = '`';

/// Moves the cursor to `column` of `row` (counted from 1) when both are
/// non-zero and the position is on the screen, then writes `text` obeying
/// its colour codes; a backquote that does not start a complete code is an
/// ordinary character. The cursor stays after the last character written;
/// the attribute on return is the one on entry.
void WriteCoded(uint8_t row, uint8_t column, const rt::String255& text);

/// Writes `text` joined with CR LF (what does not fit in 255 characters is
/// dropped) at the cursor, as WriteCoded does.
void WriteCodedLine(const rt::String255& text);

/// Sets the current attribute from the code whose backquote stands at
/// `position` (counted from 1) of `text`, and adds 2 to `position`. The
/// caller has checked that both digits are there and valid.
void ApplyColourCode(const rt::String255& text, uint16_t& position);

/// `text` repeated `count` times, cut to its first 255 characters; empty
/// when `count` is 0 or less.
rt::String255 RepeatText(const rt::String255& text, int16_t count);

/// The number `text` begins with: leading blanks, an optional sign, then
/// decimal digits, or "$" and hexadecimal digits; 0 when there is none.
/// Beyond the signed 32-bit range the value is cut to that range.
int32_t TextValue(rt::String255 text);

}  // namespace adscreen
