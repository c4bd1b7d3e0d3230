#include "dos/dos_name.h"

#include <cstring>
#include <vector>

#include "dos/dos_services.h"
#include "dos/host_lookup.h"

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

std::string HostPathOf(const std::string& root, const std::vector<std::string>& components) {
  std::string path = root;
  bool found = true;
  for (const std::string& component : components) {
    std::string hostName = component;
    found = found && FindEntry(path, component, &hostName);
    path = JoinHostPath(path, hostName);
  }
  return path;
}

}  // namespace

DosLocation CurrentLocation(const DriveMap& map) {
  DosLocation location = map.Locate(CurrentHostDirectory());
  if (location.drive != kNoDrive) return location;
  location.drive = map.HostRootDrive() != kNoDrive ? map.HostRootDrive() : kDriveC;
  location.components.clear();
  return location;
}

uint16_t ResolveDosName(const DriveMap& map, const char* name, std::string* hostPath) {
  if (name == nullptr) return kPathNotFound;
  size_t length = strnlen(name, kMaxNameLength + 1);
  if (length == 0 || length > kMaxNameLength || IsSeparator(name[length - 1])) {
    return kPathNotFound;
  }
  DosLocation current = CurrentLocation(map);
  int drive = current.drive;
  const char* path = name;
  if (length >= 2 && name[1] == ':') {
    drive = DriveOfLetter(name[0]);
    path = name + 2;
    if (drive == kNoDrive || *path == '\0') return kPathNotFound;
  }
  const std::string& root = map.Root(drive);
  if (root.empty()) return kPathNotFound;
  std::vector<std::string> components;
  if (!IsSeparator(*path) && drive == current.drive) components = current.components;
  ApplyComponents(path, &components);
  *hostPath = HostPathOf(root, components);
  return kOk;
}

}  // namespace dos
