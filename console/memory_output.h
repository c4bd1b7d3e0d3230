// A console output that shows nothing, for tests: they read the screen
// model itself. The test chooses the screen's height, where the cursor
// starts and the attribute the cells start in, and queues the keys that
// ReadKey is to return.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console_output.h"
#include "console/screen.h"

namespace console {

class MemoryOutput final : public ConsoleOutput {
 public:
  static constexpr size_t kMaxKeys = 64;
  static constexpr uint8_t kKeyWhenEmpty = kEnterKey;

  /// The screen that Begin sets up: `rows` high (kept within 1..kMaxRows),
  /// the cursor at (`cursorRow`, `cursorColumn`) counted from 0 (kept on
  /// the screen), every cell `cellCharacter` in `cellAttribute`. A
  /// character other than a blank lets a test tell the cells a program
  /// wrote from those it left alone.
  void SetStart(uint8_t rows, uint8_t cursorRow, uint8_t cursorColumn,
                uint8_t cellAttribute = kStartAttribute, uint8_t cellCharacter = ' ');

  /// The width Begin gives the screen; 80 unless set.
  void SetColumns(uint8_t columns) { columns_ = columns; }

  /// A new size that the screen takes at the next write, as a terminal
  /// resized while the program runs.
  void ResizeAtNextWrite(uint8_t rows, uint8_t columns) {
    resizeRows_ = rows;
    resizeColumns_ = columns;
  }

  /// Queues bytes for ReadKey; an extended key is queued as 0 and its scan
  /// code. Bytes past kMaxKeys are dropped. ReadKey on an empty queue gives
  /// kKeyWhenEmpty, as a test cannot wait for a key.
  void QueueKeys(const uint8_t* keys, size_t count);
  void QueueKey(uint8_t key) { QueueKeys(&key, 1); }
  size_t QueuedKeys() const { return keyCount_ - keyNext_; }

  size_t Activations() const { return activations_; }
  size_t Scrolls() const { return scrolls_; }
  size_t Flushes() const { return flushes_; }
  bool Ended() const { return ended_; }

  void Begin(Screen& screen) override;
  void Activate(Screen&) override { ++activations_; }
  void FollowSize(Screen& screen) override;
  void CellWritten(const Screen&, uint8_t, uint8_t) override {}
  void CursorMoved(const Screen&) override {}
  void ScrolledUp(const Screen&, uint8_t) override { ++scrolls_; }
  void Flush() override { ++flushes_; }
  uint8_t ReadKey(uint8_t* pendingScan) override;
  void DiscardKeys() override { keyCount_ = keyNext_ = 0; }
  void End() override { ended_ = true; }

 private:
  uint8_t NextKey();

  uint8_t rows_ = kDefaultRows;
  uint8_t columns_ = kColumns;
  uint8_t resizeRows_ = 0;  // 0: no resize waits
  uint8_t resizeColumns_ = 0;
  uint8_t cursorRow_ = 0;
  uint8_t cursorColumn_ = 0;
  uint8_t cellAttribute_ = kStartAttribute;
  uint8_t cellCharacter_ = ' ';
  uint8_t keys_[kMaxKeys] = {};
  size_t keyCount_ = 0;
  size_t keyNext_ = 0;
  size_t activations_ = 0;
  size_t scrolls_ = 0;
  size_t flushes_ = 0;
  bool ended_ = false;
};

}  // namespace console
