// Finding CONFIG.TG, reading the board's data directory, and the shared
// open with its retries.
#include "arwalk/board_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "arwalk/sharing_retry.h"
#include "lister_fixture.h"
#include "rt/io_status.h"
#include "rt/record_file.h"

namespace arwalk_test {
namespace {

using board_records::ConfigRecord;

// Tests compare this with the whole screen, blank lines included. The numbers in the text are not
// the order of the search: the current directory is tried before PATH.
const std::vector<std::string> kReport = {
    "Unable to locate CONFIG.TG!",
    "",
    "Your CONFIG.TG file MUST be in one of these locations:",
    "",
    "    1) The directory specified by the TELEGARD environment variable",
    "    2) Any directory in your PATH",
    "    3) The current directory",
};

std::string DataDirectoryText(const arwalk::BoardConfigRecord& config) {
  rt::String255 directory = arwalk::DataDirectory(config);
  return std::string(directory.Data(), directory.Length());
}

// A test sets up the environment and files, calls Locate, then checks its result, the names opened
// and the record left in config.
class LocateBoardConfigTest : public ListerFixture {
 protected:
  /// Runs LocateBoardConfig alone; the exit code, or -1 when it returned.
  int Locate() {
    // The run time is started on every call, so a test can call Locate in a loop after replacing
    // the fake DOS.
    StartLister();
    return Halted([this] { arwalk::LocateBoardConfig(config); });
  }
  // The qualified name is needed: inside the class the plain one finds this member, which hides
  // the function outside.
  std::string DataDirectoryText() const { return arwalk_test::DataDirectoryText(config); }
  /// The record read, as the main routine owns it.
  arwalk::BoardConfigRecord config{};
  // This is the first open attempted, successful or not; "" means that none was made. In a loop it
  // shows the current round only if dos was replaced first.
  std::string OpenedName() const { return dos.Opens().empty() ? "" : dos.Opens()[0].name; }
};

struct TelegardCase {
  const char* name;
  std::string value;
  std::string expected;
};

class TelegardTest : public LocateBoardConfigTest,
                     public testing::WithParamInterface<TelegardCase> {};

TEST_P(TelegardTest, NamesTheFileWithOneBackslashAndNoSearch) {
  dos.SetEnv("TELEGARD", GetParam().value);
  // The file exists only under the expected name, so a wrongly joined one would end in an error.
  dos.AddFile(GetParam().expected, ConfigRecord("D:\\DATA\\"));
  EXPECT_EQ(Locate(), -1);
  EXPECT_EQ(OpenedName(), GetParam().expected);
  // No attribute query means that the file was opened directly, without checking first that it is
  // there.
  EXPECT_EQ(dos.AttributeQueries(), 0);
  EXPECT_EQ(DataDirectoryText(), "D:\\DATA\\");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelegardTest,
    testing::Values(TelegardCase{"NoBackslash", "C:\\TG", "C:\\TG\\CONFIG.TG"},
                    TelegardCase{"TrailingBackslash", "C:\\TG\\", "C:\\TG\\CONFIG.TG"},
                    TelegardCase{"DriveAlone", "D:", "D:\\CONFIG.TG"},
                    TelegardCase{"RelativeStaysRelative", "tg", "tg\\CONFIG.TG"}),
    [](const testing::TestParamInfo<TelegardCase>& info) { return info.param.name; });

TEST_F(LocateBoardConfigTest, TelegardWithoutTheFileGivesTheReportAtOnce) {
  dos.SetEnv("TELEGARD", "C:\\EMPTY");
  dos.AddDirectory("C:\\EMPTY");
  // A search would find this file, so exit code 1 shows that a set TELEGARD rules out every other
  // place.
  dos.AddFile("CONFIG.TG", ConfigRecord("C:\\"));  // in the current directory
  EXPECT_EQ(Locate(), 1);
  EXPECT_EQ(ScreenLines(), kReport);
  EXPECT_EQ(dos.AttributeQueries(), 0);
}

TEST_F(LocateBoardConfigTest, AnEmptyTelegardIsAsIfUnset) {
  dos.SetEnv("TELEGARD", "");
  // The directory is given in small letters, yet the name opened is in capitals, as the search
  // expands what it finds.
  dos.SetCurrentDirectory('C', "bbs");
  dos.AddDirectory("C:\\BBS");
  dos.AddFile("C:\\BBS\\CONFIG.TG", ConfigRecord("C:\\BBS\\"));
  EXPECT_EQ(Locate(), -1);
  EXPECT_EQ(OpenedName(), "C:\\BBS\\CONFIG.TG");
}

TEST_F(LocateBoardConfigTest, TheCurrentDirectoryComesBeforePath) {
  dos.SetCurrentDirectory('C', "WORK");
  dos.AddDirectory("C:\\WORK");
  dos.AddDirectory("C:\\ON\\PATH");
  // The two records name different data directories, which tells afterwards which file was read.
  dos.AddFile("C:\\WORK\\CONFIG.TG", ConfigRecord("HERE\\"));
  dos.AddFile("C:\\ON\\PATH\\CONFIG.TG", ConfigRecord("THERE\\"));
  dos.SetEnv("PATH", "C:\\ON\\PATH");
  EXPECT_EQ(Locate(), -1);
  EXPECT_EQ(DataDirectoryText(), "HERE\\");
}

TEST_F(LocateBoardConfigTest, PathIsSearchedInOrderAndTheNameExpandedInCapitals) {
  dos.AddDirectory("C:\\FIRST");
  dos.AddDirectory("C:\\SECOND");
  dos.AddFile("C:\\FIRST\\CONFIG.TG", ConfigRecord("FIRST\\"));
  dos.AddFile("C:\\SECOND\\CONFIG.TG", ConfigRecord("SECOND\\"));
  // The first entry does not exist, and the second resolves through ".." to C:\SECOND. It wins
  // over C:\FIRST, which holds the file too but comes later.
  dos.SetEnv("PATH", "c:\\none;c:\\first\\..\\second;c:\\first");
  EXPECT_EQ(Locate(), -1);
  EXPECT_EQ(OpenedName(), "C:\\SECOND\\CONFIG.TG");
  EXPECT_EQ(DataDirectoryText(), "SECOND\\");
}

TEST_F(LocateBoardConfigTest, EntriesEndingInBackslashOrColonGetNoFurtherSeparator) {
  struct {
    const char* path;
    const char* file;
    const char* opened;
  } cases[] = {{"C:\\BOARD\\", "C:\\BOARD\\CONFIG.TG", "C:\\BOARD\\CONFIG.TG"},
               {"D:", "D:\\CONFIG.TG", "D:\\CONFIG.TG"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // OpenedName looks at the first open in the log, so each round needs an empty one.
    dos = dos::FakeDos();
    dos.AddDirectory("C:\\BOARD");
    dos.AddFile(c.file, ConfigRecord("X\\"));
    dos.SetEnv("PATH", c.path);
    EXPECT_EQ(Locate(), -1);
    EXPECT_EQ(OpenedName(), c.opened);
  }
}

TEST_F(LocateBoardConfigTest, ADirectoryNamedConfigTgIsPassedOver) {
  dos.AddDirectory("CONFIG.TG");  // in the current directory
  dos.AddDirectory("C:\\A");
  // A check that the name merely exists would stop here or in the current directory; the
  // attributes must tell a directory from a file.
  dos.AddDirectory("C:\\A\\CONFIG.TG");
  dos.AddDirectory("C:\\B");
  dos.AddFile("C:\\B\\CONFIG.TG", ConfigRecord("B\\"));
  dos.SetEnv("PATH", "C:\\A;C:\\B");
  EXPECT_EQ(Locate(), -1);
  EXPECT_EQ(OpenedName(), "C:\\B\\CONFIG.TG");
}

TEST_F(LocateBoardConfigTest, NothingLeadingToTheFileGivesTheSevenLineReport) {
  dos.SetCurrentDirectory('C', "WORK");
  dos.SetEnv("PATH", "C:\\DOS;C:\\UTIL");
  EXPECT_EQ(Locate(), 1);
  EXPECT_EQ(ScreenLines(), kReport);
  EXPECT_EQ(OpenedName(), "C:\\WORK\\");  // the empty result expands to the directory
  for (int row = 0; row < 7; ++row) {
    EXPECT_EQ(console::CurrentScreen().At(row, 0).attribute, 0x07) << "attribute before the run";
  }
}

TEST_F(LocateBoardConfigTest, AShortOrEmptyConfigIsRunTimeError100) {
  // 7075 is one byte short of the 7076-byte record: a partial record counts as a failed read, just
  // like an empty file.
  for (size_t size : {size_t{0}, size_t{7075}}) {
    SCOPED_TRACE(size);
    dos = dos::FakeDos();
    dos.AddFile("CONFIG.TG", std::string(size, 'x'));
    EXPECT_EQ(Locate(), 100);
    EXPECT_THAT(dos.StandardOutput(),
                testing::MatchesRegex("Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"));
  }
}

TEST_F(LocateBoardConfigTest, OfALongerConfigTheFirst7076BytesAreRead) {
  std::string record = ConfigRecord("C:\\TG\\DATA\\", 'z') + "TRAILING BYTES";
  dos.AddFile("CONFIG.TG", record);
  EXPECT_EQ(Locate(), -1);
  // The string is built with a count because the record may hold zero bytes. The extra bytes at
  // the end of the file cause no error.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(config.bytes), 7076),
            record.substr(0, 7076));
}

// A name is never cut: a shorter one could be another file.
TEST_F(LocateBoardConfigTest, ANameTooLongToHoldWholeIsRefused) {
  const struct {
    const char* name;
    // The limit is 255. In the first case 250 + 1 for the backslash + 9 for CONFIG.TG makes 260;
    // in the second the value alone is 256. In the third the directory has 3 + 243 + 1 = 247
    // characters, and FAREAS.DAT makes it 257.
    std::string telegard, path, dataDirectory;
    const char* message;
  } cases[] = {
      {"TELEGARD and CONFIG.TG", std::string(250, 'T'), "", "", "CONFIG.TG"},
      {"TELEGARD alone", std::string(256, 'T'), "", "", "CONFIG.TG"},
      {"data directory and FAREAS.DAT", "C:\\TG", "", "C:\\" + std::string(243, 'D') + "\\",
       "FAREAS.DAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dos = dos::FakeDos();
    dos.SetEnv("TELEGARD", c.telegard);
    dos.AddDirectory("C:\\TG");
    dos.AddFile("C:\\TG\\CONFIG.TG", ConfigRecord(c.dataDirectory));
    // The third case fails here as well, so the length of the FAREAS.DAT name is checked while the
    // board is being located, not when that file is opened.
    EXPECT_EQ(Locate(), 1);
    EXPECT_EQ(ScreenLines(), std::vector<std::string>{std::string("The name of ") + c.message +
                                                      " is longer than 255 characters!"});
  }
}

TEST_F(LocateBoardConfigTest, ADataDirectoryThatJustFitsNamesFareasWhole) {
  // The full name has exactly 255 characters, the longest that is accepted.
  std::string directory = "C:\\" + std::string(241, 'D') + "\\";  // 245 + 10 characters
  dos.AddFile("CONFIG.TG", ConfigRecord(directory));
  EXPECT_EQ(Locate(), -1);
  EXPECT_EQ(std::string(arwalk::AreaFileName(config).text), directory + "FAREAS.DAT");
}

// PATH keeps 255 characters; the entry the cut runs through is not
// searched, as a shorter name could be another directory.
TEST_F(LocateBoardConfigTest, APathLongerThan255KeepsItsWholeEntries) {
  // Each entry has 133 characters. The first and its semicolon take 134 of the 255, which leaves
  // 121 for the second.
  std::string first = "C:\\" + std::string(130, 'A');
  std::string second = "C:\\" + std::string(130, 'B');
  dos.AddDirectory(first);
  dos.AddDirectory(second);
  dos.AddDirectory(second.substr(0, 255 - first.size() - 1));  // the cut entry's name
  // Both the cut name and the whole one hold a CONFIG.TG, so a search of either would succeed and
  // fail the test.
  dos.AddFile(second.substr(0, 255 - first.size() - 1) + "\\CONFIG.TG", ConfigRecord("C:\\"));
  dos.AddFile(second + "\\CONFIG.TG", ConfigRecord("C:\\"));
  dos.SetEnv("PATH", first + ";" + second);
  EXPECT_EQ(Locate(), 1) << "neither the cut entry nor a refusal of the whole PATH";
  EXPECT_EQ(ScreenLines(), kReport);
  EXPECT_EQ(dos.AttributeQueries(), 2) << "the name alone, then the first entry";
}

TEST_F(LocateBoardConfigTest, APathEntryTooLongToHoldTheNameIsPassedOver) {
  // The entry has 248 characters and would need 258 with "\CONFIG.TG". The whole PATH is 248 + 1 +
  // 6 = 255, so C:\BBS is not cut. Unlike a TELEGARD that is too long, such an entry does not end
  // the run.
  std::string longEntry = "C:\\" + std::string(245, 'P');
  dos.AddDirectory(longEntry);
  dos.AddDirectory("C:\\BBS");
  dos.AddFile("C:\\BBS\\CONFIG.TG", ConfigRecord("C:\\DATA\\"));
  dos.SetEnv("PATH", longEntry + ";C:\\BBS");
  dos.SetCurrentDirectory('C', "EMPTY");
  dos.AddDirectory("C:\\EMPTY");
  EXPECT_EQ(Locate(), -1);
  EXPECT_EQ(OpenedName(), "C:\\BBS\\CONFIG.TG");
  EXPECT_EQ(dos.AttributeQueries(), 2) << "the name alone, then C:\\BBS; never a cut name";
}

class OpenSharedTest : public ListerFixture {
 protected:
  rt::RecordFile file;
  void SetUp() override {
    // Two records of 411 bytes, so that a successful open can be checked by its record count.
    dos.AddFile("C:\\TG\\FAREAS.DAT", std::string(411 * 2, 'a'));
    StartLister();
    rt::AssignRecords(file, "C:\\TG\\FAREAS.DAT", 16);
  }
  int Open() {
    // The result is -1 whenever OpenShared returns, even if the open failed; rt::IOResult tells
    // the two apart.
    return Halted([&] { arwalk::OpenShared(file, 411, dos::kReadOnlyDenyNone); });
  }
};

TEST_F(OpenSharedTest, SucceedsAfter100FailuresWithStatus162) {
  // Once the 100 scripted failures are used up, the 101st open goes through.
  dos.ScriptOpens(std::vector<uint16_t>(100, dos::kGeneralFailure));
  // A value other than the usual 2 shows that the caller's mode is put back and not merely reset.
  rt::FileMode() = 0x22;
  EXPECT_EQ(Open(), -1);
  EXPECT_EQ(rt::IOResult(), 0);
  EXPECT_EQ(dos.Opens().size(), 101u);
  EXPECT_EQ(dos.SleptMilliseconds(), 100 * arwalk::kSharingPauseMs) << "a pause between attempts";
  EXPECT_EQ(dos.Opens().back().mode, 0x40);
  EXPECT_EQ(rt::FileMode(), 0x22);
  EXPECT_EQ(rt::RecordCount(file), 2u);
  EXPECT_TRUE(ScreenLines().empty());
}

TEST_F(OpenSharedTest, GivesUpAfter101AttemptsWithTheTimeOutLine) {
  // More failures are scripted than attempts are allowed, so it is the limit that ends the loop:
  // one first try and 100 more.
  dos.ScriptOpens(std::vector<uint16_t>(200, dos::kGeneralFailure));
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(dos.Opens().size(), 101u);
  EXPECT_GE(dos.SleptMilliseconds(), 1000u) << "a lock held for a second is waited out";
  EXPECT_EQ(ScreenLines(),
            std::vector<std::string>{"TIme-Out trying to open \"C:\\TG\\FAREAS.DAT\""});
  EXPECT_EQ(rt::FileMode(), 2);
}

TEST_F(OpenSharedTest, AnotherFailureIsNotRetriedAndStaysPending) {
  // Only the sharing failure is worth waiting for. For another status there is one attempt and no
  // pause, and the status is left for the caller to read.
  dos.ScriptOpens({dos::kFileNotFound});
  EXPECT_EQ(Open(), -1);
  EXPECT_EQ(dos.Opens().size(), 1u);
  EXPECT_EQ(dos.SleptMilliseconds(), 0u);
  EXPECT_EQ(rt::IOResult(), dos::kFileNotFound);
}

TEST_F(OpenSharedTest, WithoutSharingTheModeIsReadWriteCompatibility) {
  dos.SetShareInstalled(false);
  // SetUp has already started the program with sharing in place, so the detection has to run again
  // to notice the change.
  arwalk::DetectShare();
  dos.AddFile("C:\\TG\\FAREAS.DAT", "", dos::kReadOnly);
  EXPECT_EQ(Open(), -1);
  // The mode asked for was read-only with sharing; without sharing it is replaced by 2.
  EXPECT_EQ(dos.Opens()[0].mode, 2);
  EXPECT_EQ(rt::IOResult(), dos::kAccessDenied);  // a read-only file, opened for writing
  EXPECT_EQ(dos.Opens().size(), 1u);
}

TEST_F(OpenSharedTest, ANameIsKeptWhole) {
  std::string name = "C:\\" + std::string(200, 'N');
  rt::AssignRecords(file, name.data(), name.size());
  dos.ScriptOpens(std::vector<uint16_t>(101, dos::kGeneralFailure));
  EXPECT_EQ(Open(), 1);
  EXPECT_EQ(dos.Opens()[0].name, name);
  std::string shown;
  // The message is 25 + 203 + 1 = 229 characters and runs over three rows of 80. Both breaks fall
  // inside the run of N, so joining the rows loses no blanks.
  for (int row = 0; row < 3; ++row) shown += ScreenRow(row);
  EXPECT_EQ(shown, "TIme-Out trying to open \"" + name + "\"");
}

}  // namespace
}  // namespace arwalk_test
