// The drive letters of the DOS view of the host: which host directory is
// the root of each drive, read from the DOSDRIVES setting
// ("C=/srv/bbs;D=/mnt/cd"), and the way back from a host path to a drive
// and the directories below its root.
//
// Drive C: is the host root "/" unless DOSDRIVES maps it, so a host path
// works as a DOS name as it is. When C: is mapped, the host root still
// needs a letter, or a current directory outside every mapped drive could
// not be told: it becomes the first letter from D: to Z: that DOSDRIVES
// leaves free. When DOSDRIVES takes C: and every letter from D: to Z:,
// the host root has no drive at all.
#pragma once

#include <string>
#include <vector>

namespace dos {

inline constexpr int kDriveCount = 26;
inline constexpr int kDriveC = 2;
inline constexpr int kNoDrive = -1;

/// The drive (0 for A:) of a drive letter in either case, or kNoDrive.
int DriveOfLetter(char letter);

/// A host path seen from DOS: a drive (0 for A:) and the host names of the
/// directories between the drive's root and the path.
struct DosLocation {
  int drive = kNoDrive;
  std::vector<std::string> components;
};

class DriveMap {
 public:
  /// A map with no DOSDRIVES entries: C: is the host root.
  DriveMap();

  /// Parses a DOSDRIVES value: entries "L=/dir" separated by ";", L a
  /// letter in either case and /dir an absolute host directory. Empty
  /// entries are passed over. On a malformed entry returns false with a
  /// one-line message naming it in `*error`, control bytes escaped; a
  /// value separated by ":" is told to use ";". A null value maps nothing.
  /// The directories are not looked at: CheckRoots does that.
  [[nodiscard]] static bool Parse(const char* value, DriveMap* map, std::string* error);

  /// Maps `drive` to the absolute host directory `root` unless DOSDRIVES
  /// maps it already (DOSDRIVES wins letter by letter), as an entry taken
  /// from a DOS emulator's configuration; `origin` ("dosbox.conf:12") says
  /// where, for messages. Returns whether the drive took it.
  bool AddEmulatorEntry(int drive, const std::string& root, const std::string& origin);

  /// True when the host directory of every DOSDRIVES entry exists and is
  /// a directory; else false with a one-line message naming the first
  /// entry, in letter order, that fails.
  [[nodiscard]] bool CheckRoots(std::string* error) const;

  /// The host directory that is the root of `drive` (0 for A:), without a
  /// trailing "/" except for the host root itself; empty when the drive
  /// does not exist.
  const std::string& Root(int drive) const;

  /// The drive whose root is the host root, or kNoDrive.
  int HostRootDrive() const { return hostRootDrive_; }

  /// True when a drive map was given (DOSDRIVES, or an emulator's
  /// configuration), so that drives it does not name do not exist for the
  /// directories a board stores.
  bool Given() const;

  /// True when the map names `drive` (the host root's letter is not named).
  bool Names(int drive) const {
    return drive >= 0 && drive < kDriveCount && mapped_[drive];
  }

  /// The map in use, for --verbose: "C=/srv/bbs (DOSDRIVES); D=/mnt/cd
  /// (dosbox.conf:14); host root F:", control bytes escaped.
  std::string Describe() const;

  /// Where a drive is mapped, for messages: "DOSDRIVES", or with the
  /// emulators' configurations that gave drives "DOSDRIVES or dosbox.conf".
  std::string Sources() const;

  /// The drive whose root is the longest leading part of the absolute
  /// `hostPath` (whole components only; the lowest letter on a tie), and
  /// the components that follow. Drive kNoDrive when none holds it.
  DosLocation Locate(const std::string& hostPath) const;

  /// The absolute `hostPath` in DOS form ("C:\usr\bin"); false when no
  /// drive holds it. A trailing "/" stays as a trailing "\".
  bool ToDosPath(const std::string& hostPath, std::string* dosPath) const;

 private:
  bool ParseEntry(const std::string& entry, std::string* error);
  void ChooseHostRootDrive();

  // Drives that DOSDRIVES names; the host root drive is not among them.
  bool mapped_[kDriveCount] = {};
  // The DOSDRIVES entry of each mapped drive as written, for messages.
  std::string entries_[kDriveCount];
  // Where each mapped drive came from: "DOSDRIVES" or a configuration's
  // name and line.
  std::string origins_[kDriveCount];
  // The configurations that gave entries, in the order given.
  std::vector<std::string> emulatorFiles_;
  std::string roots_[kDriveCount];
  // The same roots with symbolic links resolved, for matching host paths
  // that getcwd reports in resolved form.
  std::string resolvedRoots_[kDriveCount];
  int hostRootDrive_ = kDriveC;
};

/// The host search path (entries separated by ":") in DOS form: entries
/// separated by ";", each directory written with its drive letter and
/// backslashes. An empty host entry, meaning the current directory,
/// becomes "."; a relative entry keeps its place with backslashes; an
/// absolute one that no drive holds is left out. No entry is left as a
/// host path ("/..."): the lister expands what it finds along PATH into a
/// full DOS name from the current drive, in capitals, which a host path
/// does not survive, so the search meets DOS names only.
std::string SearchPathToDos(const DriveMap& map, const char* hostSearchPath);

/// The host names of `hostPath` split at "/", empty ones dropped.
std::vector<std::string> SplitHostPath(const std::string& hostPath);

}  // namespace dos
