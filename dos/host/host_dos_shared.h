// What the files of the host's DOS services (host_dos*.cc) share.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "dos/dos_services.h"

namespace dos {

/// The host's open flags for a DOS access code.
inline int HostAccessFlags(uint8_t access) {
  if (access == kWriteAccess) return O_WRONLY;
  if (access == kReadWriteAccess) return O_RDWR;
  return O_RDONLY;
}

/// The null device, the one device every reader and list may be.
inline bool IsNullDevice(const struct stat& status) {
  return S_ISCHR(status.st_mode) && status.st_rdev == makedev(1, 3);
}

/// `text` as ASCIIZ in `buffer` of `capacity` bytes, cut to fit.
inline void CopyOut(const std::string& text, char* buffer, size_t capacity) {
  if (capacity == 0) return;
  const size_t count = text.size() < capacity ? text.size() : capacity - 1;
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
}

}  // namespace dos
