// The automaton of a list against the matcher: the same answer for every
// pattern and name of small alphabets, for single patterns and for lists.
#include "arwalk/lists/list_automaton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arwalk/lists/wildcard.h"
#include "tests/common/splitmix64.h"

namespace {

arwalk::ListAutomaton automaton;  // 17 MB: kept out of every test's stack

/// Every string of up to `longest` pieces of `pieces`.
std::vector<std::string> AllOf(const std::vector<std::string>& pieces, int longest) {
  std::vector<std::string> all{""};
  std::vector<std::string> level{""};
  for (int length = 1; length <= longest; ++length) {
    std::vector<std::string> next;
    for (const std::string& head : level) {
      for (const std::string& piece : pieces) next.push_back(head + piece);
    }
    all.insert(all.end(), next.begin(), next.end());
    level = next;
  }
  return all;
}

bool Load(const std::vector<std::string>& patterns) {
  automaton.Clear();
  for (const std::string& pattern : patterns) automaton.Add(pattern.data(), pattern.size());
  automaton.Seal();
  return automaton.Ready();
}

bool PlainAnswer(const std::vector<std::string>& patterns, const std::string& name) {
  for (const std::string& pattern : patterns) {
    if (arwalk::MatchWildcard(name.data(), name.size(), pattern.data(), pattern.size())) {
      return true;
    }
  }
  return false;
}

/// Checks every name against the patterns; false when a name disagrees.
void ExpectSameAnswers(const std::vector<std::string>& patterns,
                       const std::vector<std::string>& names) {
  ASSERT_TRUE(Load(patterns));
  for (const std::string& name : names) {
    bool selected = false;
    ASSERT_TRUE(automaton.Answer(name.data(), name.size(), &selected));
    const bool expected = PlainAnswer(patterns, name);
    if (selected != expected) {
      std::string shown;
      for (const std::string& pattern : patterns) shown += " `" + pattern + "`";
      FAIL() << "name `" << name << "` should " << (expected ? "" : "not ") << "be selected by"
             << shown;
    }
  }
}

// The matcher's own ways, which a plain glob would not share: the run
// after a `*` is taken at its earliest start and the name must end with
// it (`*A` does not match "AA"); a `?` takes nothing only at the end.
TEST(ListAutomatonTest, KeepsTheMatchersWays) {
  struct Case {
    const char* pattern;
    const char* name;
    bool selected;
  };
  const Case cases[] = {
      {"*A", "XA", true},    {"*A", "AA", false},   {"*A?", "XA", true},
      {"*A?", "AXA", false}, {"*A*B", "AAB", true}, {"*A*B", "ABB", false},
      {"A?", "A", true},     {"A?B", "A", false},   {"*[AB]C", "ACBC", false},
      {"*?A", "XA", true},   {"", "", true},        {"", "A", false},
      {"?*", "", true},      {"*", "ANY", true},    {"[!A]*", "A", false},
      {"A**B", "AXB", true}, {"*AB", "AAB", true},  {"*AB", "ABAB", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load({c.pattern})) << c.pattern;
    bool selected = !c.selected;
    ASSERT_TRUE(automaton.Answer(c.name, std::char_traits<char>::length(c.name), &selected));
    EXPECT_EQ(selected, c.selected) << "`" << c.pattern << "` on `" << c.name << "`";
    EXPECT_EQ(selected, PlainAnswer({c.pattern}, c.name)) << c.pattern << " " << c.name;
  }
}

TEST(ListAutomatonTest, AgreesWithTheMatcherOnEverySmallPattern) {
  const std::vector<std::string> patterns =
      AllOf({"A", "B", "*", "?", "[AB]", "[!A]", "[?]", "]", "[A-B]"}, 3);
  const std::vector<std::string> names = AllOf({"A", "B", "C"}, 5);
  for (const std::string& pattern : patterns) ExpectSameAnswers({pattern}, names);
  const std::vector<std::string> longer = AllOf({"A", "*", "?", "[AB]"}, 5);
  const std::vector<std::string> shortNames = AllOf({"A", "B"}, 6);
  for (const std::string& pattern : longer) ExpectSameAnswers({pattern}, shortNames);
}

TEST(ListAutomatonTest, AgreesWithTheMatcherOnLists) {
  const std::vector<std::string> patterns = AllOf({"A", "B", "*", "?", "[AB]", "[!B]"}, 4);
  const std::vector<std::string> names = AllOf({"A", "B", "C"}, 6);
  areawalk_test::SplitMix64 random(0x11575);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> list;
    for (size_t n = 1 + random.Below(20); n > 0; --n) {
      list.push_back(patterns[random.Below(patterns.size())]);
    }
    std::vector<std::string> asked;
    for (int q = 0; q < 60; ++q) asked.push_back(names[random.Below(names.size())]);
    ExpectSameAnswers(list, asked);
  }
}

