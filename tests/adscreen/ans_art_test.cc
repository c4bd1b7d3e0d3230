// ANSI art as adscreen reads it: the cells each sequence, wrap rule and
// SAUCE case leaves (the cases where ansilove reads otherwise among them:
// bold twice, EL, SGR 22, 25, 39 and 49, a lone CR, a TAB off a stop), what
// --check reports, the canvas painted cut and placed on the in-memory
// screen, and the --ans export read back into the same cells with the
// original's SAUCE fields.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adscreen/ad_file.h"
#include "adscreen/adscreen.h"
#include "adscreen/ans_art.h"
#include "adscreen/command_line.h"
#include "tests/adscreen/screen_fixture.h"
#include "tests/common/art_files.h"
#include "tests/common/run_to_halt.h"
#include "tests/common/splitmix64.h"

namespace {

using adscreen::ArtCanvas;
using adscreen::RunMode;
using adscreen::RunSettings;
using test_support::Sauce;
using test_support::WithSauce;

constexpr char kFile[] = "ART.ANS";

// Cells from (row, column) on: the characters of `text`, all in
// `attribute`.
struct Cells {
  uint16_t row;
  uint16_t column;
  std::string text;
  uint8_t attribute;
};

std::unique_ptr<ArtCanvas> Read(const std::string& bytes, uint16_t width = 80) {
  auto canvas = std::make_unique<ArtCanvas>();
  adscreen::ArtReader reader;
  adscreen::StartArt(reader, *canvas, width, false, false);
  for (char byte : bytes) adscreen::FeedArt(reader, static_cast<uint8_t>(byte));
  adscreen::EndArt(reader);
  return canvas;
}

void ExpectCells(const ArtCanvas& canvas, const std::vector<Cells>& expected) {
  for (const Cells& cells : expected) {
    for (size_t i = 0; i < cells.text.size(); ++i) {
      const uint16_t column = static_cast<uint16_t>(cells.column + i);
      SCOPED_TRACE(testing::Message() << "row " << cells.row + 1 << ", column " << column + 1);
      const console::Cell& cell = canvas.At(cells.row, column);
      EXPECT_EQ(cell.character, static_cast<uint8_t>(cells.text[i]));
      EXPECT_EQ(cell.attribute, cells.attribute);
    }
  }
}

// Each case: the art's bytes, the cells they must leave, and the rows the
// canvas reaches.
TEST(AnsArtReadingTest, EachSequenceAndRuleLeavesItsCells) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Cells> cells;
    uint16_t rows;
    uint16_t width = 80;
  };
  const std::string row80(80, 'a');
  const Case cases[] = {
      // The two faults of ansilove's reading, mended.
      {"bold twice keeps the bright colour", "\x1b[1;1;31mA\x1b[1mB\x1b[1;32mG",
       {{0, 0, "AB", 0x0C}, {0, 2, "G", 0x0A}}, 1},
      {"EL erases to the row's end in the current colours", "abcdef\x1b[3D\x1b[44m\x1b[K",
       {{0, 0, "abc", 0x07}, {0, 3, std::string(77, ' '), 0x17}}, 1},
      {"EL 0 as EL", "abc\x1b[2D\x1b[0K", {{0, 0, "a", 0x07}, {0, 1, "  ", 0x07}}, 1},
      {"EL on a row of its own reaches it", "a\x1b[2B\x1b[41m\x1b[K",
       {{2, 0, " ", 0x07}, {2, 1, std::string(79, ' '), 0x47}}, 3},
      // SGR, as the PC's colours.
      {"SGR 22 ends bold", "\x1b[1;33mA\x1b[22mB", {{0, 0, "A", 0x0E}, {0, 1, "B", 0x06}}, 1},
      {"SGR 25 ends blink", "\x1b[5;31mA\x1b[25mB", {{0, 0, "A", 0x84}, {0, 1, "B", 0x04}}, 1},
      {"SGR 7 and 27 reverse and put back", "\x1b[7;31;44mA\x1b[27mB",
       {{0, 0, "A", 0x41}, {0, 1, "B", 0x14}}, 1},
      {"reversed bright keeps the brightness on the letters", "\x1b[1;7;32;44mA",
       {{0, 0, "A", 0x29}}, 1},
      {"SGR 39 and 49 are the default colours", "\x1b[31;44mA\x1b[39mB\x1b[49mC",
       {{0, 0, "A", 0x14}, {0, 1, "B", 0x17}, {0, 2, "C", 0x07}}, 1},
      {"SGR 0 and an empty SGR reset", "\x1b[1;5;31;44mA\x1b[0mB\x1b[32mC\x1b[mD",
       {{0, 0, "A", 0x9C}, {0, 1, "B", 0x07}, {0, 2, "C", 0x02}, {0, 3, "D", 0x07}}, 1},
      {"an SGR that means nothing to a PC screen changes nothing", "\x1b[31mA\x1b[90;4mB",
       {{0, 0, "AB", 0x04}}, 1},
      // Control bytes and the wrap.
      {"CR goes to column 1", "abc\rX", {{0, 0, "Xbc", 0x07}}, 1},
      {"LF goes to column 1 of the next row", "ab\ncd", {{1, 0, "cd", 0x07}}, 2},
      {"TAB goes to the next multiple of 8", "abc\tX\r\n\t\tY",
       {{0, 8, "X", 0x07}, {1, 16, "Y", 0x07}}, 2},
      {"TAB near the end stops at the last column", std::string(78, '-') + "\tX",
       {{0, 79, "X", 0x07}}, 1},
      {"a glyph in the last column moves to the next row at once", row80 + "b",
       {{0, 0, row80, 0x07}, {1, 0, "b", 0x07}}, 2},
      {"a line end after a full row leaves a blank row", row80 + "\r\nb", {{2, 0, "b", 0x07}}, 3},
      {"NUL is a blank in the current colours", std::string("\x1b[44m\0X", 7),
       {{0, 0, " ", 0x17}, {0, 1, "X", 0x17}}, 1},
      {"other control bytes are glyphs", "\x01\x07\x08\x7F", {{0, 0, "\x01\x07\x08\x7F", 0x07}}, 1},
      {"Ctrl-Z ends the art", "ab\x1A\x1b[31mcd", {{0, 0, "ab ", 0x07}}, 1},
      // Cursor moves, clamped to the canvas.
      {"CUP and HVP", "\x1b[3;5HX\x1b[2;3fY\x1b[HZ\x1b[;7HW",
       {{2, 4, "X", 0x07}, {1, 2, "Y", 0x07}, {0, 0, "Z", 0x07}, {0, 6, "W", 0x07}}, 3},
      {"CUP past the last column stops there", "\x1b[2;200HX", {{1, 79, "X", 0x07}}, 2},
      {"CUU stops at the first row", "\r\n\r\n\x1b[5AX\x1b[BY", {{0, 0, "X", 0x07}, {1, 1, "Y", 0x07}},
       2},
      {"CUD goes down the canvas", "\x1b[3BX", {{3, 0, "X", 0x07}}, 4},
      {"CUF and CUB, stopped at the edges", "ab\x1b[9DX\x1b[200CY\x1b[CZ",
       {{0, 0, "Xb", 0x07}, {0, 79, "Y", 0x07}, {1, 1, "Z", 0x07}}, 2},
      {"save and restore", "ab\x1b[s\r\ncd\x1b[uX", {{0, 0, "abX", 0x07}, {1, 0, "cd", 0x07}}, 2},
      {"ED 2 clears and goes home", "junk\r\nmore\x1b[2JX", {{0, 0, "X   ", 0x07}, {1, 0, "    ", 0x07}},
       1},
      // What is skipped whole.
      {"modes, PabloDraw colours, queries and other erases are skipped",
       "\x1b[?7hA\x1b[=5hB\x1b[1;255;0;0tC\x1b[6nD\x1b[JE\x1b[2KF\x1b[1JG",
       {{0, 0, "ABCDEFG", 0x07}}, 1},
      {"an ESC that starts no sequence is skipped alone", "\x1bXY", {{0, 0, "XY", 0x07}}, 1},
      {"a control inside a sequence breaks it off and acts", "\x1b[3\n1mX", {{1, 0, "1mX", 0x07}},
       2},
      {"a sequence too long to keep is skipped whole",
       "\x1b[" + std::string(40, '1') + "mX", {{0, 0, "X", 0x07}}, 1},
      // The width of the canvas.
      {"a canvas 40 columns wide wraps at 40", std::string(40, 'w') + "X",
       {{1, 0, "X", 0x07}}, 2, 40},
      {"nothing written reaches no row", "\x1b[5B\r\n", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto canvas = Read(c.bytes, c.width);
    EXPECT_EQ(canvas->rows, c.rows);
    ExpectCells(*canvas, c.cells);
  }
}

