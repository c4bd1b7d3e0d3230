#include "dos/host/drive_map.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "dos/host/host_text.h"

namespace dos {
namespace {

std::string DriveName(int drive) {
  return std::string(1, static_cast<char>('A' + drive)) + ":";
}

// Drops trailing "/" so that roots compare as whole components; the host
// root stays "/".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  // A root that cannot be resolved, for instance because it is missing, is kept as given;
  // reporting it is left to CheckRoots.
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// The number of leading bytes of `hostPath` that `root` covers when it is
// a leading part of whole components, else -1.
int CoveredLength(const std::string& root, const std::string& hostPath) {
  if (root.empty()) return -1;
  // The host root ends in its own separator, so the boundary test below would look one byte too
  // far and refuse "/usr".
  if (root == "/") return hostPath.starts_with('/') ? 1 : -1;
  if (!hostPath.starts_with(root)) return -1;
  // The match must end at a "/" or at the end of the path: "/srv/bbs" covers "/srv/bbs/tg" but not
  // "/srv/bbs2".
  if (hostPath.size() > root.size() && hostPath[root.size()] != '/') return -1;
  return static_cast<int>(root.size());
}

// A value written with ":" between its entries, as PATH is, leaves
// "C=/srv/bbs:D=/mnt/cd" as one entry: a ":" followed by a letter and "="
// inside the directory tells it.
bool SeparatedByColons(const std::string& root) {
  for (size_t colon = root.find(':'); colon != std::string::npos;
       colon = root.find(':', colon + 1)) {
    // The length test keeps both reads inside the string. In "/srv/bbs:D=/mnt/cd" the colon at 8
    // is followed by "D" and "=", while "/a:b" passes as a directory with a colon in its name.
    if (colon + 2 < root.size() && DriveOfLetter(root[colon + 1]) != kNoDrive &&
        root[colon + 2] == '=') {
      return true;
    }
  }
  return false;
}

}  // namespace

int DriveOfLetter(char letter) {
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  return kNoDrive;
}

DriveMap::DriveMap() {
  // hostRootDrive_ starts as C:, but its roots are still empty until this call sets them to "/".
  ChooseHostRootDrive();
}

// A false return leaves the entries before the bad one in `*map` and does not choose the host
// root's letter again, so the map is meant for use only after true.
bool DriveMap::Parse(const char* value, DriveMap* map, std::string* error) {
  *map = DriveMap();
  if (value == nullptr) return true;
  for (const std::string& entry : SplitAt(value, ";")) {
    if (!entry.empty() && !map->ParseEntry(entry, error)) return false;
  }
  map->ChooseHostRootDrive();
  return true;
}

// Takes one non-empty "L=/dir" entry into the map.
bool DriveMap::ParseEntry(const std::string& entry, std::string* error) {
  std::string prefix = "DOSDRIVES entry " + Quoted(entry);
  size_t equals = entry.find('=');
  if (equals == std::string::npos) {
    *error = prefix + " has no \"=\" (a drive is mapped as \"C=/host/directory\")";
    return false;
  }
  // One letter must stand before "=": at index 0 there is none, at 2 or more there are too many.
  int drive = equals == 1 ? DriveOfLetter(entry[0]) : kNoDrive;
  if (drive == kNoDrive) {
    *error = prefix + ": the drive must be one letter A-Z";
    return false;
  }
  std::string root = entry.substr(equals + 1);
  if (root.empty()) {
    *error = prefix + ": the directory is empty";
    return false;
  }
  if (root[0] != '/') {
    *error = prefix + ": the directory must be an absolute host path";
    return false;
  }
  if (SeparatedByColons(root)) {
    *error = prefix + ": entries are separated by \";\", not \":\"";
    return false;
  }
  // The letter index is compared, so "c=/a;C=/b" is a repeat. The host root's letter is not marked
  // as mapped and can be taken.
  if (mapped_[drive]) {
    *error = prefix + ": drive " + DriveName(drive) + " is mapped twice";
    return false;
  }
  mapped_[drive] = true;
  entries_[drive] = entry;
  origins_[drive] = "DOSDRIVES";
  // Stripped first, so that the resolved form has no trailing "/" either when it falls back to
  // this text.
  roots_[drive] = WithoutTrailingSlash(root);
  resolvedRoots_[drive] = Resolved(roots_[drive]);
  return true;
}

// All refusals come before the first write, so a false return leaves the map unchanged. The letter
// that holds the host root counts as free.
bool DriveMap::AddEmulatorEntry(int drive, const std::string& root, const std::string& origin) {
  if (drive < 0 || drive >= kDriveCount || mapped_[drive] || root.empty() || root[0] != '/') {
    return false;
  }
  mapped_[drive] = true;
  entries_[drive] = DriveName(drive).substr(0, 1) + "=" + root;
  origins_[drive] = origin;
  roots_[drive] = WithoutTrailingSlash(root);
  resolvedRoots_[drive] = Resolved(roots_[drive]);
  // Cuts the line number: "dosbox.conf:12" gives "dosbox.conf". The last colon is used, so one
  // inside the file name survives, and an origin without a colon is kept whole.
  const std::string file = origin.substr(0, origin.rfind(':'));
  bool known = false;
  // Each file is listed once however many drives it gave, so that Sources does not repeat it.
  for (const std::string& given : emulatorFiles_) known = known || given == file;
  if (!known) emulatorFiles_.push_back(file);
  // If the new entry took the host root's letter, "/" moves on: adding C: to an otherwise empty
  // map puts it on D:.
  ChooseHostRootDrive();
  return true;
}

bool DriveMap::Given() const {
  for (bool mapped : mapped_) {
    if (mapped) return true;
  }
  return false;
}

std::string DriveMap::Describe() const {
  std::string text;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    if (!mapped_[drive]) continue;
    if (!text.empty()) text += "; ";
    text += Printable(DriveName(drive).substr(0, 1) + "=" + roots_[drive]) + " (" +
            Printable(origins_[drive]) + ")";
  }
  // Needed only after at least one mapped drive; an empty map reads just "host root C:".
  if (!text.empty()) text += "; ";
  if (hostRootDrive_ == kNoDrive) return text + "no drive for the host root";
  return text + "host root " + DriveName(hostRootDrive_);
}

