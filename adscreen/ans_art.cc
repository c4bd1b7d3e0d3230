// The reading of ANSI art. ansilove's reading is the reference, with its
// faults mended: bold on a colour that is bright already keeps it (ansilove
// adds 8 once more), EL erases to the row's end in the current colours
// (ansilove passes it over), CR goes to column 1 and TAB to the next
// multiple of 8, as on the PC. A glyph in the last column moves the cursor
// to the next row at once, as the PC console does; positions count from
// the canvas's first row. A sequence the reading does not know is skipped
// whole, its final byte included, and never painted.

#include "adscreen/ans_art.h"

namespace adscreen {
namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kEndOfText = 26;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kBlankAttribute = 0x07;
constexpr size_t kMaxParameters = 16;
constexpr uint8_t kDataTypeCharacter = 1;

// ANSI colour numbers (red in bit 0, blue in bit 2) to PC ones; the swap
// of bits 0 and 2 is its own inverse.
const uint8_t kPcColourOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

uint16_t LittleEndian16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

void Report(ArtReader& reader, ArtStumble kind, uint32_t value = 0) {
  if (reader.stumble == nullptr) return;
  ArtStumbleReport report{kind, reader.sequenceLine, reader.sequenceColumn, reader.sequence,
                          reader.sequenceLength, value};
  if (kind == ArtStumble::kTooTall) {
    report.line = reader.line;
    report.column = reader.lineColumn;
  }
  reader.stumble(report);
}

void Reach(ArtReader& reader, uint16_t row) {
  if (row + 1u > reader.canvas->rows) reader.canvas->rows = static_cast<uint16_t>(row + 1u);
}

uint16_t RowLimit(const ArtReader& reader) {
  return reader.keepsLastRows ? kArtRowLimit : reader.canvas->MostRows();
}

// A canvas that keeps the art's last rows moves up by `count` rows.
void ScrollCanvas(ArtCanvas& canvas, uint32_t count) {
  const uint32_t most = canvas.MostRows();
  const uint32_t kept = count < most ? most - count : 0;
  const uint32_t width = canvas.width;
  for (uint32_t i = 0; i < kept * width; ++i) canvas.cells[i] = canvas.cells[i + count * width];
  for (uint32_t i = kept * width; i < most * width; ++i)
    canvas.cells[i] = console::Cell{' ', kBlankAttribute};
  canvas.dropped = static_cast<uint16_t>(canvas.dropped + count);
  canvas.rows = static_cast<uint16_t>(canvas.rows > count ? canvas.rows - count : 0);
}

// The canvas row that holds the reader's row, scrolling a canvas that
// keeps the last rows when the row lies below it; false when the row is
// not held: gone above such a canvas, or below one that holds every row.
bool HeldRow(ArtReader& reader, uint16_t* held) {
  ArtCanvas& canvas = *reader.canvas;
  if (reader.row < canvas.dropped) return false;
  uint32_t at = reader.row - canvas.dropped;
  if (at >= canvas.MostRows()) {
    if (!reader.keepsLastRows) return false;
    ScrollCanvas(canvas, at - canvas.MostRows() + 1);
    at = canvas.MostRows() - 1u;
  }
  *held = static_cast<uint16_t>(at);
  return true;
}

void NextRow(ArtReader& reader) {
  reader.column = 0;
  // Past the last row a cursor reaches, the cursor stays below it; a glyph
  // that comes there is noted.
  if (reader.row < RowLimit(reader)) ++reader.row;
}

void PutGlyph(ArtReader& reader, uint8_t character) {
  ArtCanvas& canvas = *reader.canvas;
  uint16_t held = 0;
  if (HeldRow(reader, &held)) {
    // NUL is a blank cell in the current colours.
    canvas.At(held, reader.column) =
        console::Cell{character == 0 ? static_cast<uint8_t>(' ') : character, ArtAttribute(reader)};
    Reach(reader, held);
  } else if (reader.row >= canvas.dropped) {
    if (!reader.tooTall) Report(reader, ArtStumble::kTooTall);
    reader.tooTall = true;
  }
  if (++reader.column == canvas.width) NextRow(reader);
}

void ReadText(ArtReader& reader, uint8_t byte) {
  switch (byte) {
    case kLineFeed:
      NextRow(reader);
      break;
    case kCarriageReturn:
      reader.column = 0;
      break;
    case kTab: {
      const uint16_t stop = static_cast<uint16_t>((reader.column / 8 + 1) * 8);
      reader.column = stop < reader.canvas->width ? stop : reader.canvas->width - 1;
      break;
    }
    case kEndOfText:
      reader.ended = true;
      break;
    case kEscape:
      reader.state = ArtReader::State::kEscape;
      reader.sequenceLine = reader.line;
      reader.sequenceColumn = reader.lineColumn;
      break;
    default:
      PutGlyph(reader, byte);
      break;
  }
}

struct Parameters {
  uint16_t values[kMaxParameters] = {};
  size_t count = 0;
  bool plain = true;  // digits and semicolons only
};

Parameters ParseParameters(const ArtReader& reader) {
  Parameters parameters;
  const size_t last = reader.sequenceLength - 1;  // the final byte
  uint32_t value = 0;
  for (size_t i = 0; i < last; ++i) {
    const uint8_t byte = reader.sequence[i];
    if (byte >= '0' && byte <= '9') {
      value = value * 10 + (byte - '0');
      if (value > 0xFFFF) value = 0xFFFF;
    } else if (byte == ';') {
      if (parameters.count < kMaxParameters) parameters.values[parameters.count++] = static_cast<uint16_t>(value);
      value = 0;
    } else {
      parameters.plain = false;
    }
  }
  if (last > 0 && parameters.count < kMaxParameters)
    parameters.values[parameters.count++] = static_cast<uint16_t>(value);
  return parameters;
}

// A count of 0 or none means 1, as the cursor moves take it.
uint16_t CountOf(const Parameters& parameters, size_t index) {
  const uint16_t value = index < parameters.count ? parameters.values[index] : 0;
  return value == 0 ? 1 : value;
}

void SetGraphics(ArtReader& reader, const Parameters& parameters) {
  const size_t count = parameters.count == 0 ? 1 : parameters.count;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t value = i < parameters.count ? parameters.values[i] : 0;
    if (value == 0) {
      reader.foreground = 7;
      reader.background = 0;
      reader.bold = reader.blink = reader.invert = false;
    } else if (value == 1) {
      reader.bold = true;
    } else if (value == 5) {
      reader.blink = true;
    } else if (value == 7) {
      reader.invert = true;
    } else if (value == 22) {
      reader.bold = false;
    } else if (value == 25) {
      reader.blink = false;
    } else if (value == 27) {
      reader.invert = false;
    } else if (value >= 30 && value <= 37) {
      reader.foreground = static_cast<uint8_t>(value - 30);
    } else if (value == 39) {
      reader.foreground = 7;
    } else if (value >= 40 && value <= 47) {
      reader.background = static_cast<uint8_t>(value - 40);
    } else if (value == 49) {
      reader.background = 0;
    } else {
      Report(reader, ArtStumble::kUnreadSgr, value);
    }
  }
}

