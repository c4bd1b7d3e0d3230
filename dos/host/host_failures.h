// Why the host refused a call on a name, kept for the operator: the DOS
// name, the host path it became and the cause in the host's words, so
// that a program's own message ("Unable to locate CONFIG.TG!") can be
// followed by a line that says what to fix.
#pragma once

#include <cstddef>
#include <string>

#include "dos/host/drive_map.h"

namespace dos {

/// What kept a call on a name from succeeding.
enum class FailureCause : unsigned char {
  kHostError,       // the host's errno says why
  kLocked,          // another program holds the file locked
  kDirectory,       // a directory where a file was asked for
  kReadOnly,        // a read-only file asked for writing
  kHandleTable,     // no free handle
  kNoHostPath,      // the name stands for no host path
  kNotAFile,        // a device or socket where a file must be read
  kRefusedLink,     // a link not followed; the detail says why
};

class HostFailures {
 public:
  /// Keeps the failure of a call given `dosName`, which became `hostPath`
  /// (empty when it became none); `error` is the errno of kHostError,
  /// `detail` the reason of kRefusedLink.
  void Remember(const char* dosName, const std::string& hostPath, FailureCause cause, int error,
                const std::string& detail = {});

  /// The cause of the last failure kept for `dosName`, in the host's
  /// words, with a hint where one fits; empty when none is kept.
  std::string Reason(const char* dosName, const DriveMap& drives) const;

 private:
  struct Failure {
    std::string dosName;
    std::string hostPath;
    FailureCause cause = FailureCause::kHostError;
    int error = 0;
    std::string detail;
  };
  // The last few, newest at `next_ - 1`: a failed step on one file is
  // told after the steps that undo a run, which may fail on others.
  static constexpr size_t kKept = 8;
  Failure kept_[kKept];
  size_t next_ = 0;
};

}  // namespace dos
