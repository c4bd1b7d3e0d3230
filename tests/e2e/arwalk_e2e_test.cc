// The built arwalk on real boards in temporary directories: each test
// lays out CONFIG.TG and FAREAS.DAT (and list, header and output files),
// runs the program with no controlling terminal, so that its console text
// arrives on standard error, and checks the list's bytes, the console text
// and the exit code.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tests/dos/temp_tree.h"
#include "tests/e2e/host_files.h"
#include "tests/e2e/program_runner.h"
#include "tools/board_records.h"

namespace e2e {
namespace {

using ::testing::AnyOf;
using ::testing::Eq;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

constexpr char kListName[] = "list.txt";

constexpr char kConfigReport[] =
    "Unable to locate CONFIG.TG!\n"
    "\n"
    "Your CONFIG.TG file MUST be in one of these locations:\n"
    "\n"
    "    1) The directory specified by the TELEGARD environment variable\n"
    "    2) Any directory in your PATH\n"
    "    3) The current directory\n";

using board_records::Area;
using board_records::AreaFile;

std::string RuntimeErrorPattern(const std::string& code) {
  return "Runtime error " + code + " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n";
}

/// A board under a fresh temporary directory: CONFIG.TG in board/, naming
/// board/data/ as the data directory, and the list written to list.txt in
/// the temporary directory, which is also the program's current one.
class ArwalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.Root().empty());
    ASSERT_TRUE(tree_.MakeDirectory("board"));
    ASSERT_TRUE(tree_.MakeDirectory("board/data"));
  }

  std::string DataDirectory() const { return DosName(tree_.Path("board/data/")); }
  std::string ConfigName() const { return DosName(tree_.Path("board")) + "\\CONFIG.TG"; }
  std::string AreaFileName() const { return DataDirectory() + "FAREAS.DAT"; }

  void WriteConfig(const std::string& dataDirectory, const std::string& where = "board") {
    ASSERT_TRUE(tree_.WriteFile(where + "/CONFIG.TG", board_records::ConfigRecord(dataDirectory)));
  }

  /// CONFIG.TG naming board/data/, and FAREAS.DAT of the areas.
  void MakeBoard(const std::vector<Area>& areas) {
    WriteConfig(DataDirectory());
    ASSERT_TRUE(tree_.WriteFile("board/data/FAREAS.DAT", AreaFile(areas)));
  }

  /// Runs arwalk in the temporary directory with TELEGARD naming the board
  /// (unless `environment` says otherwise) and the given arguments.
  RunResult Run(const std::vector<std::string>& arguments,
                std::vector<std::string> environment = {}) {
    return RunToEnd(ArwalkInTree(ARWALK_PATH, tree_.Root(), DosName(tree_.Path("board")),
                                 arguments, environment));
  }

  /// The environment of a run that must not find the board through TELEGARD:
  /// set to nothing, which counts as not set.
  static std::vector<std::string> WithoutTelegard(const std::string& searchPath) {
    return {"TELEGARD=", "PATH=" + searchPath};
  }

  std::string List() const { return tree_.ReadFile(kListName); }

  dos::TempTree tree_;
};

TEST_F(ArwalkTest, NoArgumentsShowsBannerAndUsage) {
  ProgramRun run;
  run.program = ARWALK_PATH;
  run.directory = tree_.Root();
  run.environment = {"LANG=C.UTF-8"};
  const std::set<std::string> before = DirectoryEntries(tree_.Root());
  RunResult result = RunProgram(run);

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "");
  std::string title = "│" + std::string(32, ' ') + "AREAWALK v1.00" + std::string(31, ' ') + "│█\n";
  std::string usage =
      "\n"
      "■ Syntax  - ARWALK.EXE <output file> [options]\n"
      "\n"
      "    /A        Append to file instead of overwriting\n"
      "    /O:<file> Include <file> at the beginning of the list\n"
      "    /I:<file> Include the directories listed in <file>\n"
      "    /X:<file> Exclude the directories listed in <file>\n";
  std::string top = "┌";
  for (int i = 0; i < 77; ++i) top += "─";
  top += "┐ \n";
  EXPECT_THAT(result.standardError, StartsWith(top + title));
  EXPECT_THAT(result.standardError, testing::EndsWith(usage));
  EXPECT_EQ(DirectoryEntries(tree_.Root()), before);
}

