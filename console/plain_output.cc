#include "console/plain_output.h"

#include "console/cp437.h"
#include "console/host_write.h"

namespace console {

PlainOutput::PlainOutput(int fd, GlyphEncoding glyphs) : fd_(fd), glyphs_(glyphs) {}

// The screen starts empty at the top; nothing is known of it.
void PlainOutput::Begin(Screen& screen) {
  screen.rows = kDefaultRows;
  screen.cursorRow = 0;
  screen.cursorColumn = 0;
  row_ = 0;
  buffered_ = 0;
}

// Printable ASCII is itself in either encoding: the usual glyph goes
// straight into the buffer.
inline void PlainOutput::ShowCharacter(uint8_t character) {
  if (character >= 0x20 && character < 0x7F && buffered_ < kBufferSize) {
    buffer_[buffered_++] = static_cast<char>(character);
    return;
  }
  char glyph[kMaxGlyphUtf8];
  Put(glyph, EncodeGlyph(character, glyphs_, glyph));
}

void PlainOutput::CellWritten(const Screen& screen, uint8_t row, uint8_t column) {
  ShowCharacter(screen.At(row, column).character);
}

void PlainOutput::RunWritten(const Screen& screen, uint8_t row, uint8_t column, uint8_t count) {
  const Cell* cells = &screen.At(row, column);
  for (uint8_t cell = 0; cell < count; ++cell) ShowCharacter(cells[cell].character);
}

// A move down (LF, the wrap after the last column, GotoXY to a lower row)
// ends a text line for each row; moves along or up the screen show nothing.
void PlainOutput::CursorMoved(const Screen& screen) {
  while (row_ < screen.cursorRow) {
    Put("\n", 1);
    ++row_;
  }
  row_ = screen.cursorRow;
}

void PlainOutput::ScrolledUp(const Screen& screen, uint8_t) {
  Put("\n", 1);
  row_ = screen.cursorRow;
}

void PlainOutput::Flush() {
  WriteAll(fd_, buffer_, buffered_);
  buffered_ = 0;
}

uint8_t PlainOutput::ReadKey(uint8_t*) {
  Flush();
  return kKey;
}

void PlainOutput::Put(const char* bytes, size_t count) {
  if (buffered_ + count > kBufferSize) Flush();
  for (size_t i = 0; i < count; ++i) buffer_[buffered_++] = bytes[i];
}

}  // namespace console
