// The screen model as the programs see it, over the in-memory output:
// cells, cursor, wrapping, scrolling, keys and Ctrl-Break.

#include "console/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/memory_output.h"
#include "console/plain_output.h"
#include "rt/halt.h"
#include "rt/runtime.h"
#include "tests/common/run_to_halt.h"
#include "tests/fake_dos/fake_dos.h"

namespace {

using console::CurrentScreen;

// Each test gets its own fake DOS and in-memory output. The assertions read cells and cursor from
// CurrentScreen(), the console's model, and ask output_ only for counts and state such as scrolls,
// flushes and queued keys.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { rt::StartRunTime(dos_, 1024); }
  // The console goes on using output_ after a start, so it is closed here, before the members are
  // destroyed. Some tests have already closed it or halted by now, so a second close must do no
  // harm.
  void TearDown() override { console::CloseConsole(); }

  // Kept out of SetUp because tests choose their own start state, and some start several times.
  // Row and column count from 0 here, while GotoXY, WhereX and WhereY count from 1 and GotoXY
  // takes the column first.
  void Start(uint8_t rows = 25, uint8_t row = 0, uint8_t column = 0, uint8_t cellAttribute = 0x07) {
    output_.SetStart(rows, row, column, cellAttribute);
    console::StartConsole(output_);
  }

  static void Write(const std::string& bytes) { console::WriteBytes(bytes.data(), bytes.size()); }

  static std::string RowText(uint8_t row) {
    std::string text;
    for (uint8_t column = 0; column < console::kColumns; ++column) {
      text += static_cast<char>(CurrentScreen().At(row, column).character);
    }
    return text;
  }

  // RowText gives a full row, so expected text is filled with spaces to the same width. The text
  // must not be longer than kColumns: the unsigned subtraction would wrap round to a huge count.
  static std::string Padded(const std::string& text) {
    return text + std::string(console::kColumns - text.size(), ' ');
  }

  static void ExpectCursor(uint8_t row, uint8_t column) {
    EXPECT_EQ(CurrentScreen().cursorRow, row);
    EXPECT_EQ(CurrentScreen().cursorColumn, column);
  }

  // A blank cell is a space in a given attribute. Both are checked, since a scroll must also
  // colour the row it brings in.
  static void ExpectBlankRow(uint8_t row, uint8_t attribute) {
    for (uint8_t column = 0; column < console::kColumns; ++column) {
      SCOPED_TRACE(column);
      EXPECT_EQ(CurrentScreen().At(row, column).character, ' ');
      EXPECT_EQ(CurrentScreen().At(row, column).attribute, attribute);
    }
  }

  dos::FakeDos dos_;
  console::MemoryOutput output_;
};

TEST_F(ConsoleTest, StartTakesTheCellUnderTheCursorWithoutBlink) {
  // The attribute 0x9E is 1001 1110 in binary; without the blink bit 0x80 it is 0x1E. Row 4 and
  // column 9, counted from 0, come back as WhereY 5 and WhereX 10.
  Start(30, 4, 9, 0x9E);
  EXPECT_EQ(CurrentScreen().rows, 30);
  EXPECT_EQ(console::WhereX(), 10);
  EXPECT_EQ(console::WhereY(), 5);
  EXPECT_EQ(console::TextAttr(), 0x1E);
}

TEST_F(ConsoleTest, GlyphsTakeTheAttributeInForceWhenWritten) {
  Start();
  Write("ab");
  // A new attribute holds for later glyphs only; the two cells already written keep 0x07.
  console::SetTextAttr(0x4E);
  Write("c");
  EXPECT_EQ(RowText(0), Padded("abc"));
  EXPECT_EQ(CurrentScreen().At(0, 0).attribute, 0x07);
  EXPECT_EQ(CurrentScreen().At(0, 1).attribute, 0x07);
  EXPECT_EQ(CurrentScreen().At(0, 2).attribute, 0x4E);
  ExpectCursor(0, 3);
}

