// The advertisement on the in-memory screen, row by row against the row
// table: the attributes along each row in the order of its codes, the
// widths, the panel's frame, the rule, the marks and the prompt; painted
// from the top of a clear screen and from the bottom row, and with other
// start-up attributes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adscreen/adscreen.h"
#include "tests/adscreen/screen_fixture.h"
#include "tests/common/run_to_halt.h"

namespace {

using adscreen_test::kUnwritten;
using adscreen_test::ScreenTest;

constexpr uint8_t kRows = 22;
constexpr uint8_t kFullBlock = 0xDB, kLowerHalf = 0xDC, kUpperHalf = 0xDF;
constexpr uint8_t kLeftHalf = 0xDD, kRightHalf = 0xDE;

// One row of the row table: its codes in order, whether characters stand
// ahead of the first code (and so take the start-up attribute), and the
// visible width.
struct TableRow {
  std::vector<uint8_t> codes;
  bool startupAhead;
  uint8_t width;
};

const TableRow kTable[kRows] = {
    {{}, false, 0},                                                                         // 1
    {{0x00, 0x07, 0x09, 0x07}, false, 14},                                                  // 2
    {{0x09, 0x79, 0x09, 0x07}, false, 15},                                                  // 3
    {{0x09, 0x49, 0x4C, 0x40, 0x07}, true, 78},                                             // 4
    {{0x79, 0x09, 0x79, 0x09, 0x79, 0x09, 0x07, 0x47, 0x4C, 0x40, 0x4C, 0x4C, 0x40, 0x07},  // 5
     true,
     78},
    {{0x09, 0x07, 0x09, 0x07, 0x09, 0x07, 0x47, 0x4C, 0x40, 0x4E, 0x4E, 0x4C, 0x40, 0x07},  // 6
     true,
     78},
    {{0x79, 0x09, 0x79, 0x09, 0x07, 0x09, 0x07, 0x47, 0x4C, 0x40, 0x4B, 0x4C, 0x40, 0x07},  // 7
     true,
     78},
    {{0x09, 0x07, 0x09, 0x07, 0x09, 0x07, 0x09, 0x07, 0x47, 0x4C, 0x40, 0x40, 0x4C, 0x40,  // 8
      0x07},
     true,
     78},
    {{0x00, 0x79, 0x09, 0x79, 0x09, 0x79, 0x09, 0x07, 0x09, 0x07, 0x47, 0x4C, 0x4C, 0x40,  // 9
      0x07},
     false,
     78},
    {{0x09, 0x07, 0x09, 0x07}, true, 32},                                // 10
    {{0x09, 0x01, 0x07}, false, 78},                                     // 11
    {{0x09, 0x0B, 0x09, 0x07}, true, 73},                                // 12
    {{0x03, 0x07}, true, 74},                                            // 13
    {{0x02, 0x0F, 0x02, 0x0F, 0x02, 0x0F, 0x02, 0x0F, 0x07}, true, 73},  // 14
    {{0x05, 0x0D, 0x05, 0x0D, 0x07}, true, 75},                          // 15
    {{}, false, 0},                                                      // 16
    {{0x08, 0x07}, false, 77},                                           // 17
    {{0x08, 0x07}, false, 77},                                           // 18
    {{0x08, 0x07}, false, 77},                                           // 19
    {{0x08, 0x07}, false, 75},                                           // 20
    {{}, false, 0},                                                      // 21
    {{0x87, 0x07}, true, 47},                                            // 22
};

// The attributes a row shows along its written cells: the start-up
// attribute when characters stand ahead of the first code, then each
// code's, neighbours that are equal merged, without the last code, which
// only the line end follows.
std::vector<uint8_t> ExpectedRuns(const TableRow& row, uint8_t startup) {
  std::vector<uint8_t> runs;
  if (row.startupAhead) runs.push_back(startup);
  for (size_t i = 0; i + 1 < row.codes.size(); ++i) {
    if (runs.empty() || runs.back() != row.codes[i]) runs.push_back(row.codes[i]);
  }
  return runs;
}

// One cell of the panel table: a glyph in an attribute over columns
// `first` to `last`, counted from 1.
struct PanelCells {
  uint8_t first;
  uint8_t last;
  uint8_t character;
  uint8_t attribute;
};

class AdvertisementTest : public ScreenTest {
 protected:
  // Paints the advertisement and reads one key; the exit code.
  int Paint() {
    output_.QueueKey('x');
    return test_support::RunToHalt([] { adscreen::RunAdscreen(); });
  }

