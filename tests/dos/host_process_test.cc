#include "dos/host/host_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dos {
namespace {

// In a child whose standard descriptors are all closed: each is /dev/null
// afterwards, and the next file opened gets none of their numbers.
TEST(HostProcessTest, ClosedStandardDescriptorsGetDevNull) {
  struct stat devNull;
  ASSERT_EQ(stat("/dev/null", &devNull), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(STDIN_FILENO);
    close(STDOUT_FILENO);
    close(STDERR_FILENO);
    if (!OpenStandardDescriptors()) _exit(10);
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
      struct stat status;
      if (fstat(descriptor, &status) != 0) _exit(11 + descriptor);
      if (status.st_rdev != devNull.st_rdev || status.st_ino != devNull.st_ino) _exit(14);
    }
    if ((fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) != O_RDONLY) _exit(15);
    if ((fcntl(STDERR_FILENO, F_GETFL) & O_ACCMODE) != O_WRONLY) _exit(16);
    if (open("/dev/null", O_RDONLY) <= STDERR_FILENO) _exit(17);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Open descriptors are left alone: a standard error that is a file stays it.
TEST(HostProcessTest, OpenStandardDescriptorsAreKept) {
  struct stat before, after;
  ASSERT_EQ(fstat(STDERR_FILENO, &before), 0);
  ASSERT_TRUE(OpenStandardDescriptors());
  ASSERT_EQ(fstat(STDERR_FILENO, &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_dev, before.st_dev);
}

}  // namespace
}  // namespace dos