// Moves the cursor to `column` (counted from 0, may lie past the edge),
// clamped to the canvas, and says so when it was.
void MoveToColumn(ArtReader& reader, int32_t column) {
  const int32_t width = reader.canvas->width;
  if (column >= width) {
    const bool wider = !reader.widthGiven && column >= kArtDefaultWidth;
    Report(reader, wider ? ArtStumble::kPastColumn80 : ArtStumble::kMovePastScreen,
           static_cast<uint32_t>(column + 1));
    column = width - 1;
  } else if (column < 0) {
    Report(reader, ArtStumble::kMovePastScreen, 0);
    column = 0;
  }
  reader.column = static_cast<uint16_t>(column);
}

void MoveToRow(ArtReader& reader, int32_t row) {
  if (row < 0) {
    Report(reader, ArtStumble::kMovePastScreen, 0);
    row = 0;
  }
  const int32_t most = RowLimit(reader);
  reader.row = static_cast<uint16_t>(row > most ? most : row);
}

void EraseToRowEnd(ArtReader& reader) {
  ArtCanvas& canvas = *reader.canvas;
  uint16_t held = 0;
  if (!HeldRow(reader, &held)) return;
  const console::Cell blank{' ', ArtAttribute(reader)};
  for (uint16_t column = reader.column; column < canvas.width; ++column)
    canvas.At(held, column) = blank;
  Reach(reader, held);
}

