// Loading include and exclude lists, and what an entry selects.
#include "arwalk/area_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>

#include "arwalk/run_state.h"
#include "arwalk/lists/list_automaton.h"
#include "arwalk/lists/list_sets.h"
#include "arwalk/lists/wildcard.h"
#include "lister_fixture.h"
#include "rt/io_status.h"
#include "rt/memory_pool.h"
#include "tests/arwalk/area_filter_model.h"
#include "tests/common/splitmix64.h"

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
        ListFileCase{"LfAloneEndsALine", "one\ntwo\n\nfour", {"ONE", "TWO", "", "FOUR"}},
        ListFileCase{"MixedLineEnds", "A\r\nB\nC\rD\n\r\n", {"A", "B", "C", "D", ""}},
        ListFileCase{"EndOfFileMarkEndsTheText",
                     "A\r\nB\x1A"
                     "C\r\nD\r\n",
                     {"A", "B"}},
        ListFileCase{"EmptyLinesAndBlanksKept", "\r\n X \r\n\r\n", {"", " X ", ""}},
        ListFileCase{"CutTo20", "abcdefghijklmnopqrstuvwxyz\r\n", {"ABCDEFGHIJKLMNOPQRST"}},
        ListFileCase{"LongLineSkipsItsRest", k300 + "\r\nNEXT\r\n", {std::string(20, 'Q'), "NEXT"}},
        ListFileCase{"OnlyAToZUpperCased", "\x84uml[a-z]\r\n", {"\x84UML[A-Z]"}},
        // A byte-order mark at the very start is part of no entry; one
        // anywhere else is three bytes of the entry, as code page 437.
        ListFileCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBFsysop\r\n\xEF\xBB\xBFx\r\n",
                     {"SYSOP", "\xEF\xBB\xBFX"}},
        ListFileCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", {""}},
        ListFileCase{"HalfAByteOrderMarkKept", "\xEF\xBBx\r\n", {"\xEF\xBBX"}}),
    [](const testing::TestParamInfo<ListFileCase>& info) { return info.param.name; });

// What --check tells of a list beside its entries: a byte-order mark
// skipped, and the entries whose lines were longer than an entry.
TEST_F(AreaFilterTest, TheLoadKeepsWhatTheFileShowedBesideTheEntries) {
  EXPECT_EQ(Load("\xEF\xBB\xBF" "a\r\n" + std::string(21, 'b') + "\r\n" +
                 std::string(20, 'c') + "\r\n"),
            -1);
  EXPECT_TRUE(list.byteOrderMarkSkipped);
  EXPECT_FALSE(arwalk::EntryWasCut(list, 1));
  EXPECT_TRUE(arwalk::EntryWasCut(list, 2));
  EXPECT_FALSE(arwalk::EntryWasCut(list, 3));
  EXPECT_TRUE(arwalk::EntrySelectsArea(list, 1, "A", 1, 0));
  EXPECT_FALSE(arwalk::EntrySelectsArea(list, 1, "a", 1, 0));
}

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
    EXPECT_EQ(ScreenLines(), std::vector<std::string>{
                                 std::string("Unable to open the list file \"") + name + "\"!"});
    EXPECT_EQ(dos.Opens().back().mode, 0) << "list files open read-only, compatibility mode";
  }
}

TEST_F(AreaFilterTest, AThousandLinesFitAndOneMoreIsRefused) {
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines.append("A").append(std::to_string(i)).append("\r\n");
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
  for (int i = 0; i < 150; ++i) lines.append("X").append(std::to_string(i)).append("\r\n");
  lines += "#:42\r\n";
  ASSERT_EQ(Load(lines), -1);
  EXPECT_TRUE(Selects("X149", 0));
  EXPECT_TRUE(Selects("NONE", 42));
  EXPECT_FALSE(Selects("NONE", 41));
}

/// Lists, names and area indexes for the comparison with the plain test
/// (from a generator that repeats). Entries hold no lower-case letter,
/// CR or end-of-file mark, so that a list file gives them back unchanged.
class ListGenerator : public areawalk_test::SplitMix64 {
 public:
  explicit ListGenerator(uint64_t seed) : SplitMix64(seed) {}

