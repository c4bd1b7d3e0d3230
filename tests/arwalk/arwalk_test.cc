// The main routine: usage screen, command line, output file, buffers.
#include "arwalk/arwalk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "arwalk/run_state.h"
#include "lister_fixture.h"
#include "rt/runtime.h"

namespace arwalk_test {
namespace {

using board_records::AreaRecord;

// The string is built from the counted length, not up to a terminator, so an unset setting
// compares equal to "" and a name of 255 characters is compared whole.
std::string Text(const rt::String255& text) {
  return std::string(text.Data(), text.Length());
}

// RunLister makes a whole run and gives its exit code; the tests then read what it left on the
// console screen and in the fake DOS, whose logs of opens, creates and attribute queries show how
// far the run got.
class MainRoutineTest : public ListerFixture {};

TEST_F(MainRoutineTest, NoArgumentsShowsBannerAndUsageCellByCell) {
  EXPECT_EQ(RunLister({}), 0);
  const console::Screen& screen = console::CurrentScreen();
  // The box and its shadow, all in attribute 15.
  struct Corner {
    // Rows and columns count from 0. The shadow lies one cell right of and below the box: it
    // starts at row 1 in column 79 and at column 1 in row 4, so the cells (0,79) and (4,0) must
    // stay blank.
    int row, column;
    uint8_t character;
  } corners[] = {{0, 0, 0xDA},  {0, 1, 0xC4},  {0, 78, 0xBF}, {0, 79, ' '},  {1, 0, 0xB3},
                 {1, 78, 0xB3}, {1, 79, 0xDB}, {3, 0, 0xC0},  {3, 78, 0xD9}, {3, 79, 0xDB},
                 {4, 0, ' '},   {4, 1, 0xDF},  {4, 79, 0xDF}};
  for (const Corner& corner : corners) {
    SCOPED_TRACE(testing::Message() << "row " << corner.row << " column " << corner.column);
    EXPECT_EQ(screen.At(corner.row, corner.column).character, corner.character);
    EXPECT_EQ(screen.At(corner.row, corner.column).attribute, 15);
  }
  // All 5 x 80 cells are covered here, blanks included; ASSERT stops at the first wrong cell
  // instead of reporting up to 400.
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 80; ++column) ASSERT_EQ(screen.At(row, column).attribute, 15);
  }
  // The title is 14 characters long and starts in column 33, which leaves 33 columns on either
  // side of the 80.
  EXPECT_EQ(ScreenRow(1).substr(33, 14), "AREAWALK v1.00");
  EXPECT_EQ(ScreenRow(5), "");  // the row below the box stays empty
  EXPECT_EQ(screen.At(6, 0).character, 0xFE);
  EXPECT_EQ(screen.At(6, 0).attribute, 9);
  EXPECT_EQ(ScreenRow(6).substr(1), " Syntax  - ARWALK.EXE <output file> [options]");
  // The syntax text without its leading mark is 45 characters, so it fills columns 1 to 45; column
  // 0 has its own attribute, checked above.
  for (int column = 1; column < 46; ++column) EXPECT_EQ(screen.At(6, column).attribute, 14);
  EXPECT_EQ(ScreenRow(7), "");
  EXPECT_EQ(ScreenRow(8), "    /A        Append to file instead of overwriting");
  EXPECT_EQ(ScreenRow(9), "    /O:<file> Include <file> at the beginning of the list");
  EXPECT_EQ(ScreenRow(10), "    /I:<file> Include the directories listed in <file>");
  EXPECT_EQ(ScreenRow(11), "    /X:<file> Exclude the directories listed in <file>");
  EXPECT_EQ(screen.At(11, 4).attribute, 14);
  EXPECT_EQ(screen.cursorRow, 12);
  // No board was set up for this test: the usage must come before any search for one.
  EXPECT_TRUE(dos.Opens().empty());
  EXPECT_EQ(dos.AttributeQueries(), 0);
}

