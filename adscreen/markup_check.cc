/*
 * Goes through an advertisement row by row and reports where the screen would differ from what the
 * text suggests. A scan of the colour codes gives each row's visible width and the point where it
 * wraps; then its uncut length is judged and its height added to a running total. Findings go to
 * standard output through one reporter, which also counts them for the result.
 */
#include "adscreen/markup_check.h"

#include "adscreen/colour_writer.h"
#include "adscreen/standard_streams.h"

namespace adscreen {
namespace {

constexpr size_t kLineEndRoom = 253;  // longest text WriteCodedLine ends with CR LF

bool IsCodeDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool IsLowerHexDigit(char c) {
  return c >= 'a' && c <= 'f';
}

bool IsAnyHexDigit(char c) {
  return IsCodeDigit(c) || IsLowerHexDigit(c);
}

// Shared by Report and CheckRows, which sets it to 0 at its start, so one check must end before
// another begins.
uint32_t findings = 0;

void Report(const rt::String255& name, uint32_t line, uint32_t column, const char* message) {
  rt::String255 text = name;
  text.Append(':');
  AppendNumber(text, line);
  text.Append(':');
  AppendNumber(text, column);
  text.Append(": ", 2);
  text.Append(message, rt::TextLength(message));
  PutOutputString(text);
  PutOutputText("\n");
  ++findings;
}

// The backquotes of one row, as WriteCoded reads them; returns the
// row's visible width and the column (counted from 1) of the character
// that passes the screen's width, 0 when none does.
uint32_t CheckCodes(const rt::String255& row, const rt::String255& name, uint32_t line,
                    uint32_t* wrapColumn) {
  uint32_t width = 0;
  *wrapColumn = 0;
  for (size_t at = 0; at < row.Length(); ++at) {
    // The length test comes before the digits are read, which keeps both reads inside the row.
    const bool code = row[at] == kCodeMark && at + 2 < row.Length() && IsCodeDigit(row[at + 1]) &&
                      IsCodeDigit(row[at + 2]);
    if (code) {
      // With the loop's own step this passes three characters that add no width: "`1Fab" is 2
      // wide.
      at += 2;
      continue;
    }
    if (row[at] == kCodeMark) {
      const bool lowerCase = at + 2 < row.Length() && IsAnyHexDigit(row[at + 1]) &&
                             IsAnyHexDigit(row[at + 2]) &&
                             (IsLowerHexDigit(row[at + 1]) || IsLowerHexDigit(row[at + 2]));
      Report(name, line, static_cast<uint32_t>(at + 1),
             lowerCase ? "lower-case hexadecimal digits make no colour code (A to F are capitals); "
                         "it is shown as text"
                       : "a backquote that starts no colour code is shown as text");
    }
    // A backquote shown as text counts too. The test holds once, at the 81st visible character;
    // `at` includes the codes, so after one leading code the column is 84.
    if (++width == kCheckedWidth + 1) *wrapColumn = static_cast<uint32_t>(at + 1);
  }
  return width;
}

void CheckLength(uint32_t fullLength, const rt::String255& name, uint32_t line) {
  if (fullLength > rt::String255::kCapacity) {
    Report(name, line, rt::String255::kCapacity + 1,
           "the line is cut here: a row keeps its first 255 characters");
  } else if (fullLength > kLineEndRoom) {
    // At 254 characters CR still fits and only LF is lost; at 255 both are.
    Report(name, line, fullLength,
           fullLength == kLineEndRoom + 1
               ? "the row's line end does not fit in 255 characters: the next row is written "
                 "over this one"
               : "the row's line end does not fit in 255 characters: the next row goes on "
                 "after this one");
  }
}

}  // namespace

uint32_t CheckRows(RowSource& rows, const rt::String255& name) {
  findings = 0;
  rt::String255 row;
  uint32_t fullLength = 0;
  uint32_t line = 0;
  uint32_t screenRows = 1;  // the prompt's
  bool tooTall = false;
  while (NextRow(rows, &row, &fullLength)) {
    ++line;
    uint32_t wrapColumn = 0;
    const uint32_t width = CheckCodes(row, name, line, &wrapColumn);
    if (wrapColumn != 0)
      Report(name, line, wrapColumn, "the row is wider than 80 columns and wraps here");
    CheckLength(fullLength, name, line);
    // A row as wide as the screen leaves a blank row after it, as a wider
    // one leaves its wrapped part.
    screenRows += width / kCheckedWidth + 1;
    // Counting from the prompt's row, 23 rows narrower than 80 give 24 and fit; one more gives 25
    // and is reported, once for the whole file.
    if (!tooTall && screenRows > kCheckedRows) {
      tooTall = true;
      Report(name, line, 1,
             "with the prompt the rows pass the 24 above the cursor on a 25-row screen: "
             "the first ones scroll away");
    }
  }
  return findings;
}

}  // namespace adscreen