  // The attributes along columns 0 to width - 1 of `row`, neighbours that
  // are equal merged.
  static std::vector<uint8_t> Runs(uint8_t row, uint8_t width) {
    std::vector<uint8_t> runs;
    for (uint8_t column = 0; column < width; ++column) {
      const uint8_t attribute = CellAt(row, column).attribute;
      if (runs.empty() || runs.back() != attribute) runs.push_back(attribute);
    }
    return runs;
  }

  // Checks runs of cells of screen row `screenRow`, counted from 0.
  static void ExpectCells(uint8_t screenRow, const std::vector<PanelCells>& cells) {
    for (const PanelCells& run : cells) {
      for (uint8_t column = run.first; column <= run.last; ++column) {
        SCOPED_TRACE(testing::Message() << "column " << int{column});
        EXPECT_EQ(CellAt(screenRow, column - 1).character, run.character);
        EXPECT_EQ(CellAt(screenRow, column - 1).attribute, run.attribute);
      }
    }
  }

  static void ExpectRowsAgainstTheTable(uint8_t firstScreenRow, uint8_t startup) {
    for (uint8_t row = 1; row <= kRows; ++row) {
      SCOPED_TRACE(testing::Message() << "row " << int{row});
      const uint8_t screenRow = firstScreenRow + row - 1;
      const TableRow& table = kTable[row - 1];
      EXPECT_EQ(WrittenWidth(screenRow), table.width);
      EXPECT_EQ(Runs(screenRow, table.width), ExpectedRuns(table, startup));
    }
  }
};

TEST_F(AdvertisementTest, FromTheTopOfAClearScreenEveryRowFollowsTheTable) {
  Start(25, 0, 0);
  EXPECT_EQ(Paint(), 0);
  ExpectRowsAgainstTheTable(0, 0x07);
  EXPECT_EQ(output_.Scrolls(), 0u);
  EXPECT_EQ(console::CurrentScreen().cursorRow, 22);
  EXPECT_EQ(console::CurrentScreen().cursorColumn, 0);
  EXPECT_EQ(WrittenWidth(22), 0);
  EXPECT_EQ(output_.QueuedKeys(), 0u);
  EXPECT_EQ(console::TextAttr(), 0x07);
}

TEST_F(AdvertisementTest, ThePanelHasItsFrameAtItsColumns) {
  Start(25, 0, 0);
  ASSERT_EQ(Paint(), 0);
  const uint8_t space = ' ';
  // Rows 4 to 9 of the table are screen rows 3 to 8.
  const std::vector<PanelCells> rows[6] = {
      {{36, 36, space, 0x49},
       {37, 37, 0xD5, 0x4C},
       {38, 76, 0xCD, 0x40},
       {77, 77, 0xB8, 0x40},
       {78, 78, space, 0x40}},
      {{36, 36, space, 0x47},
       {37, 37, 0xB3, 0x4C},
       {38, 38, space, 0x4C},
       {39, 39, 0xD6, 0x40},
       {40, 74, 0xC4, 0x4C},
       {75, 75, 0xB7, 0x4C},
       {76, 76, space, 0x4C},
       {77, 77, 0xB3, 0x40},
       {78, 78, space, 0x40}},
      {{36, 36, space, 0x47},
       {37, 37, 0xB3, 0x4C},
       {38, 38, space, 0x4C},
       {39, 39, 0xBA, 0x40},
       {40, 45, space, 0x40},
       {75, 75, 0xBA, 0x4C},
       {76, 76, space, 0x4C},
       {77, 77, 0xB3, 0x40},
       {78, 78, space, 0x40}},
      {{36, 36, space, 0x47},
       {37, 37, 0xB3, 0x4C},
       {38, 38, space, 0x4C},
       {39, 39, 0xBA, 0x40},
       {40, 44, space, 0x40},
       {70, 74, space, 0x4C},
       {75, 75, 0xBA, 0x4C},
       {76, 76, space, 0x4C},
       {77, 77, 0xB3, 0x40},
       {78, 78, space, 0x40}},
      {{36, 36, space, 0x47},
       {37, 37, 0xB3, 0x4C},
       {38, 38, space, 0x4C},
       {39, 39, 0xD3, 0x40},
       {40, 74, 0xC4, 0x40},
       {75, 75, 0xBD, 0x4C},
       {76, 76, space, 0x4C},
       {77, 77, 0xB3, 0x40},
       {78, 78, space, 0x40}},
      {{36, 36, space, 0x47},
       {37, 37, 0xD4, 0x4C},
       {38, 76, 0xCD, 0x4C},
       {77, 77, 0xBE, 0x40},
       {78, 78, space, 0x40}},
  };
  for (uint8_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i + 4);
    ExpectCells(3 + i, rows[i]);
  }
  // The board's name in yellow from column 46, its number and hours in
  // light cyan over columns 45 to 69.
  EXPECT_NE(CellAt(5, 45).character, ' ');
  for (uint8_t column = 46; column <= 74; ++column)
    EXPECT_EQ(CellAt(5, column - 1).attribute, 0x4E);
  EXPECT_NE(CellAt(6, 44).character, ' ');
  EXPECT_NE(CellAt(6, 68).character, ' ');
  for (uint8_t column = 45; column <= 69; ++column)
    EXPECT_EQ(CellAt(6, column - 1).attribute, 0x4B);
}

