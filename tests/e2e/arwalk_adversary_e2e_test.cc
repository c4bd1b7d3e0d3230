// The built arwalk as an adversary tries it: signals at random moments of
// a scan of 200,000 areas, directories that take no new file, full disks,
// and another local user (nobody) planting links and swapping names while
// the super-user's run writes a list in a shared directory. Every time
// the list is the old one byte for byte or the whole new one, a complete
// list comes with exit code 0, and no other file changes.
//
// The cases that need another user or a file system of their own (tmpfs
// mounts) are skipped when the tests do not run as the super-user.
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/dos/temp_tree.h"
#include "tests/e2e/host_files.h"
#include "tests/e2e/program_runner.h"
#include "tools/board_records.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uid_t kNobody = 65534;
constexpr int kAreas = 200000;
const std::string kOldList = "OLD ONE\r\nOLD TWO\r\n\x1A";
const std::string kOldText = "OLD ONE\r\nOLD TWO\r\n";

// Runs per case: fewer under the sanitizers, whose build runs slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRandomRuns = 5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kRandomRuns = 5;
#else
constexpr int kRandomRuns = 20;
#endif
#else
constexpr int kRandomRuns = 20;
#endif

std::string AreaDirectory(int index) {
  return "C:\\F\\" + std::to_string(index);
}

struct FileState {
  bool exists = false;
  std::string bytes;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;

  bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path) {
  FileState state;
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return state;
  state.exists = true;
  state.owner = status.st_uid;
  state.group = status.st_gid;
  state.mode = status.st_mode;
  std::ifstream file(path, std::ios::binary);
  state.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return state;
}

std::string ReadWhole(const std::string& path) {
  return StateOf(path).bytes;
}

// Writes the file's bytes again, its owner and mode kept where it is there.
bool Rewrite(const std::string& path, const std::string& bytes) {
  int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) return false;
  bool whole = write(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(descriptor) == 0 && whole;
}

bool WriteWhole(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  unlink(path.c_str());
  int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (descriptor < 0) return false;
  bool whole = write(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return close(descriptor) == 0 && whole && chmod(path.c_str(), mode) == 0;
}

// One board of 200,000 areas and a copy of the program that every user
// may run, made once for all cases.
class AdversaryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (board_ != nullptr) return;  // made for an earlier suite of this file
    board_ = new dos::TempTree();
    const dos::TempTree& tree = *board_;
    std::string table;
    table.reserve(static_cast<size_t>(kAreas) * board_records::kAreaSize);
    for (int i = 0; i < kAreas; ++i) {
      table += board_records::AreaRecord("A", AreaDirectory(i));
      newLines_ += AreaDirectory(i) + kCrLf;
    }
    std::ifstream program(ARWALK_PATH, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(program),
                            std::istreambuf_iterator<char>()};
    ready_ = tree.MakeDirectory("board") && tree.MakeDirectory("board/data") &&
             WriteWhole(tree.Path("board/CONFIG.TG"),
                        board_records::ConfigRecord(DosName(tree.Path("board/data/")))) &&
             WriteWhole(tree.Path("board/data/FAREAS.DAT"), table) &&
             WriteWhole(tree.Path("arwalk"), bytes, 0755) &&
             chmod(tree.Root().c_str(), 0755) == 0 &&
             chmod(tree.Path("board").c_str(), 0755) == 0 &&
             chmod(tree.Path("board/data").c_str(), 0755) == 0;
  }

  void SetUp() override {
    ASSERT_TRUE(ready_);
    ASSERT_FALSE(tree_.Root().empty());
    ASSERT_EQ(chmod(tree_.Root().c_str(), 0755), 0);
  }

  void TearDown() override {
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
  }

  /// A run of the program in `directory` on `list`, as `user`.
  static ProgramRun ArwalkRun(const std::string& directory, const std::string& list, bool append,
                              uid_t user = 0) {
    ProgramRun run = ArwalkInTree(board_->Path("arwalk"), directory,
                                  DosName(board_->Path("board")), {list});
    if (append) run.arguments.push_back("/A");
    run.user = user;
    run.group = user;
    return run;
  }

  /// The whole new list of a run on a list that held kOldList.
  static std::string NewList(bool append) { return (append ? kOldText : "") + newLines_; }

  /// A tmpfs of its own under the test's tree, with `options`; empty when
  /// none can be mounted.
  std::string Mount(const std::string& name, const std::string& options) {
    const std::string path = tree_.Path(name);
    if (mkdir(path.c_str(), 0755) != 0) return {};
    if (mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      mountRefused_ = true;  // a container without the right to mount
      return {};
    }
    mounts_.push_back(path);
    return path;
  }

  /// Sends `signal` `delay` after the run starts, asked every millisecond.
  static void SignalAfter(ProgramRun& run, int signal, Clock::duration delay) {
    const Clock::time_point start = Clock::now();
    run.signalWhen = [start, delay] { return Clock::now() - start >= delay; };
    run.signalToSend = signal;
    run.signalPollMilliseconds = 1;
  }

  /// How long an undisturbed run takes here, to spread the signals over.
  Clock::duration TimeOfARun(const ProgramRun& model, const std::string& list) {
    EXPECT_TRUE(Rewrite(list, kOldList));
    const Clock::time_point start = Clock::now();
    RunResult result = RunProgram(model, 60);
    const Clock::duration taken = Clock::now() - start;
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    return taken;
  }

  static dos::TempTree* board_;
  static std::string newLines_;

 public:
  static dos::TempTree* Board() { return board_; }

 protected:
  static bool ready_;
  dos::TempTree tree_;
  std::vector<std::string> mounts_;
  bool mountRefused_ = false;
  std::mt19937 random_{20261225};
};

