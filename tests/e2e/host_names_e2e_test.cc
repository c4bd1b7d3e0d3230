// The built arwalk and the host's names: absolute host names mean one file
// from every current directory and drive map, a DOSDRIVES that cannot be
// used and a current directory that is gone or on no drive end the run
// before any file is opened, and a closed standard error is never taken
// by a file of the run.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr char kShell[] = "/bin/sh";

// True when no byte of `text` but its final line end is a control byte.
bool OneClearLine(const std::string& text) {
  if (!text.ends_with('\n')) return false;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

// DOSDRIVES with C: and every further letter taken, so that the host root
// has no drive.
std::string EveryLetterOn(const std::string& directory) {
  std::string drives = "C=" + directory;
  for (char letter = 'D'; letter <= 'Z'; ++letter)
    drives += std::string(";") + letter + "=" + directory;
  return drives;
}

/// A board named only by absolute host names: TELEGARD is board/, whose
/// CONFIG.TG stores board/data/ as a host path; the lists and the header
/// are under lists/. drive/ (with drive/sub/) serves as a mapped drive,
/// elsewhere/ lies on none of the mapped ones.
class HostNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.Root().empty());
    for (const char* directory :
         {"board", "board/data", "lists", "drive", "drive/sub", "elsewhere"}) {
      ASSERT_TRUE(tree_.MakeDirectory(directory));
    }
    ASSERT_TRUE(
        tree_.WriteFile("board/CONFIG.TG", board_records::ConfigRecord(tree_.Path("board/data/"))));
    std::string areas = board_records::AreaRecord("KEEP1", "C:\\K1\\") +
                        board_records::AreaRecord("HIDE", "C:\\H\\") +
                        board_records::AreaRecord("KEEP2", "C:\\K2\\") +
                        board_records::AreaRecord("SKIP", "C:\\S\\");
    ASSERT_TRUE(tree_.WriteFile("board/data/FAREAS.DAT", areas));
    ASSERT_TRUE(tree_.WriteFile("lists/inc.lst", "KEEP*\r\nHIDE\r\n"));
    ASSERT_TRUE(tree_.WriteFile("lists/exc.lst", "HIDE\r\n"));
    ASSERT_TRUE(tree_.WriteFile("lists/head.txt", "Areas\r\n"));
  }

  /// The options that name the lists and the header by host path.
  std::vector<std::string> ListOptions() const {
    return {"/I:" + tree_.Path("lists/inc.lst"), "/X:" + tree_.Path("lists/exc.lst"),
            "/O:" + tree_.Path("lists/head.txt")};
  }

  ProgramRun Arwalk(const std::vector<std::string>& arguments, const std::string& drives,
                    const std::string& directory) const {
    return ArwalkInTree(ARWALK_PATH, tree_.Path(directory), tree_.Path("board"), arguments,
                        drives.empty() ? std::vector<std::string>{}
                                       : std::vector<std::string>{"DOSDRIVES=" + drives});
  }

  /// `run` through the shell: `script` runs with $1 the program and the
  /// run's arguments after it.
  static ProgramRun ThroughShell(ProgramRun run, const std::string& script) {
    std::vector<std::string> arguments = {"-c", script, "sh", run.program};
    arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
    run.program = kShell;
    run.arguments = arguments;
    return run;
  }

  static RunResult Finish(const ProgramRun& run) { return RunToEnd(run); }

  dos::TempTree tree_;
};

struct PlaceCase {
  const char* where;   // the drive map and current directory, for the trace
  std::string drives;  // empty: DOSDRIVES not set
  std::string directory;
  // The output's DOS name; empty: "list.txt" in the current directory. A
  // word that begins with "/" is an option, so the output cannot be named
  // by its host path.
  std::string output;
};