void ClearCanvas(ArtReader& reader) {
  ArtCanvas& canvas = *reader.canvas;
  for (uint32_t i = 0; i < kMaxArtCells; ++i) canvas.cells[i] = console::Cell{' ', kBlankAttribute};
  canvas.rows = 0;
  canvas.dropped = 0;
  reader.row = reader.column = 0;
}

// A whole sequence, ESC [ and its final byte read.
void ActOnSequence(ArtReader& reader) {
  const uint8_t final = reader.sequence[reader.sequenceLength - 1];
  const Parameters parameters = ParseParameters(reader);
  const bool known = parameters.plain && reader.sequenceSeen == reader.sequenceLength;
  const uint16_t first = parameters.count > 0 ? parameters.values[0] : 0;
  if (known && final == 'm') {
    SetGraphics(reader, parameters);
  } else if (known && (final == 'H' || final == 'f')) {
    MoveToRow(reader, int32_t{CountOf(parameters, 0)} - 1);
    MoveToColumn(reader, int32_t{CountOf(parameters, 1)} - 1);
  } else if (known && final == 'A') {
    MoveToRow(reader, int32_t{reader.row} - CountOf(parameters, 0));
  } else if (known && final == 'B') {
    MoveToRow(reader, int32_t{reader.row} + CountOf(parameters, 0));
  } else if (known && final == 'C') {
    MoveToColumn(reader, int32_t{reader.column} + CountOf(parameters, 0));
  } else if (known && final == 'D') {
    MoveToColumn(reader, int32_t{reader.column} - CountOf(parameters, 0));
  } else if (known && final == 's' && parameters.count == 0) {
    reader.savedRow = reader.row;
    reader.savedColumn = reader.column;
  } else if (known && final == 'u' && parameters.count == 0) {
    reader.row = reader.savedRow;
    reader.column = reader.savedColumn;
  } else if (known && final == 'J' && first == 2) {
    ClearCanvas(reader);
  } else if (known && final == 'K' && first == 0) {
    EraseToRowEnd(reader);
  } else {
    Report(reader, ArtStumble::kSkippedSequence);
  }
}

void ReadSequence(ArtReader& reader, uint8_t byte) {
  if (byte < 0x20 || byte > 0x7E) {
    // A control inside a sequence breaks it off; the control acts.
    Report(reader, ArtStumble::kSkippedSequence);
    reader.state = ArtReader::State::kText;
    ReadText(reader, byte);
    return;
  }
  ++reader.sequenceSeen;
  if (reader.sequenceLength < kMaxSequence) reader.sequence[reader.sequenceLength++] = byte;
  if (byte < 0x40) return;  // a parameter or intermediate byte
  reader.state = ArtReader::State::kText;
  ActOnSequence(reader);
}

}  // namespace

SauceInfo ReadSauce(AdFile& file) {
  SauceInfo sauce;
  sauce.artEnd = file.size;
  if (!file.hasTail) return sauce;
  constexpr char kId[] = "SAUCE";
  for (size_t i = 0; i < 5; ++i) {
    if (file.tail[i] != static_cast<uint8_t>(kId[i])) return sauce;
  }
  sauce.present = true;
  for (size_t i = 0; i < kSauceSize; ++i) sauce.record[i] = file.tail[i];
  sauce.blockStart = file.size - static_cast<uint32_t>(kSauceSize);
  const uint8_t comments = sauce.record[104];
  const uint32_t commentBlock = 5 + 64u * comments;
  if (comments > 0 && sauce.blockStart >= commentBlock) {
    uint8_t id[5] = {};
    constexpr char kComment[] = "COMNT";
    if (ReadAdBytesAt(file, sauce.blockStart - commentBlock, id, 5)) {
      sauce.commentBlockFound = true;
      for (size_t i = 0; i < 5; ++i)
        sauce.commentBlockFound = sauce.commentBlockFound && id[i] == kComment[i];
    }
    if (sauce.commentBlockFound) sauce.blockStart -= commentBlock;
  }
  sauce.artEnd = sauce.blockStart;
  uint8_t before = 0;
  if (sauce.blockStart > 0 && ReadAdBytesAt(file, sauce.blockStart - 1, &before, 1) &&
      before == kEndOfText)
    sauce.artEnd = sauce.blockStart - 1;
  if (sauce.record[94] == kDataTypeCharacter) {
    sauce.width = LittleEndian16(sauce.record + 96);
    sauce.ice = (sauce.record[105] & 0x01) != 0;
  }
  return sauce;
}

