// The built arwalk under faults and load, on real files in temporary
// directories: every failed run, with and without /A, ends with its exit
// code and message and leaves the old list byte for byte and no file of
// its own; a lock held for a moment is waited out; runs appending to one
// list at once lose and tear nothing; a list behind a link, a FIFO and a
// closed standard error are written as they must be.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tests/dos/temp_tree.h"
#include "tests/e2e/host_files.h"
#include "tests/e2e/program_runner.h"
#include "tools/board_records.h"

namespace e2e {
namespace {

using ::testing::MatchesRegex;

constexpr char kList[] = "areas.lst";
const std::string kOldList = "OLD ONE\r\nOLD TWO\r\n\x1A";

/// The directory of area `index` of board `board`: long enough that a torn
/// line shows, and telling which run wrote it.
std::string AreaDirectory(int board, int index) {
  return "C:\\FILES\\RUN" + std::to_string(board) + "\\AREA" + std::to_string(index) + "\\" +
         std::string(40, static_cast<char>('A' + board));
}

/// A board in `tree` under `where`: CONFIG.TG naming where/data/, and
/// FAREAS.DAT of `areas` areas.
bool MakeBoard(const dos::TempTree& tree, const std::string& where, int board, int areas) {
  if (!tree.MakeDirectory(where) || !tree.MakeDirectory(where + "/data")) return false;
  std::string table;
  table.reserve(static_cast<size_t>(areas) * board_records::kAreaSize);
  for (int i = 0; i < areas; ++i) table += board_records::AreaRecord("A", AreaDirectory(board, i));
  return tree.WriteFile(where + "/CONFIG.TG",
                        board_records::ConfigRecord(DosName(tree.Path(where + "/data/")))) &&
         tree.WriteFile(where + "/data/FAREAS.DAT", table);
}

ProgramRun ArwalkIn(const dos::TempTree& tree, const std::string& board,
                    const std::vector<std::string>& arguments) {
  return ArwalkInTree(ARWALK_PATH, tree.Root(), DosName(tree.Path(board)), arguments);
}

std::string RuntimeError(int code) {
  char text[4];
  snprintf(text, sizeof text, "%03d", code);
  return std::string("Runtime error ") + text + " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n";
}

class FailSafeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.Root().empty());
    ASSERT_TRUE(MakeBoard(tree_, "board", 0, 2000));
    ASSERT_TRUE(tree_.WriteFile(kList, kOldList));
    flock_ = FindProgram("flock");
  }

  /// Makes `run` an ordinary user's: the test's own user, or for the
  /// super-user nobody, with the tree opened to it and the program copied
  /// into it, where nobody may run it whatever the build directory allows.
  bool AsAnOrdinaryUser(ProgramRun& run) {
    if (geteuid() != 0) return true;
    std::ifstream program(run.program, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(program),
                            std::istreambuf_iterator<char>()};
    if (bytes.empty() || !tree_.WriteFile("arwalk", bytes)) return false;
    run.program = tree_.Path("arwalk");
    run.user = kNobody;
    run.group = kNobody;
    return chmod(run.program.c_str(), 0755) == 0 && chmod(tree_.Root().c_str(), 0755) == 0;
  }

  /// Gives `relative` to the user `run` runs as.
  bool GiveTo(const ProgramRun& run, const std::string& relative) {
    return run.user == 0 || chown(tree_.Path(relative).c_str(), run.user, run.group) == 0;
  }

  static constexpr uid_t kNobody = 65534;

  /// Holds `relative` under flock `mode` until the test ends or Release.
  bool Hold(const std::string& relative, const char* mode) {
    const std::string path = tree_.Path(relative);
    holder_ = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{flock_, mode, path, "sleep", "30"});
    return holder_->Started() &&
           (std::string(mode) == "-x" ? WaitUntilLockedExclusively(path) : WaitUntilLocked(path));
  }

  void Release() { holder_.reset(); }

  dos::TempTree tree_;
  std::string flock_;
  std::unique_ptr<BackgroundProcess> holder_;
};

struct Failure {
  const char* name;
  // Lays out the fault; returns false when it cannot be had here.
  bool (*arrange)(FailSafeTest&, ProgramRun&);
  int exitCode;  // -1: killed
  // The console text; "LIST" stands for the message of the mode.
  const char* message;
  int runtimeError;  // 0: none
  bool needsFlock;
  int signal = 0;  // the signal the run dies of, when exitCode is -1
};