  std::string Entry() {
    static const char* const kWords[] = {"",   "A",     "AB", "PC", "GAMES", "PC-GAMES",
                                         "UT", "UTILS", "#",  "#:", "]",     "\x84X"};
    static const char* const kTokens[] = {
        "*",       "*", "?",   "[?]",   "[A-C]", "[!B]", "[]", "[A-]", "[--]",   "[",
        "A",       "B", "S",   "-",     "]",     "!",    "#",  ":",    "[A-]B]", "\x80",
        "[!A-]X]", " ", "[S]", "[A-A]", "[AS]",  "[!S]", "SA", "??"};
    std::string entry;
    switch (Below(8)) {
      case 0:
        entry = Pick(kWords);
        break;
      case 1:
        entry = Number();
        break;
      case 2:
        entry = std::string(Pick(kWords)) + Pick(kTokens) + Pick(kWords);
        break;
      case 3:
        entry = std::string("*") + Pick(kWords);
        break;
      case 4:
        entry = std::string(Pick(kWords)) + "*";
        break;
      default:
        for (size_t n = Below(7); n > 0; --n) entry += Below(3) == 0 ? Pick(kWords) : Pick(kTokens);
    }
    return entry.substr(0, arwalk::kEntryLength);
  }

  /// "#:" and a number text, well formed or not.
  std::string Number() {
    static const char* const kForms[] = {"#:%u",  "#:%u",  "#:%u",  "#:0%u", "#:%u ",
                                         "#:-%u", "# :%u", "#:%u*", "#:"};
    char text[40];
    std::snprintf(text, sizeof text, Pick(kForms), static_cast<unsigned>(SmallIndex()));
    return text;
  }

  uint32_t SmallIndex() { return Below(4) == 0 ? static_cast<uint32_t>(Below(70000)) : Below(12); }

  uint32_t Index(const std::vector<std::string>& entries) {
    size_t roll = Below(10);
    if (roll < 6) return SmallIndex();
    if (roll < 9 && !entries.empty()) {
      const std::string& entry = entries[Below(entries.size())];
      if (entry.size() > 2)
        return static_cast<uint32_t>(std::strtoul(entry.c_str() + 2, nullptr, 10));
    }
    // Past 2^31 the number text is negative.
    return Below(2) == 0 ? 0u - SmallIndex() : static_cast<uint32_t>(Next());
  }

  /// A name that the entry could well select: its wildcards filled in, now
  /// and then a character changed, dropped or put in.
  std::string NameFor(const std::string& entry) {
    static const char kFill[] = {'A', 'B', 'C', 'S', 'X', 'a', ']', '-', '#', ':', '5', ' '};
    std::string name;
    for (char c : entry) {
      size_t roll = Below(12);
      if (roll == 0) continue;
      if (roll == 1) name += Pick(kFill);
      if (c == '*') {
        for (size_t n = Below(4); n > 0; --n) name += Pick(kFill);
      } else if (c == '?' || c == '[' || c == ']') {
        name += Below(2) == 0 ? Pick(kFill) : c;
      } else {
        name += c;
      }
    }
    return name;
  }

  std::string Name(const std::vector<std::string>& entries) {
    if (entries.empty() || Below(5) == 0) return NameFor(Entry());
    return NameFor(entries[Below(entries.size())]);
  }
};

/// True when the automaton takes the entry, and it does not match every
/// name (as `*` and `?*` do, which the index answers at once).
bool TakenByAutomaton(arwalk::ListAutomaton& automaton, const std::string& entry) {
  automaton.Clear();
  automaton.Add(entry.data(), entry.size());
  automaton.Seal();
  return automaton.Ready() && entry.find_first_not_of("*?") != std::string::npos;
}

std::string ListFile(const std::vector<std::string>& entries) {
  std::string bytes;
  for (const std::string& entry : entries) bytes += entry + "\r\n";
  return bytes;
}

