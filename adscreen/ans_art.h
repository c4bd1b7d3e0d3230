// ANSI art, as boards trade their advertisements: code-page-437 text with
// ANSI sequences, a Ctrl-Z, and often a SAUCE record. It is read as the PC
// console and the common viewers read it, onto a canvas of its own width
// and as many rows as it reaches, one byte at a time, so that the reading
// needs no more of the file than the byte at hand.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adscreen/ad_file.h"
#include "console/screen.h"

namespace adscreen {

/// The widest art the canvas holds, and the most cells: 2000 rows of 80
/// columns, 627 of 255. Wider or taller art is refused.
inline constexpr uint16_t kMaxArtWidth = 255;
#ifdef AREAWALK_REAL_MODE
/// On DOS the data segment holds one screen of the art: the reading keeps
/// its last rows, as a screen it scrolled up on, so that art of any height
/// is read from the file as it comes, never held whole.
inline constexpr uint32_t kMaxArtCells = uint32_t{80} * 25;
inline constexpr bool kArtKeepsLastRows = true;
#else
inline constexpr uint32_t kMaxArtCells = uint32_t{80} * 2000;
inline constexpr bool kArtKeepsLastRows = false;
#endif
/// The last row a cursor can reach on a canvas that keeps its last rows.
inline constexpr uint16_t kArtRowLimit = 60000;
/// The width of art that says nothing of its own.
inline constexpr uint16_t kArtDefaultWidth = 80;

/// The fields of a SAUCE record the reading and the checks need, with the
/// record's bytes as they stand, so that an export can keep them.
struct SauceInfo {
  bool present = false;
  uint8_t record[kSauceSize] = {};
  /// Where the record's block (a COMNT block when one matches, then the
  /// record) begins, and where the art's bytes end: before the Ctrl-Z
  /// that stands right before the block, or at the block.
  uint32_t blockStart = 0;
  uint32_t artEnd = 0;
  bool commentBlockFound = false;
  /// TInfo1 of character data: the width, 0 when it gives none.
  uint16_t width = 0;
  bool ice = false;
};

/// Reads the SAUCE record at the end of `file`, if there is one, and the
/// COMNT block before it. Leaves the file at its first byte.
SauceInfo ReadSauce(AdFile& file);

/// The art's cells: `width` to a row, `rows` rows reached (the last row a
/// glyph or an erase touched, plus one). Where the canvas keeps the art's
/// last rows, its first `dropped` rows have gone above it.
struct ArtCanvas {
  uint16_t width = kArtDefaultWidth;
  uint16_t rows = 0;
  uint16_t dropped = 0;
  /// With iCE colours the blink bit of a cell means a bright background.
  bool ice = false;
  console::Cell cells[kMaxArtCells];

  uint16_t MostRows() const { return static_cast<uint16_t>(kMaxArtCells / width); }
  const console::Cell& At(uint16_t row, uint16_t column) const {
    return cells[uint32_t{row} * width + column];
  }
  console::Cell& At(uint16_t row, uint16_t column) { return cells[uint32_t{row} * width + column]; }
};

/// What a viewer or editor would stumble on while reading, for --check.
enum class ArtStumble : uint8_t {
  kSkippedSequence,  // a sequence the reading skips whole
  kLoneEscape,       // an ESC that starts no sequence
  kMovePastScreen,   // a cursor move clamped at the canvas's edge
  kPastColumn80,     // a move past column 80 in art without a SAUCE width
  kUnreadSgr,        // an SGR parameter that means nothing here
  kTooTall,          // a glyph below the last row the canvas holds
};

struct ArtStumbleReport {
  ArtStumble kind;
  uint32_t line;    // of the file, counted from 1 (LF ends a line)
  uint32_t column;  // in bytes of that line, counted from 1
  const uint8_t* bytes = nullptr;  // the sequence as it stands (after ESC)
  size_t length = 0;
  uint32_t value = 0;  // the column or parameter the report is about
};

inline constexpr size_t kMaxSequence = 32;

/// The reading's state: cursor, colours, the sequence being read.
struct ArtReader {
  ArtCanvas* canvas = nullptr;
  /// The canvas keeps the art's last rows (DOS) rather than its first.
  bool keepsLastRows = kArtKeepsLastRows;
  bool widthGiven = false;  // by SAUCE: no column-80 report
  uint16_t row = 0;
  uint16_t column = 0;
  uint16_t savedRow = 0;
  uint16_t savedColumn = 0;
  uint8_t foreground = 7;  // ANSI colour numbers, 0-7
  uint8_t background = 0;
  bool bold = false;
  bool blink = false;
  bool invert = false;
  enum class State : uint8_t { kText, kEscape, kSequence } state = State::kText;
  uint8_t sequence[kMaxSequence] = {};
  size_t sequenceLength = 0;  // bytes kept; a longer one is skipped whole
  size_t sequenceSeen = 0;
  bool ended = false;    // a Ctrl-Z came
  bool tooTall = false;  // a glyph fell below the canvas
  uint32_t line = 1;
  uint32_t lineColumn = 0;
  uint32_t sequenceLine = 0;
  uint32_t sequenceColumn = 0;
  void (*stumble)(const ArtStumbleReport& report) = nullptr;
};

/// Starts a reading onto `canvas`, `width` columns wide (1..kMaxArtWidth),
/// every cell a blank in 07.
void StartArt(ArtReader& reader, ArtCanvas& canvas, uint16_t width, bool ice, bool widthGiven);

/// Reads one byte of the art. After a Ctrl-Z the rest is not read.
void FeedArt(ArtReader& reader, uint8_t byte);

/// Ends the reading: a sequence cut off by the end is skipped.
void EndArt(ArtReader& reader);

/// How a reading of the whole art ended.
enum class ArtRead : uint8_t { kDone, kTooWide, kTooTall, kReadFailed };

/// The rows a reading keeps: as the build's canvas does (on DOS its last
/// rows), or the art whole from its first row, the reading ending at the
/// first glyph below the canvas, as a file written from it must hold all.
enum class ArtRows : uint8_t { kAsBuilt, kWhole };

/// Reads the art of `file` (its SAUCE record into `*sauce` first, for the
/// width and iCE colours) onto `canvas`, up to its Ctrl-Z or its record;
/// `stumble`, when given, hears of each thing a viewer would stumble on.
/// kTooWide: the record gives a width past kMaxArtWidth, nothing is read;
/// kTooTall: the canvas holds the rows that fit; kReadFailed: the file's
/// `status` says why.
ArtRead ReadArt(AdFile& file, ArtCanvas& canvas, SauceInfo* sauce,
                void (*stumble)(const ArtStumbleReport& report),
                ArtRows rows = ArtRows::kAsBuilt);

/// The PC attribute the reader writes in now.
uint8_t ArtAttribute(const ArtReader& reader);

}  // namespace adscreen
