// A small ANSI terminal for the tests: it takes the bytes a program sent
// to a caller's terminal and draws them into a grid of PC cells
// (character and attribute), as a board caller's ANSI terminal would, so
// that a test can compare them with the screen model. It knows what such
// a terminal knows (CUP, CUU/CUD/CUF/CUB, ED 2, EL, SGR 0, 1, 5, 22, 25,
// 30-37, 39, 40-47, 49, 90-97, CR, LF) and counts whatever else it meets,
// so a test can ask that nothing else was sent. Glyphs are code page 437
// bytes, or UTF-8 mapped back to code page 437.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/cp437.h"

namespace test_support {

struct AnsiCell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const AnsiCell& other) const {
    return character == other.character && attribute == other.attribute;
  }
};

class AnsiScreen {
 public:
  AnsiScreen(int rows = 25, int columns = 80)
      : rows_(rows), columns_(columns), cells_(static_cast<size_t>(rows * columns)) {}

  /// Draws `bytes`; with `utf8` the glyphs are read as UTF-8.
  void Draw(const std::string& bytes, bool utf8) {
    for (size_t at = 0; at < bytes.size();) {
      const auto byte = static_cast<uint8_t>(bytes[at]);
      if (byte == 0x1B) {
        at = Sequence(bytes, at);
      } else if (byte == '\r') {
        column_ = 0, pendingWrap_ = false, ++at;
      } else if (byte == '\n') {
        LineFeed(), ++at;
      } else if (byte < 0x20 || byte == 0x7F) {
        ++others_, ++at;  // a control byte that would act on a terminal
      } else if (utf8 && byte >= 0x80) {
        at = Utf8Glyph(bytes, at);
      } else {
        Glyph(byte), ++at;
      }
    }
  }

  const AnsiCell& At(int row, int column) const {
    return cells_[static_cast<size_t>(row * columns_ + column)];
  }
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  /// Sequences and control bytes that this terminal does not know.
  int Others() const { return others_; }
  /// How often a glyph went past the last column, where a terminal wraps
  /// (or does not): a program that places its rows never makes it do so.
  int Wraps() const { return wraps_; }
  int SgrSequences() const { return sgr_; }
  int Clears() const { return clears_; }

 private:
  static constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // its own inverse

  void LineFeed() {
    pendingWrap_ = false;
    if (row_ + 1 < rows_) {
      ++row_;
      return;
    }
    for (int row = 1; row < rows_; ++row) {
      for (int column = 0; column < columns_; ++column) Cell(row - 1, column) = Cell(row, column);
    }
    for (int column = 0; column < columns_; ++column) Cell(rows_ - 1, column) = AnsiCell{};
  }

  AnsiCell& Cell(int row, int column) {
    return cells_[static_cast<size_t>(row * columns_ + column)];
  }

  void Glyph(uint8_t character) {
    if (pendingWrap_) {
      ++wraps_;
      column_ = 0;
      LineFeed();
    }
    Cell(row_, column_) = AnsiCell{character, Attribute()};
    if (column_ + 1 < columns_) {
      ++column_;
    } else {
      pendingWrap_ = true;
    }
  }