// The list's index only chooses which entries are tested, and the list's
// automaton runs them all at once: over lists short and full, with the
// automaton and without, the answer is the plain test's for every (name,
// index), and the first selecting entry found is the plain test's first.
TEST_F(AreaFilterTest, AgreesWithThePlainTestOnGeneratedLists) {
  static arwalk::ListAutomaton automaton;
  static arwalk::ListSets sets;
  ListGenerator generator(0xA12E'AF11'7E25'0001ull);
  size_t asked = 0;
  size_t selected = 0;
  size_t byAutomaton = 0;
  size_t withBeside = 0;
  size_t withBadEntries = 0;
  uint32_t restarts = 0;
  for (int round = 0; round < 1200; ++round) {
    const size_t size = round % 100 == 99 ? arwalk::kMaxListEntries : 1 + generator.Below(40);
    // Every other list is made of entries the automaton takes, none of
    // them selecting every name, so that the automaton answers for it,
    // and of a few it cannot take (as `[A-]B]`, tried beside it) or that
    // can match nothing (as `[A-Z`). Every fourth list it answers with
    // room for two states only, dropping them on nearly every step.
    const bool forAutomaton = round % 2 == 0;
    automaton.LimitMemory(round % 4 == 0 ? 0 : ~0u, round % 4 == 0 ? 0 : ~0u);
    std::vector<std::string> entries;
    size_t notTaken = 0;
    bool bad = false;
    while (entries.size() < size) {
      const std::string entry = generator.Entry();
      const bool nothing = arwalk::CanMatchNothing(entry.data(), entry.size());
      if (forAutomaton && !TakenByAutomaton(automaton, entry) &&
          (entry.find_first_not_of("*?") == std::string::npos || notTaken++ >= 6)) {
        continue;
      }
      bad = bad || nothing;
      entries.push_back(entry);
    }
    list.count = 0;
    list.engine.UseAutomaton(forAutomaton ? &automaton : nullptr);
    // The sets read once at load, or read as they come, by turns.
    list.engine.UseSets(round % 3 != 2 ? &sets : nullptr);
    ASSERT_EQ(Load(ListFile(entries)), -1);
    if (list.engine.ByAutomaton()) {
      ++byAutomaton;
      if (list.engine.BesideCount() > 0) ++withBeside;
      if (bad) ++withBadEntries;
    }
    ASSERT_EQ(Entries(), entries);
    for (int query = 0; query < 400; ++query) {
      const std::string name = generator.Name(entries);
      const uint32_t areaIndex = generator.Index(entries);
      const bool expected = ModelListSelects(entries, name, areaIndex);
      if (Selects(name, areaIndex) != expected) {
        std::string shown;
        for (const std::string& entry : entries) shown += "`" + entry + "` ";
        FAIL() << "name `" << name << "` index " << areaIndex << " should "
               << (expected ? "" : "not ") << "be selected by " << shown;
      }
      uint16_t first = 0;
      for (size_t i = 0; i < entries.size() && first == 0; ++i) {
        if (ModelEntrySelects(entries[i], name, areaIndex)) first = static_cast<uint16_t>(i + 1);
      }
      ASSERT_EQ(arwalk::FindSelectingEntry(list, name.data(), name.size(), areaIndex), first)
          << "name `" << name << "` index " << areaIndex;
      ++asked;
      if (expected) ++selected;
    }
    if (list.engine.ByAutomaton()) restarts += automaton.Restarts();
  }
  automaton.LimitMemory(~0u, ~0u);
  // Both answers must come often enough for the comparison to mean anything,
  // and the automaton must have answered for many of the lists.
  EXPECT_GT(selected, asked / 10);
  EXPECT_LT(selected, asked - asked / 10);
  EXPECT_GT(byAutomaton, 200u);
  EXPECT_GT(withBeside, 50u);
  EXPECT_GT(withBadEntries, 50u);
  EXPECT_GT(restarts, 10000u);
}

// Entries that keep track of where each of many letters stood make a new
// state of the automaton for nearly every name: once its states fill its
// memory it drops them and makes them again, the same answers, and keeps
// answering for the rest of the run.
TEST_F(AreaFilterTest, AnAutomatonWhoseMemoryFillsStartsOverAndKeepsAnswering) {
  static arwalk::ListAutomaton automaton;
  std::vector<std::string> entries;
  for (char letter = 'A'; letter <= 'T'; ++letter)
    entries.push_back(std::string("*") + letter + "??????????[YZ]");
  list.engine.UseAutomaton(&automaton);
  ASSERT_EQ(Load(ListFile(entries)), -1);
  ASSERT_TRUE(list.engine.ByAutomaton());
  areawalk_test::SplitMix64 random(0x6A7E);
  size_t selected = 0;
  for (int query = 0; query < 20000; ++query) {
    std::string name;
    for (int n = 0; n < 24; ++n) name += static_cast<char>('A' + random.Below(20));
    if (random.Below(4) == 0) name += 'Z';
    const bool expected = ModelListSelects(entries, name, 0);
    ASSERT_EQ(Selects(name, 0), expected) << name;
    selected += expected;
  }
  EXPECT_TRUE(automaton.Ready());
  EXPECT_GT(automaton.Restarts(), 0u);
  EXPECT_GT(selected, 100u);
}

// An entry that can match nothing is left out of the index and the
// automaton, and the rest of the list is answered as without it: by the
// automaton, where the entry alone would have kept it out, and with the
// same first selecting entry.
TEST_F(AreaFilterTest, AnEntryThatCanMatchNothingIsLeftOutAndCostsOnlyItself) {
  static arwalk::ListAutomaton automaton;
  list.engine.UseAutomaton(&automaton);
  const std::vector<std::string> entries = {"[A-Z", "*[!X][!Y]Q*", "[A-]",  "*[A-]B]*",
                                            "#:7[", "[]",          "UTILS", "*[!A-]"};
  ASSERT_EQ(Load(ListFile(entries)), -1);
  ASSERT_TRUE(list.engine.ByAutomaton());
  EXPECT_EQ(list.engine.BesideCount(), 2u);  // `[A-]` and `*[A-]B]*`
  struct Asked {
    const char* name;
    uint32_t index;
    uint16_t first;
  };
  const Asked cases[] = {{"[A-Z", 0, 0}, {"ABQ", 0, 2},   {"Z", 0, 3}, {"XXAB]X", 0, 4},
                         {"#:7[", 7, 0}, {"UTILS", 0, 7}, {"a", 0, 0}, {"]", 0, 3}};
  for (const Asked& c : cases) {
    EXPECT_EQ(Selects(c.name, c.index), c.first != 0) << c.name;
    EXPECT_EQ(arwalk::FindSelectingEntry(list, c.name, std::strlen(c.name), c.index), c.first)
        << c.name;
    EXPECT_EQ(ModelListSelects(entries, c.name, c.index), c.first != 0) << c.name;
  }
}

/// Counts the candidates the index offers, each tested exactly.
struct CountedCandidates {
  const std::vector<std::string>* entries;
  const std::string* name;
  int offered = 0;
};

bool CountCandidate(const void* context, uint16_t number, bool byNumber) {
  auto& counted = *static_cast<CountedCandidates*>(const_cast<void*>(context));
  ++counted.offered;
  const std::string& entry = (*counted.entries)[number];
  return !byNumber && arwalk::MatchWildcard(counted.name->data(), counted.name->size(),
                                            entry.data(), entry.size());
}

// A set of many members at a known place from an end, negated sets among
// them, is asked of the name's character there before the entry is tried:
// a name without such a character is passed over with no test at all.
TEST(FilterIndexTest, ASetOfManyMembersAtItsPlaceRulesOutNamesBeforeTheEntryIsTried) {
  static arwalk::FilterIndex index;
  const std::vector<std::string> entries = {"*[!X]??[\x01-\x1F]", "[!!-~]?Z*"};
  arwalk::ClearFilterIndex(index);
  for (size_t i = 0; i < entries.size(); ++i) {
    arwalk::AddToFilterIndex(index, static_cast<uint16_t>(i), entries[i].data(), entries[i].size());
  }
  arwalk::SealFilterIndex(index);
  struct Case {
    const char* name;
    int most;  // candidates tested at most
    bool selected;
  };
  const Case cases[] = {{"GAMES", 0, false},
                        {"GAM\x01", 1, true},
                        {"AMZ", 0, false},
                        {"\x80"
                         "EZ",
                         1, true},
                        {"XXX\x01", 1, false},
                        {"NE", 0, false}};
  for (const Case& c : cases) {
    const std::string name = c.name;
    CountedCandidates counted{&entries, &name};
    EXPECT_EQ(
        arwalk::LookUpFilterIndex(index, name.data(), name.size(), 0, CountCandidate, &counted),
        c.selected)
        << c.name;
    EXPECT_LE(counted.offered, c.most) << c.name;
    EXPECT_EQ(ModelListSelects(entries, name, 0), c.selected) << c.name;
  }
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
