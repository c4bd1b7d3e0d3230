/*
 * Turns what is odd in an ANSI art file into lines on standard output and counts them. CheckArt
 * judges the SAUCE record first, then has ReadArt call ReportStumble back for what it meets in the
 * art. Both routes build one text and end in PutFinding, the one place that prints and counts. The
 * callback is handed only the report, so the file's name and the count stand in variables that
 * CheckArt sets before anything is reported.
 */
#include "adscreen/art_check.h"

#include "adscreen/standard_streams.h"

namespace adscreen {
namespace {

// The file being checked and what was found, for the reading's reports.
const rt::String255* checkedName = nullptr;
// Set back to 0 by CheckArt, so that its result covers one file.
uint32_t findings = 0;

// The line end is written apart from the text, so a message that fills all 255 characters still
// ends its line.
void PutFinding(const rt::String255& text) {
  PutOutputString(text);
  PutOutputText("\n");
  ++findings;
}

// The name goes in first: with a long name it is the end of the message that is dropped at 255
// characters.
void ReportSauce(const rt::String255& message) {
  rt::String255 text = *checkedName;
  AppendText(text, ": SAUCE: ");
  text.Append(message.Data(), message.Length());
  PutFinding(text);
}

void ReportSauce(const char* message) {
  ReportSauce(rt::MakeCounted(message));
}

// The bytes of a sequence as they can be read in a report: ESC [ and the
// rest, a byte outside printable ASCII as \xHH.
void AppendSequence(rt::String255& text, const ArtStumbleReport& report) {
  constexpr char kHex[] = "0123456789ABCDEF";
  AppendText(text, "ESC[");
  for (size_t i = 0; i < report.length; ++i) {
    const uint8_t byte = report.bytes[i];
    if (byte >= 0x20 && byte < 0x7F) {
      text.Append(static_cast<char>(byte));
    } else {
      AppendText(text, "\\x");
      // High half first: byte 0x9B comes out as \x9B.
      text.Append(kHex[byte >> 4]);
      text.Append(kHex[byte & 0x0F]);
    }
  }
}

// A kind without a case here would still be printed, as the bare position, and counted. What
// `value` holds depends on the kind: a column for kPastColumn80, the SGR number for kUnreadSgr.
void ReportStumble(const ArtStumbleReport& report) {
  rt::String255 text = *checkedName;
  text.Append(':');
  AppendNumber(text, report.line);
  text.Append(':');
  AppendNumber(text, report.column);
  text.Append(": ", 2);
  switch (report.kind) {
    case ArtStumble::kSkippedSequence:
      AppendText(text, "the sequence ");
      AppendSequence(text, report);
      AppendText(text, " is skipped, not painted");
      break;
    case ArtStumble::kLoneEscape:
      AppendText(text, "an ESC that starts no sequence is skipped");
      break;
    case ArtStumble::kMovePastScreen:
      AppendText(text, "the cursor move ");
      AppendSequence(text, report);
      AppendText(text, " goes past the screen and stops at its edge");
      break;
    case ArtStumble::kPastColumn80:
      AppendText(text, "the cursor move ");
      AppendSequence(text, report);
      AppendText(text, " reaches column ");
      AppendNumber(text, report.value);
      AppendText(text,
                 ", past 80, and no SAUCE width says the art is wider: it is "
                 "read as 80 columns wide");
      break;
    case ArtStumble::kUnreadSgr:
      AppendText(text, "SGR ");
      AppendNumber(text, report.value);
      AppendText(text, " in ");
      AppendSequence(text, report);
      AppendText(text, " means nothing to a PC screen and is passed over");
      break;
    case ArtStumble::kTooTall:
      AppendText(text,
                 "the art passes the rows adscreen holds at its width; "
                 "the rest is not shown");
      break;
  }
  PutFinding(text);
}

// Built byte by byte, so neither the machine's byte order nor the alignment of `at` matters: 10 27
// 00 00 gives 0x2710, or 10000. The casts come before the shifts because a high byte of 0x80 or
// more, shifted by 24 as an int, would not fit.
uint32_t LittleEndian32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void CheckTextField(const SauceInfo& sauce, size_t offset, size_t size, const char* field) {
  for (size_t i = 0; i < size; ++i) {
    // One zero byte is enough, and the first ends the search, so a field gives one finding at
    // most.
    if (sauce.record[offset + i] != 0) continue;
    rt::String255 message = rt::MakeCounted(field);
    AppendText(message, " is padded with zeros where spaces belong");
    ReportSauce(message);
    return;
  }
}

void CheckSauce(const SauceInfo& sauce) {
  if (!sauce.present) return;
  // When the two offsets are equal, no byte is left between the art and the block for a Ctrl-Z.
  if (sauce.artEnd == sauce.blockStart)
    ReportSauce(
        "no Ctrl-Z stands before the record: a viewer that reads to the file's end "
        "shows the record as text");
  const uint32_t fileSize = LittleEndian32(sauce.record + 90);
  if (fileSize != sauce.artEnd) {
    rt::String255 message = rt::MakeCounted("FileSize is ");
    AppendNumber(message, fileSize);
    AppendText(message, ", but ");
    AppendNumber(message, sauce.artEnd);
    AppendText(message, " bytes stand before the record");
    ReportSauce(message);
  }
  const uint8_t comments = sauce.record[104];
  // A count of 0 needs no block, so only a promised one can be lacking.
  if (comments > 0 && !sauce.commentBlockFound) {
    rt::String255 message = rt::MakeCounted("Comments is ");
    AppendNumber(message, comments);
    AppendText(message,
               ", but no COMNT block of as many lines stands before the "
               "record");
    ReportSauce(message);
  }
  const uint8_t flags = sauce.record[105];
  // Bits 1 and 2 are the letter spacing, bits 3 and 4 the aspect ratio: 0x06 sets off the first
  // report, 0x18 the second.
  if (((flags >> 1) & 0x03) == 0x03)
    ReportSauce("the letter-spacing bits of the flags hold 11, which means nothing");
  if (((flags >> 3) & 0x03) == 0x03)
    ReportSauce("the aspect-ratio bits of the flags hold 11, which means nothing");
  // The three fields adjoin: 7 + 35 = 42, and 42 + 20 = 62.
  CheckTextField(sauce, 7, 35, "Title");
  CheckTextField(sauce, 42, 20, "Author");
  CheckTextField(sauce, 62, 20, "Group");
  if (sauce.width > 80) {
    rt::String255 message = rt::MakeCounted("the art is ");
    AppendNumber(message, sauce.width);
    AppendText(message,
               " columns wide: an 80-column screen shows its rows cut at "
               "column 80 (art falls apart when wrapped)");
    ReportSauce(message);
  }
}

}  // namespace

// `name` is kept by address while the reports are made, and `read` is written on every call, so it
// must not be null.
uint32_t CheckArt(AdFile& file, ArtCanvas& canvas, const rt::String255& name, ArtRead* read) {
  checkedName = &name;
  findings = 0;
  const SauceInfo sauce = ReadSauce(file);
  CheckSauce(sauce);
  SauceInfo again;
  *read = ReadArt(file, canvas, &again, &ReportStumble);
  // Goes through ReportSauce so that the refusal is counted too, on top of the finding for more
  // than 80 columns.
  if (*read == ArtRead::kTooWide) ReportSauce(TooWideText(sauce.width));
  return findings;
}

// Holds neither file name nor line end; ReportSauce adds the first and PutFinding the second.
rt::String255 TooWideText(uint16_t width) {
  rt::String255 text;
  AppendText(text, "the art is ");
  AppendNumber(text, width);
  AppendText(text, " columns wide; adscreen shows art up to ");
  AppendNumber(text, kMaxArtWidth);
  AppendText(text, " columns");
  return text;
}

}  // namespace adscreen
