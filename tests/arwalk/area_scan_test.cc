// The header copy, the scan of FAREAS.DAT and the decision for each area.
#include "arwalk/area_scan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "lister_fixture.h"

namespace arwalk_test {
namespace {

using board_records::AreaRecord;

const char kList[] = "C:\\LIST.TXT";

class AreaScanTest : public ListerFixture {
 protected:
  // The entries "#:0" to "#:4" of the tests below count these areas from 0, so PCGAMES is 0 and
  // AMIGA is 4, and a new or moved area shifts both those numbers and the expected lists. The set
  // holds two names that differ only in case, a path with trailing blanks, an empty path and a
  // path ending in a byte above 0x7F.
  std::vector<std::string> Board() {
    return {AreaRecord("PCGAMES", "C:\\FILES\\GAMES\\"), AreaRecord("UTILS", "C:\\FILES\\UTILS\\"),
            AreaRecord("Utils", "c:\\files\\lower  "), AreaRecord("DISK12", ""),
            AreaRecord("AMIGA", "D:\\AMIGA\\\xE9")};
  }
  // The whole file is compared byte for byte, so line ends count as well as paths.
  std::string List() const { return dos.FileBytes(kList); }
};

// The blanks after "lower" stay, and the empty path of DISK12 still gets its own line, an empty
// one.
TEST_F(AreaScanTest, WithoutListsEveryAreaIsWrittenAsStoredInFileOrder) {
  AddBoard(Board());
  EXPECT_EQ(RunLister({kList}), 0);
  EXPECT_EQ(List(),
            "C:\\FILES\\GAMES\\\r\nC:\\FILES\\UTILS\\\r\nc:\\files\\lower  \r\n\r\n"
            "D:\\AMIGA\\\xE9\r\n");
}

struct DecisionCase {
  const char* name;
  std::string include;  // empty: not given
  std::string exclude;
  std::string expected;
};

class DecisionTest : public AreaScanTest, public testing::WithParamInterface<DecisionCase> {};

TEST_P(DecisionTest, ChoosesTheAreas) {
  AddBoard(Board());
  std::vector<std::string> arguments = {kList};
  // An empty text leaves the option out altogether. A list file that is given but empty is another
  // case, which EmptyListFilesTakeNoPart covers.
  if (!GetParam().include.empty()) {
    dos.AddFile("C:\\INC.LST", GetParam().include);
    arguments.push_back("/I:C:\\INC.LST");
  }
  if (!GetParam().exclude.empty()) {
    dos.AddFile("C:\\EXC.LST", GetParam().exclude);
    arguments.push_back("/X:C:\\EXC.LST");
  }
  EXPECT_EQ(RunLister(arguments), 0);
  EXPECT_EQ(List(), GetParam().expected);
}

// In IncludeOnly, "*games" takes PCGAMES and "#:3" takes DISK12, whose empty path is the second,
// empty line. In ExcludeOnly, "utils" is upper-cased on loading and drops UTILS but not Utils,
// since area names keep their case; "[A-D]*" drops DISK12 and AMIGA. In
// BothIncludedAndNotExcluded, "*" takes all five, then 0, 4 and UTILS go, which leaves areas 2 and
// 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecisionTest,
    testing::Values(DecisionCase{"IncludeOnly", "*games\r\n#:3\r\n", "",
                                 "C:\\FILES\\GAMES\\\r\n\r\n"},
                    DecisionCase{"ExcludeOnly", "", "utils\r\n[A-D]*\r\n",
                                 "C:\\FILES\\GAMES\\\r\nc:\\files\\lower  \r\n"},
                    DecisionCase{"BothIncludedAndNotExcluded", "*\r\n", "#:0\r\n#:4\r\nUTILS\r\n",
                                 "c:\\files\\lower  \r\n\r\n"},
                    DecisionCase{"NotIncludedWhateverExcluded", "AMIGA\r\n", "NOTHING\r\n",
                                 "D:\\AMIGA\\\xE9\r\n"},
                    DecisionCase{"IncludedAndExcluded", "AMIGA\r\n", "AMIGA\r\n", ""}),
    [](const testing::TestParamInfo<DecisionCase>& info) { return info.param.name; });

TEST_F(AreaScanTest, EmptyListFilesTakeNoPart) {
  AddBoard(Board());
  dos.AddFile("C:\\EMPTY.LST", "");
  EXPECT_EQ(RunLister({kList, "/I:C:\\EMPTY.LST", "/X:C:\\EMPTY.LST"}), 0);
  std::string list = List();
  // One line end for each of the five areas: an empty include list that counted would select
  // nothing and leave the list empty.
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 5);
}

struct HeaderCase {
  const char* name;
  // When false the command line still names the file, so the case shows that a missing header is
  // passed over without a message or an error.
  bool present;
  std::string header;
  std::string expectedStart;
};

class HeaderTest : public AreaScanTest, public testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderTest, StartsTheList) {
  AddBoard({AreaRecord("A", "AREA")});
  if (GetParam().present) dos.AddFile("C:\\HEAD.TXT", GetParam().header);
  EXPECT_EQ(RunLister({kList, "/O:C:\\HEAD.TXT"}), 0);
  EXPECT_EQ(List(), GetParam().expectedStart + "AREA\r\n");
  EXPECT_TRUE(ScreenLines().empty());
}

