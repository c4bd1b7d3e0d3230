// The door's writer: whatever grid of cells it is given, the bytes it
// sends draw those cells again on an ANSI terminal (the test's own, in
// tests/common/ansi_screen.h), each row placed by a cursor move, with no
// wrap and nothing the terminal does not know; and a --door run sends
// exactly the cells the screen model holds.
#include "adscreen/door_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adscreen/adscreen.h"
#include "adscreen/command_line.h"
#include "console/console.h"
#include "console/cp437.h"
#include "tests/adscreen/screen_fixture.h"
#include "tests/common/ansi_screen.h"
#include "tests/common/run_to_halt.h"

namespace {

using adscreen::CellGrid;
using adscreen::DoorStyle;
using console::GlyphEncoding;

// Every character and every attribute, in a pattern that puts each
// attribute beside many others, and rows whose ends are blanks in 07 (left
// to the clear) or blanks in another colour (sent).
std::vector<console::Cell> EveryCell(int rows, int columns) {
  std::vector<console::Cell> cells(static_cast<size_t>(rows * columns));
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const int n = row * columns + column;
      console::Cell& cell = cells[static_cast<size_t>(n)];
      cell.character = static_cast<uint8_t>(n % 256);
      cell.attribute = static_cast<uint8_t>((n * 7 + row) % 256);
      if (row % 3 == 0 && (column < 4 || column > 70)) cell = console::Cell{' ', 0x07};
      if (row % 3 == 1 && column > 75) cell = console::Cell{' ', 0x1F};
    }
  }
  return cells;
}

std::string Sent(const CellGrid& grid, const DoorStyle& style, uint16_t rows) {
  dos::FakeDos dos;
  rt::StartRunTime(dos, 1024);
  adscreen::BeginDoorPaint(style);
  adscreen::PutDoorRows(grid, 0, rows, 0);
  adscreen::PutDoorCursor(24, 0);
  adscreen::SendDoorPaint();
  return dos.StandardOutput();
}

// What the caller sees of a cell: code page 437 stands in for the bytes
// that would act on a terminal; without colours every cell is in 07.
test_support::AnsiCell Seen(const console::Cell& cell, const DoorStyle& style) {
  const bool control = cell.character < 0x20 || cell.character == 0x7F;
  test_support::AnsiCell seen{cell.character, style.colours ? cell.attribute : uint8_t{0x07}};
  if (control && style.glyphs == GlyphEncoding::kCp437) seen.character = console::kControlStandIn;
  // In UTF-8 a glyph is read back as the byte that draws it: 0x00 draws a
  // blank, as the space does.
  if (style.glyphs == GlyphEncoding::kUtf8) {
    uint8_t byte = 0;
    EXPECT_TRUE(console::Cp437Of(console::Cp437Glyph(cell.character), &byte));
    seen.character = byte;
  }
  return seen;
}

TEST(DoorScreenTest, TheBytesSentDrawTheGridAgainInEachStyle) {
  struct Case {
    const char* name;
    DoorStyle style;
  };
  const Case cases[] = {
      {"code page 437, colours", {GlyphEncoding::kCp437, true}},
      {"UTF-8, colours", {GlyphEncoding::kUtf8, true}},
      {"code page 437, NO_COLOR", {GlyphEncoding::kCp437, false}},
      {"UTF-8, NO_COLOR", {GlyphEncoding::kUtf8, false}},
  };
  const std::vector<console::Cell> cells = EveryCell(25, 80);
  const CellGrid grid{cells.data(), 25, 80, 80};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Sent(grid, c.style, 25);
    test_support::AnsiScreen screen;
    screen.Draw(bytes, c.style.glyphs == GlyphEncoding::kUtf8);
    EXPECT_EQ(screen.Others(), 0);
    EXPECT_EQ(screen.Wraps(), 0);
    EXPECT_EQ(screen.Clears(), 1);
    EXPECT_EQ(screen.SgrSequences() > 0, c.style.colours);
    EXPECT_EQ(bytes.find("\x1b[") == 0, true);
    int wrong = 0;
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        const test_support::AnsiCell want = Seen(grid.At(row, column), c.style);
        if (screen.At(row, column) == want || ++wrong > 3) continue;
        ADD_FAILURE() << "row " << row << " column " << column << ": "
                      << int(screen.At(row, column).character) << "/"
                      << int(screen.At(row, column).attribute) << " for " << int(want.character)
                      << "/" << int(want.attribute);
      }
    }
    EXPECT_EQ(screen.CursorRow(), 24);
    EXPECT_EQ(screen.CursorColumn(), 0);
    // The caller's terminal is left in its own colours.
    if (c.style.colours) {
      test_support::AnsiScreen after = screen;
      after.Draw("x", false);
      EXPECT_EQ(after.At(24, 0).attribute, 0x07);
    }
  }
}