TEST_F(ConsoleTest, ControlCharactersActAsOnThePc) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string row0;
    std::string row1;
    uint8_t cursorRow;
    uint8_t cursorColumn;
  };
  // A backspace only moves the cursor: "abc\b" still shows the c, and a glyph written next
  // replaces it. For "ab\ncd" the line feed goes from row 0, column 2 to row 1, column 2, so cd
  // fills columns 2 and 3 and the cursor ends at 4.
  const Case cases[] = {
      {"CR returns to column 0", "abc\r", "abc", "", 0, 0},
      {"CR then a glyph overwrites", "abc\rX", "Xbc", "", 0, 1},
      {"LF keeps the column", "ab\ncd", "ab", "  cd", 1, 4},
      {"CR LF starts the next row", "ab\r\ncd", "ab", "cd", 1, 2},
      {"BS moves left one", "abc\b", "abc", "", 0, 2},
      {"BS then a glyph overwrites", "abc\bX", "abX", "", 0, 3},
      {"BS stops at column 0", "\b\bX", "X", "", 0, 1},
      {"BEL draws nothing", "a\ab", "ab", "", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new start for each case clears the cells and puts the cursor back at the top left, so no
    // case sees the one before.
    Start();
    Write(c.bytes);
    EXPECT_EQ(RowText(0), Padded(c.row0));
    EXPECT_EQ(RowText(1), Padded(c.row1));
    ExpectCursor(c.cursorRow, c.cursorColumn);
  }
}

TEST_F(ConsoleTest, OtherControlBytesAreStoredAsGlyphs) {
  Start();
  for (int byte = 0; byte < 0x20; ++byte) {
    // BEL, BS, LF and CR are acted on rather than stored, so they would break the count of one
    // column per byte.
    if (byte == 0x07 || byte == 0x08 || byte == 0x0A || byte == 0x0D) continue;
    SCOPED_TRACE(byte);
    const uint8_t column = CurrentScreen().cursorColumn;
    const char character = static_cast<char>(byte);
    // Written by length, because the first byte is 0 and would end a C string at once.
    console::WriteBytes(&character, 1);
    EXPECT_EQ(CurrentScreen().At(0, column).character, byte);
    ExpectCursor(0, column + 1);
  }
  Write("\x7F\xFF");
  // The loop stored 32 - 4 = 28 glyphs in columns 0 to 27, so these two bytes land in columns 28
  // and 29.
  EXPECT_EQ(CurrentScreen().At(0, 28).character, 0x7F);
  EXPECT_EQ(CurrentScreen().At(0, 29).character, 0xFF);
}

TEST_F(ConsoleTest, WritingTheLastColumnMovesToTheNextRowAtOnce) {
  Start();
  console::GotoXY(80, 1);
  Write("X");
  EXPECT_EQ(CurrentScreen().At(0, 79).character, 'X');
  // The cursor does not wait at the right edge for another glyph. The next test rests on this too.
  ExpectCursor(1, 0);
}

TEST_F(ConsoleTest, EightyCharactersAndALineEndLeaveABlankRow) {
  Start();
  Write(std::string(80, 'x'));
  // The 80th character has already moved the cursor to row 1, so the line end goes on to row 2 and
  // row 1 stays blank.
  console::WriteLineEnd();
  Write("y");
  EXPECT_EQ(RowText(0), std::string(80, 'x'));
  EXPECT_EQ(RowText(1), Padded(""));
  EXPECT_EQ(RowText(2), Padded("y"));
  ExpectCursor(2, 1);
}

TEST_F(ConsoleTest, LineFeedOnTheBottomRowScrollsInTheCurrentAttribute) {
  Start(25, 24, 0);
  console::GotoXY(1, 1);
  Write("top");
  console::GotoXY(1, 2);
  Write("second");
  console::GotoXY(1, 25);
  Write("last");
  // Set after the text is written, so that the new bottom row can only have 0x4E from the
  // attribute in force at the scroll.
  console::SetTextAttr(0x4E);
  Write("\n");
  EXPECT_EQ(output_.Scrolls(), 1u);
  EXPECT_EQ(RowText(0), Padded("second"));
  EXPECT_EQ(RowText(23), Padded("last"));
  ExpectBlankRow(24, 0x4E);
  // The line feed keeps column 4, where "last" ended, even when it scrolls.
  ExpectCursor(24, 4);
}

