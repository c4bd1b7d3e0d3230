#include "console/screen.h"

namespace console {

uint8_t MostRows(uint8_t columns) {
  if (columns == 0) return kMaxRows;
  const size_t rows = kMaxCells / columns;
  return rows < kMaxRows ? static_cast<uint8_t>(rows) : kMaxRows;
}

void FillScreen(Screen& screen, uint8_t attribute) {
  for (Cell& cell : screen.cells) cell = Cell{' ', attribute};
}

// Every start clears its 80 x 25 cells. On the host they are copied a
// block of blanks at a time, which the compiler does in a few wide moves,
// where a cell at a time costs some 8,000 instructions; the DOS build
// keeps the smaller loop.
void ClearScreen(Screen& screen, uint8_t attribute) {
  ClampScreen(screen);
#ifdef AREAWALK_REAL_MODE
  const size_t count = size_t{screen.rows} * screen.columns;
  for (size_t cell = 0; cell < count; ++cell) screen.cells[cell] = Cell{' ', attribute};
#else
  constexpr size_t kBlock = 16;
  Cell blanks[kBlock];
  for (Cell& blank : blanks) blank = Cell{' ', attribute};
  Cell* cell = screen.cells;
  Cell* const end = cell + size_t{screen.rows} * screen.columns;
  for (; end - cell >= static_cast<ptrdiff_t>(kBlock); cell += kBlock) {
    for (size_t i = 0; i < kBlock; ++i) cell[i] = blanks[i];
  }
  for (; cell < end; ++cell) *cell = blanks[0];
#endif
}

void ClearRow(Screen& screen, uint8_t row, uint8_t attribute) {
  if (row >= screen.rows) return;
  for (uint8_t column = 0; column < screen.columns; ++column) {
    screen.At(row, column) = Cell{' ', attribute};
  }
}

void ScrollUp(Screen& screen, uint8_t attribute) {
  ClampScreen(screen);
  const size_t rowCells = screen.columns;
  for (size_t cell = rowCells; cell < rowCells * screen.rows; ++cell) {
    screen.cells[cell - rowCells] = screen.cells[cell];
  }
  ClearRow(screen, screen.rows - 1, attribute);
}

// The rows are laid out again at the new width. A narrower screen moves
// every cell towards the start, so it is copied from the first cell on; a
// wider one moves every cell towards the end, so from the last one back:
// no cell is overwritten before it is moved.
void SetScreenSize(Screen& screen, uint8_t rows, uint8_t columns) {
  if (columns == 0) columns = 1;
  if (rows == 0) rows = 1;
  if (rows > MostRows(columns)) rows = MostRows(columns);
  const uint8_t oldColumns = screen.columns;
  const uint8_t keptRows = rows < screen.rows ? rows : screen.rows;
  const uint8_t keptColumns = columns < oldColumns ? columns : oldColumns;
  auto moveCell = [&](uint8_t row, uint8_t column) {
    screen.cells[row * size_t{columns} + column] =
        column < keptColumns ? screen.cells[row * size_t{oldColumns} + column] : Cell{};
  };
  if (columns <= oldColumns) {
    for (uint8_t row = 0; row < keptRows; ++row) {
      for (uint8_t column = 0; column < columns; ++column) moveCell(row, column);
    }
  } else {
    for (uint8_t row = keptRows; row-- > 0;) {
      for (uint8_t column = columns; column-- > 0;) moveCell(row, column);
    }
  }
  for (size_t cell = keptRows * size_t{columns}; cell < rows * size_t{columns}; ++cell) {
    screen.cells[cell] = Cell{};
  }
  screen.rows = rows;
  screen.columns = columns;
  ClampScreen(screen);
}

void ClampScreen(Screen& screen) {
  if (screen.columns == 0) screen.columns = 1;
  if (screen.rows == 0) screen.rows = 1;
  if (screen.rows > MostRows(screen.columns)) screen.rows = MostRows(screen.columns);
  if (screen.cursorRow >= screen.rows) screen.cursorRow = screen.rows - 1;
  if (screen.cursorColumn >= screen.columns) screen.cursorColumn = screen.columns - 1;
}

}  // namespace console
