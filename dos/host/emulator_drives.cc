#include "dos/host/emulator_drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "dos/host/host_text.h"

namespace dos {
namespace {

/// The words of a line as a batch line or a setting splits them: at
/// blanks and tabs, a double-quoted run one word without its quotes.
/// False for a quote that never closes.
bool SplitWords(const std::string& line, std::vector<std::string>* words) {
  words->clear();
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words->push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words->push_back(word);
  return !quoted;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

/// "c", "C" or "c:" as a drive, else kNoDrive.
int DriveWord(const std::string& word) {
  if (word.size() == 1 || (word.size() == 2 && word[1] == ':')) return DriveOfLetter(word[0]);
  return kNoDrive;
}

/// The lines of a file, line ends (LF, CR LF) taken off; false when it
/// cannot be read. Only a regular file is read: a FIFO without a writer
/// would hang the run, a device would never end.
bool ReadLines(const std::string& path, std::vector<std::string>* lines, std::string* error) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    *error = Quoted(path) + ": " + std::strerror(errno);
    return false;
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    *error = Quoted(path) + ": not a regular file";
    return false;
  }
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(descriptor, buffer, sizeof buffer)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int cause = errno;
      close(descriptor);
      *error = Quoted(path) + ": " + std::strerror(cause);
      return false;
    }
    text.append(buffer, static_cast<size_t>(got));
  }
  close(descriptor);
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines->push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines->push_back(line);
  return true;
}

/// The reader of one file: where it is, and the drives found so far.
struct Reading {
  std::string path;
  size_t lineNumber = 0;
  std::string line;
  EmulatorDrives* drives;
  std::string* error;

  std::string Origin() const { return path + ":" + std::to_string(lineNumber); }

  bool Refuse(const std::string& why) const {
    *error = Printable(Origin()) + ": cannot read the line " + Quoted(line) + ": " + why +
             " (write it as a drive letter and an absolute host directory, or leave it out)";
    return false;
  }

  /// A host directory the emulator mounts, checked for a plain form.
  bool Mount(int drive, const std::string& root) {
    if (root.empty()) return Refuse("no host directory");
    if (root[0] == '~' || root.find('$') != std::string::npos ||
        root.find('%') != std::string::npos) {
      return Refuse("a home directory or variable is not expanded here");
    }
    if (root[0] != '/') return Refuse("the host directory is not an absolute path");
    // As in the emulators, a drive already mounted keeps its mount.
    if (drives->roots[drive].empty()) {
      drives->roots[drive] = root;
      drives->origins[drive] = Origin();
    }
    return true;
  }

  void Unmount(int drive) {
    drives->roots[drive].clear();
    drives->origins[drive].clear();
  }
};

/// The options of DOSBox's MOUNT that take the word after them.
bool MountOptionTakesValue(const std::string& option) {
  for (const char* name : {"-t", "-label", "-freesize", "-size", "-usecd"}) {
    if (option == name) return true;
  }
  return false;
}

/// "mount C /srv/bbs", "MOUNT d "/srv/cd rom" -t cdrom", "@mount -u c".
bool ReadMountLine(Reading& reading, const std::vector<std::string>& words) {
  std::vector<std::string> places;
  bool unmount = false;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string option = Lower(words[i]);
    if (option.size() > 1 && option[0] == '-') {
      if (option == "-u") unmount = true;
      if (MountOptionTakesValue(option)) ++i;
      continue;
    }
    places.push_back(words[i]);
  }
  if (places.empty() && !unmount) return true;  // MOUNT alone lists the mounts
  const int drive = places.empty() ? kNoDrive : DriveWord(places[0]);
  if (drive == kNoDrive) return reading.Refuse("no drive letter");
  if (unmount) {
    reading.Unmount(drive);
    return true;
  }
  if (places.size() != 2) {
    return reading.Refuse(places.size() < 2 ? "no host directory" : "more than one directory");
  }
  return reading.Mount(drive, places[1]);
}

/// The command of a batch line: "@" and a path ("Z:\MOUNT.COM") dropped.
std::string CommandOf(const std::string& word) {
  std::string command = Lower(word);
  if (!command.empty() && command[0] == '@') command.erase(0, 1);
  const size_t slash = command.find_last_of("\\/");
  if (slash != std::string::npos) command.erase(0, slash + 1);
  for (const char* extension : {".com", ".exe"}) {
    if (command.ends_with(extension)) command.erase(command.size() - 4);
  }
  return command;
}

/// "LINUX\FS\srv\files" or "linux\fs/srv/files" as the host directory.
bool HostDirectoryOfRedirection(const std::string& target, std::string* root) {
  const std::string lower = Lower(target);
  if (!lower.starts_with("linux\\fs") && !lower.starts_with("linux/fs")) return false;
  std::string path = target.substr(8);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // "LINUX\FS\/srv" and "LINUX\FS/srv" both name /srv.
  root->clear();
  for (char c : path) {
    if (c != '/' || root->empty() || root->back() != '/') *root += c;
  }
  if (root->empty()) *root = "/";
  return true;
}