// Kept until the program ends, when the static below removes it.
dos::TempTree* AdversaryTest::board_ = nullptr;
struct BoardRemover {
  ~BoardRemover() { delete AdversaryTest::Board(); }
} boardRemover;
std::string AdversaryTest::newLines_;
bool AdversaryTest::ready_ = false;

bool IsSuperUser() {
  return geteuid() == 0;
}

// What a signalled run may leave: the old list or the whole new one; the
// new one only with exit code 0 (SIGKILL after the rename aside); exit 0
// only with the new one.
// The old list comes with the signal's own end: death by it, or 255 for
// SIGINT once the handlers are in place.
void ExpectOldOrWholeNew(const RunResult& result, const std::string& list,
                         const std::string& whole, int signal) {
  EXPECT_FALSE(result.timedOut);
  const bool isNew = list == whole;
  EXPECT_TRUE(isNew || list == kOldList) << "a list of " << list.size() << " bytes";
  if (isNew && signal != SIGKILL) {
    EXPECT_EQ(result.exitCode, 0) << "a complete list comes with exit code 0";
  }
  if (result.exitCode == 0) {
    EXPECT_TRUE(isNew);
  }
  if (!isNew) {
    EXPECT_TRUE(result.signal == signal || (signal == SIGINT && result.exitCode == 255))
        << "exit code " << result.exitCode << ", signal " << result.signal;
  }
}

struct SignalCase {
  const char* name;
  int signal;
};

const SignalCase kSignals[] = {
    {"Killed", SIGKILL}, {"Terminated", SIGTERM}, {"Interrupted", SIGINT}, {"HungUp", SIGHUP}};

// The list's own directory takes the new file: a signal at any moment
// leaves the old list or the new one; only SIGKILL leaves a new file
// behind, and the next run removes it.
TEST_F(AdversaryTest, SignalsAtRandomMomentsLeaveTheOldListOrTheWholeNewOne) {
  const std::string list = tree_.Path("areas.lst");
  int olds = 0;
  int news = 0;
  for (bool append : {false, true}) {
    const ProgramRun model = ArwalkRun(tree_.Root(), "areas.lst", append);
    const Clock::duration spread = TimeOfARun(model, list) * 13 / 10;
    for (const SignalCase& c : kSignals) {
      for (int run = 0; run < kRandomRuns; ++run) {
        SCOPED_TRACE(std::string(c.name) + (append ? " /A, run " : ", run ") +
                     std::to_string(run));
        ASSERT_TRUE(WriteWhole(list, kOldList, 0666));
        ProgramRun signalled = model;
        SignalAfter(signalled, c.signal,
                    std::uniform_int_distribution<Clock::rep>(0, spread.count())(random_) *
                        Clock::duration(1));
        RunResult result = RunProgram(signalled, 60);
        const std::string after = ReadWhole(list);
        ExpectOldOrWholeNew(result, after, NewList(append), c.signal);
        (after == kOldList ? olds : news) += 1;
        // A killed append may leave its lines and the list it was putting
        // together; the next run removes what a killed run left.
        const std::set<std::string> left = ListTemporariesIn(tree_.Root());
        EXPECT_LE(left.size(), c.signal != SIGKILL ? 0u : append ? 2u : 1u);
        if (left.empty()) continue;
        ASSERT_TRUE(WriteWhole(list, kOldList, 0666));
        RunResult next = RunProgram(model, 60);
        EXPECT_EQ(next.exitCode, 0);
        EXPECT_TRUE(ReadWhole(list) == NewList(append));
        EXPECT_EQ(ListTemporariesIn(tree_.Root()), std::set<std::string>{});
      }
    }
  }
  // The signals came both before and after the commit.
  EXPECT_GT(olds, 0);
  EXPECT_GT(news, 0);
}