// The host's words for help show the usage, wherever they stand; nothing
// is opened or looked for.
TEST_F(MainRoutineTest, HelpWordsShowTheUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {"--help"}, {"-h"}, {"-?"}, {"/?"}, {"LIST.TXT", "/A", "--help"}};
  // With a complete board and, in the last case, a valid output name, a run that overlooked the
  // help word would go on to write LIST.TXT instead of failing for some other reason.
  AddBoard({AreaRecord("A", "X")});
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.back());
    EXPECT_EQ(RunLister(arguments), 0);
    EXPECT_EQ(ScreenRow(1).substr(33, 14), "AREAWALK v1.00");
    EXPECT_EQ(ScreenRow(6).substr(1), " Syntax  - ARWALK.EXE <output file> [options]");
    EXPECT_TRUE(dos.Opens().empty());
    EXPECT_FALSE(dos.HasFile("LIST.TXT"));
  }
}

TEST_F(MainRoutineTest, VersionIsOneLineOnStandardOutput) {
  EXPECT_EQ(RunLister({"LIST.TXT", "--version"}), 0);
  // MatchesRegex must match the whole output, so a second line would fail. The pattern takes any
  // dotted number, which leaves the version free to change.
  EXPECT_THAT(dos.StandardOutput(), testing::MatchesRegex("arwalk [0-9]+(\\.[0-9]+)*\n"));
  EXPECT_EQ(console::CurrentScreen().cursorRow, 0) << "nothing on the console";
  EXPECT_TRUE(dos.Opens().empty());
}

// A count of 65536 words would be 0 in 16 bits, and show the usage.
TEST_F(MainRoutineTest, SixtyFiveThousandFiveHundredAndThirtySixWordsAreAllRead) {
  AddBoard({AreaRecord("A", "X")});
  // The name stands last, behind 65535 options that are ignored as unknown, so it is found only
  // when the count is not cut short and every word is read.
  std::vector<std::string> arguments(65535, "/Z");
  arguments.push_back("LIST.TXT");
  EXPECT_EQ(RunLister(arguments), 0);
  EXPECT_EQ(dos.FileBytes("LIST.TXT"), "X\r\n");
}

TEST_F(MainRoutineTest, OptionsOnlyGiveTheMissingNameMessageWithoutLookingForTheBoard) {
  // This file lies where a search would find it, so the empty log of opens shows that the missing
  // name is noticed first. The name given with /X: does not count as a name for the list.
  dos.AddFile("CONFIG.TG", board_records::ConfigRecord("C:\\"));
  EXPECT_EQ(RunLister({"/A", "/X:SKIP.LST"}), 1);
  EXPECT_EQ(ScreenLines(),
            std::vector<std::string>{"There was no filename specified for the list!"});
  EXPECT_EQ(console::CurrentScreen().At(0, 0).attribute, 15);
  EXPECT_TRUE(dos.Opens().empty());
  EXPECT_EQ(dos.AttributeQueries(), 0);
}

struct CommandLineCase {
  // GoogleTest makes this part of the test's name, so it must be unique among the cases and hold
  // only letters, digits and underscores.
  const char* name;
  std::vector<std::string> arguments;
  // The cases fill these by position: output, then the values of /O, /I and /X. All are strings,
  // so two swapped values would still compile.
  std::string output, header, include, exclude;
  bool append;
};

// WithParamInterface adds just the parameter; TestWithParam would bring in a second testing::Test
// beside the one ListerFixture already has.
class CommandLineTest : public ListerFixture,
                        public testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTest, FillsTheRunSettings) {
  const CommandLineCase& c = GetParam();
  dos.SetArguments(c.arguments);
  StartLister();
  // There is no initializer here, so the cases that expect "" or false also check that an option
  // not given leaves a defined value.
  arwalk::RunSettings settings;
  arwalk::ParseCommandLine(settings);
  EXPECT_EQ(Text(settings.OutputName), c.output);
  EXPECT_EQ(Text(settings.HeaderName), c.header);
  EXPECT_EQ(Text(settings.IncludeName), c.include);
  EXPECT_EQ(Text(settings.ExcludeName), c.exclude);
  EXPECT_EQ(settings.AppendMode, c.append);
}