TEST_F(ArwalkTest, OptionsWithoutOutputNameAreRefused) {
  MakeBoard({{"A", "X"}});
  RunResult result = Run({"/A", "/O:header"});

  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(ConsoleText(result.standardError), "There was no filename specified for the list!\n");
  EXPECT_FALSE(Exists(tree_.Path(kListName)));
}

// Each Directory goes out as stored: case, trailing blanks, an empty one,
// bytes above 127; bytes after the last whole record are not read.
TEST_F(ArwalkTest, WholeRunWritesEveryDirectoryAsStored) {
  std::vector<Area> areas = {
      {"UTILS", "C:\\FILES\\UTILS\\"},
      {"games", "c:\\files\\games  "},
      {"EMPTY", ""},
      {"HIGH", "C:\\F\x81LES\\\xE9T\xE9\x7F\\"},
  };
  WriteConfig(DataDirectory());
  ASSERT_TRUE(tree_.WriteFile("board/data/FAREAS.DAT", AreaFile(areas) + std::string(100, 'Z')));

  RunResult result = Run({kListName});

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(List(), ListOf({"C:\\FILES\\UTILS\\", "c:\\files\\games  ", "",
                            "C:\\F\x81LES\\\xE9T\xE9\x7F\\"}));
}

TEST_F(ArwalkTest, EmptyAreaFileGivesEmptyList) {
  MakeBoard({});
  RunResult result = Run({kListName});

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(List(), "");
}

TEST_F(ArwalkTest, ExistingListIsReplaced) {
  MakeBoard({{"A", "NEW"}});
  ASSERT_TRUE(tree_.WriteFile(kListName, std::string(5000, 'o')));

  EXPECT_EQ(Run({kListName}).exitCode, 0);
  EXPECT_EQ(List(), ListOf({"NEW"}));
}

struct ListCase {
  const char* name;
  const char* include;  // contents of the include file; null: no /I
  const char* exclude;  // null: no /X
  const char* header;   // null: no /O
  std::string expected;
};

// Entries are upper-cased, MatchName is not: "ut*" takes UTILS but not
// Utils. "#:n" also names the area with index n, counted from 0.
TEST_F(ArwalkTest, ListsAndHeaderChooseAndLeadTheList) {
  const std::vector<Area> areas = {
      {"UTILS", "D0"}, {"GAMES", "D1"}, {"Utils", "D2"}, {"UPLOADS", "D3"}};
  const ListCase cases[] = {
      {"include", "ut*\r\n#:1\r\n", nullptr, nullptr, ListOf({"D0", "D1"})},
      {"exclude", nullptr, "games\r\n#:3\r\n", nullptr, ListOf({"D0", "D2"})},
      {"included and not excluded", "ut*\r\n#:1\r\n#:3\r\n", "#:1\r\nutils\r\n", nullptr,
       ListOf({"D3"})},
      {"header up to the end mark, then two empty lines", nullptr, nullptr,
       "Board list\r\nlast line\x1A"
       "dropped\r\n",
       ListOf({"Board list", "last line", "", "", "D0", "D1", "D2", "D3"})},
      {"a header that cannot be read is passed over", nullptr, nullptr, "",
       ListOf({"D0", "D1", "D2", "D3"})},
  };
  MakeBoard(areas);
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = {kListName};
    const struct {
      const char* contents;
      const char* option;
      const char* file;
    } inputs[] = {{c.include, "/I:", "inc.lst"},
                  {c.exclude, "-x:", "exc.lst"},
                  {c.header, "/o:", "header.txt"}};
    for (const auto& input : inputs) {
      if (input.contents == nullptr) continue;
      // An empty text stands for a file that is named but does not exist.
      unlink(tree_.Path(input.file).c_str());
      if (*input.contents != '\0') {
        ASSERT_TRUE(tree_.WriteFile(input.file, input.contents));
      }
      arguments.push_back(std::string(input.option) + input.file);
    }
    RunResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(List(), c.expected);
  }
}

