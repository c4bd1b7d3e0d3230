/*
 * Keeps recent refusals in a ring of kKept slots and turns the newest one for a name into a line
 * of text. Remember overwrites the oldest slot once the ring is full; Reason walks back from the
 * newest, words the cause with CauseText and appends what DriveHint can add. The drive map is
 * consulted when the reason is asked for, not when the failure is stored.
 */
#include "dos/host/host_failures.h"

#include <errno.h>

#include <cstring>

#include "dos/host/host_text.h"

namespace dos {
namespace {

// The drive a DOS name names with its letter, or kNoDrive.
int NamedDrive(const std::string& dosName) {
  if (dosName.size() < 2 || dosName[1] != ':') return kNoDrive;
  return DriveOfLetter(dosName[0]);
}

// Where the drive of a name lies, for a name that was not found: a drive
// map that differs from the emulator's is the usual cause.
std::string DriveHint(const std::string& dosName, FailureCause cause, int error,
                      const DriveMap& drives) {
  const int drive = NamedDrive(dosName);
  if (drive == kNoDrive) return {};
  std::string letter(1, static_cast<char>('A' + drive));
  // An unmapped drive is reported whatever the cause; the hints further down are given only for
  // ENOENT and ENOTDIR.
  if (drives.Root(drive).empty()) {
    return "drive " + letter + ": is not in DOSDRIVES (map it as " + letter +
           "=/host/directory, as the DOS emulator mounts it)";
  }
  const bool missing = cause == FailureCause::kHostError && (error == ENOENT || error == ENOTDIR);
  if (!missing) return {};
  if (drive == drives.HostRootDrive()) {
    return "drive " + letter + ": is the host root \"/\", as DOSDRIVES does not map it";
  }
  return "drive " + letter + ": is " + Quoted(drives.Root(drive)) + " in DOSDRIVES";
}

std::string CauseText(FailureCause cause, int error, const std::string& detail) {
  switch (cause) {
    case FailureCause::kHostError:
      return std::strerror(error);
    case FailureCause::kLocked:
      return "locked by another program";
    case FailureCause::kDirectory:
      return "a directory, not a file";
    case FailureCause::kReadOnly:
      return "read-only";
    case FailureCause::kHandleTable:
      return "too many open files";
    case FailureCause::kNoHostPath:
      return "no host path";
    case FailureCause::kNotAFile:
      return "a device or socket, not a file";
    case FailureCause::kRefusedLink:
      return detail;
  }
  return {};
}

}  // namespace

void HostFailures::Remember(const char* dosName, const std::string& hostPath, FailureCause cause,
                            int error, const std::string& detail) {
  // next_ counts every failure and is reduced only here: the ninth, stored with next_ at 8, lands
  // in slot 0 over the first.
  Failure& failure = kept_[next_ % kKept];
  failure.dosName = dosName;
  failure.hostPath = hostPath;
  failure.cause = cause;
  failure.error = error;
  failure.detail = detail;
  ++next_;
}

std::string HostFailures::Reason(const char* dosName, const DriveMap& drives) const {
  // The bound on next_ keeps the walk off slots not yet filled: after three failures it visits
  // slots 2, 1 and 0.
  for (size_t back = 1; back <= kKept && back <= next_; ++back) {
    const Failure& failure = kept_[(next_ - back) % kKept];
    // The match is byte for byte, so a name must be spelled, case included, as it was given to
    // Remember.
    if (failure.dosName != dosName) continue;
    std::string reason = CauseText(failure.cause, failure.error, failure.detail);
    const std::string hint = DriveHint(failure.dosName, failure.cause, failure.error, drives);
    if (!hint.empty()) reason += "; " + hint;
    return reason;
  }
  return {};
}

}  // namespace dos
