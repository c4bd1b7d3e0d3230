#include "console/screen.h"

namespace console {

void FillScreen(Screen& screen, uint8_t attribute) {
  for (uint8_t row = 0; row < kMaxRows; ++row) ClearRow(screen, row, attribute);
}

void ClearRow(Screen& screen, uint8_t row, uint8_t attribute) {
  if (row >= kMaxRows) return;
  for (Cell& cell : screen.cells[row]) cell = Cell{' ', attribute};
}

void ScrollUp(Screen& screen, uint8_t attribute) {
  ClampScreen(screen);
  for (uint8_t row = 1; row < screen.rows; ++row) {
    for (uint8_t column = 0; column < kColumns; ++column) {
      screen.cells[row - 1][column] = screen.cells[row][column];
    }
  }
  ClearRow(screen, screen.rows - 1, attribute);
}

void ClampScreen(Screen& screen) {
  if (screen.rows == 0) screen.rows = 1;
  if (screen.rows > kMaxRows) screen.rows = kMaxRows;
  if (screen.cursorRow >= screen.rows) screen.cursorRow = screen.rows - 1;
  if (screen.cursorColumn >= kColumns) screen.cursorColumn = kColumns - 1;
}

}  // namespace console
