#include "dos/host/host_status.h"

#include <errno.h>
#include <sys/stat.h>

#include "dos/dos_services.h"

namespace dos {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string ParentOf(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

// The errors a name can fail with, whichever call it was.
uint16_t StatusOfNameError(int error, const std::string& hostPath) {
  switch (error) {
    case ENOENT:
      // DOS tells a missing file (2) from a missing directory (3).
      return IsDirectory(ParentOf(hostPath)) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    default:
      // EACCES, EPERM, EISDIR, EROFS, ETXTBSY and whatever else the host
      // may give: DOS has no finer word for them than "access denied".
      return kAccessDenied;
  }
}

}  // namespace

uint16_t StatusOfHostError(int error, HostRequest request, const std::string& hostPath) {
  switch (request) {
    case HostRequest::kRead:
      return error == EIO ? kReadFault : kAccessDenied;
    case HostRequest::kWrite:
      // A full disk or quota, and a pipe whose reader has gone, end the
      // write short.
      if (error == ENOSPC || error == EDQUOT || error == EFBIG || error == EPIPE) return kOk;
      return error == EIO ? kWriteFault : kAccessDenied;
    case HostRequest::kSetEnd:
      if (error == EFBIG || error == ENOSPC) return kOk;
      return error == EIO ? kWriteFault : kAccessDenied;
    case HostRequest::kOpen:
      // A FIFO opened for writing while no reader has it open: busy, as a
      // device that is not ready, so the sharing retry gives a reader time.
      if (error == ENXIO) return kGeneralFailure;
      if (error == EEXIST) return kFileExists;
      return StatusOfNameError(error, hostPath);
    case HostRequest::kRename:
      if (error == EXDEV) return kNotSameDevice;
      return StatusOfNameError(error, hostPath);
    case HostRequest::kName:
      break;
  }
  return StatusOfNameError(error, hostPath);
}

}  // namespace dos
