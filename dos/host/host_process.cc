#include "dos/host/host_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace dos {
namespace {

bool IsOpen(int descriptor) {
  return fcntl(descriptor, F_GETFD) != -1 || errno != EBADF;
}

constexpr int kStandardCount = STDERR_FILENO + 1;

// Which standard descriptors OpenStandardDescriptors found closed.
bool closedAtStart[kStandardCount] = {};

// Which of the standard descriptors are open, asked in one call: poll
// marks one that is not open POLLNVAL and waits for nothing. One it marks
// so (or every one, where poll fails) is asked again on its own, for poll
// also marks a descriptor that only names a path.
void FindOpenStandardDescriptors(bool isOpen[kStandardCount]) {
  struct pollfd asked[kStandardCount];
  for (int descriptor = 0; descriptor < kStandardCount; ++descriptor) {
    asked[descriptor] = {descriptor, 0, 0};
  }
  int answered;
  do {
    answered = poll(asked, kStandardCount, 0);
  } while (answered < 0 && errno == EINTR);
  for (int descriptor = 0; descriptor < kStandardCount; ++descriptor) {
    const bool surelyOpen = answered >= 0 && (asked[descriptor].revents & POLLNVAL) == 0;
    isOpen[descriptor] = surelyOpen || IsOpen(descriptor);
  }
}

}  // namespace

bool OpenStandardDescriptors() {
  bool isOpen[kStandardCount];
  FindOpenStandardDescriptors(isOpen);
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    closedAtStart[descriptor] = !isOpen[descriptor];
    if (isOpen[descriptor]) continue;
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

bool StandardDescriptorClosedAtStart(int descriptor) {
  return descriptor >= 0 && descriptor < kStandardCount && closedAtStart[descriptor];
}

}  // namespace dos