TEST_F(ArwalkTest, AppendFollowsOldTextAndDropsItsEndMark) {
  MakeBoard({{"A", "NEW1"}, {"B", "NEW2"}});
  ASSERT_TRUE(tree_.WriteFile(kListName, "OLD1\r\nOLD2\r\n\x1A"));

  RunResult result = Run({kListName, "/A"});

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(List(), ListOf({"OLD1", "OLD2", "NEW1", "NEW2"}));
}

TEST_F(ArwalkTest, AppendCreatesMissingList) {
  MakeBoard({{"A", "NEW1"}});
  EXPECT_EQ(Run({"-append", kListName}).exitCode, 0);
  EXPECT_EQ(List(), ListOf({"NEW1"}));
}

// The run ends with a run-time error before the list is closed: what was
// buffered (the header here) never reaches the file, and the old text stays.
TEST_F(ArwalkTest, FailedAppendKeepsOldText) {
  WriteConfig(DataDirectory());  // and no FAREAS.DAT
  const std::string oldText = std::string(3000, 'o') + kCrLf + "OLD\r\n";
  ASSERT_TRUE(tree_.WriteFile(kListName, oldText + "\x1A"));
  ASSERT_TRUE(tree_.WriteFile("header.txt", "HEADER\r\n"));

  RunResult result = Run({kListName, "/A", "/O:header.txt"});

  EXPECT_EQ(result.exitCode, 103);
  EXPECT_THAT(result.standardOutput, MatchesRegex(RuntimeErrorPattern("103")));
  EXPECT_THAT(List(), AnyOf(Eq(oldText), Eq(oldText + "\x1A")));
}

/// Runs arwalk in `directory` with standard output and standard error on
/// a pipe whose reading end is already closed, as when the reader of a
/// pipeline has gone; returns the raw wait status.
int RunIntoClosedPipe(const std::string& directory, const std::string& telegard,
                      const std::vector<std::string>& arguments) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  close(ends[0]);
  pid_t child = fork();
  if (child == 0) {
    setsid();
    dup2(ends[1], 1);
    dup2(ends[1], 2);
    int input = open("/dev/null", O_RDONLY);
    dup2(input, 0);
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::string setting = "TELEGARD=" + telegard;
    std::vector<char*> argv = {const_cast<char*>(ARWALK_PATH)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    char* environment[] = {const_cast<char*>(setting.c_str()), nullptr};
    alarm(kTimeLimitSeconds);
    execve(ARWALK_PATH, argv.data(), environment);
    _exit(127);
  }
  close(ends[1]);
  int status = -1;
  waitpid(child, &status, 0);
  return status;
}

// On DOS a write to standard output never ends the program; a closed pipe
// must not either: the run ends with its own exit code, not a signal.
TEST_F(ArwalkTest, AClosedPipeOnTheStandardStreamsEndsNothing) {
  WriteConfig(DataDirectory());  // no FAREAS.DAT: the error report goes to stdout
  int status = RunIntoClosedPipe(tree_.Root(), DosName(tree_.Path("board")), {kListName});
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 103);

  status = RunIntoClosedPipe(tree_.Root(), "", {});  // the usage text, on stderr
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ArwalkTest, MissingAreaFileIsRuntimeError103) {
  WriteConfig(DataDirectory());
  RunResult result = Run({kListName});

  EXPECT_EQ(result.exitCode, 103);
  EXPECT_THAT(result.standardOutput, MatchesRegex(RuntimeErrorPattern("103")));
  EXPECT_EQ(ConsoleText(result.standardError), "");
}

