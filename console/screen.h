// The screen model: a grid of cells (character and attribute) 80 columns
// wide, the cursor, and the current text attribute. Writes go into the
// model first; an output only shows what the model holds.
#pragma once

#include <cstdint>

namespace console {

inline constexpr uint8_t kColumns = 80;
inline constexpr uint8_t kMaxRows = 100;
inline constexpr uint8_t kDefaultRows = 25;
inline constexpr uint8_t kStartAttribute = 0x07;  // light grey on black

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = kStartAttribute;
};

struct Screen {
  uint8_t rows = kDefaultRows;
  uint8_t cursorRow = 0;                // counted from 0
  uint8_t cursorColumn = 0;             // counted from 0
  uint8_t attribute = kStartAttribute;  // the current text attribute
  Cell cells[kMaxRows][kColumns];

  const Cell& At(uint8_t row, uint8_t column) const { return cells[row][column]; }
  Cell& At(uint8_t row, uint8_t column) { return cells[row][column]; }
};

/// Sets every cell of the screen (all kMaxRows rows) to a blank in
/// `attribute`.
void FillScreen(Screen& screen, uint8_t attribute);

/// Sets the cells of one row to blanks in `attribute`.
void ClearRow(Screen& screen, uint8_t row, uint8_t attribute);

/// Moves rows 1 to rows - 1 up by one and clears the bottom row in
/// `attribute`, as the BIOS scroll does; the cursor stays where it is.
void ScrollUp(Screen& screen, uint8_t attribute);

/// Keeps the height within 1..kMaxRows and the cursor within the screen.
void ClampScreen(Screen& screen);

}  // namespace console
