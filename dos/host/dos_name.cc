#include "dos/host/dos_name.h"

#include <cstring>
#include <vector>

#include "dos/dos_services.h"
#include "dos/host/host_lookup.h"

namespace dos {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Applies the components of `path` to `components`: "." stays, ".." goes
// up one unless already at the root.
void ApplyComponents(const char* path, std::vector<std::string>* components) {
  while (*path != '\0') {
    while (IsSeparator(*path)) ++path;
    const char* end = path;
    while (*end != '\0' && !IsSeparator(*end)) ++end;
    std::string component(path, end);
    if (component == "..") {
      if (!components->empty()) components->pop_back();
    } else if (!component.empty() && component != ".") {
      components->push_back(component);
    }
    path = end;
  }
}

// The components of a host path: everything between separators, "."
// and ".." included, for the host to take.
std::vector<std::string> HostComponents(const char* path) {
  std::vector<std::string> components;
  while (*path != '\0') {
    while (IsSeparator(*path)) ++path;
    const char* end = path;
    while (*end != '\0' && !IsSeparator(*end)) ++end;
    if (end > path) components.emplace_back(path, end);
    path = end;
  }
  return components;
}

// How many leading components of `components` below `root` are there in
// exactly the case given, trying the whole path and then its directory:
// a path that is there as given costs one lstat, a new file in a directory
// that is there as given two. When a longer run of names is there, every
// shorter one is too, so the names it covers need no look-up of their own.
// 0 when neither is there as given. `*nextMissing` tells whether the
// component after the run was tried, and is not there as given.
size_t ExactLeadingComponents(const std::string& root, const std::vector<std::string>& components,
                              std::string* exactPath, bool* nextMissing) {
  const size_t count = components.size();
  *nextMissing = false;
  if (count == 0) return 0;
  std::string directory = root;
  for (size_t i = 0; i + 1 < count; ++i) directory = JoinHostPath(directory, components[i]);
  std::string whole = JoinHostPath(directory, components.back());
  if (HostPathExists(whole)) {
    *exactPath = whole;
    return count;
  }
  *nextMissing = count == 1;
  if (count > 1 && HostPathExists(directory)) {
    *exactPath = directory;
    *nextMissing = true;
    return count - 1;
  }
  return 0;
}

// Each component found exactly or else without regard to case; once one is
// not found, the rest are taken as given.
std::string HostPathOf(const std::string& root, const std::vector<std::string>& components) {
  std::string path = root;
  bool exactMissing = false;
  size_t next = ExactLeadingComponents(root, components, &path, &exactMissing);
  bool found = true;
  for (; next < components.size(); ++next) {
    const std::string& component = components[next];
    std::string hostName = component;
    if (found) {
      found = exactMissing ? FindEntryIgnoringCase(path, component, &hostName)
                           : FindEntry(path, component, &hostName);
    }
    exactMissing = false;
    path = JoinHostPath(path, hostName);
  }
  return path;
}

}  // namespace

DosLocation CurrentLocation(const DriveMap& map) {
  std::string directory = CurrentHostDirectory();
  if (directory.empty()) return DosLocation{};
  return map.Locate(directory);
}

uint16_t ResolveDosName(const DriveMap& map, const DosLocation& current, const char* name,
                        std::string* hostPath) {
  if (name == nullptr) return kPathNotFound;
  size_t length = strnlen(name, kMaxNameLength + 1);
  if (length == 0 || length > kMaxNameLength || IsSeparator(name[length - 1])) {
    return kPathNotFound;
  }
  if (name[0] == '/') {
    *hostPath = HostPathOf("/", HostComponents(name));
    return kOk;
  }
  int drive = current.drive;
  const char* path = name;
  if (length >= 2 && name[1] == ':') {
    drive = DriveOfLetter(name[0]);
    path = name + 2;
    if (drive == kNoDrive || *path == '\0') return kPathNotFound;
  }
  bool relative = !IsSeparator(*path);
  // Without a known current directory a relative name has nowhere to go:
  // never the root of a drive instead.
  if (drive == kNoDrive || (relative && current.drive == kNoDrive)) return kPathNotFound;
  const std::string& root = map.Root(drive);
  if (root.empty()) return kPathNotFound;
  std::vector<std::string> components;
  if (relative && drive == current.drive) components = current.components;
  ApplyComponents(path, &components);
  *hostPath = HostPathOf(root, components);
  return kOk;
}

}  // namespace dos
