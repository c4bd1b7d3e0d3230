#include "dos/host/host_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "dos/dos_services.h"
#include "dos/host/dos_name.h"
#include "dos/host/host_lookup.h"
#include "dos/host/host_text.h"

namespace dos {
namespace {

// The host path a chain of symbolic links ends at, followed even when its
// last link leads nowhere; its directory with every link resolved.
bool FollowLinks(std::string path, std::string* resolved) {
  constexpr int kMaxLinks = 40;  // as the host's own limit
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    char target[4096];
    ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    if (length < 0) break;
    target[length] = '\0';
    size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    path = target[0] == '/' ? std::string(target) : directory + target;
  }
  size_t slash = path.rfind('/');
  std::string directory = slash == 0 ? "/" : path.substr(0, slash);
  std::string base = path.substr(slash + 1);
  char* real = realpath(directory.c_str(), nullptr);
  if (real == nullptr) return false;
  *resolved = JoinHostPath(real, base);
  free(real);
  return true;
}

}  // namespace

HostNames::HostNames(const DriveMap& drives) : drives_(drives), current_(CurrentLocation(drives)) {}

// The host is asked again only to tell the two failures apart.
bool HostNames::CheckCurrentDirectory(std::string* error) const {
  if (current_.drive != kNoDrive) return true;
  std::string directory = CurrentHostDirectory();
  if (directory.empty()) {
    *error = "the current directory cannot be found (removed, or out of reach)";
  } else {
    *error = "the current directory " + Quoted(directory) + " lies on no drive of DOSDRIVES";
  }
  return false;
}

// The host root's letter serves host paths and the current directory; a
// directory a board stores on it, or on any letter the map leaves out,
// would be the host's own /etc or /usr where the operator forgot a drive.
char HostNames::UnnamedDriveOf(const char* name) const {
  if (!drives_.Given() || name == nullptr || name[0] == '/') return '\0';
  int drive = current_.drive;
  if (name[0] != '\0' && name[1] == ':') drive = DriveOfLetter(name[0]);
  if (drive == kNoDrive || drives_.Names(drive)) return '\0';
  return static_cast<char>('A' + drive);
}

uint16_t HostNames::Resolve(const char* name, std::string* hostPath) const {
  return ResolveDosName(drives_, current_, name, hostPath);
}

// The name in DOS form when a drive holds the file, else its host path,
// which names it from every drive.
uint16_t HostNames::TrueName(const char* name, char* buffer) const {
  std::string hostPath;
  uint16_t status = Resolve(name, &hostPath);
  if (status != kOk) return status;
  std::string resolved;
  if (!FollowLinks(hostPath, &resolved)) return kPathNotFound;
  std::string canonical;
  if (!drives_.ToDosPath(resolved, &canonical)) canonical = resolved;
  if (canonical.size() > kMaxNameLength) return kPathNotFound;
  memcpy(buffer, canonical.c_str(), canonical.size() + 1);
  return kOk;
}

bool HostNames::SameFile(const char* first, const char* second) const {
  std::string firstPath;
  std::string secondPath;
  if (Resolve(first, &firstPath) != kOk || Resolve(second, &secondPath) != kOk) return false;
  struct stat a;
  struct stat b;
  if (stat(firstPath.c_str(), &a) != 0 || stat(secondPath.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// MakeHostDos lets no run with a command word start without a current
// drive; the host root drive (or C:) answers for one that did.
uint8_t HostNames::CurrentDrive() const {
  if (current_.drive != kNoDrive) return static_cast<uint8_t>(current_.drive);
  return static_cast<uint8_t>(drives_.HostRootDrive() != kNoDrive ? drives_.HostRootDrive()
                                                                  : kDriveC);
}

// The components below the drive's root joined with "\", case as on the
// host; another drive than the current one is at its root. A deeper
// directory than the buffer holds is cut at 255 bytes. Without a known
// current directory the current drive has none to give.
uint16_t HostNames::CurrentDirectory(uint8_t drive, char* buffer) const {
  int wanted = drive == 0 ? CurrentDrive() : drive - 1;
  if (drives_.Root(wanted).empty()) return kInvalidDrive;
  if (wanted == CurrentDrive() && current_.drive == kNoDrive) return kInvalidDrive;
  std::string directory;
  if (wanted == current_.drive) {
    for (const std::string& component : current_.components) {
      if (!directory.empty()) directory += '\\';
      directory += component;
    }
  }
  uint16_t length = CopyCut(directory, buffer, kMaxNameLength);
  buffer[length] = '\0';
  return kOk;
}

}  // namespace dos
