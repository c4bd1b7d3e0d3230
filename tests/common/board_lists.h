// Generated boards and lists for the benchmarks and the tests: the
// MatchNames and directories of a board of many areas, and list entries of
// the shapes operators write, each mix built so that its entries select no
// generated area (the benchmark drops those that would).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

#include "tests/common/splitmix64.h"

namespace areawalk_test {

inline constexpr size_t kMaxMatchName = 18;

inline const char* const kBoardWords[] = {
    "PC",       "DOS",       "WIN",      "OS2",     "AMIGA",   "MAC",   "UNIX",       "C64",
    "ATARI",    "NEW",       "OLD",      "SYSOP",   "HAM",     "ADULT", "DOOR",       "MISC",
    "GAMES",    "UTILS",     "GRAPHICS", "SOUND",   "MUSIC",   "TEXT",  "COMM",       "PROGRAMMING",
    "BUSINESS", "EDUCATION", "ARCADE",   "UPLOADS", "DISK",    "FONTS", "VIRUS SCAN", "ARCHIVERS",
    "EDITORS",  "NETWORK",   "DEMOS",    "CLIPART", "SCIENCE", "HOBBY", "NEWS",       "PATCHES",
};
inline constexpr size_t kPrefixCount = 16;  // the first 16 words are platforms and audiences
inline constexpr size_t kWordCount = sizeof kBoardWords / sizeof kBoardWords[0];
inline constexpr size_t kCategoryCount = kWordCount - kPrefixCount;

// Words an operator might put in a list that no generated name holds.
inline const char* const kForeignWords[] = {
    "QUAKE", "BBS",   "ZIP",    "ANSI",  "VGA",  "MIDI", "RIP",    "FIDO",    "QWK",   "TAGLINE",
    "NODES", "SHARE", "WINDOZ", "LINUX", "NEXT", "KIDS", "SPORTS", "WEATHER", "HUMOR", "RECIPES",
};
inline constexpr size_t kForeignCount = sizeof kForeignWords / sizeof kForeignWords[0];

inline std::string CutTo(std::string text, size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

/// The MatchName of area `index`: a platform, a category and now and then a
/// volume number, as "PC-GAMES3" or "AMIGA PROGRAMMING".
inline std::string AreaMatchName(size_t index) {
  static const char* const kSeparators[] = {"", " ", "-"};
  size_t prefix = index % kPrefixCount;
  size_t category = (index / kPrefixCount) % kCategoryCount;
  size_t volume = (index / (kPrefixCount * kCategoryCount)) % 11;
  std::string name = kBoardWords[prefix];
  name += kSeparators[index % 3];
  name += kBoardWords[kPrefixCount + category];
  if (volume > 0) name += std::to_string(volume);
  return CutTo(name, kMaxMatchName);
}

/// The Directory of area `index`, as a DOS board stores it.
inline std::string AreaDirectory(size_t index) {
  std::string category = kBoardWords[kPrefixCount + (index / kPrefixCount) % kCategoryCount];
  category.erase(std::remove(category.begin(), category.end(), ' '), category.end());
  char number[8];
  std::snprintf(number, sizeof number, "%05zu", index);
  return "D:\\FILES\\" + CutTo(category, 8) + "\\" + number + "\\";
}

/// Candidate list entry `k` of the plain mix: the shapes of entries
/// operators write, each holding a word that no area name holds, so that
/// few of them select. `beyond` is a number above every area's.
inline std::string CandidateEntry(size_t k, size_t beyond) {
  std::string known = kBoardWords[(k / 11) % kWordCount];
  std::string foreign = kForeignWords[(k / (11 * kWordCount)) % kForeignCount];
  switch (k % 11) {
    case 0:
      return "*" + foreign;
    case 1:
      return foreign + "*";
    case 2:
      return known + "*" + foreign;
    case 3:
      return "*" + known + "*" + foreign;
    case 4:
      return "[A-M]*" + foreign;
    case 5:
      return known + "??" + foreign;
    case 6:
      return "?" + known + "*" + foreign;
    case 7:
      return "*[0-9]" + foreign;
    case 8:
      return known + "[!A-Z]" + foreign;
    case 9:
      return "#:" + std::to_string(beyond + k);  // a number no area has
    default:
      return known + "-" + foreign + "*";
  }
}

/// The mixes of list entries, each of a shape that an index keyed only by
/// plain heads and tails cannot file.
enum class ListMix {
  kPlain,       // CandidateEntry
  kSetHead,     // a sixth like [QZ]QZX?*, the rest plain
  kOperators,   // leading *, sets, ?, #:N, include ending in ?*
  kStarred,     // *AB*Q*S
  kNegatedRun,  // *[!J][!J][!J]Q*
  kSetsOnly,    // small sets, ? and * without a plain character
  kKnownWords,  // the board's own words put together out of place
  kOpenSets,    // *[C-Z][0-9][A-Y]* and the like
  kSpread,      // *S*E*M*A*G*: a word's letters shuffled, stars between
};

inline char Letter(SplitMix64& random) {
  return static_cast<char>('A' + random.Below(26));
}

/// One of a few letters that no generated name holds.
inline char RareLetter(SplitMix64& random) {
  static const char kRare[] = {'Q', 'Z', 'J'};
  return random.Pick(kRare);
}

inline std::string SmallSet(SplitMix64& random) {
  std::string set = "[";
  for (size_t n = 2 + random.Below(2); n > 0; --n) set += Letter(random);
  return set + "]";
}

/// Candidate entry `k` of a mix; `random` gives the letters.
inline std::string MixEntry(ListMix mix, size_t k, size_t beyond, SplitMix64& random) {
  const std::string known = kBoardWords[random.Below(kWordCount)];
  const std::string foreign = kForeignWords[random.Below(kForeignCount)];
  switch (mix) {
    case ListMix::kPlain:
      return CandidateEntry(k, beyond);
    case ListMix::kSetHead:
      if (k % 6 != 0) return CandidateEntry(k, beyond);
      return std::string("[") + RareLetter(random) + RareLetter(random) + "]" + CutTo(foreign, 3) +
             "?*";
    case ListMix::kOperators:
      switch (k % 6) {
        case 0:
          return "*" + foreign + "*";
        case 1:
          return "*" + SmallSet(random) + CutTo(foreign, 2) + "?";
        case 2:
          return "?" + CutTo(known, 3) + "?" + RareLetter(random) + "*";
        case 3:
          return "#:" + std::to_string(beyond + k);
        case 4:
          return "*[0-9]" + CutTo(foreign, 3) + "*";
        default:
          return "*" + known + "*" + RareLetter(random) + "?";
      }
    case ListMix::kStarred:
      return std::string("*") + Letter(random) + Letter(random) + "*" + RareLetter(random) + "*" +
             Letter(random);
    case ListMix::kNegatedRun: {
      std::string entry = "*";
      for (int n = 0; n < 3; ++n) entry += std::string("[!") + Letter(random) + "]";
      return entry + RareLetter(random) + "*";
    }
    case ListMix::kSetsOnly:
      return "*" + SmallSet(random) + SmallSet(random) + (k % 2 == 0 ? "*" : "?") +
             SmallSet(random) + "*";
    case ListMix::kKnownWords: {
      static const char* const kJoins[] = {"", " ", "-", "?", "*"};
      const std::string other = kBoardWords[random.Below(kWordCount)];
      return k % 2 == 0 ? "*" + CutTo(known, 4) + random.Pick(kJoins) + CutTo(other, 3) + "*"
                        : "?" + known + random.Pick(kJoins) + CutTo(other, 2) + "*";
    }
    case ListMix::kSpread: {
      // The letters of one of the board's words, shuffled, a `*` between
      // each: names that hold them all are many, and what each entry has
      // found so far tells the names apart.
      std::string letters = CutTo(known, 6);
      letters.erase(std::remove(letters.begin(), letters.end(), ' '), letters.end());
      for (size_t i = letters.size(); i > 1; --i)
        std::swap(letters[i - 1], letters[random.Below(i)]);
      std::string entry = "*";
      for (char c : letters) entry += std::string(1, c) + "*";
      return entry;
    }
    case ListMix::kOpenSets:
      return std::string("*[") + Letter(random) + "-Z][" +
             static_cast<char>('0' + random.Below(10)) + "-9][A-" + Letter(random) + "]" +
             (k % 2 == 0 ? "*" : "?*");
  }
  return "";
}

}  // namespace areawalk_test
