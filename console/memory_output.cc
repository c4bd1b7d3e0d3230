/*
 * Begin lays the preset size, cursor and cell fill onto the screen model, FollowSize applies a
 * waiting resize once, and ReadKey serves the queued bytes in order.
 */
#include "console/memory_output.h"

namespace console {

void MemoryOutput::SetStart(uint8_t rows, uint8_t cursorRow, uint8_t cursorColumn,
                            uint8_t cellAttribute, uint8_t cellCharacter) {
  rows_ = rows;
  cursorRow_ = cursorRow;
  cursorColumn_ = cursorColumn;
  cellAttribute_ = cellAttribute;
  cellCharacter_ = cellCharacter;
}

void MemoryOutput::QueueKeys(const uint8_t* keys, size_t count) {
  // Reading frees no room: after 64 bytes queued and read, more are dropped until DiscardKeys
  // zeroes both indexes.
  for (size_t i = 0; i < count && keyCount_ < kMaxKeys; ++i) keys_[keyCount_++] = keys[i];
}

void MemoryOutput::Begin(Screen& screen) {
  SetScreenSize(screen, rows_, columns_);
  screen.cursorRow = cursorRow_;
  screen.cursorColumn = cursorColumn_;
  // SetScreenSize ran before the cursor was set, so it is clamped here: row 30 of 25 becomes 24.
  ClampScreen(screen);
  for (Cell& cell : screen.cells) cell = Cell{cellCharacter_, cellAttribute_};
  resizeRows_ = 0;
  activations_ = 0;
  scrolls_ = 0;
  flushes_ = 0;
  ended_ = false;
}

void MemoryOutput::FollowSize(Screen& screen) {
  if (resizeRows_ == 0) return;
  SetScreenSize(screen, resizeRows_, resizeColumns_);
  resizeRows_ = 0;
}

uint8_t MemoryOutput::NextKey() {
  if (keyNext_ >= keyCount_) return kKeyWhenEmpty;
  return keys_[keyNext_++];
}

uint8_t MemoryOutput::ReadKey(uint8_t* pendingScan) {
  const uint8_t key = NextKey();
  // Queued 0, 72 yields key 0 and scan 72 in one call; a final lone 0 yields scan 0.
  if (key == 0) *pendingScan = keyNext_ < keyCount_ ? keys_[keyNext_++] : 0;
  return key;
}

}  // namespace console