class FailureTest : public FailSafeTest,
                    public testing::WithParamInterface<std::tuple<Failure, bool>> {
 public:
  const dos::TempTree& Tree() const { return tree_; }
  bool HoldFile(const std::string& relative, const char* mode) { return Hold(relative, mode); }
};

bool TemporaryMade(const dos::TempTree& tree) {
  return !ListTemporariesIn(tree.Root()).empty();
}

// The run gets `kSignal` while it waits for the board's locked FAREAS.DAT,
// its new file made.
template <int kSignal>
bool SignalWhileItWaits(FailSafeTest& t, ProgramRun& run) {
  auto& test = static_cast<FailureTest&>(t);
  run.signalWhen = [&test] { return TemporaryMade(test.Tree()); };
  run.signalToSend = kSignal;
  return test.HoldFile("board/data/FAREAS.DAT", "-x");
}

const Failure kFailures[] = {
    {"AreaFileMissing",
     [](FailSafeTest& t, ProgramRun&) {
       return unlink(static_cast<FailureTest&>(t).Tree().Path("board/data/FAREAS.DAT").c_str()) ==
              0;
     },
     103, "", 103, false},
    {"AreaFileUnreadable",
     [](FailSafeTest& t, ProgramRun&) {
       const std::string path = static_cast<FailureTest&>(t).Tree().Path("board/data/FAREAS.DAT");
       return unlink(path.c_str()) == 0 && mkdir(path.c_str(), 0777) == 0;
     },
     103, "", 103, false},
    // A FIFO or a device is no table of areas: refused as a file that
    // cannot be opened, not read as an empty one.
    {"AreaFileIsAFifo",
     [](FailSafeTest& t, ProgramRun&) {
       const std::string path = static_cast<FailureTest&>(t).Tree().Path("board/data/FAREAS.DAT");
       return unlink(path.c_str()) == 0 && mkfifo(path.c_str(), 0666) == 0;
     },
     103, "", 103, false},
    {"AreaFileIsADevice",
     [](FailSafeTest& t, ProgramRun&) {
       const std::string path = static_cast<FailureTest&>(t).Tree().Path("board/data/FAREAS.DAT");
       return unlink(path.c_str()) == 0 && symlink("/dev/zero", path.c_str()) == 0;
     },
     103, "", 103, false},
    {"ConfigShort",
     [](FailSafeTest& t, ProgramRun&) {
       return static_cast<FailureTest&>(t).Tree().WriteFile("board/CONFIG.TG", "short");
     },
     100, "", 100, false},
    {"DiskFull",
     [](FailSafeTest&, ProgramRun& run) {
       run.fileSizeLimit = 4096;
       return true;
     },
     101, "", 101, false},
    {"SharingTimeOut",
     [](FailSafeTest& t, ProgramRun&) {
       return static_cast<FailureTest&>(t).HoldFile("board/data/FAREAS.DAT", "-x");
     },
     1, "TIME-OUT", 0, true},
    {"CtrlC", &SignalWhileItWaits<SIGINT>, 255, "^C\n", 0, true},
    {"Killed", &SignalWhileItWaits<SIGKILL>, -1, "", 0, true, SIGKILL},
    {"Terminated", &SignalWhileItWaits<SIGTERM>, -1, "", 0, true, SIGTERM},
    {"HungUp", &SignalWhileItWaits<SIGHUP>, -1, "", 0, true, SIGHUP},
    {"IncludeMissing",
     [](FailSafeTest&, ProgramRun& run) {
       run.arguments.push_back("/I:none.lst");
       return true;
     },
     1, "Unable to open the list file \"none.lst\"!\n", 0, false},
    {"IncludeUnreadable",
     [](FailSafeTest& t, ProgramRun& run) {
       run.arguments.push_back("/I:lists");
       return static_cast<FailureTest&>(t).Tree().MakeDirectory("lists");
     },
     1, "Unable to open the list file \"lists\"!\n", 0, false},
    {"IncludeLocked",
     [](FailSafeTest& t, ProgramRun& run) {
       auto& test = static_cast<FailureTest&>(t);
       run.arguments.push_back("/I:in.lst");
       return test.Tree().WriteFile("in.lst", "*\r\n") && test.HoldFile("in.lst", "-x");
     },
     1, "Unable to open the list file \"in.lst\"!\n", 0, true},
    {"ExcludeMissing",
     [](FailSafeTest&, ProgramRun& run) {
       run.arguments.push_back("/X:none.lst");
       return true;
     },
     1, "Unable to open the list file \"none.lst\"!\n", 0, false},
    {"ExcludeUnreadable",
     [](FailSafeTest& t, ProgramRun& run) {
       run.arguments.push_back("/X:lists");
       return static_cast<FailureTest&>(t).Tree().MakeDirectory("lists");
     },
     1, "Unable to open the list file \"lists\"!\n", 0, false},
    {"ExcludeLocked",
     [](FailSafeTest& t, ProgramRun& run) {
       auto& test = static_cast<FailureTest&>(t);
       run.arguments.push_back("/X:out.lst");
       return test.Tree().WriteFile("out.lst", "X\r\n") && test.HoldFile("out.lst", "-x");
     },
     1, "Unable to open the list file \"out.lst\"!\n", 0, true},
    {"OutputIsTheHeader",
     [](FailSafeTest&, ProgramRun& run) {
       run.arguments.push_back(std::string("/O:") + kList);
       return true;
     },
     1, "SAME", 0, false},
    {"OutputIsAnIncludeListByAnotherName",
     [](FailSafeTest& t, ProgramRun& run) {
       const dos::TempTree& tree = static_cast<FailureTest&>(t).Tree();
       run.arguments.push_back("/I:alias.lst");
       return link(tree.Path(kList).c_str(), tree.Path("alias.lst").c_str()) == 0;
     },
     1, "SAME", 0, false},
    {"OutputIsAnIncludeListByASymbolicLink",
     [](FailSafeTest& t, ProgramRun& run) {
       const dos::TempTree& tree = static_cast<FailureTest&>(t).Tree();
       run.arguments.push_back("/I:alias.lst");
       return symlink(tree.Path(kList).c_str(), tree.Path("alias.lst").c_str()) == 0;
     },
     1, "SAME", 0, false},
    {"OutputIsTheBoardsConfig",
     [](FailSafeTest& t, ProgramRun&) {
       const dos::TempTree& tree = static_cast<FailureTest&>(t).Tree();
       return unlink(tree.Path(kList).c_str()) == 0 &&
              symlink(tree.Path("board/CONFIG.TG").c_str(), tree.Path(kList).c_str()) == 0;
     },
     1, "SAME", 0, false},
    {"ListLockedExclusively",
     [](FailSafeTest& t, ProgramRun&) {
       return static_cast<FailureTest&>(t).HoldFile(kList, "-x");
     },
     1, "LIST", 0, true},
    {"ListLockedShared",
     [](FailSafeTest& t, ProgramRun&) {
       return static_cast<FailureTest&>(t).HoldFile(kList, "-s");
     },
     1, "LIST", 0, true},
    {"ListReadOnly",
     [](FailSafeTest& t, ProgramRun&) {
       return chmod(static_cast<FailureTest&>(t).Tree().Path(kList).c_str(), 0444) == 0;
     },
     1, "LIST", 0, false},
};

