// The built arwalk as an operator of a board over several drives meets it
// from cron: list entries that select nothing are reported by --check, a
// second list name is refused, a drive the operator forgot is never the
// host's root for the board's directories, --output keeps its blanks,
// what goes to standard output fails loudly when it cannot, --json tells
// what --explain tells, and the drive map can be the emulator's own.
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tests/dos/temp_tree.h"
#include "tests/e2e/host_files.h"
#include "tests/e2e/program_runner.h"
#include "tools/board_records.h"

namespace e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

using board_records::Area;
using board_records::AreaFile;

/// A board as a DOS emulator serves it: the directory mapped as C: holds
/// tg/config.tg (naming C:\TG\DATA\) and tg/data/fareas.dat; files/ holds
/// some of the areas' directories. The test runs in the mapped directory.
class ListsAndDrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.Root().empty());
    ASSERT_TRUE(tree_.MakeDirectory("tg"));
    ASSERT_TRUE(tree_.MakeDirectory("tg/data"));
    ASSERT_TRUE(tree_.MakeDirectory("files"));
    ASSERT_TRUE(tree_.MakeDirectory("files/utils"));
    ASSERT_TRUE(tree_.WriteFile("tg/config.tg", board_records::ConfigRecord("C:\\TG\\DATA\\")));
  }

  void MakeAreas(const std::vector<Area>& areas) {
    ASSERT_TRUE(tree_.WriteFile("tg/data/fareas.dat", AreaFile(areas)));
  }

  /// The board's areas: a private SYSOP area, a beta area whose MatchName
  /// is stored in mixed case, and a public one.
  void MakeBoard() {
    MakeAreas({{"UTILS", "C:\\FILES\\UTILS\\"},
               {"SYSOP", "C:\\FILES\\SYSOP\\"},
               {"Beta-Test", "C:\\FILES\\BETA\\"}});
  }

  /// Runs arwalk in the board's directory; `environment` adds to (or, with
  /// "NAME=", clears in) TELEGARD and DOSDRIVES of the board.
  RunResult Run(const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment = {}) {
    return RunWith(ARWALK_PATH, arguments, environment);
  }

  /// The same through /bin/sh -c SCRIPT, "$0" being arwalk.
  RunResult RunShell(const std::string& script, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {}) {
    std::vector<std::string> words = {"-c", script, ARWALK_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return RunWith("/bin/sh", words, environment);
  }

  RunResult RunWith(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment) {
    std::vector<std::string> variables = {"DOSDRIVES=C=" + tree_.Root()};
    variables.insert(variables.end(), environment.begin(), environment.end());
    return RunToEnd(ArwalkInTree(program, tree_.Root(), "C:\\TG", arguments, variables));
  }

  dos::TempTree tree_;
};

