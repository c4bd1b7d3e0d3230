#include "dos/host_process.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace dos {
namespace {

bool IsOpen(int descriptor) {
  return fcntl(descriptor, F_GETFD) != -1 || errno != EBADF;
}

}  // namespace

bool OpenStandardDescriptors() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (IsOpen(descriptor)) continue;
    int flags = descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY;
    // The lowest free number is taken, and every lower one is open by now,
    // so the new descriptor is the one that was closed.
    int opened = open("/dev/null", flags | O_NOCTTY);
    if (opened != descriptor) {
      if (opened >= 0) close(opened);
      return false;
    }
  }
  return true;
}

}  // namespace dos