TEST_P(FailureTest, EndsWithItsCodeAndMessageAndLeavesTheOldList) {
  const auto& [c, append] = GetParam();
  if (c.needsFlock && flock_.empty()) GTEST_SKIP() << "flock is not installed";
  ProgramRun run = ArwalkIn(tree_, "board", {kList});
  if (append) run.arguments.push_back("/A");
  ASSERT_TRUE(c.arrange(*this, run));
  const std::string before = tree_.ReadFile(kList);
  std::set<std::string> entries = DirectoryEntries(tree_.Root());

  RunResult result = RunProgram(run);
  Release();

  EXPECT_FALSE(result.timedOut);
  std::string message = c.message;
  if (message == "LIST") {
    message = append ? "Unable to append/create output file!\n" : "Unable to create output file!\n";
  } else if (message == "SAME") {
    message =
        std::string("The output file \"") + kList + "\" is one of the files this run reads!\n";
  } else if (message == "TIME-OUT") {
    message = "TIme-Out trying to open \"" + DosName(tree_.Path("board/data/FAREAS.DAT")) + "\"\n";
  }
  if (c.exitCode < 0) {
    EXPECT_EQ(result.signal, c.signal);
    // Only SIGKILL leaves the new file behind, named for what it is.
    if (c.signal == SIGKILL) {
      const std::set<std::string> left = ListTemporariesIn(tree_.Root());
      EXPECT_EQ(left.size(), 1u);
      entries.insert(left.begin(), left.end());
    }
  } else {
    EXPECT_EQ(result.exitCode, c.exitCode);
  }
  EXPECT_EQ(ConsoleText(result.standardError), message);
  // Each failure is followed by one line that says what to fix; a run
  // ended by Ctrl-C or a signal has nothing to fix.
  const bool failed = c.exitCode > 0 && c.exitCode != 255;
  EXPECT_EQ(DiagnosticLines(result.standardError).size(), failed ? 1u : 0u)
      << result.standardError;
  if (c.runtimeError != 0) {
    EXPECT_THAT(result.standardOutput, MatchesRegex(RuntimeError(c.runtimeError)));
  } else {
    EXPECT_EQ(result.standardOutput, "");
  }
  EXPECT_EQ(tree_.ReadFile(kList), before);
  EXPECT_EQ(DirectoryEntries(tree_.Root()), entries);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureTest,
                         testing::Combine(testing::ValuesIn(kFailures), testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Appending" : "Replacing");
                         });