// A set whose end depends on the character it is tried on is left to the
// caller: the automaton answers for the rest of the list.
TEST(ListAutomatonTest, LeavesASetOfOpenEndToTheCaller) {
  automaton.Clear();
  EXPECT_TRUE(automaton.Add("A*", 2));
  EXPECT_FALSE(automaton.Add("[A-]B]", 6));
  EXPECT_TRUE(automaton.Add("*[!A]", 5));
  automaton.Seal();
  ASSERT_TRUE(automaton.Ready());
  for (const char* name : {"A]B", "AX", "XB", "]B]", "XA"}) {
    bool selected = false;
    ASSERT_TRUE(automaton.Answer(name, std::char_traits<char>::length(name), &selected));
    EXPECT_EQ(selected, PlainAnswer({"A*", "*[!A]"}, name)) << name;
  }
}

// A pattern with a token that takes no printable character is started only
// on a name that holds one of its characters: found wherever it stands in
// names of every length up to 13, past the rounds of four characters the
// names are read in and in each place of a round, and for each of two
// such tokens apart.
TEST(ListAutomatonTest, FindsTheCharacterThatStartsAPatternAnywhereInTheName) {
  const std::vector<std::string> patterns = {std::string("*[\x01-\x03]*"),
                                             std::string("A*[\x1E\x1F]"), "*BQ"};
  std::vector<std::string> names;
  for (size_t length = 0; length <= 13; ++length) {
    names.push_back(std::string(length, 'A'));
    for (size_t at = 0; at < length; ++at) {
      for (char c : {'\x02', '\x1F', 'Q'}) {
        std::string name(length, 'A');
        name[at] = c;
        names.push_back(name);
        name[length - 1] = c;
        names.push_back(name);
      }
    }
  }
  ExpectSameAnswers(patterns, names);
}

// With room for no more than two states, nearly every step drops them all
// and makes them again from the name under way; a name's start is made
// again as well. The answers stay the matcher's, with tokens that take no
// printable character too, on which a pattern is started only for the
// names that hold one.
TEST(ListAutomatonTest, StartsOverWhenItsMemoryIsFullWithTheSameAnswers) {
  const std::vector<std::string> patterns =
      AllOf({"A", "*", "?", "[AB]", "[!B]", "\x01", "[\x01-\x02]", "[!\x01]"}, 3);
  const std::vector<std::string> names = AllOf({"A", "B", "\x01", "\x02"}, 5);
  areawalk_test::SplitMix64 random(0x5EA1ED);
  for (uint32_t words : {0u, 3u, 40u, ~0u}) {
    automaton.LimitMemory(words, words);
    uint32_t restarts = 0;
    for (int round = 0; round < 200; ++round) {
      std::vector<std::string> list;
      for (size_t n = 1 + random.Below(12); n > 0; --n) {
        list.push_back(patterns[random.Below(patterns.size())]);
      }
      std::vector<std::string> asked;
      for (int q = 0; q < 80; ++q) asked.push_back(names[random.Below(names.size())]);
      ExpectSameAnswers(list, asked);
      restarts += automaton.Restarts();
    }
    if (words < 40) {
      EXPECT_GT(restarts, 1000u) << words;
    } else if (words == ~0u) {
      EXPECT_EQ(restarts, 0u);
    }
  }
  automaton.LimitMemory(~0u, ~0u);
}

// Two automata that answer in turn share the arena, one from each end:
// one whose states fill more than half of it gives the room back when the
// other needs it, and starts over when it answers next; both keep the
// matcher's answers.
TEST(ListAutomatonTest, TwoAutomataShareTheArenaFromItsTwoEnds) {
  static arwalk::ListAutomaton top;
  top.TakeArenaFrom(arwalk::ArenaEnd::kTop);
  std::vector<std::string> patterns;
  // Some 3000 places: a state of 47 words, so that the states one
  // automaton may keep fill more than half of the arena.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    for (int run = 6; run < 14; ++run)
      patterns.push_back(std::string("*") + letter + std::string(run, '?') + "[YZ]");
  }
  automaton.Clear();
  top.Clear();
  for (const std::string& pattern : patterns) {
    automaton.Add(pattern.data(), pattern.size());
    top.Add(pattern.data(), pattern.size());
  }
  automaton.Seal();
  top.Seal();
  areawalk_test::SplitMix64 random(0x70B07);
  for (int query = 0; query < 40000; ++query) {
    std::string name;
    for (int n = 0; n < 24; ++n) name += static_cast<char>('A' + random.Below(26));
    arwalk::ListAutomaton& asked = query % 2 == 0 ? automaton : top;
    bool selected = false;
    ASSERT_TRUE(asked.Answer(name.data(), name.size(), &selected));
    ASSERT_EQ(selected, PlainAnswer(patterns, name)) << name;
  }
  // Each filled its share and started over, and each took the other's
  // room beyond its half at least once.
  EXPECT_GT(automaton.Restarts(), 2u);
  EXPECT_GT(top.Restarts(), 2u);
}

}  // namespace