// Bytes of every kind, sequences cut off, huge parameters, widths from 1
// to 255: the reading keeps its cursor on the canvas and its rows within
// what the canvas holds (the sanitizer builds watch every cell it
// touches). The generator's own check: enough of its inputs reach rows
// and leave sequences skipped that the cases are not all alike.
TEST(AnsArtReadingTest, AnyBytesKeepTheCursorAndRowsOnTheCanvas) {
  areawalk_test::SplitMix64 random(23);
  const std::string pieces[] = {"\x1b[",  "\x1b", ";",    "m",     "H", "A", "B", "C", "D", "s",
                                "u",      "J",    "K",    "2",     "7", "9", "?", "\r", "\n",
                                "\t",     "\x1a", "65535", "99999", "x", "\xdb"};
  const auto canvas = std::make_unique<ArtCanvas>();
  int reachedRows = 0;
  int skipped = 0;
  for (int round = 0; round < 3000; ++round) {
    const uint16_t width = static_cast<uint16_t>(1 + random.Next() % 255);
    std::string bytes;
    const int count = static_cast<int>(random.Next() % 120);
    for (int i = 0; i < count; ++i) {
      if (random.Next() % 4 == 0) {
        bytes += static_cast<char>(random.Next() % 256);
      } else {
        bytes += pieces[random.Next() % (sizeof pieces / sizeof pieces[0])];
      }
    }
    adscreen::ArtReader reader;
    static int stumbles = 0;
    stumbles = 0;
    reader.stumble = [](const adscreen::ArtStumbleReport& report) {
      ++stumbles;
      ASSERT_LE(report.length, adscreen::kMaxSequence);
    };
    adscreen::StartArt(reader, *canvas, width, false, true);
    for (char byte : bytes) {
      adscreen::FeedArt(reader, static_cast<uint8_t>(byte));
      ASSERT_LT(reader.column, width) << "round " << round;
      ASSERT_LE(reader.row, canvas->MostRows()) << "round " << round;
    }
    adscreen::EndArt(reader);
    ASSERT_LE(canvas->rows, canvas->MostRows()) << "round " << round;
    reachedRows += canvas->rows > 1;
    skipped += stumbles > 0;
  }
  EXPECT_GT(reachedRows, 300);
  EXPECT_GT(skipped, 300);
}

