// Loading include and exclude lists, and what an entry selects.
#include "arwalk/area_filter.h"

#include <gtest/gtest.h>

#include "arwalk/run_state.h"
#include "lister_fixture.h"
#include "rt/io_status.h"
#include "rt/memory_pool.h"

namespace arwalk_test {
namespace {

using arwalk::AreaFilter;
using arwalk::ListEntry;

class AreaFilterTest : public ListerFixture {
 protected:
  AreaFilter list;

  void SetUp() override {
    StartLister();
    arwalk::ListBuffer = rt::GetMem(arwalk::kListBufferSize);
    list.entries = rt::GetMem(arwalk::kEntryBlockSize);
  }

  /// Loads a list file holding `bytes`; the exit code, or -1 when it
  /// returned.
  int Load(const std::string& bytes) {
    dos.AddFile("LIST.LST", bytes);
    return Halted([&] { arwalk::LoadAreaFilter(list, rt::MakeCounted("LIST.LST")); });
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> entries;
    for (uint16_t n = 1; n <= list.count; ++n) {
      ListEntry entry;
      rt::BlockRead(list.entries, arwalk::kEntrySize * (n - 1), &entry, arwalk::kEntrySize);
      entries.emplace_back(entry.Data(), entry.Length());
    }
    return entries;
  }

