// The console when there is no terminal (cron, CI, a pipe): the glyphs
// written go to a descriptor, normally standard error, as text without
// colours (UTF-8, or code page 437 as the locale says), one line of text for each row the cursor
// moves down.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/console_output.h"
#include "console/cp437.h"
#include "console/screen.h"

namespace console {

class PlainOutput final : public ConsoleOutput {
 public:
  /// What a key read gives at once: there is no keyboard to wait for.
  static constexpr uint8_t kKey = kEnterKey;

  /// Writes to `fd`, which stays the caller's, the glyphs in `glyphs`.
  explicit PlainOutput(int fd, GlyphEncoding glyphs = GlyphEncoding::kUtf8);

  void Begin(Screen& screen) override;
  void CellWritten(const Screen& screen, uint8_t row, uint8_t column) override;
  void RunWritten(const Screen& screen, uint8_t row, uint8_t column, uint8_t count) override;
  void CursorMoved(const Screen& screen) override;
  void ScrolledUp(const Screen& screen, uint8_t attribute) override;
  void Flush() override;
  uint8_t ReadKey(uint8_t* pendingScan) override;
  void DiscardKeys() override {}
  void End() override { Flush(); }

 private:
  // Room for the lister's usage screen in UTF-8 (about 1200 bytes), which
  // goes out in one write.
  static constexpr size_t kBufferSize = 2048;

  void Put(const char* bytes, size_t count);
  void ShowCharacter(uint8_t character);

  int fd_;
  GlyphEncoding glyphs_;
  uint8_t row_ = 0;  // the cursor row the text has reached
  char buffer_[kBufferSize];
  size_t buffered_ = 0;
};

}  // namespace console