TEST_F(AdvertisementTest, TheRuleTheMarksAndThePrompt) {
  Start(25, 0, 0);
  ASSERT_EQ(Paint(), 0);
  SCOPED_TRACE("row 11");
  ExpectCells(10, {{1, 1, ' ', 0x09}, {2, 78, 0xCD, 0x01}});
  SCOPED_TRACE("row 12");
  ExpectCells(11, {{1, 6, ' ', 0x07},
                   {7, 7, 0xFE, 0x09},
                   {8, 8, ' ', 0x0B},
                   {72, 72, ' ', 0x0B},
                   {73, 73, 0xFE, 0x09}});
  SCOPED_TRACE("row 22");
  ExpectCells(21, {{1, 34, ' ', 0x07}});
  EXPECT_EQ(Characters(21, 34, 13), "Press Any Key");
  for (uint8_t column = 35; column <= 47; ++column)
    EXPECT_EQ(CellAt(21, column - 1).attribute, 0x87);
}

// Rows 14 and 15: entries of a label, a colon and a space in one colour
// and a value in another, parted by a bullet between spaces.
TEST_F(AdvertisementTest, TheNetworkAndContactRowsAreLabelledEntries) {
  struct Case {
    uint8_t screenRow;
    uint8_t firstColumn;  // counted from 1
    uint8_t labelAttribute;
    uint8_t valueAttribute;
    size_t entries;
  };
  const Case cases[] = {{13, 7, 0x02, 0x0F, 4}, {14, 4, 0x05, 0x0D, 2}};
  Start(25, 0, 0);
  ASSERT_EQ(Paint(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.screenRow + 1);
    ExpectCells(c.screenRow, {{1, static_cast<uint8_t>(c.firstColumn - 1), ' ', 0x07}});
    const uint8_t width = WrittenWidth(c.screenRow);
    size_t labels = 0;
    size_t bullets = 0;
    for (uint8_t column = c.firstColumn - 1; column < width; ++column) {
      const console::Cell& cell = CellAt(c.screenRow, column);
      ASSERT_TRUE(cell.attribute == c.labelAttribute || cell.attribute == c.valueAttribute);
      const bool labelEnds = cell.attribute == c.labelAttribute &&
                             CellAt(c.screenRow, column + 1).attribute != c.labelAttribute;
      if (labelEnds) {
        ++labels;
        EXPECT_EQ(Characters(c.screenRow, column - 1, 2), ": ");
      }
      if (cell.character == 0xF9) {
        ++bullets;
        EXPECT_EQ(cell.attribute, c.valueAttribute);
        EXPECT_EQ(Characters(c.screenRow, column - 1, 3), " \xF9 ");
      }
    }
    EXPECT_EQ(labels, c.entries);
    EXPECT_EQ(bullets, c.entries - 1);
  }
}

