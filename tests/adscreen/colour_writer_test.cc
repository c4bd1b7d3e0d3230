// The colour-markup writer over the in-memory screen: what each text puts
// into the cells, in which attributes, and what is left in force.

#include "adscreen/colour_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/adscreen/screen_fixture.h"

namespace {

using adscreen_test::kUnwritten;
using adscreen_test::ScreenTest;

constexpr uint8_t kCaller = 0x1E;  // yellow on blue: the caller's attribute in these cases

class ColourWriterTest : public ScreenTest {
 protected:
  // The attribute is set after Start, so the text attribute in force is kCaller whatever Start
  // leaves there. The tests can then tell a restored attribute from a start-up one. Row and column
  // count from 0 here, while the positions given to WriteCoded count from 1.
  void StartAt(uint8_t row, uint8_t column) {
    Start(25, row, column);
    console::SetTextAttr(kCaller);
  }
};

// Each case writes its text at the top-left corner in kCaller and names the
// cells it must leave there, with their attributes.
TEST_F(ColourWriterTest, CodesSetTheAttributeOfWhatFollowsThem) {
  // `attributes` holds one entry per character of `shown`, so a code that is consumed adds to
  // neither.
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
    std::vector<uint8_t> attributes;
  };
  // A code is a backquote and two digits out of 0-9 and A-F; anything short of that stays as text.
  // In "``07x" the second backquote is no digit, so the first is shown in kCaller, and the second
  // then opens the code 07 that colours the x. In "`0Ax`4" the trailing "`4" lacks a digit and is
  // shown in 0A, the attribute still in force.
  const Case cases[] = {
      {"a code in the middle", "ab`4Ecd", "abcd", {kCaller, kCaller, 0x4E, 0x4E}},
      {"a code at the end shows nothing", "ab`4E", "ab", {kCaller, kCaller}},
      {"codes one after another", "`4C`07x`79y", "xy", {0x07, 0x79}},
      {"lower-case digits are text", "`4ex", "`4ex", {kCaller, kCaller, kCaller, kCaller}},
      {"two backquotes: the first is text", "``07x", "`x", {kCaller, 0x07}},
      {"a backquote last", "ab`", "ab`", {kCaller, kCaller, kCaller}},
      {"a backquote second to last", "ab`4", "ab`4", {kCaller, kCaller, kCaller, kCaller}},
      {"a backquote alone", "`", "`", {kCaller}},
      {"a letter past F is text", "`G7x", "`G7x", {kCaller, kCaller, kCaller, kCaller}},
      {"a low digit past F is text", "`4Gx", "`4Gx", {kCaller, kCaller, kCaller, kCaller}},
      {"a code then a broken one", "`0Ax`4", "x`4", {0x0A, 0x0A, 0x0A}},
      {"a code's digits are not text", "`12`34", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAt(0, 0);
    // Position 0, 0 is off the screen, so the text begins at the cursor, which StartAt put in the
    // corner.
    adscreen::WriteCoded(0, 0, Text(c.text));
    ASSERT_EQ(c.shown.size(), c.attributes.size());
    // One character more than expected is read: the unwritten cell after the text shows that no
    // part of a code leaked out.
    EXPECT_EQ(Characters(0, 0, c.shown.size() + 1), c.shown + static_cast<char>(kUnwritten));
    for (size_t i = 0; i < c.attributes.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(CellAt(0, i).attribute, c.attributes[i]);
    }
    // WhereX counts from 1, so after n characters from the left edge it is n + 1.
    EXPECT_EQ(console::WhereX(), c.shown.size() + 1);
    // The caller's attribute is back in force even where the text ends in a code.
    EXPECT_EQ(console::TextAttr(), kCaller);
  }
}

// Each write carries on from the cursor the last one left, so the 256 characters run on over the
// row ends and value v lands in row v / 80, column v % 80. For example, C5 is 197, in row 2,
// column 37.
TEST_F(ColourWriterTest, EveryDigitPairGivesItsHexadecimalValue) {
  const std::string digits = "0123456789ABCDEF";
  StartAt(0, 0);
  for (size_t high = 0; high < 16; ++high) {
    for (size_t low = 0; low < 16; ++low) {
      const std::string text = std::string("`") + digits[high] + digits[low] + "x";
      adscreen::WriteCoded(0, 0, Text(text));
    }
  }
  for (int value = 0; value < 256; ++value) {
    SCOPED_TRACE(value);
    const console::Cell& cell = CellAt(value / 80, value % 80);
    EXPECT_EQ(cell.character, 'x');
    EXPECT_EQ(cell.attribute, value);
  }
  EXPECT_EQ(console::TextAttr(), kCaller);
}

TEST_F(ColourWriterTest, ApplyColourCodeSetsTheAttributeAndStepsPastTheCode) {
  StartAt(0, 0);
  uint16_t position = 3;
  adscreen::ApplyColourCode(Text("ab`C5"), position);
  // The position moves on by two, one for each digit. Unlike WriteCoded, the call leaves the new
  // attribute in force.
  EXPECT_EQ(position, 5);
  EXPECT_EQ(console::TextAttr(), 0xC5);
}

// One bad part discards the whole position: row 0 with column 20 stays at the cursor's 3, 5 and
// does not move to column 20. Rows 1 to 25 and columns 1 to 80 are taken, and each lands one lower
// when counted from 0.
TEST_F(ColourWriterTest, APositionIsTakenOnlyWhenBothPartsAreOnTheScreen) {
  struct Case {
    const char* name;
    uint8_t row;
    uint8_t column;
    uint8_t expectedRow;  // counted from 0, where the text begins
    uint8_t expectedColumn;
  };
  // The cursor starts on row 3, column 5 (counted from 0).
  const Case cases[] = {
      {"row and column", 10, 20, 9, 19},
      {"the bottom row", 25, 79, 24, 78},
      {"the last column", 1, 80, 0, 79},
      {"row 0", 0, 20, 3, 5},
      {"column 0", 10, 0, 3, 5},
      {"both 0", 0, 0, 3, 5},
      {"a row below the screen", 26, 20, 3, 5},
      {"a column past the edge", 10, 81, 3, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAt(3, 5);
    adscreen::WriteCoded(c.row, c.column, Text("`4Ez"));
    EXPECT_EQ(CellAt(c.expectedRow, c.expectedColumn).character, 'z');
    EXPECT_EQ(CellAt(c.expectedRow, c.expectedColumn).attribute, 0x4E);
  }
}

TEST_F(ColourWriterTest, AnEmptyTextOnlyMovesTheCursor) {
  StartAt(3, 5);
  adscreen::WriteCoded(10, 20, Text(""));
  EXPECT_EQ(console::WhereY(), 10);
  EXPECT_EQ(console::WhereX(), 20);
  // The target cell stays unwritten, so the move itself puts nothing on the screen.
  EXPECT_EQ(CellAt(9, 19).character, kUnwritten);
  EXPECT_EQ(console::TextAttr(), kCaller);
}

// The line end is joined to the text within 255 characters: a long text
// loses the LF, then the CR too.
TEST_F(ColourWriterTest, WriteCodedLineKeepsWhatFitsOfTheLineEnd) {
  struct Case {
    size_t length;
    uint8_t cursorRow;  // counted from 0
    uint8_t cursorColumn;
  };
  // With 254 characters only the CR fits, so the cursor returns to column 0 but stays on row 3.
  // With 255 neither fits and it stays behind the last character.
  const Case cases[] = {
      {0, 1, 0},    {10, 1, 0}, {253, 4, 0},  // 3 full rows and 13 characters, then CR LF
      {254, 3, 0},                            // 3 full rows and 14 characters, then CR
      {255, 3, 15},                           // 3 full rows and 15 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    StartAt(0, 0);
    adscreen::WriteCodedLine(Text(std::string(c.length, 'x')));
    EXPECT_EQ(console::CurrentScreen().cursorRow, c.cursorRow);
    EXPECT_EQ(console::CurrentScreen().cursorColumn, c.cursorColumn);
    // The last, partly filled row shows that no character of the text gave way to the line end:
    // 255 characters leave 255 % 80 = 15 in row 3.
    EXPECT_EQ(WrittenWidth(c.length / 80), c.length % 80);
    EXPECT_EQ(console::TextAttr(), kCaller);
  }
}

// The line end is written in the attribute the text ends in: on the bottom
// row the new row is cleared in it.
TEST_F(ColourWriterTest, TheLineEndTakesTheAttributeInForceAtTheEnd) {
  struct Case {
    std::string text;
    uint8_t clearedIn;
  };
  // In the second and third cases the codes stand after the last character, so only the line end
  // can show their effect.
  const Case cases[] = {
      {"a", kCaller},
      {"a`4C", 0x4C},
      {"a`4C`07", 0x07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting on the bottom row makes the line end scroll once, which lifts the 'a' to row 23 and
    // brings in the cleared row 24.
    StartAt(24, 0);
    adscreen::WriteCodedLine(Text(c.text));
    EXPECT_EQ(output_.Scrolls(), 1u);
    EXPECT_EQ(CellAt(23, 0).character, 'a');
    EXPECT_EQ(CellAt(24, 0).attribute, c.clearedIn);
    EXPECT_EQ(CellAt(24, 79).attribute, c.clearedIn);
    EXPECT_EQ(console::TextAttr(), kCaller);
  }
}

TEST(RepeatTextTest, RepeatsAndCutsAt255) {
  struct Case {
    std::string text;
    int16_t count;
    std::string expected;
  };
  // The cut can fall inside a copy: "ab" 200 times would be 400 characters, and the 255 kept end
  // in an 'a'. A text already 255 long has no room for a second copy. Zero and negative counts
  // give an empty text, as does an empty text at the largest count.
  const Case cases[] = {
      {" ", 34, std::string(34, ' ')},
      {"ab", 3, "ababab"},
      {"ab", 200,
       [] {
         // The loop overshoots to 256 characters, since it adds two at a time, and the cut below
         // takes the last one off.
         std::string text;
         while (text.size() < 255) text += "ab";
         return text.substr(0, 255);
       }()},
      {"abc", 1, "abc"},
      {std::string(255, 'q'), 2, std::string(255, 'q')},
      {"x", 0, ""},
      {"x", -1, ""},
      {"x", -32768, ""},
      {"", 32767, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text.substr(0, 8) << "\" x " << c.count);
    rt::String255 text;
    text.Assign(c.text.data(), c.text.size());
    const rt::String255 result = adscreen::RepeatText(text, c.count);
    EXPECT_EQ(std::string(result.Data(), result.Length()), c.expected);
  }
}

TEST(TextValueTest, TheNumberTheTextBeginsWith) {
  struct Case {
    std::string text;
    int32_t value;
  };
  // Leading blanks are skipped, then a sign and a $ for hexadecimal may follow in that order, so
  // "-$10" is -16. Reading stops at the first character that is no digit, as in "$1G", which gives
  // 1; with no digits at all the value is 0. The lowest value is spelled as a subtraction because
  // 2147483648 does not fit a 32-bit int.
  const Case cases[] = {
      {"7", 7},
      {"12x", 12},
      {"12 ", 12},
      {"x", 0},
      {"", 0},
      {"-", 0},
      {"+", 0},
      {"   ", 0},
      {"  42", 42},
      {"-12", -12},
      {"+3", 3},
      {"1-2", 1},
      {"$1F", 31},
      {"$ff", 255},
      {"$1G", 1},
      {"$", 0},
      {"-$10", -16},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"99999999999", 2147483647},  // held at the end of the range
      {"-99999999999", -2147483647 - 1},
  };
  for (const Case& c : cases) {
    // The quotes make leading and trailing blanks visible in a failure message.
    SCOPED_TRACE('"' + c.text + '"');
    rt::String255 text;
    text.Assign(c.text.data(), c.text.size());
    EXPECT_EQ(adscreen::TextValue(text), c.value);
  }
}

}  // namespace