// Where no new file can be made beside the list, or the list may be
// written but not replaced, it is written in place: a signal leaves the
// old list or the new one, and a disk too small for the new list ends the
// run with 101 and the old list.
struct InPlaceCase {
  const char* name;
  // Lays out the list in a file system mounted with `size`; returns the
  // directory of the list and sets who runs the program.
  std::string (*arrange)(AdversaryTest&, const std::string& size, uid_t* user);
};

class InPlaceTest : public AdversaryTest, public testing::WithParamInterface<InPlaceCase> {
 public:
  std::string MountFor(const std::string& name, const std::string& options) {
    return Mount(name, options);
  }
};

std::string ReadOnlyDirectory(AdversaryTest& t, const std::string& size, uid_t* user) {
  const std::string root =
      static_cast<InPlaceTest&>(t).MountFor("ro" + size, "size=" + size + ",mode=0755");
  if (root.empty()) return {};
  const std::string list = root + "/areas.lst";
  *user = kNobody;
  if (!WriteWhole(list, kOldList, 0644) || chown(list.c_str(), kNobody, kNobody) != 0 ||
      chmod(root.c_str(), 0555) != 0) {
    return {};
  }
  return root;
}

std::string NoFreeInode(AdversaryTest& t, const std::string& size, uid_t* user) {
  const std::string root =
      static_cast<InPlaceTest&>(t).MountFor("full" + size,
                                            "size=" + size + ",nr_inodes=16,mode=0755");
  if (root.empty() || !WriteWhole(root + "/areas.lst", kOldList, 0644)) return {};
  *user = 0;
  for (int i = 0; i < 64; ++i) {
    const std::string filler = root + "/filler" + std::to_string(i);
    int descriptor = open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) return errno == ENOSPC ? root : std::string();
    close(descriptor);
  }
  return {};
}

std::string AnotherUsersList(AdversaryTest& t, const std::string& size, uid_t* user) {
  const std::string root =
      static_cast<InPlaceTest&>(t).MountFor("sticky" + size, "size=" + size + ",mode=1777");
  if (root.empty() || !WriteWhole(root + "/areas.lst", kOldList, 0666)) return {};
  *user = kNobody;
  return root;
}