std::string ListOfBoard(int board, int areas) {
  std::string text;
  for (int i = 0; i < areas; ++i) text += AreaDirectory(board, i) + "\r\n";
  return text;
}

// A board program rewrites FAREAS.DAT under an exclusive lock for 200 ms;
// the run waits for it and writes the list.
TEST_F(FailSafeTest, ALockHeldForAMomentIsWaitedOut) {
  if (flock_.empty()) GTEST_SKIP() << "flock is not installed";
  const std::string path = tree_.Path("board/data/FAREAS.DAT");
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "/A" : "no /A");
    ASSERT_TRUE(tree_.WriteFile(kList, kOldList));
    BackgroundProcess holder({flock_, "-x", path, "sleep", "0.2"});
    ASSERT_TRUE(holder.Started());
    ASSERT_TRUE(WaitUntilLockedExclusively(path));
    ProgramRun run = ArwalkIn(tree_, "board", {kList});
    if (append) run.arguments.push_back("/A");
    RunResult result = RunProgram(run);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(
        tree_.ReadFile(kList),
        (append ? std::string("OLD ONE\r\nOLD TWO\r\n") : std::string()) + ListOfBoard(0, 2000));
  }
}

// Four runs append to one list at once: each run's lines are there, whole,
// in one piece, after the old text.
TEST_F(FailSafeTest, RunsAppendingAtOnceFollowOneAnother) {
  constexpr int kRuns = 4;
  constexpr int kAreas = 3000;
  for (int board = 1; board <= kRuns; ++board) {
    ASSERT_TRUE(MakeBoard(tree_, "board" + std::to_string(board), board, kAreas));
  }
  std::vector<RunResult> results(kRuns);
  std::vector<std::thread> runs;
  for (int board = 1; board <= kRuns; ++board) {
    runs.emplace_back([&, board] {
      results[board - 1] =
          RunProgram(ArwalkIn(tree_, "board" + std::to_string(board), {kList, "/A"}));
    });
  }
  for (std::thread& run : runs) run.join();
  for (const RunResult& result : results) {
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
  }
  std::string list = tree_.ReadFile(kList);
  ASSERT_TRUE(list.starts_with("OLD ONE\r\nOLD TWO\r\n"));
  std::string rest = list.substr(18);
  std::map<size_t, int> blocks;  // where each run's lines begin
  for (int board = 1; board <= kRuns; ++board) {
    size_t at = rest.find(ListOfBoard(board, kAreas));
    ASSERT_NE(at, std::string::npos) << "the lines of run " << board << " in one piece";
    blocks[at] = board;
  }
  EXPECT_EQ(blocks.size(), static_cast<size_t>(kRuns));
  EXPECT_EQ(rest.size(), kRuns * ListOfBoard(1, kAreas).size()) << "nothing else, nothing torn";
}

