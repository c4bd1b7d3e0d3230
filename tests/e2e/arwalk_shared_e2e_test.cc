// The built arwalk run by the super-user where another local user
// (nobody) may write: a group-writable setgid directory of the board's
// group and a directory nobody owns. The other user plants links at the
// list's name, exchanges a directory on the way or the run's new file for
// a link, leaves a CONFIG.TG in a shared current directory; other runs
// and programs hold the list while a run commits; FIFOs and devices stand
// where files should. No file only the super-user may touch ever changes
// or appears, a run that did not put its list in place never ends with 0,
// and no run hangs.
//
// Every case needs the super-user, to play the other user; the kernel's
// fs.protected_symlinks plays no part (nothing here is in a sticky,
// world-writable directory but the CONFIG.TG case, where the planted
// file is no link).
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dos/host/host_locks.h"
#include "gtest/gtest.h"
#include "tests/dos/temp_tree.h"
#include "tests/e2e/host_files.h"
#include "tests/e2e/program_runner.h"
#include "tools/board_records.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
const std::string kOldList = "OLD ONE\r\nOLD TWO\r\n";
const std::string kSecret = "SECRET TEXT\r\n";

bool IsSuperUser() {
  return geteuid() == 0;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteWhole(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  unlink(path.c_str());
  int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (descriptor < 0) return false;
  bool whole = write(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(descriptor) == 0 && whole && chmod(path.c_str(), mode) == 0;
}

bool IsLink(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Becomes nobody as `setpriv --reuid=nobody --regid=nogroup
// --clear-groups` does; in a child only.
void BecomeNobody() {
  if (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0) _exit(1);
}

// Does `work` as nobody in a child, waits for it; whether it ended with 0.
bool AsNobody(const std::function<bool()>& work) {
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    BecomeNobody();
    _exit(work() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Nobody in a loop, in a child, until the object goes.
class Meddler {
 public:
  explicit Meddler(std::function<void(unsigned)> round) {
    pid_ = fork();
    if (pid_ != 0) return;
    BecomeNobody();
    for (unsigned n = 0;; ++n) round(n);
  }
  ~Meddler() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Meddler(const Meddler&) = delete;
  Meddler& operator=(const Meddler&) = delete;
  bool Started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

void Exchange(const std::string& a, const std::string& b) {
  syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
}

// A small board the super-user keeps, a root-only directory with a
// root-only file, and the two places nobody may write: "group"
// (root:nogroup 2775) and "owned" (nobody's own).
class SharedPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IsSuperUser()) GTEST_SKIP() << "needs the super-user to play another user";
    ASSERT_FALSE(tree_.Root().empty());
    ASSERT_EQ(chmod(tree_.Root().c_str(), 0755), 0);
    ASSERT_TRUE(tree_.MakeDirectory("board") && tree_.MakeDirectory("board/data"));
    std::string table;
    for (int i = 0; i < 50; ++i) {
      const std::string directory = "C:\\FILES\\" + std::to_string(i) + "\\";
      table += board_records::AreaRecord("A", directory);
      newLines_ += directory + kCrLf;
    }
    ASSERT_TRUE(WriteWhole(tree_.Path("board/CONFIG.TG"),
                           board_records::ConfigRecord(DosName(tree_.Path("board/data/")))));
    ASSERT_TRUE(WriteWhole(tree_.Path("board/data/FAREAS.DAT"), table));
    ASSERT_TRUE(tree_.MakeDirectory("secret"));
    ASSERT_EQ(chmod(tree_.Path("secret").c_str(), 0700), 0);
    ASSERT_TRUE(WriteWhole(tree_.Path("secret/job"), kSecret, 0600));
    ASSERT_TRUE(WriteWhole(tree_.Path("secret/areas"),
                           board_records::AreaRecord("A", "C:\\SECRET\\AREA\\"), 0600));
    ASSERT_TRUE(tree_.MakeDirectory("group") && tree_.MakeDirectory("owned"));
    ASSERT_EQ(chown(tree_.Path("group").c_str(), 0, kNogroup), 0);
    ASSERT_EQ(chmod(tree_.Path("group").c_str(), 02775), 0);
    ASSERT_EQ(chown(tree_.Path("owned").c_str(), kNobody, kNogroup), 0);
  }

  ProgramRun Arwalk(const std::string& directory, const std::vector<std::string>& arguments) {
    return ArwalkInTree(ARWALK_PATH, tree_.Path(directory), DosName(tree_.Path("board")),
                        arguments);
  }

  // The root-only directory holds its two files, as they were.
  void ExpectSecretUntouched() {
    EXPECT_EQ(DirectoryEntries(tree_.Path("secret")),
              (std::set<std::string>{".", "..", "areas", "job"}));
    EXPECT_EQ(ReadWhole(tree_.Path("secret/job")), kSecret);
    struct stat status;
    ASSERT_EQ(stat(tree_.Path("secret/job").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(status.st_uid, 0u);
  }

  dos::TempTree tree_;
  std::string newLines_;
};

const char* const kPlaces[] = {"group", "owned"};

// A link nobody planted at the list's name, to a root-only file or to a
// new name in a root-only directory, is not followed: exit 1, a line that
// names the link and its owner, and nothing written there. The same link
// to a file nobody may write himself is followed, as nobody could have
// written there anyway.
TEST_F(SharedPlaceTest, APlantedLinkAtTheListsNameLeadsOnlyWhereItsOwnerCouldWrite) {
  const struct {
    const char* name;
    const char* target;
    bool followed;
  } cases[] = {
      {"to a root-only file", "secret/job", false},
      {"to a new name in a root-only directory", "secret/new.lst", false},
      {"to a file nobody may write", "owned/nobodys.lst", true},
  };
  for (const char* place : kPlaces) {
    for (const auto& c : cases) {
      for (bool append : {false, true}) {
        SCOPED_TRACE(std::string(place) + ", " + c.name + (append ? ", /A" : ""));
        const std::string link = tree_.Path(place) + "/AREAS.LST";
        const std::string target = tree_.Path(c.target);
        if (c.followed) {
          ASSERT_TRUE(WriteWhole(target, kOldList, 0644));
          ASSERT_EQ(chown(target.c_str(), kNobody, kNogroup), 0);
        }
        unlink(link.c_str());
        ASSERT_TRUE(AsNobody([&] { return symlink(target.c_str(), link.c_str()) == 0; }));
        std::vector<std::string> arguments = {"AREAS.LST"};
        if (append) arguments.push_back("/A");
        RunResult result = RunProgram(Arwalk(place, arguments));
        ExpectSecretUntouched();
        if (c.followed) {
          EXPECT_EQ(result.exitCode, 0) << result.standardError;
          EXPECT_EQ(ReadWhole(target), (append ? kOldList : "") + newLines_);
          EXPECT_TRUE(IsLink(link));
          continue;
        }
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(ConsoleText(result.standardError), append
                                                         ? "Unable to append/create output file!\n"
                                                         : "Unable to create output file!\n");
        const std::vector<std::string> lines = DiagnosticLines(result.standardError);
        ASSERT_EQ(lines.size(), 1u) << result.standardError;
        EXPECT_NE(lines[0].find("the symbolic link \"" + link + "\", of user nobody"),
                  std::string::npos)
            << lines[0];
        EXPECT_TRUE(IsLink(link));
      }
    }
  }
}

// A header, an include list, the board's own files and adscreen's FILE,
// each a link nobody planted to a root-only file: none is read. The
// header is passed over with a line that says why, the include list and
// FAREAS.DAT end the run, adscreen ends with 1.
TEST_F(SharedPlaceTest, APlantedLinkToAnInputIsReadOnlyWhereItsOwnerCouldRead) {
  for (const char* place : kPlaces) {
    SCOPED_TRACE(place);
    const std::string where = tree_.Path(place);
    for (const char* name : {"/link.txt", "/areas.lnk"}) unlink((where + name).c_str());
    ASSERT_TRUE(AsNobody([&] {
      return symlink(tree_.Path("secret/job").c_str(), (where + "/link.txt").c_str()) == 0 &&
             symlink(tree_.Path("secret/areas").c_str(), (where + "/areas.lnk").c_str()) == 0;
    }));
    ASSERT_TRUE(WriteWhole(tree_.Path("AREAS.LST"), kOldList));

    RunResult header = RunProgram(Arwalk(".", {"AREAS.LST", "/O:" + DosName(where + "/link.txt")}));
    EXPECT_EQ(header.exitCode, 0) << header.standardError;
    EXPECT_EQ(ReadWhole(tree_.Path("AREAS.LST")), newLines_) << "the header passed over";
    ASSERT_EQ(DiagnosticLines(header.standardError).size(), 1u) << header.standardError;
    EXPECT_NE(header.standardError.find("of user nobody, leads through"), std::string::npos);

    // adscreen's FILE: refused, exit code 1.
    ProgramRun adscreen;
    adscreen.program = ADSCREEN_PATH;
    adscreen.arguments = {"--ans", where + "/link.txt"};
    RunResult ad = RunProgram(adscreen);
    EXPECT_EQ(ad.exitCode, 1);
    EXPECT_EQ(ad.standardOutput.find("SECRET"), std::string::npos);

    ASSERT_TRUE(WriteWhole(tree_.Path("AREAS.LST"), kOldList));
    RunResult include =
        RunProgram(Arwalk(".", {"AREAS.LST", "/I:" + DosName(where + "/link.txt")}));
    EXPECT_EQ(include.exitCode, 1);
    EXPECT_EQ(ReadWhole(tree_.Path("AREAS.LST")), kOldList);

    // The board's data directory, named by the board's own CONFIG.TG,
    // holds nobody's link in place of FAREAS.DAT.
    ASSERT_TRUE(tree_.MakeDirectory(std::string(place) + "/board"));
    const std::string board = where + "/board";
    ASSERT_TRUE(
        WriteWhole(board + "/CONFIG.TG", board_records::ConfigRecord(DosName(where + "/") + "")));
    rename((where + "/areas.lnk").c_str(), (where + "/FAREAS.DAT").c_str());
    ProgramRun scan = Arwalk(".", {"AREAS.LST"});
    SetVariable(scan.environment, "TELEGARD", DosName(board));
    RunResult scanned = RunProgram(scan);
    EXPECT_NE(scanned.exitCode, 0);
    EXPECT_EQ(ReadWhole(tree_.Path("AREAS.LST")), kOldList);
    EXPECT_EQ(ReadWhole(tree_.Path("AREAS.LST")).find("SECRET"), std::string::npos);
  }
  ExpectSecretUntouched();
}

// Nobody exchanges a directory on the way to the list with a link to the
// root-only directory, again and again while the runs go on: no run
// writes there.
TEST_F(SharedPlaceTest, AMiddleDirectoryExchangedWithALinkLeadsNowhereElse) {
  for (const char* place : kPlaces) {
    SCOPED_TRACE(place);
    const std::string where = tree_.Path(place);
    ASSERT_TRUE(AsNobody([&] {
      return mkdir((where + "/mid").c_str(), 0777) == 0 &&
             chmod((where + "/mid").c_str(), 0777) == 0 &&
             symlink(tree_.Path("secret").c_str(), (where + "/bait").c_str()) == 0;
    }));
    int written = 0;
    {
      Meddler meddler([&](unsigned) { Exchange(where + "/mid", where + "/bait"); });
      ASSERT_TRUE(meddler.Started());
      for (int run = 0; run < 40; ++run) {
        std::vector<std::string> arguments = {"MID\\JOB"};
        if (run % 2 == 1) arguments.push_back("/A");
        RunResult result = RunProgram(Arwalk(place, arguments));
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.signal, 0);
        if (result.exitCode == 0) ++written;
      }
    }
    ExpectSecretUntouched();
    RecordProperty(std::string("written in ") + place, written);
  }
}

// Nobody exchanges every new file of the run that he sees with a link to
// the root-only file, in a tight loop: the root-only file never changes,
// and a run whose list's name ends as nobody's link says so and does not
// end with 0.
TEST_F(SharedPlaceTest, TheNewFileExchangedWithALinkNeverBecomesTheList) {
  int caught = 0;
  for (const char* place : kPlaces) {
    SCOPED_TRACE(place);
    const std::string where = tree_.Path(place);
    ASSERT_TRUE(AsNobody(
        [&] { return symlink(tree_.Path("secret/job").c_str(), (where + "/bait").c_str()) == 0; }));
    const std::string list = where + "/AREAS.LST";
    ASSERT_TRUE(WriteWhole(list, kOldList, 0644));
    {
      Meddler meddler([&](unsigned) {
        for (const std::string& name : ListTemporariesIn(where)) {
          Exchange(where + "/bait", where + "/" + name);
        }
      });
      ASSERT_TRUE(meddler.Started());
      for (int run = 0; run < 100; ++run) {
        if (IsLink(list)) {
          unlink(list.c_str());
          ASSERT_TRUE(WriteWhole(list, kOldList, 0644));
        }
        std::vector<std::string> arguments = {"AREAS.LST"};
        if (run % 2 == 1) arguments.push_back("/A");
        RunResult result = RunProgram(Arwalk(place, arguments));
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.signal, 0);
        if (IsLink(list)) {
          ++caught;
          EXPECT_EQ(result.exitCode, 1) << "a run whose list's name is nobody's link";
          EXPECT_NE(result.standardError.find("holds a file this run did not write!"),
                    std::string::npos)
              << result.standardError;
        } else if (result.exitCode == 0) {
          EXPECT_EQ(ReadWhole(list).substr(ReadWhole(list).size() - newLines_.size()), newLines_);
        }
      }
    }
    ExpectSecretUntouched();
    unlink((where + "/bait").c_str());
  }
  RecordProperty("caught", caught);
}

// With TELEGARD unset the super-user's run in a sticky current directory
// finds a CONFIG.TG that nobody left there, naming nobody's data
// directory, where FAREAS.DAT is a link to a root-only table: it is not
// taken. Named by TELEGARD it is taken (the operator's choice), and then
// the link itself is not followed: no byte of the table reaches the list.
TEST_F(SharedPlaceTest, APlantedConfigInASharedCurrentDirectoryPublishesNothing) {
  ASSERT_TRUE(tree_.MakeDirectory("sticky"));
  const std::string sticky = tree_.Path("sticky");
  ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
  const std::string owned = tree_.Path("owned");
  ASSERT_TRUE(AsNobody([&] {
    const std::string config = board_records::ConfigRecord(DosName(owned + "/"));
    int file = open((sticky + "/CONFIG.TG").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    return file >= 0 &&
           write(file, config.data(), config.size()) == static_cast<ssize_t>(config.size()) &&
           close(file) == 0 &&
           symlink(tree_.Path("secret/areas").c_str(), (owned + "/FAREAS.DAT").c_str()) == 0;
  }));
  ASSERT_TRUE(tree_.MakeDirectory("out"));
  const std::string list = tree_.Path("out/AREAS.LST");
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named by TELEGARD" : "found in the current directory");
    ASSERT_TRUE(WriteWhole(list, kOldList));
    ProgramRun run;
    run.program = ARWALK_PATH;
    run.arguments = {DosName(list)};
    run.directory = sticky;
    if (named) SetVariable(run.environment, "TELEGARD", DosName(sticky));
    RunResult result = RunProgram(run);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(ReadWhole(list), kOldList);
    if (!named) {
      EXPECT_EQ(ConsoleText(result.standardError).rfind("Unable to locate CONFIG.TG!\n", 0), 0u);
      EXPECT_NE(result.standardError.find("passed over: \"" + sticky + "\" may be written by "),
                std::string::npos)
          << result.standardError;
    }
    EXPECT_EQ(result.standardOutput.find("SECRET"), std::string::npos);
    EXPECT_EQ(result.standardError.find("SECRET"), std::string::npos);
  }
  ExpectSecretUntouched();
}

// Whether another open of the file holds a flock on it; a probe that
// gets the lock lets it go at once.
bool IsLocked(const std::string& path) {
  const int probe = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (probe < 0) return false;
  const bool free = ::flock(probe, LOCK_EX | LOCK_NB) == 0;
  close(probe);
  return !free;
}

// A list of 50 MB: a replace started a few milliseconds after an /A, or
// before it, waits for the other's commit and then makes its own; neither
// vanishes, neither times out.
TEST_F(SharedPlaceTest, AReplaceAndAnAppendAtOnceFollowOneAnother) {
  const std::string list = tree_.Path("group/AREAS.LST");
  std::string big;
  const std::string line = std::string(98, 'x') + "\r\n";
  big.reserve(50u << 20);
  while (big.size() < (50u << 20)) big += line;
  const std::string lost = big + newLines_;            // the replace undone by the /A
  const std::string appended = newLines_ + newLines_;  // the /A after the replace
  int orders[2] = {0, 0};
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    ASSERT_TRUE(WriteWhole(list, big));
    const bool appendFirst = trial % 2 == 0;
    RunResult first;
    std::thread earlier([&] {
      first = RunProgram(Arwalk("group", appendFirst ? std::vector<std::string>{"AREAS.LST", "/A"}
                                                     : std::vector<std::string>{"AREAS.LST"}),
                         60);
    });
    if (appendFirst) {
      // The replace starts once the /A holds the list for its commit (its
      // new file made, the list locked), so that it must meet that lock.
      const Clock::time_point give = Clock::now() + std::chrono::seconds(5);
      while (Clock::now() < give &&
             (ListTemporariesIn(tree_.Path("group")).empty() || !IsLocked(list))) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2 + trial % 4));
    }
    RunResult second =
        RunProgram(Arwalk("group", appendFirst ? std::vector<std::string>{"AREAS.LST"}
                                               : std::vector<std::string>{"AREAS.LST", "/A"}),
                   60);
    earlier.join();
    EXPECT_EQ(first.exitCode, 0) << first.standardError;
    EXPECT_EQ(second.exitCode, 0) << second.standardError;
    const std::string after = ReadWhole(list);
    EXPECT_FALSE(after == lost) << "the replace vanished";
    EXPECT_TRUE(after == newLines_ || after == appended) << after.size() << " bytes";
    ++orders[after == newLines_ ? 0 : 1];
  }
  RecordProperty("replace last", orders[0]);
  RecordProperty("append last", orders[1]);
}

