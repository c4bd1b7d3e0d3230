// The screen model: a grid of cells (character and attribute) as wide and
// as high as the screen it stands for, the cursor, and the current text
// attribute. Writes go into the model first; an output only shows what the
// model holds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console {

/// The width of the PC's 80-column text modes, the model's width until its
/// output gives another.
inline constexpr uint8_t kColumns = 80;
inline constexpr uint8_t kMaxColumns = 255;
inline constexpr uint8_t kMaxRows = 100;
inline constexpr uint8_t kDefaultRows = 25;
inline constexpr uint8_t kStartAttribute = 0x07;  // light grey on black

#ifdef AREAWALK_REAL_MODE
// The PC's text modes hold at most 80 x 50 cells; the data segment has no
// room to spare.
inline constexpr size_t kMaxCells = size_t{kColumns} * 50;
#else
inline constexpr size_t kMaxCells = size_t{kMaxColumns} * kMaxRows;
#endif

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = kStartAttribute;
};

/// The cells lie row after row, `columns` to a row; rows * columns never
/// passes kMaxCells (SetScreenSize and ClampScreen see to it).
struct Screen {
  uint8_t rows = kDefaultRows;
  uint8_t columns = kColumns;
  uint8_t cursorRow = 0;                // counted from 0
  uint8_t cursorColumn = 0;             // counted from 0
  uint8_t attribute = kStartAttribute;  // the current text attribute
  /// The blink bit of the cells written now means a bright background.
  bool brightBackgrounds = false;
  Cell cells[kMaxCells];

  const Cell& At(uint8_t row, uint8_t column) const {
    return cells[row * size_t{columns} + column];
  }
  Cell& At(uint8_t row, uint8_t column) { return cells[row * size_t{columns} + column]; }
};

/// The most rows a screen `columns` wide can have in the model.
uint8_t MostRows(uint8_t columns);

/// Sets every cell the model can hold to a blank in `attribute`.
void FillScreen(Screen& screen, uint8_t attribute);

/// Sets the cells of the screen (its rows and columns) to blanks in
/// `attribute`; the cells beyond it are left as they are.
void ClearScreen(Screen& screen, uint8_t attribute);

/// Sets the cells of one row to blanks in `attribute`.
void ClearRow(Screen& screen, uint8_t row, uint8_t attribute);

/// Moves rows 1 to rows - 1 up by one and clears the bottom row in
/// `attribute`, as the BIOS scroll does; the cursor stays where it is.
void ScrollUp(Screen& screen, uint8_t attribute);

/// Gives the screen a new size (kept within what the model holds): the
/// cells that lie on both the old and the new screen keep their place,
/// the new ones are blanks in 07, and the cursor is kept on the screen.
void SetScreenSize(Screen& screen, uint8_t rows, uint8_t columns);

/// Keeps the width within 1..kMaxColumns, the height within what the model
/// holds at that width, and the cursor within the screen.
void ClampScreen(Screen& screen);

}  // namespace console
