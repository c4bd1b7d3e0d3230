/*
 * Looks a name up in one directory, first by asking for the exact spelling and only then by
 * reading every entry. The order matters: the scan alone would return the smallest spelling even
 * where the exact one exists.
 */
#include "dos/host/host_lookup.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace dos {
namespace {

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool FindEntry(const std::string& directory, const std::string& name, std::string* found) {
  if (HostPathExists(JoinHostPath(directory, name))) {
    *found = name;
    return true;
  }
  return FindEntryIgnoringCase(directory, name, found);
}

bool FindEntryIgnoringCase(const std::string& directory, const std::string& name,
                           std::string* found) {
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return false;
  bool matched = false;
  while (const dirent* entry = readdir(listing)) {
    std::string candidate = entry->d_name;
    if (!EqualIgnoringCase(candidate, name)) continue;
    // Until the first match *found still holds the caller's text, so `matched` is tested before
    // comparing with it.
    if (!matched || candidate < *found) *found = candidate;
    matched = true;
  }
  closedir(listing);
  return matched;
}

bool HostPathExists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

std::string JoinHostPath(const std::string& directory, const std::string& name) {
  // The root already ends in a slash: "/" and "etc" give "/etc".
  if (directory.ends_with('/')) return directory + name;
  return directory + "/" + name;
}

std::string CurrentHostDirectory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means the path did not fit. The buffer doubles from 4096 bytes; at 1 MiB it may still
    // grow once, so the last try has 2 MiB.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return "";
    buffer.resize(buffer.size() * 2);
  }
  // Linux marks a current directory outside the process's root this way.
  if (buffer[0] != '/') return "";
  return buffer.data();
}

}  // namespace dos
