// Sharing locks over the host's two kinds of lock: a flock and a POSIX
// record lock, either on any range of the file, held through another
// open of it, stand in the way as a DOS sharing conflict does.
#include "dos/host/host_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/dos/temp_tree.h"

namespace dos {
namespace {

// Another program's lock on the file, played by another open file
// description of this process (open-file-description locks and flocks
// belong to the open, not to the process).
enum class Holding { kNothing, kFlockShared, kFlockExclusive, kReadRange, kWriteRange };

bool Hold(int descriptor, Holding holding) {
  struct flock range = {};
  range.l_whence = SEEK_SET;
  range.l_start = 100;  // a range inside the file, as emulators lock
  range.l_len = 10;
  switch (holding) {
    case Holding::kNothing:
      return true;
    case Holding::kFlockShared:
      return flock(descriptor, LOCK_SH | LOCK_NB) == 0;
    case Holding::kFlockExclusive:
      return flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    case Holding::kReadRange:
      range.l_type = F_RDLCK;
      return fcntl(descriptor, F_OFD_SETLK, &range) == 0;
    case Holding::kWriteRange:
      range.l_type = F_WRLCK;
      return fcntl(descriptor, F_OFD_SETLK, &range) == 0;
  }
  return false;
}

TEST(HostLocksTest, EitherKindOfLockStandsInTheWayAsSharingDoes) {
  const struct {
    const char* name;
    Holding holding;
    bool sharedTaken;
    bool exclusiveTaken;
  } cases[] = {
      {"nothing held", Holding::kNothing, true, true},
      {"a shared flock", Holding::kFlockShared, true, false},
      {"an exclusive flock", Holding::kFlockExclusive, false, false},
      {"a read lock on a range", Holding::kReadRange, true, false},
      {"a write lock on a range", Holding::kWriteRange, false, false},
  };
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.WriteFile("board.dat", std::string(411, 'x')));
  const std::string path = tree.Path("board.dat");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int other = open(path.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_TRUE(Hold(other, c.holding));
    for (ShareLock lock : {ShareLock::kShared, ShareLock::kExclusive}) {
      const int ours = open(path.c_str(), O_RDWR);
      ASSERT_GE(ours, 0);
      const bool expected = lock == ShareLock::kShared ? c.sharedTaken : c.exclusiveTaken;
      EXPECT_EQ(TakeShareLock(ours, lock), expected)
          << (lock == ShareLock::kShared ? "shared" : "exclusive");
      close(ours);
    }
    close(other);
  }
}

// A descriptor that cannot hold a read lock (opened for writing only)
// still finds a write lock in the way.
TEST(HostLocksTest, AWriteOnlyOpenStillSeesAWriteLock) {
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.WriteFile("list.lst", "OLD\r\n"));
  const std::string path = tree.Path("list.lst");
  const int other = open(path.c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  const int ours = open(path.c_str(), O_WRONLY);
  ASSERT_GE(ours, 0);
  EXPECT_TRUE(TakeShareLock(ours, ShareLock::kShared));
  close(ours);
  ASSERT_TRUE(Hold(other, Holding::kWriteRange));
  const int again = open(path.c_str(), O_WRONLY);
  ASSERT_GE(again, 0);
  EXPECT_FALSE(TakeShareLock(again, ShareLock::kShared));
  close(again);
  close(other);
}

// A run that keeps a list holds a lock the next run can tell from another
// program's: the keeper's stands in the way as an exclusive one does, and
// only it is seen as a keeper's.
TEST(HostLocksTest, AKeepersLockIsToldFromAnotherPrograms) {
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.WriteFile("list.lst", "OLD\r\n"));
  const std::string path = tree.Path("list.lst");
  const struct {
    const char* name;
    ShareLock held;
    bool keeper;
  } cases[] = {{"another run's", ShareLock::kKeeper, true},
               {"another program's", ShareLock::kExclusive, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int holder = open(path.c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    ASSERT_TRUE(TakeShareLock(holder, c.held));
    const int ours = open(path.c_str(), O_RDWR);
    ASSERT_GE(ours, 0);
    EXPECT_FALSE(TakeShareLock(ours, ShareLock::kKeeper));
    EXPECT_FALSE(TakeShareLock(ours, ShareLock::kShared));
    EXPECT_EQ(KeeperHoldsLock(ours), c.keeper);
    close(holder);
    EXPECT_FALSE(KeeperHoldsLock(ours));
    EXPECT_TRUE(TakeShareLock(ours, ShareLock::kKeeper));
    close(ours);
  }
  // A reader's lock of the keeper's length is no keeper's: only one who
  // may write the list makes runs wait beyond the sharing retry.
  const int reader = open(path.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  struct flock range = {};
  range.l_type = F_RDLCK;
  range.l_whence = SEEK_SET;
  range.l_len = static_cast<off_t>(kKeeperLockLength);
  ASSERT_EQ(fcntl(reader, F_OFD_SETLK, &range), 0);
  const int ours = open(path.c_str(), O_RDWR);
  ASSERT_GE(ours, 0);
  EXPECT_FALSE(TakeShareLock(ours, ShareLock::kKeeper));
  EXPECT_FALSE(KeeperHoldsLock(ours));
  close(ours);
  close(reader);
}

}  // namespace
}  // namespace dos