// The three entries that published the SYSOP and beta areas with "0
// excluded": each is reported with its cause, and the run's list is not
// touched. A byte-order mark no longer hides the first entry.
TEST_F(ListsAndDrivesTest, CheckReportsTheEntriesThatSelectNothingWithTheirCause) {
  MakeBoard();
  const struct {
    const char* name;
    std::string list;
    int exitCode;
    std::vector<std::string> lines;
  } cases[] = {
      {"byte-order mark", "\xEF\xBB\xBFSYSOP\r\nBETA-TEST\r\n", 1,
       {"x.lst:1: note: a byte-order mark (EF BB BF) before the first entry was skipped",
        "x.lst:2: entry \"BETA-TEST\" selects no area (a MatchName that differs only in case: "
        "area 2, \"Beta-Test\")"}},
      {"trailing blank", "SYSOP \r\nBeta-*\r\n", 1,
       {"x.lst:1: entry \"SYSOP \" selects no area (a trailing blank)",
        "x.lst:2: entry \"BETA-*\" selects no area (a MatchName that differs only in case: area "
        "2, \"Beta-Test\")"}},
      {"leading blank, a number past the table, a cut line, an open set",
       " SYSOP\r\n#:3\r\nSYSOP-AND-COSYSOP-AREAS\r\n[SU\r\nSYSOP\r\n", 1,
       {"x.lst:1: entry \" SYSOP\" selects no area (a leading blank)",
        "x.lst:2: entry \"#:3\" selects no area (area 3 is beyond the table, which holds 3 "
        "areas)",
        "x.lst:3: entry \"SYSOP-AND-COSYSOP-AR\" selects no area (the line is cut to the "
        "entry's 20 characters)",
        "x.lst:4: entry \"[SU\" selects no area (a set that never closes: the entry can match "
        "nothing)"}},
      // "[]" closes and still takes no character; "[A-]B]" closes for
      // some characters and is a plain miss, with no cause named.
      {"a set that takes nothing, a set that closes late", "[]SYSOP\r\n[A-]B]\r\nSYSOP\r\n", 1,
       {"x.lst:1: entry \"[]SYSOP\" selects no area (a set in it takes no character: the entry "
        "can match nothing)",
        "x.lst:2: entry \"[A-]B]\" selects no area"}},
      {"an entry that is never decisive", "SYSOP\r\n#:1\r\n*\r\n", 0,
       {"x.lst:2: note: entry \"#:1\" is never decisive: every area it selects is selected by "
        "an earlier line"}},
      {"a clean list", "SYSOP\r\n#:2\r\n", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(tree_.WriteFile("x.lst", c.list));
    const std::set<std::string> before = DirectoryEntries(tree_.Root());

    RunResult check = Run({"--check", "/X:x.lst"});
    EXPECT_EQ(DirectoryEntries(tree_.Root()), before);  // nothing written
    RunResult verbose = Run({"areas.lst", "/X:x.lst", "--verbose"});

    EXPECT_EQ(check.exitCode, c.exitCode);
    EXPECT_EQ(check.standardError, "");
    std::string expected;
    for (const std::string& line : c.lines) expected += line + "\n";
    EXPECT_EQ(check.standardOutput, expected);
    // The run with --verbose warns of the same, and the list is written.
    EXPECT_EQ(verbose.exitCode, 0);
    std::vector<std::string> warnings;
    for (const std::string& line : c.lines) warnings.push_back("arwalk: warning: " + line);
    std::vector<std::string> lines = DiagnosticLines(verbose.standardError);
    ASSERT_FALSE(lines.empty());
    lines.pop_back();  // the counts
    EXPECT_EQ(lines, warnings);
    unlink(tree_.Path("areas.lst").c_str());
  }
  // A byte-order mark no longer keeps the first entry from excluding.
  ASSERT_TRUE(tree_.WriteFile("x.lst", "\xEF\xBB\xBFSYSOP\r\n"));
  EXPECT_EQ(Run({"areas.lst", "/X:x.lst"}).exitCode, 0);
  EXPECT_EQ(tree_.ReadFile("areas.lst"), ListOf({"C:\\FILES\\UTILS\\", "C:\\FILES\\BETA\\"}));
}

// "arwalk AREAS.LST PRIVATE.LST", the /X: forgotten, wrote the list over
// the exclude list: a second name for the list is refused, nothing is
// opened and no file changes.
TEST_F(ListsAndDrivesTest, TwoNamesForTheListAreRefusedAndNoFileChanges) {
  MakeBoard();
  const std::string privateText = "SYSOP\r\n";
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"AREAS.LST", "PRIVATE.LST"}, "Two list files named: AREAS.LST and PRIVATE.LST: name one!\n"},
      {{"AREAS.LST", "--output=PRIVATE.LST"},
       "Two list files named: AREAS.LST and --output=PRIVATE.LST: name one!\n"},
      {{"--output=AREAS.LST", "/A", "PRIVATE.LST"},
       "Two list files named: --output=AREAS.LST and PRIVATE.LST: name one!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ASSERT_TRUE(tree_.WriteFile("PRIVATE.LST", privateText));
    const std::set<std::string> before = DirectoryEntries(tree_.Root());
    RunResult result = Run(c.arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(ConsoleText(result.standardError), c.message);
    EXPECT_EQ(DiagnosticLines(result.standardError).size(), 1u);
    EXPECT_EQ(tree_.ReadFile("PRIVATE.LST"), privateText);
    EXPECT_EQ(DirectoryEntries(tree_.Root()), before);
  }
}