// A link keeps leading where it did, and the list its permission bits.
TEST_F(FailSafeTest, AListBehindALinkIsReplacedWhereTheLinkLeads) {
  ASSERT_TRUE(tree_.MakeDirectory("real"));
  ASSERT_TRUE(tree_.WriteFile("real/target.lst", kOldList));
  ASSERT_EQ(chmod(tree_.Path("real/target.lst").c_str(), 0640), 0);
  ASSERT_EQ(unlink(tree_.Path(kList).c_str()), 0);
  ASSERT_EQ(symlink("real/target.lst", tree_.Path(kList).c_str()), 0);

  RunResult result = RunProgram(ArwalkIn(tree_, "board", {kList}));

  EXPECT_EQ(result.exitCode, 0);
  char target[256] = {};
  ASSERT_GT(readlink(tree_.Path(kList).c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "real/target.lst");
  EXPECT_EQ(tree_.ReadFile("real/target.lst"), ListOfBoard(0, 2000));
  struct stat status;
  ASSERT_EQ(stat(tree_.Path("real/target.lst").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(DirectoryEntries(tree_.Path("real")), (std::set<std::string>{".", "..", "target.lst"}));
}

// A directory the operator may not write to takes no new file: the list
// there is written in place, as the board's lists always were.
TEST_F(FailSafeTest, AListInADirectoryThatTakesNoNewFileIsWrittenInPlace) {
  ASSERT_TRUE(tree_.MakeDirectory("locked"));
  ASSERT_TRUE(tree_.WriteFile("locked/areas.lst", kOldList));
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "/A" : "no /A");
    ProgramRun run = ArwalkIn(tree_, "board", {"locked/areas.lst"});
    ASSERT_TRUE(AsAnOrdinaryUser(run));
    ASSERT_TRUE(GiveTo(run, "locked/areas.lst"));
    ASSERT_EQ(chmod(tree_.Path("locked").c_str(), 0555), 0);
    if (append) run.arguments.push_back("/A");
    RunResult result = RunProgram(run);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(DirectoryEntries(tree_.Path("locked")),
              (std::set<std::string>{".", "..", "areas.lst"}));
  }
  EXPECT_EQ(tree_.ReadFile("locked/areas.lst"), ListOfBoard(0, 2000) + ListOfBoard(0, 2000));
  chmod(tree_.Path("locked").c_str(), 0755);
}

// A directory with the sticky bit lets an operator write another user's
// list but not replace it: the finished list is copied over the old one,
// which stays the same file.
TEST_F(FailSafeTest, AListThatMayNotBeReplacedIsCopiedOverIt) {
  if (geteuid() != 0) GTEST_SKIP() << "only the super-user can give the list to another user";
  ProgramRun run = ArwalkIn(tree_, "board", {"shared/areas.lst"});
  ASSERT_TRUE(AsAnOrdinaryUser(run));
  ASSERT_TRUE(tree_.MakeDirectory("shared"));
  ASSERT_TRUE(tree_.WriteFile("shared/areas.lst", kOldList));
  const std::string list = tree_.Path("shared/areas.lst");
  ASSERT_EQ(chmod(list.c_str(), 0666), 0);
  ASSERT_EQ(chmod(tree_.Path("shared").c_str(), 01777), 0);
  struct stat before = {};
  ASSERT_EQ(stat(list.c_str(), &before), 0);

  RunResult result = RunProgram(run);

  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(tree_.ReadFile("shared/areas.lst"), ListOfBoard(0, 2000));
  EXPECT_EQ(DirectoryEntries(tree_.Path("shared")),
            (std::set<std::string>{".", "..", "areas.lst"}));
  struct stat after = {};
  ASSERT_EQ(stat(list.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, before.st_uid);
}

// The reader of a FIFO (named with --output=, as a FIFO must be) takes a
// little and goes: the next write fails, and the run ends with a disk
// write error instead of waiting for ever.
TEST_F(FailSafeTest, AFifoWhoseReaderGoesEndsWith101) {
  const std::string head = FindProgram("head");
  if (head.empty()) GTEST_SKIP() << "head is not installed";
  ASSERT_TRUE(MakeBoard(tree_, "big", 1, 20000));
  const std::string fifo = tree_.Path("areas.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "/A" : "no /A");
    BackgroundProcess reader({head, "-c", "100", fifo});
    ASSERT_TRUE(reader.Started());
    ProgramRun run = ArwalkIn(tree_, "big", {"--output=areas.fifo"});
    if (append) run.arguments.push_back("/A");
    RunResult result = RunProgram(run);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 101);
    EXPECT_THAT(result.standardOutput, MatchesRegex(RuntimeError(101)));
  }
}

// A reader that holds the FIFO open and reads nothing: the run blocks in a
// write once the pipe is full, and SIGTERM ends it there all the same.
TEST_F(FailSafeTest, AWriteToAStalledFifoGivesWayToSigterm) {
  ASSERT_TRUE(MakeBoard(tree_, "big", 1, 20000));
  const std::string fifo = tree_.Path("areas.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int capacity = fcntl(reader, F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  ProgramRun run = ArwalkIn(tree_, "big", {"--output=areas.fifo"});
  run.signalWhen = [reader, capacity] {
    int waiting = 0;
    return ioctl(reader, FIONREAD, &waiting) == 0 && waiting >= capacity;
  };
  run.signalToSend = SIGTERM;
  RunResult result = RunProgram(run);
  close(reader);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.signal, SIGTERM);
}

// With standard error closed no file of the run takes its place: the
// messages go nowhere, the list holds only its lines.
TEST_F(FailSafeTest, AClosedStandardErrorLeavesTheListClean) {
  if (flock_.empty()) GTEST_SKIP() << "flock is not installed";
  ProgramRun run = ArwalkIn(tree_, "board", {kList, "/A"});
  run.closeStandardError = true;
  ASSERT_TRUE(Hold("board/data/FAREAS.DAT", "-x"));
  RunResult failed = RunProgram(run);  // the time-out message, with the list open
  Release();
  ASSERT_TRUE(WaitUntilUnlocked(tree_.Path("board/data/FAREAS.DAT")));
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(tree_.ReadFile(kList), kOldList);

  RunResult finished = RunProgram(run);
  EXPECT_EQ(finished.exitCode, 0);
  EXPECT_EQ(tree_.ReadFile(kList), "OLD ONE\r\nOLD TWO\r\n" + ListOfBoard(0, 2000));
}

// The host's ways of asking: --help and -h give the plain usage on
// standard output, -? and /? the DOS usage screen; the version is one
// line on standard output; all end with exit code 0 and touch nothing.
TEST_F(FailSafeTest, HelpAndVersionOnTheHostsTerms) {
  const std::set<std::string> before = DirectoryEntries(tree_.Root());
  for (const char* word : {"--help", "-h"}) {
    SCOPED_TRACE(word);
    RunResult result = RunProgram(ArwalkIn(tree_, "board", {kList, "/X", word}));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.standardOutput, testing::StartsWith("Usage: arwalk OUTPUT"));
    EXPECT_EQ(result.standardError, "");
  }
  for (const char* word : {"-?", "/?"}) {
    SCOPED_TRACE(word);
    RunResult result = RunProgram(ArwalkIn(tree_, "board", {kList, word}));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.standardError, testing::HasSubstr("Syntax  - ARWALK.EXE <output file>"));
    EXPECT_EQ(result.standardOutput, "");
  }
  RunResult version = RunProgram(ArwalkIn(tree_, "board", {"--version"}));
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_THAT(version.standardOutput, MatchesRegex("arwalk [0-9]+(\\.[0-9]+)*\n"));
  EXPECT_EQ(version.standardError, "");
  EXPECT_EQ(DirectoryEntries(tree_.Root()), before);
  EXPECT_EQ(tree_.ReadFile(kList), kOldList);
}

// 65536 words are 0 in a 16-bit count, which would show the usage screen.
TEST_F(FailSafeTest, ACommandLineOf65536WordsIsReadWhole) {
  std::vector<std::string> words(65535, "/Z");
  words.push_back(kList);
  RunResult result = RunProgram(ArwalkIn(tree_, "board", words));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, "");
  EXPECT_EQ(tree_.ReadFile(kList), ListOfBoard(0, 2000));
}

}  // namespace
}  // namespace e2e