// This is 20 characters more than an option's file name keeps, so "/O:" with this value must give
// its first 100.
const std::string k120(120, 'V');

// An option's value starts after its third character, whatever that is: "/Oheader.txt" loses "/Oh"
// and gives "eader.txt". Option letters count in either case, while values keep theirs. A bare
// "/X" does not take the next word as its value but sets an empty one, which clears an earlier
// "/X:A". "--output=" can name a path that starts with a slash, which would otherwise be read as
// an option.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    testing::Values(
        CommandLineCase{"OutputAlone", {"LIST.TXT"}, "LIST.TXT", "", "", "", false},
        CommandLineCase{"SlashA", {"L", "/A"}, "L", "", "", "", true},
        CommandLineCase{"DashLowerA", {"L", "-a"}, "L", "", "", "", true},
        CommandLineCase{"SlashAppend", {"L", "/APPEND"}, "L", "", "", "", true},
        CommandLineCase{
            "UnknownAndLoneSwitchIgnored", {"/Z:FOO", "/", "-", "L"}, "L", "", "", "", false},
        CommandLineCase{
            "ThirdCharacterSkipped", {"L", "/Oheader.txt"}, "L", "eader.txt", "", "", false},
        CommandLineCase{"AllThreeFiles",
                        {"L", "/o:Head.Txt", "-I:in.lst", "/x:OUT.LST"},
                        "L",
                        "Head.Txt",
                        "in.lst",
                        "OUT.LST",
                        false},
        CommandLineCase{"BareOptionIsEmpty", {"L", "/I"}, "L", "", "", "", false},
        CommandLineCase{"ColonAloneIsEmpty", {"L", "/I:"}, "L", "", "", "", false},
        CommandLineCase{"LaterEmptyClears", {"L", "/I:A.LST", "/I:"}, "L", "", "", "", false},
        CommandLineCase{"LaterValueWins", {"L", "/X:A", "/X:B"}, "L", "", "", "B", false},
        CommandLineCase{
            "ValueKeepsHundred", {"L", "/O:" + k120}, "L", k120.substr(0, 100), "", "", false},
        CommandLineCase{"DashStartsAnOption", {"-L", "OUT"}, "OUT", "", "", "", false},
        CommandLineCase{
            "EmptyBeforeAnOptionClears", {"L", "/X:A", "/X", "/A"}, "L", "", "", "", true},
        CommandLineCase{"OutputOption", {"/A", "--output=/srv/a.lst"}, "/srv/a.lst", "", "", "",
                        true},
        CommandLineCase{"LaterOutputOptionWins", {"--output=/x", "--output=/srv/a.lst"},
                        "/srv/a.lst", "", "", "", false}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

// "arwalk AREAS.LST PRIVATE.LST", the /X: forgotten, would write the list
// over the exclude list: a second name for the list is refused before
// anything is opened.
TEST_F(MainRoutineTest, TwoNamesForTheListAreRefusedBeforeAnythingIsOpened) {
  AddBoard({AreaRecord("A", "X")});
  // The message gives the first two names in the order typed: with ONE.TXT, two.txt and THREE the
  // third is not mentioned. A name given by "--output=" is shown with the whole word.
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"AREAS.LST", "PRIVATE.LST"}, "Two list files named: AREAS.LST and PRIVATE.LST: name one!"},
      {{"ONE.TXT", "/A", "two.txt", "THREE"}, "Two list files named: ONE.TXT and two.txt: name one!"},
      {{"L", "--output=/srv/a.lst"}, "Two list files named: L and --output=/srv/a.lst: name one!"},
      {{"--output=/x", "L"}, "Two list files named: --output=/x and L: name one!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(RunLister(c.arguments), 1);
    EXPECT_EQ(ScreenLines(), std::vector<std::string>{c.message});
    EXPECT_TRUE(dos.Opens().empty());
    EXPECT_TRUE(dos.Creates().empty());
    EXPECT_EQ(dos.AttributeQueries(), 0);
  }
}