  bool Selects(const std::string& matchName, uint32_t areaIndex) const {
    return arwalk::MatchAreaFilter(list, matchName.data(), matchName.size(), areaIndex);
  }
};

struct ListFileCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> entries;
};

class ListFileTest : public AreaFilterTest, public testing::WithParamInterface<ListFileCase> {};

TEST_P(ListFileTest, GivesItsEntries) {
  EXPECT_EQ(Load(GetParam().bytes), -1);
  EXPECT_EQ(Entries(), GetParam().entries);
}

const std::string k300 = std::string(300, 'q');

INSTANTIATE_TEST_SUITE_P(
    Cases, ListFileTest,
    testing::Values(
        ListFileCase{"Empty", "", {}},
        ListFileCase{"CrLf", "games\r\nutil*\r\n", {"GAMES", "UTIL*"}},
        ListFileCase{"CrAlone", "A\rB\r", {"A", "B"}},
        ListFileCase{"NoLineEndAtTheEnd", "A\r\nB", {"A", "B"}},
        ListFileCase{"LoneLfIsACharacter",
                     "ONE\nTWO\nTHREE\nFOUR\n",
                     {std::string("ONE\nTWO\nTHREE\nFOUR\n").substr(0, 20)}},
        ListFileCase{"EndOfFileMarkEndsTheText",
                     "A\r\nB\x1A"
                     "C\r\nD\r\n",
                     {"A", "B"}},
        ListFileCase{"EmptyLinesAndBlanksKept", "\r\n X \r\n\r\n", {"", " X ", ""}},
        ListFileCase{"CutTo20", "abcdefghijklmnopqrstuvwxyz\r\n", {"ABCDEFGHIJKLMNOPQRST"}},
        ListFileCase{"LongLineSkipsItsRest", k300 + "\r\nNEXT\r\n", {std::string(20, 'Q'), "NEXT"}},
        ListFileCase{"OnlyAToZUpperCased", "\x84uml[a-z]\r\n", {"\x84UML[A-Z]"}}),
    [](const testing::TestParamInfo<ListFileCase>& info) { return info.param.name; });

// A list that cannot be read would publish what it keeps out: the run ends,
// naming it, whatever kept it from being opened.
TEST_F(AreaFilterTest, AListThatCannotBeOpenedEndsTheRunNamingIt) {
  const struct {
    const char* name;
    uint16_t status;  // of the open; 0: the file is simply missing
  } cases[] = {{"missing", 0}, {"no access", dos::kAccessDenied}, {"locked", dos::kGeneralFailure}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dos = dos::FakeDos();
    StartLister();
    dos.AddFile("C:\\X.LST", "ENTRY\r\n");
    if (c.status != 0) dos.ScriptOpens({c.status});
    const char* name = c.status == 0 ? "NONE\\X.LST" : "C:\\X.LST";
    EXPECT_EQ(Halted([&] { arwalk::LoadAreaFilter(list, rt::MakeCounted(name)); }), 1);
    EXPECT_EQ(ScreenLines(),
              std::vector<std::string>{std::string("Unable to open the list file \"") + name + "\"!"});
    EXPECT_EQ(dos.Opens().back().mode, 0) << "list files open read-only, compatibility mode";
  }
}

TEST_F(AreaFilterTest, AThousandLinesFitAndOneMoreIsRefused) {
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "A" + std::to_string(i) + "\r\n";
  EXPECT_EQ(Load(lines), -1);
  EXPECT_EQ(list.count, 1000);
  EXPECT_EQ(Entries().back(), "A999");

  list.count = 0;
  EXPECT_EQ(Load(lines + "EXTRA\r\n"), 1);
  EXPECT_EQ(ScreenLines(),
            std::vector<std::string>{"The list file \"LIST.LST\" holds more than 1000 entries!"});
}

TEST_F(AreaFilterTest, AReadFailureIsARunTimeError) {
  dos.FailReadsFrom(1, dos::kReadFault);
  EXPECT_EQ(Load("A\r\n"), 161);
}

struct SelectCase {
  const char* name;
  std::string entry;
  std::string matchName;
  uint32_t areaIndex;
  bool selects;
};

class SelectTest : public AreaFilterTest, public testing::WithParamInterface<SelectCase> {};

TEST_P(SelectTest, DecidesByPatternThenByNumber) {
  ASSERT_EQ(Load(GetParam().entry + "\r\n"), -1);
  EXPECT_EQ(Selects(GetParam().matchName, GetParam().areaIndex), GetParam().selects);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectTest,
    testing::Values(SelectCase{"PatternMatches", "*games", "PCGAMES", 3, true},
                    SelectCase{"MatchNameIsNotUpperCased", "utils", "Utils", 0, false},
                    SelectCase{"UpperCasedEntryMatches", "utils", "UTILS", 0, true},
                    SelectCase{"EmptyEntrySelectsEmptyName", "", "", 0, true},
                    SelectCase{"EmptyEntryIsNoNumber", "", "X", 0, false},
                    SelectCase{"TrailingBlankCounts", "UTILS ", "UTILS", 0, false},
                    SelectCase{"NumberZeroIsTheFirstRecord", "#:0", "X", 0, true},
                    SelectCase{"NumberFive", "#:5", "X", 5, true},
                    SelectCase{"OtherNumber", "#:5", "X", 6, false},
                    SelectCase{"LeadingZero", "#:05", "X", 5, false},
                    SelectCase{"TrailingBlankAfterNumber", "#:5 ", "X", 5, false},
                    SelectCase{"BlankBeforeColon", "# :5", "X", 5, false},
                    SelectCase{"StarAfterNumber", "#:1*", "X", 1, false},
                    SelectCase{"NumberEntryFirstTriedAsPattern", "#:5", "#:5", 9, true},
                    SelectCase{"HashColonAlone", "#:", "X", 0, false},
                    SelectCase{"LargeIndex", "#:70000", "X", 70000, true}),
    [](const testing::TestParamInfo<SelectCase>& info) { return info.param.name; });

TEST_F(AreaFilterTest, TheFirstSelectingEntryEndsTheSearchAcrossChunks) {
  std::string lines;
  for (int i = 0; i < 150; ++i) lines += "X" + std::to_string(i) + "\r\n";
  lines += "#:42\r\n";
  ASSERT_EQ(Load(lines), -1);
  EXPECT_TRUE(Selects("X149", 0));
  EXPECT_TRUE(Selects("NONE", 42));
  EXPECT_FALSE(Selects("NONE", 41));
}

TEST(TextRoutines, UpperTextAndNumberText) {
  EXPECT_EQ(arwalk::UpperText(rt::MakeCounted("azAZ09{}\xE1")), rt::MakeCounted("AZAZ09{}\xE1"));
  struct {
    int32_t value;
    const char* text;
  } numbers[] = {{0, "0"},
                 {5, "5"},
                 {65535, "65535"},
                 {-12, "-12"},
                 {INT32_MAX, "2147483647"},
                 {INT32_MIN, "-2147483648"}};
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.text);
    EXPECT_EQ(arwalk::NumberText(n.value), rt::MakeCounted(n.text));
  }
}

}  // namespace
}  // namespace arwalk_test