// The logo is drawn with block glyphs only; right half blocks shade the
// left edges (in 79 or 07, or the start-up attribute ahead of the codes);
// rows 5 to 9 end the last stroke with a left half block in 07 at column
// 34 and a space at 35.
TEST_F(AdvertisementTest, TheLogoIsBlockGlyphsWithShadedEdges) {
  Start(25, 0, 0, 0x07);
  ASSERT_EQ(Paint(), 0);
  for (uint8_t screenRow = 1; screenRow <= 9; ++screenRow) {
    SCOPED_TRACE(testing::Message() << "row " << screenRow + 1);
    const uint8_t width = WrittenWidth(screenRow) < 35 ? WrittenWidth(screenRow) : 35;
    for (uint8_t column = 0; column < width; ++column) {
      SCOPED_TRACE(testing::Message() << "column " << column + 1);
      const console::Cell& cell = CellAt(screenRow, column);
      switch (cell.character) {
        case ' ':
          EXPECT_EQ(cell.attribute & 0xF0, 0x00);  // nothing shows on black
          break;
        case kFullBlock:
        case kLeftHalf:
          EXPECT_TRUE(cell.attribute == 0x09 || cell.attribute == 0x79 || cell.attribute == 0x07);
          break;
        case kRightHalf:
          EXPECT_TRUE(cell.attribute == 0x79 || cell.attribute == 0x07);
          break;
        case kLowerHalf:
          EXPECT_TRUE(screenRow == 1 || screenRow == 3 || screenRow == 4);
          break;
        case kUpperHalf:
          EXPECT_TRUE(screenRow == 9 || screenRow == 6 || screenRow == 7);
          break;
        default:
          ADD_FAILURE() << "glyph " << int{cell.character};
      }
    }
  }
  for (uint8_t screenRow = 4; screenRow <= 8; ++screenRow) {
    SCOPED_TRACE(testing::Message() << "row " << screenRow + 1);
    ExpectCells(screenRow, {{34, 34, kLeftHalf, 0x07}, {35, 35, ' ', 0x07}});
  }
  ExpectCells(3, {{33, 35, ' ', 0x09}});
  ExpectCells(8, {{1, 4, ' ', 0x00}});
}

// The start-up attribute reaches only what stands ahead of each row's
// first code: the leading blanks of rows 4 to 8, 10 and 12 to 15, the
// first right half block of rows 4, 6 and 8, and the prompt's 34 blanks.
TEST_F(AdvertisementTest, AnotherStartupAttributeColoursOnlyWhatStandsAheadOfTheCodes) {
  struct Case {
    const char* name;
    uint8_t cellAttribute;
    uint8_t startup;
  };
  const Case cases[] = {{"yellow on blue", 0x1E, 0x1E}, {"with the blink bit", 0x9E, 0x1E}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(25, 0, 0, c.cellAttribute);
    ASSERT_EQ(Paint(), 0);
    ExpectRowsAgainstTheTable(0, c.startup);
    for (uint8_t row : {4, 6, 8}) {
      SCOPED_TRACE(testing::Message() << "row " << int{row});
      uint8_t column = 0;
      while (CellAt(row - 1, column).character == ' ') ++column;
      EXPECT_EQ(CellAt(row - 1, column).character, kRightHalf);
      EXPECT_EQ(CellAt(row - 1, column).attribute, c.startup);
    }
    ExpectCells(21, {{1, 34, ' ', c.startup}});
  }
}