TEST_F(ConsoleTest, WrapOnTheBottomRowScrolls) {
  Start(25, 24, 0);
  console::SetTextAttr(0x1F);
  // The 80th x lands in the bottom right cell, and its wrap scrolls at once: the full row moves up
  // to row 23 with no further byte written.
  Write(std::string(80, 'x'));
  EXPECT_EQ(output_.Scrolls(), 1u);
  EXPECT_EQ(RowText(23), std::string(80, 'x'));
  ExpectBlankRow(24, 0x1F);
  ExpectCursor(24, 0);
}

TEST_F(ConsoleTest, GotoXYOffTheScreenIsIgnored) {
  struct Case {
    uint8_t column;
    uint8_t row;
  };
  const Case offScreen[] = {{0, 1}, {1, 0}, {81, 1}, {1, 26}, {255, 255}};
  // Starts away from the corners, so that a position moved to the nearest edge or to the top left
  // would show as a change.
  Start(25, 3, 7);
  for (const Case& c : offScreen) {
    SCOPED_TRACE(testing::Message() << "column " << int{c.column} << " row " << int{c.row});
    console::GotoXY(c.column, c.row);
    ExpectCursor(3, 7);
  }
  // The far corner is the last valid position; 81 and 26 above are one past it.
  console::GotoXY(80, 25);
  EXPECT_EQ(console::WhereX(), 80);
  EXPECT_EQ(console::WhereY(), 25);
}

TEST_F(ConsoleTest, ExtendedKeyGivesZeroThenItsScanCode) {
  Start();
  // An arrow key takes two reads, 0 and then 0x48. The keys on either side show that the scan code
  // is neither lost nor taken for a key of its own.
  const uint8_t keys[] = {'a', 0, 0x48, 0x0D};
  output_.QueueKeys(keys, sizeof keys);
  for (uint8_t expected : keys) {
    SCOPED_TRACE(int{expected});
    EXPECT_EQ(console::ReadKey(), expected);
  }
}

TEST_F(ConsoleTest, BreakAfterAWriteShowsCaretCAndEndsWith255) {
  Start();
  output_.QueueKey('q');
  console::SetTextAttr(0x1E);
  // The break is already pending when the write begins, yet "ab" is still written in full before
  // ^C follows in the same attribute.
  dos_.RaiseBreak();
  EXPECT_EQ(test_support::RunToHalt([] { console::WriteText("ab"); }), 255);
  EXPECT_EQ(RowText(0), Padded("ab^C"));
  EXPECT_EQ(CurrentScreen().At(0, 3).attribute, 0x1E);
  ExpectCursor(1, 0);
  // The q typed before the break is thrown away with it.
  EXPECT_EQ(output_.QueuedKeys(), 0u);
  EXPECT_TRUE(output_.Ended());
}

TEST_F(ConsoleTest, CtrlCAtAKeyReadIsABreak) {
  Start(25, 2, 5);
  output_.QueueKey(0x03);
  EXPECT_EQ(test_support::RunToHalt([] { console::ReadKey(); }), 255);
  // No break was raised through DOS here; the byte 0x03 alone causes it. The ^C appears at the
  // cursor, after five blank columns.
  EXPECT_EQ(RowText(2), Padded("     ^C"));
  ExpectCursor(3, 0);
  EXPECT_TRUE(output_.Ended());
}