// TELEGARD, the stored data directory, the lists, the header and the
// output as absolute host names: the same files, so the same list, from
// the host root drive, from inside a mapped drive and from beside it.
TEST_F(HostNamesTest, AbsoluteHostNamesGiveTheSameListFromEveryDirectory) {
  const std::string drive = tree_.Path("drive");
  const std::string expected = ListOf({"Areas", "", "", "C:\\K1\\", "C:\\K2\\"});
  const PlaceCase kCases[] = {
      {"no map, on C:", "", "elsewhere", ""},
      {"inside mapped C:", "C=" + drive, "drive/sub", ""},
      {"inside mapped C:, output by its DOS name", "C=" + drive, "drive/sub",
       "D:" + tree_.Path("elsewhere/out.lst")},
      {"beside mapped C:", "C=" + drive, "elsewhere", ""},
      {"inside mapped D:", "C=" + drive + ";D=" + tree_.Path("lists"), "lists", ""},
  };
  for (const PlaceCase& c : kCases) {
    SCOPED_TRACE(c.where);
    std::string output =
        c.output.empty() ? tree_.Path(c.directory + "/list.txt") : c.output.substr(2);
    unlink(output.c_str());
    std::vector<std::string> arguments = {c.output.empty() ? "list.txt" : c.output};
    for (const std::string& option : ListOptions()) arguments.push_back(option);

    RunResult result = Finish(Arwalk(arguments, c.drives, c.directory));

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(tree_.ReadFile(output.substr(tree_.Root().size() + 1)), expected);
    EXPECT_FALSE(Exists(drive + "/list.txt"));
  }
}

struct MapCase {
  std::string drives;
  std::vector<std::string> said;  // parts of the message
};

// Every entry is checked before anything is opened: the message names the
// entry, shows its control bytes escaped, and the run ends with 1.
TEST_F(HostNamesTest, UnusableDriveMapIsRefusedWithTheEntry) {
  const std::string drive = tree_.Path("drive");
  const std::string missing = tree_.Path("missing");
  const std::string file = tree_.Path("board/CONFIG.TG");
  const MapCase kCases[] = {
      {"C=" + drive + ";D=" + missing, {"\"D=" + missing + "\"", "does not exist"}},
      {"C=" + file, {"\"C=" + file + "\"", "not a directory"}},
      {"C=" + drive + ":D=" + tree_.Path("lists"), {"separated by \";\", not \":\""}},
      {"C=" + drive + ":" + tree_.Path("lists"), {"does not exist", "separated by \";\""}},
      {"X\x1b[2J\x1b[31m", {"\"X\\x1b[2J\\x1b[31m\""}},
      {"C=" + missing + "\x1b[31m\x07\x9b", {"\"C=" + missing + "\\x1b[31m\\x07\\x9b\""}},
  };
  for (const MapCase& c : kCases) {
    SCOPED_TRACE(c.said.front());
    RunResult result = Finish(Arwalk({"list.txt"}, c.drives, "elsewhere"));

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_THAT(result.standardError, StartsWith("arwalk: DOSDRIVES entry "));
    EXPECT_TRUE(OneClearLine(result.standardError)) << result.standardError;
    for (const std::string& part : c.said) EXPECT_THAT(result.standardError, HasSubstr(part));
    EXPECT_FALSE(Exists(tree_.Path("elsewhere/list.txt")));
  }
}

struct LostCase {
  const char* what;
  std::string drives;
  std::vector<std::string> arguments;
  int exitCode;
  std::string said;  // the message on standard error; empty: none expected
};

