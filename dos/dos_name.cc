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
