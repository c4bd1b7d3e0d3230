#include "dos/host/dos_name.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dos/dos_services.h"
#include "tests/dos/temp_tree.h"

namespace dos {
namespace {

// A board tree stored in mixed case, as a board copied from DOS may be:
// E: is <tree>/board, and the current directory is E:\TG.
class DosNameTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.Root().empty());
    for (const char* directory : {"board", "board/TG", "board/TG/DATA", "board/Case"}) {
      ASSERT_TRUE(tree_.MakeDirectory(directory));
    }
    for (const char* file : {"board/TG/config.tg", "board/TG/DATA/FAREAS.DAT", "board/Case/readme",
                             "board/Case/ReadMe", "board/Case/README"}) {
      ASSERT_TRUE(tree_.WriteFile(file, "x"));
    }
    std::string drives = "E=" + tree_.Path("board");
    std::string error;
    ASSERT_TRUE(DriveMap::Parse(drives.c_str(), &map_, &error)) << error;
  }

  TempTree tree_;
  DriveMap map_;
};

struct NameCase {
  std::string name;
  std::string hostPath;  // below the tree's root
};

TEST_F(DosNameTest, FindsEachComponentExactlyThenWithoutCase) {
  CurrentDirectoryGuard inTg(tree_.Path("board/TG"));
  ASSERT_TRUE(inTg.Moved());
  std::string treeWithoutSlash = tree_.Root().substr(1);
  const NameCase kCases[] = {
      {"E:\\TG\\CONFIG.TG", "board/TG/config.tg"},
      {"e:/tg/Config.Tg", "board/TG/config.tg"},
      {"E:\\TG/DATA\\fareas.dat", "board/TG/DATA/FAREAS.DAT"},
      // Relative names go on from the current directory of their drive.
      {"CONFIG.TG", "board/TG/config.tg"},
      {"data\\FAREAS.DAT", "board/TG/DATA/FAREAS.DAT"},
      {"E:config.tg", "board/TG/config.tg"},
      {"C:" + treeWithoutSlash + "\\BOARD\\tg\\config.tg", "board/TG/config.tg"},
      // "." stays, ".." goes up but never above the root.
      {"..\\..\\..\\TG\\CONFIG.TG", "board/TG/config.tg"},
      {"E:\\.\\TG\\DATA\\..\\config.tg", "board/TG/config.tg"},
      // The exact name first; else the smallest in byte order.
      {"E:\\CASE\\readme", "board/Case/readme"},
      {"E:\\CASE\\ReadMe", "board/Case/ReadMe"},
      {"E:\\CASE\\rEADME", "board/Case/README"},
      // What is missing keeps the name as given.
      {"E:\\TG\\New.Txt", "board/TG/New.Txt"},
      {"E:\\tg\\New.Txt", "board/TG/New.Txt"},
      {"E:\\NoDir\\x", "board/NoDir/x"},
      // C: is the host root.
      {"C:" + tree_.Root() + "/board/tg/CONFIG.TG", "board/TG/config.tg"},
  };
  for (const NameCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string hostPath;
    ASSERT_EQ(ResolveDosName(map_, CurrentLocation(map_), c.name.c_str(), &hostPath), kOk);
    EXPECT_EQ(hostPath, tree_.Path(c.hostPath));
  }
}

// A name that begins with "/" is the same host file from inside a mapped
// drive, from the host root drive and with no current directory at all;
// "\" separates in it too, and its ".." is the host's, through links.
TEST_F(DosNameTest, NamesFromTheHostRootAreHostPathsWhateverTheCurrentDrive) {
  ASSERT_EQ(symlink(tree_.Path("board/TG/DATA").c_str(), tree_.Path("board/Link").c_str()), 0);
  std::string root = tree_.Root();
  const NameCase kCases[] = {
      {root + "/board/TG/config.tg", "board/TG/config.tg"},
      {root + "/BOARD/tg\\CONFIG.TG", "board/TG/config.tg"},
      {root + "//board/./TG/DATA/fareas.dat", "board/TG/DATA/FAREAS.DAT"},
      {root + "/board/Link/../config.tg", "board/TG/config.tg"},
      {root + "/board/TG/New.Txt", "board/TG/New.Txt"},
  };
  const DosLocation inMappedDrive{4, {"TG"}};
  const DosLocation onHostRoot{kDriveC, {"tmp"}};
  const DosLocation unknown;
  for (const NameCase& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const DosLocation& current : {inMappedDrive, onHostRoot, unknown}) {
      std::string hostPath;
      ASSERT_EQ(ResolveDosName(map_, current, c.name.c_str(), &hostPath), kOk);
      struct stat want, got;
      if (stat(tree_.Path(c.hostPath).c_str(), &want) == 0) {
        ASSERT_EQ(stat(hostPath.c_str(), &got), 0) << hostPath;
        EXPECT_EQ(got.st_ino, want.st_ino) << hostPath;
      } else {
        EXPECT_EQ(hostPath, tree_.Path(c.hostPath));
      }
    }
  }
  // "\" stays a name on the current drive, as in DOS.
  std::string hostPath;
  ASSERT_EQ(ResolveDosName(map_, inMappedDrive, "\\TG\\CONFIG.TG", &hostPath), kOk);
  EXPECT_EQ(hostPath, tree_.Path("board/TG/config.tg"));
}