// A run that cannot tell its current directory writes no list anywhere,
// not even by absolute names; the usage screen opens nothing and still
// shows. "gone" is removed by the shell after it moves into it.
TEST_F(HostNamesTest, CurrentDirectoryGoneOrOnNoDriveEndsTheRun) {
  const std::string drive = tree_.Path("drive");
  const std::string unique = "hostnames-" + tree_.Root().substr(tree_.Root().rfind('/') + 1);
  const std::string absolute = tree_.Path("elsewhere/" + unique);
  const LostCase kCases[] = {
      {"gone", "", {unique}, 1, "arwalk: the current directory cannot be found"},
      {"gone", "C=" + drive, {unique}, 1, "arwalk: the current directory cannot be found"},
      {"gone", "", {absolute}, 1, "arwalk: the current directory cannot be found"},
      {"gone", "", {}, 0, ""},
      {"on no drive",
       EveryLetterOn(drive),
       {unique},
       1,
       "arwalk: the current directory \"" + tree_.Path("elsewhere") + "\" lies on no drive"},
      {"on no drive", EveryLetterOn(drive), {absolute}, 1, "lies on no drive"},
  };
  for (const LostCase& c : kCases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.drives);
    ProgramRun run = Arwalk(c.arguments, c.drives, "elsewhere");
    if (c.what == std::string("gone")) {
      ASSERT_TRUE(tree_.MakeDirectory("elsewhere/gone") || errno == EEXIST);
      run.directory = tree_.Path("elsewhere/gone");
      run = ThroughShell(run, "rmdir \"$(pwd -P)\" && exec \"$@\"");
    }

    RunResult result = Finish(run);

    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.standardOutput, "");
    if (c.said.empty()) {
      EXPECT_THAT(result.standardError, HasSubstr("AREAWALK v1.00"));
    } else {
      EXPECT_THAT(result.standardError, StartsWith("arwalk: "));
      EXPECT_THAT(result.standardError, HasSubstr(c.said));
      EXPECT_THAT(result.standardError, EndsWith("\n"));
    }
    for (const std::string& root : {std::string(), drive, tree_.Path("elsewhere")}) {
      EXPECT_FALSE(Exists(root + "/" + unique)) << root;
    }
  }
}

// Every regular file directly in `directory`, read whole.
std::vector<std::string> FileContents(const std::string& directory) {
  std::vector<std::string> contents;
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return contents;
  while (dirent* entry = readdir(stream)) {
    std::string path = directory + "/" + entry->d_name;
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) continue;
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    fclose(file);
    contents.push_back(text);
  }
  closedir(stream);
  return contents;
}

// With standard error closed and no terminal, the console text of a run
// (here the time-out on a FAREAS.DAT that a board program holds) has no
// descriptor to land on, and no file of the run takes number 2.
TEST_F(HostNamesTest, ClosedStandardErrorKeepsTheListClean) {
  const std::string flock = FindProgram("flock");
  if (flock.empty()) GTEST_SKIP() << "flock is not installed";
  const std::string list = tree_.Path("elsewhere/list.txt");

  RunResult clean = Finish(ThroughShell(Arwalk({"list.txt"}, "", "elsewhere"), "exec \"$@\" 2>&-"));
  EXPECT_EQ(clean.exitCode, 0);
  EXPECT_EQ(tree_.ReadFile("elsewhere/list.txt"),
            ListOf({"C:\\K1\\", "C:\\H\\", "C:\\K2\\", "C:\\S\\"}));

  const std::string areaFile = tree_.Path("board/data/FAREAS.DAT");
  BackgroundProcess holder({flock, "-x", areaFile, "sleep", "30"});
  ASSERT_TRUE(holder.Started());
  ASSERT_TRUE(WaitUntilLockedExclusively(areaFile));
  RunResult timedOut =
      Finish(ThroughShell(Arwalk({"list.txt"}, "", "elsewhere"), "exec \"$@\" 2>&-"));
  holder.Stop();
  ASSERT_TRUE(WaitUntilUnlocked(areaFile));

  EXPECT_EQ(timedOut.standardError, "");
  std::vector<std::string> files = FileContents(tree_.Path("elsewhere"));
  EXPECT_FALSE(files.empty());
  for (const std::string& text : files) {
    EXPECT_THAT(text, Not(HasSubstr("Out trying"))) << text;
    EXPECT_THAT(text, Not(HasSubstr("FAREAS.DAT"))) << text;
  }
  // Standard output is not the run's to take either.
  RunResult bothClosed =
      Finish(ThroughShell(Arwalk({"list.txt"}, "", "elsewhere"), "exec \"$@\" >&- 2>&-"));
  EXPECT_EQ(bothClosed.exitCode, 0);
  EXPECT_EQ(tree_.ReadFile("elsewhere/list.txt"),
            ListOf({"C:\\K1\\", "C:\\H\\", "C:\\K2\\", "C:\\S\\"}));
}

}  // namespace
}  // namespace e2e