std::string DriveMap::Sources() const {
  std::string text = "DOSDRIVES";
  for (const std::string& file : emulatorFiles_) text += " or " + Printable(file);
  return text;
}

// Each mapped directory must be there: a drive whose root is missing
// would turn every name on it into a "not found" far from its cause.
bool DriveMap::CheckRoots(std::string* error) const {
  for (int drive = 0; drive < kDriveCount; ++drive) {
    if (!mapped_[drive]) continue;
    // The origin also selects the wording, so this text must stay the same as the one ParseEntry
    // stores.
    std::string prefix = origins_[drive] == "DOSDRIVES"
                             ? "DOSDRIVES entry " + Quoted(entries_[drive])
                             : Printable(origins_[drive]) + ": drive " + DriveName(drive) + " " +
                                   Quoted(roots_[drive]);
    struct stat status;
    if (stat(roots_[drive].c_str(), &status) != 0) {
      // Saved at once, since building the message may change errno.
      int cause = errno;
      if (cause == ENOENT || cause == ENOTDIR) {
        *error = prefix + ": the directory does not exist";
        // "C=/srv/bbs:/mnt/cd" reads as one directory with a colon in it.
        if (roots_[drive].find(':') != std::string::npos) {
          *error += " (entries are separated by \";\", not \":\")";
        }
      } else {
        *error = prefix + ": the directory cannot be reached (" + strerror(cause) + ")";
      }
      return false;
    }
    // stat follows symbolic links, so a link to a directory passes.
    if (!S_ISDIR(status.st_mode)) {
      *error = prefix + ": not a directory";
      return false;
    }
  }
  return true;
}

