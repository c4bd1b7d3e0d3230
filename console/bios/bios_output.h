// The console on a PC's own screen: cells written straight into the text
// buffer (B800h, or B000h in mode 7), the cursor set through INT 10h, keys
// read through INT 16h. At start-up a text mode 0 to 3 or 7 is kept and
// any other mode is switched to mode 3, and the screen's cells and cursor
// become the model's, so the current attribute starts as the one under
// the cursor. Cells written with bright backgrounds (iCE colours) set the
// video BIOS's intensity toggle, which holds for the whole screen: it stays
// set until the end, when the blink it replaced is put back.
#pragma once

#include <cstdint>

#include "console/console_output.h"

namespace console {

class BiosOutput final : public ConsoleOutput {
 public:
  void Begin(Screen& screen) override;
  void CellWritten(const Screen& screen, uint8_t row, uint8_t column) override;
  void CursorMoved(const Screen& screen) override;
  void ScrolledUp(const Screen& screen, uint8_t attribute) override;
  void Flush() override;
  uint8_t ReadKey(uint8_t* pendingScan) override;
  void DiscardKeys() override;
  void End() override;

 private:
  void PutCell(const Screen& screen, uint8_t row, uint8_t column);
  void PlaceCursor(const Screen& screen);
  void TakeBrightBackgrounds(const Screen& screen);

  uint16_t segment_ = 0xB800;
  uint16_t pageStart_ = 0;  // offset of the shown page in the buffer
  uint8_t page_ = 0;
  uint8_t columns_ = 80;  // as the mode has them, and the model too
  uint8_t cursorRow_ = 0xFF;
  uint8_t cursorColumn_ = 0xFF;
  bool intensitySet_ = false;  // the toggle was set for bright backgrounds
  bool blinkBefore_ = true;    // what the toggle was before
};

/// The console output of the DOS build.
ConsoleOutput& BiosScreen();

}  // namespace console
