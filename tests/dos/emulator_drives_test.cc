/*
 * Checks that the drive mounts in DOSBox and dosemu2 configuration files are read, refused or
 * merged into a drive map as expected. Each text is written to a temporary file and read into an
 * EmulatorDrives, which holds a root and an origin for each drive number. AddEmulatorDrives then
 * fills a map that was parsed beforehand, and letters that map already has keep their directory.
 * The refusals are compared as complete messages, so a change of wording in the readers has to be
 * made here too.
 */
#include "dos/host/emulator_drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/dos/temp_tree.h"

namespace dos {
namespace {

constexpr int kDriveD = 3;
constexpr int kDriveE = 4;

struct ConfigCase {
  const char* name;
  bool dosbox;  // else dosemu2
  std::string text;
  // The roots of C:, D: and E: read, and where each was read ("" for none).
  std::vector<std::string> roots;
  // Written as file name and line, such as "f:2". The temporary directory is known only at run
  // time and is put in front before comparing.
  std::vector<std::string> origins;
};

// One line form a case: what the emulator mounts, and the forms that
// mount nothing.
TEST(EmulatorDrivesTest, ReadsThePlainFormsOfTheMountLines) {
  const ConfigCase kCases[] = {
      // DOSBox: [autoexec] only, any case, quotes and options anywhere.
      {"plain", true, "[autoexec]\nmount c /srv/bbs\n", {"/srv/bbs", "", ""}, {"f:2", "", ""}},
      {"capitals, @ and a colon", true, "[AutoExec]\r\n@MOUNT C: /srv/bbs\r\n",
       {"/srv/bbs", "", ""}, {"f:2", "", ""}},
      {"quoted with a blank and options", true,
       "[autoexec]\nmount d \"/srv/cd rom\" -t cdrom -label CD\n", {"", "/srv/cd rom", ""},
       {"", "f:2", ""}},
      {"an option before the letter", true, "[autoexec]\nmount -t dir e /srv/e\n",
       {"", "", "/srv/e"}, {"", "", "f:2"}},
      {"by the program's path", true, "[autoexec]\nZ:\\MOUNT.COM c /srv/bbs -freesize 100\n",
       {"/srv/bbs", "", ""}, {"f:2", "", ""}},
      {"outside [autoexec]", true, "[dosbox]\nmount c /srv/no\n[autoexec]\n", {"", "", ""},
       {"", "", ""}},
      {"a later section ends it", true, "[autoexec]\nmount c /srv/bbs\n[cpu]\nmount d /x\n",
       {"/srv/bbs", "", ""}, {"f:2", "", ""}},
      {"the first mount holds", true, "[autoexec]\nmount c /srv/bbs\nmount c /srv/other\n",
       {"/srv/bbs", "", ""}, {"f:2", "", ""}},
      {"unmounted, then mounted again", true,
       "[autoexec]\nmount c /srv/bbs\nmount -u c\nmount c /srv/other\n", {"/srv/other", "", ""},
       {"f:4", "", ""}},
      {"MOUNT alone and other lines", true, "[autoexec]\nmount\nc:\ncd \\TG\nimgmount d a.iso\n",
       {"", "", ""}, {"", "", ""}},
      // dosemu2.
      {"$_hdimage, in order from C:", false, "$_hdimage = \"/srv/c /srv/d\"\n",
       {"/srv/c", "/srv/d", ""}, {"f:1", "f:1", ""}},
      {"$_hdimage with a comment", false, "  $_hdimage=\"/srv/c\"  # the board\n",
       {"/srv/c", "", ""}, {"f:1", "", ""}},
      {"lredir2 with backslashes", false, "lredir2 D: LINUX\\FS\\srv\\files\n",
       {"", "/srv/files", ""}, {"", "f:1", ""}},
      {"lredir with a slash and read-only", false, "lredir e: linux\\fs/srv/e R\n",
       {"", "", "/srv/e"}, {"", "", "f:1"}},
      {"lredir2 -d takes it back", false, "lredir2 -n d: LINUX\\FS\\srv\\d\nlredir2 -d D:\n",
       {"", "", ""}, {"", "", ""}},
      {"a comment line", false, "# lredir2 d: LINUX\\FS\\srv\n", {"", "", ""}, {"", "", ""}},
  };
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  for (const ConfigCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Every row rewrites the same file, and the EmulatorDrives below is new each time, so a drive
    // from one row cannot appear in the next.
    ASSERT_TRUE(tree.WriteFile("f", c.text));
    EmulatorDrives drives;
    std::string error;
    const std::string path = tree.Path("f");
    const bool read = c.dosbox ? ReadDosboxDrives(path, &drives, &error)
                               : ReadDosemuDrives(path, &drives, &error);
    ASSERT_TRUE(read) << error;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(drives.roots[kDriveC + i], c.roots[i]) << "drive " << char('C' + i);
      // A drive that is not mounted must have an empty origin, so the directory is put in front
      // only when the row names a line.
      const std::string origin = c.origins[i].empty() ? "" : tree.Root() + "/" + c.origins[i];
      EXPECT_EQ(drives.origins[kDriveC + i], origin) << "drive " << char('C' + i);
    }
  }
}

// DOSDRIVES wins letter by letter; the host root moves past every letter
// the emulator mounts; the map tells where each drive came from.
TEST(EmulatorDrivesTest, DosdrivesWinsLetterByLetter) {
  TempTree tree;
  ASSERT_TRUE(tree.WriteFile("dosbox.conf", "[autoexec]\nmount c /srv/wrong\nmount d /srv/cd\n"));
  EmulatorDrives drives;
  std::string error;
  ASSERT_TRUE(ReadDosboxDrives(tree.Path("dosbox.conf"), &drives, &error)) << error;
  DriveMap map;
  ASSERT_TRUE(DriveMap::Parse("C=/srv/bbs", &map, &error)) << error;
  // Before the merge D: is the first free letter and carries the host root. The emulator's mount
  // of D: then has to push it on to E:.
  EXPECT_EQ(map.HostRootDrive(), kDriveD);
  // Needs the map parsed first: C: is already taken by then, so /srv/wrong is dropped and only D:
  // is added.
  AddEmulatorDrives(drives, &map);
  EXPECT_EQ(map.Root(kDriveC), "/srv/bbs");
  EXPECT_EQ(map.Root(kDriveD), "/srv/cd");
  EXPECT_EQ(map.HostRootDrive(), kDriveE);
  EXPECT_TRUE(map.Given());
  EXPECT_TRUE(map.Names(kDriveD));
  // E: does have a root by now, but only as the host root; Names answers for letters that were
  // mapped by DOSDRIVES or the emulator.
  EXPECT_FALSE(map.Names(kDriveE));
  EXPECT_EQ(map.Describe(), "C=/srv/bbs (DOSDRIVES); D=/srv/cd (" + tree.Root() +
                                "/dosbox.conf:3); host root E:");
  // Unlike Describe, this names the places without a line number.
  EXPECT_EQ(map.Sources(), "DOSDRIVES or " + tree.Root() + "/dosbox.conf");
  // A map into which nothing was read must answer false, or the true above would prove nothing.
  EXPECT_FALSE(DriveMap().Given());
}

// A line of those kinds that says something else is refused with its
// number, never guessed at.
TEST(EmulatorDrivesTest, AnUnreadableLineIsNamedByItsNumber) {
  const struct {
    bool dosbox;
    const char* text;
    const char* message;  // after the file's path
  } kCases[] = {
      {true, "[autoexec]\nmount c\n", ":2: cannot read the line \"mount c\": no host directory"},
      {true, "[autoexec]\nmount c rel\n", ":2: cannot read the line \"mount c rel\": the host "
                                          "directory is not an absolute path"},
      {true, "[autoexec]\nmount c ~/bbs\n", ":2: cannot read the line \"mount c ~/bbs\": a home "
                                            "directory or variable is not expanded here"},
      {true, "[autoexec]\nmount c /a /b\n", ":2: cannot read the line \"mount c /a /b\": more "
                                            "than one directory"},
      {true, "[autoexec]\nmount 1 /a\n", ":2: cannot read the line \"mount 1 /a\": no drive "
                                         "letter"},
      {true, "[autoexec]\nmount c \"/a\n", ":2: cannot read the line \"mount c \"/a\": a quote "
                                           "that never closes"},
      {false, "$_hdimage \"/a\"\n", ":1: cannot read the line \"$_hdimage \"/a\"\": no \"=\" "
                                    "after $_hdimage"},
      {false, "$_hdimage = \"\"\n", ":1: cannot read the line \"$_hdimage = \"\"\": no host "
                                    "directory"},
      {false, "$_hdimage = \"drive_c\"\n", ":1: cannot read the line \"$_hdimage = "
                                           "\"drive_c\"\": the host directory is not an absolute "
                                           "path"},
      {false, "\nlredir2 d: /srv\n", ":2: cannot read the line \"lredir2 d: /srv\": the target "
                                     "is not LINUX\\FS and a host directory"},
      {false, "lredir2 d:\n", ":1: cannot read the line \"lredir2 d:\": no host directory"},
      {false, "lredir2 \x1B: LINUX\\FS\\a\n",
       ":1: cannot read the line \"lredir2 \\x1b: LINUX\\FS\\a\": no drive letter"},
  };
  TempTree tree;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(tree.WriteFile("f", c.text));
    EmulatorDrives drives;
    std::string error;
    const bool read = c.dosbox ? ReadDosboxDrives(tree.Path("f"), &drives, &error)
                               : ReadDosemuDrives(tree.Path("f"), &drives, &error);
    EXPECT_FALSE(read);
    // The expected text is the path, the row's part and the advice that closes each of these
    // refusals, compared as a whole.
    EXPECT_EQ(error, tree.Path("f") + c.message +
                         " (write it as a drive letter and an absolute host directory, or leave "
                         "it out)");
  }
  EmulatorDrives drives;
  std::string error;
  EXPECT_FALSE(ReadDosboxDrives(tree.Path("none"), &drives, &error));
  // A file that cannot be opened has no line to blame, so the message gives the quoted path and
  // the system's reason, without the advice.
  EXPECT_EQ(error, "\"" + tree.Path("none") + "\": No such file or directory");
  // A FIFO without a writer, or a directory, is no configuration to wait on.
  ASSERT_EQ(mkfifo(tree.Path("fifo").c_str(), 0600), 0);
  // A plain open of a FIFO for reading blocks until a writer comes. If the reader did that, this
  // test would hang instead of failing.
  EXPECT_FALSE(ReadDosboxDrives(tree.Path("fifo"), &drives, &error));
  EXPECT_EQ(error, "\"" + tree.Path("fifo") + "\": not a regular file");
  // Opening a directory for reading succeeds on Linux, so the reader has to look at the file's
  // type and cannot count on the open to fail.
  EXPECT_FALSE(ReadDosemuDrives(tree.Root(), &drives, &error));
  EXPECT_EQ(error, "\"" + tree.Root() + "\": not a regular file");
}

}  // namespace
}  // namespace dos
