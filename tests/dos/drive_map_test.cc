/*
 * Checks how a drive map is read from its text form, compared with the directories on the host,
 * and used to turn host paths and a search path into DOS form. All tests but one walk a table and
 * parse a fresh map for each row, so nothing carries over between rows. Parsing comes first
 * everywhere, and CheckRoots asks separately whether the directories exist, so the parsing and
 * conversion tables can use paths that exist nowhere.
 */
#include "dos/host/drive_map.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/dos/temp_tree.h"

namespace dos {
namespace {

// Drive numbers count from A: as 0, so Root(0) further down asks about A:.
constexpr int kDriveD = 3;
constexpr int kDriveE = 4;

struct ParseCase {
  const char* value;
  bool good;
  // For a good value: the roots of C: and D:; for a bad one: the entry
  // the message must name.
  const char* rootOfC;
  // Looked at only when good is true, so a bad row may leave it null. An empty string means that
  // the letter has no directory.
  const char* rootOfD;
};

TEST(DriveMapTest, ParsesDosDrivesAndNamesTheBadEntry) {
  const ParseCase kCases[] = {
      // Good values.
      {"", true, "/", ""},
      {"C=/srv/bbs", true, "/srv/bbs", "/"},
      {"c=/srv/bbs;d=/mnt/cd;", true, "/srv/bbs", "/mnt/cd"},
      {";D=/mnt/cd;;", true, "/", "/mnt/cd"},
      {"C=/srv/bbs//", true, "/srv/bbs", "/"},
      {"E=/x", true, "/", ""},
      // Malformed entries.
      {"C", false, "\"C\"", nullptr},
      {"C:/srv/bbs", false, "\"C:/srv/bbs\" has no \"=\" (a drive is mapped as \"C=", nullptr},
      {"C=/ok;D/mnt", false, "\"D/mnt\"", nullptr},
      {"CD=/srv", false, "\"CD=/srv\"", nullptr},
      {"=/srv", false, "\"=/srv\"", nullptr},
      {"1=/srv", false, "\"1=/srv\"", nullptr},
      {"C=srv/bbs", false, "\"C=srv/bbs\"", nullptr},
      {"C=", false, "\"C=\"", nullptr},
      {"C=/a;c=/b", false, "\"c=/b\"", nullptr},
      // Entries separated as PATH separates them.
      {"C=/srv/bbs:D=/mnt/cd", false, "separated by \";\", not \":\"", nullptr},
      // Control bytes of the value are shown, never sent to the terminal.
      {"X\x1b[2J\x1b[31m", false, "\"X\\x1b[2J\\x1b[31m\"", nullptr},
      {"C/a\x9b" "31m", false, "\"C/a\\x9b31m\" has no", nullptr},
  };
  for (const ParseCase& c : kCases) {
    SCOPED_TRACE(c.value);
    DriveMap map;
    std::string error;
    bool parsed = DriveMap::Parse(c.value, &map, &error);
    ASSERT_EQ(parsed, c.good) << error;
    if (c.good) {
      // The host root takes the first letter from C: up that the value leaves free. With
      // "C=/srv/bbs" that is D:, hence "/" for D:; with "E=/x" it is C:, and D: stays empty.
      EXPECT_EQ(map.Root(kDriveC), c.rootOfC);
      EXPECT_EQ(map.Root(kDriveD), c.rootOfD);
    } else {
      EXPECT_NE(error.find(c.rootOfC), std::string::npos) << error;
      // Holds whether char is signed or not: a byte such as 0x9b is either negative and below
      // 0x20, or 155 and above 0x7F. A line break would fail as well, so the message stays on one
      // line.
      for (char byte : error) {
        EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << error;
      }
    }
  }
}

TEST(DriveMapTest, HostRootTakesTheFirstFreeLetterWhenCIsMapped) {
  DriveMap map;
  std::string error;
  ASSERT_TRUE(DriveMap::Parse("C=/srv/bbs;D=/mnt/cd", &map, &error));
  EXPECT_EQ(map.HostRootDrive(), kDriveE);
  EXPECT_EQ(map.Root(kDriveE), "/");

  // Maps all 24 letters from C: to Z:, which leaves none for the host root. Starting the sum with
  // a std::string makes letter a character to append; added to a bare literal it would move a
  // pointer.
  std::string everyLetter = "C=/c";
  for (char letter = 'D'; letter <= 'Z'; ++letter) everyLetter += std::string(";") + letter + "=/x";
  ASSERT_TRUE(DriveMap::Parse(everyLetter.c_str(), &map, &error));
  EXPECT_EQ(map.HostRootDrive(), kNoDrive);
  // A: gets no directory even when nothing from C: up is free.
  EXPECT_EQ(map.Root(0), "");
}

struct RootCase {
  std::string drives;
  // Empty for a map whose directories are all there; else what the
  // message must hold.
  std::vector<std::string> said;
};

TEST(DriveMapTest, EveryMappedDirectoryMustBeThere) {
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  ASSERT_TRUE(tree.MakeDirectory("bbs"));
  ASSERT_TRUE(tree.WriteFile("file", "x"));
  std::string bbs = tree.Path("bbs");
  std::string missing = tree.Path("missing");
  std::string file = tree.Path("file");
  // In the third row both directories are unusable and D: is written first, yet the message must
  // hold the C: entry. In the fifth, "/:" followed by a path is no new drive entry, so Parse takes
  // it all as one directory name, and only CheckRoots can add the hint about the separator.
  const RootCase kCases[] = {
      {"C=" + bbs + ";D=" + tree.Root() + "/", {}},
      {"C=" + bbs + ";D=" + missing, {"\"D=" + missing + "\"", "does not exist"}},
      {"D=" + file + ";C=" + missing, {"\"C=" + missing + "\"", "does not exist"}},
      {"C=" + file, {"\"C=" + file + "\"", "not a directory"}},
      {"C=" + bbs + "/:" + bbs, {"does not exist", "separated by \";\", not \":\""}},
      {"C=" + missing + "\x1b[2J", {"\"C=" + missing + "\\x1b[2J\""}},
  };
  for (const RootCase& c : kCases) {
    SCOPED_TRACE(c.drives);
    DriveMap map;
    std::string error;
    // Parse has to accept every row, missing directories included, so that a refusal below can
    // come only from CheckRoots.
    ASSERT_TRUE(DriveMap::Parse(c.drives.c_str(), &map, &error)) << error;
    EXPECT_EQ(map.CheckRoots(&error), c.said.empty()) << error;
    for (const std::string& part : c.said) EXPECT_NE(error.find(part), std::string::npos) << error;
    EXPECT_EQ(error.find('\x1b'), std::string::npos);
  }
}

struct DosPathCase {
  const char* drives;
  const char* hostPath;
  const char* dosPath;  // null: no drive holds it
};

TEST(DriveMapTest, WritesHostPathsInDosForm) {
  // Has to outlive the table, whose last row keeps only the pointer from c_str().
  std::string everyLetter = "C=/c";
  for (char letter = 'D'; letter <= 'Z'; ++letter) everyLetter += std::string(";") + letter + "=/x";
  const DosPathCase kCases[] = {
      {"", "/home/sysop", "C:\\home\\sysop"},
      {"", "/", "C:\\"},
      {"", "/usr//bin/", "C:\\usr\\bin\\"},
      {"C=/srv/bbs", "/srv/bbs/TG/Data", "C:\\TG\\Data"},
      {"C=/srv/bbs", "/srv/bbs", "C:\\"},
      // Only whole components count: /srv/bbsx is not on C:.
      {"C=/srv/bbs", "/srv/bbsx", "D:\\srv\\bbsx"},
      {"C=/srv/bbs;D=/mnt", "/home", "E:\\home"},
      // The longest mapped directory wins.
      {"C=/srv;E=/srv/bbs", "/srv/bbs/x", "E:\\x"},
      {"D=/mnt/cd", "/mnt/cd/a", "D:\\a"},
      {everyLetter.c_str(), "/elsewhere", nullptr},
  };
  for (const DosPathCase& c : kCases) {
    SCOPED_TRACE(std::string(c.drives) + " " + c.hostPath);
    DriveMap map;
    std::string error;
    ASSERT_TRUE(DriveMap::Parse(c.drives, &map, &error)) << error;
    std::string dosPath;
    // For /srv/bbs/x three roots hold the path: /srv on C:, the host root on D: and /srv/bbs on
    // E:. The last is the longest, so its 8 characters are dropped and E:\x remains.
    bool held = map.ToDosPath(c.hostPath, &dosPath);
    EXPECT_EQ(held, c.dosPath != nullptr);
    if (c.dosPath != nullptr) {
      EXPECT_EQ(dosPath, c.dosPath);
    }
  }
}

struct SearchPathCase {
  const char* drives;
  const char* hostSearchPath;
  const char* dosSearchPath;
};

TEST(DriveMapTest, PresentsTheSearchPathInDosForm) {
  const SearchPathCase kCases[] = {
      {"", "/usr/local/bin:/usr/bin", "C:\\usr\\local\\bin;C:\\usr\\bin"},
      {"C=/srv/bbs", "/srv/bbs/tg/:/bin", "C:\\tg\\;D:\\bin"},
      // An empty entry is the current directory.
      {"", "/bin::/sbin:", "C:\\bin;.;C:\\sbin;."},
      {"", "tools/bin:/", "tools\\bin;C:\\"},
  };
  for (const SearchPathCase& c : kCases) {
    SCOPED_TRACE(std::string(c.drives) + " " + c.hostSearchPath);
    DriveMap map;
    std::string error;
    ASSERT_TRUE(DriveMap::Parse(c.drives, &map, &error)) << error;
    // Each entry is converted by itself: /srv/bbs/tg/ lies on C: and keeps its closing slash,
    // while /bin falls to the host root on D:. A relative entry gets no drive, only backslashes.
    // The colon that ends "/bin::/sbin:" opens a fourth, empty entry.
    EXPECT_EQ(SearchPathToDos(map, c.hostSearchPath), c.dosSearchPath);
  }
}

}  // namespace
}  // namespace dos
