// --door: a grid of cells sent to a caller's terminal on standard output,
// as a board sends a screen to a caller: the screen cleared, each row
// placed with a cursor move (nothing relies on where the caller's
// terminal wraps), the glyphs as code page 437 bytes or UTF-8, the
// colours as the SGR sequences that ANSI terminals of callers read (1 for
// a bright foreground, 5 for blink, 30-37 and 40-47; 0 first where one of
// those goes off). A painting is gathered in one buffer and sent in one
// write: one for the advertisement, one for the prompt.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/cp437.h"
#include "console/screen.h"

namespace adscreen {

/// A grid of cells to show: `rows` rows of `columns` cells, each row
/// `stride` cells after the one before it.
struct CellGrid {
  const console::Cell* cells = nullptr;
  uint16_t rows = 0;
  uint16_t columns = 0;
  size_t stride = 0;

  const console::Cell& At(uint16_t row, uint16_t column) const {
    return cells[row * stride + column];
  }
};

/// The cells of the screen model.
CellGrid GridOf(const console::Screen& screen);

/// How the caller's terminal is sent the cells.
struct DoorStyle {
  console::GlyphEncoding glyphs = console::GlyphEncoding::kCp437;
  /// False under NO_COLOR: no SGR sequence at all.
  bool colours = true;
};

/// Whether the build paints for a caller at all. DOS has no caller on
/// standard input and output: ADSCREEN.EXE refuses --door before the run,
/// so the painting is left out of it, and its code and buffer with it.
#ifdef AREAWALK_REAL_MODE
inline constexpr bool kPaintsForCaller = false;
#else
inline constexpr bool kPaintsForCaller = true;
#endif

/// The caller's screen: 80 columns, 25 rows.
inline constexpr uint8_t kDoorColumns = 80;
inline constexpr uint8_t kDoorRows = 25;

/// Starts a painting in `style`: the caller's colours reset and the screen
/// cleared; the caller's terminal is then taken to show its own colours,
/// which are taken as the PC's (light grey on black, 07).
void BeginDoorPaint(const DoorStyle& style);

/// Rows `first` to `first + count - 1` of `grid`, placed on the caller's
/// screen from row `screenRow` (counted from 0), each cut at 80 columns. A
/// cell that is a blank in 07 (any blank, without colours) at the start or
/// the end of a row is left as the clear left it.
void PutDoorRows(const CellGrid& grid, uint16_t first, uint16_t count, uint8_t screenRow);

/// Puts the caller's cursor on `row` and `column`, counted from 0.
void PutDoorCursor(uint8_t row, uint8_t column);

/// Sends what was gathered since the last send in one write to standard
/// output (more only when the buffer fills). A caller who has gone is not
/// an error: the wait for the key ends at the end of the input.
void SendDoorPaint();

}  // namespace adscreen