TEST_P(InPlaceTest, SignalsAndAFullDiskLeaveTheOldListOrTheWholeNewOne) {
  if (!IsSuperUser()) GTEST_SKIP() << "needs the super-user: another user and tmpfs mounts";
  const InPlaceCase& c = GetParam();
  for (bool append : {false, true}) {
    SCOPED_TRACE(append ? "/A" : "no /A");
    // A disk with room for the new list, under signals.
    uid_t user = 0;
    const std::string roomy = c.arrange(*this, append ? "32m" : "16m", &user);
    if (roomy.empty() && mountRefused_) GTEST_SKIP() << "tmpfs cannot be mounted here";
    ASSERT_FALSE(roomy.empty());
    const std::string list = roomy + "/areas.lst";
    const std::set<std::string> entries = DirectoryEntries(roomy);
    const ProgramRun model = ArwalkRun(roomy, "areas.lst", append, user);
    RunResult first = RunProgram(model, 60);
    ASSERT_EQ(first.exitCode, 0) << first.standardError;
    EXPECT_TRUE(ReadWhole(list) == NewList(append));
    const Clock::duration spread = TimeOfARun(model, list) * 13 / 10;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
      for (int run = 0; run < (kRandomRuns + 1) / 2; ++run) {
        SCOPED_TRACE("signal " + std::to_string(signal) + ", run " + std::to_string(run));
        ASSERT_TRUE(Rewrite(list, kOldList));
        ProgramRun signalled = model;
        SignalAfter(signalled, signal,
                    std::uniform_int_distribution<Clock::rep>(0, spread.count())(random_) *
                        Clock::duration(1));
        RunResult result = RunProgram(signalled, 60);
        ExpectOldOrWholeNew(result, ReadWhole(list), NewList(append), signal);
        EXPECT_EQ(DirectoryEntries(roomy), entries);
      }
    }
    // A disk too small for the new list.
    const std::string small = c.arrange(*this, append ? "160k" : "128k", &user);
    ASSERT_FALSE(small.empty());
    const std::set<std::string> before = DirectoryEntries(small);
    RunResult full = RunProgram(ArwalkRun(small, "areas.lst", append, user), 60);
    EXPECT_EQ(full.exitCode, 101);
    EXPECT_TRUE(ReadWhole(small + "/areas.lst") == kOldList);
    EXPECT_EQ(DirectoryEntries(small), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, InPlaceTest,
                         testing::Values(InPlaceCase{"ReadOnlyDirectory", &ReadOnlyDirectory},
                                         InPlaceCase{"NoFreeInode", &NoFreeInode},
                                         InPlaceCase{"AnotherUsersList", &AnotherUsersList}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another user in a sticky, world-writable directory, in a loop until it
// is stopped: a link to the victim planted at the names of the run's new
// files, exchanged with every new file it sees, and put in the list's
// place and taken away again.
[[noreturn]] void Meddle(const std::string& shared, const std::string& victim) {
  if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(1);
  const std::string bait = shared + "/bait";
  const std::string regular = shared + "/regular";
  for (unsigned round = 0;; ++round) {
    (void)symlink(victim.c_str(), bait.c_str());
    for (const std::string& name : DirectoryEntries(shared)) {
      if (!IsListTemporaryName(name) && name.find('$') == std::string::npos) continue;
      syscall(SYS_renameat2, AT_FDCWD, bait.c_str(), AT_FDCWD, (shared + "/" + name).c_str(),
              RENAME_EXCHANGE);
    }
    (void)symlink(victim.c_str(), (shared + "/AW" + std::to_string(100000 + round % 900000) +
                                   ".$$$").c_str());
    if (round % 2 == 0) {
      (void)rename(bait.c_str(), (shared + "/areas.lst").c_str());
    } else {
      int descriptor = open(regular.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (descriptor >= 0) close(descriptor);
      (void)rename(regular.c_str(), (shared + "/areas.lst").c_str());
    }
  }
}

TEST_F(AdversaryTest, AnotherUserInASharedDirectoryChangesNoOtherFile) {
  if (!IsSuperUser()) GTEST_SKIP() << "needs the super-user to play another user";
  ASSERT_TRUE(tree_.MakeDirectory("shared"));
  const std::string shared = tree_.Path("shared");
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string victim = tree_.Path("victim.txt");
  ASSERT_TRUE(WriteWhole(victim, "SECRET\n", 0600));
  ASSERT_TRUE(WriteWhole(shared + "/areas.lst", kOldList, 0666));
  ASSERT_EQ(chown((shared + "/areas.lst").c_str(), kNobody, kNobody), 0);
  const FileState victimBefore = StateOf(victim);
  const std::set<std::string> outside = DirectoryEntries(tree_.Root());

  pid_t meddler = fork();
  ASSERT_GE(meddler, 0);
  if (meddler == 0) Meddle(shared, victim);
  for (int run = 0; run < 2 * kRandomRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    RunResult result = RunProgram(ArwalkRun(shared, "areas.lst", run % 2 == 1), 60);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, 0);
  }
  kill(meddler, SIGKILL);
  waitpid(meddler, nullptr, 0);

  EXPECT_TRUE(StateOf(victim) == victimBefore);
  EXPECT_EQ(DirectoryEntries(tree_.Root()), outside) << "no file made outside the directory";
  for (const std::string& name : DirectoryEntries(shared)) {
    struct stat status;
    ASSERT_EQ(lstat((shared + "/" + name).c_str(), &status), 0);
    if (S_ISREG(status.st_mode) && status.st_uid == 0 && name != "areas.lst") {
      ADD_FAILURE() << "the run left " << name;
    }
  }
}

// A link that another user planted at the list's name in a shared
// directory, even a dangling one, is not followed: nothing is written, and
// the operator learns why.
TEST_F(AdversaryTest, ALinkAnotherUserPlantedAtTheListsNameIsNotFollowed) {
  if (!IsSuperUser()) GTEST_SKIP() << "needs the super-user to play another user";
  ASSERT_TRUE(tree_.MakeDirectory("shared"));
  const std::string shared = tree_.Path("shared");
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string victim = tree_.Path("victim.txt");
  ASSERT_TRUE(WriteWhole(victim, "SECRET\n", 0600));
  for (const char* target : {"victim.txt", "made-by-root.txt"}) {
    for (bool append : {false, true}) {
      SCOPED_TRACE(std::string(target) + (append ? " /A" : ""));
      const std::string link = shared + "/areas.lst";
      unlink(link.c_str());
      ASSERT_EQ(symlink(tree_.Path(target).c_str(), link.c_str()), 0);
      ASSERT_EQ(lchown(link.c_str(), kNobody, kNobody), 0);
      const FileState before = StateOf(victim);
      RunResult result = RunProgram(ArwalkRun(shared, "areas.lst", append), 60);
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.standardError.substr(0, result.standardError.find('\n')),
                append ? "Unable to append/create output file!" : "Unable to create output file!");
      EXPECT_NE(result.standardError.find("\narwalk: "), std::string::npos);
      EXPECT_TRUE(StateOf(victim) == before);
      EXPECT_FALSE(Exists(tree_.Path("made-by-root.txt")));
      EXPECT_EQ(DirectoryEntries(shared), (std::set<std::string>{".", "..", "areas.lst"}));
    }
  }
}

// The same link on the way to a file the run reads (an include list) is
// not followed either: the file cannot be opened.
TEST_F(AdversaryTest, ALinkAnotherUserPlantedOnTheWayToAnInputIsNotFollowed) {
  if (!IsSuperUser()) GTEST_SKIP() << "needs the super-user to play another user";
  ASSERT_TRUE(tree_.MakeDirectory("shared"));
  const std::string shared = tree_.Path("shared");
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_TRUE(WriteWhole(tree_.Path("in.lst"), "*\r\n", 0600));
  ASSERT_EQ(symlink(tree_.Path("in.lst").c_str(), (shared + "/in.lst").c_str()), 0);
  ASSERT_TRUE(WriteWhole(tree_.Path("areas.lst"), kOldList, 0644));
  for (uid_t owner : {kNobody, static_cast<uid_t>(0)}) {
    SCOPED_TRACE(owner == 0 ? "the run's own link" : "another user's link");
    ASSERT_EQ(lchown((shared + "/in.lst").c_str(), owner, owner), 0);
    ProgramRun run = ArwalkRun(tree_.Root(), "areas.lst", false);
    run.arguments.push_back("/I:shared/in.lst");
    RunResult result = RunProgram(run, 60);
    EXPECT_EQ(result.exitCode, owner == 0 ? 0 : 1);
    EXPECT_EQ(result.standardError.rfind("Unable to open the list file", 0) == 0, owner != 0);
    EXPECT_EQ(ReadWhole(tree_.Path("areas.lst")) == kOldList, owner != 0);
  }
}

// Another user in a sticky, world-writable directory keeps exchanging the
// header named there with a link to a file only the super-user may read:
// the walk that checks the name and the open that follows must meet the
// same file, so the super-user's list never holds that file's text.
TEST_F(AdversaryTest, AHeaderAnotherUserSwapsForALinkIsNeverCopied) {
  if (!IsSuperUser()) GTEST_SKIP() << "needs the super-user to play another user";
  ASSERT_TRUE(tree_.MakeDirectory("small"));
  ASSERT_TRUE(WriteWhole(tree_.Path("small/CONFIG.TG"),
                         board_records::ConfigRecord(DosName(tree_.Path("small/")))));
  ASSERT_TRUE(WriteWhole(tree_.Path("small/FAREAS.DAT"), board_records::AreaRecord("A", "C:\\A\\")));
  ASSERT_TRUE(tree_.MakeDirectory("shared"));
  const std::string shared = tree_.Path("shared");
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const std::string victim = tree_.Path("victim.txt");
  ASSERT_TRUE(WriteWhole(victim, "SECRET\r\n", 0600));
  ASSERT_TRUE(WriteWhole(shared + "/header.txt", "Top\r\n", 0644));
  ASSERT_EQ(chown((shared + "/header.txt").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(symlink(victim.c_str(), (shared + "/bait").c_str()), 0);
  ASSERT_EQ(lchown((shared + "/bait").c_str(), kNobody, kNobody), 0);

  pid_t swapper = fork();
  ASSERT_GE(swapper, 0);
  if (swapper == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(1);
    for (;;) {
      syscall(SYS_renameat2, AT_FDCWD, (shared + "/bait").c_str(), AT_FDCWD,
              (shared + "/header.txt").c_str(), RENAME_EXCHANGE);
    }
  }
  int copied = 0;
  for (int run = 0; run < 10 * kRandomRuns; ++run) {
    ProgramRun arwalk;
    arwalk.program = board_->Path("arwalk");
    arwalk.arguments = {"--output=-", "/O:" + shared + "/header.txt"};
    SetVariable(arwalk.environment, "TELEGARD", DosName(tree_.Path("small")));
    RunResult result = RunProgram(arwalk);
    EXPECT_EQ(result.signal, 0);
    if (result.standardOutput.find("SECRET") != std::string::npos) ++copied;
  }
  kill(swapper, SIGKILL);
  waitpid(swapper, nullptr, 0);
  EXPECT_EQ(copied, 0) << "runs whose list holds the other file's text";
}

// Names of new files that another user took, and those of killed runs:
// neither stops a run; the killed runs' ones, which hold no lock, go.
TEST_F(AdversaryTest, TakenAndLeftOverNewFileNamesStopNoRun) {
  const std::string list = tree_.Path("areas.lst");
  ASSERT_TRUE(WriteWhole(list, kOldList, 0666));
  std::set<std::string> others;
  if (IsSuperUser()) {
    for (int i = 0; i < 100; ++i) {
      char old[16];
      snprintf(old, sizeof old, i == 0 ? "areas.$$$" : "areas.$%02d", i);
      char random[16];
      snprintf(random, sizeof random, "AW%06d.$$$", i);
      for (const std::string& name : {std::string(old), std::string(random)}) {
        ASSERT_TRUE(WriteWhole(tree_.Path(name), "NOT YOURS", 0644));
        ASSERT_EQ(chown(tree_.Path(name).c_str(), kNobody, kNobody), 0);
        others.insert(name);
      }
    }
  }
  std::set<std::string> killed;
  const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  for (int i = 0; i < 100; ++i) {
    char name[16];
    snprintf(name, sizeof name, "AWK%05d.$$$", i);
    ASSERT_TRUE(WriteWhole(tree_.Path(name), "A KILLED RUN'S", 0600));
    ASSERT_EQ(utimensat(AT_FDCWD, tree_.Path(name).c_str(), past, 0), 0);
    killed.insert(name);
  }
  // One of the same form that a live process holds locked stays.
  const std::string held = tree_.Path("AWLIVE00.$$$");
  ASSERT_TRUE(WriteWhole(held, "IN USE", 0600));
  ASSERT_EQ(utimensat(AT_FDCWD, held.c_str(), past, 0), 0);
  int holder = open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);

  RunResult result = RunProgram(ArwalkRun(tree_.Root(), "areas.lst", false), 60);
  close(holder);

  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_TRUE(ReadWhole(list) == NewList(false));
  const std::set<std::string> entries = DirectoryEntries(tree_.Root());
  for (const std::string& name : others) EXPECT_EQ(entries.count(name), 1u) << name;
  for (const std::string& name : others) EXPECT_EQ(ReadWhole(tree_.Path(name)), "NOT YOURS");
  for (const std::string& name : killed) EXPECT_EQ(entries.count(name), 0u) << name;
  EXPECT_EQ(ReadWhole(held), "IN USE");
}

// A signal that comes once the new list is in place changes nothing: the
// run ends with 0.
TEST_F(AdversaryTest, ASignalAfterTheCommitEndsWithZero) {
  const std::string list = tree_.Path("areas.lst");
  for (bool append : {false, true}) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
      for (int run = 0; run < (kRandomRuns + 1) / 2; ++run) {
        SCOPED_TRACE(std::to_string(signal) + (append ? " /A" : ""));
        ASSERT_TRUE(WriteWhole(list, kOldList, 0666));
        struct stat before;
        ASSERT_EQ(stat(list.c_str(), &before), 0);
        ProgramRun model = ArwalkRun(tree_.Root(), "areas.lst", append);
        model.signalWhen = [list, before] {
          struct stat now;
          return stat(list.c_str(), &now) == 0 && now.st_ino != before.st_ino;
        };
        model.signalToSend = signal;
        model.signalPollMilliseconds = 1;
        RunResult result = RunProgram(model, 60);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(ReadWhole(list) == NewList(append));
      }
    }
  }
}

}  // namespace
}  // namespace e2e