TEST_F(AdvertisementTest, FromTheBottomRowEachLineEndScrolls) {
  struct Case {
    const char* name;
    uint8_t startup;
  };
  const Case cases[] = {{"in 07", 0x07}, {"in 1E", 0x1E}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The painting from the top of the screen, to compare with.
    Start(25, 0, 0, c.startup);
    ASSERT_EQ(Paint(), 0);
    const console::Screen top = console::CurrentScreen();
    Start(25, 24, 0, c.startup);
    ASSERT_EQ(Paint(), 0);
    EXPECT_EQ(output_.Scrolls(), size_t{kRows});
    EXPECT_EQ(console::CurrentScreen().cursorRow, 24);
    EXPECT_EQ(console::CurrentScreen().cursorColumn, 0);
    // Row 1 is the row the cursor started on, as it was; rows 2 to 22 were
    // brought in by line ends, cleared in 07, or in the start-up attribute
    // after the blank rows 1, 16 and 21.
    for (uint8_t column = 0; column < console::kColumns; ++column) {
      EXPECT_EQ(CellAt(2, column).character, kUnwritten);
      EXPECT_EQ(CellAt(2, column).attribute, c.startup);
    }
    for (uint8_t row = 2; row <= kRows; ++row) {
      SCOPED_TRACE(testing::Message() << "row " << int{row});
      const uint8_t screenRow = row + 1;
      const uint8_t width = kTable[row - 1].width;
      const uint8_t cleared = (row == 2 || row == 17 || row == 22) ? c.startup : 0x07;
      for (uint8_t column = 0; column < console::kColumns; ++column) {
        SCOPED_TRACE(testing::Message() << "column " << column + 1);
        const console::Cell& cell = CellAt(screenRow, column);
        if (column < width) {
          EXPECT_EQ(cell.character, top.At(row - 1, column).character);
          EXPECT_EQ(cell.attribute, top.At(row - 1, column).attribute);
        } else {
          EXPECT_EQ(cell.character, ' ');
          EXPECT_EQ(cell.attribute, cleared);
        }
      }
    }
    for (uint8_t column = 0; column < console::kColumns; ++column) {
      EXPECT_EQ(CellAt(24, column).attribute, 0x07);
    }
  }
}