// With DOSDRIVES mapping C:, D: and E:, the host's root takes F:; an area
// stored on F:\ETC\ is no directory of the host's for --host-paths,
// --explain and --json, and one line names the letter. The list itself
// is as ever. Without DOSDRIVES, C: is still the host's root.
TEST_F(ListsAndDrivesTest, ADriveTheMapLeavesOutIsNoHostDirectory) {
  ASSERT_TRUE(tree_.MakeDirectory("d"));
  ASSERT_TRUE(tree_.MakeDirectory("e"));
  MakeAreas({{"UTILS", "C:\\FILES\\UTILS\\"},
             {"ETC", "F:\\ETC\\"},
             {"SHADOW", "F:\\ETC\\SHADOW\\"},
             {"CD", "D:\\"}});
  const std::string root = tree_.Root();
  const std::string drives = "DOSDRIVES=C=" + root + ";D=" + root + "/d;E=" + root + "/e";
  const std::string named =
      "arwalk: area 1: the directory \"F:\\ETC\\\" has no host directory, nor has any other on "
      "its drive: drive F: is not in DOSDRIVES (map it as F=/host/directory, as the DOS "
      "emulator mounts it)";
  const struct {
    std::vector<std::string> arguments;
    std::string output;  // what standard output holds, when it is exact
  } cases[] = {
      {{"--output=-", "--host-paths"}, root + "/files/utils\n" + root + "/d\n"},
      {{"--explain"},
       "0\tlisted\t\tUTILS\tC:\\FILES\\UTILS\\\t" + root + "/files/utils\n"
       "1\tlisted\t\tETC\tF:\\ETC\\\t-\n"
       "2\tlisted\t\tSHADOW\tF:\\ETC\\SHADOW\\\t-\n"
       "3\tlisted\t\tCD\tD:\\\t" + root + "/d\n"},
      {{"--json"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    RunResult result = Run(c.arguments, {drives});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.standardOutput, Not(HasSubstr("/etc")));
    EXPECT_THAT(result.standardOutput, Not(HasSubstr("/ETC")));
    if (!c.output.empty()) {
      EXPECT_EQ(result.standardOutput, c.output);
    }
    EXPECT_THAT(DiagnosticLines(result.standardError), ElementsAre(named));
  }
  // The list itself names the directories as stored.
  RunResult list = Run({"--output=-"}, {drives});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.standardOutput,
            ListOf({"C:\\FILES\\UTILS\\", "F:\\ETC\\", "F:\\ETC\\SHADOW\\", "D:\\"}));
  EXPECT_EQ(list.standardError, "");
  // A data directory stored on F: is not taken from the host's root.
  ASSERT_TRUE(tree_.WriteFile("tg/config.tg", board_records::ConfigRecord("F:" + DosName(root).substr(2) + "\\TG\\DATA\\")));
  RunResult data = Run({"--output=-"}, {drives});
  EXPECT_EQ(data.exitCode, 103);
  EXPECT_EQ(data.standardOutput, "");
  EXPECT_THAT(DiagnosticLines(data.standardError),
              ElementsAre("arwalk: \"F:" + DosName(root).substr(2) +
                          "\\TG\\DATA\\FAREAS.DAT\": no host path; drive F: is not in "
                          "DOSDRIVES (map it as F=/host/directory, as the DOS emulator mounts "
                          "it)"));
  // Without DOSDRIVES the host's root is C:, as ever.
  ASSERT_TRUE(tree_.WriteFile("tg/config.tg", board_records::ConfigRecord(DosName(root) + "\\TG\\DATA\\")));
  MakeAreas({{"ETC", "C:\\ETC\\"}, {"UTILS", "C:" + DosName(root).substr(2) + "\\FILES\\UTILS\\"}});
  RunResult old = Run({"--output=-", "--host-paths"}, {"DOSDRIVES=", "TELEGARD=" + root + "/tg"});
  EXPECT_EQ(old.exitCode, 0);
  EXPECT_EQ(old.standardOutput, "/etc\n" + root + "/files/utils\n");
  EXPECT_EQ(old.standardError, "");
}