class AnsArtRunTest : public adscreen_test::ScreenTest {
 protected:
  int Run(const RunSettings& settings) {
    output_.QueueKey('x');
    return test_support::RunToHalt([&settings] { adscreen::RunAdscreen(settings); });
  }

  static RunSettings Settings(RunMode mode, const std::string& file = kFile) {
    RunSettings settings;
    settings.mode = mode;
    settings.fileName.Assign(file.data(), file.size());
    return settings;
  }
};

// --check: each SAUCE fault as NAME: SAUCE: message, each stumble in the
// art at its line and column, all of them in one run; exit 1 with a
// finding, 0 without.
TEST_F(AnsArtRunTest, CheckReportsEachSauceFaultAndStumble) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string report;
  };
  const std::string art = "\x1b[1;32mclean art\x1b[0m\r\n";
  Sauce wrongSize;
  wrongSize.fileSize = 5;
  Sauce comments;
  comments.comments = 1;
  Sauce spacing;
  spacing.flags = 0x06;
  Sauce aspect;
  aspect.flags = 0x18;
  Sauce zeros;
  zeros.zeroPadded = true;
  Sauce wide;
  wide.width = 132;
  Sauce tooWide;
  tooWide.width = 300;
  const std::string prefix = "ART.ANS: SAUCE: ";
  const Case cases[] = {
      {"clean art", WithSauce(art), ""},
      {"no Ctrl-Z before the record", art + test_support::SauceRecord(Sauce(), art.size()),
       prefix + "no Ctrl-Z stands before the record: a viewer that reads to the file's end shows "
                "the record as text\n"},
      {"a FileSize that is not the bytes before it", WithSauce(art, wrongSize),
       prefix + "FileSize is 5, but 22 bytes stand before the record\n"},
      {"a Comments count without its block", WithSauce(art, comments),
       prefix + "Comments is 1, but no COMNT block of as many lines stands before the record\n"},
      {"letter spacing 11", WithSauce(art, spacing),
       prefix + "the letter-spacing bits of the flags hold 11, which means nothing\n"},
      {"aspect ratio 11", WithSauce(art, aspect),
       prefix + "the aspect-ratio bits of the flags hold 11, which means nothing\n"},
      {"text fields padded with zeros", WithSauce(art, zeros),
       prefix + "Title is padded with zeros where spaces belong\n" + prefix +
           "Author is padded with zeros where spaces belong\n" + prefix +
           "Group is padded with zeros where spaces belong\n"},
      {"art wider than 80 columns", WithSauce(art, wide),
       prefix + "the art is 132 columns wide: an 80-column screen shows its rows cut at column "
                "80 (art falls apart when wrapped)\n"},
      {"a width over 80 without a SAUCE width", "ab\r\n\x1b[100CX\x1b[3;120HY",
       "ART.ANS:2:1: the cursor move ESC[100C reaches column 101, past 80, and no SAUCE width "
       "says the art is wider: it is read as 80 columns wide\n"
       "ART.ANS:2:8: the cursor move ESC[3;120H reaches column 120, past 80, and no SAUCE width "
       "says the art is wider: it is read as 80 columns wide\n"},
      {"sequences that are skipped, with their bytes", "ab\x1b[?7hc\r\n\x1b[6n\x1b X",
       "ART.ANS:1:3: the sequence ESC[?7h is skipped, not painted\n"
       "ART.ANS:2:1: the sequence ESC[6n is skipped, not painted\n"
       "ART.ANS:2:5: an ESC that starts no sequence is skipped\n"},
      {"cursor moves past the screen", WithSauce("\x1b[A\x1b[5D\x1b[99C"),
       "ART.ANS:1:1: the cursor move ESC[A goes past the screen and stops at its edge\n"
       "ART.ANS:1:4: the cursor move ESC[5D goes past the screen and stops at its edge\n"
       "ART.ANS:1:8: the cursor move ESC[99C goes past the screen and stops at its edge\n"},
      {"art wider than adscreen shows", WithSauce(art, tooWide),
       prefix + "the art is 300 columns wide: an 80-column screen shows its rows cut at column "
                "80 (art falls apart when wrapped)\n" +
           prefix + "the art is 300 columns wide; adscreen shows art up to 255 columns\n"},
      {"an SGR the PC has no colour for", "\x1b[31;90mx",
       "ART.ANS:1:1: SGR 90 in ESC[31;90m means nothing to a PC screen and is passed over\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos::FakeDos dos;
    rt::StartRunTime(dos, 1024);
    dos.AddFile(kFile, c.bytes);
    EXPECT_EQ(Run(Settings(RunMode::kCheck)), c.report.empty() ? 0 : 1);
    EXPECT_EQ(dos.StandardOutput(), c.report);
    EXPECT_EQ(dos.StandardError(), "");
  }
}

