// What the end-to-end tests ask of the host's files: the DOS name of a
// host path, the bytes of a list, what a directory holds and whether a
// name is there.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

namespace e2e {

inline constexpr char kCrLf[] = "\r\n";

/// The DOS name of a host path on the default drives (C: is the host
/// root): "/tmp/x/data/" becomes "C:\tmp\x\data\".
inline std::string DosName(const std::string& hostPath) {
  std::string name = "C:" + hostPath;
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

/// What a list holds for these lines: each one and CR LF.
inline std::string ListOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + kCrLf;
  return text;
}

/// The prefix of the lines the lister adds on standard error to say what
/// to fix.
inline constexpr char kDiagnosticPrefix[] = "arwalk: ";

/// What a run without a terminal wrote to standard error as its console
/// text: every line but those of diagnostics.
inline std::string ConsoleText(const std::string& standardError) {
  std::string text;
  size_t start = 0;
  while (start < standardError.size()) {
    size_t end = standardError.find('\n', start);
    end = end == std::string::npos ? standardError.size() : end + 1;
    const std::string line = standardError.substr(start, end - start);
    if (line.rfind(kDiagnosticPrefix, 0) != 0) text += line;
    start = end;
  }
  return text;
}

/// The lines of diagnostics of standard error, each without its line end.
inline std::vector<std::string> DiagnosticLines(const std::string& standardError) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < standardError.size()) {
    size_t end = standardError.find('\n', start);
    if (end == std::string::npos) end = standardError.size();
    const std::string line = standardError.substr(start, end - start);
    if (line.rfind(kDiagnosticPrefix, 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

/// The names in `directory`, "." and ".." included; none when it cannot
/// be read.
inline std::set<std::string> DirectoryEntries(const std::string& directory) {
  std::set<std::string> names;
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return names;
  while (dirent* entry = readdir(stream)) names.insert(entry->d_name);
  closedir(stream);
  return names;
}

/// Whether `name` is one that arwalk gives the new file of a list while it
/// is made: "AW", six capital letters or digits, ".$$$".
inline bool IsListTemporaryName(const std::string& name) {
  if (name.size() != 12 || name.compare(0, 2, "AW") != 0 || name.compare(8, 4, ".$$$") != 0) {
    return false;
  }
  for (size_t i = 2; i < 8; ++i) {
    if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'A' && name[i] <= 'Z'))) return false;
  }
  return true;
}

/// The names of that form in `directory`.
inline std::set<std::string> ListTemporariesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const std::string& name : DirectoryEntries(directory)) {
    if (IsListTemporaryName(name)) names.insert(name);
  }
  return names;
}

/// Whether anything, a dangling symbolic link included, has this name.
inline bool Exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

}  // namespace e2e