// The caller's screen is 80 x 25: a wider grid is cut at column 80, rows
// past the 25th are not sent, and a row of blanks in 07 costs no byte.
TEST(DoorScreenTest, AGridLargerThanTheCallersScreenIsCutAndEmptyRowsCostNothing) {
  std::vector<console::Cell> cells(static_cast<size_t>(30 * 100));
  const CellGrid grid{cells.data(), 30, 100, 100};
  for (int row = 0; row < 30; ++row) cells[static_cast<size_t>(row * 100 + 90)].character = 'W';
  const DoorStyle style;
  EXPECT_EQ(Sent(grid, style, 30), "\x1b[0m\x1b[2J\x1b[H\x1b[25;1H");
  cells[static_cast<size_t>(29 * 100 + 3)].character = 'X';  // row 30: off the screen
  cells[static_cast<size_t>(2 * 100 + 79)] = console::Cell{'Y', 0x4E};
  EXPECT_EQ(Sent(grid, style, 30), "\x1b[0m\x1b[2J\x1b[H\x1b[3;80H\x1b[1;33;41mY\x1b[0m\x1b[25;1H");
}

class DoorRunTest : public adscreen_test::ScreenTest {};

// A --door run paints into the model of the caller's cleared screen and
// sends it: the built-in advertisement from the top, and a file's rows;
// what the caller's terminal draws is the model, cell by cell, and the
// cursor ends below the prompt.
TEST_F(DoorRunTest, TheCallerIsSentTheCellsOfTheModel) {
  struct Case {
    const char* name;
    std::string file;
    adscreen::GlyphChoice glyphs;
  };
  std::string tall;
  for (int i = 0; i < 30; ++i)
    tall += "`1" + std::string(1, "0123456789ABCDEF"[i % 16]) + "row " + std::to_string(i) + "\r\n";
  const Case cases[] = {
      {"built-in", "", adscreen::GlyphChoice::kLocale},
      {"built-in, UTF-8", "", adscreen::GlyphChoice::kUtf8},
      {"a file that scrolls the screen", tall, adscreen::GlyphChoice::kLocale},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos::FakeDos dos;
    rt::StartRunTime(dos, 1024);
    Start(25, 0, 0, 0x07, ' ');
    adscreen::RunSettings settings;
    settings.mode = adscreen::RunMode::kDoor;
    settings.glyphs = c.glyphs;
    if (!c.file.empty()) {
      dos.AddFile("AD.TXT", c.file);
      settings.fileName = rt::MakeCounted("AD.TXT");
    }
    output_.QueueKey('k');
    ASSERT_EQ(test_support::RunToHalt([&] { adscreen::RunAdscreen(settings); }), 0);
    const console::Screen& model = console::CurrentScreen();
    test_support::AnsiScreen screen;
    screen.Draw(dos.StandardOutput(), c.glyphs == adscreen::GlyphChoice::kUtf8);
    EXPECT_EQ(screen.Others(), 0);
    EXPECT_EQ(screen.Wraps(), 0);
    int wrong = 0;
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        const console::Cell& cell = model.At(row, column);
        if (screen.At(row, column) == test_support::AnsiCell{cell.character, cell.attribute} ||
            ++wrong > 3)
          continue;
        ADD_FAILURE() << "row " << row << " column " << column;
      }
    }
    EXPECT_EQ(screen.CursorRow(), model.cursorRow);
    EXPECT_EQ(screen.CursorColumn(), model.cursorColumn);
    EXPECT_NE(dos.StandardOutput().find("Press Any Key"), std::string::npos);
    console::CloseConsole();
  }
}

}  // namespace