// The output takes hold of its device only when the program first uses
// the screen, and only once.
TEST_F(ConsoleTest, TheOutputIsActivatedAtTheFirstUse) {
  struct Case {
    const char* name;
    void (*use)();
  };
  const Case cases[] = {
      {"a write", [] { console::WriteText("a"); }},
      {"an empty write", [] { console::WriteBytes("", 0); }},
      {"a cursor move", [] { console::GotoXY(3, 4); }},
      {"a cursor query", [] { (void)console::WhereY(); }},
      {"a key read", [] { (void)console::ReadKey(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    console::SetTextAttr(0x1E);
    (void)console::TextAttr();
    // Setting and reading the text attribute does not count as using the screen. All cases share
    // output_, so the count must also be back at 0 after each start.
    EXPECT_EQ(output_.Activations(), 0u);
    c.use();
    EXPECT_EQ(output_.Activations(), 1u);
    Write("bc");
    console::GotoXY(1, 1);
    EXPECT_EQ(output_.Activations(), 1u);
  }
}

// A start after the model was used begins on blanks again, also over an
// output that sets no cells of its own (plain text); what was written
// before a start, even with no console started, is cleared too.
TEST_F(ConsoleTest, AStartAfterTheModelWasUsedBeginsOnBlanks) {
  // The plain output writes into a pipe that nobody reads; the few bytes sent here fit in its
  // buffer. The reading end stays open until the end, because a write to a pipe without a reader
  // raises SIGPIPE.
  int ends[2] = {-1, -1};
  ASSERT_EQ(pipe(ends), 0);
  console::PlainOutput plain(ends[1]);
  console::CloseConsole();
  Write("before");
  console::StartConsole(plain);
  EXPECT_EQ(RowText(0), Padded(""));
  console::SetTextAttr(0x1E);
  Write("abc\r\n");
  console::StartConsole(plain);
  EXPECT_EQ(RowText(0), Padded(""));
  // The second start also puts the attribute back: 0x1E was in force before it, and the blank
  // cells have 0x07.
  EXPECT_EQ(CurrentScreen().At(0, 1).attribute, 0x07);
  // Closed here rather than left to TearDown, since plain and its descriptor are gone by then.
  console::CloseConsole();
  close(ends[0]);
  close(ends[1]);
}

// Gathered writes change the screen as they come and reach the output in
// one flush when shown; later writes are flushed one by one again.
TEST_F(ConsoleTest, GatheredWritesAreShownInOneFlush) {
  Start();
  Write("a");
  // Taken as a base, so that the test does not depend on how often the start and the first write
  // flushed.
  const size_t flushes = output_.Flushes();
  console::GatherWrites();
  Write("bc\r\n");
  console::GotoXY(5, 3);
  Write("d");
  // Neither the writes nor the cursor move flushed, though the model already shows their effect.
  EXPECT_EQ(output_.Flushes(), flushes);
  EXPECT_EQ(RowText(0), Padded("abc"));
  EXPECT_EQ(CurrentScreen().At(2, 4).character, 'd');
  console::ShowGathered();
  EXPECT_EQ(output_.Flushes(), flushes + 1);
  Write("e");
  EXPECT_EQ(output_.Flushes(), flushes + 2);
}

TEST_F(ConsoleTest, WritesAfterCloseReachOnlyTheModel) {
  Start();
  console::CloseConsole();
  EXPECT_TRUE(output_.Ended());
  // Counted after the close, so that a flush made by closing would not matter.
  const size_t flushes = output_.Flushes();
  Write("z");
  EXPECT_EQ(CurrentScreen().At(0, 0).character, 'z');
  EXPECT_EQ(output_.Flushes(), flushes);
}

}  // namespace

// A screen resized between writes: the next write takes the new size,
// keeps what both sizes show where it was, and wraps at the new width.
TEST(ConsoleResizeTest, TheNextWriteTakesTheNewSize) {
  struct Case {
    const char* name;
    uint8_t rows;
    uint8_t columns;
  };
  // The text needs rows 0 to 2, so three rows is the lowest screen that holds it without a scroll.
  const Case cases[] = {
      {"narrower and lower", 10, 40}, {"wider and higher", 40, 132}, {"three rows", 3, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos::FakeDos dos;
    rt::StartRunTime(dos, 1024);
    console::MemoryOutput output;
    output.SetStart(25, 0, 0);
    console::StartConsole(output);
    // The 21 characters of the words and 59 signs make exactly 80, which leaves the cursor at the
    // start of row 1.
    const std::string before = "first row of eighty: " + std::string(59, '#');
    console::WriteBytes(before.data(), before.size());  // wraps to row 1
    output.ResizeAtNextWrite(c.rows, c.columns);
    // At 40 columns this is 43 stars: 40 fill row 1 and 3 go to row 2. Wrapping at the old width
    // would leave all 43 on row 1.
    const std::string after(c.columns + 3, '*');
    console::WriteBytes(after.data(), after.size());  // row 1, then 3 on row 2
    const console::Screen& screen = CurrentScreen();
    EXPECT_EQ(screen.rows, c.rows);
    EXPECT_EQ(screen.columns, c.columns);
    EXPECT_EQ(output.Scrolls(), 0u);
    for (uint8_t column = 0; column < c.columns; ++column) {
      SCOPED_TRACE(testing::Message() << "column " << int{column});
      // A narrower screen cuts the old row short; at 132 columns, columns 80 to 131 are new and
      // must be blank.
      EXPECT_EQ(screen.At(0, column).character, column < before.size() ? before[column] : ' ');
      EXPECT_EQ(screen.At(1, column).character, '*');
      EXPECT_EQ(screen.At(2, column).character, column < 3 ? '*' : ' ');
    }
    EXPECT_EQ(screen.cursorRow, 2);
    EXPECT_EQ(screen.cursorColumn, 3);
    // Closed inside the loop, because output and dos end with each case.
    console::CloseConsole();
  }
}

// Text reaches the output a row's run at a time; an output that shows
// cells one by one is told of each cell of a run, in order, at its place,
// with the glyph and attribute the model holds there.
TEST(ConsoleRunTest, AnOutputOfSingleCellsIsToldOfEveryCellInOrder) {
  struct Told {
    uint8_t row, column, character, attribute;
    bool operator==(const Told&) const = default;
  };
  class CellOutput final : public console::ConsoleOutput {
   public:
    void Begin(console::Screen& screen) override {
      screen.cursorRow = 0;
      screen.cursorColumn = 0;
    }
    // The glyph and attribute are read from the model during the call, so the console must have
    // stored the cell before it tells the output.
    void CellWritten(const console::Screen& screen, uint8_t row, uint8_t column) override {
      const console::Cell& cell = screen.At(row, column);
      told.push_back({row, column, cell.character, cell.attribute});
    }
    void CursorMoved(const console::Screen&) override {}
    void ScrolledUp(const console::Screen&, uint8_t) override {}
    void Flush() override {}
    uint8_t ReadKey(uint8_t*) override { return console::kEnterKey; }
    void DiscardKeys() override {}
    void End() override {}
    std::vector<Told> told;
  };
  dos::FakeDos dos;
  rt::StartRunTime(dos, 1024);
  CellOutput output;
  console::StartConsole(output);
  console::SetTextAttr(0x1E);
  // The c, the d and 78 of the x's fill row 1; the other 7 take columns 0 to 6 of row 2, so this
  // run crosses a row end. The e follows in column 7.
  const std::string text = "ab\r\ncd" + std::string(85, 'x') + "\ae";  // the bell draws nothing
  console::WriteBytes(text.data(), text.size());
  console::SetTextAttr(0x4F);
  console::WriteGlyphs("\r\n", 2);  // stored as glyphs, not acted on

  // Where each glyph lands, one at a time as on the PC.
  std::vector<Told> expected;
  uint8_t row = 0, column = 0;
  // Works out places without the console's own code: one cell per glyph, and a new row after the
  // last column. It knows no control characters, so the CR LF is made by hand below.
  auto put = [&](char character, uint8_t attribute) {
    expected.push_back({row, column, static_cast<uint8_t>(character), attribute});
    if (++column == console::kColumns) column = 0, ++row;
  };
  put('a', 0x1E), put('b', 0x1E);
  row = 1, column = 0;
  put('c', 0x1E), put('d', 0x1E);
  for (int i = 0; i < 85; ++i) put('x', 0x1E);
  put('e', 0x1E);
  put('\r', 0x4F), put('\n', 0x4F);
  // Comparing the whole lists also catches a cell told twice, left out or out of order, and a cell
  // told for the bell or the first CR LF.
  EXPECT_EQ(output.told, expected);
  EXPECT_EQ(CurrentScreen().cursorRow, row);
  EXPECT_EQ(CurrentScreen().cursorColumn, column);
  console::CloseConsole();
}