void DriveMap::ChooseHostRootDrive() {
  // Gives up the letter chosen last time, unless an entry has claimed it since and filled in its
  // own roots.
  if (hostRootDrive_ != kNoDrive && !mapped_[hostRootDrive_]) {
    roots_[hostRootDrive_].clear();
    resolvedRoots_[hostRootDrive_].clear();
  }
  hostRootDrive_ = kNoDrive;
  // A: and B: are never tried. If C: to Z: are all mapped, the loop ends with kNoDrive still set.
  for (int drive = kDriveC; drive < kDriveCount; ++drive) {
    if (!mapped_[drive]) {
      hostRootDrive_ = drive;
      // One character assigned, not a literal: GCC 12 at -O3 warns of an
      // overlap (-Wrestrict) inside the library's string assignment.
      roots_[drive].assign(1, '/');
      resolvedRoots_[drive].assign(1, '/');
      return;
    }
  }
}

const std::string& DriveMap::Root(int drive) const {
  // Made at its first use, not at start: a run that asks for no drive off
  // the map touches no page of it.
  static const std::string noRoot;
  if (drive < 0 || drive >= kDriveCount) return noRoot;
  return roots_[drive];
}

DosLocation DriveMap::Locate(const std::string& hostPath) const {
  DosLocation location;
  int bestLength = -1;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    int covered = CoveredLength(roots_[drive], hostPath);
    int coveredResolved = CoveredLength(resolvedRoots_[drive], hostPath);
    // The longer match of the two forms counts, and it is a length within `hostPath` itself, so
    // the cut below falls on a component boundary in either case.
    if (coveredResolved > covered) covered = coveredResolved;
    // Equal lengths do not replace the earlier drive, so the lowest letter wins; a drive is set
    // only once a length is above -1.
    if (covered > bestLength) {
      bestLength = covered;
      location.drive = drive;
    }
  }
  if (location.drive != kNoDrive) {
    location.components = SplitHostPath(hostPath.substr(static_cast<size_t>(bestLength)));
  }
  return location;
}

bool DriveMap::ToDosPath(const std::string& hostPath, std::string* dosPath) const {
  DosLocation location = Locate(hostPath);
  if (location.drive == kNoDrive) return false;
  *dosPath = DriveName(location.drive) + "\\";
  for (size_t i = 0; i < location.components.size(); ++i) {
    if (i > 0) *dosPath += '\\';
    *dosPath += location.components[i];
  }
  // With no components the text is "C:\" and already ends in a backslash.
  if (!location.components.empty() && hostPath.ends_with('/')) *dosPath += '\\';
  return true;
}

std::vector<std::string> SplitHostPath(const std::string& hostPath) {
  std::vector<std::string> components;
  for (std::string& piece : SplitAt(hostPath, "/")) {
    // What Locate passes usually starts with "/", as "/tg" does below "/srv/bbs"; dropping empty
    // pieces keeps that from becoming a nameless component.
    if (!piece.empty()) components.push_back(std::move(piece));
  }
  return components;
}

namespace {

std::string SearchEntryToDos(const DriveMap& map, const std::string& entry, bool* keep) {
  *keep = true;
  if (entry.empty()) return ".";
  // A relative entry gets no drive letter, only its slashes turned: "lib/x" becomes "lib\x".
  if (entry[0] != '/') {
    std::string relative = entry;
    for (char& c : relative) {
      if (c == '/') c = '\\';
    }
    return relative;
  }
  std::string dosPath;
  *keep = map.ToDosPath(entry, &dosPath);
  return dosPath;
}

}  // namespace

std::string SearchPathToDos(const DriveMap& map, const char* hostSearchPath) {
  std::string dosSearchPath;
  bool first = true;
  for (const std::string& hostEntry :
       SplitAt(hostSearchPath == nullptr ? "" : hostSearchPath, ":")) {
    bool keep = false;
    std::string entry = SearchEntryToDos(map, hostEntry, &keep);
    if (!keep) continue;
    if (!first) dosSearchPath += ';';
    dosSearchPath += entry;
    first = false;
  }
  return dosSearchPath;
}

}  // namespace dos