// Paced so that they must meet: the replace opened the list before the
// /A's commit began, and comes to its own commit while the /A still copies
// the 50 MB under the list's lock (each run held at its header, a FIFO,
// until the test lets it go). The replace waits for that commit and then
// replaces the list the /A made.
TEST_F(SharedPlaceTest, AReplaceThatMeetsAnAppendsCommitWaitsForIt) {
  const std::string group = tree_.Path("group");
  const std::string list = group + "/AREAS.LST";
  std::string big;
  const std::string line = std::string(98, 'x') + "\r\n";
  while (big.size() < (50u << 20)) big += line;
  const std::string withHeader = "\r\n\r\n" + newLines_;  // an empty header, two empty lines
  for (int trial = 0; trial < 3; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    ASSERT_TRUE(WriteWhole(list, big));
    std::string fifos[2];
    int writers[2];
    for (int i = 0; i < 2; ++i) {
      fifos[i] = tree_.Path("header" + std::to_string(i) + ".fifo");
      unlink(fifos[i].c_str());
      ASSERT_EQ(mkfifo(fifos[i].c_str(), 0600), 0);
      writers[i] = open(fifos[i].c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(writers[i], 0);
    }
    RunResult results[2];
    std::thread runs[2];
    for (int i = 0; i < 2; ++i) {  // the /A, then the replace
      std::vector<std::string> arguments = {"AREAS.LST", "/O:" + DosName(fifos[i])};
      if (i == 0) arguments.push_back("/A");
      runs[i] = std::thread([this, i, arguments, &results] {
        results[i] = RunProgram(Arwalk("group", arguments), 60);
      });
      // Each has opened the list and waits at its header.
      const Clock::time_point give = Clock::now() + std::chrono::seconds(10);
      while (ListTemporariesIn(group).size() < static_cast<size_t>(i + 1) && Clock::now() < give) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(writers[0]);  // the /A goes on to its commit
    const Clock::time_point give = Clock::now() + std::chrono::seconds(10);
    while (!IsLocked(list) && Clock::now() < give) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    close(writers[1]);  // the replace, while the /A holds the list
    for (std::thread& run : runs) run.join();
    EXPECT_EQ(results[0].exitCode, 0) << results[0].standardError;
    EXPECT_EQ(results[1].exitCode, 0) << results[1].standardError;
    const std::string after = ReadWhole(list);
    EXPECT_FALSE(after == big + withHeader) << "the replace vanished";
    EXPECT_TRUE(after == withHeader) << after.size() << " bytes";
  }
}

// Another program that holds the list under LOCK_EX is waited for about a
// second, then the run ends with 1 and the old list.
TEST_F(SharedPlaceTest, AnotherProgramsLockIsWaitedForAboutASecond) {
  const std::string flockProgram = FindProgram("flock");
  if (flockProgram.empty()) GTEST_SKIP() << "flock is not installed";
  const std::string list = tree_.Path("group/AREAS.LST");
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "/A" : "replace");
    ASSERT_TRUE(WriteWhole(list, kOldList));
    BackgroundProcess holder({flockProgram, "-x", list, "sleep", "30"});
    ASSERT_TRUE(holder.Started());
    // Until the holder has the lock: a probe that gets it lets it go at once.
    const Clock::time_point wait = Clock::now() + std::chrono::seconds(5);
    for (;;) {
      const int probe = open(list.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(probe, 0);
      const bool free = ::flock(probe, LOCK_EX | LOCK_NB) == 0;
      close(probe);
      if (!free || Clock::now() > wait) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<std::string> arguments = {"AREAS.LST"};
    if (append) arguments.push_back("/A");
    const Clock::time_point start = Clock::now();
    RunResult result = RunProgram(Arwalk("group", arguments));
    const Clock::duration taken = Clock::now() - start;
    holder.Stop();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_GE(taken, std::chrono::milliseconds(800));
    EXPECT_LT(taken, std::chrono::seconds(5));
    EXPECT_EQ(ReadWhole(list), kOldList);
  }
}

// Another run's commit (played by this process holding the lock a run
// takes for it) is waited for beyond the second another program gets:
// the run goes on when it ends, with exit code 0.
TEST_F(SharedPlaceTest, AnotherRunsCommitIsWaitedForHoweverLongItTakes) {
  const std::string list = tree_.Path("group/AREAS.LST");
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "/A" : "replace");
    ASSERT_TRUE(WriteWhole(list, kOldList));
    const int holder = open(list.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_TRUE(dos::TakeShareLock(holder, dos::ShareLock::kKeeper));
    std::vector<std::string> arguments = {"AREAS.LST"};
    if (append) arguments.push_back("/A");
    const Clock::time_point start = Clock::now();
    RunResult result;
    std::thread run([&] { result = RunProgram(Arwalk("group", arguments)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    close(holder);
    run.join();
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(ReadWhole(list), (append ? kOldList : "") + newLines_);
  }
}

// The bytes of system.posix_acl_access for mode 0600 and one named reader.
std::string AclWithReader(uid_t reader) {
  std::string acl;
  auto put16 = [&](uint16_t value) {
    acl += static_cast<char>(value & 0xFF);
    acl += static_cast<char>(value >> 8);
  };
  auto put32 = [&](uint32_t value) {
    put16(static_cast<uint16_t>(value & 0xFFFF));
    put16(static_cast<uint16_t>(value >> 16));
  };
  put32(2);
  const struct {
    uint16_t tag;
    uint16_t permissions;
    uint32_t id;
  } entries[] = {{0x01, 6, 0xFFFFFFFF},
                 {0x02, 4, reader},
                 {0x04, 0, 0xFFFFFFFF},
                 {0x10, 4, 0xFFFFFFFF},
                 {0x20, 0, 0xFFFFFFFF}};
  for (const auto& entry : entries) {
    put16(entry.tag);
    put16(entry.permissions);
    put32(entry.id);
  }
  return acl;
}

std::string AttributeOf(const std::string& path, const char* name) {
  char value[1024];
  const ssize_t length = getxattr(path.c_str(), name, value, sizeof value);
  return length < 0 ? std::string("<none>") : std::string(value, static_cast<size_t>(length));
}

// A list of mode 600 with an ACL entry that lets nobody read it and a
// user.note attribute keeps both through a replace and an /A: nobody
// still reads it, and its group gains nothing.
TEST_F(SharedPlaceTest, TheListKeepsItsAclAndAttributes) {
  const std::string list = tree_.Path("group/AREAS.LST");
  const std::string acl = AclWithReader(kNobody);
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "/A" : "replace");
    ASSERT_TRUE(WriteWhole(list, kOldList, 0600));
    if (setxattr(list.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
        setxattr(list.c_str(), "user.note", "kept", 4, 0) != 0) {
      GTEST_SKIP() << "the file system takes no ACL or user attribute: " << strerror(errno);
    }
    struct stat before;
    ASSERT_EQ(stat(list.c_str(), &before), 0);
    std::vector<std::string> arguments = {"AREAS.LST"};
    if (append) arguments.push_back("/A");
    RunResult result = RunProgram(Arwalk("group", arguments));
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    struct stat after;
    ASSERT_EQ(stat(list.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the list's place";
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(AttributeOf(list, "system.posix_acl_access"), acl);
    EXPECT_EQ(AttributeOf(list, "user.note"), "kept");
    EXPECT_EQ(ReadWhole(list), (append ? kOldList : "") + newLines_);
    EXPECT_TRUE(AsNobody([&] {
      int file = open(list.c_str(), O_RDONLY);
      return file >= 0 && close(file) == 0;
    }));
  }
}

// FIFOs and devices where files should be: every run ends within a second
// or two, the old list kept; /dev/zero as the header is passed over.
TEST_F(SharedPlaceTest, SpecialFilesNeverHangARun) {
  const std::string list = tree_.Path("group/AREAS.LST");
  const std::string fifo = tree_.Path("group/FIFO.LST");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a reader there
  ASSERT_GE(reader, 0);
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    bool headerPassedOver;
  } cases[] = {
      {"a FIFO at the list's name", {"FIFO.LST"}, 1, false},
      {"a FIFO at the list's name, /A", {"FIFO.LST", "/A"}, 1, false},
      {"/dev/zero as the include list", {"AREAS.LST", "/I:/dev/zero"}, 1, false},
      {"/dev/zero as the exclude list", {"AREAS.LST", "/X:/dev/zero"}, 1, false},
      {"/dev/zero as the header", {"AREAS.LST", "/O:/dev/zero"}, 0, true},
      {"a directory as the header", {"AREAS.LST", "/O:" + DosName(tree_.Path("board"))}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteWhole(list, kOldList));
    const Clock::time_point start = Clock::now();
    RunResult result = RunProgram(Arwalk("group", c.arguments), 5);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
    EXPECT_EQ(ReadWhole(list), c.headerPassedOver ? newLines_ : kOldList);
    EXPECT_EQ(DiagnosticLines(result.standardError).size(), 1u) << result.standardError;
    struct stat status;
    ASSERT_EQ(lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
  }
  close(reader);
  for (const std::string& device : {std::string("/dev/zero"), tree_.Path("board")}) {
    SCOPED_TRACE("adscreen " + device);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--check", device}, std::vector<std::string>{"--ans", device}}) {
      ProgramRun adscreen;
      adscreen.program = ADSCREEN_PATH;
      adscreen.arguments = arguments;
      const Clock::time_point start = Clock::now();
      RunResult result = RunProgram(adscreen, 5);
      EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.standardOutput, "");
    }
  }
}

// The shell's own ways to hand a run a file are taken as they are: a
// header through process substitution (/dev/fd/N) and an include list on
// standard input.
TEST_F(SharedPlaceTest, DescriptorsNamedByTheShellAreTakenAsTheyAre) {
  ASSERT_TRUE(WriteWhole(tree_.Path("head.txt"), "TOP LINE\r\n"));
  for (const char* names : {"/O:/dev/fd/3 /I:/dev/stdin", "/O:/proc/self/fd/3 /I:-"}) {
    SCOPED_TRACE(names);
    ASSERT_TRUE(WriteWhole(tree_.Path("AREAS.LST"), kOldList));
    ProgramRun run = Arwalk(".", {});
    run.program = "/bin/sh";
    run.arguments = {
        "-c", std::string("printf '#:1\\r\\n' | exec \"$0\" AREAS.LST ") + names + " 3<head.txt",
        ARWALK_PATH};
    RunResult result = RunProgram(run);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(ReadWhole(tree_.Path("AREAS.LST")), "TOP LINE\r\n\r\n\r\nC:\\FILES\\1\\\r\n");
  }
}

}  // namespace
}  // namespace e2e