// --check of markup reports every character code page 437 lacks, and the
// markup's own findings, instead of ending at the first.
TEST_F(AnsArtRunTest, CheckOfMarkupReportsEveryProblem) {
  dos_.AddFile("AD.TXT", "\xE2\x96\x88 ok \xE2\x82\xAC\nx\xE2\x82\xAC `zz\n\xF0\x9F\x98\x80\n");
  EXPECT_EQ(Run(Settings(RunMode::kCheck, "AD.TXT")), 1);
  EXPECT_EQ(dos_.StandardOutput(),
            "AD.TXT:1:6: U+20AC is not in code page 437: it is shown as ?\n"
            "AD.TXT:2:2: U+20AC is not in code page 437: it is shown as ?\n"
            "AD.TXT:3:1: U+1F600 is not in code page 437: it is shown as ?\n"
            "AD.TXT:2:4: a backquote that starts no colour code is shown as text\n");
}

// A file that is not UTF-8 as a whole is code page 437, where every byte
// is a character: what would have been UTF-8 for a character the code page
// lacks is no finding.
TEST_F(AnsArtRunTest, CheckOfCodePage437MarkupFindsNoMissingCharacter) {
  dos_.AddFile("AD.TXT", "\xE2\x82\xAC euro-like bytes\r\n\xDB\xDB blocks\r\n");
  EXPECT_EQ(Run(Settings(RunMode::kCheck, "AD.TXT")), 0);
  EXPECT_EQ(dos_.StandardOutput(), "");
}