TEST_F(MainRoutineTest, ALongArgumentIsKeptTo255Characters) {
  // Two limits meet here: the output name keeps 255 characters, the name after "/X:" only 100.
  std::string name(300, 'N');
  dos.SetArguments({name, "/X:" + name});
  StartLister();
  arwalk::RunSettings settings;
  arwalk::ParseCommandLine(settings);
  EXPECT_EQ(Text(settings.OutputName), name.substr(0, 255));
  EXPECT_EQ(Text(settings.ExcludeName), name.substr(0, 100));
}

// A list is never written under a name cut short: that would be a file
// the operator did not name.
TEST_F(MainRoutineTest, AnOutputNameTooLongToKeepIsRefused) {
  AddBoard({AreaRecord("A", "X")});
  // One character more than the 255 a name can keep.
  std::string name(256, 'N');
  EXPECT_EQ(RunLister({name}), 1);
  EXPECT_EQ(ScreenLines(), std::vector<std::string>{"Unable to create output file!"});
  EXPECT_TRUE(dos.Creates().empty());
  // The other side of the limit: 255 characters still fit. This run comes after the check of
  // Creates, which it would otherwise upset.
  EXPECT_EQ(RunLister({std::string(255, 'N'), "/A"}), 0);
  EXPECT_TRUE(dos.HasFile(std::string(255, 'N')));
}

// These tests compare the bytes of the whole list, so leftover old text or a stray end-of-file
// mark would show.
class OutputFileTest : public ListerFixture {};

TEST_F(OutputFileTest, CreatesTheList) {
  AddBoard({AreaRecord("A", "C:\\FILES\\A\\")});
  EXPECT_EQ(RunLister({"LIST.TXT"}), 0);
  EXPECT_EQ(dos.FileBytes("LIST.TXT"), "C:\\FILES\\A\\\r\n");
}

TEST_F(OutputFileTest, ReplacesAnExistingList) {
  AddBoard({AreaRecord("A", "NEW")});
  // The old text is 28 bytes and the new list 5, so writing over the start without dropping the
  // rest would leave a visible tail.
  dos.AddFile("LIST.TXT", "OLD LINE ONE\r\nOLD LINE TWO\r\n");
  EXPECT_EQ(RunLister({"LIST.TXT"}), 0);
  EXPECT_EQ(dos.FileBytes("LIST.TXT"), "NEW\r\n");
}

TEST_F(OutputFileTest, AppendsAfterTheOldTextWithTheEndOfFileMarkGone) {
  AddBoard({AreaRecord("A", "NEW")});
  // Both marks must go: the new text begins at offset 5, where the first of them stood.
  dos.AddFile("LIST.TXT", "OLD\r\n\x1A\x1A");
  EXPECT_EQ(RunLister({"LIST.TXT", "/A"}), 0);
  EXPECT_EQ(dos.FileBytes("LIST.TXT"), "OLD\r\nNEW\r\n");
}

TEST_F(OutputFileTest, AppendLooksForTheMarkOnlyInTheLast128Bytes) {
  AddBoard({AreaRecord("A", "NEW")});
  // The file is 206 bytes, so its last 128 begin at offset 78. The mark at offset 5 lies before
  // them and stays. The old text has no line end, so the new line follows the last x directly.
  std::string old = "EARLY\x1A" + std::string(200, 'x');
  dos.AddFile("LIST.TXT", old);
  EXPECT_EQ(RunLister({"LIST.TXT", "/A"}), 0);
  EXPECT_EQ(dos.FileBytes("LIST.TXT"), old + "NEW\r\n");
}

TEST_F(OutputFileTest, AppendCreatesAListThatDoesNotExist) {
  AddBoard({AreaRecord("A", "NEW")});
  EXPECT_EQ(RunLister({"LIST.TXT", "/A"}), 0);
  EXPECT_EQ(dos.FileBytes("LIST.TXT"), "NEW\r\n");
}