// "--output=/srv/my lists/areas.lst" is one name, not "--output=/srv/my"
// and a list "lists/areas.lst".
TEST_F(ListsAndDrivesTest, AnOutputOptionWithABlankWritesThatFileAndNoOther) {
  MakeBoard();
  ASSERT_TRUE(tree_.MakeDirectory("my lists"));
  ASSERT_TRUE(tree_.MakeDirectory("lists"));
  for (const std::string& name : {tree_.Path("my lists/areas.lst"), std::string("my lists/areas.lst")}) {
    SCOPED_TRACE(name);
    unlink(tree_.Path("my lists/areas.lst").c_str());
    RunResult result = Run({"--output=" + name});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(tree_.ReadFile("my lists/areas.lst"),
              ListOf({"C:\\FILES\\UTILS\\", "C:\\FILES\\SYSOP\\", "C:\\FILES\\BETA\\"}));
    EXPECT_EQ(DirectoryEntries(tree_.Path("lists")), (std::set<std::string>{".", ".."}));
    EXPECT_FALSE(Exists(tree_.Path("my")));
  }
}

// What goes to standard output has somewhere to go, or the run fails:
// closed standard output is a disk write error, 101, with a line that
// says so; with --output=- a run-time error's report stays out of the list.
TEST_F(ListsAndDrivesTest, AClosedStandardOutputFailsAndTheReportStaysOutOfTheList) {
  MakeBoard();
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--output=-"}, {"--output=-", "--host-paths"}, {"--explain"},
        {"--json"}, {"--check", "/X:x.lst"}}) {
    SCOPED_TRACE(arguments[0] + (arguments.size() > 1 ? " " + arguments[1] : ""));
    ASSERT_TRUE(tree_.WriteFile("x.lst", "SYSOP\r\n"));
    RunResult result = RunShell("exec \"$0\" \"$@\" >&-", arguments);
    EXPECT_EQ(result.exitCode, 101);
    EXPECT_THAT(DiagnosticLines(result.standardError),
                ElementsAre("arwalk: standard output is closed (>&-): what the run writes there "
                            "has nowhere to go"));
  }
  // A run-time error with the list on standard output: the report goes to
  // standard error.
  ASSERT_EQ(unlink(tree_.Path("tg/data/fareas.dat").c_str()), 0);
  for (const char* option : {"--output=-", "--json"}) {
    SCOPED_TRACE(option);
    RunResult failed = Run({option});
    EXPECT_EQ(failed.exitCode, 103);
    EXPECT_EQ(failed.standardOutput, "");
    EXPECT_THAT(ConsoleText(failed.standardError), testing::StartsWith("Runtime error 103 at "));
  }
}

