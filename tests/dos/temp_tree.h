// A directory tree of real files under a fresh temporary directory, made
// with mkdtemp and removed with everything in it when the test ends; and
// a guard that moves into a directory for one test.
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace dos {

class TempTree {
 public:
  TempTree() {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/dos_test_XXXXXX";
    // After a failure root_ stays empty, which tells the destructor that there is nothing to
    // remove.
    if (mkdtemp(pattern) != nullptr) root_ = pattern;
  }
  ~TempTree() {
    // FTW_DEPTH visits a directory after its contents, since remove fails on one that is not
    // empty. FTW_PHYS keeps the walk from following symbolic links out of the tree.
    if (!root_.empty()) nftw(root_.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
  }
  // A copy would remove the same directory a second time.
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& Root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  // Makes one level only: the parent must exist, and a name already taken gives false.
  bool MakeDirectory(const std::string& relative) const {
    return mkdir(Path(relative).c_str(), 0777) == 0;
  }
  bool WriteFile(const std::string& relative, const std::string& content) const {
    int descriptor = open(Path(relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (descriptor < 0) return false;
    bool whole =
        write(descriptor, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    // close comes first in the condition so that the descriptor is released even after a short
    // write.
    return close(descriptor) == 0 && whole;
  }
  std::string ReadFile(const std::string& relative) const {
    std::string content;
    int descriptor = open(Path(relative).c_str(), O_RDONLY);
    // Tells an absent file from an empty one, which reads as "".
    if (descriptor < 0) return "<missing>";
    char buffer[256];
    ssize_t got;
    while ((got = read(descriptor, buffer, sizeof buffer)) > 0) content.append(buffer, got);
    close(descriptor);
    return content;
  }

 private:
  // Static because nftw takes a plain function pointer; a nonzero result ends the walk.
  static int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
  }

  std::string root_;
};

class CurrentDirectoryGuard {
 public:
  explicit CurrentDirectoryGuard(const std::string& directory) {
    char buffer[4096];
    // Must come before chdir, or the directory to return to is lost.
    if (getcwd(buffer, sizeof buffer) != nullptr) previous_ = buffer;
    moved_ = chdir(directory.c_str()) == 0;
  }
  ~CurrentDirectoryGuard() {
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) perror("chdir");
  }
  CurrentDirectoryGuard(const CurrentDirectoryGuard&) = delete;
  CurrentDirectoryGuard& operator=(const CurrentDirectoryGuard&) = delete;

  bool Moved() const { return moved_; }

 private:
  std::string previous_;
  bool moved_ = false;
};

}  // namespace dos