// --read= forces either reading: art read as markup shows its escapes as
// glyphs, markup read as art takes no backquote as a code.
TEST_F(AnsArtRunTest, ReadOptionForcesTheReading) {
  dos_.AddFile(kFile, "\x1b[31mred\r\n");
  RunSettings settings = Settings(RunMode::kPaint);
  settings.readAs = adscreen::ReadAs::kMarkup;
  Start(25, 0, 0);
  EXPECT_EQ(Run(settings), 0);
  EXPECT_EQ(Characters(0, 0, 5), "\x1b[31m");
  dos_.AddFile("AD.TXT", "`1Fcode\r\n");
  settings = Settings(RunMode::kPaint, "AD.TXT");
  settings.readAs = adscreen::ReadAs::kArt;
  Start(25, 0, 0);
  EXPECT_EQ(Run(settings), 0);
  EXPECT_EQ(Characters(0, 0, 7), "`1Fcode");
  EXPECT_EQ(CellAt(0, 0).attribute, 0x07);
}

// Painted from the top of the screen: each canvas row cut at the screen's
// width (never wrapped), at the left of a wider screen; art taller than the
// screen shows its last rows above the prompt; the intensity toggle is put
// back for the prompt.
TEST_F(AnsArtRunTest, TheCanvasIsPaintedCutAndPlaced) {
  std::string art;
  for (int row = 0; row < 30; ++row) {
    std::string label = "row " + std::to_string(row) + " ";
    art += "\x1b[5;44m" + label + std::string(80 - label.size(), static_cast<char>('A' + row % 26));
  }
  Sauce ice;
  ice.flags = 0x01;
  const auto canvas = std::make_unique<ArtCanvas>();
  for (uint8_t columns : {uint8_t{40}, uint8_t{80}, uint8_t{132}}) {
    SCOPED_TRACE(testing::Message() << columns << " columns");
    dos::FakeDos dos;
    rt::StartRunTime(dos, 1024);
    dos.AddFile(kFile, WithSauce(art, ice));
    Start(25, 0, 0, 0x07, adscreen_test::kUnwritten, columns);
    EXPECT_EQ(Run(Settings(RunMode::kPaint)), 0);
    const console::Screen& screen = console::CurrentScreen();
    EXPECT_FALSE(screen.brightBackgrounds);
    // The prompt and its line end take the last rows.
    const int promptRows = 47 / columns + 2;
    const int first = 30 - (25 - promptRows);
    for (int row = 0; row < 25 - promptRows; ++row) {
      SCOPED_TRACE(testing::Message() << "screen row " << row + 1);
      const std::string label = "row " + std::to_string(first + row) + " ";
      EXPECT_EQ(Characters(static_cast<uint8_t>(row), 0, static_cast<uint8_t>(label.size())), label);
      const uint8_t shown = columns < 80 ? columns : 80;
      EXPECT_EQ(CellAt(static_cast<uint8_t>(row), shown - 1).character, 'A' + (first + row) % 26);
      EXPECT_EQ(CellAt(static_cast<uint8_t>(row), shown - 1).attribute, 0x97);
      if (columns > 80) {
        EXPECT_EQ(CellAt(static_cast<uint8_t>(row), 80).character, adscreen_test::kUnwritten);
      }
    }
    EXPECT_EQ(Characters(static_cast<uint8_t>(25 - promptRows), 0, 1), " ");
  }
}

std::unique_ptr<ArtCanvas> ReadFile(dos::FakeDos& dos, const std::string& name,
                                    adscreen::SauceInfo* sauce) {
  auto canvas = std::make_unique<ArtCanvas>();
  adscreen::AdFile file;
  adscreen::AdFileFault fault;
  EXPECT_TRUE(adscreen::OpenAdFile(rt::MakeCounted(name.c_str()), file, &fault,
                                   adscreen::ReadAs::kArt));
  EXPECT_EQ(adscreen::ReadArt(file, *canvas, sauce, nullptr), adscreen::ArtRead::kDone);
  adscreen::CloseAdFile(file);
  (void)dos;
  return canvas;
}

