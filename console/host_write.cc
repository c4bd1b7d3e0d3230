/*
 * Repeats write on the unsent rest after short writes.
 */
#include "console/host_write.h"

#include <unistd.h>

#include <cerrno>

namespace console {

void WriteAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t done = write(fd, bytes, count);
    if (done < 0 && errno == EINTR) continue;
    // Zero ends it too: retrying without progress could loop forever.
    if (done <= 0) return;
    bytes += done;
    count -= static_cast<size_t>(done);
  }
}

}  // namespace console