const std::string k300(300, 'h');

// A header that exists is followed by two empty lines, even when it is empty itself; a missing one
// adds nothing. In Lines, the LF alone becomes CR LF and the unfinished last line gets a line end.
// In LongLineKeeps255, characters 256 to 300 are dropped and do not run on into a line of their
// own.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderTest,
    testing::Values(HeaderCase{"Missing", false, "", ""}, HeaderCase{"Empty", true, "", "\r\n\r\n"},
                    HeaderCase{"Lines", true, "Files of the board\r\n\r\n--\n--",
                               "Files of the board\r\n\r\n--\r\n--\r\n\r\n\r\n"},
                    HeaderCase{"LongLineKeeps255", true, k300 + "\r\nnext",
                               k300.substr(0, 255) + "\r\nnext\r\n\r\n\r\n"},
                    HeaderCase{"EndOfFileMarkEndsTheCopy", true, "one\r\ntw\x1Ao\r\nthree\r\n",
                               "one\r\ntw\r\n\r\n\r\n"}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

TEST_F(AreaScanTest, AnEmptyTableWritesOnlyTheHeader) {
  AddBoard({});
  dos.AddFile("C:\\HEAD.TXT", "TOP\r\n");
  EXPECT_EQ(RunLister({kList, "/O:C:\\HEAD.TXT"}), 0);
  EXPECT_EQ(List(), "TOP\r\n\r\n\r\n");
}

TEST_F(AreaScanTest, ATrailingPartOfARecordIsIgnored) {
  AddBoard({});
  // Two whole records and 100 bytes too few to make a third.
  dos.AddFile("C:\\TG\\DATA\\FAREAS.DAT",
              AreaRecord("A", "ONE") + AreaRecord("B", "TWO") + std::string(100, 'x'));
  EXPECT_EQ(RunLister({kList}), 0);
  EXPECT_EQ(List(), "ONE\r\nTWO\r\n");
}

TEST_F(AreaScanTest, AMissingTableIsRunTimeError103) {
  AddBoard({});
  dos.AddFile("C:\\TG\\CONFIG.TG", board_records::ConfigRecord("C:\\TG\\NODATA"));
  EXPECT_EQ(RunLister({kList}), 103);
  // The data directory is joined to the file name as it stands, with no backslash put between
  // them, so a directory configured without one gives this name.
  EXPECT_EQ(dos.Opens().back().name, "C:\\TG\\NODATAFAREAS.DAT");
  EXPECT_EQ(dos.StandardOutput().substr(0, 21), "Runtime error 103 at ");
}

TEST_F(AreaScanTest, ATableHeldByAnotherProgramTimesOut) {
  AddBoard(Board());
  std::vector<uint16_t> opens = {0, 0};  // CONFIG.TG and the list open at once
  // The 101 failures stand for every try at FAREAS.DAT; the two zeros before them let the earlier
  // opens succeed.
  opens.insert(opens.end(), 101, dos::kGeneralFailure);
  dos.ScriptOpens(opens);
  EXPECT_EQ(RunLister({kList}), 1);
  EXPECT_EQ(ScreenLines(),
            std::vector<std::string>{"TIme-Out trying to open \"C:\\TG\\DATA\\FAREAS.DAT\""});
  EXPECT_EQ(dos.Closes().back(), 5) << "the open list's handle is closed at exit";
  EXPECT_FALSE(dos.HasFile(kList));
}

TEST_F(AreaScanTest, AShortRecordReadIsRunTimeError100) {
  // The table is read ahead many records at a time: the first read of it
  // fills the block, the next comes short inside the table.
  AddBoard(std::vector<std::string>(200, AreaRecord("A", "C:\\A\\")));
  dos.ShortReadsFrom(3);  // CONFIG.TG, the first block of areas, then short
  // A read that comes short inside the table is an error, unlike the cut record at its very end,
  // which ATrailingPartOfARecordIsIgnored passes over.
  EXPECT_EQ(RunLister({kList}), 100);
  EXPECT_EQ(List(), "") << "text still in the buffer is not written after a run-time error";
}

TEST_F(AreaScanTest, AFailingWriteIsARunTimeErrorWithItsStatus) {
  AddBoard(Board());
  dos.FailWritesFrom(1, dos::kWriteFault);
  EXPECT_EQ(RunLister({kList}), 160);
  EXPECT_THAT(dos.StandardOutput(), testing::StartsWith("Runtime error 160 at "));
}

TEST_F(AreaScanTest, AFullDiskIsRunTimeError101) {
  // Each line takes 200 characters and CR LF, so the list would need 200 * 202 = 40400 bytes, far
  // more than the limit set below.
  std::vector<std::string> areas(200, AreaRecord("A", std::string(200, 'd')));
  AddBoard(areas);
  dos.LimitWrites(1000);
  EXPECT_EQ(RunLister({kList}), 101);
  EXPECT_FALSE(dos.HasFile(kList)) << "no list is better than a cut one";
}

}  // namespace
}  // namespace arwalk_test