void StartArt(ArtReader& reader, ArtCanvas& canvas, uint16_t width, bool ice, bool widthGiven) {
  auto stumble = reader.stumble;
  reader = ArtReader{};
  reader.stumble = stumble;
  reader.canvas = &canvas;
  reader.widthGiven = widthGiven;
  canvas.width = width;
  canvas.ice = ice;
  ClearCanvas(reader);
}

void FeedArt(ArtReader& reader, uint8_t byte) {
  if (reader.ended) return;
  ++reader.lineColumn;
  switch (reader.state) {
    case ArtReader::State::kText:
      ReadText(reader, byte);
      break;
    case ArtReader::State::kEscape:
      if (byte == '[') {
        reader.state = ArtReader::State::kSequence;
        reader.sequenceLength = 0;
        reader.sequenceSeen = 0;
      } else {
        reader.sequenceLength = 0;
        Report(reader, ArtStumble::kLoneEscape);
        reader.state = ArtReader::State::kText;
        ReadText(reader, byte);
      }
      break;
    case ArtReader::State::kSequence:
      ReadSequence(reader, byte);
      break;
  }
  if (byte == kLineFeed) {
    ++reader.line;
    reader.lineColumn = 0;
  }
}

void EndArt(ArtReader& reader) {
  if (reader.state == ArtReader::State::kText || reader.ended) return;
  Report(reader, reader.state == ArtReader::State::kEscape ? ArtStumble::kLoneEscape
                                                          : ArtStumble::kSkippedSequence);
  reader.state = ArtReader::State::kText;
}

ArtRead ReadArt(AdFile& file, ArtCanvas& canvas, SauceInfo* sauce,
                void (*stumble)(const ArtStumbleReport& report), ArtRows rows) {
  *sauce = ReadSauce(file);
  const uint16_t width = sauce->width == 0 ? kArtDefaultWidth : sauce->width;
  if (width > kMaxArtWidth) return ArtRead::kTooWide;
  ArtReader reader;
  reader.stumble = stumble;
  StartArt(reader, canvas, width, sauce->ice, sauce->width != 0);
  const bool whole = rows == ArtRows::kWhole;
  if (whole) reader.keepsLastRows = false;
  uint8_t byte = 0;
  // Art that must be held whole is refused at its first glyph too many,
  // before the rest of the file is read.
  for (uint32_t at = 0; at < sauce->artEnd && !reader.ended && !(whole && reader.tooTall) &&
                        ReadAdByte(file, &byte);
       ++at)
    FeedArt(reader, byte);
  if (file.status != 0) return ArtRead::kReadFailed;
  EndArt(reader);
  return reader.tooTall ? ArtRead::kTooTall : ArtRead::kDone;
}

uint8_t ArtAttribute(const ArtReader& reader) {
  uint8_t foreground = kPcColourOfAnsi[reader.foreground & 7];
  uint8_t background = kPcColourOfAnsi[reader.background & 7];
  if (reader.invert) {
    const uint8_t swap = foreground;
    foreground = background;
    background = swap;
  }
  return static_cast<uint8_t>(foreground | (reader.bold ? 0x08 : 0) | (background << 4) |
                              (reader.blink ? 0x80 : 0));
}

}  // namespace adscreen