  size_t Utf8Glyph(const std::string& bytes, size_t at) {
    const auto lead = static_cast<uint8_t>(bytes[at]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    uint32_t point = length == 4 ? lead & 0x07u : length == 3 ? lead & 0x0Fu : lead & 0x1Fu;
    for (size_t i = 1; i < length && at + i < bytes.size(); ++i)
      point = (point << 6) | (static_cast<uint8_t>(bytes[at + i]) & 0x3Fu);
    uint8_t character = 0;
    if (length == 1 || !console::Cp437Of(point, &character)) {
      ++others_;
      return at + 1;
    }
    Glyph(character);
    return at + length;
  }

  uint8_t Attribute() const {
    return static_cast<uint8_t>((blink_ ? 0x80 : 0) | (background_ << 4) | (bright_ ? 0x08 : 0) |
                                foreground_);
  }

  // ESC [ parameters final; anything else after an ESC is counted.
  size_t Sequence(const std::string& bytes, size_t at) {
    if (at + 1 >= bytes.size() || bytes[at + 1] != '[') {
      ++others_;
      return at + 1;
    }
    size_t end = at + 2;
    while (end < bytes.size() &&
           (static_cast<uint8_t>(bytes[end]) < 0x40 || static_cast<uint8_t>(bytes[end]) > 0x7E))
      ++end;
    if (end >= bytes.size()) {
      ++others_;
      return bytes.size();
    }
    std::vector<int> numbers(1, -1);
    bool plain = true;
    for (size_t i = at + 2; i < end; ++i) {
      const char c = bytes[i];
      if (c == ';') {
        numbers.push_back(-1);
      } else if (c >= '0' && c <= '9') {
        numbers.back() = (numbers.back() < 0 ? 0 : numbers.back() * 10) + (c - '0');
      } else {
        plain = false;
      }
    }
    if (!plain) {
      ++others_;
      return end + 1;
    }
    Act(bytes[end], numbers);
    return end + 1;
  }

  static int Number(const std::vector<int>& numbers, size_t index, int otherwise) {
    return index < numbers.size() && numbers[index] > 0 ? numbers[index] : otherwise;
  }

  void Act(char final, const std::vector<int>& numbers) {
    const int n = Number(numbers, 0, 1);
    switch (final) {
      case 'H':
      case 'f':
        row_ = std::min(Number(numbers, 0, 1), rows_) - 1;
        column_ = std::min(Number(numbers, 1, 1), columns_) - 1;
        break;
      case 'A':
        row_ = std::max(row_ - n, 0);
        break;
      case 'B':
        row_ = std::min(row_ + n, rows_ - 1);
        break;
      case 'C':
        column_ = std::min(column_ + n, columns_ - 1);
        break;
      case 'D':
        column_ = std::max(column_ - n, 0);
        break;
      case 'J':
        if (numbers[0] != 2) {
          ++others_;
          break;
        }
        ++clears_;
        for (AnsiCell& cell : cells_) cell = AnsiCell{' ', Attribute()};
        break;
      case 'K':
        for (int column = column_; column < columns_; ++column)
          Cell(row_, column) = AnsiCell{' ', Attribute()};
        break;
      case 'm':
        ++sgr_;
        for (int number : numbers) Select(number < 0 ? 0 : number);
        break;
      default:
        ++others_;
        return;
    }
    pendingWrap_ = false;
  }

  void Select(int number) {
    if (number == 0) {
      bright_ = blink_ = false, foreground_ = 7, background_ = 0;
    } else if (number == 1) {
      bright_ = true;
    } else if (number == 22) {
      bright_ = false;
    } else if (number == 5) {
      blink_ = true;
    } else if (number == 25) {
      blink_ = false;
    } else if (number >= 30 && number <= 37) {
      foreground_ = static_cast<uint8_t>(kAnsiOfPc[number - 30]);
    } else if (number == 39) {
      foreground_ = 7;
    } else if (number >= 40 && number <= 47) {
      background_ = static_cast<uint8_t>(kAnsiOfPc[number - 40]);
    } else if (number == 49) {
      background_ = 0;
    } else if (number >= 90 && number <= 97) {
      foreground_ = static_cast<uint8_t>(kAnsiOfPc[number - 90]), bright_ = true;
    } else {
      ++others_;
    }
  }

  int rows_;
  int columns_;
  std::vector<AnsiCell> cells_;
  int row_ = 0;
  int column_ = 0;
  bool pendingWrap_ = false;
  bool bright_ = false;
  bool blink_ = false;
  uint8_t foreground_ = 7;
  uint8_t background_ = 0;
  int others_ = 0;
  int wraps_ = 0;
  int sgr_ = 0;
  int clears_ = 0;
};

}  // namespace test_support