// With no current directory, a name that needs it is not found rather than
// taken from a drive's root.
TEST_F(DosNameTest, WithoutACurrentDirectoryOnlyFullNamesResolve) {
  const DosLocation unknown;
  for (const char* name : {"CONFIG.TG", "TG\\CONFIG.TG", "\\TG\\CONFIG.TG", "E:CONFIG.TG"}) {
    SCOPED_TRACE(name);
    std::string hostPath = "unchanged";
    EXPECT_EQ(ResolveDosName(map_, unknown, name, &hostPath), kPathNotFound);
    EXPECT_EQ(hostPath, "unchanged");
  }
  std::string hostPath;
  ASSERT_EQ(ResolveDosName(map_, unknown, "E:\\TG\\CONFIG.TG", &hostPath), kOk);
  EXPECT_EQ(hostPath, tree_.Path("board/TG/config.tg"));
}

TEST_F(DosNameTest, BadNamesAreAPathNotFound) {
  const std::string kCases[] = {
      "", "E:", "E:\\TG\\", "E:\\TG/", "F:\\X", "1:\\X", "E:\\" + std::string(253, 'A'),
      "/", "/tmp/", "/" + std::string(255, 'A'),
  };
  for (const std::string& name : kCases) {
    SCOPED_TRACE(name);
    std::string hostPath = "unchanged";
    EXPECT_EQ(ResolveDosName(map_, DosLocation{4, {}}, name.c_str(), &hostPath), kPathNotFound);
    EXPECT_EQ(hostPath, "unchanged");
  }
  EXPECT_EQ(ResolveDosName(map_, DosLocation{4, {}}, nullptr, nullptr), kPathNotFound);
}

TEST_F(DosNameTest, CurrentLocationIsTheHostDirectoryInDosTerms) {
  CurrentDirectoryGuard inData(tree_.Path("board/TG/DATA"));
  ASSERT_TRUE(inData.Moved());
  DosLocation location = CurrentLocation(map_);
  EXPECT_EQ(location.drive, 4);
  EXPECT_EQ(location.components, (std::vector<std::string>{"TG", "DATA"}));
}

TEST_F(DosNameTest, NoCurrentLocationWhenTheDirectoryIsGoneOrOnNoDrive) {
  ASSERT_TRUE(tree_.MakeDirectory("gone"));
  {
    CurrentDirectoryGuard inGone(tree_.Path("gone"));
    ASSERT_TRUE(inGone.Moved());
    ASSERT_EQ(rmdir(tree_.Path("gone").c_str()), 0);
    EXPECT_EQ(CurrentLocation(map_).drive, kNoDrive);
  }
  std::string everyLetter = "C=" + tree_.Path("board");
  for (char letter = 'D'; letter <= 'Z'; ++letter) {
    everyLetter += std::string(";") + letter + "=" + tree_.Path("board/TG");
  }
  DriveMap full;
  std::string error;
  ASSERT_TRUE(DriveMap::Parse(everyLetter.c_str(), &full, &error)) << error;
  CurrentDirectoryGuard inTree(tree_.Root());
  ASSERT_TRUE(inTree.Moved());
  EXPECT_EQ(CurrentLocation(full).drive, kNoDrive);
  EXPECT_EQ(CurrentLocation(map_).drive, kDriveC);
}

}  // namespace
}  // namespace dos
