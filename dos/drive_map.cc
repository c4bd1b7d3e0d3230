#include "dos/drive_map.h"

#include <limits.h>
#include <stdlib.h>

namespace dos {
namespace {

// Root returns a reference, so its empty answer needs an object that outlives the call.
const std::string kNoRoot;

std::string Quoted(const std::string& entry) {
  return "\"" + entry + "\"";
}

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
  // When realpath fails, as for a directory that does not exist, the path stands in for its
  // resolved form and matching goes on by the given name.
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// The number of leading bytes of `hostPath` that `root` covers when it is
// a leading part of whole components, else -1.
int CoveredLength(const std::string& root, const std::string& hostPath) {
  // A letter without a directory has an empty root, which would otherwise count as a prefix of
  // every path.
  if (root.empty()) return -1;
  if (root == "/") return hostPath.starts_with('/') ? 1 : -1;
  if (!hostPath.starts_with(root)) return -1;
  // "/srv/bbs" covers 8 bytes of "/srv/bbs/tg" but must not match "/srv/bbs2".
  if (hostPath.size() > root.size() && hostPath[root.size()] != '/') return -1;
  return static_cast<int>(root.size());
}

}  // namespace

int DriveOfLetter(char letter) {
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  return kNoDrive;
}

DriveMap::DriveMap() {
  ChooseHostRootDrive();
}

bool DriveMap::Parse(const char* value, DriveMap* map, std::string* error) {
  *map = DriveMap();
  if (value == nullptr) return true;
  std::string text = value;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(start, end - start);
    if (!entry.empty() && !map->ParseEntry(entry, error)) return false;
    start = end + 1;
  }
  // The constructor gave "/" to C:, which an entry may have taken since: after "C=/srv;D=/mnt" the
  // host root moves to E:.
  map->ChooseHostRootDrive();
  return true;
}

// Takes one non-empty "L=/dir" entry into the map.
bool DriveMap::ParseEntry(const std::string& entry, std::string* error) {
  std::string prefix = "DOSDRIVES entry " + Quoted(entry);
  size_t equals = entry.find('=');
  if (equals == std::string::npos) {
    *error = prefix + " has no \"=\"";
    return false;
  }
  // Only a "=" at index 1 leaves exactly one letter before it, so "=/x" and "CD=/x" are both
  // refused.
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
  // The host root's letter is not marked here, so a first "C=" passes although C: already holds
  // "/".
  if (mapped_[drive]) {
    *error = prefix + ": drive " + DriveName(drive) + " is mapped twice";
    return false;
  }
  mapped_[drive] = true;
  roots_[drive] = WithoutTrailingSlash(root);
  resolvedRoots_[drive] = Resolved(roots_[drive]);
  return true;
}

void DriveMap::ChooseHostRootDrive() {
  // If an entry has taken the old letter, its roots now belong to that entry and must not be
  // cleared.
  if (hostRootDrive_ != kNoDrive && !mapped_[hostRootDrive_]) {
    roots_[hostRootDrive_].clear();
    resolvedRoots_[hostRootDrive_].clear();
  }
  hostRootDrive_ = kNoDrive;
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
  if (drive < 0 || drive >= kDriveCount) return kNoRoot;
  return roots_[drive];
}

DosLocation DriveMap::Locate(const std::string& hostPath) const {
  DosLocation location;
  int bestLength = -1;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    int covered = CoveredLength(roots_[drive], hostPath);
    int coveredResolved = CoveredLength(resolvedRoots_[drive], hostPath);
    if (coveredResolved > covered) covered = coveredResolved;
    // The strict comparison keeps the lowest letter on a tie. With C: at "/srv" and D: at
    // "/srv/bbs", "/srv/bbs/tg" scores 4, then 8, so D: wins and "/tg" remains.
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
  // A bare drive root already ends in a backslash, so "/" gives "C:\" and only a longer path such
  // as "/usr/" gets one added.
  if (!location.components.empty() && hostPath.ends_with('/')) *dosPath += '\\';
  return true;
}

std::vector<std::string> SplitHostPath(const std::string& hostPath) {
  std::vector<std::string> components;
  size_t start = 0;
  while (start < hostPath.size()) {
    size_t end = hostPath.find('/', start);
    if (end == std::string::npos) end = hostPath.size();
    if (end > start) components.push_back(hostPath.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

namespace {

std::string SearchEntryToDos(const DriveMap& map, const std::string& entry, bool* keep) {
  *keep = true;
  if (entry.empty()) return ".";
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
  std::string text = hostSearchPath == nullptr ? "" : hostSearchPath;
  std::string dosSearchPath;
  size_t start = 0;
  bool first = true;
  // With "<=" a trailing ":" still yields a last empty entry, which becomes "."; so does a null or
  // empty search path.
  while (start <= text.size()) {
    size_t end = text.find(':', start);
    if (end == std::string::npos) end = text.size();
    bool keep = false;
    std::string entry = SearchEntryToDos(map, text.substr(start, end - start), &keep);
    if (keep) {
      // The separator depends on what was kept, so a dropped first entry leaves no leading ";".
      if (!first) dosSearchPath += ';';
      dosSearchPath += entry;
      first = false;
    }
    start = end + 1;
  }
  return dosSearchPath;
}

}  // namespace dos