// On a screen W columns wide each row wraps where the screen wraps it: a
// row of width w takes w / W + 1 screen rows (a row of exactly W columns
// leaves a blank one, as on the PC), and its character i stands at column
// i % W of its (i / W)-th screen row, in the cell the 80-column painting
// has at column i. Started on the top row and on the bottom row.
TEST_F(AdvertisementTest, AtAnyWidthTheRowsWrapWhereTheScreenWrapsThem) {
  Start(25, 0, 0);
  ASSERT_EQ(Paint(), 0);
  const console::Screen wide = console::CurrentScreen();
  constexpr int kScreenRows = 25;
  for (const uint8_t columns : {40, 60, 80, 132}) {
    for (const int startRow : {0, kScreenRows - 1}) {
      SCOPED_TRACE(testing::Message() << columns << " columns, from row " << startRow + 1);
      Start(kScreenRows, static_cast<uint8_t>(startRow), 0, 0x07, kUnwritten, columns);
      ASSERT_EQ(Paint(), 0);
      // The screen rows each table row lands on, counted from the start.
      std::vector<int> firstLine;
      int lines = 0;
      for (const TableRow& row : kTable) {
        firstLine.push_back(lines);
        lines += row.width / columns + 1;
      }
      // The cursor ends `lines` rows below where it started; what lies
      // beyond the bottom row has scrolled up.
      const int scrolled =
          startRow + lines > kScreenRows - 1 ? startRow + lines - (kScreenRows - 1) : 0;
      EXPECT_EQ(output_.Scrolls(), size_t(scrolled));
      EXPECT_EQ(console::CurrentScreen().columns, columns);
      EXPECT_EQ(console::CurrentScreen().cursorRow, startRow + lines - scrolled);
      EXPECT_EQ(console::CurrentScreen().cursorColumn, 0);
      for (uint8_t row = 0; row < kRows; ++row) {
        for (uint8_t i = 0; i < kTable[row].width; ++i) {
          const int screenRow = startRow + firstLine[row] + i / columns - scrolled;
          if (screenRow < 0) continue;  // scrolled off the top
          SCOPED_TRACE(testing::Message() << "row " << row + 1 << " column " << i + 1);
          const console::Cell& cell = CellAt(static_cast<uint8_t>(screenRow), i % columns);
          EXPECT_EQ(cell.character, wide.At(row, i).character);
          EXPECT_EQ(cell.attribute, wide.At(row, i).attribute);
        }
      }
    }
  }
}

TEST_F(AdvertisementTest, AnyKeyEndsItWithZero) {
  struct Case {
    const char* name;
    std::vector<uint8_t> keys;
  };
  const Case cases[] = {
      {"an ordinary key", {'q'}}, {"Enter", {0x0D}}, {"an extended key", {0, 0x48}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(25, 0, 0);
    output_.QueueKeys(c.keys.data(), c.keys.size());
    EXPECT_EQ(test_support::RunToHalt([] { adscreen::RunAdscreen(); }), 0);
    EXPECT_EQ(output_.QueuedKeys(), 0u);
    EXPECT_TRUE(output_.Ended());
  }
}

TEST_F(AdvertisementTest, CtrlCAtTheWaitWritesCaretCAndEndsWith255) {
  Start(25, 0, 0);
  output_.QueueKey(0x03);
  EXPECT_EQ(test_support::RunToHalt([] { adscreen::RunAdscreen(); }), 255);
  EXPECT_EQ(Characters(22, 0, 3), std::string("^C") + static_cast<char>(kUnwritten));
  EXPECT_EQ(console::CurrentScreen().cursorRow, 23);
  EXPECT_TRUE(output_.Ended());
}

TEST_F(AdvertisementTest, CtrlCWhilePaintingStopsAtTheEndOfTheWrite) {
  Start(25, 0, 0);
  output_.QueueKey('x');
  dos_.RaiseBreak();
  EXPECT_EQ(test_support::RunToHalt([] { adscreen::RunAdscreen(); }), 255);
  // The first write, row 1's line end, is followed by "^C" and a line end;
  // nothing of the rows after it is written.
  EXPECT_EQ(Characters(1, 0, 3), std::string("^C") + static_cast<char>(kUnwritten));
  for (uint8_t row = 2; row < 25; ++row) EXPECT_EQ(WrittenWidth(row), 0) << int{row};
  EXPECT_EQ(output_.QueuedKeys(), 0u);  // the break empties the keyboard buffer
}

}  // namespace

namespace {

// The rows are shown in one piece and the prompt in another, not write by
// write: the output is flushed once for each, once at the key read (with
// nothing left to send) and once at the end.
TEST_F(AdvertisementTest, TheRowsAndThePromptAreEachShownInOnePiece) {
  Start(25, 0, 0);
  EXPECT_EQ(Paint(), 0);
  EXPECT_EQ(output_.Flushes(), 4u);
}

}  // namespace