// The export read back gives the canvas it was made from, cell for cell,
// and keeps the original record's fields but FileSize (the new one) and
// Comments (the block is not carried over); a field given replaces the
// original's.
TEST_F(AnsArtRunTest, TheExportReadsBackIntoTheSameCellsAndKeepsTheRecord) {
  std::vector<test_support::ArtFile> files = test_support::OwnArtFiles();
  files.push_back({"bold twice and EL", "\x1b[1;1;31mbright\x1b[1mstill\x1b[44m\x1b[K", false, true});
  for (const test_support::ArtFile& art : files) {
    for (bool newTitle : {false, true}) {
      SCOPED_TRACE(testing::Message() << art.name << (newTitle ? ", a new title" : ""));
      dos::FakeDos dos;
      rt::StartRunTime(dos, 1024);
      dos.SetToday(dos::Date{2027, 1, 4});
      dos.AddFile(kFile, art.bytes);
      RunSettings settings = Settings(RunMode::kAns);
      settings.readAs = adscreen::ReadAs::kArt;
      if (newTitle) {
        settings.title = rt::MakeCounted("A new title");
        settings.titleGiven = true;
      }
      ASSERT_EQ(Run(settings), 0) << dos.StandardError();
      const std::string exported = dos.StandardOutput();
      dos.AddFile("EXPORT.ANS", exported);
      adscreen::SauceInfo before;
      adscreen::SauceInfo after;
      const auto original = ReadFile(dos, kFile, &before);
      const auto readBack = ReadFile(dos, "EXPORT.ANS", &after);
      ASSERT_EQ(readBack->width, original->width);
      ASSERT_EQ(readBack->rows, original->rows);
      EXPECT_EQ(readBack->ice, original->ice);
      for (uint16_t row = 0; row < original->rows; ++row) {
        for (uint16_t column = 0; column < original->width; ++column) {
          const console::Cell& a = original->At(row, column);
          const console::Cell& b = readBack->At(row, column);
          ASSERT_TRUE(a.character == b.character && a.attribute == b.attribute)
              << "row " << row + 1 << ", column " << column + 1;
        }
      }
      ASSERT_TRUE(after.present);
      EXPECT_EQ(after.artEnd + 1 + adscreen::kSauceSize, exported.size());
      const uint32_t fileSize = static_cast<uint32_t>(after.record[90] | after.record[91] << 8 |
                                                      after.record[92] << 16 | after.record[93] << 24);
      EXPECT_EQ(fileSize, after.artEnd);
      EXPECT_EQ(after.record[104], 0);
      const std::string title(reinterpret_cast<const char*>(after.record + 7), 35);
      if (newTitle) {
        EXPECT_EQ(title, "A new title" + std::string(24, ' '));
      }
      if (!before.present) continue;
      for (size_t i = 0; i < adscreen::kSauceSize; ++i) {
        const bool renewed = (i >= 90 && i < 94) || i == 104 || (newTitle && i >= 7 && i < 42);
        if (!renewed) {
          EXPECT_EQ(after.record[i], before.record[i]) << "byte " << i;
        }
      }
    }
  }
}

// Art wider than the canvas holds, or taller, is refused with a message
// and 1, before the screen is used.
TEST_F(AnsArtRunTest, ArtTooWideOrTooTallIsRefused) {
  Sauce wide;
  wide.width = 300;
  dos_.AddFile(kFile, WithSauce("art", wide));
  Start(25, 0, 0);
  EXPECT_EQ(Run(Settings(RunMode::kPaint)), 1);
  EXPECT_EQ(dos_.StandardError(),
            "adscreen: ART.ANS: the art is 300 columns wide; adscreen shows art up to 255 "
            "columns\n");
  EXPECT_EQ(output_.Activations(), 0u);
  dos::FakeDos dos;
  rt::StartRunTime(dos, 1024);
  dos.AddFile(kFile, "\x1b[1999Bx\r\nlast\r\nbeyond");
  Start(25, 0, 0);
  EXPECT_EQ(Run(Settings(RunMode::kAns)), 1);
  EXPECT_EQ(dos.StandardError(),
            "adscreen: ART.ANS: the art passes the 2000 rows adscreen holds at its width\n");
  EXPECT_EQ(dos.StandardOutput(), "");
}

}  // namespace
