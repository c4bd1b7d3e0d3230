#include "arwalk/lists/wildcard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "rt/counted_string.h"
#include "tests/arwalk/wildcard_model.h"
#include "tests/common/splitmix64.h"

namespace {

using namespace std::string_view_literals;

struct WildcardCase {
  std::string_view pattern;
  std::string_view text;
  bool matches;
};

/// The string with bytes outside printable ASCII shown as \<decimal>.
std::string Printable(std::string_view bytes) {
  std::string out;
  for (unsigned char ch : bytes) {
    if (ch < 32 || ch > 126) {
      out.append("\\").append(std::to_string(ch));
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

std::string Describe(const WildcardCase& c) {
  return "pattern `" + Printable(c.pattern) + "` text `" + Printable(c.text) +
         (c.matches ? "` should match" : "` should not match");
}

// clang-format off
constexpr WildcardCase kCases[] = {
    // Empty strings.
    {""sv, ""sv, true},
    {""sv, "A"sv, false},
    {"A"sv, ""sv, false},
    {"*"sv, ""sv, true},
    {"*"sv, "ANYTHING"sv, true},
    // A `?` takes nothing at the end of the text.
    {"?"sv, ""sv, true},
    {"??"sv, ""sv, true},
    {"?"sv, "AB"sv, false},
    {"A?"sv, "A"sv, true},
    {"A??"sv, "A"sv, true},
    {"A?B"sv, "A"sv, false},
    {"?A"sv, "A"sv, false},
    // The pattern accounts for the whole text; bytes compare exactly.
    {"ABC"sv, "ABCD"sv, false},
    {"ABCD"sv, "ABC"sv, false},
    {"ABC?"sv, "ABC"sv, true},
    {"A"sv, "a"sv, false},
    // Stars: only the most recent is retried, and text left over when the
    // pattern is used up is never handed back.
    {"A*"sv, ""sv, false},
    {"A*"sv, "ABC"sv, true},
    {"*A"sv, "BA"sv, true},
    {"*A"sv, "AA"sv, false},
    {"*A"sv, "ABA"sv, false},
    {"*GAMES"sv, "PCGAMES"sv, true},
    {"*S"sv, "SOUNDS"sv, false},
    {"*AB"sv, "AAB"sv, true},
    {"*AB"sv, "ABAB"sv, false},
    {"*A*"sv, "BAB"sv, true},
    {"*A*B"sv, "XAYB"sv, true},
    {"*A*B"sv, "XAYBB"sv, false},
    {"*?"sv, "A"sv, true},
    {"*?"sv, "AB"sv, false},
    {"*[0-9]"sv, "DISK1"sv, true},
    {"*[0-9]"sv, "DISK12"sv, false},
    // The any-character set needs a character; `?` inside other sets is plain.
    {"[?]"sv, ""sv, false},
    {"[?]"sv, "X"sv, true},
    {"[?]"sv, "?"sv, true},
    {"*[?]"sv, "A"sv, true},
    {"[!?]"sv, "?"sv, false},
    {"[?A]"sv, "X"sv, false},
    {"[?A]"sv, "?"sv, true},
    // A `]` where a member would begin ends the set.
    {"[]"sv, "]"sv, false},
    {"[!]"sv, "X"sv, true},
    {"[!]"sv, ""sv, false},
    {"[]A]"sv, "A]"sv, false},
    {"[!]A]"sv, "XA]"sv, true},
    {"]"sv, "]"sv, true},
    // Single members, ranges, negation.
    {"[ABC]"sv, "B"sv, true},
    {"[!ABC]"sv, "B"sv, false},
    {"[!ABC]"sv, "D"sv, true},
    {"[A-Z]"sv, "Q"sv, true},
    {"[A-Z]"sv, "q"sv, false},
    {"[!A-Z]"sv, "1"sv, true},
    {"[A-CX-Z]"sv, "Y"sv, true},
    {"[A-CX-Z]"sv, "D"sv, false},
    {"[Z-A]"sv, "Z"sv, true},
    {"[Z-A]"sv, "A"sv, false},
    {"[Z-A]"sv, "Q"sv, false},
    {"[-A]"sv, "-"sv, true},
    {"[!-A]"sv, "-"sv, false},
    {"[A!]"sv, "!"sv, true},
    {"[*]"sv, "X"sv, false},
    // A `]` right after a range's `-` is its high end, and ends the set only
    // when that range covers the character.
    {"[--]"sv, "A"sv, true},
    {"[--]"sv, "a"sv, false},
    {"[A-]"sv, "]"sv, true},
    {"[A-]"sv, "a"sv, false},
    {"[A-]B]"sv, "CB]"sv, true},
    {"[A-]B]"sv, "CB"sv, false},
    {"[A-]B]"sv, "aB]"sv, false},
    {"[!A-]X]"sv, "0"sv, true},
    {"[!A-]X]"sv, "C"sv, false},
    // A set that runs past the end of the pattern fails the whole match, even
    // where a star could still take more.
    {"["sv, "A"sv, false},
    {"[AB"sv, "A"sv, false},
    {"[!"sv, "A"sv, false},
    {"[A-Z"sv, "Q"sv, false},
    {"*[A-]"sv, "aA"sv, false},
    // Unsigned byte order: 128 to 255 lie above every capital.
    {"[\x80-\xFF]"sv, "\x90"sv, true},
    {"[A-Z]"sv, "\xC4"sv, false},
};
// clang-format on

TEST(MatchWildcardTest, CasesOfThePatternLanguage) {
  for (const WildcardCase& c : kCases) {
    SCOPED_TRACE(Describe(c));
    const rt::String255 text = [&] {
      rt::String255 s;
      s.Assign(c.text.data(), c.text.size());
      return s;
    }();
    rt::CountedString<20> pattern;
    pattern.Assign(c.pattern.data(), c.pattern.size());
    EXPECT_EQ(arwalk::MatchWildcard(text, pattern), c.matches);
    EXPECT_EQ(arwalk_test::ModelMatchWildcard(c.text.data(), c.text.size(), c.pattern.data(),
                                              c.pattern.size()),
              c.matches)
        << "the model disagrees";
  }
}

// The lengths bound every read: bytes just past either length never count.
TEST(MatchWildcardTest, ReadsNothingBeyondTheLengths) {
  // Each pair would give the other answer if the hidden byte were read.
  EXPECT_FALSE(arwalk::MatchWildcard("AB", 1, "AB", 2));
  EXPECT_FALSE(arwalk::MatchWildcard("XA", 1, "*A", 2));
  EXPECT_FALSE(arwalk::MatchWildcard("A", 1, "[A]", 2));
  EXPECT_TRUE(arwalk::MatchWildcard("A", 1, "A[", 1));
}

// Bytes 0 and 26 are characters like any other.
TEST(MatchWildcardTest, ControlBytesAreOrdinaryCharacters) {
  EXPECT_TRUE(arwalk::MatchWildcard("A\0B"sv.data(), 3, "A?B", 3));
  EXPECT_TRUE(arwalk::MatchWildcard("\x1A"sv.data(), 1, "[\0-\x1A]"sv.data(), 5));
  EXPECT_FALSE(arwalk::MatchWildcard("A"sv.data(), 1, "\0"sv.data(), 1));
}

/// Pairs of pattern and text, from a generator that repeats.
class PairGenerator : public areawalk_test::SplitMix64 {
 public:
  explicit PairGenerator(uint64_t seed) : SplitMix64(seed) {}

  /// Mostly short lengths, some long ones up to 255.
  size_t Length() {
    size_t roll = Below(100);
    if (roll < 85) return Below(9);
    if (roll < 97) return Below(25);
    return Below(256);
  }

  /// A character from a small alphabet rich in the pattern's special bytes.
  uint8_t Character() {
    static constexpr uint8_t kAlphabet[] = {'*', '?', '[', ']', '!', '-', '*', '?', '[',
                                            ']', '-', 'A', 'B', 'C', 'A', 'B', 'a', 'Z',
                                            '0', 0,   26,  128, 144, 196, 255};
    return kAlphabet[Below(sizeof(kAlphabet))];
  }

  void Fill(uint8_t* out, size_t length) {
    for (size_t i = 0; i < length; ++i) out[i] = Character();
  }

  /// A text close to the pattern, so that matches are common: the pattern
  /// with a few characters changed, dropped or doubled.
  size_t Mutate(const uint8_t* pattern, size_t patternLength, uint8_t* out) {
    size_t length = 0;
    for (size_t i = 0; i < patternLength && length < 255; ++i) {
      size_t roll = Below(10);
      if (roll == 0) continue;
      out[length++] = roll == 1 ? Character() : pattern[i];
      if (roll == 2 && length < 255) out[length++] = pattern[i];
    }
    return length;
  }

  /// A pattern put together from whole tokens, well-formed sets and a few
  /// malformed ones, with a text that follows it token by token (a few
  /// characters for a star, one for every other token), so that long matches
  /// and retries after partial matches are common.
  void Tokens(uint8_t* pattern, size_t& patternLength, uint8_t* text, size_t& textLength) {
    static constexpr std::string_view kTokens[] = {
        "*"sv,    "*"sv,      "?"sv,  "A"sv,    "B"sv,     "Z"sv,           "a"sv,
        "]"sv,    "-"sv,      "!"sv,  "[?]"sv,  "[A-C]"sv, "[!B]"sv,        "[Z-A]"sv,
        "[AB]"sv, "[!]"sv,    "[]"sv, "[A-]"sv, "[--]"sv,  "[\x80-\xFF]"sv, "[!A-Z]"sv,
        "["sv,    "[A-]B]"sv, "\0"sv, "\x1A"sv, "\xC4"sv,  "[!A-]X]"sv,     "[?A]"sv,
    };
    static constexpr uint8_t kTextCharacters[] = {'A', 'B', 'C', 'Z', 'a', ']', '-', '!',
                                                  '?', 'X', 0,   26,  144, 196, 255};
    const size_t tokens = Below(100) < 90 ? Below(8) : Below(80);
    patternLength = 0;
    textLength = 0;
    for (size_t i = 0; i < tokens; ++i) {
      const std::string_view token = kTokens[Below(std::size(kTokens))];
      if (patternLength + token.size() > 255) break;
      for (char c : token) pattern[patternLength++] = static_cast<uint8_t>(c);
      size_t characters = token == "*"sv ? Below(4) : 1;
      for (size_t k = 0; k < characters && textLength < 255; ++k) {
        bool literal = token.size() == 1 && token != "*"sv && token != "?"sv && Below(8) != 0;
        text[textLength++] = literal ? static_cast<uint8_t>(token[0])
                                     : kTextCharacters[Below(sizeof(kTextCharacters))];
      }
    }
  }
};

/// The sets a pattern can ever try (bit p for position p).
uint32_t ReachOf(const char* pattern, size_t patternLength) {
  arwalk::PatternReach reach{};
  return arwalk::ReadPatternReach(pattern, patternLength, reach) ? reach.sets : 0;
}

/// MatchWildcard with every set of the pattern read into a table first.
bool MatchWithSetsReadOnce(const char* text, size_t textLength, const char* pattern,
                           size_t patternLength) {
  static arwalk::SetOutcomes tables[32];
  uint16_t at[32] = {};
  uint16_t count = 0;
  for (uint32_t starts = ReachOf(pattern, patternLength); starts != 0; starts &= starts - 1) {
    const size_t open = static_cast<size_t>(__builtin_ctz(starts));
    arwalk::ReadSetOutcomes(pattern, open, patternLength, tables[count]);
    at[open] = ++count;
  }
  return arwalk::MatchWildcard(text, textLength, pattern, patternLength,
                               arwalk::PatternSets{tables, at});
}

TEST(MatchWildcardTest, AgreesWithTheModelOnGeneratedPairs) {
  PairGenerator generator(0x5EED'A12E'A3A1'C0DEull);
  uint8_t pattern[255];
  uint8_t text[255];
  size_t matches = 0;
  constexpr size_t kPairs = 1'000'000;
  for (size_t pair = 0; pair < kPairs; ++pair) {
    size_t patternLength;
    size_t textLength;
    if (generator.Below(3) == 0) {
      generator.Tokens(pattern, patternLength, text, textLength);
    } else {
      patternLength = generator.Length();
      generator.Fill(pattern, patternLength);
      if (generator.Below(2) == 0) {
        textLength = generator.Mutate(pattern, patternLength, text);
      } else {
        textLength = generator.Length();
        generator.Fill(text, textLength);
      }
    }
    const char* textChars = reinterpret_cast<const char*>(text);
    const char* patternChars = reinterpret_cast<const char*>(pattern);
    bool expected = arwalk_test::ModelMatchWildcard(text, textLength, pattern, patternLength);
    bool actual = arwalk::MatchWildcard(textChars, textLength, patternChars, patternLength);
    if (actual != expected) {
      WildcardCase c{{patternChars, patternLength}, {textChars, textLength}, expected};
      FAIL() << "pair " << pair << ": " << Describe(c);
    }
    if (expected) ++matches;
    // Now and then the same pair again with the pattern's sets read once,
    // and what the pattern can match at all.
    if (pair % 8 == 0 && patternLength <= 32) {
      ASSERT_EQ(MatchWithSetsReadOnce(textChars, textLength, patternChars, patternLength), expected)
          << "pair " << pair << " with its sets read once";
      if (expected) {
        ASSERT_FALSE(arwalk::CanMatchNothing(patternChars, patternLength)) << "pair " << pair;
      }
    }
  }
  // The generator must give both answers often enough to test anything.
  EXPECT_GT(matches, kPairs / 20);
  EXPECT_LT(matches, kPairs - kPairs / 20);
}

// A pattern that can match nothing is told from one that merely closes its
// sets for some characters only.
TEST(MatchWildcardTest, TellsThePatternsThatCanMatchNothing) {
  struct Case {
    const char* pattern;
    bool nothing;
  };
  const Case cases[] = {
      {"[A-Z", true}, {"*[A-Z", true}, {"A[", true},      {"[", true},        {"[]", true},
      {"*[]*", true}, {"[!A-]", true}, {"[A-]", false},   {"[A-]B]", false},  {"[A-]B", false},
      {"[!]", false}, {"[?]", false},  {"[!]]", false},   {"*[A-Z]*", false}, {"A]", false},
      {"", false},    {"[[]", false},  {"[A-Z]*[", true}, {"[]]", true},      {"[-]", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(arwalk::CanMatchNothing(c.pattern, std::strlen(c.pattern)), c.nothing) << c.pattern;
  }
}

// What the index of a list relies on: every text a pattern matches begins
// with the pattern's plain head and ends with its plain tail.
TEST(MatchWildcardTest, MatchedTextsCarryThePlainHeadAndTail) {
  PairGenerator generator(0x4EAD'7A11'0000'0001ull);
  uint8_t pattern[255];
  uint8_t text[255];
  size_t matches = 0;
  size_t withEnds = 0;
  for (size_t pair = 0; pair < 300'000; ++pair) {
    size_t patternLength;
    size_t textLength;
    generator.Tokens(pattern, patternLength, text, textLength);
    if (!arwalk_test::ModelMatchWildcard(text, textLength, pattern, patternLength)) continue;
    const char* patternChars = reinterpret_cast<const char*>(pattern);
    const std::string_view textView(reinterpret_cast<const char*>(text), textLength);
    const std::string_view patternView(patternChars, patternLength);
    const size_t head = arwalk::PlainHeadLength(patternChars, patternLength);
    const size_t tail = arwalk::PlainTailLength(patternChars, patternLength);
    ++matches;
    if (head + tail > 0) ++withEnds;
    WildcardCase c{patternView, textView, true};
    ASSERT_TRUE(textView.starts_with(patternView.substr(0, head))) << Describe(c);
    ASSERT_TRUE(textView.ends_with(patternView.substr(patternLength - tail))) << Describe(c);
  }
  EXPECT_GT(withEnds, matches / 10);
}

}  // namespace
