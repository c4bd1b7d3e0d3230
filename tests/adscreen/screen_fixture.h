// The console over the in-memory screen and the fake DOS, for the
// writer's and the advertisement's tests: they read cells, cursor and
// scrolls straight from the screen model.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/memory_output.h"
#include "rt/counted_string.h"
#include "rt/runtime.h"
#include "tests/fake_dos/fake_dos.h"

namespace adscreen_test {

/// What the screen holds where nothing was written: a glyph the
/// advertisement never uses, so written blanks stand out.
inline constexpr uint8_t kUnwritten = 0xB0;

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { rt::StartRunTime(dos_, 1024); }
  void TearDown() override { console::CloseConsole(); }

  /// Starts the console on a screen of `rows` rows with the cursor at
  /// (`row`, `column`), counted from 0, every cell kUnwritten in
  /// `cellAttribute`.
  void Start(uint8_t rows = 25, uint8_t row = 0, uint8_t column = 0, uint8_t cellAttribute = 0x07,
             uint8_t cellCharacter = kUnwritten, uint8_t columns = console::kColumns) {
    output_.SetStart(rows, row, column, cellAttribute, cellCharacter);
    output_.SetColumns(columns);
    console::StartConsole(output_);
  }

  static const console::Cell& CellAt(uint8_t row, uint8_t column) {
    return console::CurrentScreen().At(row, column);
  }

  /// The characters of `count` cells of `row` from `column`.
  static std::string Characters(uint8_t row, uint8_t column, uint8_t count) {
    std::string text;
    for (uint8_t i = 0; i < count; ++i)
      text += static_cast<char>(CellAt(row, column + i).character);
    return text;
  }

  /// The number of columns of `row` written from its start: the columns
  /// up to the last one that is not kUnwritten.
  static uint8_t WrittenWidth(uint8_t row) {
    uint8_t width = console::CurrentScreen().columns;
    while (width > 0 && CellAt(row, width - 1).character == kUnwritten) --width;
    return width;
  }

  static rt::String255 Text(const std::string& text) {
    rt::String255 counted;
    counted.Assign(text.data(), text.size());
    return counted;
  }

  dos::FakeDos dos_;
  console::MemoryOutput output_;
};

}  // namespace adscreen_test