/// "lredir2 D: LINUX\FS\srv\files", "lredir d: linux\fs/srv/files R",
/// "lredir2 -d D:", "lredir del d:".
bool ReadRedirectLine(Reading& reading, const std::vector<std::string>& words) {
  std::vector<std::string> places;
  bool remove = false;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string word = Lower(words[i]);
    if (word == "-d" || word == "del") {
      remove = true;
    } else if (word.size() > 1 && (word[0] == '-' || word[0] == '/') && places.empty()) {
      continue;  // an option before the drive
    } else {
      places.push_back(words[i]);
    }
  }
  if (places.empty() && !remove) return true;  // the redirections listed
  const int drive = places.empty() ? kNoDrive : DriveWord(places[0]);
  if (drive == kNoDrive) return reading.Refuse("no drive letter");
  if (remove) {
    reading.Unmount(drive);
    return true;
  }
  std::string root;
  if (places.size() < 2) return reading.Refuse("no host directory");
  if (!HostDirectoryOfRedirection(places[1], &root)) {
    return reading.Refuse("the target is not LINUX\\FS and a host directory");
  }
  return reading.Mount(drive, root);
}

/// `$_hdimage = "/srv/dos/c /srv/dos/d"`: C:, D:, ... in order.
bool ReadImageSetting(Reading& reading, const std::string& value) {
  std::string text = value;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
  const size_t comment = text.find('#');
  if (comment != std::string::npos && (text.empty() || text[0] != '"')) text.erase(comment);
  if (text.size() >= 2 && (text[0] == '"' || text[0] == '\'')) {
    const size_t close = text.find(text[0], 1);
    if (close == std::string::npos) return reading.Refuse("a quote that never closes");
    text = text.substr(1, close - 1);
  }
  std::vector<std::string> items;
  if (!SplitWords(text, &items)) return reading.Refuse("a quote that never closes");
  if (items.empty()) return reading.Refuse("no host directory");
  int drive = kDriveC;
  for (const std::string& item : items) {
    if (drive >= kDriveCount) return reading.Refuse("more directories than drive letters");
    if (!reading.Mount(drive, item)) return false;
    ++drive;
  }
  return true;
}

bool IsSection(const std::string& line, std::string* name) {
  size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line[first] != '[') return false;
  const size_t close = line.find(']', first);
  if (close == std::string::npos) return false;
  *name = Lower(line.substr(first + 1, close - first - 1));
  return true;
}

}  // namespace

bool ReadDosboxDrives(const std::string& path, EmulatorDrives* drives, std::string* error) {
  std::vector<std::string> lines;
  if (!ReadLines(path, &lines, error)) return false;
  Reading reading{path, 0, {}, drives, error};
  bool inAutoexec = false;
  for (const std::string& line : lines) {
    ++reading.lineNumber;
    reading.line = line;
    std::string section;
    if (IsSection(line, &section)) {
      inAutoexec = section == "autoexec";
      continue;
    }
    if (!inAutoexec) continue;
    std::vector<std::string> words;
    const bool whole = SplitWords(line, &words);
    if (words.empty() || CommandOf(words[0]) != "mount") continue;
    if (!whole) return reading.Refuse("a quote that never closes");
    if (!ReadMountLine(reading, words)) return false;
  }
  return true;
}

bool ReadDosemuDrives(const std::string& path, EmulatorDrives* drives, std::string* error) {
  std::vector<std::string> lines;
  if (!ReadLines(path, &lines, error)) return false;
  Reading reading{path, 0, {}, drives, error};
  for (const std::string& line : lines) {
    ++reading.lineNumber;
    reading.line = line;
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    if (line.compare(first, 9, "$_hdimage") == 0) {
      const size_t equals = line.find('=', first + 9);
      if (equals == std::string::npos ||
          line.find_first_not_of(" \t", first + 9) != equals) {
        return reading.Refuse("no \"=\" after $_hdimage");
      }
      if (!ReadImageSetting(reading, line.substr(equals + 1))) return false;
      continue;
    }
    std::vector<std::string> words;
    const bool whole = SplitWords(line, &words);
    if (words.empty()) continue;
    const std::string command = CommandOf(words[0]);
    if (command != "lredir" && command != "lredir2") continue;
    if (!whole) return reading.Refuse("a quote that never closes");
    if (!ReadRedirectLine(reading, words)) return false;
  }
  return true;
}

void AddEmulatorDrives(const EmulatorDrives& drives, DriveMap* map) {
  for (int drive = 0; drive < kDriveCount; ++drive) {
    if (!drives.roots[drive].empty()) {
      (void)map->AddEmulatorEntry(drive, drives.roots[drive], drives.origins[drive]);
    }
  }
}

}  // namespace dos