// --explain writes the board's names as the locale reads them: UTF-8
// where it is UTF-8 (grep MÜSIK finds them), the board's own bytes
// elsewhere; control bytes stay \xHH either way.
TEST_F(ListsAndDrivesTest, ExplainWritesNamesInTheLocalesEncoding) {
  MakeAreas({{"M\x9ASIK\x01", "C:\\M\x9ASIK\\"}});
  const struct {
    const char* locale;
    std::string line;
  } cases[] = {
      {"LANG=C.UTF-8", "0\tlisted\t\tM\xC3\x9CSIK\\x01\tC:\\M\xC3\x9CSIK\\\t-\n"},
      {"LC_ALL=en_US.UTF-8", "0\tlisted\t\tM\xC3\x9CSIK\\x01\tC:\\M\xC3\x9CSIK\\\t-\n"},
      {"LANG=C", "0\tlisted\t\tM\x9ASIK\\x01\tC:\\M\x9ASIK\\\t-\n"},
      {"LANG=", "0\tlisted\t\tM\x9ASIK\\x01\tC:\\M\x9ASIK\\\t-\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    RunResult result = Run({"--explain"}, {c.locale});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, c.line);
  }
}

/// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// --json is one JSON object that python3 -m json.tool and jq read, whose
// areas say what --explain's table says; code page 437 text becomes
// UTF-8 with the PC's glyphs, a host path U+FFFD for each byte that is not
// UTF-8.
TEST_F(ListsAndDrivesTest, JsonIsTheExplainTableAsOneObject) {
  ASSERT_TRUE(tree_.MakeDirectory("files/Games"));
  ASSERT_TRUE(tree_.MakeDirectory("files/m\x9Asik"));
  MakeAreas({{"UTILS", "C:\\FILES\\UTILS\\"},
             {"SYSOP", "C:\\FILES\\SYSOP\\"},
             {"GAMES", "c:\\files\\games\\"},
             {"M\x9ASIK \"Q\"", "C:\\FILES\\M\x9ASIK\\"},
             {"WAREZ", "C:\\FILES\\UTILS\\"}});
  ASSERT_TRUE(tree_.WriteFile("in.lst", "games\n#:1\nUT*\nM*\n"));
  ASSERT_TRUE(tree_.WriteFile("out.lst", "sysop\r\n"));
  const std::vector<std::string> lists = {"/I:in.lst", "/X:out.lst"};
  std::vector<std::string> arguments = {"--json"};
  arguments.insert(arguments.end(), lists.begin(), lists.end());

  RunResult json = Run(arguments, {"LANG=C.UTF-8"});
  arguments[0] = "--explain";
  RunResult explain = Run(arguments, {"LANG=C.UTF-8"});

  ASSERT_EQ(json.exitCode, 0);
  EXPECT_EQ(json.standardError, "");
  ASSERT_TRUE(tree_.WriteFile("areas.json", json.standardOutput));
  RunResult parsed = RunWith("/bin/sh", {"-c", "python3 -m json.tool areas.json"}, {});
  EXPECT_EQ(parsed.exitCode, 0) << parsed.standardError;
  const std::string root = tree_.Root();
  // jq gives the fields in --explain's order; the host path that is not
  // UTF-8 is the one field that differs.
  const char* table =
      "jq -r '.areas[] | [(.number | tostring), .decision,"
      " (if .decided_by == null then \"\" else \"\\(.decided_by.file):\\(.decided_by.line):"
      "\\(.decided_by.entry)\" end), .name, .directory, (.host_directory // \"-\"),"
      " (.listed | tostring)] | join(\"\\t\")' areas.json";
  RunResult fields = RunWith("/bin/sh", {"-c", table}, {});
  ASSERT_EQ(fields.exitCode, 0) << fields.standardError;
  std::vector<std::string> expected = Lines(explain.standardOutput);
  ASSERT_EQ(expected.size(), 5u);
  const std::string invalid = root + "/files/m\x9Asik";
  const size_t at = expected[3].find(invalid);
  ASSERT_NE(at, std::string::npos);
  expected[3].replace(at, invalid.size(), root + "/files/m\xEF\xBF\xBDsik");
  for (size_t i = 0; i < expected.size(); ++i) {
    expected[i] += i == 0 || i == 2 || i == 3 ? "\ttrue" : "\tfalse";
  }
  EXPECT_EQ(Lines(fields.standardOutput), expected);
  EXPECT_THAT(expected[3], HasSubstr("M\xC3\x9CSIK \"Q\""));
  // The object's own fields.
  RunResult head = RunWith(
      "/bin/sh", {"-c", "jq -r '[.format, (.version | tostring), .data_directory] | join(\" \")' areas.json"}, {});
  EXPECT_EQ(head.standardOutput, "arwalk-areas 1 C:\\TG\\DATA\\\n");
}

// A host path goes out as UTF-8 where it is well formed, and each byte of
// it that is not becomes U+FFFD; the same bytes stored by the board are
// code page 437, each its PC glyph.
TEST_F(ListsAndDrivesTest, JsonGivesHostPathsAsUtf8AndTheBoardsTextAsItsGlyphs) {
  const std::string kReplacement = "\xEF\xBF\xBD";
  const struct {
    const char* name;
    std::string bytes;     // of the directory's last name, stored and on the host
    std::string host;      // how JSON gives the host's name
    std::string glyphs;    // how JSON gives the stored name
  } cases[] = {
      {"valid UTF-8 of four bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80",
       "\xE2\x89\xA1\xC6\x92\xC3\xBF\xC3\x87"},
      {"an overlong form", "\xC0\x80", kReplacement + kReplacement, "\xE2\x94\x94\xC3\x87"},
      {"a surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement,
       "\xCF\x86\xC3\xA1\xC3\x87"},
      {"cut short", "A\xE2\x82", "A" + kReplacement + kReplacement, "A\xCE\x93\xC3\xA9"},
      {"controls", "\x01\x7F", "\\u0001\\u007f", "\xE2\x98\xBA\xE2\x8C\x82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(tree_.MakeDirectory("files/" + c.bytes));
    MakeAreas({{"A", "C:\\FILES\\" + c.bytes + "\\"}});
    RunResult result = Run({"--json"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_THAT(result.standardOutput,
                HasSubstr("\"directory\": \"C:\\\\FILES\\\\" + c.glyphs + "\\\\\", "
                          "\"host_directory\": \"" + tree_.Root() + "/files/" + c.host + "\""));
  }
}

/// A drive map of a DOS emulator, and the same map as DOSDRIVES.
struct EmulatorCase {
  const char* name;
  const char* option;     // --dosbox-conf= or --dosemu-conf=
  std::string text;       // the configuration; ROOT stands for the board
  std::string dosDrives;  // the same map; ROOT as above
};

std::string WithRoot(std::string text, const std::string& root) {
  for (size_t at = text.find("ROOT"); at != std::string::npos; at = text.find("ROOT", at)) {
    text.replace(at, 4, root);
    at += root.size();
  }
  return text;
}

// Operators keep their drive map in the emulator's configuration: read
// from there, it gives the list that the same map in DOSDRIVES gives.
TEST_F(ListsAndDrivesTest, TheEmulatorsDriveMapGivesTheListThatDosdrivesGives) {
  ASSERT_TRUE(tree_.MakeDirectory("cd rom"));
  ASSERT_TRUE(tree_.MakeDirectory("cd rom/dos"));
  ASSERT_TRUE(tree_.MakeDirectory("cdrom"));
  ASSERT_TRUE(tree_.MakeDirectory("cdrom/dos"));
  MakeAreas({{"UTILS", "C:\\FILES\\UTILS\\"}, {"DOS", "D:\\DOS\\"}, {"ELSE", "E:\\X\\"}});
  const std::string board = "C=ROOT;D=ROOT/cd rom";
  const EmulatorCase cases[] = {
      {"dosbox, plain", "--dosbox-conf=",
       "[sdl]\noutput=surface\n[autoexec]\nmount c ROOT\nmount d \"ROOT/cd rom\"\nc:\n", board},
      {"dosbox, options and quotes", "--dosbox-conf=",
       "[autoexec]\r\n@MOUNT C \"ROOT\" -t dir -freesize 100\r\nZ:\\MOUNT.COM d \"ROOT/cd rom\" "
       "-t cdrom -label CD\r\n",
       board},
      {"dosbox, a mount outside [autoexec] and one taken back", "--dosbox-conf=",
       "[dosbox]\nmount e /nowhere\n[autoexec]\nmount c ROOT\nmount e ROOT\nmount -u e\n"
       "mount d \"ROOT/cd rom\"\n",
       board},
      {"dosbox, the first mount of a letter holds", "--dosbox-conf=",
       "[autoexec]\nmount c ROOT\nmount c /nowhere\nmount d \"ROOT/cd rom\"\n", board},
      {"dosemu, $_hdimage", "--dosemu-conf=",
       "# dosemu.conf\n$_hdimage = \"ROOT\"\n$_floppy_a = \"\"\n", "C=ROOT"},
      {"dosemu, lredir2 and lredir", "--dosemu-conf=",
       "$_hdimage = \"ROOT\"\nlredir2 D: LINUX\\FS\\ROOT/cdrom\nlredir e: linux\\fs/nowhere R\n"
       "lredir2 -d E:\n",
       "C=ROOT;D=ROOT/cdrom"},
      {"dosemu, a quoted target", "--dosemu-conf=",
       "$_hdimage = \"ROOT\" # the board\nlredir2 -n D: \"LINUX\\FS\\ROOT/cd rom\"\n",
       board},
  };
  const std::string root = tree_.Root();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(tree_.WriteFile("emulator.conf", WithRoot(c.text, root)));
    RunResult fromConfig =
        Run({std::string(c.option) + "emulator.conf", "--output=-", "--host-paths"},
            {"DOSDRIVES="});
    RunResult fromDosdrives =
        Run({"--output=-", "--host-paths"}, {"DOSDRIVES=" + WithRoot(c.dosDrives, root)});
    EXPECT_EQ(fromConfig.exitCode, 0) << fromConfig.standardError;
    EXPECT_EQ(fromConfig.standardOutput, fromDosdrives.standardOutput);
    EXPECT_THAT(fromConfig.standardOutput, HasSubstr(root + "/files/utils\n"));
    // E: is mapped by neither; the line names where a drive could be.
    EXPECT_THAT(DiagnosticLines(fromConfig.standardError),
                testing::Contains(HasSubstr("drive E: is not in DOSDRIVES or emulator.conf (map it as "
                                      "E=/host/directory")));
    EXPECT_THAT(DiagnosticLines(fromDosdrives.standardError),
                testing::Contains(HasSubstr("drive E: is not in DOSDRIVES (map it as E=")));
  }
  // DOSDRIVES wins letter by letter, and --verbose shows the map used.
  ASSERT_TRUE(tree_.WriteFile("dosbox.conf", WithRoot("[autoexec]\nmount c /nowhere\nmount d \"ROOT/cd rom\"\n", root)));
  RunResult both = Run({"--dosbox-conf=dosbox.conf", "--explain", "--verbose"});
  EXPECT_EQ(both.exitCode, 0);
  EXPECT_THAT(DiagnosticLines(both.standardError),
              testing::Contains("arwalk: drives: C=" + root + " (DOSDRIVES); D=" + root +
                                "/cd rom (dosbox.conf:3); host root E:"));
}

// A line of the map that cannot be read is named with its number, and the
// run ends before it opens anything: a guess would read another board.
TEST_F(ListsAndDrivesTest, AnUnreadableLineOfTheEmulatorsMapIsNamed) {
  MakeBoard();
  const struct {
    const char* option;
    std::string text;
    std::string line;
  } cases[] = {
      {"--dosbox-conf=", "[autoexec]\nmount c\n",
       "arwalk: x.conf:2: cannot read the line \"mount c\": no host directory (write it as a "
       "drive letter and an absolute host directory, or leave it out)"},
      {"--dosbox-conf=", "[autoexec]\n\nmount d relative/dir\n",
       "arwalk: x.conf:3: cannot read the line \"mount d relative/dir\": the host directory is "
       "not an absolute path (write it as a drive letter and an absolute host directory, or "
       "leave it out)"},
      {"--dosbox-conf=", "[AUTOEXEC]\nmount d \"/srv/cd\n",
       "arwalk: x.conf:2: cannot read the line \"mount d \"/srv/cd\": a quote that never "
       "closes (write it as a drive letter and an absolute host directory, or leave it out)"},
      {"--dosbox-conf=", "[autoexec]\nmount dd /srv\n",
       "arwalk: x.conf:2: cannot read the line \"mount dd /srv\": no drive letter (write it as a "
       "drive letter and an absolute host directory, or leave it out)"},
      {"--dosemu-conf=", "$_hdimage = \"~/.dosemu/drive_c\"\n",
       "arwalk: x.conf:1: cannot read the line \"$_hdimage = \"~/.dosemu/drive_c\"\": a home "
       "directory or variable is not expanded here (write it as a drive letter and an absolute "
       "host directory, or leave it out)"},
      {"--dosemu-conf=", "lredir2 d: \\\\server\\share\n",
       "arwalk: x.conf:1: cannot read the line \"lredir2 d: \\\\server\\share\": the "
       "target is not LINUX\\FS and a host directory (write it as a drive letter and an "
       "absolute host directory, or leave it out)"},
      {"--dosemu-conf=", "", "arwalk: \"missing.conf\": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string file = c.text.empty() ? "missing.conf" : "x.conf";
    if (!c.text.empty()) {
      ASSERT_TRUE(tree_.WriteFile("x.conf", c.text));
    }
    RunResult result = Run({std::string(c.option) + file, "areas.lst"}, {"DOSDRIVES="});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, c.line + "\n");
    EXPECT_FALSE(Exists(tree_.Path("areas.lst")));
  }
}

}  // namespace
}  // namespace e2e
