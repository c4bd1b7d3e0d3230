// The operator's own advertisement: a file of rows in the colour markup,
// in code page 437 or UTF-8, painted as the built-in rows are; what
// --markup prints, what --check reports, and the .ANS file --ans writes,
// all over the fake DOS and the in-memory screen.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "adscreen/ad_file.h"
#include "adscreen/adscreen.h"
#include "adscreen/ans_file.h"
#include "adscreen/command_line.h"
#include "console/cp437.h"
#include "tests/adscreen/screen_fixture.h"
#include "tests/common/run_to_halt.h"

namespace {

using adscreen::RunMode;
using adscreen::RunSettings;
using adscreen_test::kUnwritten;
using adscreen_test::ScreenTest;

constexpr char kFile[] = "AD.TXT";

RunSettings Settings(RunMode mode, const std::string& file = "",
                     console::GlyphEncoding encoding = console::GlyphEncoding::kCp437) {
  RunSettings settings;
  settings.mode = mode;
  settings.fileName.Assign(file.data(), file.size());
  settings.textEncoding = encoding;
  return settings;
}

std::string Utf8Of(const std::string& cp437) {
  std::string text;
  for (unsigned char c : cp437) {
    if (c == '\n') {
      text += '\n';
      continue;
    }
    char glyph[console::kMaxGlyphUtf8];
    text.append(glyph, console::EncodeCp437Utf8(c, glyph));
  }
  return text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class AdvertisementFileTest : public ScreenTest {
 protected:
  int Run(const RunSettings& settings, bool key = true) {
    if (key) output_.QueueKey('x');
    return test_support::RunToHalt([&settings] { adscreen::RunAdscreen(settings); });
  }

  // The built-in rows as --markup prints them in `encoding`.
  std::string Markup(console::GlyphEncoding encoding) {
    dos::FakeDos dos;
    rt::StartRunTime(dos, 1024);
    EXPECT_EQ(test_support::RunToHalt(
                  [&] { adscreen::RunAdscreen(Settings(RunMode::kMarkup, "", encoding)); }),
              0);
    rt::StartRunTime(dos_, 1024);
    return dos.StandardOutput();
  }

  static bool SameScreens(const console::Screen& a, const console::Screen& b) {
    if (a.rows != b.rows || a.columns != b.columns || a.cursorRow != b.cursorRow ||
        a.cursorColumn != b.cursorColumn)
      return false;
    for (uint8_t row = 0; row < a.rows; ++row) {
      for (uint8_t column = 0; column < a.columns; ++column) {
        const console::Cell& x = a.At(row, column);
        const console::Cell& y = b.At(row, column);
        if (x.character != y.character || x.attribute != y.attribute) return false;
      }
    }
    return true;
  }
};

// The built-in rows as a file, in either encoding and with any line ends,
// paint the cells the built-in advertisement paints.
TEST_F(AdvertisementFileTest, TheMarkupInEitherEncodingPaintsTheBuiltInCells) {
  Start(25, 24, 0);
  ASSERT_EQ(Run(RunSettings{}), 0);
  const console::Screen builtIn = console::CurrentScreen();
  const std::string cp437 = Markup(console::GlyphEncoding::kCp437);
  const std::string utf8 = Markup(console::GlyphEncoding::kUtf8);
  ASSERT_NE(cp437.find("\r\n"), std::string::npos);
  EXPECT_EQ(Utf8Of(Replaced(cp437, "\r\n", "\n")), utf8);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"code page 437, CR LF", cp437},
      {"code page 437, CR", Replaced(cp437, "\r\n", "\r")},
      {"code page 437, a Ctrl-Z ends it", cp437 + "\x1A" + "`4Eafter the end\r\n"},
      {"UTF-8, LF", utf8},
      {"UTF-8, CR LF and a byte-order mark", "\xEF\xBB\xBF" + Replaced(utf8, "\n", "\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos_.AddFile(kFile, c.bytes);
    Start(25, 24, 0);
    ASSERT_EQ(Run(Settings(RunMode::kPaint, kFile)), 0);
    EXPECT_TRUE(SameScreens(console::CurrentScreen(), builtIn));
  }
}

// Each line is a row written with WriteCodedLine: its codes act, a line
// longer than 255 characters is cut, and the built-in prompt follows.
TEST_F(AdvertisementFileTest, EachLineIsARowThenThePrompt) {
  const std::string longLine = "`1E" + std::string(300, 'L');
  dos_.AddFile(kFile, "`4EHi`07 there\n\n" + longLine + "\nlast");
  Start(25, 0, 0);
  ASSERT_EQ(Run(Settings(RunMode::kPaint, kFile)), 0);
  EXPECT_EQ(Characters(0, 0, 8), "Hi there");
  EXPECT_EQ(CellAt(0, 0).attribute, 0x4E);
  EXPECT_EQ(CellAt(0, 2).attribute, 0x07);
  EXPECT_EQ(WrittenWidth(1), 0);
  // 252 of the 255 characters are visible, on rows 3 to 6; the row cut at
  // 255 has lost its line end, so "last" follows on.
  EXPECT_EQ(Characters(4, 0, 80), std::string(80, 'L'));
  EXPECT_EQ(Characters(5, 0, 12), std::string(12, 'L'));
  EXPECT_EQ(CellAt(5, 11).attribute, 0x1E);
  EXPECT_EQ(Characters(5, 12, 4), "last");
  EXPECT_EQ(CellAt(5, 12).attribute, 0x07);
  EXPECT_EQ(Characters(6, 34, 13), "Press Any Key");
  EXPECT_EQ(console::CurrentScreen().cursorRow, 7);
}

// A file that cannot be shown: a message that names it and why on
// standard error, exit code 1, and the screen never used.
TEST_F(AdvertisementFileTest, AFileThatCannotBeShownEndsTheRunBeforeTheScreen) {
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
    uint16_t readFailure;
    std::string message;
  };
  const Case cases[] = {
      {"missing", "", 0, "adscreen: AD.TXT: file not found\n"},
      {"a character code page 437 lacks", "\xE2\x96\x88 ok\nab \xE2\x82\xAC\n", 0,
       "adscreen: AD.TXT:2:4: U+20AC is not in code page 437\n"},
      {"past the Basic Multilingual Plane", "\xF0\x9F\x98\x80", 0,
       "adscreen: AD.TXT:1:1: U+1F600 is not in code page 437\n"},
      {"a read that fails", "rows\r\n", dos::kAccessDenied, "adscreen: AD.TXT: access denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos::FakeDos dos;
    rt::StartRunTime(dos, 1024);
    if (!c.bytes.empty()) dos.AddFile(kFile, c.bytes);
    if (c.readFailure != 0) dos.FailReadsFrom(1, c.readFailure);
    Start(25, 0, 0);
    EXPECT_EQ(Run(Settings(RunMode::kPaint, kFile)), 1);
    EXPECT_EQ(dos.StandardError(), c.message);
    EXPECT_EQ(output_.Activations(), 0u);
  }
}

// The message names the file as given, its control bytes shown as \xHH,
// and ends its line however long the name is.
TEST_F(AdvertisementFileTest, TheMessageShowsTheNameSafelyAndEndsItsLine) {
  const std::string longName = std::string(250, 'A');
  for (const std::string& name : {std::string("AD\x1B[2J.TXT"), longName}) {
    SCOPED_TRACE(name);
    dos::FakeDos dos;
    rt::StartRunTime(dos, 1024);
    Start(25, 0, 0);
    EXPECT_EQ(Run(Settings(RunMode::kPaint, name)), 1);
    const std::string message = dos.StandardError();
    const std::string shown = name == longName ? longName : "AD\\x1B[2J.TXT";
    EXPECT_EQ(message.substr(0, 10 + shown.size()), "adscreen: " + shown);
    EXPECT_EQ(message.find('\x1B'), std::string::npos);
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(message.back(), '\n');
  }
}

// Ctrl-C while the file is read ends the run there, with 255, whatever the
// run does with the file: one that has no end (a device) cannot hold it.
TEST_F(AdvertisementFileTest, ABreakWhileTheFileIsReadEndsTheRun) {
  for (RunMode mode : {RunMode::kPaint, RunMode::kCheck, RunMode::kAns}) {
    SCOPED_TRACE(static_cast<int>(mode));
    dos::FakeDos dos;
    rt::StartRunTime(dos, 1024);
    dos.AddFile(kFile, std::string(4 * adscreen::kAdFileBuffer, 'x'));
    dos.RaiseBreakAtRead(2);
    Start(25, 0, 0);
    EXPECT_EQ(Run(Settings(mode, kFile), false), 255);
    EXPECT_EQ(dos.StandardOutput(), "");
  }
}

// Not valid UTF-8 as a whole, or ASCII alone: code page 437, byte for byte.
TEST_F(AdvertisementFileTest, AFileThatIsNotUtf8IsCodePage437) {
  const std::string bytes = "\xC4\xC4 \xE2\x82\xAC";  // "──" is not valid UTF-8
  dos_.AddFile(kFile, bytes + "\r\n");
  Start(25, 0, 0);
  ASSERT_EQ(Run(Settings(RunMode::kPaint, kFile)), 0);
  EXPECT_EQ(Characters(0, 0, 6), bytes);
}

// --check: each finding at its line and column, exit 1; nothing for the
// built-in rows, exit 0.
TEST_F(AdvertisementFileTest, CheckReportsEachFindingAtItsLineAndColumn) {
  const std::string wide = "`07" + std::string(81, 'w');
  const std::string cut = std::string(256, 'c');
  const std::string lineEndCut = std::string(254, 'e');
  std::string file = "fine `4E row`07\n" + wide + "\nbad `4e code\nstray ` and `0G\n" + cut + "\n" +
                     lineEndCut + "\n";
  for (int i = 0; i < 18; ++i) file += "row\n";
  const std::string markup = Markup(console::GlyphEncoding::kUtf8);
  dos_.AddFile(kFile, file);
  EXPECT_EQ(Run(Settings(RunMode::kCheck, kFile), false), 1);
  const std::string name = std::string(kFile) + ":";
  const std::vector<std::string> expected = {
      name + "2:84: the row is wider than 80 columns and wraps here",
      name +
          "3:5: lower-case hexadecimal digits make no colour code (A to F are capitals); it is "
          "shown as text",
      name + "4:7: a backquote that starts no colour code is shown as text",
      name + "4:13: a backquote that starts no colour code is shown as text",
      name + "5:81: the row is wider than 80 columns and wraps here",
      name + "5:256: the line is cut here: a row keeps its first 255 characters",
      name + "6:81: the row is wider than 80 columns and wraps here",
      name +
          "6:254: the row's line end does not fit in 255 characters: the next row is written "
          "over this one",
      name +
          "17:1: with the prompt the rows pass the 24 above the cursor on a 25-row screen: the "
          "first ones scroll away",
  };
  std::string lines;
  for (const std::string& line : expected) lines += line + "\n";
  EXPECT_EQ(dos_.StandardOutput(), lines);

  dos::FakeDos clean;
  rt::StartRunTime(clean, 1024);
  clean.AddFile(kFile, markup);
  EXPECT_EQ(Run(Settings(RunMode::kCheck, kFile), false), 0);
  EXPECT_EQ(clean.StandardOutput(), "");
}

// The cells of an .ANS file as a viewer reads them: SGR 0, 1, 5, 30-37 and
// 40-47, CP437 glyphs, a line end at CR LF, a wrap after column 80.
struct AnsPicture {
  std::vector<std::vector<console::Cell>> rows;
  size_t end = 0;  // where Ctrl-Z stands
};

AnsPicture ParseAns(const std::string& bytes) {
  constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  AnsPicture picture;
  picture.rows.emplace_back();
  uint8_t attribute = 0x07;
  size_t at = 0;
  for (; at < bytes.size() && bytes[at] != '\x1A'; ++at) {
    const char c = bytes[at];
    if (c == '\x1b') {
      EXPECT_EQ(bytes[at + 1], '[');
      size_t end = bytes.find('m', at);
      std::string parameters = bytes.substr(at + 2, end - at - 2);
      for (size_t start = 0; start <= parameters.size();) {
        size_t stop = parameters.find(';', start);
        if (stop == std::string::npos) stop = parameters.size();
        const int code = std::stoi(parameters.substr(start, stop - start));
        if (code == 0) attribute = 0x07;
        if (code == 1) attribute |= 0x08;
        if (code == 5) attribute |= 0x80;
        if (code >= 30 && code <= 37) attribute = (attribute & 0xF8) | kAnsiToPc[code - 30];
        if (code >= 40 && code <= 47) attribute = (attribute & 0x8F) | (kAnsiToPc[code - 40] << 4);
        start = stop + 1;
      }
      at = end;
    } else if (c == '\r') {
      EXPECT_EQ(bytes[at + 1], '\n');
    } else if (c == '\n') {
      picture.rows.emplace_back();
    } else {
      EXPECT_GE(static_cast<uint8_t>(c), 0x20) << "a control byte in the picture";
      picture.rows.back().push_back(console::Cell{static_cast<uint8_t>(c), attribute});
      if (picture.rows.back().size() == 80) picture.rows.emplace_back();  // the wrap
    }
  }
  EXPECT_EQ(attribute, 0x07) << "the picture ends in the colours it began with";
  picture.end = at;
  return picture;
}

// --ans: read back, the picture holds the cells the model paints (blanks
// in 07 at the ends of rows left out); then Ctrl-Z and the SAUCE record.
TEST_F(AdvertisementFileTest, AnsFileReadBackIsTheModelAndItsSauceRecordIsExact) {
  struct Case {
    const char* name;
    std::string file;  // empty: the built-in rows
    std::string title;
    std::string author;
    std::string group;
  };
  const Case cases[] = {
      {"the built-in rows", "", "Damson Alley BBS", "Sysop", "Valley Boards"},
      {"a file with a full row and bright and blinking colours",
       "`1Fbright`07\n" + std::string(80, '=') + "\n`9Cblink`87grey`0Ablink off`07\n\nend",
       std::string(35, 'T'), "caf\xC3\xA9", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos::FakeDos dos;
    rt::StartRunTime(dos, 1024);
    dos.SetToday(dos::Date{2026, 12, 5});
    if (!c.file.empty()) dos.AddFile(kFile, c.file);
    RunSettings settings = Settings(RunMode::kAns, c.file.empty() ? "" : kFile);
    settings.title.Assign(c.title.data(), c.title.size());
    settings.author.Assign(c.author.data(), c.author.size());
    settings.group.Assign(c.group.data(), c.group.size());
    settings.textEncoding = console::GlyphEncoding::kUtf8;  // the fields come as UTF-8
    ASSERT_EQ(Run(settings, false), 0);
    const console::Screen& model = console::CurrentScreen();
    const std::string ans = dos.StandardOutput();
    const AnsPicture picture = ParseAns(ans);
    uint16_t rows = model.cursorRow + (model.cursorColumn > 0 ? 1 : 0);
    ASSERT_GE(picture.rows.size(), rows);
    for (uint8_t row = 0; row < rows; ++row) {
      SCOPED_TRACE(testing::Message() << "row " << row + 1);
      for (uint8_t column = 0; column < 80; ++column) {
        const console::Cell& cell = model.At(row, column);
        const bool shown = column < picture.rows[row].size();
        const console::Cell blank{' ', 0x07};
        const console::Cell& read = shown ? picture.rows[row][column] : blank;
        EXPECT_EQ(read.character, cell.character) << "column " << column + 1;
        EXPECT_EQ(read.attribute, cell.attribute) << "column " << column + 1;
      }
    }
    ASSERT_EQ(ans.size(), picture.end + 1 + adscreen::kSauceSize);
    std::string sauce = ans.substr(picture.end + 1);
    auto field = [](std::string text, size_t size) {
      text.resize(size, ' ');
      return text;
    };
    const std::string author = c.author == "caf\xC3\xA9" ? "caf\x82" : c.author;
    std::string expected =
        "SAUCE00" + field(c.title, 35) + field(author, 20) + field(c.group, 20) + "20261205";
    const uint32_t size = static_cast<uint32_t>(picture.end);
    for (int i = 0; i < 4; ++i) expected += static_cast<char>(size >> (8 * i));
    expected += std::string("\x01\x01\x50\x00", 4);
    expected += static_cast<char>(rows);
    expected += std::string(1, '\0') + std::string(4 + 1 + 1 + 22, '\0');
    EXPECT_EQ(sauce, expected);
  }
}

// An advertisement taller than the model is refused, with nothing written.
TEST_F(AdvertisementFileTest, AnsOfMoreRowsThanTheModelHoldsIsRefused) {
  std::string file;
  for (int i = 0; i < console::MostRows(80) + 1; ++i) file += "row\r\n";
  dos_.AddFile(kFile, file);
  EXPECT_EQ(Run(Settings(RunMode::kAns, kFile), false), 1);
  EXPECT_EQ(dos_.StandardOutput(), "");
  EXPECT_EQ(dos_.StandardError(),
            "adscreen: AD.TXT: more rows than an .ANS file of this program holds\n");
}

TEST(AdscreenCommandLineParseTest, WordsGiveTheSettingsOrAMessage) {
  struct Case {
    std::vector<const char*> words;
    const char* problem;  // nullptr: accepted
    RunMode mode;
    const char* file;
  };
  const Case cases[] = {
      {{}, nullptr, RunMode::kPaint, ""},
      {{"AD.TXT", "--cp437"}, nullptr, RunMode::kPaint, "AD.TXT"},
      {{"--check", "AD.TXT"}, nullptr, RunMode::kCheck, "AD.TXT"},
      {{"--markup", "--utf8"}, nullptr, RunMode::kMarkup, ""},
      {{"--ans", "--title=A B", "--group=G"}, nullptr, RunMode::kAns, ""},
      {{"--check"}, "--check needs a file", RunMode::kCheck, ""},
      {{"--markup", "AD.TXT"}, "--markup takes no file", RunMode::kMarkup, ""},
      {{"--title=T"}, "--title=, --author= and --group= go with --ans", RunMode::kPaint, ""},
      {{"A", "B"}, "one advertisement file at most", RunMode::kPaint, ""},
      {{"--ans", "--markup"}, "one of --check, --markup and --ans at most", RunMode::kAns, ""},
      {{"--cp437", "--utf8"}, "one of --cp437 and --utf8 at most", RunMode::kPaint, ""},
      {{"--colour"}, "unknown option (see adscreen --help)", RunMode::kPaint, ""},
      {{""}, "the file name is empty", RunMode::kPaint, ""},
      {{"--read=ans", "AD.ANS"}, nullptr, RunMode::kPaint, "AD.ANS"},
      {{"--check", "--read=markup", "AD.TXT"}, nullptr, RunMode::kCheck, "AD.TXT"},
      {{"--read=ans"}, "--read= goes with a file", RunMode::kPaint, ""},
      {{"--read=ansi", "A"}, "--read= takes ans or markup", RunMode::kPaint, ""},
      {{"--read=ans", "--read=ans", "A"}, "--read= given twice", RunMode::kPaint, ""},
      // A caller on standard input and output: its keys come there, so no
      // advertisement can.
      {{"--door", "AD.TXT", "--wait=30"}, nullptr, RunMode::kDoor, "AD.TXT"},
      {{"--utf8", "--door"}, nullptr, RunMode::kDoor, ""},
      {{"--door", "-"},
       "--door reads the caller's keys from standard input: - is no file for it",
       RunMode::kDoor,
       ""},
      {{"--door", "--ans"},
       "--door goes with none of --check, --markup and --ans",
       RunMode::kDoor,
       ""},
      {{"--door", "--door"}, "--door given twice", RunMode::kDoor, ""},
      {{"--wait=5"}, "--wait= goes with --door", RunMode::kPaint, ""},
      {{"--door", "--wait=5s"},
       "--wait= takes a whole number of seconds from 0 to 86400",
       RunMode::kDoor,
       ""},
      {{"--door", "--wait=86401"},
       "--wait= takes a whole number of seconds from 0 to 86400",
       RunMode::kDoor,
       ""},
      {{"--door", "--wait="},
       "--wait= takes a whole number of seconds from 0 to 86400",
       RunMode::kDoor,
       ""},
      {{"--door", "--wait=1", "--wait=2"}, "--wait= given twice", RunMode::kDoor, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.words.begin(), c.words.end())));
    RunSettings settings;
    const char* problem =
        adscreen::ParseCommandLine(static_cast<int>(c.words.size()), c.words.data(), &settings);
    EXPECT_STREQ(problem, c.problem);
    if (c.problem != nullptr) continue;
    EXPECT_EQ(settings.mode, c.mode);
    EXPECT_EQ(std::string(settings.fileName.Data(), settings.fileName.Length()), c.file);
  }
}

// --wait= counts whole seconds, from 0 (the key is taken only if it is
// there) to a day; without it the caller is waited for as long as it takes.
TEST(AdscreenCommandLineParseTest, WaitGivesItsSecondsAndNoWaitIsForEver) {
  const std::pair<std::vector<const char*>, int32_t> cases[] = {
      {{"--door"}, -1},
      {{"--door", "--wait=0"}, 0},
      {{"--wait=007", "--door"}, 7},
      {{"--door", "--wait=86400"}, 86400},
  };
  for (const auto& [words, seconds] : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(words.begin(), words.end())));
    RunSettings settings;
    EXPECT_EQ(adscreen::ParseCommandLine(static_cast<int>(words.size()), words.data(), &settings),
              nullptr);
    EXPECT_EQ(settings.waitSeconds, seconds);
  }
}

}  // namespace