TEST_F(OutputFileTest, AppendNeverReplacesAListItCannotOpen) {
  AddBoard({AreaRecord("A", "NEW")});
  // The file exists but cannot be opened for writing. Falling back to creating it after any failed
  // open would destroy its text; only a list that does not exist may be created.
  dos.AddFile("LIST.TXT", "KEEP ME\r\n", dos::kReadOnly | dos::kArchive);
  EXPECT_EQ(RunLister({"LIST.TXT", "/A"}), 1);
  EXPECT_EQ(ScreenLines(), std::vector<std::string>{"Unable to append/create output file!"});
  EXPECT_EQ(dos.FileBytes("LIST.TXT"), "KEEP ME\r\n");
  EXPECT_TRUE(dos.Creates().empty());
}

TEST_F(OutputFileTest, ADirectoryThatDoesNotExistGivesTheMessages) {
  struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {{{"NOWHERE\\LIST.TXT"}, "Unable to create output file!"},
               {{"NOWHERE\\LIST.TXT", "/A"}, "Unable to append/create output file!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // A fresh fake drops the files and logs of the round before, so the board has to be added
    // again.
    dos = dos::FakeDos();
    AddBoard({AreaRecord("A", "NEW")});
    EXPECT_EQ(RunLister(c.arguments), 1);
    EXPECT_EQ(ScreenLines(), std::vector<std::string>{c.message});
  }
}

TEST_F(OutputFileTest, AFailedAppendRunKeepsTheOldText) {
  AddBoard({});
  dos.AddFile("C:\\TG\\DATA\\FAREAS.DAT", "");
  // Each open takes the next status, and 0 lets it go through. The failure thus comes when the
  // list is already open for appending, the point at which its old text could be harmed.
  dos.ScriptOpens({0, 0, dos::kFileNotFound});  // CONFIG.TG, the list, then FAREAS.DAT
  dos.AddFile("LIST.TXT", "OLD\r\n");
  EXPECT_EQ(RunLister({"LIST.TXT", "/A"}), 103);
  EXPECT_EQ(dos.FileBytes("LIST.TXT"), "OLD\r\n");
}

TEST_F(MainRoutineTest, APoolTooSmallForTheBuffersIsRunTimeError203) {
  AddBoard({AreaRecord("A", "X")});
  // The second argument is the size of the memory pool, here too small for the working buffers.
  EXPECT_EQ(RunLister({"LIST.TXT"}, 100000), 203);
  // The first 21 characters are the text before the address, which is not compared.
  EXPECT_EQ(dos.StandardOutput().substr(0, 21), "Runtime error 203 at ");
  EXPECT_FALSE(dos.HasFile("LIST.TXT"));
  EXPECT_EQ(dos.Diagnostics(), "");  // DOS keeps its console as it was
}

// On the host a run-time error that no file was noted for says what its
// code means, after the report.
TEST_F(MainRoutineTest, OnTheHostARunTimeErrorIsFollowedByItsMeaning) {
  // The failure is the same as in the test above. The report stays on standard output and its
  // meaning goes to the diagnostics, so the two can be checked apart.
  dos.SetOnHost(true);
  AddBoard({AreaRecord("A", "X")});
  EXPECT_EQ(RunLister({"LIST.TXT"}, 100000), 203);
  EXPECT_EQ(dos.StandardOutput().substr(0, 21), "Runtime error 203 at ");
  EXPECT_EQ(dos.Diagnostics(), "arwalk: run-time error 203: out of memory\n");
}

TEST_F(MainRoutineTest, TheWorkingBuffersAreReleased) {
  AddBoard({AreaRecord("A", "X")});
  EXPECT_EQ(RunLister({"LIST.TXT"}), 0);
  // The whole pool must be free again; a single block not released would make this smaller.
  EXPECT_EQ(rt::MemAvail(), kListerPool);
}

TEST_F(MainRoutineTest, CtrlBreakEndsTheRunWithCaretC) {
  AddBoard({AreaRecord("A", "X"), AreaRecord("B", "Y")});
  // The break is raised before the run starts, and "^C" is all that row 0 holds, so nothing was
  // written there ahead of it.
  dos.RaiseBreak();
  EXPECT_EQ(RunLister({"LIST.TXT"}), 255);
  EXPECT_EQ(ScreenRow(0), "^C");
}

}  // namespace
}  // namespace arwalk_test
