// The built arwalk as an operator on the host meets it: typos that would
// publish private areas are refused, list files with any line ends are
// read alike, failures are followed by a line that says what to fix, and
// the host's own ways in (--help, --output, --explain, --host-paths,
// --verbose) do what the usage says.
#include <fcntl.h>
#include <sys/stat.h>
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

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

constexpr char kPrivate[] = "PRIVATE.LST";
const std::string kPrivateText = "SYSOP\r\n";

using board_records::Area;
using board_records::AreaFile;

/// A board as a DOS emulator serves it, copied to the host in lower case:
/// the directory mapped as C: holds tg/config.tg (naming C:\TG\DATA\) and
/// tg/data/fareas.dat; the test runs in the mapped directory.
class OperatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.Root().empty());
    ASSERT_TRUE(tree_.MakeDirectory("tg"));
    ASSERT_TRUE(tree_.MakeDirectory("tg/data"));
    ASSERT_TRUE(tree_.WriteFile("tg/config.tg", board_records::ConfigRecord("C:\\TG\\DATA\\")));
  }

  void MakeAreas(const std::vector<Area>& areas) {
    ASSERT_TRUE(tree_.WriteFile("tg/data/fareas.dat", AreaFile(areas)));
  }

  /// The three areas most tests use; SYSOP's directory is missing.
  void MakeThreeAreas() {
    ASSERT_TRUE(tree_.MakeDirectory("files"));
    ASSERT_TRUE(tree_.MakeDirectory("files/utils"));
    ASSERT_TRUE(tree_.MakeDirectory("files/games"));
    MakeAreas({{"UTILS", "C:\\FILES\\UTILS\\"},
               {"SYSOP", "C:\\FILES\\SYSOP\\"},
               {"GAMES", "C:\\FILES\\GAMES\\"}});
  }

  RunResult Run(const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment = {}) {
    std::vector<std::string> variables = {"DOSDRIVES=C=" + tree_.Root()};
    variables.insert(variables.end(), environment.begin(), environment.end());
    return RunToEnd(ArwalkInTree(ARWALK_PATH, tree_.Root(), "C:\\TG", arguments, variables));
  }

  dos::TempTree tree_;
};

// A blank for the colon, or a host user's guess at an option, would make
// the exclude list the output or be passed over: the private areas
// published. Each is refused before anything is opened.
TEST_F(OperatorTest, TyposThatWouldPublishPrivateAreasAreRefused) {
  MakeThreeAreas();
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"AREAS.LST", "/X", kPrivate},
       "No file name follows /X: write /X:PRIVATE.LST, with no blank!\n"},
      {{"AREAS.LST", "-x:", kPrivate},
       "No file name follows -x:: write -x:PRIVATE.LST, with no blank!\n"},
      {{"/I", kPrivate, "AREAS.LST"},
       "No file name follows /I: write /I:PRIVATE.LST, with no blank!\n"},
      {{"AREAS.LST", "--exclude=PRIVATE.LST"},
       "Unknown option \"--exclude=PRIVATE.LST\"!\nType \"arwalk --help\" for the options.\n"},
      {{"AREAS.LST", "--", "/X:PRIVATE.LST"},
       "Unknown option \"--\"!\nType \"arwalk --help\" for the options.\n"},
      {{"AREAS.LST", "--explain=yes"},
       "Unknown option \"--explain=yes\"!\nType \"arwalk --help\" for the options.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    ASSERT_TRUE(tree_.WriteFile(kPrivate, kPrivateText));
    RunResult result = Run(c.arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(ConsoleText(result.standardError), c.message);
    EXPECT_EQ(DiagnosticLines(result.standardError).size(), 1u);
    EXPECT_EQ(tree_.ReadFile(kPrivate), kPrivateText);
    EXPECT_FALSE(Exists(tree_.Path("AREAS.LST")));
  }
  // An empty /X elsewhere keeps its meaning: it clears the name.
  ASSERT_TRUE(tree_.WriteFile(kPrivate, kPrivateText));
  RunResult cleared = Run({"AREAS.LST", "/X:PRIVATE.LST", "/X", "/A"});
  EXPECT_EQ(cleared.exitCode, 0);
  EXPECT_EQ(tree_.ReadFile("AREAS.LST"),
            ListOf({"C:\\FILES\\UTILS\\", "C:\\FILES\\SYSOP\\", "C:\\FILES\\GAMES\\"}));
}