// The data directory runs straight into "FAREAS.DAT": stored without its
// backslash, only a file of the joined name is found.
TEST_F(ArwalkTest, DataDirectoryWithoutBackslashJoinsTheName) {
  const struct {
    const char* name;
    bool joinedFilePresent;
    int exitCode;
  } cases[] = {{"no joined file", false, 103}, {"joined file present", true, 0}};
  WriteConfig(DosName(tree_.Path("board/dataX")));
  ASSERT_TRUE(tree_.MakeDirectory("board/dataX"));
  ASSERT_TRUE(tree_.WriteFile("board/dataX/FAREAS.DAT", AreaFile({{"A", "INSIDE"}})));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.joinedFilePresent) {
      ASSERT_TRUE(tree_.WriteFile("board/dataXFAREAS.DAT", AreaFile({{"A", "JOINED"}})));
    }
    RunResult result = Run({kListName});
    EXPECT_EQ(result.exitCode, c.exitCode);
    if (c.exitCode == 0) {
      EXPECT_EQ(List(), ListOf({"JOINED"}));
    }
  }
}

// Another board program holds a file: an exclusive flock makes every open
// fail with status 162 until the retries run out; a shared one is no bar.
// A time-out on FAREAS.DAT makes no list.
TEST_F(ArwalkTest, LockedBoardFiles) {
  const std::string flock = FindProgram("flock");
  if (flock.empty()) GTEST_SKIP() << "flock is not installed";
  MakeBoard({{"A", "DIR"}});
  const struct {
    const char* file;      // under the temporary directory
    const char* lockMode;  // flock's option
    bool timesOut;
    const char* listAfter;  // null: no list file
  } cases[] = {
      {"board/CONFIG.TG", "-x", true, nullptr},
      {"board/CONFIG.TG", "-s", false, "DIR\r\n"},
      {"board/data/FAREAS.DAT", "-x", true, nullptr},
      {"board/data/FAREAS.DAT", "-s", false, "DIR\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.lockMode);
    unlink(tree_.Path(kListName).c_str());
    const std::string path = tree_.Path(c.file);
    BackgroundProcess holder({flock, c.lockMode, path, "sleep", "30"});
    ASSERT_TRUE(holder.Started());
    ASSERT_TRUE(c.lockMode == std::string("-x") ? WaitUntilLockedExclusively(path)
                                                : WaitUntilLocked(path));

    RunResult result = Run({kListName});
    holder.Stop();
    ASSERT_TRUE(WaitUntilUnlocked(path));

    EXPECT_EQ(result.exitCode, c.timesOut ? 1 : 0);
    EXPECT_EQ(result.standardOutput, "");
    const bool config = std::string(c.file).ends_with("CONFIG.TG");
    const std::string name = config ? ConfigName() : AreaFileName();
    EXPECT_EQ(ConsoleText(result.standardError),
              c.timesOut ? "TIme-Out trying to open \"" + name + "\"\n" : std::string());
    if (c.listAfter == nullptr) {
      EXPECT_FALSE(Exists(tree_.Path(kListName)));
    } else {
      EXPECT_EQ(List(), c.listAfter);
    }
  }
}

// The board as a DOS emulator mounts it: CONFIG.TG names C:\TG\DATA\ while
// the files on disk are in lower case under the directory mapped as C:.
TEST_F(ArwalkTest, BoardThroughDriveMapInAnyCase) {
  ASSERT_TRUE(tree_.MakeDirectory("tg"));
  ASSERT_TRUE(tree_.MakeDirectory("tg/data"));
  ASSERT_TRUE(tree_.WriteFile("tg/config.tg", board_records::ConfigRecord("C:\\TG\\DATA\\")));
  ASSERT_TRUE(tree_.WriteFile("tg/data/fareas.dat",
                              AreaFile({{"ONE", "C:\\TG\\FILES\\ONE\\"}, {"TWO", "d:\\two"}})));

  RunResult result = Run({kListName}, {"TELEGARD=C:\\TG", "DOSDRIVES=C=" + tree_.Root()});

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(List(), ListOf({"C:\\TG\\FILES\\ONE\\", "d:\\two"}));
}

// Without TELEGARD, CONFIG.TG is looked for in the current directory first,
// then along PATH from left to right.
TEST_F(ArwalkTest, ConfigFoundInCurrentDirectoryOrAlongPath) {
  ASSERT_TRUE(tree_.MakeDirectory("empty"));
  ASSERT_TRUE(tree_.MakeDirectory("first"));
  ASSERT_TRUE(tree_.MakeDirectory("second"));
  for (const char* place : {"first", "second"}) {
    ASSERT_TRUE(tree_.MakeDirectory(std::string(place) + "/data"));
    WriteConfig(DosName(tree_.Path(std::string(place) + "/data/")), place);
    ASSERT_TRUE(tree_.WriteFile(std::string(place) + "/data/FAREAS.DAT",
                                AreaFile({{"A", std::string("FROM ") + place}})));
  }
  WriteConfig(DataDirectory(), ".");
  ASSERT_TRUE(tree_.WriteFile("board/data/FAREAS.DAT", AreaFile({{"A", "FROM CURRENT"}})));
  const std::string searchPath =
      tree_.Path("empty") + ":" + tree_.Path("first") + ":" + tree_.Path("second");

  {
    SCOPED_TRACE("current directory before PATH");
    RunResult result = Run({kListName}, WithoutTelegard(searchPath));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(List(), ListOf({"FROM CURRENT"}));
  }
  ASSERT_EQ(unlink(tree_.Path("CONFIG.TG").c_str()), 0);
  {
    SCOPED_TRACE("first PATH entry that holds it");
    RunResult result = Run({kListName}, WithoutTelegard(searchPath));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(List(), ListOf({"FROM first"}));
  }
  {
    SCOPED_TRACE("nowhere");
    RunResult result = Run({kListName}, WithoutTelegard(tree_.Path("empty")));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(ConsoleText(result.standardError), kConfigReport);
  }
}

TEST_F(ArwalkTest, TelegardWithoutConfigGivesReportWithoutSearching) {
  ASSERT_TRUE(tree_.MakeDirectory("elsewhere"));
  WriteConfig(DataDirectory(), ".");  // in the current directory: not looked at
  RunResult result = Run({kListName}, {"TELEGARD=" + DosName(tree_.Path("elsewhere"))});

  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(ConsoleText(result.standardError), kConfigReport);
  EXPECT_FALSE(Exists(tree_.Path(kListName)));
}

// The list goes to a device that is always full (named with --output=, as
// a device must be): the 32 KiB text buffer overflows and its write fails.
TEST_F(ArwalkTest, FullDiskIsRuntimeError101) {
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::vector<Area> areas(200, Area{"A", std::string(200, 'D')});
  MakeBoard(areas);
  ASSERT_EQ(symlink("/dev/full", tree_.Path(kListName).c_str()), 0);

  RunResult result = Run({std::string("--output=") + kListName});

  EXPECT_EQ(result.exitCode, 101);
  EXPECT_THAT(result.standardOutput, MatchesRegex(RuntimeErrorPattern("101")));
}

TEST_F(ArwalkTest, OutputInMissingDirectoryIsRefused) {
  const struct {
    bool append;
    const char* message;
  } cases[] = {{false, "Unable to create output file!\n"},
               {true, "Unable to append/create output file!\n"}};
  MakeBoard({{"A", "DIR"}});
  const std::set<std::string> before = DirectoryEntries(tree_.Root());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> arguments = {"nowhere/list.txt"};
    if (c.append) arguments.push_back("/A");
    RunResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(ConsoleText(result.standardError), c.message);
    EXPECT_EQ(DirectoryEntries(tree_.Root()), before);
  }
}

