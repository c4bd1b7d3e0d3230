// The screen model: a grid of cells (character and attribute) 80 columns
// wide, the cursor, and the current text attribute. Writes go into the
// model first; an output only shows what the model holds.
#pragma once

#include <cstdint>

namespace console {

inline constexpr uint8_t kColumns = 80;
inline constexpr uint8_t kMaxRows = 100;
inline constexpr uint8_t kDefaultRows = 25;

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
};

struct Screen {
  uint8_t rows = kDefaultRows;
  uint8_t cursorRow = 0;     // counted from 0
  uint8_t cursorColumn = 0;  // counted from 0
  uint8_t attribute = 0x07;  // the current text attribute
  Cell cells[kMaxRows][kColumns];

  const Cell& At(uint8_t row, uint8_t column) const { return cells[row][column]; }
};

}  // namespace console