// Lists and headers written on DOS, on Linux or on an old Mac give one
// list; the list keeps CR LF.
TEST_F(OperatorTest, ListAndHeaderFilesWithAnyLineEndsGiveTheSameList) {
  MakeThreeAreas();
  const struct {
    const char* name;
    const char* lineEnd;
  } cases[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
  const std::string expected =
      ListOf({"Areas", "of the board", "", "", "C:\\FILES\\GAMES\\"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string end = c.lineEnd;
    ASSERT_TRUE(tree_.WriteFile("include.lst", "utils" + end + "#:2" + end));
    ASSERT_TRUE(tree_.WriteFile("exclude.lst", "sysop" + end + "utils" + end));
    ASSERT_TRUE(tree_.WriteFile("header.txt", "Areas" + end + "of the board" + end));
    RunResult result =
        Run({"areas.lst", "/I:include.lst", "/X:exclude.lst", "/O:header.txt"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(tree_.ReadFile("areas.lst"), expected);
  }
}

// Each failure keeps its console text and exit code; on the host a line
// follows that names the DOS name, the host path it became, the reason
// and, where it fits, what to change.
TEST_F(OperatorTest, FailuresAreFollowedByWhatToFix) {
  MakeThreeAreas();
  ASSERT_TRUE(tree_.MakeDirectory("wrong"));
  ASSERT_TRUE(tree_.MakeDirectory("bin"));
  const std::string root = tree_.Root();
  const struct {
    const char* name;
    std::vector<std::string> environment;
    std::string config;  // the data directory CONFIG.TG stores
    int exitCode;
    std::string console;
    std::string diagnostic;  // a regular expression
  } cases[] = {
      {"FAREAS.DAT on a drive DOSDRIVES does not map",
       {},
       "E:\\TG\\DATA\\",
       103,
       "",
       "arwalk: \"E:\\\\TG\\\\DATA\\\\FAREAS\\.DAT\": no host path; drive E: is not in DOSDRIVES "
       "\\(map it as E=/host/directory, as the DOS emulator mounts it\\)"},
      {"FAREAS.DAT under a drive mapped to the wrong directory",
       {"DOSDRIVES=C=" + root + ";D=" + root + "/wrong"},
       "D:\\TG\\DATA\\",
       103,
       "",
       "arwalk: \"D:\\\\TG\\\\DATA\\\\FAREAS\\.DAT\" is \"" + root +
           "/wrong/TG/DATA/FAREAS\\.DAT\" on the host: No such file or directory; drive D: is \"" +
           root + "/wrong\" in DOSDRIVES"},
      {"CONFIG.TG not where TELEGARD says",
       {"TELEGARD=C:\\BIN"},
       "C:\\TG\\DATA\\",
       1,
       "Unable to locate CONFIG.TG!\n",
       "arwalk: CONFIG.TG not found; tried \"C:\\\\BIN\\\\CONFIG\\.TG\" \\(" + root +
           "/bin/CONFIG\\.TG\\), named by TELEGARD: No such file or directory; drive C: is \"" +
           root + "\" in DOSDRIVES"},
      {"CONFIG.TG neither here nor along PATH",
       {"TELEGARD=", "PATH=" + root + "/bin:" + root + "/wrong"},
       "C:\\TG\\DATA\\",
       1,
       "Unable to locate CONFIG.TG!\n",
       "arwalk: CONFIG.TG not found; tried \"CONFIG\\.TG\" \\(" + root +
           "/CONFIG\\.TG\\), \"C:\\\\bin\\\\CONFIG\\.TG\" \\(" + root +
           "/bin/CONFIG\\.TG\\), \"C:\\\\wrong\\\\CONFIG\\.TG\" \\(" + root +
           "/wrong/CONFIG\\.TG\\); TELEGARD is not set, and none of them is a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(tree_.WriteFile("tg/config.tg", board_records::ConfigRecord(c.config)));
    RunResult result = Run({"areas.lst"}, c.environment);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_THAT(ConsoleText(result.standardError), StartsWith(c.console));
    const std::vector<std::string> lines = DiagnosticLines(result.standardError);
    ASSERT_EQ(lines.size(), 1u) << result.standardError;
    EXPECT_THAT(lines[0], MatchesRegex(c.diagnostic));
    EXPECT_FALSE(Exists(tree_.Path("areas.lst")));
  }
  // A list that cannot be written whole names the list.
  ASSERT_TRUE(tree_.WriteFile("tg/config.tg", board_records::ConfigRecord("C:\\TG\\DATA\\")));
  if (Exists("/dev/full")) {
    MakeAreas(std::vector<Area>(200, Area{"A", std::string(200, 'D')}));
    ASSERT_EQ(symlink("/dev/full", tree_.Path("full.lst").c_str()), 0);
    RunResult full = Run({"--output=full.lst"});
    EXPECT_EQ(full.exitCode, 101);
    EXPECT_THAT(DiagnosticLines(full.standardError),
                ElementsAre("arwalk: \"full.lst\" is \"" + root +
                            "/full.lst\" on the host: the disk is full, or the reader of a pipe "
                            "or FIFO has gone"));
  }
  // A CONFIG.TG shorter than its record: the reason is the program's own.
  ASSERT_TRUE(tree_.WriteFile("tg/config.tg", std::string(100, '\0')));
  RunResult shortConfig = Run({"areas.lst"});
  EXPECT_EQ(shortConfig.exitCode, 100);
  EXPECT_THAT(DiagnosticLines(shortConfig.standardError),
              ElementsAre("arwalk: \"C:\\TG\\CONFIG.TG\" is \"" + root +
                          "/tg/config.tg\" on the host: shorter than its record"));
}

// "Unable to create output file!" is one message for a missing directory,
// a read-only list and a locked one; the line after it tells them apart.
TEST_F(OperatorTest, AListThatCannotBeWrittenSaysWhy) {
  MakeThreeAreas();
  const std::string root = tree_.Root();
  ASSERT_TRUE(tree_.WriteFile("read-only.lst", "OLD\r\n"));
  ASSERT_EQ(chmod(tree_.Path("read-only.lst").c_str(), 0444), 0);
  ASSERT_TRUE(tree_.WriteFile("locked.lst", "OLD\r\n"));
  const int holder = open(tree_.Path("locked.lst").c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(lockf(holder, F_TLOCK, 0), 0);
  const struct {
    const char* list;
    const char* reason;
  } cases[] = {{"nowhere/areas.lst", "its directory is not there"},
               {"read-only.lst", "read-only"},
               {"locked.lst", "locked by another program"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    RunResult result = Run({c.list});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(ConsoleText(result.standardError), "Unable to create output file!\n");
    EXPECT_THAT(DiagnosticLines(result.standardError),
                ElementsAre("arwalk: \"" + std::string(c.list) + "\" is \"" + root + "/" +
                            c.list + "\" on the host: " + c.reason));
  }
  close(holder);
  EXPECT_EQ(tree_.ReadFile("read-only.lst"), "OLD\r\n");
  EXPECT_EQ(tree_.ReadFile("locked.lst"), "OLD\r\n");
}

// A board program that locks with POSIX record locks (lockf here, as
// fcntl locks are taken by DOS emulators and Samba) is waited for, as a
// flock is, until the retries run out.
TEST_F(OperatorTest, ARecordLockOnTheAreaFileIsWaitedForThenTimesOut) {
  MakeThreeAreas();
  const std::string areaFile = tree_.Path("tg/data/fareas.dat");
  const int descriptor = open(areaFile.c_str(), O_RDWR);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(lseek(descriptor, 100, SEEK_SET), 100);
  ASSERT_EQ(lockf(descriptor, F_TLOCK, 10), 0);  // ten bytes inside the first record

  RunResult locked = Run({"areas.lst"});
  close(descriptor);  // which lets go of the lock
  RunResult free = Run({"areas.lst"});

  EXPECT_EQ(locked.exitCode, 1);
  EXPECT_EQ(ConsoleText(locked.standardError),
            "TIme-Out trying to open \"C:\\TG\\DATA\\FAREAS.DAT\"\n");
  EXPECT_THAT(DiagnosticLines(locked.standardError),
              ElementsAre("arwalk: \"C:\\TG\\DATA\\FAREAS.DAT\" is \"" + areaFile +
                          "\" on the host: locked by another program"));
  EXPECT_EQ(free.exitCode, 0);
  EXPECT_EQ(free.standardError, "");
  EXPECT_EQ(tree_.ReadFile("areas.lst"),
            ListOf({"C:\\FILES\\UTILS\\", "C:\\FILES\\SYSOP\\", "C:\\FILES\\GAMES\\"}));
}

// `arwalk --help | less` shows the usage: plain text on standard output.
TEST_F(OperatorTest, HelpIsAPlainUsageOnStandardOutput) {
  RunResult result = Run({"--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, "");
  for (const char* part : {"Usage: arwalk OUTPUT", "/X:FILE", "--output=FILE", "--explain",
                           "--host-paths", "--verbose", "--version", "TELEGARD", "DOSDRIVES",
                           "PATH", "Exit status: 0", "man arwalk"}) {
    EXPECT_THAT(result.standardOutput, HasSubstr(part));
  }
  EXPECT_EQ(result.standardOutput.find('\r'), std::string::npos);
  EXPECT_EQ(result.standardOutput.find('\x1B'), std::string::npos);
}

// --output names the list by a host path, absolute or relative, which a
// word beginning with "/" cannot.
TEST_F(OperatorTest, OutputOptionNamesTheListByAHostPath) {
  MakeThreeAreas();
  ASSERT_TRUE(tree_.MakeDirectory("lists"));
  for (const std::string& path : {tree_.Path("lists/areas.lst"), std::string("lists/areas.lst")}) {
    SCOPED_TRACE(path);
    unlink(tree_.Path("lists/areas.lst").c_str());
    RunResult result = Run({"--output=" + path, "/X:" + tree_.Path("x.lst")},
                           {"TELEGARD=" + tree_.Path("tg")});
    EXPECT_EQ(result.exitCode, 1);  // the exclude list is missing: nothing written
    ASSERT_TRUE(tree_.WriteFile("x.lst", "SYSOP\n"));
    result = Run({"--output=" + path, "/X:" + tree_.Path("x.lst")});
    unlink(tree_.Path("x.lst").c_str());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(tree_.ReadFile("lists/areas.lst"),
              ListOf({"C:\\FILES\\UTILS\\", "C:\\FILES\\GAMES\\"}));
  }
}

// --output=- writes the list to standard output, as it is written: no
// file appears; an append there is refused.
TEST_F(OperatorTest, OutputDashIsStandardOutput) {
  MakeThreeAreas();
  ASSERT_TRUE(tree_.WriteFile("head.txt", "Top\n"));
  const std::set<std::string> before = DirectoryEntries(tree_.Root());

  RunResult result = Run({"--output=-", "/O:head.txt"});
  RunResult appended = Run({"--output=-", "/A"});

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(result.standardOutput, ListOf({"Top", "", "", "C:\\FILES\\UTILS\\",
                                           "C:\\FILES\\SYSOP\\", "C:\\FILES\\GAMES\\"}));
  EXPECT_EQ(appended.exitCode, 1);
  EXPECT_EQ(appended.standardOutput, "");
  EXPECT_EQ(appended.standardError,
            "The list cannot be appended to standard output: leave out /A!\n");
  EXPECT_EQ(DirectoryEntries(tree_.Root()), before);
}

// "Why is this area not in the list?": one line an area, tab-separated,
// with the entry that decided, and the host directory or "-".
TEST_F(OperatorTest, ExplainTellsWhatDecidedEveryArea) {
  ASSERT_TRUE(tree_.MakeDirectory("files"));
  ASSERT_TRUE(tree_.MakeDirectory("files/utils"));
  ASSERT_TRUE(tree_.MakeDirectory("files/Games"));
  MakeAreas({{"UTILS", "C:\\FILES\\UTILS\\"},
             {"SYSOP", "C:\\FILES\\SYSOP\\"},
             {"GAMES", "c:\\files\\games\\"},
             {"ODD\x1B", "D:\\ODD\\"},
             {"WAREZ", "C:\\FILES\\UTILS\\"}});
  ASSERT_TRUE(tree_.WriteFile("in.lst", "games\n*\x1B\n#:1\nUT*\n"));
  ASSERT_TRUE(tree_.WriteFile("out.lst", "sysop\r\nodd?\r\n"));

  RunResult result = Run({"--explain", "/I:in.lst", "/X:out.lst"});

  EXPECT_EQ(result.exitCode, 0);
  // D: is no drive of DOSDRIVES: no host directory, and one line says so.
  EXPECT_EQ(result.standardError,
            "arwalk: area 3: the directory \"D:\\ODD\\\" has no host directory, nor has any "
            "other on its drive: drive D: is not in DOSDRIVES (map it as D=/host/directory, as "
            "the DOS emulator mounts it)\n");
  const std::string root = tree_.Root();
  EXPECT_EQ(result.standardOutput,
            "0\tlisted\tin.lst:4:UT*\tUTILS\tC:\\FILES\\UTILS\\\t" + root + "/files/utils\n"
            "1\texcluded\tout.lst:1:SYSOP\tSYSOP\tC:\\FILES\\SYSOP\\\t-\n"
            "2\tlisted\tin.lst:1:GAMES\tGAMES\tc:\\files\\games\\\t" + root + "/files/Games\n"
            "3\texcluded\tout.lst:2:ODD?\tODD\\x1B\tD:\\ODD\\\t-\n"
            "4\tnot-included\t\tWAREZ\tC:\\FILES\\UTILS\\\t" + root + "/files/utils\n");
  EXPECT_FALSE(Exists(tree_.Path("areas.lst")));
}

// An answer cut short is no answer: standard output that takes fewer
// bytes than it is given (a full disk) ends --explain, --help and
// --version with a disk write error, as it ends a list.
TEST_F(OperatorTest, WhatStandardOutputCannotTakeIsADiskWriteError) {
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  MakeThreeAreas();
  for (const char* option : {"--explain", "--help", "--version"}) {
    SCOPED_TRACE(option);
    ProgramRun run;
    run.program = "/bin/sh";
    run.arguments = {"-c", "exec \"$0\" \"$1\" >/dev/full", ARWALK_PATH, option};
    run.directory = tree_.Root();
    SetVariable(run.environment, "TELEGARD", "C:\\TG");
    SetVariable(run.environment, "DOSDRIVES", "C=" + tree_.Root());

    RunResult result = RunProgram(run);

    EXPECT_EQ(result.exitCode, 101);
    EXPECT_THAT(result.standardError, HasSubstr("arwalk: run-time error 101"));
  }
}

// For the host's own tools: each listed directory as the host names it,
// found in any case, with LF line ends; one that is not there is written
// as mapped and named on standard error. The header is copied with LF
// line ends too, so that every line of the file ends alike.
TEST_F(OperatorTest, HostPathsNameTheDirectoriesOnALowerCaseCopy) {
  MakeThreeAreas();
  ASSERT_TRUE(tree_.WriteFile("head.txt", "Top\r\n"));

  RunResult result = Run({"areas.lst", "--host-paths", "/O:head.txt"});

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ConsoleText(result.standardError), "");
  const std::string root = tree_.Root();
  EXPECT_THAT(DiagnosticLines(result.standardError),
              ElementsAre("arwalk: area 1: the directory \"C:\\FILES\\SYSOP\\\" is \"" + root +
                          "/files/SYSOP\" on the host, which does not exist"));
  EXPECT_EQ(tree_.ReadFile("areas.lst"), "Top\n\n\n" + root + "/files/utils\n" + root +
                                             "/files/SYSOP\n" + root + "/files/games\n");
}

TEST_F(OperatorTest, VerboseEndsWithTheCounts) {
  MakeThreeAreas();
  ASSERT_TRUE(tree_.WriteFile("x.lst", "SYSOP\n"));
  ASSERT_TRUE(tree_.WriteFile("i.lst", "*S*\n"));
  const std::string root = tree_.Root();
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"areas.lst", "/I:i.lst", "/X:x.lst", "--verbose"},
       "arwalk: 3 areas read, 2 listed, 1 excluded, 0 not included; the list written to "
       "\"areas.lst\", \"" + root + "/areas.lst\" on the host"},
      {{"--verbose", "/X:x.lst", "--explain"},
       "arwalk: 3 areas read, 2 listed, 1 excluded, 0 not included; no list written"},
      {{"--verbose", "/I:x.lst", "--explain"},
       "arwalk: 3 areas read, 1 listed, 0 excluded, 2 not included; no list written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    RunResult result = Run(c.arguments);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, c.line + "\n");
  }
}

}  // namespace
}  // namespace e2e
