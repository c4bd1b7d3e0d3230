// The host's DOS services: the host's own ways in (dos/host_hooks.h).
#include "dos/host/host_dos.h"

#include <errno.h>
#include <unistd.h>

#include "dos/host/host_dos_shared.h"
#include "dos/host/host_process.h"

namespace dos {
namespace {

bool IsDosSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

void HostDos::WriteDiagnostic(const char* text, size_t length) {
  std::string line(text, length);
  line += '\n';
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t wrote = write(2, line.data() + done, line.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;  // standard error closed or gone: nothing to tell
    done += static_cast<size_t>(wrote);
  }
}

// A directory as a board stores it ends in a backslash, which names no
// file: it is resolved without it, and a drive's root ("C:\") is the
// drive's host directory.
uint16_t HostDos::HostPath(const char* name, char* buffer, size_t capacity, bool* exists) {
  *exists = false;
  CopyOut({}, buffer, capacity);
  std::string dosName(name);
  while (dosName.size() > 1 && IsDosSeparator(dosName.back()) &&
         !(dosName.size() == 3 && dosName[1] == ':')) {
    dosName.pop_back();
  }
  std::string hostPath;
  if (dosName.size() == 3 && dosName[1] == ':' && IsDosSeparator(dosName[2])) {
    const int drive = DriveOfLetter(dosName[0]);
    if (drive == kNoDrive || names_.Drives().Root(drive).empty()) return kPathNotFound;
    hostPath = names_.Drives().Root(drive);
  } else if (dosName == "/") {
    hostPath = "/";
  } else {
    const uint16_t status = names_.Resolve(dosName.c_str(), &hostPath);
    if (status != kOk) return status;
  }
  struct stat host;
  *exists = stat(hostPath.c_str(), &host) == 0;
  CopyOut(hostPath, buffer, capacity);
  return kOk;
}

size_t HostDos::FailureReason(const char* name, char* buffer, size_t capacity) {
  const std::string reason = failures_.Reason(name, names_.Drives());
  CopyOut(reason, buffer, capacity);
  return reason.size() < capacity ? reason.size() : (capacity == 0 ? 0 : capacity - 1);
}

char HostDos::UnnamedDriveOf(const char* name) {
  return names_.UnnamedDriveOf(name);
}

size_t HostDos::DriveMapText(char* buffer, size_t capacity) {
  const std::string text = names_.Drives().Describe();
  CopyOut(text, buffer, capacity);
  return capacity == 0 ? 0 : strnlen(buffer, capacity);
}

size_t HostDos::DriveMapSources(char* buffer, size_t capacity) {
  const std::string text = names_.Drives().Sources();
  CopyOut(text, buffer, capacity);
  return capacity == 0 ? 0 : strnlen(buffer, capacity);
}

bool HostDos::ClosedAtStart(Handle handle) {
  return StandardDescriptorClosedAtStart(handle);
}

}  // namespace dos