// A name of 255 characters may be made or refused, but no other file
// (such as one of a shortened name) may appear.
TEST_F(ArwalkTest, LongOutputNameMakesThatFileOrNone) {
  MakeBoard({{"A", "DIR"}});
  const std::string name = std::string(251, 'n') + ".txt";
  const std::set<std::string> before = DirectoryEntries(tree_.Root());

  RunResult result = Run({name});

  EXPECT_EQ(result.exitCode, 0);
  std::set<std::string> after = DirectoryEntries(tree_.Root());
  after.erase(name);
  EXPECT_EQ(after, before);
  if (Exists(tree_.Path(name))) {
    EXPECT_EQ(tree_.ReadFile(name), ListOf({"DIR"}));
  }
}

TEST_F(ArwalkTest, ShortConfigIsRuntimeError100) {
  const struct {
    const char* name;
    size_t size;
  } cases[] = {{"empty", 0}, {"one byte short", board_records::kConfigSize - 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(tree_.WriteFile("board/CONFIG.TG",
                                board_records::ConfigRecord(DataDirectory()).substr(0, c.size)));
    RunResult result = Run({kListName});
    EXPECT_EQ(result.exitCode, 100);
    EXPECT_THAT(result.standardOutput, MatchesRegex(RuntimeErrorPattern("100")));
  }
}

// A name is never cut short, where a shorter one could be another file.
TEST_F(ArwalkTest, LongTelegardIsRefused) {
  MakeBoard({{"A", "DIR"}});
  for (size_t length : {255u, 4000u}) {
    SCOPED_TRACE(length);
    RunResult result = Run({kListName}, {"TELEGARD=C:\\" + std::string(length - 3, 'T')});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(ConsoleText(result.standardError),
              "The name of CONFIG.TG is longer than 255 characters!\n");
    EXPECT_EQ(DiagnosticLines(result.standardError).size(), 1u);
    EXPECT_FALSE(Exists(tree_.Path(kListName)));
  }
}

TEST_F(ArwalkTest, MalformedDriveMapIsRefusedBeforeAnything) {
  MakeBoard({{"A", "DIR"}});
  const struct {
    const char* value;
    const char* faultyEntry;
  } cases[] = {
      {"C", "C"},   {"CD=/tmp", "CD=/tmp"},       {"1=/tmp", "1=/tmp"},
      {"C=", "C="}, {"C=relative", "C=relative"}, {"C=/tmp;;c=/var", "c=/var"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    RunResult result = Run({kListName}, {std::string("DOSDRIVES=") + c.value});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_THAT(result.standardError, StartsWith("arwalk: "));
    EXPECT_THAT(result.standardError, HasSubstr(std::string("\"") + c.faultyEntry + "\""));
    EXPECT_FALSE(Exists(tree_.Path(kListName)));
  }
}

// The sample board kept in the repository, mounted as C: the way its
// script runs it, with its lists and header. The expected list follows
// from the board's areas by the rules of the lists: included by DOS*,
// WIN*, *GAMES, [A-C]* or #:1, and not excluded by *-OLD, C64 or WINFONTS
// (so not SYSOP, DOORS or local, nor DOSGAMES-OLD, WINFONTS or C64).
TEST_F(ArwalkTest, SampleBoard) {
  const std::string board = std::string(SOURCE_DIR) + "/sample/board";
  if (!Exists(board + "/TG/CONFIG.TG")) GTEST_SKIP() << "no sample board in " << board;

  RunResult result =
      Run({kListName, "/O:C:\\HEADER.TXT", "/I:C:\\INCLUDE.LST", "/X:C:\\EXCLUDE.LST"},
          {"TELEGARD=C:\\TG", "DOSDRIVES=C=" + board});

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(List(), ListOf({
                        "File areas of The Sample Board",
                        "Generated by AREAWALK",
                        "------------------------------",
                        "",
                        "",
                        "C:\\TG\\FILES\\UPLOADS\\",
                        "D:\\DOS\\UTIL\\",
                        "D:\\DOS\\GAMES\\",
                        "D:\\WIN\\UTIL\\",
                        "D:\\WIN\\GAMES\\",
                        "E:\\AMIGA\\DEMOS\\",
                        "E:\\ATARI\\",
                        "C:\\TG\\FILES\\ARCHIVE\\",
                        "C:\\TG\\FILES\\COMM\\",
                        "C:\\TG\\FILES\\BBSUTIL\\",
                        "F:\\PROG\\C\\",
                        "F:\\PROG\\ASM\\",
                        "F:\\ART\\ANSI\\",
                        "C:\\TG\\FILES\\AV\\",
                        "H:\\",
                        "I:\\",
                        "F:\\BUSINESS\\",
                    }));
}

}  // namespace
}  // namespace e2e
